/*
 * Tests signing in through frmSplash against a test database, and the functions that work out and
 * word the wait after failed attempts. The fixture fills USUARIOS with four operators and builds a
 * context; the tests then type into the form, click accept, wait for the answer and look at the
 * dialog result, the context's current user and the messages caught by the sink. Some tests change
 * or drop the table between two steps to show which moment's data decides. The wait tests at the
 * end call plain functions with fixed times and need no database.
 */
#include "shell/Sesion.h"
#include "shell/ui/frmSplash.h"

#include "EsperaRespuesta.h"
#include "OperadoresPrueba.h"
#include "platform/settings/Settings.h"
#include "support/ContextoForma.h"
#include "support/TestDb.h"

#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using platform::RecordingSink;
using shell::Permiso;

namespace {

// The members outlive the individual sign-ins of a test, so the context's user and the caught
// messages carry over from one attempt to the next unless a test clears them.
class SesionTest : public testsupport::DbTest {
protected:
    void SetUp() override
    {
        // The base goes first because db() and scratch() come from it. A skip there only returns
        // from the base's own SetUp, so it has to be checked again here before the database is
        // touched.
        DbTest::SetUp();
        if (IsSkipped())
            return;
        pruebas::creaUsuarios(db());
        // Passwords are hashed in capitals, so "Secreta1" is stored as the hash of SECRETA1, which
        // is what the letter-case test relies on.
        pruebas::agregaOperador(db(), QStringLiteral("ADMIN"), QStringLiteral("Secreta1"),
                                {{Permiso::p_todo, 1}});
        pruebas::agregaOperador(db(), QStringLiteral("CAJERO"), QStringLiteral("caja"));
        // BAJA has a valid password but Activado 0, so a refusal with that password can only come
        // from the flag. VACIO holds the hash of an empty text, which is different from having no
        // hash.
        pruebas::agregaOperador(db(), QStringLiteral("BAJA"), QStringLiteral("baja"), {}, 0);
        pruebas::agregaOperador(db(), QStringLiteral("VACIO"), QString());
        estacion = std::make_unique<testsupport::ContextoForma>(sink, scratch(), QString());
        // Both are plain pointers into estacion, which keeps ownership; they are good only as long
        // as it is not replaced.
        settings = estacion->settings.get();
        ctx = estacion->ctx.get();
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs on a context
        // without its connection.
        ASSERT_TRUE(ctx->cnSistema);
    }

    // Types into the form as the operator does and signs in; true when it was accepted.
    bool entra(const QString &login, const QString &password)
    {
        // Each call makes a new form, so nothing typed or looked up in one attempt can help the
        // next. The result is read only after esperaRespuesta, and the name and login are copied
        // out because the form is gone when the call returns.
        shell::ui::frmSplash splash(*ctx);
        splash.txtUserName->setText(login);
        splash.txtPassword->setText(password);
        splash.cmdAccept_Click();
        pruebas::esperaRespuesta(splash);
        ultimoNombre = splash.lblLabels[3]->text();
        ultimoLogin = splash.txtUserName->text();
        return splash.result() == QDialog::Accepted;
    }

