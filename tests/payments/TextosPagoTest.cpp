// What the payment form says: each control's own help text, and the reasons a document typed by
// series and folio is not added.

#include "PagosPrueba.h"
#include "payments/ui/frmFacturar_Pagos.h"
#include "shell/ui/frmAyuda.h"
#include "support/ContextoForma.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using payments::ui::frmFacturar_Pagos;
using pruebapagos::t;

namespace {

// Fixture for the two help-text tests and the refusal test. The base class prepares the database
// and the message sink; on top of it stand a station context and a form built over that context,
// both made anew for each test.
class TextosPagoTest : public pruebapagos::BasePagos {
protected:
    void SetUp() override
    {
        BasePagos::SetUp();
        // A skip or a fatal failure inside the base SetUp only returns from that function, so it
        // has to be asked about here; otherwise the form would be built on a base that was never
        // prepared.
        if (IsSkipped() || HasFatalFailure())
            return;
        estacion = std::make_unique<testsupport::ContextoForma>(sink, scratch(), t("CAJA1"));
        forma = std::make_unique<frmFacturar_Pagos>(*estacion->ctx);
    }
    void TearDown() override
    {
        // The form was built on a reference to the station's context, so it goes first, then the
        // station, and the base last.
        forma.reset();
        estacion.reset();
        BasePagos::TearDown();
    }

    std::unique_ptr<testsupport::ContextoForma> estacion;
    std::unique_ptr<frmFacturar_Pagos> forma;
};
TELORINA_DB_TEST_SUITE(TextosPagoTest);

// The payment form's rows of the program's table of help texts, as the file that ships them holds them.
QList<QPair<QString, QString>> textosDelFormulario()
{
    QList<QPair<QString, QString>> out;
    QFile f(QStringLiteral(TELORINA_SOURCE_DIR "/resources/ayuda/textos.txt"));
    // A file that cannot be opened gives an empty list; the caller's count of 52 turns that into a
    // failure.
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return out;
    const QString prefijo = t("FRMFACTURAR_PAGOS_");
    for (const QString &linea : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
        const QStringList partes = linea.split(QLatin1Char('\t'));
        // FRMFACTURAR_PAGOS_TXTRFC is kept as TXTRFC, the control's name in capitals. The file
        // writes a line break as a backslash and an n, which becomes CR LF here.
        if (partes.size() == 2 && partes[0].startsWith(prefijo))
            out.append({partes[0].mid(prefijo.size()), QString(partes[1]).replace(t("\\n"), t("\r\n"))});
    }
    return out;
}

} // namespace

TEST_P(TextosPagoTest, everyControlWithATextOfItsOwnShowsThatText)
{
    const auto textos = textosDelFormulario();
    // Without this count an empty or shortened table would let the loop below pass having checked
    // little or nothing.
    ASSERT_EQ(textos.size(), 52);
    shell::ui::ModAyuda ayuda;
    forma->setAyuda(&ayuda);
    QTest::mouseClick(forma->cmdAyuda, Qt::LeftButton);
    ASSERT_TRUE(ayuda.AyudaActiva());
    ASSERT_NE(ayuda.FormaAyuda(), nullptr);
    // Controls are indexed by their name in capitals, as the table writes them. Unnamed widgets
    // are left out.
    QHash<QString, QWidget *> controles;
    for (QWidget *w : forma->findChildren<QWidget *>())
        if (!w->objectName().isEmpty())
            controles.insert(w->objectName().toUpper(), w);
    for (const auto &[control, texto] : textos) {
        QWidget *w = controles.value(control);
        EXPECT_NE(w, nullptr) << control.toStdString() << ": no control of the form has this name";
        if (!w)
            continue;
        // The help text is emptied before each control, so a control that shows nothing cannot
        // pass with the text of the one before it.
        ayuda.FormaAyuda()->MostrarMensaje(QString());
        QEvent entra(QEvent::Enter);
        QApplication::sendEvent(w, &entra);
        EXPECT_EQ(ayuda.FormaAyuda()->texto(), texto) << control.toStdString();
    }
    // A second click on the same button ends the help mode while ayuda, a local the form knows by
    // its address, still exists.
    QTest::mouseClick(forma->cmdAyuda, Qt::LeftButton);
}

