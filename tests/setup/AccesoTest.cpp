// The sign-in against what an operator, a guesser or a fresh database can do: the built-in or an
// empty password opens nothing until a new one is stored, wrong passwords make the login wait at
// that workstation, on every connection, until an administrator lifts it, and the editor and the
// sign-in agree on what a password may be.
#include "companykey/PaseLlave.h"
#include "setup/ui/FrmUsuarios.h"

#include "ContextoSetup.h"
#include "companykey/LlaveEmpresa.h"
#include "companykey/Password.h"
#include "setup/Emisor.h"
#include "shell/EsperaRespuesta.h"
#include "shell/Sesion.h"
#include "shell/ui/frmSplash.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

namespace acceso {

const QString kAdmin = QStringLiteral("ADMIN");
const QString kInicial = QString::fromLatin1(schema::kPasswordAdministradorInicial);
const QString kInvalido = QStringLiteral("¡Usuario o password inválido!\nInténtelo nuevamente");

// What one sign-in did.
struct Entrada {
    bool aceptada = false;
    bool pideCambio = false;
    int alEntrar = 0; // times the main window was shown
};

class AccesoTest : public pruebasetup::FormSetup {
protected:
    void SetUp() override
    {
        FormSetup::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        setup::Operador cajero;
        cajero.login = QStringLiteral("CAJA");
        cajero.password = QStringLiteral("CAJA1");
        cajero.nombre = QStringLiteral("Cajero");
        cajero.activado = true;
        const auto alta = guardaOperador(db(), sink, admin, setup::AccionUsuario::Agregar, cajero);
        ASSERT_TRUE(alta && *alta) << pruebasetup::mensajes(sink);
        // The password the administrator set, changed to the cashier's own at his first sign-in.
        ASSERT_TRUE(shell::GuardaPassword(db(), nullptr, cajero.login, cajero.password, false));
    }

    // Signs in at a workstation by typing into the form; when the form asks for a new password,
    // `cambio` is typed into its two boxes (the new one and its confirmation).
    Entrada entra(shell::Contexto &estacion, const QString &login, const QString &password,
                  std::optional<std::pair<QString, QString>> cambio = std::nullopt)
    {
        shell::ui::frmSplash splash(estacion);
        Entrada e;
        splash.alEntrar = [&e] { ++e.alEntrar; };
        splash.show();
        QTest::keyClicks(splash.txtUserName, login);
        QTest::keyClicks(splash.txtPassword, password);
        splash.cmdAccept_Click();
        pruebas::esperaRespuesta(splash);
        e.pideCambio = splash.cambiandoPassword();
        if (e.pideCambio && cambio) {
            EXPECT_EQ(e.alEntrar, 0) << "the main window waits for the new password";
            EXPECT_TRUE(splash.txtPasswordNuevo->isVisible());
            QTest::keyClicks(splash.txtPasswordNuevo, cambio->first);
            QTest::keyClicks(splash.txtPasswordConfirma, cambio->second);
            splash.cmdAccept_Click();
        }
        e.aceptada = splash.result() == QDialog::Accepted;
        return e;
    }
    // Whether the stored password of a login is `password`.
    bool guardada(const QString &login, const QString &password)
    {
        const auto o = shell::ValidaUsuario(db(), login);
        return o && o->has_value() && companykey::PasswordValido(password, (*o)->password);
    }
    // The rows that wrap the company key for a login (none before the key exists).
    qint64 envolturas(const QString &login)
    {
        if (!db().tableExists(QStringLiteral("LLAVEEMPRESA")).valueOr(false))
            return 0;
        return valor(QStringLiteral("SELECT COUNT(*) FROM LLAVEEMPRESA WHERE USUARIO = ?"), {login})
            .toLongLong();
    }
    std::unique_ptr<testsupport::ContextoForma> estacion()
    {
        return std::make_unique<testsupport::ContextoForma>(sink, scratch(), QString());
    }