    QTemporaryDir dir;
    RecordingSink sink;
    // Declared after sink, so it is destroyed before the sink it was built with.
    std::unique_ptr<testsupport::ContextoForma> estacion;
    platform::settings::Settings *settings = nullptr;
    shell::Contexto *ctx = nullptr;
    QString ultimoNombre;
    QString ultimoLogin;
};

TEST_P(SesionTest, acceptsTheRightPasswordInAnyLetterCase)
{
    EXPECT_TRUE(entra(QStringLiteral("  ADMIN "), QStringLiteral("SECRETA1")));
    EXPECT_EQ(ctx->UsuarioActual, u"ADMIN") << "trimmed in the box, as typed";
    EXPECT_EQ(ultimoLogin, u"ADMIN");
    EXPECT_EQ(ultimoNombre, u"Operador ADMIN");
    // Checked before the refused VACIO attempt, so it speaks for the accepted ADMIN sign-in alone.
    EXPECT_TRUE(sink.messages.isEmpty());
    EXPECT_TRUE(entra(QStringLiteral("CAJERO"), QStringLiteral("Caja")));
    EXPECT_FALSE(entra(QStringLiteral("VACIO"), QString()))
        << "an empty password is right but opens nothing until a new one is chosen";
}

// One refused attempt; why only labels the failure output, and mensaje is compared in full.
struct Rechazo {
    const char *why;
    const char *login;
    const char *password;
    const char *mensaje;
};

// An unknown login, an inactive operator and a wrong password share one text, so the message does
// not tell which it was. BAJA is typed with its right password. Only the empty password has
// wording of its own.
const Rechazo kRechazos[] = {
    {"wrong password", "ADMIN", "SECRETA2", "¡Usuario o password inválido!\nInténtelo nuevamente"},
    {"empty password", "ADMIN", "", "Escriba su contraseña: no puede quedar vacía."},
    {"unknown login", "NADIE", "SECRETA1", "¡Usuario o password inválido!\nInténtelo nuevamente"},
    {"inactive operator", "BAJA", "BAJA", "¡Usuario o password inválido!\nInténtelo nuevamente"},
    {"quotes and SQL in the login", "' OR P_TODO=1--", "X",
     "¡Usuario o password inválido!\nInténtelo nuevamente"},
    {"quotes and SQL with a password", "ADMIN' --", "X",
     "¡Usuario o password inválido!\nInténtelo nuevamente"},
    {"another operator's password", "CAJERO", "SECRETA1",
     "¡Usuario o password inválido!\nInténtelo nuevamente"},
};

TEST_P(SesionTest, refusesAndSaysWhy)
{
    for (const auto &r : kRechazos) {
        // Cleared for each row so that the count of one message belongs to this attempt. The count
        // is an ASSERT because the lines after it read the first element.
        sink.messages.clear();
        EXPECT_FALSE(entra(QString::fromUtf8(r.login), QString::fromUtf8(r.password))) << r.why;
        ASSERT_EQ(sink.messages.size(), 1) << r.why;
        EXPECT_EQ(sink.messages[0].text, QString::fromUtf8(r.mensaje)) << r.why;
        EXPECT_EQ(sink.messages[0].title, u"TELORINA") << r.why;
        EXPECT_EQ(sink.messages[0].icon, platform::Icon::None) << r.why;
        EXPECT_TRUE(ctx->UsuarioActual.isEmpty()) << r.why;
    }
    // The same four operators that SetUp added must remain after the logins with quotes and SQL in
    // them.
    const auto filas = db().scalar(QStringLiteral("SELECT COUNT(*) FROM USUARIOS"));
    ASSERT_TRUE(filas.ok());
    EXPECT_EQ(filas->toInt(), 4) << "the table is as it was";
    // The company key's turn is taken while the password is hashed; a refused administrator
    // still makes no key.
    ASSERT_TRUE(ctx->secretos);
    EXPECT_FALSE(ctx->secretos->hasCompanyKey());
    EXPECT_FALSE(db().tableExists(QStringLiteral("LLAVEEMPRESA")).valueOr(true));
}

// The main window is shown from the sign-in's hook: only once it is accepted, with the operator
// set, and while the sign-in is still on screen.
TEST_P(SesionTest, theHookRunsOnlyOnAcceptanceAndBeforeTheSignInCloses)
{
    shell::ui::frmSplash splash(*ctx);
    int llamadas = 0;
    bool visible = false;
    QString usuario;
    splash.alEntrar = [&] {
        ++llamadas;
        visible = splash.isVisible();
        usuario = ctx->UsuarioActual;
    };
    // The form has to be shown first: isVisible() would otherwise be false inside the hook
    // whatever the order of closing.
    splash.show();
    splash.txtUserName->setText(QStringLiteral("ADMIN"));
    splash.txtPassword->setText(QStringLiteral("SECRETA2"));
    splash.cmdAccept_Click();
    pruebas::esperaRespuesta(splash);
    EXPECT_EQ(llamadas, 0) << "refused";
    // Only the password is typed again; the refused attempt must leave the login in its box for
    // this second one to succeed.
    splash.txtPassword->setText(QStringLiteral("SECRETA1"));
    splash.cmdAccept_Click();
    pruebas::esperaRespuesta(splash);
    EXPECT_EQ(llamadas, 1);
    EXPECT_TRUE(visible);
    EXPECT_EQ(usuario, u"ADMIN");
    EXPECT_FALSE(splash.isVisible());
    EXPECT_EQ(splash.result(), QDialog::Accepted);
}

// Enter goes by what is typed then and by the stored hash looked up again then: what was typed or
// stored before never decides.
TEST_P(SesionTest, enterGoesByWhatIsTypedAndStoredThen)
{
    struct Caso {
        const char *que;
        QString antes;     // typed, and checked, before the last change
        QString despues;   // typed at Enter
        QString nuevoHash; // the password the database holds at Enter ("" unchanged)
        bool entra;
    };
    const Caso casos[] = {
        {"right, then changed to wrong", QStringLiteral("SECRETA1"), QStringLiteral("SECRETA2"), {}, false},
        {"wrong, then corrected", QStringLiteral("SECRETA2"), QStringLiteral("SECRETA1"), {}, true},
        {"the password changed elsewhere after the look-up", QStringLiteral("SECRETA1"),
         QStringLiteral("SECRETA1"), QStringLiteral("OTRA"), false},
        {"typed the password it was changed to", QStringLiteral("OTRA"), QStringLiteral("OTRA"),
         QStringLiteral("OTRA"), true},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.que);
        // Put back for every case, since the later ones leave the hash of OTRA in the table. The
        // text is already in capitals, as agregaOperador would have stored it.
        const auto hash = platform::settings::PasswordHash::hash(QStringLiteral("SECRETA1"), {10, 8, 1});
        ASSERT_TRUE(hash.ok());
        ASSERT_TRUE(
            db().exec(QStringLiteral("UPDATE USUARIOS SET password = ? WHERE login = 'ADMIN'"), {*hash}));
        shell::ui::frmSplash splash(*ctx);
        splash.show();
        splash.txtUserName->setText(QStringLiteral("ADMIN"));
        splash.txtPassword->setText(caso.antes);
        // False is not a refusal here: it is also what a login that was found gives, as the VACIO
        // test below shows.
        ASSERT_FALSE(splash.ValidaUsuario()); // the look-up that leaving the login makes
        // The change goes straight to the table while the form already holds the earlier look-up.
        // In the third case SECRETA1 matches that look-up but no longer the table, and must be
        // refused.
        if (!caso.nuevoHash.isEmpty()) {
            const auto nuevo = platform::settings::PasswordHash::hash(caso.nuevoHash, {10, 8, 1});
            ASSERT_TRUE(nuevo.ok());
            ASSERT_TRUE(db().exec(QStringLiteral("UPDATE USUARIOS SET password = ? WHERE login = 'ADMIN'"),
                                  {*nuevo}));
        }
        splash.txtPassword->setText(caso.despues);
        splash.cmdAccept_Click();
        pruebas::esperaRespuesta(splash);
        EXPECT_EQ(splash.result() == QDialog::Accepted, caso.entra);
    }
}

