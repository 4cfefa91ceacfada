#pragma once

#include "platform/Result.h"
#include "platform/db/Db.h"

#include <QString>
#include <QStringList>

namespace maintenance {

// The tables a file must hold to count as a backup of this program's database.
QStringList TablasRespaldo();

// The folder in which backups are made before the operator copies one elsewhere, and where the
// safety backup taken before a restore is kept: "Respaldos" in the user's data folder.
QString CarpetaRespaldos();

// The name of a backup of the connection's database: the database's own name (for SQLite the
// file's name without its extension) followed by ".bak".
QString NombreRespaldo(const platform::db::ConnSettings &conexion);

// Restoring replaces every table, the operators and their rights included, so it takes both the
// operator's restore right (or all rights) and an administrator's login and password typed
// again: an active operator holding all rights. Fails with the message to show.
platform::Status AutorizaRestauracion(platform::db::Db &db, const QString &usuarioActual,
                                      const QString &loginAdministrador,
                                      const QString &passwordAdministrador);

// Checks the file, backs the current database up into `carpetaSeguridad` and only then restores
// the file. Answers the safety backup's path. A file that is not a backup of this program is
// refused before anything is written; a failed restore leaves the database as it was.
platform::Result<QString> RestauraBaseDatos(platform::db::Db &db, const QString &archivo,
                                            const QString &carpetaSeguridad);

} // namespace maintenance
