#pragma once

#include "platform/Progress.h"
#include "platform/Result.h"
#include "platform/db/Db.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <utility>

namespace platform::db {

// Backup and restore of a database with its engine's own tools, while the program runs.
//
// SQLite: the online backup interface copies a consistent snapshot into a temporary file beside
// the destination, which then replaces the destination (a crash never leaves half a backup).
// A restore copies a backup file into the open connection's database in one step: other
// connections see either the old or the restored database, never a mix.
//
// PostgreSQL: pg_dump in its custom format (of the connection's schema when it names one, else
// of the whole database); a restore runs the archive, written out as SQL by pg_restore, on the
// program's own connection in one transaction, so a failed, killed or cut restore changes
// nothing. The password goes to the tools through their environment, never on a command line.
//
// Backup files are readable by the user only.

// The environment the server's tools (pg_dump, pg_restore) run with: `inherited` with the
// connection's password, time-out and TLS mode (PGSSLMODE, and PGSSLROOTCERT for a verified
// server) in place of any the workstation's environment holds, and messages in English.
QProcessEnvironment toolEnvironment(const ConnSettings &s, QProcessEnvironment inherited);

// The extension every backup file carries.
inline constexpr const char *kBackupSuffix = ".bak";

// `path` with ".bak" appended unless it already ends in it (letter case aside).
QString withBackupSuffix(const QString &path);

// Tells `progress` how far it has come (SQLite: pages copied of the database's pages; PostgreSQL:
// tables written of the schema's tables). A stop leaves no file, not even a partial one, and the
// destination as it was; it fails with platform::stopped().
Status backup(Db &db, const QString &destination, Progress *progress = nullptr);

// What a file must be to replace the database: a backup of a database like the live one.
struct BackupRules {
    BackupRules(QStringList tables = {}, qint32 appId = 0)
        : requiredTables(std::move(tables)), applicationId(appId)
    {
    }
    QStringList requiredTables;
    // SQLite: the application_id that marks the program's databases; 0 checks none.
    qint32 applicationId = 0;
};

// Fails, with kind Validation and a plain message, unless `file` is a backup this engine can
// restore of a database like the live one: sound (SQLite: integrity check), holding every table
// of `requiredTables`, and holding the live database's objects and nothing else. On SQLite the
// backup carries the same application_id (when the rules name one) and user_version (the schema
// version) as the live database, the same tables with the same columns, only indexes the live
// database has, defined alike, and no trigger or view. On PostgreSQL the archive holds only the
// connection's schema, its tables, sequences, indexes, defaults and constraints, all of them
// the live schema's, the tables with the live columns; any other object (a function, a trigger,
// a view...) refuses it. Reads the file and the live database's catalog only.
Status validateBackup(Db &db, const QString &file, const BackupRules &rules);

// A SQLite backup as it stands before it is brought up to date: sound, holding every table of
// `requiredTables` and no trigger or view, carrying the rules' application_id or none (databases
// of earlier versions were not marked), at a layout version (user_version) no newer than
// `newestVersion`. Answers that version, 0 when unmarked. Reads the file only.
Result<int> inspectSqliteBackup(const QString &file, const BackupRules &rules, int newestVersion);

// SQLite: the database's write-ahead log folded into its file and left off, so that the file alone
// holds it (before it is copied or read by another connection). Nothing on PostgreSQL.
Status makeSelfContained(Db &db);

// A PostgreSQL archive as it stands before it is brought up to date: only objects of the kinds the
// program makes (tables and their data, sequences, indexes, constraints, defaults, comments), in
// the connection's schema; nothing that would run. Reads the archive's contents only.
Status inspectPostgresArchive(Db &db, const QString &file);

// PostgreSQL: the comment an archive keeps on the connection's schema, "" when it keeps none. Reads
// the archive only.
Result<QString> archiveSchemaComment(Db &db, const QString &file);

// A PostgreSQL database of its own beside the connection's, holding an archive loaded into it, to
// bring the archive up to date with the program's steps before it replaces anything. Dropped when
// this goes (close every connection to it first). Its name tells which database it serves
// ("telorina_restaura_<tag of the database>_<unique part>"), and the connection holds a lock on it
// while it exists, so that a later restore or start drops it when this one was killed
// (dropLeftoverScratchDatabases). Needs the right to create databases: without it, fails with code
// kNoCreateDatabase and a message that says so and what to ask for.
inline constexpr const char *kNoCreateDatabase = "backup.createdb";
class ScratchDatabase {
public:
    static Result<std::unique_ptr<ScratchDatabase>> create(Db &db, const QString &archive);
    ~ScratchDatabase();
    ScratchDatabase(const ScratchDatabase &) = delete;
    ScratchDatabase &operator=(const ScratchDatabase &) = delete;
    const ConnSettings &settings() const { return m_settings; }

private:
    ScratchDatabase(Db &live, const QString &name);
    Db &m_live;
    ConnSettings m_settings;
};

// PostgreSQL: drops the scratch databases that restores of the connection's database left behind
// when they were stopped dead (a killed program, a lost connection); one whose restore still runs
// is left alone. Answers the names dropped. Nothing on SQLite.
Result<QStringList> dropLeftoverScratchDatabases(Db &db);

// The layout of a SQLite database as a restore compares it, one line per table (its columns) and
// index, in a stable order: what a layout version stands for.
Result<QString> describeSqliteLayout(Db &db);

// The rows of one table of a backup of this engine, the given columns as text ("" for NULL), read
// from the file alone (SQLite) or from the archive's data (PostgreSQL). Table and column names are
// the program's, never input; anything but letters, digits and "_" is refused.
Result<QList<QStringList>> backupRows(Db &db, const QString &file, const QString &table,
                                      const QStringList &columns);

// Validates `file` as above, then replaces the database's tables with the backup's in one step
// that `beforeCommit` joins: what it writes (given the restored database) is committed with the
// replacement or not at all. A file that fails the check, a failure of `beforeCommit`, a program
// killed or a connection lost at any point leave the database as it was.
// - SQLite: `beforeCommit` writes into `file` itself (give a copy of the backup), which is then
//   copied page by page into the live database in one transaction.
// - PostgreSQL: pg_restore only writes the archive out as SQL; the program runs it on its own
//   connection in one transaction (no other process writes to the server), `beforeCommit` runs in
//   that transaction on `db`, and the commit is the replacement.
Status restore(Db &db, const QString &file, const BackupRules &rules,
               const std::function<Status(Db &)> &beforeCommit = {});

} // namespace platform::db
