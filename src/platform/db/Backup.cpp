/*
 * Makes, checks and restores backups of the program's database, for SQLite through its backup API
 * and for PostgreSQL through pg_dump and pg_restore. A backup is written to a temporary file
 * beside the destination and renamed over it once complete, so a failed or stopped run leaves the
 * destination as it was. restore() first validates the file against the live database's own
 * schema, then loads it in one transaction which the caller's `beforeCommit` joins. The rest
 * serves backups of older versions: they are inspected without comparing them to the live tables,
 * and a PostgreSQL one is loaded into a scratch database that is held by an advisory lock and
 * dropped by its owner's destructor.
 */
#include "platform/db/Backup.h"

#include "platform/db/DbEngines.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <QSqlDriver>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QThread>

#include <sqlite3.h>

#include <cstdio>
#include <functional>
#include <optional>

namespace platform::db {

namespace {

// Half an hour: 30 * 60 * 1000 = 1,800,000 ms. runTool() applies it to the whole run of a tool;
// restorePostgres() looks at it only when a second passes without output, so a long restore that
// keeps producing rows is not cut off.
constexpr int kToolTimeoutMs = 30 * 60 * 1000;

Error fault(ErrorKind kind, const char *code, const QString &message, const QString &detail = {})
{
    return {kind, QString::fromLatin1(code), message, detail};
}

// The text promises that no half-written file stays, and that holds because both backup functions
// remove their temporary on every failure of the copy or the tool, a stop included. Code that
// returns this from a new place must keep that promise.
Error stoppedBackup()
{
    return stopped(QStringLiteral("Respaldo detenido; no se dejó ningún archivo a medias."));
}

// One text for the many ways a file can fail validation; which check refused it goes into the
// error's detail. The string is built once, so a reference to it stays good for the life of the
// program.
const QString &notABackup()
{
    static const QString m =
        QStringLiteral("El archivo no es un respaldo de la base de datos de este sistema");
    return m;
}

// The file name of a backup being written: beside the destination, so the final rename never
// crosses file systems.
Result<QString> temporaryBeside(const QString &destination)
{
    // mkpath() creates missing parent folders too and succeeds when the folder is already there.
    const QFileInfo fi(destination);
    if (!QDir().mkpath(fi.absolutePath()))
        return fault(ErrorKind::Io, "backup.folder",
                     QStringLiteral("No se pudo crear la carpeta del respaldo"), fi.absolutePath());
    // QTemporaryFile creates the file as it opens it, so the name is taken and unique: "datos.x"
    // may give "datos.x.aB3dE9.tmp". Auto-removal is off because the file must outlive this
    // object; from here on the caller has to rename it or remove it.
    QTemporaryFile tmp(fi.absoluteFilePath() + QStringLiteral(".XXXXXX.tmp"));
    tmp.setAutoRemove(false);
    if (!tmp.open())
        return fault(ErrorKind::Io, "backup.write", QStringLiteral("No se pudo escribir el respaldo"),
                     tmp.errorString());
    const QString name = tmp.fileName();
    tmp.close();
    // Narrowed to the owner while the file is still empty, before the first row of data reaches
    // it.
    QFile::setPermissions(name, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return name;
}

// Last step of a backup. The permissions are set again because another library or process has
// written the file since it was created. On POSIX systems rename() swaps out an older backup in
// one step, so a reader finds either the old file or the new one whole; if it fails, the temporary
// is removed and the old backup stays.
Status replaceWith(const QString &temporary, const QString &destination)
{
    QFile::setPermissions(temporary, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(destination).constData()) !=
        0) {
        QFile::remove(temporary);
        return fault(ErrorKind::Io, "backup.write", QStringLiteral("No se pudo escribir el respaldo"),
                     QFileInfo(destination).absoluteFilePath());
    }
    return {};
}

// ---- SQLite -------------------------------------------------------------------------------

sqlite3 *liveHandle(Db &db)
{
    // Qt hands out the driver's connection as a QVariant holding a `sqlite3 *`, so constData()
    // points to the pointer and has to be read through once. The type name is checked first:
    // another driver holds another type there and the cast would read garbage. The handle stays
    // the driver's and must not be closed by callers.
    const QVariant v = db.handle().driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(v.constData());
}

// Owns a connection opened here directly with SQLite. sqlite3_open_v2() usually sets the handle
// even when it fails, and that handle must be closed as well, which the destructor does on the
// early returns. Statements on the connection have to be finalized first, so declare them after
// this object.
struct SqliteFile {
    sqlite3 *handle = nullptr;
    ~SqliteFile()
    {
        if (handle)
            sqlite3_close(handle);
    }
};

// A null handle after a failed open means that SQLite could not allocate the connection, hence the
// out-of-memory text.
QString sqliteMessage(sqlite3 *h)
{
    return h ? QString::fromUtf8(sqlite3_errmsg(h)) : QStringLiteral("sin memoria");
}

// Page by page from one database to another. Busy pages (another connection writing) are
// retried for a while rather than failing at once. With a progress, a few pages a step, told after
// each; a stop leaves the destination's copy unfinished (the caller drops it).
constexpr int kPagesPerStep = 64;

// Copies the whole "main" database of `from` over that of `to`. Used in both directions: live to
// file for a backup, file to live for a restore. Without a progress it all goes in one step and
// nobody can stop it.
Status copySqlite(sqlite3 *from, sqlite3 *to, const QString &failure, Progress *progress = nullptr)
{
    // The destination comes first in this call, and SQLite leaves the error of a failed start on
    // the destination's connection, which is why the message is read from `to`.
    sqlite3_backup *b = sqlite3_backup_init(to, "main", from, "main");
    if (!b)
        return fault(ErrorKind::Database, "backup.sqlite", failure, sqliteMessage(to));
    int rc = SQLITE_OK;
    int busy = 0;
    bool go = true;
    while (go) {
        // -1 copies all remaining pages at once. With a progress, a database of 200 pages goes in
        // steps of 64 and is told as 64, 128, 192 and 200 of 200.
        rc = sqlite3_backup_step(b, progress ? kPagesPerStep : -1);
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
            // Counts refusals in a row, since a step that gets through sets it back to zero. The
            // 200th gives up, after 199 pauses of 50 ms: about ten seconds, besides what SQLite
            // itself waits.
            if (++busy >= 200)
                break;
            QThread::msleep(50);
            continue;
        }
        busy = 0;
        if (rc != SQLITE_OK && rc != SQLITE_DONE)
            break;
        // The page count is asked again after each step because the source may grow or shrink
        // during the copy; SQLite updates both figures in the step.
        const int total = sqlite3_backup_pagecount(b);
        go = platform::advance(progress, total - sqlite3_backup_remaining(b), total);
        if (rc == SQLITE_DONE)
            break;
    }
    // Has to run on every way out of the loop. If the copy did not reach its end, finishing it
    // rolls back the write transaction on the destination, so a failed restore leaves the live
    // database unchanged. It comes before the stop and error checks for that reason.
    sqlite3_backup_finish(b);
    // Looked at before `rc`: a stop answered on the very last step counts as a stop, although the
    // copy was complete.
    if (!go)
        return stoppedBackup();
    if (rc != SQLITE_DONE)
        return fault(ErrorKind::Database, "backup.sqlite", failure,
                     QString::fromUtf8(sqlite3_errstr(rc)) + QStringLiteral(": ") + sqliteMessage(to));
    return {};
}

Status exec(sqlite3 *h, const char *sql, const QString &failure)
{
    char *err = nullptr;
    if (sqlite3_exec(h, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        // The message is copied before it is freed, as SQLite allocated it. sqlite3_free() takes a
        // null pointer, so the case without a message needs no branch.
        const QString detail = err ? QString::fromUtf8(err) : sqliteMessage(h);
        sqlite3_free(err);
        return fault(ErrorKind::Database, "backup.sqlite", failure, detail);
    }
    return {};
}

// Copies from the connection the program already has open, into a temporary file, and renames that
// file only when the copy and the journal change both succeeded.
Status backupSqlite(Db &db, const QString &destination, Progress *progress)
{
    const QString failure = QStringLiteral("No se pudo generar el respaldo");
    sqlite3 *live = liveHandle(db);
    if (!live)
        return fault(ErrorKind::Internal, "backup.sqlite", failure, QStringLiteral("sin conexión SQLite"));
    auto tmp = temporaryBeside(destination);
    if (!tmp)
        return tmp.error();
    // The work runs inside a lambda so that `out` is closed when it returns. The file must be
    // closed before it is removed or renamed below, since SQLite may still hold locks and a
    // journal on it.
    Status done = [&]() -> Status {
        SqliteFile out;
        if (sqlite3_open_v2(QFile::encodeName(*tmp).constData(), &out.handle,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
            return fault(ErrorKind::Io, "backup.write", failure, sqliteMessage(out.handle));
        if (auto s = copySqlite(live, out.handle, failure, progress); !s)
            return s;
        // One self-contained file: no write-ahead log beside it.
        return exec(out.handle, "PRAGMA journal_mode=DELETE", failure);
    }();
    if (!done) {
        QFile::remove(*tmp);
        return done;
    }
    return replaceWith(*tmp, destination);
}

// A database's objects as a restore compares them.
struct SqliteSchema {
    // Both marks are integers SQLite keeps in the database header for the application's use; a
    // database where nobody set them reads 0.
    qint64 applicationId = 0;
    qint64 userVersion = 0;
    QMap<QString, QStringList> tables; // upper-case name -> "NAME TYPE" of each column, in order
    QMap<QString, QString> indexes;    // upper-case name -> its definition, blanks folded
    QStringList others;                // triggers and views, "trigger NAME"
};

// sqlite3_finalize() accepts null, so a statement whose preparation failed can go out of scope
// like a good one.
struct Statement {
    sqlite3_stmt *stmt = nullptr;
    ~Statement() { sqlite3_finalize(stmt); }
};

// The pointer SQLite gives is good only until the next step or conversion, so the text is copied
// at once. An SQL NULL becomes a null QString, which callers can tell from an empty text with
// isNull().
QString columnText(sqlite3_stmt *s, int i)
{
    const auto *t = sqlite3_column_text(s, i);
    return t ? QString::fromUtf8(reinterpret_cast<const char *>(t)) : QString();
}

// Reads the marks and the objects of either side, live database or backup, in the same form so
// that compareSqlite() can compare them directly. Names, types and index definitions are put in
// upper case, because SQLite compares names without regard to case.
Result<SqliteSchema> readSqliteSchema(sqlite3 *h)
{
    const auto failed = [h] {
        return fault(ErrorKind::Validation, "backup.foreign", notABackup(), sqliteMessage(h));
    };
    SqliteSchema out;
    for (auto [sql, value] : {std::pair{"PRAGMA application_id", &out.applicationId},
                              std::pair{"PRAGMA user_version", &out.userVersion}}) {
        Statement q;
        if (sqlite3_prepare_v2(h, sql, -1, &q.stmt, nullptr) != SQLITE_OK ||
            sqlite3_step(q.stmt) != SQLITE_ROW)
            return failed();
        *value = sqlite3_column_int64(q.stmt, 0);
    }
    Statement objects;
    if (sqlite3_prepare_v2(h, "SELECT type, name, sql FROM sqlite_master", -1, &objects.stmt, nullptr) !=
        SQLITE_OK)
        return failed();
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(objects.stmt)) == SQLITE_ROW) {
        const QString type = columnText(objects.stmt, 0);
        const QString name = columnText(objects.stmt, 1);
        // SQLite's own: the implicit indexes of keys and unique columns, the autoincrement counters.
        if (name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive))
            continue;
        if (type == QLatin1String("table")) {
            Statement columns;
            const QByteArray table = name.toUtf8();
            if (sqlite3_prepare_v2(h, "SELECT name, type FROM pragma_table_info(?1)", -1, &columns.stmt,
                                   nullptr) != SQLITE_OK ||
                sqlite3_bind_text(columns.stmt, 1, table.constData(), int(table.size()), SQLITE_TRANSIENT) !=
                    SQLITE_OK)
                return failed();
            QStringList list;
            while (sqlite3_step(columns.stmt) == SQLITE_ROW)
                list << (columnText(columns.stmt, 0) + QLatin1Char(' ') + columnText(columns.stmt, 1))
                            .toUpper();
            list.sort(); // a column added later stands last in one database and in place in another
            out.tables.insert(name.toUpper(), list);
        } else if (type == QLatin1String("index")) {
            // "create  index ix on t(a)" is kept as "CREATE INDEX IX ON T(A)", so two definitions
            // that differ only in blanks or case count as equal.
            out.indexes.insert(name.toUpper(), columnText(objects.stmt, 2).simplified().toUpper());
        } else {
            // Whatever is neither table nor index, which in SQLite leaves triggers and views. They
            // are listed by name and not looked into, because one of them is enough to refuse the
            // file.
            out.others << type + QLatin1Char(' ') + name;
        }
    }
    // The loop also ends on an error such as a corrupt page; only SQLITE_DONE says that the whole
    // list was read.
    if (rc != SQLITE_DONE)
        return failed();
    return out;
}

// The backup against the live database: the same mark and version, the same tables with the same
// columns, no index the live database lacks or defines otherwise, nothing else.
Status compareSqlite(const SqliteSchema &live, const SqliteSchema &backup, const BackupRules &rules)
{
    const auto foreign = [](const QString &detail) {
        return fault(ErrorKind::Validation, "backup.foreign", notABackup(), detail);
    };
    // A mark of 0 in the rules turns this check off. When it is on, the backup must carry exactly
    // that mark, and a file with no mark fails; inspectSqliteBackup() is more lenient there.
    if (rules.applicationId != 0 && backup.applicationId != rules.applicationId)
        return foreign(
            QStringLiteral("no lo hizo este sistema (application_id %1)").arg(backup.applicationId));
    // Checked before the tables, so a backup of another version is told as such and not as a file
    // with foreign columns. Both directions fail: version 7 into 8 as well as 9 into 8.
    if (backup.userVersion != live.userVersion)
        return fault(ErrorKind::Validation, "backup.version",
                     QStringLiteral("El respaldo es de otra versión de la base de datos de este sistema"),
                     QStringLiteral("versión %1; la base de datos está en la versión %2")
                         .arg(backup.userVersion)
                         .arg(live.userVersion));
    if (!backup.others.isEmpty())
        return foreign(QStringLiteral("contiene objetos que este sistema no crea: ") +
                       backup.others.join(QStringLiteral(", ")));
    // Goes through the backup's tables first, for those that are foreign or have other columns,
    // then through the live ones for those that are missing. After both loops the two sets of
    // tables are equal.
    for (auto it = backup.tables.cbegin(); it != backup.tables.cend(); ++it) {
        if (!live.tables.contains(it.key()))
            return foreign(QStringLiteral("contiene la tabla ajena ") + it.key());
        if (live.tables.value(it.key()) != it.value())
            return foreign(QStringLiteral("la tabla %1 tiene otras columnas").arg(it.key()));
    }
    for (auto it = live.tables.cbegin(); it != live.tables.cend(); ++it)
        if (!backup.tables.contains(it.key()))
            return foreign(QStringLiteral("falta la tabla ") + it.key());
    // One direction only: an index the live database has and the backup lacks does not refuse the
    // file. For a name the live database lacks, value() gives an empty string, which differs from
    // the definition.
    for (auto it = backup.indexes.cbegin(); it != backup.indexes.cend(); ++it)
        if (live.indexes.value(it.key()) != it.value())
            return foreign(QStringLiteral("contiene el índice ajeno ") + it.key());
    return {};
}

// Opens a backup file read-only and checks that it is sound and holds the required tables.
Status openSqliteBackup(const QString &file, const QStringList &requiredTables, SqliteFile &in)
{
    // Opening does not read the content yet: a text file gets past this line and fails at the
    // integrity check. The caller owns `in`, which closes the handle also when a check below
    // refuses the file.
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &in.handle, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK)
        return fault(ErrorKind::Validation, "backup.foreign", notABackup(), sqliteMessage(in.handle));
    QStringList found;
    // Called once for each row; takes the first column and returns 0, because another value would
    // make SQLite abort the query.
    auto collect = [](void *out, int, char **values, char **) {
        static_cast<QStringList *>(out)->append(QString::fromUtf8(values[0] ? values[0] : ""));
        return 0;
    };
    char *err = nullptr;
    QStringList check;
    if (sqlite3_exec(in.handle, "PRAGMA integrity_check", collect, &check, &err) != SQLITE_OK) {
        const QString detail = err ? QString::fromUtf8(err) : sqliteMessage(in.handle);
        sqlite3_free(err);
        return fault(ErrorKind::Validation, "backup.foreign", notABackup(), detail);
    }
    // A sound database answers with exactly one row, "ok". A damaged one gives a row for each
    // problem found, so the list is compared whole and its rows become the detail of the error.
    if (check != QStringList{QStringLiteral("ok")})
        return fault(ErrorKind::Validation, "backup.damaged", QStringLiteral("El respaldo está dañado"),
                     check.join(QLatin1Char(' ')));
    if (sqlite3_exec(in.handle, "SELECT name FROM sqlite_master WHERE type = 'table'", collect, &found,
                     &err) != SQLITE_OK) {
        const QString detail = err ? QString::fromUtf8(err) : sqliteMessage(in.handle);
        sqlite3_free(err);
        return fault(ErrorKind::Validation, "backup.foreign", notABackup(), detail);
    }
    // Compared in upper case, as SQLite's table names ignore case: a required "Clientes" is met by
    // "CLIENTES".
    QSet<QString> tables;
    for (const auto &t : found)
        tables.insert(t.toUpper());
    for (const auto &t : requiredTables)
        if (!tables.contains(t.toUpper()))
            return fault(ErrorKind::Validation, "backup.foreign", notABackup(),
                         QStringLiteral("falta la tabla ") + t);
    return {};
}

