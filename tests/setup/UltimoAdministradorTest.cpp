// Nobody leaves the database without an active administrator: the operators' editor refuses to
// demote, deactivate or delete the last one, saying so, whether the database has a company key
// or not; with another active administrator the same change is saved.
#include "setup/ui/FrmUsuarios.h"

#include "ContextoSetup.h"
#include "companykey/LlaveEmpresa.h"
#include "setup/Operador.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

namespace ultimo {

const QString kAdmin = QStringLiteral("ADMIN");
const QString kClave = QStringLiteral("CLAVE-ADMIN");
const char *const kUltimo = "El usuario ADMIN es el único administrador activo";
const char *const kAsiMismo = "Un administrador no puede quitarse a sí mismo los permisos";
const QString kGuardado = QStringLiteral(" Se han realizado los cambios en la base de datos");

enum class Cambio { Degrada, Desactiva, Elimina };

class UltimoAdministradorTest : public pruebasetup::FormSetup {
protected:
    // An operator added through the editor's logic, with all permissions.
    void agregaAdministrador(const QString &login, bool activo)
    {
        setup::Operador o;
        o.login = login;
        o.password = QStringLiteral("CLAVE-") + login;
        o.nombre = login;
        o.activado = activo;
        o.todo = true;
        o.permisos.fill(true);
        ASSERT_TRUE(guardaOperador(db(), sink, admin, setup::AccionUsuario::Agregar, o).valueOr(false))
            << pruebasetup::mensajes(sink);
    }
    // The administrator at the keyboard opens a company key for the database.
    void creaLlave()
    {
        auto propio = setup::leeOperador(db(), kAdmin).valueOr({});
        ASSERT_TRUE(propio.has_value());
        propio->password = kClave;
        ASSERT_TRUE(
            guardaOperador(db(), sink, admin, setup::AccionUsuario::Modificar, *propio).valueOr(false))
            << pruebasetup::mensajes(sink);
        ASSERT_TRUE(companykey::AbreLlaveEmpresa(db(), *secretos, kAdmin, kClave).valueOr({}).abierta);
    }
    // The change made in the editor by its buttons, the administrator's own password typed; the
    // last message.
    QString cambia(const QString &login, Cambio cambio)
    {
        setup::ui::FrmUsuarios editor(*ctx);
        editor.configura(cambio == Cambio::Elimina ? 3 : 2, login);
        editor.show();
        if (cambio == Cambio::Degrada)
            click(editor.chkPTodos);
        if (cambio == Cambio::Desactiva)
            click(editor.chkPactivado);
        QTest::keyClicks(editor.TxtContraAdministrador, kClave);
        sink.messages.clear();
        click(editor.cmdAceptar);
        return sink.messages.isEmpty() ? QString() : sink.messages.last().text;
    }
    bool administradorActivo(const QString &login)
    {
        return valor(QStringLiteral(
                         "SELECT COUNT(*) FROM USUARIOS WHERE p_todo = 1 AND activado = 1 AND login = ?"),
                     {login})
                   .toInt() == 1;
    }

    setup::SesionUsuario admin{kAdmin, {}, pruebasetup::permisos({shell::Permiso::p_todo}), nullptr};
};

TEST_P(UltimoAdministradorTest, theLastActiveAdministratorStays)
{
    const struct {
        const char *que;
        bool llave;       // the database has a company key (the rows without one come first)
        const char *otro; // another administrator added first ("" none)
        bool otroActivo;
        const char *objetivo;
        Cambio cambio;
        const char *dice; // the start of the refusal; "" when saved
    } casos[] = {
        {"demoted", false, "", false, "ADMIN", Cambio::Degrada, kUltimo},
        {"deactivated", false, "", false, "ADMIN", Cambio::Desactiva, kUltimo},
        {"deleted", false, "", false, "ADMIN", Cambio::Elimina, kUltimo},
        {"an inactive administrator does not count", false, "JEFA1", false, "ADMIN", Cambio::Desactiva,
         kUltimo},
        {"another active one stays", false, "JEFA2", true, "JEFA2", Cambio::Desactiva, ""},
        {"demoted, with a key", true, "", false, "ADMIN", Cambio::Degrada, kUltimo},
        {"deleted, with a key", true, "", false, "ADMIN", Cambio::Elimina, kUltimo},
        {"another active one stays, with a key", true, "JEFA3", true, "JEFA3", Cambio::Degrada, ""},
        // The renewal is wrapped for the one at the keyboard: not a wrong password, but who.
        {"oneself, with a key and another active one", true, "JEFA4", true, "ADMIN", Cambio::Degrada,
         kAsiMismo},
    };
    bool conLlave = false;
    for (const auto &c : casos) {
        SCOPED_TRACE(c.que);
        if (c.llave && !conLlave) {
            creaLlave();
            conLlave = true;
        }
        if (*c.otro)
            agregaAdministrador(QString::fromLatin1(c.otro), c.otroActivo);
        const QString objetivo = QString::fromLatin1(c.objetivo);
        const QString texto = cambia(objetivo, c.cambio);
        if (!*c.dice) {
            // With a key, demoting an administrator renews it, and the box adds what that means.
            EXPECT_TRUE(texto.startsWith(kGuardado)) << texto.toStdString();
            EXPECT_FALSE(administradorActivo(objetivo));
        } else {
            EXPECT_TRUE(texto.startsWith(QString::fromUtf8(c.dice))) << texto.toStdString();
            EXPECT_TRUE(administradorActivo(objetivo)) << "nothing changed";
        }
        EXPECT_TRUE(administradorActivo(kAdmin));
    }
}

TELORINA_DB_TEST_SUITE(UltimoAdministradorTest);

} // namespace ultimo
