/*
 * Fills the form from the database. Form_Load() fills the regime list, then reads the issuer's row
 * and the branch row, handing each one it finds to cargaEmisor() or cargaSucursal(); a read that
 * fails is reported and the load goes on. For pictures and legends, reglaImagen() and
 * reglaLeyenda() keep the box and its tick in step with the stored text. The load also leaves
 * state that the save relies on: `opcion`, the picture paths, the logo's bytes and whether the
 * mail password opened.
 */
#include "setup/ui/frmEmpresasuc.h"

#include "masterdata/ui/CatalogoCombos.h"
#include "setup/Configuracion.h"
#include "setup/ui/frmEmpresasucComun.h"
#include "shell/ErrorGeneral.h"
#include "shell/Titulos.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

namespace setup::ui {

void frmEmpresasuc::Form_Load()
{
    (void)shell::CargaPermisos(m_ctx.db(), m_ctx.UsuarioActual, m_ctx.PermisosUsuario);

    // Comes before the branch is loaded, so that cargaSucursal() sets its regime text on a filled
    // list. A failure does not stop the load: revisa() refreshes an empty list before it checks
    // anything.
    if (const auto lista = masterdata::ui::LlenaRegimenFiscalEmpresa(m_ctx.db(), CmbRegimen); !lista)
        shell::MuestraErrorGeneral(m_ctx.sink, QStringLiteral("Form_Load"), lista.error(),
                                   m_ctx.ErrorInsercion);
    muestraSinRegimenes();

    // Two levels of answer: the outer result tells whether the read worked, the inner optional
    // whether there is a row at all.
    const auto emisor = setup::leeEmisor(m_ctx.db(), m_ctx.secretos);
    if (!emisor) {
        shell::MuestraErrorGeneral(m_ctx.sink, QStringLiteral("Form_Load"), emisor.error(),
                                   m_ctx.ErrorInsercion);
    } else if (emisor->has_value()) {
        opcion = 2;
        cargaEmisor(**emisor);
        // Remembered apart from the box, because an empty box alone cannot tell "no password" from
        // "one that did not open". The save passes it on in leeEmisor().
        m_correoSinAbrir = (*emisor)->correoSinAbrir;
        // Boxes left empty by a password that did not open say why, not only at the save.
        if (const Emisor &e = **emisor; !e.sinAbrir.isEmpty()) {
            // Two names are joined as "A ni B" and take the plural ending; the reasons follow as
            // paragraphs of their own.
            const bool una = e.sinAbrir.size() == 1;
            m_ctx.sink.show(
                {shell::kTituloTelorina,
                 QStringLiteral(
                     "No se pudo abrir en esta estación de trabajo %1 guardada en la base de datos.\n\n")
                         .arg(e.sinAbrir.join(QStringLiteral(" ni "))) +
                     e.porQueSinAbrir.join(QStringLiteral("\n\n")) +
                     (una ? QStringLiteral(
                                "\n\nSi guarda sin escribirla de nuevo, se conserva como está guardada.")
                          : QStringLiteral("\n\nSi guarda sin escribirlas de nuevo, se conservan como están "
                                           "guardadas.")),
                 platform::Icon::Warning, platform::Buttons::Ok});
        }
    } else {
        opcion = 1;
    }

    // What decides the save is whether the branch row exists.
    const auto sucursal = leeSucursalEmisor(m_ctx.db());
    if (!sucursal) {
        shell::MuestraErrorGeneral(m_ctx.sink, QStringLiteral("Form_Load"), sucursal.error(),
                                   m_ctx.ErrorInsercion);
        opcion = 1;
    } else if (sucursal->has_value()) {
        opcion = 2;
        cargaSucursal(**sucursal);
    } else {
        // Overrides the 2 set above when there is an issuer row but no branch row.
        opcion = 1;
    }
}

void frmEmpresasuc::reglaImagen(const QString &nombre, QLineEdit *cajaImagen, QPushButton *boton,
                                QCheckBox *marcaImagen, QString &ruta, QLabel *error, QLabel *marcaError)
{
    if (nombre.isEmpty()) {
        cajaImagen->clear();
        empresa::apaga(cajaImagen);
        boton->setEnabled(false);
        marcaImagen->setChecked(false);
        ruta.clear();
        return;
    }
    cajaImagen->setText(nombre);
    // The row keeps just a name, so "logo.png" becomes that file inside the pictures folder. QDir
    // leaves an absolute name as it is.
    ruta = QDir(carpetaImagenes(m_carpeta)).filePath(nombre);
    marcaImagen->setChecked(true);
    // isFile() is also false for a folder, so that raises the warning just as a missing file does.
    const bool existe = QFileInfo(ruta).isFile();
    error->setVisible(!existe);
    marcaError->setVisible(!existe);
}

void frmEmpresasuc::reglaLeyenda(const QString &textoLeyenda, QPlainTextEdit *cajaLeyenda,
                                 QCheckBox *marcaLeyenda)
{
    // Tested without trimming: a legend made only of spaces still counts as one and ticks its box.
    if (textoLeyenda.isEmpty()) {
        cajaLeyenda->clear();
        empresa::apaga(cajaLeyenda);
        marcaLeyenda->setChecked(false);
        return;
    }
    cajaLeyenda->setPlainText(textoLeyenda);
    marcaLeyenda->setChecked(true);
}

void frmEmpresasuc::cargaEmisor(const Emisor &e)
{
    const std::pair<QLineEdit *, const QString *> textos[] = {
        {txtEmpresa, &e.empresa},
        {txtDenominacion, &e.denominacion},
        {txtContribuyente, &e.contribuyente},
        {txtDireccion, &e.direccion},
        {txtColonia, &e.colonia},
        {txtCiudad, &e.ciudad},
        {txtDelegacion, &e.delegacion},
        {txtEstado, &e.estado},
        {txtPais, &e.pais},
        {txtCP, &e.cp},
        {txtArea, &e.lada},
        {txtTelefono, &e.telefono},
        {txtTelefono2, &e.telefono2},
        {txtFax, &e.fax},
        {txtRFC, &e.rfc},
    };
    for (const auto &[c, t] : textos)
        c->setText(*t);
    // The street is stored with its numbers; each is shown in its own box.
    const CalleYNumeros calle = SeparaCalle(e.direccion);
    // Has to follow the loop above, which puts the whole address in txtDireccion. The other way
    // round, the numbers would stay in the street box and ComponeCalle() would add them again at
    // the save.
    txtDireccion->setText(calle.calle);
    txtNumExterior->setText(calle.numExterior);
    txtNumInterior->setText(calle.numInterior);
    chckDesgloce->setChecked(e.desgloce);
    const std::pair<QLineEdit *, const QString *> variables[] = {
        {txtUserPac, &e.usuarioPac},    {txtPasswordPac, &e.passwordPac},
        {TxtLeyenda1, &e.leyenda1},     {TxtLeyenda2, &e.leyenda2},
        {TxtLeyenda3, &e.leyenda3},     {txtCurp, &e.curp},
        {txtReferencia, &e.referencia}, {txtFacAtrAdquirente, &e.facAtrAdquirente},
    };
    for (const auto &[c, t] : variables)
        c->setText(*t);
    ChkSSL->setChecked(e.ssl);
    CmbProveedor->setEditText(e.proveedorCorreo);
    TxtAsuntoCorreo->setText(e.asuntoCorreo);
    txtMensajeCorreo->setPlainText(e.mensajeCorreo);

    reglaImagen(e.logotipo, txtlogo, CmdBuscarLogo, Chcklogo, RutaLogotipo, lblErrorLogotipo, imgErrorLogo);
    // The logo kept in the database needs no file.
    m_datosLogotipo = e.logotipo.isEmpty() ? QByteArray() : e.datosLogotipo;
    // Must run after reglaImagen(), which judges by the file alone and may just have shown the
    // warning.
    if (!m_datosLogotipo.isEmpty()) {
        lblErrorLogotipo->setVisible(false);
        imgErrorLogo->setVisible(false);
    }
    // No bytes are loaded for these two pictures, so a missing file leaves its warning up.
    reglaImagen(e.tpromociones, txtPromociones, CmdBuscarPromociones, chckPromociones, RutaPromociones,
                lblErrorPromociones, imgErrorPromo);
    reglaImagen(e.tcupones, txtCupones, CmdBuscarCupones, chckCupones, RutaCupones, lblErrorCupones,
                imgErrorCupones);
    reglaLeyenda(e.tservicio, txtServicio, chckServicio);
    reglaLeyenda(e.tgarantia, txtGarantia, chckGarantia);

    // The domain alone decides whether the mail group is on, since leeEmisor() stores no flag for
    // chckip.
    if (e.dominio.isEmpty()) {
        txtServer->clear();
        txtEmail->clear();
        for (QWidget *w :
             std::initializer_list<QWidget *>{txtServer, txtEmail, txtPuerto, txtMensajeCorreo, CmbProveedor})
            empresa::apaga(w);
        ChkSSL->setEnabled(false);
        chckip->setChecked(false);
    } else {
        txtServer->setText(e.dominio);
        txtEmail->setText(e.remitente);
        txtPuerto->setText(e.puertoCorreo);
        CmbProveedor->setEditText(e.proveedorCorreo);
        txtMensajeCorreo->setPlainText(e.mensajeCorreo);
        chckip->setChecked(true);
    }

    if (!e.requiereAutenticacion) {
        txtUsuarioCorreo->clear();
        txtPasswordCorreo->clear();
        empresa::apaga(txtUsuarioCorreo);
        empresa::apaga(txtPasswordCorreo);
        chckAutenticacion->setChecked(false);
    } else {
        txtUsuarioCorreo->setText(e.usuarioCorreo);
        txtPasswordCorreo->setText(e.passwordCorreo);
        const QColor ventana = palette().color(QPalette::Window);
        empresa::pinta(txtUsuarioCorreo, ventana);
        empresa::pinta(txtPasswordCorreo, ventana);
        // The stored flag is not enough to tick the box; there must be a user name too.
        if (!e.usuarioCorreo.isEmpty())
            chckAutenticacion->setChecked(true);
    }

    chckPagare->setChecked(e.pagare);
    // Set here and not left to the tick box, because setChecked() signals nothing when the state
    // does not change.
    for (QWidget *w : std::initializer_list<QWidget *>{lblPinteres, lblDeInteres, txtPinteres,
                                                       lblLetraPorciento, lblPlazo, cboPlazo})
        w->setEnabled(e.pagare);

    txtLimiteDia->setText(e.limiteDia);
    txtLimiteDiaFolio->setText(e.limiteDiaFolio);
    txtMensajeFolio->setPlainText(e.mensajeFolio);
    txtLimiteDiaArchivo->setText(e.limiteDiaArchivo);
    txtMensajeCertificado->setPlainText(e.mensajeCertificado);
    txtPinteres->setText(e.pinteres);

    // The index comes from plazosInteres(), so cboPlazo must list its entries in that same order.
    // A term not found there gives -1, which leaves nothing selected.
    const QString plazo = e.pplazo.isEmpty() ? QStringLiteral("Ninguno") : e.pplazo;
    cboPlazo->setCurrentIndex(int(plazosInteres().indexOf(plazo)));
}

void frmEmpresasuc::cargaSucursal(const SucursalGuardada &s)
{
    // Position i stands for the same document kind in s.series, in both arrays here and in the
    // list leeSucursal() builds. Changing the order in one place puts series in the wrong boxes.
    QLineEdit *cajas[kNumSeriesSucursal] = {txtSerieFactura, txtnotadecredito, txtSerieNCA, txtSerieNDesc,
                                            txtSeriePago};
    QRadioButton *opciones[kNumSeriesSucursal] = {Option1, Option2, Option3, Option4, Option6};
    bool algunaNula = false;
    // Worked out before the main loop because one NULL changes how the options of all five kinds
    // are treated, including those ahead of it.
    for (const auto &v : s.series)
        algunaNula = algunaNula || !v.has_value();
    for (int i = 0; i < kNumSeriesSucursal; ++i) {
        const auto &valor = s.series[std::size_t(i)];
        // Blank and NULL both empty the box, but only blank means "no series" was chosen. With
        // "A", "", NULL, "D", "P" the second option is ticked and the others end up unticked.
        const bool blanca = valor && valor->trimmed().isEmpty();
        if (!valor || blanca) {
            cajas[i]->clear();
        } else {
            cajas[i]->setText(*valor);
        }
        if (!algunaNula)
            continue;
        // With a NULL among them the options follow the stored values.
        if (blanca) {
            opciones[i]->setChecked(true);
        } else if (opciones[i]->isChecked()) {
            // An exclusive group does not let its checked button be unticked, so the rule is
            // lifted for this one call.
            opcionesSinSerie->setExclusive(false);
            opciones[i]->setChecked(false);
            opcionesSinSerie->setExclusive(true);
        }
    }
    txtSerieTraslado->setText(s.serieTraslado && !s.serieTraslado->trimmed().isEmpty() ? *s.serieTraslado
                                                                                       : QString());
    TDBNImpuesto->setValue(s.iva.toInt());
    if (!s.regimen) {
        txtRegimen->clear();
        return;
    }
    // The branch keeps only the regime's key, while the combo shows the full text, hence the
    // lookup. When no text is found the combo is left alone.
    const auto texto = ConsultaRegimen(m_ctx.db(), *s.regimen);
    if (!texto) {
        shell::MuestraErrorGeneral(m_ctx.sink, QStringLiteral("ConsultaRegimen"), texto.error(),
                                   m_ctx.ErrorInsercion);
        return;
    }
    if (texto->has_value())
        CmbRegimen->setEditText(**texto);
}

} // namespace setup::ui
