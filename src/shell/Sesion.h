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

// An operator's new password (the editor's and the sign-in's forced change): stores its hash
// (companykey::HashPassword) and whether it must change at the next sign-in (`porCambiar`: the
// built-in or a seeded password), and wraps the company key again for it
// (companykey::ReenvuelveLlaveEmpresa); a password that must change wraps nothing and takes the
// operator's wrapped row away. In the caller's transaction when one is open.
platform::Status GuardaPassword(platform::db::Db &db, const platform::settings::SecretStore *secretos,
                                const QString &login, const QString &password, bool administrador,
                                bool porCambiar = false);

// Wrong passwords in a row make a login wait before its next try: none for the first
// kFallosSinEspera, then kPrimeraEspera seconds, doubled at each further one, up to kEsperaMaxima.
// Unknown and inactive logins count the same way, so that the answer tells no login apart.
inline constexpr int kFallosSinEspera = 3;
inline constexpr qint64 kPrimeraEspera = 5;
inline constexpr qint64 kEsperaMaxima = 15 * 60;
// Failures with this long a quiet after the last one no longer count: the next one starts a new
// run. Held to the longest wait, so that a guesser who tries once each time a wait ends starts
// again from nothing, and a patient one (one try every quarter of an hour) never causes a wait.
inline constexpr qint64 kPeriodoQuieto = 15 * 60;
static_assert(kPeriodoQuieto <= kEsperaMaxima, "a run must go quiet no later than its longest wait ends");
qint64 SegundosTrasFallos(int fallos);
// The failures that still count when the last one was at `ultimo` and it is now `ahora` (both
// from the database's clock): none once the quiet period has passed.
int FallosVigentes(int fallos, const QDateTime &ultimo, const QDateTime &ahora);
// What is left of that wait when the last failure was at `ultimo` and it is now `ahora`; never
// more than the wait itself, whatever the clock did.
qint64 EsperaRestante(int fallos, const QDateTime &ultimo, const QDateTime &ahora);

// The table that keeps, per login, the wrong passwords in a row and when the last one came. It
// lives in the database so the wait holds at every workstation.
platform::db::TableDef TablaIntentosAcceso();
// Creates it when the database lacks it (a database of an earlier layout signs in before its
// schema is brought up to date).
platform::Status CreaIntentosAcceso(platform::db::Db &db);
// Seconds the login must still wait before its password is checked; 0 when none.
platform::Result<qint64> EsperaAcceso(platform::db::Db &db, const QString &login);
// One more wrong password for the login (known or not); returns the wait it now has. A failure
// after the quiet period starts the count again at one.
platform::Result<qint64> RegistraFallo(platform::db::Db &db, const QString &login);
// The login's count back to nothing: a right password, or an administrator lifting the wait.
platform::Status LimpiaFallos(platform::db::Db &db, const QString &login);

// The hash a typed password is compared with when the login does not exist or is inactive: one
// no password matches, made with the costs of a stored one, so that the answer takes as long.
const QString &HashDeRelleno();

// The sign-in's check in one call, for whoever asks for a login and password again (the
// restore's administrator): a login that must wait is not checked at all (`sinComprobar`, and
// `espera` what is left);
// otherwise a wrong password, or an unknown or inactive login, counts one failure (`espera` the
// wait it has now) and a right one clears the count. An empty password is refused uncounted.
struct Acceso {
    bool valido = false;
    bool sinComprobar = false;
    qint64 espera = 0;
    std::optional<Operador> operador; // when valid
};
platform::Result<Acceso> CompruebaAcceso(platform::db::Db &db, const QString &login, const QString &password);

// What the sign-in says when the login must wait.
QString MensajeEspera(qint64 segundos);

} // namespace shell
