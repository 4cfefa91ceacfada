// The capture form's context help: each control shows its own text, in the words the operator
// was taught, and a control without a text leaves the panel as it was.

#include "FormaCaptura.h"

#include <QEvent>
#include <QMouseEvent>

namespace {

using pruebacaptura::frmFacturarTest;

// Adds nothing to the capture fixture; it gives these tests a suite name of their own, which the
// macro below needs.
class AyudaCapturaTest : public frmFacturarTest {};
TELORINA_DB_TEST_SUITE(AyudaCapturaTest);

// Pairs a widget's object name with the exact help text, line breaks included. The strings are
// read as UTF-8 because of their accents. Two controls may share a text, as frameDatosCliente and
// its label do, and a control added to the form is not checked until it has a row here.
const struct {
    const char *control;
    const char *texto; // null: no text, the panel keeps what it shows
} kTextos[] = {
    {"cmbDocumento", "Seleccione el tipo de documento a generar:\r\n - Factura\r\n - Nota de Crédito\r\n"
                     " - Nota de Cargo\r\n - Nota de Descuento\r\n - Recibo de Pago\r\n - Factura Global"},
    {"txtNombreCliente", "Seleccione el nombre del cliente al que se le generará este documento."},
    {"txtRFC", "Seleccione el RFC del cliente al que se le generará este documento."},
    {"frameRFC", "Seleccione si desea agregar el RFC genérico nacional o extranjero."},
    {"cmdBuscar", "Buscar desde la lista de Clientes.\r\nDé doble clic para seleccionar un cliente."},
    {"cmdAyuda", "Obtenga información de ayuda sobre los componentes del formulario."},
    {"txtCorreoElectronico", "Ingrese el correo electrónico del cliente (opcional)."},
    {"cmbSucursal", "Seleccione la sucursal."},
    {"txtMetodoPago", "Seleccione el método de pago."},
    {"txtFormaPago", "Seleccione la forma de pago."},
    {"txtTipoDeComprobante", "Seleccione el tipo de Comprobante."},
    {"txtUsoCFDI", "Seleccione el uso del CFDI."},
    {"txtObservaciones", "Ingrese observaciones (opcional)."},
    {"frameDatosCliente", "Ingrese los datos del cliente, dar clic en el botón a la derecha para desplegar."},
    {"lblFrameDatosCliente",
     "Ingrese los datos del cliente, dar clic en el botón a la derecha para desplegar."},
    {"cmdVerDatosCliente", "Desplegar datos del cliente."},
    {"txtCodigoPostal", "Ingrese el código postal del cliente."},
    {"txtPais", "Seleccione el país del cliente."},
    {"txtDireccion", "Ingrese la dirección del cliente."},
    {"txtColonia", "Seleccione la colonia del cliente."},
    {"txtCiudad", "Seleccione la ciudad del cliente."},
    {"txtDelegacion", "Seleccione la delegación del cliente."},
    {"txtEstado", "Seleccione el estado del cliente."},
    {"txtResidenciaFiscal", "Seleccione el país de residencia del cliente en caso de ser extranjero."},
    {"txtNumIdentificadorReceptor",
     "Ingrese el número de registro de identidad fiscal del cliente en caso de ser extranjero."},
    {"frameRelacionados", "Marque la casilla para agregar documentos relacionados (opcional), dar clic en el "
                          "botón a la derecha para desplegar."},
    {"cmdVerCompRelacionados", "Desplegar documentos relacionados."},
    {"txtTipoRelacion", "Seleccione el tipo de relación de los documentos."},
    {"txtSerieRelacionado", "Ingrese la serie del documento que desea relacionar."},
    {"txtFolioRelacionado",
     "Ingrese el folio del documento que desea relacionar, presione Enter para aceptar."},
    {"txtUUID", "Ingrese el Folio Fiscal del documento que desea relacionar, presione Enter para aceptar."},
    {"MSFGrelacionados", "Documentos relacionados, dar doble clic para modificar un registro."},
    {"cmdEliminaRelacionado", "Eliminar el documento seleccionado."},
    {"frameAddendas",
     "Marque la casilla para agregar una addenda (opcional), dar clic en el botón a la derecha "
     "para desplegar."},
    {"cmdVerAddenda", "Desplegar addendas."},
    {"txtTitulo", "Ingrese el titulo de la addenda."},
    {"txtNombreCampo", "Ingrese el nombre del campo."},
    {"txtValorCampo", "Ingrese el valor del campo."},
    {"cmdAgregaCampo", "Agregar partida de addenda."},
    {"MSFGaddenda", "Partidas de la addenda."},
    {"frameComplementos",
     "Marque la casilla para agregar un complemento (opcional), dar clic en el botón a la "
     "derecha para desplegar."},
    {"cmdVerComplemento", "Desplegar complementos."},
    {"txtComplementos", "Seleccione el complemento que desea agregar."},
    {"MSFGFactura", "Partidas del documento, dar doble clic para modificar una partida."},
    {"cmdAgregar", "Abrir formulario para ingresar partidas al documento."},
    {"cmdEliminar", "Eliminar la partida seleccionada."},
    {"frameImpuestos",
     "Visualizar el detalle de los impuestos por partida, dar clic en el botón a la derecha "
     "para desplegar."},
    {"lblFrameImpuestos", "Visualizar el detalle de los impuestos por partida, dar clic en el botón a la "
                          "derecha para desplegar."},
    {"cmdVerDetalleImpuestos", "Desplegar detalle de impuestos por partida."},
    {"MSFGImpuestos", nullptr},
    {"txtMoneda", "Seleccione la moneda."},
    {"tdbTipoCambio", "Ingrese el tipo de cambio (requerido en caso de que la moneda sea distinta de Peso "
                      "Mexicano)."},
    {"txtImporteLetra", "Importe total con letra."},
    {"tdbSubtotal", "Subtotal de la factura."},
    {"tdbDescuento", "Importe total de los descuentos agregados en las partidas."},
    {"TDBTotalImpuestosTraslados", "Importe total de los impuestos trasladados."},
    {"TDBTotalImpuestosRetenidos", "Importe total de los impuestos retenidos."},
    {"tdbTotal", "Importe total de la factura."},
    {"cmdPreview", "Genera una vista previa del documento a generar."},
    {"cmdGenerar", "Genera el documento y lo manda a timbrar."},
    {"cmdSalir", "Salir y descartar los datos."},
};

} // namespace

