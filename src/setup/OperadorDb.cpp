#include "setup/Operador.h"

#include "companykey/LlaveEmpresa.h"
#include "companykey/Password.h"
#include "platform/db/Values.h"
#include "shell/NombrePermiso.h"
#include "shell/Sesion.h"

#include <QStringList>

#include <optional>

namespace setup {

using platform::Error;
using platform::ErrorKind;
using platform::Icon;
using platform::MessageSink;
using platform::Result;
using platform::db::Db;
using platform::db::Rows;
using shell::Permiso;

namespace {

const QString kTituloUsuarios = QStringLiteral("TELORIN");
const QString kTituloAplicacion = QStringLiteral("TELORINA");

} // namespace

const QString kPasswordVacio = QStringLiteral("La contraseña no puede quedar vacía.");

const QString kPideContrasena =
    QStringLiteral("Quitar a un administrador renueva la llave de datos de la empresa: escriba su propia "
                   "contraseña para confirmarlo.");

const QString kContrasenaIncorrecta =
    QStringLiteral("La contraseña del administrador no es correcta; no se hizo ningún cambio.");

const QString kQuitarseAsiMismo = QStringLiteral(
    "Un administrador no puede quitarse a sí mismo los permisos ni eliminarse: la llave de datos "
    "de la empresa se renueva para quien hace el cambio. Pida a otro administrador que lo haga.");

namespace {

QString loginIgual(const Db &db)
{
    return db.ciEquals(QStringLiteral("login"), QStringLiteral("?"));
}

// An empty box is written as an empty text, never as NULL.
using platform::db::notNullText;

QVariant bandera(bool b)
{
    return b ? 1 : 0;
}

// The 37 flags as the statements write them: p_importar_documentos always 0.
QVariantList valoresPermisos(const Operador &o)
{
    QVariantList out;
    const auto &permisos = permisosUsuario();
    for (std::size_t i = 0; i < permisos.size(); ++i)
        out << (permisos[i].control ? bandera(o.permisos[i]) : QVariant(0));
    return out;
}

struct Existente {
    int filas = 0;
    bool todo = false;
    bool administradorActivo = false;                 // a row of the login with all permissions and active
    std::array<bool, kNumPermisosUsuario> permisos{}; // held in any row of the login
};

Result<Existente> existente(Db &db, const QString &login)
{
    auto rows =
        db.query(QStringLiteral("SELECT * FROM USUARIOS WHERE ") + loginIgual(db), {notNullText(login)});
    if (!rows)
        return rows.error();
    Existente e;
    e.filas = int(rows->size());
    const auto &lista = permisosUsuario();
    for (const auto &r : *rows) {
        const bool todo = r.integer(QStringLiteral("p_todo")) == 1;
        e.todo = e.todo || todo;
        e.administradorActivo = e.administradorActivo || (todo && r.integer(QStringLiteral("activado")) == 1);
        for (std::size_t i = 0; i < lista.size(); ++i) {
            const QString columna = QString::fromLatin1(lista[i].columna);
            e.permisos[i] = e.permisos[i] || (r.has(columna) && r.integer(columna) == 1);
        }
    }
    return e;
}

// The session's flag of an editor column; nullopt for a column no flag reads.
std::optional<Permiso> permisoDeColumna(const char *columna)
{
    for (int i = 0; i < shell::kNumPermisos; ++i)
        if (qstricmp(shell::columnaPermiso(Permiso(i)), columna) == 0)
            return Permiso(i);
    return std::nullopt;
}

// The first flag the operator would be given that the one at the keyboard does not hold, in
// plain words.
std::optional<QString> permisoAjeno(const SesionUsuario &sesion, const Operador &o, const Existente &previo,
                                    bool nuevo)
{
    const auto &lista = permisosUsuario();
    for (std::size_t i = 0; i < lista.size(); ++i) {
        if (!lista[i].control || !o.permisos[i] || (!nuevo && previo.permisos[i]))
            continue;
        const auto p = permisoDeColumna(lista[i].columna);
        if (!p)
            return QString::fromLatin1(lista[i].columna);
        if (!shell::Permitido(sesion.permisos, *p))
            return shell::nombrePermiso(*p);
    }
    return std::nullopt;
}

Permiso permisoDe(AccionUsuario accion)
{
    switch (accion) {
    case AccionUsuario::Agregar: return Permiso::p_agregar_usuarios;
    case AccionUsuario::Modificar: return Permiso::p_modificar_usuarios;
    case AccionUsuario::Eliminar: break;
    }
    return Permiso::p_eliminar_usuarios;
}

} // namespace

Result<Rows> buscaUsuarios(Db &db, FiltroUsuarios filtro, const QString &texto)
{
    const QString base = QStringLiteral("SELECT LOGIN, NOMBRE FROM USUARIOS");
    // By name without regard to letter case, as the server ordered it.
    const QString orden = QStringLiteral(" ORDER BY ") + db.ciFold(QStringLiteral("NOMBRE"));
    const QString patron = QLatin1Char('%') + texto + QLatin1Char('%');
    switch (filtro) {
    case FiltroUsuarios::TodosPorNombre: return db.query(base + orden);
    case FiltroUsuarios::Todos: return db.query(base);
    case FiltroUsuarios::Nombre:
        return db.query(base + QStringLiteral(" WHERE ") +
                            db.ciLike(QStringLiteral("NOMBRE"), QStringLiteral("?")) + orden,
                        {patron});
    case FiltroUsuarios::Login: break;
    }
    return db.query(base + QStringLiteral(" WHERE ") +
                        db.ciLike(QStringLiteral("LOGIN"), QStringLiteral("?")) + orden,
                    {patron});
}

Result<std::optional<Operador>> leeOperador(Db &db, const QString &login)
{
    auto rows = db.query(QStringLiteral("SELECT * FROM USUARIOS WHERE ") + loginIgual(db) +
                             QStringLiteral(" ORDER BY id"),
                         {notNullText(login)});
    if (!rows)
        return rows.error();
    if (rows->isEmpty())
        return std::optional<Operador>();
    const auto &r = rows->first();
    Operador o;
    o.login = r.text(QStringLiteral("login"));
    o.nombre = r.text(QStringLiteral("nombre"));
    o.activado = r.integer(QStringLiteral("activado")) == 1;
    o.todo = r.integer(QStringLiteral("p_todo")) == 1;
    const auto &permisos = permisosUsuario();
    for (std::size_t i = 0; i < permisos.size(); ++i) {
        const QString columna = QString::fromLatin1(permisos[i].columna);
        o.permisos[i] = permisos[i].control && r.has(columna) && r.integer(columna) == 1;
    }
    return std::optional<Operador>(std::move(o));
}

namespace {

// The editor's rules over who may do what, before anything is written: the first one broken
// says why through the sink and stops the save.
bool cumpleReglas(MessageSink &sink, const SesionUsuario &sesion, AccionUsuario accion,
                  const Operador &operador, const Existente &previo)
{
    if (accion == AccionUsuario::Agregar && previo.filas > 0) {
        sink.warning(kTituloUsuarios, QStringLiteral("Ya existe un Usuario ") + operador.login.trimmed());
        return false;
    }
    if (accion == AccionUsuario::Agregar && operador.password.isEmpty()) {
        sink.warning(kTituloUsuarios, kPasswordVacio);
        return false;
    }
    if (operador.password.size() > companykey::kLargoPassword) {
        sink.warning(kTituloUsuarios, QStringLiteral("La contraseña es demasiado larga."));
        return false;
    }
    if (accion != AccionUsuario::Agregar && previo.filas == 0) {
        sink.warning(kTituloUsuarios, QStringLiteral("No existe el Usuario ") + operador.login.trimmed());
        return false;
    }
    // All permissions may only be handed out or taken away by whoever holds them.
    const bool cambiaTodo = accion == AccionUsuario::Agregar    ? operador.todo
                            : accion == AccionUsuario::Eliminar ? previo.todo
                                                                : previo.todo != operador.todo;
    // An administrator's password and flags are the company key's way in: only an administrator
    // changes them.
    const bool administrador = sesion.permisos.valor(Permiso::p_todo) == 1;
    if ((cambiaTodo || (accion == AccionUsuario::Modificar && previo.todo)) && !administrador) {
        sink.info(kTituloAplicacion, shell::MensajeSinPermiso(sesion.usuario));
        return false;
    }
    if (accion != AccionUsuario::Eliminar)
        if (const auto ajeno = permisoAjeno(sesion, operador, previo, accion == AccionUsuario::Agregar)) {
            sink.info(kTituloAplicacion,
                      QStringLiteral("No puede dar a un usuario un permiso que usted no tiene (") + *ajeno +
                          QStringLiteral(")."));
            return false;
        }
    return true;
}

// Nobody leaves the database without an active administrator: the last one is not demoted,
// deactivated or deleted. On PostgreSQL two workstations taking away the last two at once take
// turns, so that the second sees the first's change; SQLite lets one writer in at a time already.
Result<bool> quedaAdministrador(Db &db, MessageSink &sink, AccionUsuario accion, const Operador &operador,
                                const Existente &previo, std::optional<platform::db::SessionLock> &turno)
{
    const bool sigue = accion != AccionUsuario::Eliminar && operador.todo && operador.activado;
    if (!previo.administradorActivo || sigue)
        return true;
    if (db.engine() == platform::db::Engine::PostgreSQL) {
        turno.emplace(db, QStringLiteral("telorina.administradores"));
        if (!turno->taken())
            return turno->taken().error();
    }
    const auto otros =
        db.scalar(QStringLiteral("SELECT COUNT(*) FROM USUARIOS WHERE p_todo = 1 AND activado = 1 "
                                 "AND NOT (") +
                      loginIgual(db) + QLatin1Char(')'),
                  {notNullText(operador.login)});
    if (!otros)
        return otros.error();
    if (otros->toLongLong() > 0)
        return true;
    sink.warning(kTituloUsuarios,
                 QStringLiteral("El usuario ") + operador.login.trimmed() +
                     QStringLiteral(" es el único administrador activo: no puede quitarle "
                                    "todos los permisos, desactivarlo ni eliminarlo, o nadie "
                                    "podría administrar el sistema. Antes dé todos los "
                                    "permisos a otro usuario activo."));
    return false;
}

// The row itself: added (its password follows, as a change does), modified or deleted.
Result<int> escribeOperador(Db &db, AccionUsuario accion, const Operador &operador)
{
    QStringList columnas;
    for (const auto &p : permisosUsuario())
        columnas << QString::fromLatin1(p.columna);
    if (accion == AccionUsuario::Agregar) {
        QStringList marcas;
        for (int i = 0; i < columnas.size() + 4; ++i)
            marcas << QStringLiteral("?");
        QVariantList valores = {notNullText(operador.login), notNullText(operador.nombre), 0,
                                bandera(operador.activado), bandera(operador.todo)};
        valores += valoresPermisos(operador);
        // No hash matches an empty text: the password is stored next, in the same transaction.
        return db.exec(
            QStringLiteral("INSERT INTO USUARIOS (login, password, nombre, sucursal, activado, p_todo, ") +
                columnas.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (?, '', ") +
                marcas.join(QLatin1Char(',')) + QLatin1Char(')'),
            valores);
    }
    if (accion == AccionUsuario::Modificar) {
        QStringList asignaciones;
        QVariantList valores;
        asignaciones << QStringLiteral("NOMBRE = ?") << QStringLiteral("sucursal = 0")
                     << QStringLiteral("activado = ?") << QStringLiteral("p_todo = ?");
        valores << notNullText(operador.nombre) << bandera(operador.activado) << bandera(operador.todo);
        for (const auto &c : columnas)
            asignaciones << c + QStringLiteral(" = ?");
        valores += valoresPermisos(operador);
        valores << notNullText(operador.login);
        return db.exec(QStringLiteral("UPDATE USUARIOS SET ") + asignaciones.join(QStringLiteral(", ")) +
                           QStringLiteral(" WHERE ") + loginIgual(db),
                       valores);
    }
    return db.exec(QStringLiteral("DELETE FROM USUARIOS WHERE ") + loginIgual(db),
                   {notNullText(operador.login)});
}

// A password everybody may know: the built-in one, or the one this workstation seeds.
bool passwordConocido(const SesionUsuario &sesion, const QString &password)
{
    if (sesion.ajustes)
        return shell::PasswordPorCambiar(password, *sesion.ajustes);
    return password.compare(QLatin1String(shell::kPasswordAdministradorInicial), Qt::CaseInsensitive) == 0;
}

// The company key's rows after the change: a new password goes the sign-in's way (a known one
// must change at the next sign-in and wraps nothing); otherwise the operator's row follows their
// rights.
platform::Status ajustaLlave(Db &db, const SesionUsuario &sesion, AccionUsuario accion,
                             const Operador &operador)
{
    const bool sigueAdministrador = accion != AccionUsuario::Eliminar && operador.todo;
    if (accion != AccionUsuario::Eliminar && !operador.password.isEmpty()) {
        // A password set for someone else is known to whoever set it: its owner chooses his own at
        // his first sign-in.
        const bool propio =
            operador.login.trimmed().compare(sesion.usuario.trimmed(), Qt::CaseInsensitive) == 0;
        const auto origen = passwordConocido(sesion, operador.password) ? shell::OrigenPassword::Conocido
                            : propio                                    ? shell::OrigenPassword::Propio
                                                                        : shell::OrigenPassword::Asignado;
        return shell::GuardaPassword(db, sesion.secretos, operador.login, operador.password,
                                     sigueAdministrador, origen);
    }
    return companykey::ReenvuelveLlaveEmpresa(db, sesion.secretos, operador.login, {}, sigueAdministrador);
}

} // namespace

Result<bool> guardaOperador(Db &db, MessageSink &sink, const SesionUsuario &sesion, AccionUsuario accion,
                            const Operador &operador, const QString &contrasenaAdministrador)
{
    // Inside the operator editor the operator knows the window: the message names the action's flag.
    if (!shell::Permitido(sesion.permisos, permisoDe(accion))) {
        sink.info(kTituloAplicacion, shell::MensajeFaltaPermiso(sesion.usuario, permisoDe(accion)));
        return false;
    }
    // The password that authorises a renewal is checked as every road checks one, before the
    // transaction: a refusal's count must not go with its rollback. The transaction decides again
    // below, and the renewal checks the password against its row in any case.
    if (accion != AccionUsuario::Agregar && !contrasenaAdministrador.isEmpty()) {
        const auto antes = existente(db, operador.login);
        if (!antes)
            return antes.error();
        const auto hay = companykey::HayLlaveEmpresa(db);
        if (!hay)
            return hay.error();
        if (*hay && antes->todo && (accion == AccionUsuario::Eliminar || !operador.todo))
            if (auto s = shell::AutorizaAdministrador(db, sesion.ajustes, sesion.equipo, sesion.usuario,
                                                      contrasenaAdministrador, kContrasenaIncorrecta);
                !s) {
                if (s.error().kind != ErrorKind::Validation)
                    return s.error();
                sink.warning(kTituloAplicacion, s.error().message);
                return false;
            }
    }
    // Removing or demoting an administrator may renew the company key: its turn comes before the
    // transaction, as at the sign-in.
    std::optional<companykey::TurnoRenovacion> turnoLlave;
    if (accion != AccionUsuario::Agregar) {
        turnoLlave.emplace(db);
        if (!turnoLlave->tomado())
            return turnoLlave->tomado().error();
    }
    // Declared before the transaction, so that the turn ends after the commit.
    std::optional<platform::db::SessionLock> turno;
    platform::db::Transaction tx(db);
    if (!tx.begun())
        return tx.begun().error();
    // The operator at the keyboard as the database holds him now, not as his session began.
    if (auto vigente = shell::CompruebaPermiso(db, sesion.usuario, permisoDe(accion)); !vigente) {
        if (vigente.error().kind != ErrorKind::Validation)
            return vigente.error();
        sink.info(kTituloAplicacion, vigente.error().message);
        return false;
    }
    SesionUsuario ahora = sesion;
    if (auto s = shell::CargaPermisos(db, sesion.usuario, ahora.permisos); !s)
        return s.error();
    const auto previo = existente(db, operador.login);
    if (!previo)
        return previo.error();
    if (!cumpleReglas(sink, ahora, accion, operador, *previo))
        return false;
    if (auto queda = quedaAdministrador(db, sink, accion, operador, *previo, turno); !queda || !*queda)
        return queda;
    // Removing or demoting an administrator renews the company key, wrapped under the password
    // of the administrator at the keyboard: asked for first, checked by the renewal.
    const bool quitaAdministrador = previo->todo && (accion == AccionUsuario::Eliminar || !operador.todo);
    bool renueva = false;
    if (quitaAdministrador) {
        const auto hay = companykey::HayLlaveEmpresa(db);
        if (!hay)
            return hay.error();
        renueva = *hay;
        // The new key is wrapped for the administrator at the keyboard, who must stay one.
        if (renueva && operador.login.trimmed().compare(sesion.usuario.trimmed(), Qt::CaseInsensitive) == 0) {
            sink.info(kTituloAplicacion, kQuitarseAsiMismo);
            return false;
        }
        if (renueva && contrasenaAdministrador.isEmpty()) {
            sink.info(kTituloAplicacion, kPideContrasena);
            return false;
        }
        if (renueva && sesion.secretos == nullptr)
            return Error{ErrorKind::Crypto, QStringLiteral("setup.secretos"),
                         QStringLiteral("No se puede renovar la llave de datos de la empresa"),
                         QStringLiteral("sin almacén de secretos")};
    }
    if (auto hecho = escribeOperador(db, accion, operador); !hecho)
        return hecho.error();
    if (auto s = ajustaLlave(db, sesion, accion, operador); !s)
        return s.error();
    if (renueva)
        if (auto s = companykey::RenuevaLlaveEmpresa(*turnoLlave, db, *sesion.secretos, sesion.usuario,
                                                     contrasenaAdministrador);
            !s) {
            sink.warning(kTituloAplicacion, s.error().message);
            return false;
        }
    if (auto s = tx.commit(); !s)
        return s.error();
    return true;
}

Result<bool> quitaEsperaAcceso(Db &db, MessageSink &sink, const SesionUsuario &sesion, const QString &login)
{
    if (sesion.permisos.valor(Permiso::p_todo) != 1) {
        sink.info(kTituloAplicacion, shell::MensajeSinPermiso(sesion.usuario));
        return false;
    }
    const auto previo = existente(db, login);
    if (!previo)
        return previo.error();
    if (previo->filas == 0) {
        sink.warning(kTituloUsuarios, QStringLiteral("No existe el Usuario ") + login.trimmed());
        return false;
    }
    if (auto s = shell::LimpiaFallos(db, login); !s)
        return s.error();
    return true;
}

} // namespace setup
