#include "platform/db/Backup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <QSqlDriver>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QThread>

#include <sqlite3.h>

#include <cstdio>

namespace platform::db {

namespace {

constexpr int kToolTimeoutMs = 30 * 60 * 1000;

Error fault(ErrorKind kind, const char *code, const QString &message, const QString &detail = {})
{
    return {kind, QString::fromLatin1(code), message, detail};
}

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
    const QFileInfo fi(destination);
    if (!QDir().mkpath(fi.absolutePath()))
        return fault(ErrorKind::Io, "backup.folder",
                     QStringLiteral("No se pudo crear la carpeta del respaldo"), fi.absolutePath());
    QTemporaryFile tmp(fi.absoluteFilePath() + QStringLiteral(".XXXXXX.tmp"));
    tmp.setAutoRemove(false);
    if (!tmp.open())
        return fault(ErrorKind::Io, "backup.write", QStringLiteral("No se pudo escribir el respaldo"),
                     tmp.errorString());
    const QString name = tmp.fileName();
    tmp.close();
    QFile::setPermissions(name, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return name;
}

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
    const QVariant v = db.handle().driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(v.constData());
}

struct SqliteFile {
    sqlite3 *handle = nullptr;
    ~SqliteFile()
    {
        if (handle)
            sqlite3_close(handle);
    }
};

QString sqliteMessage(sqlite3 *h)
{
    return h ? QString::fromUtf8(sqlite3_errmsg(h)) : QStringLiteral("sin memoria");
}

// Page by page from one database to another. Busy pages (another connection writing) are
// retried for a while rather than failing at once.
Status copySqlite(sqlite3 *from, sqlite3 *to, const QString &failure)
{
    sqlite3_backup *b = sqlite3_backup_init(to, "main", from, "main");
    if (!b)
        return fault(ErrorKind::Database, "backup.sqlite", failure, sqliteMessage(to));
    int rc = SQLITE_OK;
    for (int attempt = 0; attempt < 200; ++attempt) {
        rc = sqlite3_backup_step(b, -1);
        if (rc != SQLITE_BUSY && rc != SQLITE_LOCKED)
            break;
        QThread::msleep(50);
    }
    sqlite3_backup_finish(b);
    if (rc != SQLITE_DONE)
        return fault(ErrorKind::Database, "backup.sqlite", failure,
                     QString::fromUtf8(sqlite3_errstr(rc)) + QStringLiteral(": ") + sqliteMessage(to));
    return {};
}

Status exec(sqlite3 *h, const char *sql, const QString &failure)
{
    char *err = nullptr;
    if (sqlite3_exec(h, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        const QString detail = err ? QString::fromUtf8(err) : sqliteMessage(h);
        sqlite3_free(err);
        return fault(ErrorKind::Database, "backup.sqlite", failure, detail);
    }
    return {};
}

Status backupSqlite(Db &db, const QString &destination)
{
    const QString failure = QStringLiteral("No se pudo generar el respaldo");
    sqlite3 *live = liveHandle(db);
    if (!live)
        return fault(ErrorKind::Internal, "backup.sqlite", failure, QStringLiteral("sin conexión SQLite"));
    auto tmp = temporaryBeside(destination);
    if (!tmp)
        return tmp.error();
    Status done = [&]() -> Status {
        SqliteFile out;
        if (sqlite3_open_v2(QFile::encodeName(*tmp).constData(), &out.handle,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
            return fault(ErrorKind::Io, "backup.write", failure, sqliteMessage(out.handle));
        if (auto s = copySqlite(live, out.handle, failure); !s)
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

Status validateSqlite(const QString &file, const QStringList &requiredTables)
{
    SqliteFile in;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &in.handle, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK)
        return fault(ErrorKind::Validation, "backup.foreign", notABackup(), sqliteMessage(in.handle));
    QStringList found;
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
    if (check != QStringList{QStringLiteral("ok")})
        return fault(ErrorKind::Validation, "backup.damaged", QStringLiteral("El respaldo está dañado"),
                     check.join(QLatin1Char(' ')));
    if (sqlite3_exec(in.handle, "SELECT name FROM sqlite_master WHERE type = 'table'", collect, &found,
                     &err) != SQLITE_OK) {
        const QString detail = err ? QString::fromUtf8(err) : sqliteMessage(in.handle);
        sqlite3_free(err);
        return fault(ErrorKind::Validation, "backup.foreign", notABackup(), detail);
    }
    QSet<QString> tables;
    for (const auto &t : found)
        tables.insert(t.toUpper());
    for (const auto &t : requiredTables)
        if (!tables.contains(t.toUpper()))
            return fault(ErrorKind::Validation, "backup.foreign", notABackup(),
                         QStringLiteral("falta la tabla ") + t);
    return {};
}

Status restoreSqlite(Db &db, const QString &file)
{
    const QString failure = QStringLiteral("No se pudo restaurar la base de datos");
    sqlite3 *live = liveHandle(db);
    if (!live)
        return fault(ErrorKind::Internal, "backup.sqlite", failure, QStringLiteral("sin conexión SQLite"));
    SqliteFile in;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &in.handle, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK)
        return fault(ErrorKind::Io, "backup.read", failure, sqliteMessage(in.handle));
    return copySqlite(in.handle, live, failure);
}

// ---- PostgreSQL ---------------------------------------------------------------------------

struct ToolOutput {
    QByteArray out;
};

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

Result<ToolOutput> runTool(const char *tool, const QStringList &args, const ConnSettings &s,
                           const QString &failure)
{
    const QString name = QString::fromLatin1(tool);
    const QString program = QStandardPaths::findExecutable(name);
    if (program.isEmpty())
        return fault(ErrorKind::Internal, "backup.tool", failure,
                     QStringLiteral("no se encontró %1 (cliente de PostgreSQL)").arg(name));
    QProcess p;
    auto env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("PGPASSFILE"));
    if (!s.password.isEmpty())
        env.insert(QStringLiteral("PGPASSWORD"), s.password);
    env.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QString::number(qMax(1, s.connectTimeoutSeconds)));
    env.insert(QStringLiteral("LC_MESSAGES"), QStringLiteral("C"));
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForStarted())
        return fault(ErrorKind::Internal, "backup.tool", failure,
                     name + QStringLiteral(": ") + p.errorString());
    p.closeWriteChannel();
    if (!p.waitForFinished(kToolTimeoutMs)) {
        p.kill();
        p.waitForFinished();
        return fault(ErrorKind::Internal, "backup.tool", failure, name + QStringLiteral(": tiempo agotado"));
    }
    const QByteArray err = p.readAllStandardError().trimmed();
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return fault(ErrorKind::Database, "backup.tool", failure,
                     name + QStringLiteral(": ") + QString::fromUtf8(err.left(2000)));
    return ToolOutput{p.readAllStandardOutput()};
}

QString schemaOf(const ConnSettings &s)
{
    return s.schema.isEmpty() ? QStringLiteral("public") : s.schema;
}

Status backupPostgres(Db &db, const QString &destination)
{
    const QString failure = QStringLiteral("No se pudo generar el respaldo");
    const auto &s = db.settings();
    auto tmp = temporaryBeside(destination);
    if (!tmp)
        return tmp.error();
    QStringList args = connectionArgs(s);
    args << QStringLiteral("--format=custom") << QStringLiteral("--no-owner")
         << QStringLiteral("--no-privileges") << QStringLiteral("--file=") + *tmp;
    if (!s.schema.isEmpty())
        args << QStringLiteral("--schema=") + s.schema;
    args << QStringLiteral("--dbname=") + s.database;
    if (auto r = runTool("pg_dump", args, s, failure); !r) {
        QFile::remove(*tmp);
        return r.error();
    }
    return replaceWith(*tmp, destination);
}

// The archive's table of contents, one entry a line: "id; oid oid TYPE schema name owner".
Result<QList<QByteArray>> postgresContents(const ConnSettings &s, const QString &file)
{
    auto r = runTool("pg_restore", {QStringLiteral("--list"), file}, s, notABackup());
    if (!r)
        return Error{ErrorKind::Validation, QStringLiteral("backup.foreign"), notABackup(), r.error().detail};
    return r->out.split('\n');
}

Status validatePostgres(const ConnSettings &s, const QString &file, const QStringList &requiredTables)
{
    auto contents = postgresContents(s, file);
    if (!contents)
        return contents.error();
    const QByteArray schema = schemaOf(s).toUtf8();
    QSet<QString> tables;
    for (const auto &line : *contents) {
        if (line.startsWith(';'))
            continue;
        const auto words = line.simplified().split(' ');
        if (words.size() >= 6 && words.at(3) == "TABLE" && words.at(4) == schema)
            tables.insert(QString::fromUtf8(words.at(5)).toUpper());
    }
    for (const auto &t : requiredTables)
        if (!tables.contains(t.toUpper()))
            return fault(ErrorKind::Validation, "backup.foreign", notABackup(),
                         QStringLiteral("falta la tabla ") + t);
    return {};
}

Status restorePostgres(Db &db, const QString &file)
{
    const QString failure = QStringLiteral("No se pudo restaurar la base de datos");
    const auto &s = db.settings();
    auto contents = postgresContents(s, file);
    if (!contents)
        return contents.error();
    // The schema itself stays: dropping it would fail (or take along) tables the backup lacks.
    QByteArray list;
    for (const auto &line : *contents) {
        const auto words = line.simplified().split(' ');
        const bool schemaEntry = words.size() >= 4 && words.at(3) == "SCHEMA";
        list += (schemaEntry ? ";" : "") + line + '\n';
    }
    QTemporaryFile listFile(QDir::tempPath() + QStringLiteral("/telorina-restore-XXXXXX.list"));
    if (!listFile.open() || listFile.write(list) != list.size() || !listFile.flush())
        return fault(ErrorKind::Io, "backup.write", failure, listFile.errorString());
    QStringList args = connectionArgs(s);
    args << QStringLiteral("--clean") << QStringLiteral("--if-exists")
         << QStringLiteral("--single-transaction") << QStringLiteral("--exit-on-error")
         << QStringLiteral("--no-owner") << QStringLiteral("--no-privileges")
         << QStringLiteral("--use-list=") + listFile.fileName() << QStringLiteral("--dbname=") + s.database
         << file;
    if (auto r = runTool("pg_restore", args, s, failure); !r)
        return r.error();
    return {};
}

} // namespace