// VACIO is chosen because its stored password matches an empty box, so a form that fell back on
// the earlier look-up would have a match to go by. The dropped table makes the second look-up
// fail, and that must give the error message and no user.
TEST_P(SesionTest, aFailedLookUpRefusesEvenAfterAnEarlierGoodOne)
{
    shell::ui::frmSplash splash(*ctx);
    splash.txtUserName->setText(QStringLiteral("VACIO"));
    EXPECT_FALSE(splash.ValidaUsuario()) << "found: its (empty) password is kept";
    ASSERT_TRUE(ctx->db().exec(QStringLiteral("DROP TABLE USUARIOS")));
    splash.txtPassword->clear();
    splash.cmdAccept_Click();
    pruebas::esperaRespuesta(splash);
    EXPECT_NE(splash.result(), QDialog::Accepted);
    ASSERT_EQ(sink.messages.size(), 1);
    EXPECT_TRUE(sink.messages[0].text.startsWith(u"Ha ocurrido un error, intentelo nuevamente "));
    EXPECT_TRUE(ctx->UsuarioActual.isEmpty());
}

TEST_P(SesionTest, anActivoColumnDecidesWhereItExists)
{
    ASSERT_TRUE(db().exec(QStringLiteral("DROP TABLE USUARIOS")));
    pruebas::creaUsuarios(db(), true);
    // agregaOperador does not write ACTIVO, so the column stays NULL and counts as not active.
    pruebas::agregaOperador(db(), QStringLiteral("ADMIN"), QStringLiteral("X"), {{Permiso::p_todo, 1}});
    EXPECT_FALSE(entra(QStringLiteral("ADMIN"), QStringLiteral("X")))
        << "ACTIVO is NULL, though ACTIVADO is 1";
    // The two flags are set against each other, so the acceptance that follows can only come from
    // ACTIVO.
    ASSERT_TRUE(db().exec(QStringLiteral("UPDATE USUARIOS SET ACTIVO = 1, Activado = 0")));
    EXPECT_TRUE(entra(QStringLiteral("ADMIN"), QStringLiteral("X")));
}

