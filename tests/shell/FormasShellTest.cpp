/*
 * Drives the small dialogs around the main program, plus two path helpers, by calling their slots
 * or sending real key presses. Each form is built on a context whose message sink records instead
 * of showing boxes, so a test reads afterwards what the user would have been told. The plain tests
 * need no database. The fixture tests add an operators table with one operator, and hand the
 * context a connection to that same scratch database.
 */
#include "shell/Archivos.h"
#include "shell/ui/MarcoConexion.h"
#include "shell/ui/frmAbout.h"
#include "shell/ui/frmDescargas.h"
#include "shell/ui/frmLoginServer.h"
#include "shell/ui/frmRegenerador.h"
#include "shell/ui/frmSplash.h"

#include "EsperaRespuesta.h"
#include "OperadoresPrueba.h"
#include "platform/settings/Settings.h"
#include "support/TestDb.h"
#include "support/TextoCortado.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using platform::RecordingSink;

namespace {

// Members are built in declaration order, and that order matters: the settings path comes from
// dir, and ctx is constructed from sink and settings. Destruction runs backwards, so ctx goes
// before what it was given.
struct Estacion {
    QTemporaryDir dir;
    RecordingSink sink;
    platform::settings::Settings settings{dir.filePath(QStringLiteral("s.ini"))};
    shell::Contexto ctx{sink, settings};
};

TEST(frmAbout, showsTheProgramAndTheIssuer)
{
    Estacion e;
    e.ctx.NombreContribuyente = QStringLiteral("ESCUELA KEMPER URGATE");
    // Stays null until the form hands a widget to the callback. The callback only stores it, which
    // leaves the test as the one to delete it at the end.
    QWidget *abierta = nullptr;
    shell::ui::frmAbout acerca(e.ctx, [&](QWidget *w) { abierta = w; });
    EXPECT_EQ(acerca.windowTitle(), u"Acerca de TELORINA");
    EXPECT_EQ(acerca.lblTitle->text(), u"TELORINA");
    EXPECT_EQ(acerca.lblDescription->text(), u"Recibo de Arrendamiento");
    EXPECT_EQ(acerca.lblVersion->text(), u"Versión 4.0.6");
    EXPECT_EQ(acerca.lblCopyRegC->text(), u"ESCUELA KEMPER URGATE");
    EXPECT_EQ(acerca.lblEnvironment->text(), u"PROD");
    EXPECT_FALSE(acerca.lblFechaVersion->text().isEmpty());
    acerca.cmdSysInfo_Click();
    // Asserted rather than expected, because the next line indexes the first message.
    ASSERT_EQ(e.sink.messages.size(), 1);
    EXPECT_EQ(e.sink.messages[0].text, u"La información del sistema no está disponible en este momento");
    EXPECT_FALSE(acerca.cmdRestaurar->isEnabled()) << "no restore without the backup module";
    acerca.cmdRegenerador_Click();
    ASSERT_NE(abierta, nullptr);
    EXPECT_EQ(abierta->windowTitle(), u"Regenerador de Documentos");
    EXPECT_FALSE(abierta->findChild<QPushButton *>(QStringLiteral("cmdRegenerar"))->isEnabled());
    delete abierta;
}

TEST(frmDescargas, opensOnlyAnHttpsSite)
{
    // Each row pairs the configured site with the address the form should offer, where an empty
    // address means the site is refused. The last row ends in a slash and the expected address
    // still has a single one before "exes".
    const struct {
        const char *sitio;
        const char *direccion;
    } casos[] = {
        {"", ""},
        {"http://descargas.ejemplo.mx", ""},
        {"file:///tmp", ""},
        {"https://descargas.ejemplo.mx/", "https://descargas.ejemplo.mx/exes/Supremo.exe"},
    };
    for (const auto &c : casos) {
        // A new station for each row keeps one row's setting from reaching the next. The site is
        // written before the form is built on it.
        Estacion e;
        e.settings.setValue(QStringLiteral("SitioDescargas"), QString::fromLatin1(c.sitio));
        shell::ui::frmDescargas d(e.ctx);
        EXPECT_EQ(d.direccion(), QString::fromLatin1(c.direccion)) << c.sitio;
        // The first character of an empty C string is its terminator, so this is true just for the
        // rows that expect an address.
        EXPECT_EQ(d.cmdDescargar->isEnabled(), *c.direccion != 0) << c.sitio;
    }
}

TEST(AbreArchivo, aMissingFileIsTwoAndNothingStarts)
{
    EXPECT_EQ(shell::AbreArchivo(QStringLiteral("/no/existe/factura.pdf")), 2);
    EXPECT_EQ(shell::AbreArchivo(QString()), 2);
    // A scheme that is neither web nor file gets the same code 2 as a path that does not exist,
    // even though the address ends in a file name.
    EXPECT_EQ(shell::AbreArchivo(QStringLiteral("ftp://servidor/archivo.exe")), 2)
        << "only web pages and files";
}

TEST(RutaArchivoPrograma, aBareNameIsLookedUpInTheFolderAndAFullPathKept)
{
    EXPECT_EQ(shell::RutaArchivoPrograma(QStringLiteral("a.cer"), QStringLiteral("/datos")),
              QStringLiteral("/datos/a.cer"));
    EXPECT_EQ(shell::RutaArchivoPrograma(QStringLiteral("/otro/a.cer"), QStringLiteral("/datos")),
              QStringLiteral("/otro/a.cer"));
}

// Runs the forms against a real scratch database. The test writes rows through db() while the
// forms read them through the context's own connection.
class FormasShellDbTest : public testsupport::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // A skip raised in the base SetUp only returns from that function, so it has to be tested
        // again here before db() is used.
        if (IsSkipped())
            return;
        pruebas::creaUsuarios(db());
        pruebas::agregaOperador(db(), QStringLiteral("ADMIN"), QStringLiteral("CLAVE"));
        e.ctx.cnSistema = scratch().reopen();
    }
    Estacion e;
};