// The file's soundness and required tables come first, since its schema means little if the pages
// are damaged. Then both schemas are read and compared. Nothing is written on either side.
Status validateSqlite(Db &db, const QString &file, const BackupRules &rules)
{
    SqliteFile in;
    if (auto s = openSqliteBackup(file, rules.requiredTables, in); !s)
        return s;
    sqlite3 *liveDb = liveHandle(db);
    if (!liveDb)
        return fault(ErrorKind::Internal, "backup.sqlite", notABackup(),
                     QStringLiteral("sin conexión SQLite"));
    auto live = readSqliteSchema(liveDb);
    if (!live)
        return live.error();
    auto other = readSqliteSchema(in.handle);
    if (!other)
        return other.error();
    return compareSqlite(*live, *other, rules);
}

// The file is copied page by page into the live database in one write transaction of SQLite's:
// a program killed meanwhile leaves the database as it was (its journal undoes the pages written).
// What `beforeCommit` writes goes into the file first, so it arrives in that same step.
Status restoreSqlite(Db &db, const QString &file, const std::function<Status(Db &)> &beforeCommit)
{
    const QString failure = QStringLiteral("No se pudo restaurar la base de datos");
    sqlite3 *live = liveHandle(db);
    if (!live)
        return fault(ErrorKind::Internal, "backup.sqlite", failure, QStringLiteral("sin conexión SQLite"));
    // This changes the file that was passed in: a caller that wants its backup untouched has to
    // pass a copy. If the callback fails, the live database has not been touched yet.
    if (beforeCommit) {
        ConnSettings own;
        own.path = file;
        auto copy = Db::open(own);
        if (!copy)
            return copy.error();
        // The transaction object lives inside the lambda so that it is over before
        // makeSelfContained() runs; SQLite does not change to or from write-ahead logging inside a
        // transaction.
        Status written = [&]() -> Status {
            Transaction tx(**copy);
            if (!tx.begun())
                return tx.begun();
            if (auto s = beforeCommit(**copy); !s)
                return s;
            return tx.commit();
        }();
        if (written)
            written = makeSelfContained(**copy);
        (*copy)->close();
        if (!written)
            return written;
    }
    // Opened afresh and read-only, after the other connection has closed and left everything in
    // this one file.
    SqliteFile in;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &in.handle, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK)
        return fault(ErrorKind::Io, "backup.read", failure, sqliteMessage(in.handle));
    // No progress is passed, so the copy is a single step that cannot be stopped halfway.
    return copySqlite(in.handle, live, failure);
}