    setup::SesionUsuario admin{kAdmin, {}, pruebasetup::permisos({shell::Permiso::p_todo})};
};

// A fresh database's administrator, and an operator an earlier edition left without a password:
// the main window opens only after a new password, which the sign-in stores and which is the only
// one that opens the company key afterwards.
TEST_P(AccesoTest, theBuiltInOrAnEmptyPasswordOpensNothingUntilANewOneIsStored)
{
    ejecuta(QStringLiteral("UPDATE USUARIOS SET PASSWORD = ? WHERE LOGIN = 'CAJA'"),
            {*setup::hashPasswordUsuario(QString())});
    settings->setValue(QString::fromLatin1(schema::kClavePasswordAdministrador), QStringLiteral("PROPIA"));
    const struct {
        const char *nuevo;
        const char *confirma;
        const char *mensaje;
    } malos[] = {
        {"", "", "La contraseña nueva no puede quedar vacía."},
        {"UNA", "OTRA", "La confirmación no coincide con la contraseña nueva."},
        {"admin", "ADMIN", "Elija una contraseña distinta de la inicial."},
        {"propia", "PROPIA", "Elija una contraseña distinta de la inicial."},
    };
    const struct {
        const char *login;
        const char *inicial;
        const char *nuevo;
        bool administrador;
    } casos[] = {{"ADMIN", "admin", "Nueva-Admin-1", true}, {"CAJA", "", "Nueva-Caja-1", false}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.login);
        const QString login = QString::fromLatin1(c.login);
        const QString inicial = QString::fromUtf8(c.inicial);
        const QString nuevo = QString::fromLatin1(c.nuevo);
        for (const auto &m : malos) {
            SCOPED_TRACE(m.confirma);
            sink.messages.clear();
            const auto e = entra(*ctx, login, inicial,
                                 std::pair{QString::fromLatin1(m.nuevo), QString::fromLatin1(m.confirma)});
            EXPECT_TRUE(e.pideCambio);
            EXPECT_FALSE(e.aceptada);
            EXPECT_EQ(e.alEntrar, 0);
            ASSERT_FALSE(sink.messages.isEmpty());
            EXPECT_EQ(sink.messages.last().text, QString::fromUtf8(m.mensaje));
            EXPECT_TRUE(guardada(login, inicial)) << "nothing stored";
            EXPECT_EQ(envolturas(login), 0) << "nothing wrapped under a password everybody knows";
        }
        const auto e = entra(*ctx, login, inicial, std::pair{nuevo, nuevo});
        EXPECT_TRUE(e.aceptada) << pruebasetup::mensajes(sink);
        EXPECT_EQ(e.alEntrar, 1);
        EXPECT_EQ(ctx->UsuarioActual, login);
        EXPECT_TRUE(guardada(login, nuevo));
        EXPECT_FALSE(guardada(login, inicial));
        EXPECT_EQ(entra(*ctx, login, inicial).aceptada, false) << "the old password is gone";
        const auto otra = entra(*ctx, login, nuevo);
        EXPECT_TRUE(otra.aceptada && !otra.pideCambio) << "the new one signs in at once";
    }
    // The key the administrator's first sign-in made opens, at a workstation that never held it,
    // with the new password only.
    auto vieja = estacion();
    const auto conInicial = companykey::AbreLlaveEmpresa(db(), *vieja->secretos, kAdmin, kInicial);
    EXPECT_FALSE(conInicial && conInicial->abierta);
    auto otra = estacion();
    const auto conNueva =
        companykey::AbreLlaveEmpresa(db(), *otra->secretos, kAdmin, QStringLiteral("Nueva-Admin-1"));
    ASSERT_TRUE(conNueva) << conNueva.error().text().toStdString();
    EXPECT_TRUE(conNueva->abierta);
}