TELORINA_DB_TEST_SUITE(SesionTest);

// The wait after wrong passwords in a row: none for the first three, then five seconds doubled at
// each further one up to a quarter of an hour; what is left of it by the database's clock.
TEST(EsperaAcceso, growsWithTheFailuresAndEndsWithTime)
{
    // From the third failure the wait is 5 times 2 to the power of failures minus 3: 8 gives 160
    // and 10 gives 640. The eleventh would give 1280 and is held at 900, and 60 checks that the
    // limit still holds far beyond it.
    const struct {
        int fallos;
        qint64 espera;
    } esperas[] = {{0, 0},  {1, 0},   {2, 0},    {3, 5},    {4, 10},
                   {5, 20}, {8, 160}, {10, 640}, {11, 900}, {60, 900}};
    for (const auto &e : esperas)
        EXPECT_EQ(shell::SegundosTrasFallos(e.fallos), e.espera) << e.fallos;

    const QDateTime ultimo(QDate(2026, 3, 1), QTime(10, 0, 0));
    // What is left is the full wait less the seconds passed, never below zero: 4 failures and 3
    // seconds leave 10 - 3 = 7. With the clock an hour back the answer is 10 and not 3610.
    const struct {
        int fallos;
        int pasados;
        qint64 resta;
    } restos[] = {{2, 0, 0},
                  {3, 0, 5},
                  {3, 4, 1},
                  {3, 5, 0},
                  {3, 600, 0},
                  {4, 3, 7},
                  // a clock set back never makes the wait longer than it is
                  {4, -3600, 10}};
    for (const auto &r : restos)
        EXPECT_EQ(shell::EsperaRestante(r.fallos, ultimo, ultimo.addSecs(r.pasados)), r.resta)
            << r.fallos << " " << r.pasados;
}

// How the sign-in words the wait.
TEST(EsperaAcceso, theMessageSaysTheWaitInPlainWords)
{
    // Covers the singular, the plural and the split into minutes, 65 being 1 min 5 s. Only this
    // fragment of the message is compared.
    const struct {
        qint64 segundos;
        const char *dice;
    } casos[] = {
        {1, "Espere 1 segundo antes"}, {5, "Espere 5 segundos antes"}, {65, "Espere 1 min 5 s antes"}};
    for (const auto &c : casos)
        EXPECT_TRUE(shell::MensajeEspera(c.segundos).contains(QString::fromUtf8(c.dice)))
            << c.segundos << " " << shell::MensajeEspera(c.segundos).toStdString();
}

} // namespace