// ---- PostgreSQL ---------------------------------------------------------------------------

struct ToolOutput {
    QByteArray out;
};

// Common arguments of the tools that connect. An empty host or user is left out, and libpq then
// uses its own default. The password is not among them, as arguments can be seen in the process
// list: it goes through toolEnvironment(). With --no-password a tool fails instead of waiting at a
// prompt nobody sees.
QStringList connectionArgs(const ConnSettings &s)
{
    QStringList a;
    if (!s.host.isEmpty())
        a << QStringLiteral("--host=") + s.host;
    a << QStringLiteral("--port=") + QString::number(s.port);
    if (!s.user.isEmpty())
        a << QStringLiteral("--username=") + s.user;
    a << QStringLiteral("--no-password");
    return a;
}

// Told each line of a tool's messages as it runs, and with none every so often; false stops the tool.
using LineWatch = std::function<bool(const QByteArray *line)>;

// Runs a PostgreSQL client tool to its end and gives what it wrote to standard output. Without
// `watch` it simply waits; with it, standard error is read line by line while the tool runs, and
// the watch can stop it. A stop comes back as stoppedBackup(), and other failures carry the
// caller's `failure` text with the tool's reason as detail.
Result<ToolOutput> runTool(const char *tool, const QStringList &args, const ConnSettings &s,
                           const QString &failure, const LineWatch &watch = {})
{
    const QString name = QString::fromLatin1(tool);
    const QString program = QStandardPaths::findExecutable(name);
    if (program.isEmpty())
        return fault(ErrorKind::Internal, "backup.tool", failure,
                     QStringLiteral("no se encontró %1 (cliente de PostgreSQL)").arg(name));
    QProcess p;
    p.setProcessEnvironment(toolEnvironment(s, QProcessEnvironment::systemEnvironment()));
    p.start(program, args);
    if (!p.waitForStarted())
        return fault(ErrorKind::Internal, "backup.tool", failure,
                     name + QStringLiteral(": ") + p.errorString());
    // Nothing is sent to the tool; closing its input gives it an end of file in case it reads.
    p.closeWriteChannel();
    // Waiting after the kill lets the process really end, so the QProcess is not destroyed with it
    // still running and the caller can remove its output file.
    const auto timedOut = [&] {
        p.kill();
        p.waitForFinished();
        return fault(ErrorKind::Internal, "backup.tool", failure, name + QStringLiteral(": tiempo agotado"));
    };
    QByteArray err;
    if (!watch) {
        if (!p.waitForFinished(kToolTimeoutMs))
            return timedOut();
        err = p.readAllStandardError().trimmed();
    } else {
        // The lines the watch does not take are the tool's messages, kept for a failure.
        QByteArray out;
        // canReadLine() and readLine() work on the current read channel, so it is set to standard
        // error, where pg_dump writes its progress. Standard output is collected separately in
        // `out`.
        p.setReadChannel(QProcess::StandardError);
        // A stop is taken at the line it was asked on: a tool quicker than the polling leaves many
        // lines at once, and none of them is reported after the operator stopped.
        const auto lines = [&]() -> bool {
            out += p.readAllStandardOutput();
            while (p.canReadLine()) {
                const QByteArray line = p.readLine().trimmed();
                if (!watch(&line))
                    return false;
                err += line + '\n';
            }
            return true;
        };
        QElapsedTimer since;
        since.start();
        // The progress may run the event loop, which can see the tool end before the wait does.
        while (p.state() != QProcess::NotRunning && !p.waitForFinished(100)) {
            // Runs about every 100 ms: first the lines that have arrived, then a call with no
            // line, so the operator can stop the tool even while it is silent over one large
            // table.
            if (!lines() || !watch(nullptr)) {
                p.kill();
                p.waitForFinished();
                return stoppedBackup();
            }
            if (since.elapsed() > kToolTimeoutMs)
                return timedOut();
        }
        // What arrived between the last poll and the end of the process. It is read whole and
        // split here because the last message may lack its line end, and canReadLine() would not
        // offer it.
        const QByteArray rest = p.readAllStandardError();
        for (const QByteArray &l : rest.split('\n'))
            if (!l.trimmed().isEmpty()) {
                const QByteArray line = l.trimmed();
                if (!watch(&line))
                    return stoppedBackup();
                err += line + '\n';
            }
        if (!lines())
            return stoppedBackup();
        // Its progress lines come first; the failure is told last.
        err = err.trimmed().right(2000);
        // Success has to return here, joining what the polls collected in `out`; the return at the
        // end holds only output still unread. A failure falls through to the check both ways
        // share.
        if (p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
            return ToolOutput{out + p.readAllStandardOutput()};
    }
    // A tool that crashed may still show an exit code of 0, so the exit status is checked too. The
    // detail is held to 2000 bytes: the start of the messages without a watch, the tail of them
    // with one.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return fault(ErrorKind::Database, "backup.tool", failure,
                     name + QStringLiteral(": ") + QString::fromUtf8(err.left(2000)));
    return ToolOutput{p.readAllStandardOutput()};
}

// "public" is the schema PostgreSQL itself provides in a new database.
QString schemaOf(const ConnSettings &s)
{
    return s.schema.isEmpty() ? QStringLiteral("public") : s.schema;
}

Result<int> postgresTableCount(Db &db, const QString &schema);

Status backupPostgres(Db &db, const QString &destination, Progress *progress)
{
    const QString failure = QStringLiteral("No se pudo generar el respaldo");
    const auto &s = db.settings();
    // The number of tables is counted only for a progress window, and before the temporary file
    // exists, so an error here leaves nothing to remove.
    qint64 total = 0;
    if (progress) {
        auto n = postgresTableCount(db, schemaOf(s));
        if (!n)
            return n.error();
        total = *n;
    }
    auto tmp = temporaryBeside(destination);
    if (!tmp)
        return tmp.error();
    // pg_dump opens the temporary file by name and writes over it. Owners and privileges are left
    // out so the archive can be restored by another user. With no schema in the settings, --schema
    // is left off and the whole database is dumped.
    QStringList args = connectionArgs(s);
    args << QStringLiteral("--format=custom") << QStringLiteral("--no-owner")
         << QStringLiteral("--no-privileges") << QStringLiteral("--file=") + *tmp;
    if (!s.schema.isEmpty())
        args << QStringLiteral("--schema=") + s.schema;
    args << QStringLiteral("--dbname=") + s.database;
    // pg_dump names each table as it writes its rows (--verbose): one step a table.
    qint64 done = 0;
    LineWatch watch;
    if (progress) {
        args << QStringLiteral("--verbose");
        // Captures the local counters by reference, which is fine because runTool() returns before
        // they go. A call without a line repeats the last count. If more tables are named than
        // were counted, the total grows with them: after 12 counted, a thirteenth is told as 13 of
        // 13.
        watch = [&](const QByteArray *line) {
            if (!line)
                return progress->advance(done, qMax(total, done));
            // This English text is what pg_dump writes when its messages are not translated;
            // toolEnvironment() sets LC_MESSAGES to C, and without that the count would stay at
            // zero in other languages.
            if (!line->contains("dumping contents of table"))
                return true;
            ++done;
            return progress->advance(done, qMax(total, done));
        };
    }
    // A stop arrives here as an error too, so the one removal covers both.
    if (auto r = runTool("pg_dump", args, s, failure, watch); !r) {
        QFile::remove(*tmp);
        return r.error();
    }
    return replaceWith(*tmp, destination);
}

// The archive's table of contents, one entry a line: "id; oid oid TYPE schema name owner".
Result<QList<QByteArray>> postgresContents(const ConnSettings &s, const QString &file)
{
    // --list reads the file alone and connects to no server. A file that pg_restore cannot read is
    // the usual failure, so the error is turned into a validation error that keeps the tool's own
    // reason.
    auto r = runTool("pg_restore", {QStringLiteral("--list"), file}, s, notABackup());
    if (!r)
        return Error{ErrorKind::Validation, QStringLiteral("backup.foreign"), notABackup(), r.error().detail};
    return r->out.split('\n');
}

// The live schema's objects by kind, upper-case: tables with their columns, sequences, indexes,
// constraints.
struct PostgresSchema {
    // Column names only, sorted, without their types; types, defaults and checks are compared
    // later in compareDefinitions().
    QMap<QString, QStringList> tables;
    QSet<QString> sequences;
    QSet<QString> indexes;
    QSet<QString> constraints;
};

