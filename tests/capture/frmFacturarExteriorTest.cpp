// Foreign trade as an office captures it, through the capture form and the complement's form: the
// issuer's and the receiver's states typed with or without accents, in any case, reach the file as
// the catalog's keys; the issuer's street number, kept joined to the street by the set-up, goes out
// apart; a state the catalog does not list is refused before the folio, naming its field. The
// country lists find a country by its key and by its name as typed.

#include "FormaCaptura.h"
#include "complements/OtrosComplementos.h"
#include "complements/ui/FormaComplemento.h"
#include "complements/ui/frmComercioExterior.h"
#include "shell/CalleNumeros.h"
#include "shell/ui/FormHelpers.h"
#include "shell/ui/Formularios.h"
#include "support/ContextoForma.h"

#include <QCoreApplication>
#include <QPointer>

namespace complements::ui {
void registraFormularios(shell::ui::Formularios &f, const shell::ui::EntornoFormularios &e);
}

using platform::Answer;
using testsupport::hijo;

namespace {

QString u(const char *s)
{
    return QString::fromUtf8(s);
}

class ExteriorCapturaTest : public pruebacaptura::frmFacturarTest {
protected:
    void SetUp() override
    {
        frmFacturarTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Countries whose keys or names share their first letters with the United States'.
        ejecuta(
            u("INSERT INTO CAT_PAIS (C_PAIS, DESCRIPCION) VALUES ('EST', 'Estonia'), ('UKR', 'Ucrania')"));
        // The issuer's address as the set-up keeps it: the street with its number joined in.
        ejecuta(u("UPDATE VARSIS SET DIRECCION = ?, COLONIA = 'JUAREZ', DELEGACION = 'CUAUHTEMOC', "
                  "PAIS = 'MEXICO', CP = '06600'"),
                {shell::ComponeCalle(u("AVENIDA JUAREZ"), u("120"), QString())});
        inserta(u("CLIENTES"), {{u("RFC"), u("XEXX010101000")},
                                {u("CONTRIBUYENTE"), u("ACME INC")},
                                {u("DIRECCION"), u("MAIN ST")},
                                {u("ESTADO"), u("Texas")},
                                {u("PAIS"), u("Estados Unidos (los)")},
                                {u("CP"), u("73301")},
                                {u("REGIMENFISCALRECEPTOR"), u("616")}});
        const shell::ui::EntornoFormularios entorno{*ctx, {}, nullptr};
        complements::ui::registraFormularios(formas, entorno);
        modulos = {[this](const QString &nombre) -> QWidget * {
                       const auto crea = formas.value(nombre);
                       QWidget *w = crea ? crea() : nullptr;
                       if (w)
                           w->show();
                       return w;
                   },
                   [this](const QString &nombre) { return formas.contains(nombre); }, nullptr};
        reabre(modulos);
    }

    // The foreign customer and an export of two lines of rent, as the operator captures them.
    void capturaExportacion(const char *estadoReceptor)
    {
        forma->txtRFC->setEditText(u("XEXX010101000"));
        foco(forma->txtRFC, QEvent::FocusOut);
        ASSERT_EQ(forma->txtPais->currentData().toString(), u("USA"));
        forma->txtEstado->setEditText(u(estadoReceptor));
        forma->txtNumIdentificadorReceptor->setText(u("123456789"));
        forma->txtRegimenFiscalReceptor->setCurrentText(u("616"));
        forma->txtUsoCFDI->setCurrentText(u("G03 - Gastos en general"));
        forma->txtMetodoPago->setCurrentText(u("PUE"));
        forma->txtFormaPago->setCurrentText(u("03"));
        forma->txtMoneda->setCurrentText(u("MXN"));
        forma->tdbTipoCambio->setText(u("1"));
        forma->txtExportacion->setCurrentText(u("02"));
        forma->txtTipoDeComprobante->setCurrentText(u("I - Ingreso"));
        lineas();
    }

    // The complement's form as the capture opens it, prepared from the document.
    QWidget *abreComercioExterior()
    {
        if (!forma->chkComplemento->isChecked())
            forma->chkComplemento->click();
        sink.answers = {Answer::No};
        forma->txtComplementos->setCurrentText(u("COMERCIO EXTERIOR"));
        emit forma->txtComplementos->activated(forma->txtComplementos->currentIndex());
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *f = qobject_cast<complements::ui::FormaComplemento *>(w); f && !f->isHidden())
                return f;
        return nullptr;
    }

    // What the operator types on the complement's form beyond what it brings.
    static void completa(QWidget *f)
    {
        testsupport::entraYTeclea(hijo<QComboBox>(f, "txtIncoterm"), u("FOB"));
        hijo<QLineEdit>(f, "txtRNumExterior")->setText(u("100"));
        auto *cambio = hijo<QLineEdit>(f, "TDBNcambio");
        cambio->setText(u("17.5"));
        emit cambio->textEdited(cambio->text());
    }