// The customer panel's title label speaks for its panel, and the form's background has the text
// the panel starts with; both words as the shipped table has them for the capture form.
TEST_P(TextosPagoTest, thePanelsTitleAndTheFormsBackgroundShowTheirTexts)
{
    QHash<QString, QString> tabla;
    QFile f(QStringLiteral(TELORINA_SOURCE_DIR "/resources/ayuda/textos.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly | QIODevice::Text));
    for (const QString &linea : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
        const QStringList partes = linea.split(QLatin1Char('\t'));
        if (partes.size() == 2)
            tabla.insert(partes[0], partes[1]);
    }
    shell::ui::ModAyuda ayuda;
    forma->setAyuda(&ayuda);
    QTest::mouseClick(forma->cmdAyuda, Qt::LeftButton);
    ASSERT_NE(ayuda.FormaAyuda(), nullptr);
    const struct {
        QWidget *control;
        const char *clave;
    } casos[] = {
        {forma->findChild<QWidget *>(t("lblFrameDatosCliente")), "FRMFACTURAR_FRAMEDATOSCLIENTE"},
        {forma.get(), "FRMFACTURAR_FORM"},
    };
    const QString marca = t("(texto anterior)");
    for (const auto &c : casos) {
        SCOPED_TRACE(c.clave);
        ASSERT_NE(c.control, nullptr);
        // value() gives an empty string for a missing key, so an absent row has to fail here and
        // not be compared as an empty text.
        ASSERT_FALSE(tabla.value(t(c.clave)).isEmpty());
        ayuda.MuestraTextoAyuda(t("FRMFACTURAR_PAGOS_SINCONTROL"));
        // The marker is written last, after the request for another key, so the comparison passes
        // only if the Enter event replaces it.
        ayuda.FormaAyuda()->MostrarMensaje(marca);
        QEvent entra(QEvent::Enter);
        QApplication::sendEvent(c.control, &entra);
        EXPECT_EQ(ayuda.FormaAyuda()->texto(), tabla.value(t(c.clave)));
    }
    QTest::mouseClick(forma->cmdAyuda, Qt::LeftButton);
}

TEST_P(TextosPagoTest, aDocumentThatCannotBePaidIsRefusedWithItsReason)
{
    // Folio 1 keeps the helper's own payment method, 2 is given PUE and 3 a null, one for each
    // outcome the table below expects.
    facturaTimbrada(1, "1000");
    facturaTimbrada(2, "1000", {{t("METODOPAGO"), t("PUE")}});
    facturaTimbrada(3, "1000", {{t("METODOPAGO"), QVariant()}});
    const struct {
        const char *serie;
        const char *folio;
        const char *mensaje; // null: added
    } casos[] = {
        {"Z", "1", "El Documento a Ingresar No Existe"},
        {"A", "99", "No existe ese folio"},
        {"A", "2", "El Documento tiene un Metodo de Pago: PUE, por lo que no se le puede aplicar un Pago."},
        {"A", "3",
         "El Documento no cuenta con un Metodo de Pago, por lo que no se le puede aplicar un Pago."},
        {"A", "1", nullptr},
    };
    forma->optBuscaPagoFolio->click();
    for (const auto &c : casos) {
        const std::string caso = std::string(c.serie) + c.folio;
        sink.messages.clear();
        forma->txtSerieDR->setText(t(c.serie));
        forma->txtFolioDR->setText(t(c.folio));
        // Success is the return value together with silence: a null message expects true and an
        // empty sink, a text expects false and exactly that one message. The sink is cleared per
        // case so the count belongs to this attempt.
        EXPECT_EQ(forma->AgregaDocumento(), c.mensaje == nullptr) << caso;
        if (c.mensaje) {
            ASSERT_EQ(sink.messages.size(), 1) << caso;
            EXPECT_EQ(sink.messages.first().text, t(c.mensaje)) << caso;
        } else {
            EXPECT_TRUE(sink.messages.isEmpty()) << caso << sink.messages.value(0).text.toStdString();
        }
    }
}