Result<PostgresSchema> livePostgresSchema(Db &db, const QString &schema)
{
    PostgresSchema out;
    auto relations =
        db.query(QStringLiteral("SELECT c.relname AS nombre, c.relkind AS clase FROM pg_class c "
                                "JOIN pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = ?"),
                 {schema});
    if (!relations)
        return relations.error();
    // PostgreSQL's codes: "r" is a table and "p" a partitioned one, "S" a sequence, "i" an index
    // and "I" a partitioned index. Tables are entered with an empty list, so one without columns
    // is still known.
    for (const auto &r : *relations) {
        const QString name = r.text(QStringLiteral("nombre")).toUpper();
        const QString kind = r.text(QStringLiteral("clase"));
        if (kind == QLatin1String("r") || kind == QLatin1String("p"))
            out.tables.insert(name, {});
        else if (kind == QLatin1String("S"))
            out.sequences.insert(name);
        else if (kind == QLatin1String("i") || kind == QLatin1String("I"))
            out.indexes.insert(name);
    }
    auto columns = db.query(QStringLiteral("SELECT table_name AS tabla, column_name AS columna FROM "
                                           "information_schema.columns WHERE table_schema = ?"),
                            {schema});
    if (!columns)
        return columns.error();
    for (const auto &r : *columns) {
        const QString table = r.text(QStringLiteral("tabla")).toUpper();
        // information_schema.columns lists the columns of views too; those belong to no table read
        // above and are passed over.
        if (out.tables.contains(table))
            out.tables[table] << r.text(QStringLiteral("columna")).toUpper();
    }
    // archiveColumns() sorts its lists the same way, so the two can be compared with a plain
    // inequality.
    for (auto &list : out.tables)
        list.sort();
    auto constraints =
        db.query(QStringLiteral("SELECT c.conname AS nombre FROM pg_constraint c JOIN pg_namespace n "
                                "ON n.oid = c.connamespace WHERE n.nspname = ?"),
                 {schema});
    if (!constraints)
        return constraints.error();
    for (const auto &r : *constraints)
        out.constraints.insert(r.text(QStringLiteral("nombre")).toUpper());
    return out;
}