TEST_P(FormasShellDbTest, splashAnswersTheKeyboard)
{
    shell::ui::frmSplash splash(e.ctx);
    splash.show();
    // hasFocus() is true only inside the active window, so the focus checks below would fail
    // without this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&splash));
    splash.txtUserName->setFocus();
    QTest::keyClicks(splash.txtUserName, QStringLiteral("nadie"));
    EXPECT_EQ(splash.txtUserName->text(), u"NADIE") << "typed in capitals";
    QTest::keyClick(splash.txtUserName, Qt::Key_Tab);
    // Lets pending events run first, so that a message caused by leaving the box would already be
    // in the sink when it is checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(e.sink.messages.isEmpty()) << "leaving the login box tells nothing of whether it exists";
    EXPECT_TRUE(splash.txtPassword->hasFocus());

    e.sink.messages.clear();
    splash.txtUserName->setText(QStringLiteral("ADMIN"));
    splash.txtPassword->setFocus();
    // The stored password is "CLAVE" and the keys typed are lower case, so this sign-in works only
    // if case makes no difference.
    QTest::keyClicks(splash.txtPassword, QStringLiteral("clave"));
    QTest::keyClick(splash.txtPassword, Qt::Key_Return);
    // The dialog's result and the context are read only after this wait, since the answer need not
    // be there when the key press returns.
    pruebas::esperaRespuesta(splash);
    EXPECT_EQ(splash.result(), QDialog::Accepted) << "Enter signs in";
    EXPECT_EQ(e.ctx.UsuarioActual, u"ADMIN");
    EXPECT_EQ(splash.lblLabels[3]->text(), u"Operador ADMIN");
}

// The sign-in and the server's connection dialog as the program shows them.
TEST_P(FormasShellDbTest, signInAndServerDialogOpenWithTheirTextUncut)
{
    shell::ui::frmSplash splash(e.ctx);
    EXPECT_TRUE(testsupport::muestraSinCortes(&splash, QStringLiteral("frmSplash")));
    shell::ui::frmLoginServer servidor(e.ctx);
    EXPECT_TRUE(testsupport::muestraSinCortes(&servidor, QStringLiteral("frmLoginServer")));
}

TEST_P(FormasShellDbTest, splashEscapeLeaves)
{
    shell::ui::frmSplash splash(e.ctx);
    splash.show();
    QTest::keyClick(&splash, Qt::Key_Escape);
    EXPECT_EQ(splash.result(), QDialog::Rejected);
    EXPECT_TRUE(e.sink.messages.isEmpty()) << "leaving never looks the login up";
}

TEST_P(FormasShellDbTest, serverDialogChecksTheRfcAndTakesTheIssuerFromTheDatabase)
{
    // The single row is what the dialog must take the issuer from. Its name and RFC both differ
    // from what is typed further down.
    ASSERT_TRUE(db().exec(QStringLiteral(
        "CREATE TABLE VARSIS (EMPRESA VARCHAR(150), CONTRIBUYENTE VARCHAR(150), RFC VARCHAR(30))")));
    ASSERT_TRUE(
        db().exec(QStringLiteral("INSERT INTO VARSIS (CONTRIBUYENTE, RFC) VALUES ('ACME', 'EKU9003173C9')")));
    shell::ui::frmLoginServer d(e.ctx);
    d.marco->setConexion(scratch().settings());
    // Some scratch settings carry no database name; the box is then given one so that it is not
    // left empty.
    d.marco->txtDatabase->setText(scratch().settings().database.isEmpty() ? QStringLiteral("VEDUDADIR")
                                                                          : scratch().settings().database);
    // Eleven characters, one short of the stored "EKU9003173C9". The dialog must stop here with
    // one message and leave OK false.
    d.txtRFC->setText(QStringLiteral("EKU9003173C"));
    d.cmdOK_Click();
    ASSERT_EQ(e.sink.messages.size(), 1);
    EXPECT_EQ(e.sink.messages[0].text, u"Su RFC no tiene una configuración valida");
    EXPECT_EQ(e.sink.messages[0].title, u"VARNEL");
    EXPECT_FALSE(d.OK);

    // Dropping the connection from SetUp makes the later conectado() check meaningful: it can be
    // true only if the dialog connected by itself.
    e.ctx.cnSistema.reset();
    // Well formed, with thirteen characters, but neither the RFC nor the name below matches the
    // row. Both must give way to the values in VARSIS.
    d.txtRFC->setText(QStringLiteral("xaxx010101000"));
    d.txtanombrede->setText(QStringLiteral("otra empresa"));
    auto conexion = scratch().settings();
    d.marco->setConexion(conexion);
    d.cmdOK_Click();
    EXPECT_TRUE(d.OK);
    EXPECT_TRUE(e.ctx.conectado());
    EXPECT_EQ(e.ctx.NombreContribuyente, u"ACME") << "the row is the source of truth";
    EXPECT_EQ(e.ctx.RFCContribuyente, u"EKU9003173C9");
    // Read back through the test's own connection, to see the table itself and not what the
    // context holds.
    auto nombre = db().scalar(QStringLiteral("SELECT CONTRIBUYENTE FROM VARSIS"));
    ASSERT_TRUE(nombre.ok());
    EXPECT_EQ(nombre->toString(), u"ACME") << "never overwritten by the dialog";
}

TELORINA_DB_TEST_SUITE(FormasShellDbTest);

} // namespace
