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
    QString password; // the stored salted hash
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

// An operator's own new password (the editor's change and the sign-in's forced one): stores its
// hash (companykey::HashPassword) and wraps the company key again for it
// (companykey::ReenvuelveLlaveEmpresa), in the caller's
// transaction when one is open.
platform::Status GuardaPassword(platform::db::Db &db, const platform::settings::SecretStore *secretos,
                                const QString &login, const QString &password, bool administrador);

// Wrong passwords in a row make a login wait before its next try: none for the first
// kFallosSinEspera, then kPrimeraEspera seconds, doubled at each further one, up to kEsperaMaxima.
inline constexpr int kFallosSinEspera = 3;
inline constexpr qint64 kPrimeraEspera = 5;
inline constexpr qint64 kEsperaMaxima = 15 * 60;
qint64 SegundosTrasFallos(int fallos);
// What is left of that wait when the last failure was at `ultimo` and it is now `ahora` (both
// from the database's clock); never more than the wait itself, whatever the clock did.
qint64 EsperaRestante(int fallos, const QDateTime &ultimo, const QDateTime &ahora);

// The table that keeps, per login, the wrong passwords in a row and when the last one came. It
// lives in the database so the wait holds at every workstation.
platform::db::TableDef TablaIntentosAcceso();
// Creates it when the database lacks it (a database of an earlier layout signs in before its
// schema is brought up to date).
platform::Status CreaIntentosAcceso(platform::db::Db &db);
// Seconds the login must still wait before its password is checked; 0 when none.
platform::Result<qint64> EsperaAcceso(platform::db::Db &db, const QString &login);
// One more wrong password for the login; returns the wait it now has.
platform::Result<qint64> RegistraFallo(platform::db::Db &db, const QString &login);
// The login's count back to nothing: a right password, or an administrator lifting the wait.
platform::Status LimpiaFallos(platform::db::Db &db, const QString &login);

// What the sign-in says when the login must wait.
QString MensajeEspera(qint64 segundos);

} // namespace shell
