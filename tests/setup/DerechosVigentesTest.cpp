// An operator's rights are those the database holds at the action, not those of the session's
// start: removed, demoted or deactivated while signed in, the next save that needs a right is
// refused and writes nothing.
#include "BaseSetup.h"
#include "setup/Operador.h"
#include "setup/Serie.h"
#include "shell/Permisos.h"

#include <functional>

namespace derechosvigentes {

using shell::Permiso;

class DerechosVigentes : public pruebasetup::BaseSetup {};
TELORINA_DB_TEST_SUITE(DerechosVigentes);

TEST_P(DerechosVigentes, aSessionLosesWhatItsOperatorLostMeanwhile)
{
    const setup::SesionUsuario admin{QStringLiteral("ADMIN"), {}, pruebasetup::permisos({Permiso::p_todo})};
    setup::Operador jefa;
    jefa.login = QStringLiteral("JEFA");
    jefa.password = QStringLiteral("CLAVE-JEFA");
    jefa.nombre = QStringLiteral("Jefa");
    jefa.activado = true;
    jefa.todo = true;

    const struct {
        const char *caso;
        setup::AccionUsuario accion;
        std::function<void(setup::Operador &)> cambia;
    } casos[] = {
        {"removed", setup::AccionUsuario::Eliminar, [](setup::Operador &) {}},
        {"demoted", setup::AccionUsuario::Modificar, [](setup::Operador &o) { o.todo = false; }},
        {"deactivated", setup::AccionUsuario::Modificar, [](setup::Operador &o) { o.activado = false; }},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        ASSERT_TRUE(
            setup::guardaOperador(db(), sink, admin, setup::AccionUsuario::Agregar, jefa).valueOr(false))
            << pruebasetup::mensajes(sink);
        // Her session's rights, read at her sign-in.
        shell::Permisos alEntrar;
        ASSERT_TRUE(shell::CargaPermisos(db(), jefa.login, alEntrar));
        ASSERT_TRUE(shell::Permitido(alEntrar, Permiso::p_agregar_series));

        setup::Operador cambiado = jefa;
        cambiado.password.clear();
        c.cambia(cambiado);
        ASSERT_TRUE(setup::guardaOperador(db(), sink, admin, c.accion, cambiado).valueOr(false))
            << pruebasetup::mensajes(sink);

        // Her next save, with the rights read as the series' form reads them at the save.
        shell::Permisos ahora = alEntrar;
        (void)shell::CargaPermisos(db(), jefa.login, ahora);
        setup::EntradaSerie s;
        s.sucursal = QStringLiteral("MATRIZ");
        s.serie = QStringLiteral("Z");
        sink.messages.clear();
        const auto r = setup::guardaSerie(db(), sink, {jefa.login, {}, ahora}, setup::AccionSerie::Agregar, s,
                                          {carpeta.path(), secretos.get()});
        ASSERT_TRUE(r.ok()) << r.error().text().toStdString();
        EXPECT_FALSE(*r);
        ASSERT_EQ(sink.messages.size(), 1);
        EXPECT_EQ(sink.messages[0].text, shell::MensajeSinPermiso(jefa.login));
        EXPECT_EQ(cuenta(QStringLiteral("CLAFIEL")), 0);

        if (c.accion != setup::AccionUsuario::Eliminar) {
            ASSERT_TRUE(setup::guardaOperador(db(), sink, admin, setup::AccionUsuario::Eliminar, jefa)
                            .valueOr(false));
        }
    }
}

} // namespace derechosvigentes
