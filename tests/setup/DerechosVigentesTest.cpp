// An operator's rights are those the database holds at the action, not those of the session's
// start: removed, demoted or deactivated while signed in, the next save that needs a right is
// refused and writes nothing.
#include "BaseSetup.h"
#include "pac/ActualizaPacs.h"
#include "pac/AdministracionPacs.h"
#include "platform/settings/Settings.h"
#include "setup/Emisor.h"
#include "setup/Operador.h"
#include "setup/Serie.h"
#include "shell/Permisos.h"
#include "support/SesionGeneracion.h"

#include <functional>

namespace derechosvigentes {

using shell::Permiso;

// Adds nothing to the shared fixture; a name of its own gives these cases their own suite.
class DerechosVigentes : public pruebasetup::BaseSetup {};
TELORINA_DB_TEST_SUITE(DerechosVigentes);

// Each round adds JEFA, reads her rights, has the administrator change her, reads the rights again
// and tries to add a series with the new ones. The next test passes the old rights on purpose, so
// the two cover both ways a session can arrive at the save.
TEST_P(DerechosVigentes, aSessionLosesWhatItsOperatorLostMeanwhile)
{
    const setup::SesionUsuario admin{QStringLiteral("ADMIN"), {}, pruebasetup::permisos({Permiso::p_todo})};
    setup::Operador jefa;
    jefa.login = QStringLiteral("JEFA");
    jefa.password = QStringLiteral("CLAVE-JEFA");
    jefa.nombre = QStringLiteral("Jefa");
    jefa.activado = true;
    // The only right she is given. Permitido still grants her p_agregar_series below, so taking
    // away this one flag is enough to demote her.
    jefa.todo = true;

    const struct {
        const char *caso;
        setup::AccionUsuario accion;
        // Edits the copy that is sent with the action. Removal needs no edit, since the action
        // itself takes her away.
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
        // The change goes without a password, so each case turns only on the flag it alters.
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
        // The operator saves above share this sink, so it is emptied to make the count of one
        // below refer to the refusal alone.
        sink.messages.clear();
        const auto r = setup::guardaSerie(db(), sink, {jefa.login, {}, ahora}, setup::AccionSerie::Agregar, s,
                                          {carpeta.path(), secretos.get()});
        // A refusal is not an error here: the result is ok and holds false, and the reason goes to
        // the sink.
        ASSERT_TRUE(r.ok()) << r.error().text().toStdString();
        EXPECT_FALSE(*r);
        ASSERT_EQ(sink.messages.size(), 1);
        EXPECT_EQ(sink.messages[0].text, QStringLiteral("JEFA no tiene permisos para este modulo"));
        EXPECT_EQ(cuenta(QStringLiteral("CLAFIEL")), 0);

        // JEFA is added anew in the next round, so she must be gone by then. The removal case has
        // already done it.
        if (c.accion != setup::AccionUsuario::Eliminar) {
            ASSERT_TRUE(setup::guardaOperador(db(), sink, admin, setup::AccionUsuario::Eliminar, jefa)
                            .valueOr(false));
        }
    }
}

// The saves themselves read the operator's standing in the transaction that writes: given the
// flags his session read at its start, they refuse with the reason and write nothing.
TEST_P(DerechosVigentes, eachSaveReadsTheStandingItselfNotTheSessionsFlags)
{
    const setup::SesionUsuario admin{QStringLiteral("ADMIN"), {}, pruebasetup::permisos({Permiso::p_todo})};
    setup::Operador jefa;
    jefa.login = QStringLiteral("JEFA");
    jefa.password = QStringLiteral("CLAVE-JEFA");
    jefa.nombre = QStringLiteral("Jefa");
    jefa.activado = true;
    jefa.todo = true;
    const QString desactivada = QStringLiteral("El usuario JEFA fue desactivado; no se realizó la acción");
    const QString eliminada =
        QStringLiteral("El usuario JEFA ya no existe en la base de datos; no se realizó la acción");
    // The wording depends on the cause: a deactivated or removed operator is told so, while a
    // demoted one gets the action's own words for a missing right.
    const QString sinPermisos = QStringLiteral("JEFA no tiene permisos para este modulo");
    // A series to delete, and a provider's row to change, saved by the administrator.
    ASSERT_TRUE(setup::guardaSerie(db(), sink, admin, setup::AccionSerie::Agregar,
                                   testsupport::serieRecibos(carpeta.path()),
                                   {carpeta.path(), secretos.get()})
                    .valueOr(false))
        << pruebasetup::mensajes(sink);
    pac::EndpointPac proveedor;
    proveedor.pac = QStringLiteral("ATEB");
    // One address for all four, so the action that changes only urlPost later leaves a value that
    // no row had before.
    proveedor.urlSoap = proveedor.urlPost = proveedor.urlSoapCan = proveedor.urlPostCan =
        QStringLiteral("https://ateb.example/");
    const auto id = pac::AgregaEndpointPac(db(), admin.usuario, proveedor);
    ASSERT_TRUE(id.ok()) << id.error().text().toStdString();
    // The row's own id, which the later change needs to refer to this provider.
    proveedor.id = *id;
    // The provider accounts' passwords are kept in this workstation's settings.
    platform::settings::Settings ajustes(carpeta.filePath(QStringLiteral("ajustes.ini")));
    const pac::ConfiguracionPac config;
    pac::EstadoPac estado;
    pac::EntornoPac entornoPac{db(),           sink,    config, estado, QStringLiteral("EKU9003173C9"),
                               secretos.get(), &ajustes};
    // A refusal's reason, or "" when it saved.
    const auto motivo = [](const platform::Status &s) { return s.ok() ? QString() : s.error().message; };

    // One save in a common form, so the loop below can treat them alike. Some report a refusal as
    // a message in the sink and others as an error; guarda turns both into one text, and a save
    // that went through gives "", which matches no expected reason.
    struct Accion {
        const char *nombre;
        QString sinDerecho; // what she is told once demoted
        // Saves with her session's flags; the message she was told ("" when none), and what it wrote.
        std::function<QString(const setup::SesionUsuario &)> guarda;
        // Must move if the save got through. Where a save could change a row in place, it counts
        // the rows holding the new value, because the total would stay the same.
        std::function<int()> cuenta;
        bool unasPalabras = false; // the same words for every refusal, as the series' editor said them
    };
    const Accion acciones[] = {
        {"series save", QStringLiteral("JEFA no tiene permisos para este modulo"),
         [this](const setup::SesionUsuario &s) {
             setup::EntradaSerie e;
             e.sucursal = QStringLiteral("MATRIZ");
             e.serie = QStringLiteral("Z");
             const auto r = setup::guardaSerie(db(), sink, s, setup::AccionSerie::Agregar, e,
                                               {carpeta.path(), secretos.get()});
             EXPECT_TRUE(r.ok() && !*r);
             // Exactly one message is accepted. None or several give "", so a refusal that is
             // silent or told twice fails the comparison.
             return sink.messages.size() == 1 ? sink.messages[0].text : QString();
         },
         [this] { return cuenta(QStringLiteral("CLAFIEL")); }, true},
        {"issuer save", QStringLiteral("JEFA no tiene permisos para este modulo"),
         [this](const setup::SesionUsuario &s) {
             setup::Emisor e;
             e.rfc = QStringLiteral("AAA010101AAA");
             const auto r = setup::guardaEmisor(db(), 1, e, setup::SucursalEmisor{}, s, secretos.get());
             // The issuer's save refuses with an error, unlike the series' and operators' saves,
             // so the text is taken from the result and not from the sink.
             EXPECT_FALSE(r.ok());
             return r.ok() ? QString() : r.error().message;
         },
         [this] {
             // Looks for the RFC just tried, since an issuer row updated in place would not alter
             // the table's total.
             return valor(QStringLiteral("SELECT COUNT(*) FROM VARSIS WHERE RFC = 'AAA010101AAA'")).toInt();
         }},
        {"operators' save", QStringLiteral("JEFA no tiene el permiso de Agregar Usuarios"),
         [this](const setup::SesionUsuario &s) {
             setup::Operador otro;
             otro.login = QStringLiteral("OTRO");
             otro.password = QStringLiteral("CLAVE-OTRO-1");
             otro.nombre = QStringLiteral("Otro");
             otro.activado = true;
             const auto r = setup::guardaOperador(db(), sink, s, setup::AccionUsuario::Agregar, otro);
             EXPECT_TRUE(r.ok() && !*r);
             return sink.messages.size() == 1 ? sink.messages[0].text : QString();
         },
         [this] { return cuenta(QStringLiteral("USUARIOS")); }},
        {"series delete", sinPermisos,
         [this](const setup::SesionUsuario &s) {
             // Here a save that got through would lower the count instead of raising it, so the
             // loop compares for equality.
             const auto r = setup::eliminaSerie(db(), sink, s, QStringLiteral("A"));
             EXPECT_TRUE(r.ok() && !*r);
             return sink.messages.size() == 1 ? sink.messages[0].text : QString();
         },
         [this] { return cuenta(QStringLiteral("CLAFIEL")); }, true},
        {"provider account save", sinPermisos,
         [&](const setup::SesionUsuario &s) {
             return motivo(pac::GuardaCuentaPac(entornoPac, s.usuario, QStringLiteral("ATEB"),
                                                QStringLiteral("cuenta-jefa"), QStringLiteral("clave-jefa"),
                                                QStringLiteral("C-1")));
         },
         // Its rows, and the password kept at this workstation.
         [&] {
             const auto guardada =
                 pac::PasswordCuentaPac(entornoPac, QStringLiteral("EKU9003173C9"), QStringLiteral("ATEB"));
             // Adds both places into one number. With no account and no password it is 0; a
             // password kept without its row would make it 1, so a save refused only halfway is
             // noticed. A password that cannot be read counts as none.
             return int(cuenta(QStringLiteral("USUARIOSPACS"))) + (guardada.valueOr({}).isEmpty() ? 0 : 1);
         }},
        {"provider address added", sinPermisos,
         [&](const setup::SesionUsuario &s) {
             const auto r = pac::AgregaEndpointPac(db(), s.usuario, proveedor);
             return r.ok() ? QString() : r.error().message;
         },
         [this] { return cuenta(QStringLiteral("PACS")); }},
        {"provider address changed", sinPermisos,
         [&](const setup::SesionUsuario &s) {
             // Works on a copy, because proveedor is shared by the other actions and rounds.
             pac::EndpointPac cambiado = proveedor;
             cambiado.urlPost = QStringLiteral("https://otro.example/");
             const auto r = pac::ModificaEndpointPac(db(), s.usuario, cambiado);
             return r.ok() ? QString() : r.error().message;
         },
         [this] {
             // The number of rows is the same after a change, so the new address is counted: 0
             // before, and 1 if the change were written.
             return valor(QStringLiteral("SELECT COUNT(*) FROM PACS WHERE URLPOST = 'https://otro.example/'"))
                 .toInt();
         }},
    };
    const struct {
        const char *caso;
        setup::AccionUsuario accion;
        std::function<void(setup::Operador &)> cambia;
        QString mensaje; // empty: the action's own words for a missing right
    } cambios[] = {
        {"removed", setup::AccionUsuario::Eliminar, [](setup::Operador &) {}, eliminada},
        {"demoted", setup::AccionUsuario::Modificar, [](setup::Operador &o) { o.todo = false; }, QString()},
        {"deactivated", setup::AccionUsuario::Modificar, [](setup::Operador &o) { o.activado = false; },
         desactivada},
    };
    // Seven actions by three changes make 21 rounds. The administrator's series and provider row
    // are saved once, before the loop, and last through all of them because each refused action
    // leaves them alone.
    for (const auto &a : acciones)
        for (const auto &c : cambios) {
            // The std::string is needed for the join: two plain character pointers cannot be
            // added.
            SCOPED_TRACE(std::string(a.nombre) + ", " + c.caso);
            ASSERT_TRUE(
                setup::guardaOperador(db(), sink, admin, setup::AccionUsuario::Agregar, jefa).valueOr(false))
                << pruebasetup::mensajes(sink);
            // Read while she still has her rights and never refreshed, so the save receives flags
            // that say yes. Only a reading of its own inside the save can refuse her.
            shell::Permisos alEntrar;
            ASSERT_TRUE(shell::CargaPermisos(db(), jefa.login, alEntrar));
            setup::Operador cambiado = jefa;
            cambiado.password.clear();
            c.cambia(cambiado);
            ASSERT_TRUE(setup::guardaOperador(db(), sink, admin, c.accion, cambiado).valueOr(false))
                << pruebasetup::mensajes(sink);

            sink.messages.clear();
            // Taken after she was changed or removed, so that this alteration of USUARIOS does not
            // count as something the action wrote.
            const int antes = a.cuenta();
            // Removed, the issuer's save must say that she no longer exists, but the series' save
            // says only that she lacks permission, because unasPalabras is set. Demoted, mensaje
            // is empty, so each action uses its sinDerecho: for the operators' save, the missing
            // right to add users.
            EXPECT_EQ(a.guarda({jefa.login, {}, alEntrar}),
                      (a.unasPalabras || c.mensaje.isEmpty()) ? a.sinDerecho : c.mensaje)
                << pruebasetup::mensajes(sink);
            EXPECT_EQ(a.cuenta(), antes) << "nothing written";

            // Leaves the login free for the next round's insert; after the removal case there is
            // nobody left to delete.
            if (c.accion != setup::AccionUsuario::Eliminar) {
                ASSERT_TRUE(setup::guardaOperador(db(), sink, admin, setup::AccionUsuario::Eliminar, jefa)
                                .valueOr(false));
            }
        }
}

} // namespace derechosvigentes