// Serves as the total of the progress. It counts ordinary tables at the moment of asking, so it is
// an estimate of what pg_dump will report.
Result<int> postgresTableCount(Db &db, const QString &schema)
{
    auto n = db.scalar(
        QStringLiteral("SELECT COUNT(*) FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                       "WHERE n.nspname = ? AND c.relkind = 'r'"),
        {schema});
    if (!n)
        return n.error();
    return n->toInt();
}

// An identifier as pg_dump writes it, quoted or not, without its quotes; `rest` keeps what follows.
QString identifier(QStringView text, QStringView *rest)
{
    // `nombre text NOT NULL` gives "nombre" and leaves " text NOT NULL". The quoted form `"a""b"
    // text` gives a"b and leaves " text": a doubled quote stands for one, and a single quote ends
    // the name.
    if (!text.startsWith(u'"')) {
        const qsizetype end = text.indexOf(u' ');
        *rest = end < 0 ? QStringView() : text.mid(end);
        return (end < 0 ? text : text.left(end)).toString();
    }
    QString out;
    for (qsizetype i = 1; i < text.size(); ++i) {
        if (text.at(i) == u'"') {
            if (i + 1 < text.size() && text.at(i + 1) == u'"') {
                out += u'"';
                ++i;
                continue;
            }
            *rest = text.mid(i + 1);
            return out;
        }
        out += text.at(i);
    }
    *rest = {};
    // The closing quote was missing: what was read is the name, and nothing follows it.
    return out;
}

// The columns of each table the archive creates, upper-case and sorted, from its schema as SQL.
QMap<QString, QStringList> archiveColumns(const QByteArray &schemaSql, const QString &schema)
{
    // A small state machine over the lines of the script: `current` is the table whose body is
    // being read, and empty means outside of one.
    QMap<QString, QStringList> out;
    QString current;
    for (const QByteArray &raw : schemaSql.split('\n')) {
        const QString line = QString::fromUtf8(raw);
        if (current.isEmpty()) {
            QString head = line;
            if (!head.startsWith(QLatin1String("CREATE TABLE ")) || !head.endsWith(QLatin1String(" (")))
                continue;
            // 13 is the length of "CREATE TABLE " and 15 adds the two characters of " (". From
            // "CREATE TABLE public.clientes (", 30 characters long, mid(13, 15) leaves
            // "public.clientes"; the schema and its dot are then cut off.
            head = head.mid(13, head.size() - 15);
            if (head.startsWith(schema + QLatin1Char('.')))
                head = head.mid(schema.size() + 1);
            QStringView rest;
            current = identifier(head, &rest).toUpper();
            // An empty name would read as being outside a table, and the body would be skipped.
            // The "?" keeps it as a table instead.
            if (current.isEmpty())
                current = QStringLiteral("?");
            out.insert(current, {});
            continue;
        }
        // pg_dump indents the lines of the body, so a parenthesis in the first position closes the
        // table.
        if (line.startsWith(QLatin1Char(')'))) {
            out[current].sort();
            current.clear();
            continue;
        }
        const QStringView body = QStringView(line).trimmed();
        // A constraint written inside the table is not a column; its text is compared in
        // compareDefinitions().
        if (body.startsWith(QLatin1String("CONSTRAINT ")))
            continue;
        QStringView rest;
        out[current] << identifier(body, &rest).toUpper();
    }
    return out;
}

// One entry of the archive's table of contents ("id; oid oid TYPE schema name... owner"), checked
// against the live schema. Nothing when it is one of the program's own.
std::optional<QString> foreignEntry(const QByteArray &line, const PostgresSchema &live, const QString &schema)
{
    // "215; 1259 16385 TABLE public clientes dueño" splits into seven words, and dropping the
    // first three leaves "TABLE public clientes dueño". A line with fewer than four words cannot
    // be read this way and is returned as foreign.
    QStringList words = QString::fromUtf8(line).simplified().split(QLatin1Char(' '));
    if (words.size() < 4)
        return QString::fromUtf8(line);
    words = words.mid(3);
    const QString entry = words.join(QLatin1Char(' '));
    // The order matters: a kind of several words stands before the one it begins with. If TABLE
    // came before TABLE DATA, "TABLE DATA public clientes" would be taken for a table in a schema
    // called "DATA". A kind that is not listed leaves `kind` empty and the entry is refused at the
    // end.
    static const QList<QStringList> kinds = {
        {QStringLiteral("TABLE"), QStringLiteral("DATA")},
        {QStringLiteral("SEQUENCE"), QStringLiteral("OWNED"), QStringLiteral("BY")},
        {QStringLiteral("SEQUENCE"), QStringLiteral("SET")},
        {QStringLiteral("FK"), QStringLiteral("CONSTRAINT")},
        {QStringLiteral("TABLE")},
        {QStringLiteral("SEQUENCE")},
        {QStringLiteral("INDEX")},
        {QStringLiteral("CONSTRAINT")},
        {QStringLiteral("DEFAULT")},
        {QStringLiteral("SCHEMA")},
        {QStringLiteral("COMMENT")},
    };
    QString kind;
    for (const auto &k : kinds)
        if (words.size() > k.size() && words.mid(0, k.size()) == k) {
            kind = k.join(QLatin1Char(' '));
            words = words.mid(k.size());
            break;
        }
    // What follows the kind: its schema, the object's name (or its table's), then the owner.
    const auto named = [&](int i) { return words.size() > i ? words.at(i).toUpper() : QString(); };
    // After the kind is removed, the first word is the schema and at least a name must follow. The
    // tests below, apart from the two for the schema itself, require this.
    const bool ours = words.size() >= 2 && words.at(0) == schema;
    if (kind == QLatin1String("SCHEMA") && words.size() >= 2 && words.at(0) == QLatin1String("-") &&
        words.at(1) == schema)
        return std::nullopt;
    if (kind == QLatin1String("COMMENT") && words.size() >= 3 && words.at(0) == QLatin1String("-") &&
        words.at(1) == QLatin1String("SCHEMA") && words.at(2) == schema)
        return std::nullopt;
    // The notes the program keeps on its own columns and tables ("COMMENT schema COLUMN t.c").
    if (ours && kind == QLatin1String("COMMENT") && words.size() >= 3) {
        // For "COMMENT public COLUMN clientes.nombre", `target` is CLIENTES.NOMBRE: the part
        // before the dot is looked up as a table and the part after it among that table's columns.
        const QString target = words.at(2).toUpper().remove(QLatin1Char('"'));
        const QString table = target.section(QLatin1Char('.'), 0, 0);
        if (words.at(1) == QLatin1String("TABLE") && live.tables.contains(target))
            return std::nullopt;
        if (words.at(1) == QLatin1String("COLUMN") &&
            live.tables.value(table).contains(target.section(QLatin1Char('.'), 1)))
            return std::nullopt;
    }
    if (ours && (kind == QLatin1String("TABLE") || kind == QLatin1String("TABLE DATA")) &&
        live.tables.contains(named(1)))
        return std::nullopt;
    // One test for the three sequence kinds, as in each of them the sequence's name follows the
    // schema.
    if (ours && kind.startsWith(QLatin1String("SEQUENCE")) && live.sequences.contains(named(1)))
        return std::nullopt;
    if (ours && kind == QLatin1String("INDEX") && live.indexes.contains(named(1)))
        return std::nullopt;
    if (ours && kind == QLatin1String("DEFAULT") && live.tables.contains(named(1)))
        return std::nullopt;
    // Covers primary, unique and foreign keys. The entry names the table first and then the
    // constraint, and the live schema must have both.
    if (ours && kind.endsWith(QLatin1String("CONSTRAINT")) && live.tables.contains(named(1)) &&
        live.constraints.contains(named(2)))
        return std::nullopt;
    return entry;
}

// Schema SQL as pg_dump writes it, as a set of statements that compare: comments, settings and
// blank lines dropped, blanks folded, and the lines of a table's body (columns, defaults and
// constraints) sorted, since a column added later stands last in one database and in place in
// another.
QSet<QString> statements(const QByteArray &sql)
{
    // A set, because the order of statements may differ between two databases that are otherwise
    // the same.
    QSet<QString> out;
    QStringList current;
    const auto flush = [&] {
        if (current.isEmpty())
            return;
        // Only a statement whose first line ends in " (" has a body to sort. The first and last
        // lines stay in place. The comma at the end of each line is dropped before sorting, since
        // the last line has none: "a integer," and "b text" must compare equal to "b text," and "a
        // integer".
        if (current.size() > 2 && current.first().endsWith(QLatin1String(" ("))) {
            QStringList body = current.mid(1, current.size() - 2);
            for (auto &l : body)
                if (l.endsWith(QLatin1Char(',')))
                    l.chop(1);
            body.sort();
            current = QStringList{current.first()} + body + QStringList{current.last()};
        }
        out.insert(current.join(QLatin1Char('\n')));
        current.clear();
    };
    for (const QByteArray &raw : sql.split('\n')) {
        const QString line = QString::fromUtf8(raw).simplified();
        // The dropped lines tell about the tool and its session, such as settings and version
        // comments, and would differ without any difference in the schema.
        if (line.isEmpty() || line.startsWith(QLatin1String("--")) ||
            line.startsWith(QLatin1String("SET ")) ||
            line.startsWith(QLatin1String("SELECT pg_catalog.set_config")) ||
            line.startsWith(QLatin1String("\\")))
            continue;
        current << line;
        if (line.endsWith(QLatin1Char(';')))
            flush();
    }
    // Takes in a last statement that did not end in a semicolon, so that it is compared too.
    flush();
    return out;
}

// The archive's schema SQL against the live schema's, statement by statement: what the tables of
// contents do not show (a CHECK or a default written inside a table's definition) differs here.
const QStringList &schemaOnlyArgs()
{
    // Shared by pg_dump on the live database and pg_restore on the archive, so both scripts are
    // made under the same options. "--file=-" sends the script to standard output, and pg_restore
    // then connects to no server.
    static const QStringList args = {QStringLiteral("--schema-only"), QStringLiteral("--no-owner"),
                                     QStringLiteral("--no-privileges"), QStringLiteral("--file=-")};
    return args;
}

// The archive's schema as SQL, as pg_dump writes the live one for compareDefinitions.
Result<QByteArray> archiveSchemaSql(const ConnSettings &s, const QString &file)
{
    auto archived = runTool("pg_restore", schemaOnlyArgs() + QStringList{file}, s, notABackup());
    if (!archived)
        return fault(ErrorKind::Validation, "backup.foreign", notABackup(), archived.error().detail);
    return archived->out;
}

Status compareDefinitions(const ConnSettings &s, const QByteArray &archived, const QString &schema)
{
    // The live database is dumped at this moment, schema only, with the same limit on the schema
    // that backupPostgres() uses.
    QStringList args = connectionArgs(s) + schemaOnlyArgs();
    if (!s.schema.isEmpty())
        args << QStringLiteral("--schema=") + schema;
    args << QStringLiteral("--dbname=") + s.database;
    auto live = runTool("pg_dump", args, s, QStringLiteral("No se pudo leer la base de datos"));
    if (!live)
        return live.error();
    const QSet<QString> theirs = statements(archived);
    const QSet<QString> ours = statements(live->out);
    // Both directions are checked: first a statement that only the backup has, then one that only
    // the live database has. The first difference found is quoted, cut to 300 characters.
    for (const QString &st : theirs)
        if (!ours.contains(st))
            return fault(ErrorKind::Validation, "backup.foreign", notABackup(),
                         QStringLiteral("define algo distinto que esta base de datos: ") + st.left(300));
    for (const QString &st : ours)
        if (!theirs.contains(st))
            return fault(ErrorKind::Validation, "backup.foreign", notABackup(),
                         QStringLiteral("le falta una definición de esta base de datos: ") + st.left(300));
    return {};
}

// Only the kinds of objects the program makes, in the connection's schema: what may be loaded into
// a database of its own to be brought up to date (nothing there may run: no function, trigger,
// rule or view).
Status ownKindsOnly(const QList<QByteArray> &contents, const QString &schema)
{
    // As in foreignEntry(), longer kinds stand before those they begin with. Here the names are
    // not looked up in the live database, because a backup of an older version may have other
    // tables.
    static const QStringList kinds = {QStringLiteral("TABLE DATA"),   QStringLiteral("SEQUENCE OWNED BY"),
                                      QStringLiteral("SEQUENCE SET"), QStringLiteral("FK CONSTRAINT"),
                                      QStringLiteral("TABLE"),        QStringLiteral("SEQUENCE"),
                                      QStringLiteral("INDEX"),        QStringLiteral("CONSTRAINT"),
                                      QStringLiteral("DEFAULT"),      QStringLiteral("SCHEMA"),
                                      QStringLiteral("COMMENT")};
    bool any = false;
    for (const QByteArray &line : contents) {
        if (line.trimmed().isEmpty() || line.startsWith(';'))
            continue;
        any = true;
        const QStringList words = QString::fromUtf8(line).simplified().split(QLatin1Char(' ')).mid(3);
        const QString entry = words.join(QLatin1Char(' '));
        QString kind;
        for (const QString &k : kinds)
            if (entry.startsWith(k + QLatin1Char(' '))) {
                kind = k;
                break;
            }
        const QStringList rest = entry.mid(kind.size()).simplified().split(QLatin1Char(' '));
        // Objects that live in no schema, such as the schema entry itself, carry "-" in that
        // place.
        const bool inSchema =
            !rest.isEmpty() && (rest.first() == schema || rest.first() == QLatin1String("-"));
        if (kind.isEmpty() || !inSchema)
            return fault(ErrorKind::Validation, "backup.foreign", notABackup(),
                         QStringLiteral("contiene un objeto que este sistema no crea: ") + entry);
    }
    // A table of contents holding only comment lines would pass the loop without a single check,
    // so an archive without entries is refused.
    if (!any)
        return fault(ErrorKind::Validation, "backup.foreign", notABackup(),
                     QStringLiteral("el respaldo está vacío"));
    return {};
}

Status validatePostgres(Db &db, const QString &file, const BackupRules &rules)
{
    // Goes from the coarse to the fine: a file that pg_restore cannot list fails before the
    // database is queried, then the entries are matched by name, then tables and columns, and last
    // the full definitions. The early steps give the operator a more exact reason than a differing
    // statement would.
    const auto &s = db.settings();
    auto contents = postgresContents(s, file);
    if (!contents)
        return contents.error();
    const QString schemaName = schemaOf(s);
    auto live = livePostgresSchema(db, schemaName);
    if (!live)
        return live.error();
    const auto foreign = [](const QString &detail) {
        return fault(ErrorKind::Validation, "backup.foreign", notABackup(), detail);
    };
    bool any = false;
    for (const auto &line : *contents) {
        if (line.trimmed().isEmpty() || line.startsWith(';'))
            continue;
        any = true;
        if (const auto entry = foreignEntry(line, *live, schemaName))
            return foreign(QStringLiteral("contiene un objeto que este sistema no crea: ") + *entry);
    }
    if (!any)
        return foreign(QStringLiteral("el respaldo está vacío"));
    // Read once and used twice, for the columns here and for the comparison of definitions at the
    // end.
    auto schemaSql = archiveSchemaSql(s, file);
    if (!schemaSql)
        return schemaSql.error();
    const QMap<QString, QStringList> columnMap = archiveColumns(*schemaSql, schemaName);
    const auto *columns = &columnMap;
    for (auto it = columns->cbegin(); it != columns->cend(); ++it) {
        if (!live->tables.contains(it.key()))
            return foreign(QStringLiteral("contiene la tabla ajena ") + it.key());
        if (live->tables.value(it.key()) != it.value())
            return foreign(QStringLiteral("la tabla %1 tiene otras columnas").arg(it.key()));
    }
    for (auto it = live->tables.cbegin(); it != live->tables.cend(); ++it)
        if (!columns->contains(it.key()))
            return foreign(QStringLiteral("falta la tabla ") + it.key());
    for (const auto &t : rules.requiredTables)
        if (!columns->contains(t.toUpper()))
            return foreign(QStringLiteral("falta la tabla ") + t);
    return compareDefinitions(s, *schemaSql, schemaName);
}

// The server's messages of a statement run on the program's connection outside the driver.
Error serverFault(const detail::Pq &api, PGconn *conn, PGresult *r, const QString &failure)
{
    // PQexec() can return no result at all, for instance when the connection is lost; the reason
    // is then on the connection. The SQLSTATE points into `r`, so this must be called before
    // PQclear(r).
    const QString reason = r ? QString::fromUtf8(api.PQresultErrorMessage(r)).trimmed()
                             : QString::fromUtf8(api.PQerrorMessage(conn)).trimmed();
    const char *state = r ? api.PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    return {ErrorKind::Database, state ? QString::fromLatin1(state) : QStringLiteral("backup.restore"),
            failure, reason};
}

// The statements of a restore script, run one batch at a time on the program's own connection, in
// the transaction it holds; the rows of each COPY go through the connection's COPY stream.
class ScriptRunner {
public:
    // Borrows the library table and the connection; both must outlive the runner, and it closes
    // neither. The caller must already have a transaction open on that connection.
    ScriptRunner(const detail::Pq &api, PGconn *conn, QString failure)
        : m_api(api), m_conn(conn), m_failure(std::move(failure))
    {
    }

    // Takes one line of the script without its line end. Inside a COPY the line is a row and is
    // not interpreted; outside it is SQL that waits in m_batch until a COPY begins or the script
    // ends. After an error the caller has to stop feeding lines.
    Status line(QByteArray text)
    {
        if (m_copying) {
            if (text == "\\.")
                return endCopy();
            m_rows += text + '\n';
            // Rows are sent in blocks of about a megabyte (1 << 20 = 1,048,576 bytes), which
            // avoids a call for each row and keeps a large table out of memory.
            return m_rows.size() >= (1 << 20) ? sendRows() : Status();
        }
        // A line outside a statement (blank lines and comments leave that as it is) may be one of
        // those the script's own client would take.
        const bool begins = !m_inStatement;
        if (begins && text.startsWith("\\")) {
            // The script's guard against meta-commands of a client that runs it by hand.
            if (text.startsWith("\\restrict ") || text.startsWith("\\unrestrict "))
                return {};
            return fault(ErrorKind::Database, "backup.restore", m_failure,
                         QStringLiteral("instrucción inesperada en el respaldo: ") +
                             QString::fromUtf8(text.left(80)));
        }
        if (begins && text.startsWith("COPY ") && text.endsWith(" FROM stdin;")) {
            // The statements collected so far must run first, as they may create the very table
            // that this COPY fills.
            if (auto s = flush(); !s)
                return s;
            PGresult *r = m_api.PQexec(m_conn, text.constData());
            const bool open = r && m_api.PQresultStatus(r) == PGRES_COPY_IN;
            // Built before the result is cleared, and used only if the server did not enter the
            // COPY state.
            const Error e = serverFault(m_api, m_conn, r, m_failure);
            m_api.PQclear(r);
            if (!open)
                return e;
            m_copying = true;
            return {};
        }
        // Tracks whether the next line starts a new statement. "CREATE TABLE t (" turns it on, "a
        // integer" keeps it on and ");" turns it off. It matters because a line inside a
        // multi-line text may begin with a backslash or "SET " and must go to the server
        // unaltered.
        if (const QByteArray trimmed = text.trimmed();
            !trimmed.isEmpty() && !(begins && trimmed.startsWith("--")))
            m_inStatement = !trimmed.endsWith(';');
        // The script's settings last as long as the transaction: the connection goes on with its own.
        if (begins && text.startsWith("SET ") && !text.startsWith("SET LOCAL "))
            text = "SET LOCAL " + text.mid(4);
        else if (begins && text.startsWith("SELECT pg_catalog.set_config(") && text.endsWith(", false);"))
            text = text.left(text.size() - 9) + ", true);";
        // The line end is put back: without it a "--" comment would swallow the statement after
        // it.
        m_batch += text + '\n';
        return {};
    }

    Status flush()
    {
        if (m_batch.trimmed().isEmpty()) {
            m_batch.clear();
            return {};
        }
        // The batch goes as one string of several statements; the server stops at the first that
        // fails and PQexec() returns that failure, otherwise the result of the last one.
        PGresult *r = m_api.PQexec(m_conn, m_batch.constData());
        m_batch.clear();
        const auto status = r ? m_api.PQresultStatus(r) : PGRES_FATAL_ERROR;
        // An empty query is what a batch of nothing but comments gives, and it counts as done.
        const bool done =
            status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK || status == PGRES_EMPTY_QUERY;
        const Error e = serverFault(m_api, m_conn, r, m_failure);
        m_api.PQclear(r);
        if (!done)
            return e;
        return {};
    }

    // True once the script is over means that the closing "\." of a table's rows did not arrive.
    bool copying() const { return m_copying; }

private:
    Status sendRows()
    {
        // PQputCopyData() answers 1 when the data was taken. With a null result, the error is read
        // from the connection.
        if (!m_rows.isEmpty() && m_api.PQputCopyData(m_conn, m_rows.constData(), int(m_rows.size())) != 1)
            return serverFault(m_api, m_conn, nullptr, m_failure);
        m_rows.clear();
        return {};
    }

    Status endCopy()
    {
        // Ends the COPY in the order libpq asks for: remaining rows, end marker, then results
        // until there are none. Skipping the last step would leave the connection busy and the
        // next statement would fail. The first error is kept, as later ones tend to follow from
        // it.
        m_copying = false;
        std::optional<Error> e;
        if (auto s = sendRows(); !s)
            e = s.error();
        // A text instead of null makes the server fail the COPY, so rows that were cut short are
        // not accepted as a complete table.
        if (m_api.PQputCopyEnd(m_conn, e ? "restauración fallida" : nullptr) != 1 && !e)
            e = serverFault(m_api, m_conn, nullptr, m_failure);
        while (PGresult *r = m_api.PQgetResult(m_conn)) {
            if (m_api.PQresultStatus(r) != PGRES_COMMAND_OK && !e)
                e = serverFault(m_api, m_conn, r, m_failure);
            m_api.PQclear(r);
        }
        if (e)
            return *e;
        return {};
    }

    const detail::Pq &m_api;
    PGconn *m_conn;
    QString m_failure;
    // SQL not yet sent.
    QByteArray m_batch;
    // Rows of the current COPY not yet sent.
    QByteArray m_rows;
    bool m_copying = false;
    bool m_inStatement = false;
};

// pg_restore only writes the archive out as SQL (it never connects); the program runs it on its own
// connection inside one transaction, which `beforeCommit` joins. A program killed or cut off at
// any point leaves the database as it was: the server rolls the transaction back with the session,
// and no other process is left to write.
Status restorePostgres(Db &db, const QString &file, const std::function<Status(Db &)> &beforeCommit)
{
    const QString failure = QStringLiteral("No se pudo restaurar la base de datos");
    const auto &s = db.settings();
    auto contents = postgresContents(s, file);
    if (!contents)
        return contents.error();
    // The schema itself stays: dropping it would fail (or take along) tables the backup lacks.
    QByteArray list;
    for (const auto &line : *contents) {
        // The fourth word is the object type. A leading ";" turns the line into a comment in
        // pg_restore's list format, so that entry is left out of the script.
        const auto words = line.simplified().split(' ');
        const bool schemaEntry = words.size() >= 4 && words.at(3) == "SCHEMA";
        list += (schemaEntry ? ";" : "") + line + '\n';
    }
    // pg_restore opens the list by name, so it must be flushed to disk before the tool starts, and
    // the object must live until the tool has ended, since it removes the file when destroyed.
    QTemporaryFile listFile(QDir::tempPath() + QStringLiteral("/telorina-restore-XXXXXX.list"));
    if (!listFile.open() || listFile.write(list) != list.size() || !listFile.flush())
        return fault(ErrorKind::Io, "backup.write", failure, listFile.errorString());
    // The connection, the library and the tool are all checked before the transaction begins.
    PGconn *conn = detail::pgHandle(db.handle());
    const Result<detail::Pq> &loaded = detail::pq();
    if (!conn || !loaded)
        return fault(ErrorKind::Connection, "backup.restore", failure, QStringLiteral("sin conexión"));
    const QString program = QStandardPaths::findExecutable(QStringLiteral("pg_restore"));
    if (program.isEmpty())
        return fault(ErrorKind::Internal, "backup.tool", failure,
                     QStringLiteral("no se encontró pg_restore (cliente de PostgreSQL)"));

    Transaction tx(db);
    if (!tx.begun())
        return tx.begun();
    // The script empties the search path; what joins the transaction afterwards works in the
    // connection's schema.
    auto path = db.scalar(QStringLiteral("SELECT current_setting('search_path')"));
    if (!path)
        return path.error();
    // Unlike runTool(), which returns output only at the end, this reads the script as it is
    // produced, so a large backup need not fit in memory.
    QProcess p;
    p.setProcessEnvironment(toolEnvironment(s, QProcessEnvironment::systemEnvironment()));
    // --clean writes a DROP for the objects of the backup before creating them, and --if-exists
    // keeps one that is missing from failing the script.
    p.start(program, {QStringLiteral("--clean"), QStringLiteral("--if-exists"), QStringLiteral("--no-owner"),
                      QStringLiteral("--no-privileges"), QStringLiteral("--use-list=") + listFile.fileName(),
                      QStringLiteral("--file=-"), file});
    if (!p.waitForStarted())
        return fault(ErrorKind::Internal, "backup.tool", failure,
                     QStringLiteral("pg_restore: ") + p.errorString());
    p.closeWriteChannel();
    p.setReadChannel(QProcess::StandardOutput);
    // Needed when the runner or the clock ends the restore while the tool is still writing.
    const auto stop = [&p] {
        p.kill();
        p.waitForFinished();
    };
    ScriptRunner runner(*loaded, conn, failure);
    QElapsedTimer since;
    since.start();
    // Runs the complete lines at hand, then leaves if the tool has ended, otherwise waits up to a
    // second for more. The order means that output can still be unread when the loop ends, which
    // the next part takes care of.
    for (;;) {
        while (p.canReadLine()) {
            QByteArray line = p.readLine();
            // Removes the line end that readLine() leaves on; the runner expects the line without
            // it.
            line.chop(1);
            if (auto st = runner.line(std::move(line)); !st) {
                stop();
                return st;
            }
        }
        if (p.state() == QProcess::NotRunning)
            break;
        if (!p.waitForReadyRead(1000) && since.elapsed() > kToolTimeoutMs) {
            stop();
            return fault(ErrorKind::Internal, "backup.tool", failure,
                         QStringLiteral("pg_restore: tiempo agotado"));
        }
    }
    // What the tool wrote as it ended.
    while (p.canReadLine()) {
        QByteArray line = p.readLine();
        line.chop(1);
        if (auto st = runner.line(std::move(line)); !st)
            return st;
    }
    // A last line without a line end, which canReadLine() does not report.
    if (const QByteArray rest = p.readAllStandardOutput(); !rest.isEmpty())
        if (auto st = runner.line(rest); !st)
            return st;
    // Checked after the lines were run, but before the commit: if the tool failed, its script may
    // be incomplete though each statement succeeded.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return fault(ErrorKind::Database, "backup.tool", failure,
                     QStringLiteral("pg_restore: ") +
                         QString::fromUtf8(p.readAllStandardError().trimmed().left(2000)));
    if (runner.copying())
        return fault(ErrorKind::Database, "backup.restore", failure,
                     QStringLiteral("el respaldo termina a mitad de los datos de una tabla"));
    // Runs what followed the last COPY, typically indexes and constraints. Without it those
    // statements would be lost silently.
    if (auto st = runner.flush(); !st)
        return st;
    // The third argument makes the setting local to the transaction, like the script's own
    // settings, so nothing is left on the connection afterwards.
    if (auto r = db.scalar(QStringLiteral("SELECT set_config('search_path', ?, true)"), {path->toString()});
        !r)
        return r.error();
    // Runs on the restored tables inside the same transaction: its writes and the backup's data
    // are committed together below, and its failure prevents the commit.
    if (beforeCommit)
        if (auto st = beforeCommit(db); !st)
            return st;
    return tx.commit();
}

} // namespace