    static void pulsa(QWidget *f, const char *nombre)
    {
        hijo<QPushButton>(f, nombre)->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    int recibos() { return valor(u("SELECT COUNT(*) FROM HONORARIOS")).toInt(); }
    QString ultimo() const { return sink.messages.isEmpty() ? QString() : sink.messages.last().text; }

    shell::ui::Formularios formas;
    capture::ui::ModulosCaptura modulos;
};
TELORINA_DB_TEST_SUITE(ExteriorCapturaTest);

} // namespace

TEST_P(ExteriorCapturaTest, statesAsAnOfficeTypesThemReachTheFileAsTheCatalogsKeys)
{
    struct Caso {
        const char *emisor;   // VARSIS.ESTADO, as the set-up stored it
        const char *receptor; // the capture's state
    };
    const Caso casos[] = {
        {"CIUDAD DE MEXICO", "Texas"},
        {"Ciudad de México", "texas"},
        {"ciudad de mexico", "TX"},
    };
    int folio = 0;
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.emisor);
        ejecuta(u("UPDATE VARSIS SET ESTADO = ?"), {u(c.emisor)});
        capturaExportacion(c.receptor);
        ASSERT_FALSE(HasFatalFailure());
        QPointer<QWidget> f = abreComercioExterior();
        ASSERT_TRUE(f);
        EXPECT_EQ(hijo<QLineEdit>(f, "txtECalle")->text(), u("AVENIDA JUAREZ"));
        EXPECT_EQ(hijo<QLineEdit>(f, "txtENumExterior")->text(), u("120"));
        EXPECT_EQ(hijo<QLineEdit>(f, "txtEEstado")->text(), u(c.emisor));
        completa(f);
        pulsa(f, "cmdAceptar");
        ASSERT_TRUE(f.isNull()) << testsupport::mensajes(sink);

        forma->fijaClientesTimbrado({responde(), responde(), responde()});
        sink.messages.clear();
        ASSERT_TRUE(forma->GenerarDocumento()) << ultimo().toStdString();
        ASSERT_TRUE(forma->TimbradoExitoso()) << ultimo().toStdString();
        ++folio;
        const QString ruta = carpeta.filePath(QStringLiteral("A%1.xml").arg(folio));
        const QByteArray xml = pruebacfdi::leeArchivo(ruta);
        EXPECT_TRUE(xml.contains("<cce20:Domicilio Calle=\"AVENIDA JUAREZ\" NumeroExterior=\"120\" "
                                 "Colonia=\"0001\" Municipio=\"015\" Estado=\"CMX\" Pais=\"MEX\" "
                                 "CodigoPostal=\"06600\"/>"))
            << xml.toStdString();
        EXPECT_TRUE(xml.contains("<cce20:Domicilio Calle=\"MAIN ST\" NumeroExterior=\"100\" Estado=\"TX\" "
                                 "Pais=\"USA\" CodigoPostal=\"73301\"/>"))
            << xml.toStdString();
        const QString cadena =
            valor(u("SELECT CADENAORIG FROM DATOSELECTRONICA WHERE SERIE = 'A' AND FOLIO = ?"), {folio})
                .toString();
        const auto check = pruebacfdi::satCheck(ruta, cadena);
        EXPECT_TRUE(check.ok) << check.salida.toStdString();
    }
    EXPECT_EQ(recibos(), 3);
}