// A database an earlier edition used with the built-in password: its administrator's row wraps
// the company key under it. The change at a workstation that holds no copy wraps the same key
// under the new password; the secrets sealed before still open and the built-in password opens
// nothing.
TEST_P(AccesoTest, aKeyWrappedUnderTheBuiltInPasswordIsWrappedAgainAndNothingIsLost)
{
    auto antes = estacion();
    ASSERT_TRUE(companykey::AbreLlaveEmpresa(db(), *antes->secretos, kAdmin, kInicial).valueOr({}).abierta);
    // Sealed in the transaction that writes it.
    std::optional<platform::db::Transaction> tx(std::in_place, db());
    const auto sellado =
        companykey::SellaSecretoEmpresa(db(), *antes->secretos, QStringLiteral("pac-secreto"),
                                        companykey::LugarEmisor(QStringLiteral("PASSWORDPAC")));
    ASSERT_TRUE(sellado) << sellado.error().text().toStdString();
    ejecuta(QStringLiteral("UPDATE VARSIS SET PASSWORDPAC = ?"), {*sellado});
    if (cuenta(QStringLiteral("VARSIS")) == 0)
        ejecuta(QStringLiteral("INSERT INTO VARSIS (RFC, PASSWORDPAC) VALUES ('EKU9003173C9', ?)"),
                {*sellado});
    ASSERT_TRUE(tx->commit());
    tx.reset();

    auto aqui = estacion();
    const QString nueva = QStringLiteral("Nueva-Admin-2");
    const auto e = entra(*aqui->ctx, kAdmin, kInicial, std::pair{nueva, nueva});
    ASSERT_TRUE(e.aceptada) << pruebasetup::mensajes(sink);
    EXPECT_EQ(setup::PasswordPacEmisor(db(), &*aqui->secretos).valueOr({}), u"pac-secreto");

    auto otra = estacion();
    const auto conNueva =
        companykey::AbreLlaveEmpresa(db(), *otra->secretos, kAdmin, QStringLiteral("Nueva-Admin-2"));
    ASSERT_TRUE(conNueva && conNueva->abierta) << pruebasetup::mensajes(sink);
    EXPECT_EQ(setup::PasswordPacEmisor(db(), &*otra->secretos).valueOr({}), u"pac-secreto");
    auto tercera = estacion();
    const auto conInicial = companykey::AbreLlaveEmpresa(db(), *tercera->secretos, kAdmin, kInicial);
    EXPECT_FALSE(conInicial && conInicial->abierta) << "the built-in password opens nothing now";
}

// Wrong passwords in a row make the login wait, whatever is typed and on whichever connection of
// that workstation (these contexts share its identity); the wait is the database's, and only an
// administrator lifts it from the operators' editor.
TEST_P(AccesoTest, wrongPasswordsMakeTheLoginWaitAtThatWorkstationUntilAnAdministratorLiftsIt)
{
    const QString caja = QStringLiteral("CAJA");
    auto una = estacion();
    for (int i = 1; i <= shell::kFallosSinEspera; ++i) {
        sink.messages.clear();
        EXPECT_FALSE(entra(*una->ctx, caja, QStringLiteral("MALA")).aceptada);
        ASSERT_EQ(sink.messages.size(), 1) << i;
        const QString texto = sink.messages[0].text;
        EXPECT_TRUE(texto.startsWith(kInvalido)) << texto.toStdString();
        EXPECT_EQ(texto.contains(QStringLiteral("Espere ")), i == shell::kFallosSinEspera)
            << i << ": " << texto.toStdString();
    }
    // Another connection of the same workstation: its settings say which workstation it is.
    auto otra = estacion();
    otra->settings->setValue(QString::fromLatin1(shell::kClaveIdentidadEstacion),
                             shell::IdentidadEstacion(*una->settings));
    for (auto *e : {una.get(), otra.get()}) {
        sink.messages.clear();
        EXPECT_FALSE(entra(*e->ctx, caja, QStringLiteral("CAJA1")).aceptada)
            << "the right password waits too";
        ASSERT_EQ(sink.messages.size(), 1);
        EXPECT_TRUE(sink.messages[0].text.startsWith(
            QStringLiteral("Demasiadas contraseñas equivocadas para este usuario.\nEspere ")))
            << sink.messages[0].text.toStdString();
    }

    // An operator who may modify operators but is not an administrator cannot lift it.
    entraSinPermisos(QStringLiteral("JEFE"));
    flags(QStringLiteral("JEFE"), {"p_modificar_usuarios", "p_visualizar_usuarios"});
    const struct {
        const char *quien;
        bool levanta;
    } casos[] = {{"JEFE", false}, {"ADMIN", true}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.quien);
        ctx->UsuarioActual = QString::fromLatin1(c.quien);
        setup::ui::FrmUsuarios editor(*ctx);
        editor.configura(2, caja);
        editor.show();
        sink.messages.clear();
        click(editor.cmdQuitarEspera);
        ASSERT_EQ(sink.messages.size(), 1);
        EXPECT_EQ(sink.messages[0].text.contains(QStringLiteral("puede volver a intentar")), c.levanta)
            << sink.messages[0].text.toStdString();
        sink.messages.clear();
        EXPECT_EQ(entra(*otra->ctx, caja, QStringLiteral("CAJA1")).aceptada, c.levanta)
            << pruebasetup::mensajes(sink);
    }
    // Once lifted, the count starts from nothing (that a right password clears it is shown where
    // no administrator lifted the wait first).
    sink.messages.clear();
    EXPECT_FALSE(entra(*una->ctx, caja, QStringLiteral("MALA")).aceptada);
    ASSERT_EQ(sink.messages.size(), 1);
    EXPECT_EQ(sink.messages[0].text, kInvalido);
}

