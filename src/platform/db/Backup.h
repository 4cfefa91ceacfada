#pragma once

#include "platform/Result.h"
#include "platform/db/Db.h"

#include <QString>
#include <QStringList>

namespace platform::db {

// Backup and restore of a database with its engine's own tools, while the program runs.
//
// SQLite: the online backup interface copies a consistent snapshot into a temporary file beside
// the destination, which then replaces the destination (a crash never leaves half a backup).
// A restore copies a backup file into the open connection's database in one step: other
// connections see either the old or the restored database, never a mix.
//
// PostgreSQL: pg_dump in its custom format (of the connection's schema when it names one, else
// of the whole database) and pg_restore in one transaction, so a failed restore changes
// nothing. The password goes to the tools through their environment, never on a command line.
//
// Backup files are readable by the user only.

// The extension every backup file carries.
inline constexpr const char *kBackupSuffix = ".bak";

// `path` with ".bak" appended unless it already ends in it (letter case aside).
QString withBackupSuffix(const QString &path);

Status backup(Db &db, const QString &destination);

// Fails unless `file` is a backup this engine can restore, sound (SQLite: integrity check) and
// holding every table of `requiredTables` (PostgreSQL: in the connection's schema). Reads the
// file only.
Status validateBackup(const Db &db, const QString &file, const QStringList &requiredTables);

// Validates `file` as above, then replaces the database's tables with the backup's. A file
// that fails the check leaves the database untouched.
Status restore(Db &db, const QString &file, const QStringList &requiredTables);

} // namespace platform::db