// A state the catalog does not list for the country is refused where it is typed and again before
// the folio, naming the field: the issuer's in the complement's form, the receiver's in the capture.
TEST_P(ExteriorCapturaTest, aStateOutsideTheCatalogIsRefusedBeforeTheFolio)
{
    struct Caso {
        const char *que;
        const char *emisor;
        const char *receptor;
        const char *campo;   // the complement form's control ("" when the form accepts)
        const char *mensaje; // what the operator reads, at the form and before the folio
    };
    const Caso casos[] = {
        {"no issuer's state", "", "Texas", "txtEEstado",
         "El campo Estado del Emisor (Comercio Exterior) es requerido."},
        {"a US state for the issuer", "TEXAS", "Texas", "txtEEstado",
         "El Estado del Emisor (Comercio Exterior), \"TEXAS\", no es un estado de México del catálogo: "
         "escriba su nombre o elíjalo de la lista."},
        {"a Mexican state for the receiver in Texas", "CIUDAD DE MEXICO", "Ciudad de México", "",
         "El Estado no es Válido."},
        {"no receiver's state", "CIUDAD DE MEXICO", "", "", "El campo Estado del Receptor es requerido."},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.que);
        ejecuta(u("UPDATE VARSIS SET ESTADO = ?"), {u(c.emisor)});
        reabre(modulos);
        capturaExportacion(c.receptor);
        ASSERT_FALSE(HasFatalFailure());
        QPointer<QWidget> f = abreComercioExterior();
        ASSERT_TRUE(f);
        completa(f);
        sink.messages.clear();
        pulsa(f, "cmdAceptar");
        if (*c.campo) {
            ASSERT_FALSE(f.isNull());
            EXPECT_EQ(ultimo(), u(c.mensaje));
            EXPECT_EQ(shell::ui::fondo(hijo<QWidget>(f, c.campo)), shell::ui::kAmarilloRequerido)
                << "the field is marked";
            // Data staged before, reloaded into the capture: the save checks it again.
            const complements::ClaveCaptura clave{ctx->UsuarioActual, forma->detalle->partidas().captura()};
            ASSERT_TRUE(
                complements::GuardaTempCE(
                    db(), clave, qobject_cast<complements::ui::frmComercioExterior *>(f.data())->datos())
                    .ok());
            f->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        } else {
            ASSERT_TRUE(f.isNull()) << testsupport::mensajes(sink);
        }
        forma->fijaClientesTimbrado({responde(), responde(), responde()});
        sink.messages.clear();
        EXPECT_FALSE(forma->GenerarDocumento());
        EXPECT_EQ(ultimo(), u(c.mensaje));
        EXPECT_EQ(recibos(), 0) << "no folio taken";
        EXPECT_EQ(valor(u("SELECT COUNT(*) FROM COMERCIOEXTERIOR")).toInt(), 0);
    }
}

// The goods the capture prepares carry no customs quantity (the authority takes none of zero),
// and a zero typed is refused where it is typed.
TEST_P(ExteriorCapturaTest, theGoodsArePreparedWithoutAQuantityTheAuthorityRefuses)
{
    ejecuta(u("UPDATE VARSIS SET ESTADO = 'CIUDAD DE MEXICO'"));
    capturaExportacion("Texas");
    ASSERT_FALSE(HasFatalFailure());
    QPointer<QWidget> f = abreComercioExterior();
    ASSERT_TRUE(f);
    auto *mercancias = hijo<complements::ui::GridLista>(f, "MSFlexMerc");
    ASSERT_EQ(mercancias->rowCount(), 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(mercancias->item(i, 2)->text().isEmpty()) << i;
    hijo<QLineEdit>(f, "txtNoIdentificacion")->setText(u("RENTA"));
    hijo<QLineEdit>(f, "txtCantidadAduana")->setText(u("0"));
    sink.messages.clear();
    pulsa(f, "cmdAgregaMercancia");
    EXPECT_EQ(ultimo(), u("La Cantidad Aduana debe ser mayor a cero."));
    EXPECT_EQ(mercancias->rowCount(), 2);
    completa(f);
    pulsa(f, "cmdAceptar");
    ASSERT_TRUE(f.isNull()) << testsupport::mensajes(sink);
    forma->fijaClientesTimbrado({responde(), responde(), responde()});
    ASSERT_TRUE(forma->GenerarDocumento()) << ultimo().toStdString();
    ASSERT_TRUE(forma->TimbradoExitoso()) << ultimo().toStdString();
    const QByteArray xml = pruebacfdi::leeArchivo(carpeta.filePath(u("A1.xml")));
    EXPECT_EQ(xml.count("<cce20:Mercancia "), 2) << xml.toStdString();
    EXPECT_FALSE(xml.contains("CantidadAduana")) << xml.toStdString();
}

// Typing into the country lists: the key or the name finds the country; a beginning chooses none.
TEST_P(ExteriorCapturaTest, theCountryListsFindACountryByKeyAndByName)
{
    struct Caso {
        const char *lista;
        const char *tecleado;
        const char *clave; // the chosen entry's key; "" none
    };
    const Caso casos[] = {
        {"txtPais", "Estados", "USA"},
        {"txtPais", "USA", "USA"},
        {"txtPais", "ukr", "UKR"},
        {"txtPais", "Est", "EST"}, // a key is found before the names it begins
        {"txtPais", "Es", ""},
        {"txtResidenciaFiscal", "USA", "USA"},
        {"txtResidenciaFiscal", "estados unidos", "USA"},
        {"txtResidenciaFiscal", "Mexico", "MEX"},
        {"txtResidenciaFiscal", "Es", ""},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.lista) + " " + c.tecleado);
        reabre(modulos);
        auto *lista = hijo<QComboBox>(forma.get(), c.lista);
        lista->setCurrentIndex(0);
        QTest::keyClicks(lista, u(c.tecleado));
        QTest::keyClick(lista, Qt::Key_Return);
        EXPECT_EQ(lista->currentData().toString(), u(c.clave)) << lista->currentText().toStdString();
    }
}