// Builds a tool's environment from the one given. The password travels here and not in the
// arguments. Inherited settings that could point the tool to other credentials or certificates,
// PGPASSFILE and PGSSLROOTCERT, are removed first.
QProcessEnvironment toolEnvironment(const ConnSettings &s, QProcessEnvironment env)
{
    env.remove(QStringLiteral("PGPASSFILE"));
    if (!s.password.isEmpty())
        env.insert(QStringLiteral("PGPASSWORD"), s.password);
    // At least one second, because libpq takes 0 as waiting without limit.
    env.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QString::number(qMax(1, s.connectTimeoutSeconds)));
    // The connection's own TLS choice, as the program's connection makes it; never on the command line.
    env.insert(QStringLiteral("PGSSLMODE"), sslModeName(s.sslMode));
    env.remove(QStringLiteral("PGSSLROOTCERT"));
    if (s.sslMode == SslMode::VerifyFull)
        env.insert(QStringLiteral("PGSSLROOTCERT"), s.sslRootCert);
    // Untranslated messages: backupPostgres() recognizes its progress lines by their English text.
    env.insert(QStringLiteral("LC_MESSAGES"), QStringLiteral("C"));
    return env;
}

// The comparison ignores case, so a name that already ends in the suffix in capitals does not get
// a second one.
QString withBackupSuffix(const QString &path)
{
    const QString suffix = QString::fromLatin1(kBackupSuffix);
    return path.endsWith(suffix, Qt::CaseInsensitive) ? path : path + suffix;
}

