#pragma once

#include "platform/Result.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace platform::db {
class Db;
struct TableDef;
} // namespace platform::db

namespace platform::settings {
class SecretStore;
class Settings;
} // namespace platform::settings

namespace shell {

struct Operador {
    QString login;
    QString nombre;
    QString password;             // the stored salted hash
    bool cambiarPassword = false; // stored as one everybody may know: changed before anything else
};

// The administrator's initial password, which a fresh database gets for ADMIN: a setting
// (kClavePasswordAdministrador) whose default is kPasswordAdministradorInicial.
inline constexpr const char *kClavePasswordAdministrador = "PasswordAdministrador";
inline constexpr const char *kPasswordAdministradorInicial = "ADMIN";

// The sign-in look-up: the active operator with this login (ACTIVO = 1 where the table has that
// column, ACTIVADO = 1 otherwise), or nothing. The login is trimmed first; it is a bound value,
// so quotes or SQL in it are only characters of a login that does not exist.
platform::Result<std::optional<Operador>> ValidaUsuario(platform::db::Db &db, const QString &login);

// True for a password that never opens the main window and must be changed first: an empty one,
// or the built-in one (its default or this workstation's setting), letter case ignored.
bool PasswordPorCambiar(const QString &password, const platform::settings::Settings &settings);

// The operators' column that keeps "this password must change" with the operator, so that every
// workstation asks for the change, also one whose settings do not hold the seeded password. Added
// where the table lacks it (a database of an earlier layout signs in before its schema is brought
// up to date).
inline constexpr const char *kColumnaCambiarPassword = "CAMBIARPASSWORD";
platform::Status CreaCambiarPassword(platform::db::Db &db);

// Where a new password comes from, which says whether it must change at the next sign-in and
// whether the company key is wrapped under it:
// - Propio: the operator's own (the sign-in's change, an operator editing himself): wrapped.
// - Asignado: set by an administrator for another operator, who must change it at his first
//   sign-in; wrapped meanwhile (the administrator who set it holds the key already), and wrapped
//   again under the operator's own at the change.
// - Conocido: the built-in or a seeded one, which everybody may know: must change, wraps nothing.
enum class OrigenPassword { Propio, Asignado, Conocido };

// An operator's new password (the editor's and the sign-in's forced change): stores its hash
// (companykey::HashPassword) and whether it must change at the next sign-in (see OrigenPassword),
// and wraps the company key again for it (companykey::ReenvuelveLlaveEmpresa); a password that
// wraps nothing takes the operator's wrapped row away. In the caller's transaction when one is open.
platform::Status GuardaPassword(platform::db::Db &db, const platform::settings::SecretStore *secretos,
                                const QString &login, const QString &password, bool administrador,
                                OrigenPassword origen = OrigenPassword::Propio);

// Wrong passwords in a row make a login wait before its next try at the same workstation: none
// for the first kFallosSinEspera, then kPrimeraEspera seconds, doubled at each further one, up to
// kEsperaMaxima. They are counted per login and workstation, so that a stranger guessing at one
// workstation never keeps the login's owner out at his own. Unknown and inactive logins count the
// same way, so that the answer tells no login apart.
inline constexpr int kFallosSinEspera = 3;
inline constexpr qint64 kPrimeraEspera = 5;
inline constexpr qint64 kEsperaMaxima = 15 * 60;
// Failures with this long a quiet after the last one no longer count: the next one starts a new
// run, and their rows are pruned at the next failure anywhere (the rows of logins that do not
// exist would otherwise pile up). Held to the longest wait, so that a guesser who tries once each
// time a wait ends starts again from nothing, and a patient one (one try every quarter of an hour)
// never causes a wait.
inline constexpr qint64 kPeriodoQuieto = 15 * 60;
static_assert(kPeriodoQuieto <= kEsperaMaxima, "a run must go quiet no later than its longest wait ends");
// Past this many failures of one login in the quiet period, at all workstations together, the
// login waits at every workstation but the one where it last gave its right password.
inline constexpr int kTopeFallosLogin = 20;
qint64 SegundosTrasFallos(int fallos);
// The failures that still count when the last one was at `ultimo` and it is now `ahora` (both
// from the database's clock): none once the quiet period has passed.
int FallosVigentes(int fallos, const QDateTime &ultimo, const QDateTime &ahora);
// What is left of that wait when the last failure was at `ultimo` and it is now `ahora`; never
// more than the wait itself, whatever the clock did.
qint64 EsperaRestante(int fallos, const QDateTime &ultimo, const QDateTime &ahora);

// The workstation as the failures count it: an identity of its own, made once and kept in its own
// settings under this key; never its host name, which a stranger renames at will and which a
// 15-character column cut (every longer name shared one count). IdentidadEstacion reads it ("" when
// the settings have none yet); AseguraIdentidadEstacion makes it when missing (the start and the
// sign-in do). EquipoAcceso: what the count keys on at a door given the settings and the host name
// (the identity, or the host name where the settings have none).
inline constexpr const char *kClaveIdentidadEstacion = "IdentidadEstacion";
QString IdentidadEstacion(const platform::settings::Settings &ajustes);
QString AseguraIdentidadEstacion(platform::settings::Settings &ajustes);
QString EquipoAcceso(const platform::settings::Settings *ajustes, const QString &equipo);

// The table that keeps, per login and workstation, the wrong passwords in a row and when the last
// one came. It lives in the database so the wait holds whichever connection the workstation uses.
platform::db::TableDef TablaIntentosAcceso();
// Creates it when the database lacks it (a database of an earlier layout signs in before its
// schema is brought up to date), and makes it again, empty, where an earlier layout counted per
// login only: those counts are only waits, and a wait that goes is no loss.
platform::Status CreaIntentosAcceso(platform::db::Db &db);
// Seconds the login must still wait at the workstation `equipo` before its password is checked;
// 0 when none.
platform::Result<qint64> EsperaAcceso(platform::db::Db &db, const QString &login, const QString &equipo);
// One more wrong password for the login (known or not) at the workstation; returns the wait it now
// has. A failure after the quiet period starts the count again at one. Rows gone quiet, of any
// login and workstation, are pruned.
platform::Result<qint64> RegistraFallo(platform::db::Db &db, const QString &login, const QString &equipo);
// The login's count at the workstation back to nothing (a right password); with no workstation,
// at every one (an administrator lifting the wait).
platform::Status LimpiaFallos(platform::db::Db &db, const QString &login,
                              const std::optional<QString> &equipo = std::nullopt);
// The workstation where the login last gave its right password (one row of the same table), which
// the cap of kTopeFallosLogin spares.
platform::Status MarcaUltimoAcceso(platform::db::Db &db, const QString &login, const QString &equipo);

// The hash a typed password is compared with when the login does not exist or is inactive: one
// no password matches, made with the costs of a stored one, so that the answer takes as long.
const QString &HashDeRelleno();

// The one password check of every road that asks for a login and password: the sign-in, the
// restore's administrator, the renewal of the company key and the removal of an administrator. In
// two halves around the comparison of the hash, which takes tens of milliseconds and which the
// sign-in runs on a worker thread:
// - IniciaAcceso: the wait the login has at the workstation, and the login's look-up;
// - ComparaPassword: the comparison, touching no database (an unknown or inactive login is
//   compared with HashDeRelleno, so that both answers take as long);
// - ConcluyeAcceso: a login that had to wait was not checked (`sinComprobar`, `espera` what is
//   left); a wrong password, or an unknown or inactive login, counts one failure (`espera` the
//   wait it has now); a right one clears the count, and `porCambiar` tells a password that must
//   change before it opens anything (the operator's mark, the built-in or a seeded one, an empty
//   one). An empty password is refused uncounted.
struct SolicitudAcceso {
    QString login;
    QString equipo;
    qint64 espera = 0;
    std::optional<Operador> operador;
};
platform::Result<SolicitudAcceso> IniciaAcceso(platform::db::Db &db, const QString &login,
                                               const QString &equipo);
bool ComparaPassword(const SolicitudAcceso &solicitud, const QString &password);
struct Acceso {
    bool valido = false;
    bool sinComprobar = false;
    bool porCambiar = false; // when valid
    qint64 espera = 0;
    std::optional<Operador> operador; // when valid
};
platform::Result<Acceso> ConcluyeAcceso(platform::db::Db &db, const platform::settings::Settings *ajustes,
                                        const SolicitudAcceso &solicitud, const QString &password,
                                        bool coincide);
// The three in one call.
platform::Result<Acceso> CompruebaAcceso(platform::db::Db &db, const platform::settings::Settings *ajustes,
                                         const QString &login, const QString &password,
                                         const QString &equipo);

// An administrator's authorisation on a road that cannot change a password (a restore, a renewal
// of the company key): the check above, refused with `rechazo` for a wrong password or a login
// that is no active administrator (the wait appended when one began), with MensajeEspera while the
// login waits, and with MensajePasswordPorCambiar for a password that must change first.
platform::Status AutorizaAdministrador(platform::db::Db &db, const platform::settings::Settings *ajustes,
                                       const QString &equipo, const QString &login, const QString &password,
                                       const QString &rechazo);
QString MensajePasswordPorCambiar();

// What the sign-in says when the login must wait.
QString MensajeEspera(qint64 segundos);

} // namespace shell