// One length rule for the editor and the sign-in: what the editor stores is typed at the sign-in
// whole; the editor stores no empty password.
TEST_P(AccesoTest, whatTheEditorStoresIsTypedAtTheSignInAndNothingIsEmpty)
{
    {
        setup::ui::FrmUsuarios editor(*ctx);
        shell::ui::frmSplash splash(*ctx);
        EXPECT_EQ(editor.TxtContra->maxLength(), splash.txtPassword->maxLength());
        EXPECT_EQ(splash.txtPassword->maxLength(), companykey::kLargoPassword);
    }
    const struct {
        const char *login;
        const char *password;
        bool guarda;
    } casos[] = {
        {"LARGA", "UNA-CONTRASENA-DE-CUARENTA-CARACTERES-XY", true},
        {"DIECISEIS", "1234567890ABCDEF", true},
        {"VACIA", "", false},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.login);
        const QString login = QString::fromLatin1(c.login);
        const QString password = QString::fromLatin1(c.password);
        setup::ui::FrmUsuarios editor(*ctx);
        editor.configura(1, {});
        editor.show();
        QTest::keyClicks(editor.TxtLogin, login);
        QTest::keyClicks(editor.TxtContra, password);
        QTest::keyClicks(editor.TxtNombre, login);
        click(editor.chkPactivado);
        sink.messages.clear();
        click(editor.cmdAceptar);
        ASSERT_EQ(sink.messages.size(), 1);
        if (!c.guarda) {
            EXPECT_EQ(sink.messages[0].text, setup::kPasswordVacio);
            EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM USUARIOS WHERE LOGIN = ?"), {login}).toInt(),
                      0);
            continue;
        }
        // Taken whole: set by an administrator, it is right and must change at this first sign-in.
        auto aqui = estacion();
        const auto e = entra(*aqui->ctx, login, password);
        EXPECT_TRUE(!e.aceptada && e.pideCambio) << pruebasetup::mensajes(sink);
    }
}