Status backup(Db &db, const QString &destination, Progress *progress)
{
    if (destination.isEmpty())
        return fault(ErrorKind::Validation, "backup.path",
                     QStringLiteral("No se indicó el archivo del respaldo"));
    return db.engine() == Engine::SQLite ? backupSqlite(db, destination, progress)
                                         : backupPostgres(db, destination, progress);
}

// A file that is missing or cannot be read is told as such here; further on it would be reported
// as not being a backup.
Status validateBackup(Db &db, const QString &file, const BackupRules &rules)
{
    const QFileInfo fi(file);
    if (!fi.isFile() || !fi.isReadable())
        return fault(ErrorKind::Io, "backup.read", QStringLiteral("No se pudo leer el respaldo"), file);
    return db.engine() == Engine::SQLite ? validateSqlite(db, file, rules)
                                         : validatePostgres(db, file, rules);
}

namespace {

// Accepts ASCII letters, digits and "_": "cliente_1" passes, while "año", "a b" and an empty name
// do not. It guards names that are put into SQL as text, where no parameter can be bound.
bool plainIdentifier(const QString &name)
{
    if (name.isEmpty())
        return false;
    for (const QChar c : name)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'_')
            return false;
    return true;
}

// One field of a COPY row as pg_dump writes it.
QString copyField(const QByteArray &raw)
{
    // Undoes the escapes of COPY's text format: a backslash and "t" become a tab, two backslashes
    // become one. A lone backslash at the end is kept. The mark for NULL, "\N", has to be
    // recognized by the caller beforehand, as here it would become a plain "N".
    QByteArray out;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const char c = raw.at(i);
        if (c != '\\' || i + 1 == raw.size()) {
            out += c;
            continue;
        }
        const char n = raw.at(++i);
        switch (n) {
        case 't': out += '\t'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'v': out += '\v'; break;
        default: out += n; break;
        }
    }
    return QString::fromUtf8(out);
}

} // namespace

Result<QList<QStringList>> backupRows(Db &db, const QString &file, const QString &table,
                                      const QStringList &columns)
{
    const QString failure = QStringLiteral("No se pudo leer el respaldo");
    // The names go into the SELECT as text and the table's name into the tool's arguments, so all
    // are checked before either engine is used.
    for (const QString &name : QStringList{table} + columns)
        if (!plainIdentifier(name))
            return fault(ErrorKind::Internal, "backup.identifier", failure, name);
    QList<QStringList> rows;
    // Reads the SQLite file directly, without touching the live database. A column the table lacks
    // fails the query here, while in a PostgreSQL archive it gives null strings.
    if (db.engine() == Engine::SQLite) {
        SqliteFile in;
        if (sqlite3_open_v2(QFile::encodeName(file).constData(), &in.handle, SQLITE_OPEN_READONLY, nullptr) !=
            SQLITE_OK)
            return fault(ErrorKind::Io, "backup.read", failure, sqliteMessage(in.handle));
        const QByteArray sql =
            QStringLiteral("SELECT %1 FROM %2").arg(columns.join(QLatin1Char(',')), table).toUtf8();
        Statement q;
        if (sqlite3_prepare_v2(in.handle, sql.constData(), -1, &q.stmt, nullptr) != SQLITE_OK)
            return fault(ErrorKind::Io, "backup.read", failure, sqliteMessage(in.handle));
        int rc = SQLITE_ROW;
        while ((rc = sqlite3_step(q.stmt)) == SQLITE_ROW) {
            QStringList row;
            for (int i = 0; i < columns.size(); ++i)
                row << columnText(q.stmt, i);
            rows << row;
        }
        if (rc != SQLITE_DONE)
            return fault(ErrorKind::Io, "backup.read", failure, sqliteMessage(in.handle));
        return rows;
    }
    const auto &s = db.settings();
    // The name is put in lower case because PostgreSQL stores unquoted names that way and --table
    // compares exactly.
    auto data = runTool("pg_restore",
                        {QStringLiteral("--data-only"), QStringLiteral("--table=") + table.toLower(),
                         QStringLiteral("--file=-"), file},
                        s, failure);
    if (!data)
        return data.error();
    QList<int> wanted;
    bool inCopy = false;
    for (const QByteArray &line : data->out.split('\n')) {
        if (!inCopy) {
            if (!line.startsWith("COPY "))
                continue;
            // The heading names the columns in the archive's order: "COPY public.clientes (nombre,
            // id) FROM stdin;".
            const qsizetype open = line.indexOf('(');
            const qsizetype close = line.indexOf(')', open);
            if (open < 0 || close < 0)
                continue;
            QStringList names;
            for (const QByteArray &n : line.mid(open + 1, close - open - 1).split(','))
                names << QString::fromUtf8(n.trimmed()).remove(QLatin1Char('"')).toUpper();
            // Position of each requested column in the rows. With that heading, a request for ID
            // and NOMBRE gives 1 and 0; a column not found gives -1. It is worked out anew for
            // each COPY.
            wanted.clear();
            for (const QString &c : columns)
                wanted << names.indexOf(c.toUpper());
            inCopy = true;
            continue;
        }
        if (line == "\\.") {
            inCopy = false;
            continue;
        }
        // Split before the escapes are undone: a tab inside a value is written as an escape, so a
        // real tab always separates fields. The same goes for "\N", compared raw so that a text of
        // backslash and N, written with two backslashes, is not taken for NULL.
        const QList<QByteArray> fields = line.split('\t');
        QStringList row;
        for (const int i : wanted)
            row << (i >= 0 && i < fields.size() && fields.at(i) != "\\N" ? copyField(fields.at(i))
                                                                         : QString());
        rows << row;
    }
    return rows;
}

// The order matters: the checkpoint first moves the log's pages into the main file, then the
// journal mode is changed so that no log is needed beside it. Must be called with no transaction
// open. For PostgreSQL there is nothing to do and it succeeds.
Status makeSelfContained(Db &db)
{
    if (db.engine() != Engine::SQLite)
        return {};
    for (const char *sql : {"PRAGMA wal_checkpoint(TRUNCATE)", "PRAGMA journal_mode=DELETE"})
        if (auto r = db.query(QString::fromLatin1(sql)); !r)
            return r.error();
    return {};
}

// The check for an archive of an older version, whose tables need not match the live ones.
// ScratchDatabase::create() loads the file as it is given, so this belongs before it.
Status inspectPostgresArchive(Db &db, const QString &file)
{
    const QFileInfo fi(file);
    if (!fi.isFile() || !fi.isReadable())
        return fault(ErrorKind::Io, "backup.read", QStringLiteral("No se pudo leer el respaldo"), file);
    auto contents = postgresContents(db.settings(), file);
    if (!contents)
        return contents.error();
    return ownKindsOnly(*contents, schemaOf(db.settings()));
}

// Finds the comment on the connection's schema in the archive's SQL, without restoring anything.
// An archive without one gives an empty string, not an error.
Result<QString> archiveSchemaComment(Db &db, const QString &file)
{
    const auto &s = db.settings();
    auto sql = archiveSchemaSql(s, file);
    if (!sql)
        return sql.error();
    const QString schema = schemaOf(s);
    const QLatin1String head("COMMENT ON SCHEMA ");
    for (const QByteArray &raw : sql->split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (!line.startsWith(head))
            continue;
        QStringView rest;
        if (identifier(QStringView(line).mid(head.size()), &rest) != schema)
            continue;
        const QStringView value = rest.trimmed();
        // `IS 'it''s';` has 11 characters; taking off the 4 of "IS '" and the 2 of "';" leaves
        // it''s, and halving the doubled quote gives it's. A comment of another form, such as one
        // over several lines, reads as empty.
        if (!value.startsWith(QLatin1String("IS '")) || !value.endsWith(QLatin1String("';")))
            return QString();
        return value.mid(4, value.size() - 6).toString().replace(QStringLiteral("''"), QStringLiteral("'"));
    }
    return QString();
}