QString withBackupSuffix(const QString &path)
{
    const QString suffix = QString::fromLatin1(kBackupSuffix);
    return path.endsWith(suffix, Qt::CaseInsensitive) ? path : path + suffix;
}

Status backup(Db &db, const QString &destination)
{
    if (destination.isEmpty())
        return fault(ErrorKind::Validation, "backup.path",
                     QStringLiteral("No se indicó el archivo del respaldo"));
    return db.engine() == Engine::SQLite ? backupSqlite(db, destination) : backupPostgres(db, destination);
}

Status validateBackup(const Db &db, const QString &file, const QStringList &requiredTables)
{
    const QFileInfo fi(file);
    if (!fi.isFile() || !fi.isReadable())
        return fault(ErrorKind::Io, "backup.read", QStringLiteral("No se pudo leer el respaldo"), file);
    return db.engine() == Engine::SQLite ? validateSqlite(file, requiredTables)
                                         : validatePostgres(db.settings(), file, requiredTables);
}

Status restore(Db &db, const QString &file, const QStringList &requiredTables)
{
    if (auto s = validateBackup(db, file, requiredTables); !s)
        return s;
    return db.engine() == Engine::SQLite ? restoreSqlite(db, file) : restorePostgres(db, file);
}

} // namespace platform::db
