#pragma once

#include "platform/Result.h"

#include <QString>

#include <optional>

namespace platform::db {
class Db;
}

namespace shell {

struct Operador {
    QString login;
    QString nombre;
    QString password; // the stored salted hash
};

// The sign-in look-up: the active operator with this login (ACTIVO = 1 where the table has that
// column, ACTIVADO = 1 otherwise), or nothing. The login is trimmed first; it is a bound value,
// so quotes or SQL in it are only characters of a login that does not exist.
platform::Result<std::optional<Operador>> ValidaUsuario(platform::db::Db &db, const QString &login);

// Whether the typed password is the operator's. Letter case does not matter (logins and
// passwords are typed in capitals); a stored value that is not one of our hashes never matches.
bool PasswordValido(const QString &tecleado, const QString &guardado);

} // namespace shell