namespace {

// The lock a restore holds on its scratch database, keyed by the database's name, in the live
// database (advisory locks are kept per database): a held one is a restore still running.
const QString kScratchLock = QStringLiteral("telorina.restaura");

// "telorina_restaura_" and a tag of the live database: scratch databases of restores of another
// database on the same server are never taken for this one's.
QString scratchPrefix(const ConnSettings &s)
{
    // The hash turns a name of arbitrary length and characters into eight hexadecimal digits, so
    // the result passes plainIdentifier() and leaves room for the time and process number within
    // PostgreSQL's 63 bytes.
    const QByteArray tag = QCryptographicHash::hash(s.database.toUtf8(), QCryptographicHash::Sha256).toHex();
    return QStringLiteral("telorina_restaura_") + QString::fromLatin1(tag.left(8)) + QLatin1Char('_');
}

bool lacksCreateDatabase(const Error &e)
{
    // 42501 is PostgreSQL's code for insufficient privilege. The message is searched as well, for
    // an error that arrives without that code.
    return e.code == QLatin1String("42501") ||
           e.detail.contains(QLatin1String("permission denied to create database"), Qt::CaseInsensitive);
}

} // namespace

Result<std::unique_ptr<ScratchDatabase>> ScratchDatabase::create(Db &db, const QString &file)
{
    // Lock, database, load, in that order. CREATE DATABASE cannot run inside a transaction, so
    // `db` must not have one open.
    const QString failure = QStringLiteral("No se pudo preparar el respaldo para ponerlo al día");
    if (db.engine() != Engine::PostgreSQL)
        return fault(ErrorKind::Internal, "backup.scratch", failure, QStringLiteral("solo PostgreSQL"));
    // A name of the program's own making: letters, digits and "_" only.
    const QString name = scratchPrefix(db.settings()) +
                         QString::number(QDateTime::currentMSecsSinceEpoch(), 16) +
                         QString::number(QCoreApplication::applicationPid(), 16);
    // Held before the database exists, so that no cleanup takes it for a dead restore's.
    if (auto r = db.scalar(QStringLiteral("SELECT pg_advisory_lock(hashtext(?), hashtext(?))"),
                           {kScratchLock, name});
        !r) {
        // The server's code and detail are kept; only the text shown to the operator is replaced.
        Error e = r.error();
        e.message = failure;
        return e;
    }
    // Made before the database exists, so that from here on its destructor cleans up on each early
    // return: it drops what was created, if anything, and releases the lock.
    std::unique_ptr<ScratchDatabase> out(new ScratchDatabase(db, name));
    if (auto r = db.exec(QStringLiteral("CREATE DATABASE \"%1\"").arg(name)); !r) {
        Error e = r.error();
        // Told apart from other failures, with a code of its own, because the operator can have it
        // solved by the server's administrator.
        if (lacksCreateDatabase(e))
            return Error{ErrorKind::Validation, QString::fromLatin1(kNoCreateDatabase),
                         QStringLiteral(
                             "El respaldo es de una versión anterior del programa. Para ponerlo al día antes "
                             "de restaurarlo se crea aparte una base de datos de trabajo, y el usuario %1 "
                             "del servidor no tiene permiso de crear bases de datos (permission denied to "
                             "create database). Pida al administrador del servidor PostgreSQL que le dé "
                             "ese permiso (CREATEDB) o restaure con un usuario que lo tenga. No se "
                             "restauró nada.")
                             .arg(db.settings().user),
                         e.detail};
        e.message = failure;
        return e;
    }
    // Here pg_restore does connect, to the new database and not the live one. --single-transaction
    // together with --exit-on-error means that the load is either complete or reported as failed.
    QStringList args = connectionArgs(out->m_settings);
    args << QStringLiteral("--single-transaction") << QStringLiteral("--exit-on-error")
         << QStringLiteral("--no-owner") << QStringLiteral("--no-privileges")
         << QStringLiteral("--dbname=") + name << file;
    if (auto r = runTool("pg_restore", args, out->m_settings, failure); !r)
        return r.error();
    return out;
}

// Keeps the live connection's settings and changes just the database's name, so host, user and TLS
// choice stay the same.
ScratchDatabase::ScratchDatabase(Db &live, const QString &name) : m_live(live), m_settings(live.settings())
{
    m_settings.database = name;
}

// Dropped through the live connection, as PostgreSQL does not drop the database a session is
// connected to. Connections opened to the scratch database must be closed by then, or the server
// refuses. A failure can only be logged here; dropLeftoverScratchDatabases() can remove the
// database later. The lock is released after the drop, so no cleanup steps in between.
ScratchDatabase::~ScratchDatabase()
{
    if (auto r = m_live.exec(QStringLiteral("DROP DATABASE IF EXISTS \"%1\"").arg(m_settings.database)); !r)
        qWarning("%s", qUtf8Printable(r.error().text()));
    (void)m_live.scalar(QStringLiteral("SELECT pg_advisory_unlock(hashtext(?), hashtext(?))"),
                        {kScratchLock, m_settings.database});
}

Result<QStringList> dropLeftoverScratchDatabases(Db &db)
{
    if (db.engine() != Engine::PostgreSQL)
        return QStringList();
    const QString prefix = scratchPrefix(db.settings());
    // In LIKE each "_" of the prefix matches any character, so the list may include names that are
    // not ours; the exact test with startsWith() sorts them out.
    auto names = db.query(QStringLiteral("SELECT datname AS nombre FROM pg_database WHERE datname LIKE ? "
                                         "ORDER BY datname"),
                          {QString(prefix + QLatin1Char('%'))});
    if (!names)
        return names.error();
    QStringList dropped;
    for (const auto &row : *names) {
        const QString name = row.text(QStringLiteral("nombre"));
        // Only names of the program's own making go into the statement.
        if (!name.startsWith(prefix) || !plainIdentifier(name))
            continue;
        // Does not wait: false means that another session holds the lock. A session is granted a
        // lock it already holds, so do not call this while a ScratchDatabase made on the same
        // connection is alive.
        auto mine = db.scalar(QStringLiteral("SELECT pg_try_advisory_lock(hashtext(?), hashtext(?))"),
                              {kScratchLock, name});
        if (!mine)
            return mine.error();
        if (!mine->toBool())
            continue; // a restore still running, at this workstation or another
        // The outcome is kept until after the unlock, so that a failed drop does not leave the
        // lock held on this connection.
        auto r = db.exec(QStringLiteral("DROP DATABASE IF EXISTS \"%1\"").arg(name));
        (void)db.scalar(QStringLiteral("SELECT pg_advisory_unlock(hashtext(?), hashtext(?))"),
                        {kScratchLock, name});
        if (!r)
            return r.error();
        dropped << name;
    }
    return dropped;
}

// Checks a backup that may be older than the program and gives its version, so the caller knows
// from where to bring it up to date. Columns and indexes are not compared, since an older layout
// may differ; soundness, required tables, the mark and foreign objects are.
Result<int> inspectSqliteBackup(const QString &file, const BackupRules &rules, int newestVersion)
{
    const QFileInfo fi(file);
    if (!fi.isFile() || !fi.isReadable())
        return fault(ErrorKind::Io, "backup.read", QStringLiteral("No se pudo leer el respaldo"), file);
    SqliteFile in;
    if (auto s = openSqliteBackup(file, rules.requiredTables, in); !s)
        return s.error();
    auto schema = readSqliteSchema(in.handle);
    if (!schema)
        return schema.error();
    // A mark of 0 in the file is accepted here, while compareSqlite() demands the exact mark once
    // the file is to be restored.
    if (schema->applicationId != 0 && rules.applicationId != 0 &&
        schema->applicationId != rules.applicationId)
        return fault(
            ErrorKind::Validation, "backup.foreign", notABackup(),
            QStringLiteral("no lo hizo este sistema (application_id %1)").arg(schema->applicationId));
    // Nothing of a file that is not ours may run while it is brought up to date.
    if (!schema->others.isEmpty())
        return fault(ErrorKind::Validation, "backup.foreign", notABackup(),
                     QStringLiteral("contiene objetos que este sistema no crea: ") +
                         schema->others.join(QStringLiteral(", ")));
    // Versions from 0 to `newestVersion` pass: with 12 as the newest, 9 returns 9 and 13 is
    // refused. That bound also makes the conversion to int below lose nothing.
    if (schema->userVersion > newestVersion || schema->userVersion < 0)
        return fault(ErrorKind::Validation, "backup.version",
                     QStringLiteral("El respaldo es de una versión más nueva del programa; actualice el "
                                    "programa antes de restaurarlo"),
                     QStringLiteral("versión %1; este programa llega a la %2")
                         .arg(schema->userVersion)
                         .arg(newestVersion));
    return int(schema->userVersion);
}

// Gives the layout as text, one object a line, such as "TABLE CLIENTES (ID INTEGER, NOMBRE TEXT)".
// The maps are ordered by name and the columns were sorted on reading, so for tables and indexes
// the same layout gives the same text whatever the order of creation.
Result<QString> describeSqliteLayout(Db &db)
{
    sqlite3 *h = liveHandle(db);
    if (!h)
        return fault(ErrorKind::Internal, "backup.sqlite", QStringLiteral("No se pudo leer la base de datos"),
                     QStringLiteral("sin conexión SQLite"));
    auto schema = readSqliteSchema(h);
    if (!schema)
        return schema.error();
    QStringList out;
    for (auto it = schema->tables.cbegin(); it != schema->tables.cend(); ++it)
        out << QStringLiteral("TABLE ") + it.key() + QStringLiteral(" (") +
                   it.value().join(QStringLiteral(", ")) + QLatin1Char(')');
    for (auto it = schema->indexes.cbegin(); it != schema->indexes.cend(); ++it)
        out << QStringLiteral("INDEX ") + it.key() + QStringLiteral(": ") + it.value();
    out << schema->others;
    return out.join(QLatin1Char('\n'));
}

Status restore(Db &db, const QString &file, const BackupRules &rules,
               const std::function<Status(Db &)> &beforeCommit)
{
    // Validation is part of the restore and not left to the caller: nothing is written to the live
    // database before the file has been compared with it. As that comparison demands the same
    // layout, an older backup has to be brought up to date before it comes here.
    if (auto s = validateBackup(db, file, rules); !s)
        return s;
    return db.engine() == Engine::SQLite ? restoreSqlite(db, file, beforeCommit)
                                         : restorePostgres(db, file, beforeCommit);
}

} // namespace platform::db