// Switches the help on, then sends pointer events to each control of the table and to the form's
// background, comparing the panel's text after each one. No real pointer moves, so the result does
// not depend on the screen or on what is unfolded.
TEST_P(AyudaCapturaTest, eachControlShowsItsOwnText)
{
    // Local to the test, while the form belongs to the fixture and would outlive it; that is why
    // the form is destroyed by hand at the end.
    shell::ui::ModAyuda ayuda;
    // The form is opened again because it has to be given the help module; the two empty members
    // leave out the callbacks for opening other forms, which this test does not need.
    reabre({{}, {}, &ayuda});
    QTest::mouseClick(forma->cmdAyuda, Qt::LeftButton);
    // Both checks are fatal, since everything below writes to and reads from the panel that this
    // press has to bring up.
    ASSERT_TRUE(ayuda.AyudaActiva());
    ASSERT_NE(ayuda.FormaAyuda(), nullptr);
    const QString marca = QStringLiteral("(texto anterior)");
    for (const auto &c : kTextos) {
        QWidget *w = forma->findChild<QWidget *>(QString::fromLatin1(c.control));
        // Names the missing control and stops before an event is sent to a null widget, for
        // instance after a control has been renamed on the form.
        ASSERT_NE(w, nullptr) << c.control;
        // A key of no control in between: each row is shown afresh even where two share a key.
        ayuda.MuestraTextoAyuda(QStringLiteral("FRMFACTURAR_SINCONTROL"));
        // The marker makes both outcomes visible: a control with a text must replace it, and one
        // without, such as MSFGImpuestos, must leave it standing. Without it, a text left over
        // from the row before could pass for the right one.
        ayuda.FormaAyuda()->MostrarMensaje(marca);
        // The pointer over it: every control of the table answers it, the folded panels too.
        QEvent entra(QEvent::Enter);
        // sendEvent hands the event straight to the widget and returns once it has been handled,
        // so the panel can be read at once, and a widget hidden in a folded panel receives it too.
        QApplication::sendEvent(w, &entra);
        EXPECT_EQ(ayuda.FormaAyuda()->texto(), c.texto ? QString::fromUtf8(c.texto) : marca) << c.control;
    }
    // The pointer over the form's background, on the form itself or on the scrolled header's panel,
    // entering it or moving over it.
    const QString fondo =
        QString::fromUtf8("Seleccione un componente del formulario para obtener información "
                          "acerca de él.");
    // Two widgets by two kinds of event make four passes, all expecting the same background text.
    for (QWidget *w : {static_cast<QWidget *>(forma.get()),
                       forma->findChild<QWidget *>(QStringLiteral("frameMovilEncabezado"))}) {
        ASSERT_NE(w, nullptr);
        for (const QEvent::Type tipo : {QEvent::Enter, QEvent::MouseMove}) {
            SCOPED_TRACE(w->objectName().toStdString() + (tipo == QEvent::Enter ? " enter" : " move"));
            // Since the four passes expect one and the same text, the neutral key and the marker
            // are set again each time; otherwise a pass that did nothing would still find the text
            // of the pass before.
            ayuda.MuestraTextoAyuda(QStringLiteral("FRMFACTURAR_SINCONTROL"));
            ayuda.FormaAyuda()->MostrarMensaje(marca);
            if (tipo == QEvent::Enter) {
                QEvent entra(QEvent::Enter);
                QApplication::sendEvent(w, &entra);
            } else {
                // A move with no button held, as when the pointer merely hovers. The point (1, 1)
                // is in the widget's own coordinates and is also given mapped to the screen, so
                // the two positions agree.
                QMouseEvent mueve(QEvent::MouseMove, QPointF(1, 1), w->mapToGlobal(QPointF(1, 1)),
                                  Qt::NoButton, Qt::NoButton, Qt::NoModifier);
                QApplication::sendEvent(w, &mueve);
            }
            EXPECT_EQ(ayuda.FormaAyuda()->texto(), fondo);
        }
    }
    // The help button is pressed again while both the form and the help module still exist; only
    // then is the form let go.
    QTest::mouseClick(forma->cmdAyuda, Qt::LeftButton);
    forma.reset(); // before the help module it points to
}
