#pragma once

#include "platform/Result.h"
#include "shell/Permisos.h"

#include <QString>

#include <optional>

namespace platform::db {
class Db;
}

namespace shell {

// Who saves what a form read: the operator, and the restore mark the form read its rows under
// (shell::MarcaLectura). Every save of a form takes one.
struct Guardante {
    QString usuario;
    QString marca;
};

// The check every save makes first, inside the transaction that writes (refused outside one): the
// operator's standing for `flag` now (CompruebaPermiso) and the rows the form read still this
// database's (CompruebaLectura: kLeidaAntesDeRestaurar after a restore).
platform::Status CompruebaGuardado(platform::db::Db &db, const Guardante &quien, std::optional<Permiso> flag,
                                   const QString &sinPermiso = {});

} // namespace shell