// "Renovar llave de la empresa" in the operators' editor: only an administrator who types their
// own password renews the key; a secret written before still opens under the new key, and a
// wrapped row of the old key (from a copy of the database) opens none of it.
TEST_P(AccesoTest, theEditorsButtonRenewsTheCompanyKeyOnRequest)
{
    const QString clave = QStringLiteral("CLAVE-ADMIN");
    setup::Operador propio;
    propio.login = kAdmin;
    propio.password = clave;
    propio.nombre = QStringLiteral("Administrador");
    propio.activado = true;
    propio.todo = true;
    ASSERT_TRUE(guardaOperador(db(), sink, admin, setup::AccionUsuario::Modificar, propio).valueOr(false))
        << pruebasetup::mensajes(sink);
    ASSERT_TRUE(companykey::AbreLlaveEmpresa(db(), *secretos, kAdmin, clave).valueOr({}).abierta);
    // Sealed in the transaction that writes it.
    std::optional<platform::db::Transaction> tx(std::in_place, db());
    const auto sellado =
        companykey::SellaSecretoEmpresa(db(), *secretos, QStringLiteral("pac-secreto"),
                                        companykey::LugarEmisor(QStringLiteral("PASSWORDPAC")));
    ASSERT_TRUE(sellado) << sellado.error().text().toStdString();
    ejecuta(QStringLiteral("UPDATE VARSIS SET PASSWORDPAC = ?"), {*sellado});
    if (cuenta(QStringLiteral("VARSIS")) == 0)
        ejecuta(QStringLiteral("INSERT INTO VARSIS (RFC, PASSWORDPAC) VALUES ('EKU9003173C9', ?)"),
                {*sellado});
    ASSERT_TRUE(tx->commit());
    tx.reset();
    const auto filaVieja = [this] {
        return valor(QStringLiteral("SELECT LLAVE FROM LLAVEEMPRESA WHERE TIPO = 1 AND USUARIO = 'ADMIN'"))
            .toString();
    };
    const QString vieja = filaVieja();
    ASSERT_FALSE(vieja.isEmpty());
    entraSinPermisos(QStringLiteral("JEFE"));
    flags(QStringLiteral("JEFE"), {"p_modificar_usuarios", "p_visualizar_usuarios"});

    const struct {
        const char *quien;
        const char *password;
        bool renueva;
    } casos[] = {{"ADMIN", "", false},
                 {"ADMIN", "errada", false},
                 {"JEFE", "CLAVE-ADMIN", false},
                 {"ADMIN", "CLAVE-ADMIN", true}};
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.quien) + " " + c.password);
        ctx->UsuarioActual = QString::fromLatin1(c.quien);
        setup::ui::FrmUsuarios editor(*ctx);
        editor.configura(2, kAdmin);
        editor.show();
        QTest::keyClicks(editor.TxtContraAdministrador, QString::fromLatin1(c.password));
        sink.messages.clear();
        click(editor.cmdRenovarLlave);
        ASSERT_EQ(sink.messages.size(), 1);
        EXPECT_EQ(sink.messages[0].text.startsWith(QStringLiteral("Se renovó la llave")), c.renueva)
            << sink.messages[0].text.toStdString();
        EXPECT_TRUE(editor.TxtContraAdministrador->text().isEmpty()) << "the typed password is not kept";
        EXPECT_EQ(filaVieja() != vieja, c.renueva);
    }
    // The secret written before opens here and, with the administrator's password, elsewhere.
    EXPECT_EQ(setup::PasswordPacEmisor(db(), secretos.get()).valueOr({}), u"pac-secreto");
    auto otra = estacion();
    ASSERT_TRUE(companykey::AbreLlaveEmpresa(db(), *otra->secretos, kAdmin, clave).valueOr({}).abierta);
    EXPECT_EQ(setup::PasswordPacEmisor(db(), &*otra->secretos).valueOr({}), u"pac-secreto");
    // The old row still unwraps the old key, which opens nothing now.
    auto copia = estacion();
    ASSERT_TRUE(copia->secretos->unwrapCompanyKey(companykey::PaseLlave(), vieja, clave));
    EXPECT_FALSE(setup::PasswordPacEmisor(db(), &*copia->secretos).ok());
}

TELORINA_DB_TEST_SUITE(AccesoTest);

} // namespace acceso
