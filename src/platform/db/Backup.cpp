#include "platform/db/Backup.h"

#include <QDir>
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
#include <optional>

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

// A database's objects as a restore compares them.
struct SqliteSchema {
    qint64 applicationId = 0;
    qint64 userVersion = 0;
    QMap<QString, QStringList> tables; // upper-case name -> "NAME TYPE" of each column, in order
    QMap<QString, QString> indexes;    // upper-case name -> its definition, blanks folded
    QStringList others;                // triggers and views, "trigger NAME"
};

struct Statement {
    sqlite3_stmt *stmt = nullptr;
    ~Statement() { sqlite3_finalize(stmt); }
};

QString columnText(sqlite3_stmt *s, int i)
{
    const auto *t = sqlite3_column_text(s, i);
    return t ? QString::fromUtf8(reinterpret_cast<const char *>(t)) : QString();
}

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
            out.indexes.insert(name.toUpper(), columnText(objects.stmt, 2).simplified().toUpper());
        } else {
            out.others << type + QLatin1Char(' ') + name;
        }
    }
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
    if (rules.applicationId != 0 && backup.applicationId != rules.applicationId)
        return foreign(
            QStringLiteral("no lo hizo este sistema (application_id %1)").arg(backup.applicationId));
    if (backup.userVersion != live.userVersion)
        return fault(ErrorKind::Validation, "backup.version",
                     QStringLiteral("El respaldo es de otra versión de la base de datos de este sistema"),
                     QStringLiteral("versión %1; la base de datos está en la versión %2")
                         .arg(backup.userVersion)
                         .arg(live.userVersion));
    if (!backup.others.isEmpty())
        return foreign(QStringLiteral("contiene objetos que este sistema no crea: ") +
                       backup.others.join(QStringLiteral(", ")));
    for (auto it = backup.tables.cbegin(); it != backup.tables.cend(); ++it) {
        if (!live.tables.contains(it.key()))
            return foreign(QStringLiteral("contiene la tabla ajena ") + it.key());
        if (live.tables.value(it.key()) != it.value())
            return foreign(QStringLiteral("la tabla %1 tiene otras columnas").arg(it.key()));
    }
    for (auto it = live.tables.cbegin(); it != live.tables.cend(); ++it)
        if (!backup.tables.contains(it.key()))
            return foreign(QStringLiteral("falta la tabla ") + it.key());
    for (auto it = backup.indexes.cbegin(); it != backup.indexes.cend(); ++it)
        if (live.indexes.value(it.key()) != it.value())
            return foreign(QStringLiteral("contiene el índice ajeno ") + it.key());
    return {};
}

Status validateSqlite(Db &db, const QString &file, const BackupRules &rules)
{
    const QStringList &requiredTables = rules.requiredTables;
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

// The live schema's objects by kind, upper-case: tables with their columns, sequences, indexes,
// constraints.
struct PostgresSchema {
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
        if (out.tables.contains(table))
            out.tables[table] << r.text(QStringLiteral("columna")).toUpper();
    }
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

// An identifier as pg_dump writes it, quoted or not, without its quotes; `rest` keeps what follows.
QString identifier(QStringView text, QStringView *rest)
{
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
    return out;
}

// The columns of each table the archive creates, upper-case and sorted, from its schema as SQL.
Result<QMap<QString, QStringList>> archiveColumns(const ConnSettings &s, const QString &file,
                                                  const QString &schema)
{
    auto sql = runTool("pg_restore", {QStringLiteral("--schema-only"), QStringLiteral("--file=-"), file}, s,
                       notABackup());
    if (!sql)
        return Error{ErrorKind::Validation, QStringLiteral("backup.foreign"), notABackup(),
                     sql.error().detail};
    QMap<QString, QStringList> out;
    QString current;
    for (const QByteArray &raw : sql->out.split('\n')) {
        const QString line = QString::fromUtf8(raw);
        if (current.isEmpty()) {
            QString head = line;
            if (!head.startsWith(QLatin1String("CREATE TABLE ")) || !head.endsWith(QLatin1String(" (")))
                continue;
            head = head.mid(13, head.size() - 15);
            if (head.startsWith(schema + QLatin1Char('.')))
                head = head.mid(schema.size() + 1);
            QStringView rest;
            current = identifier(head, &rest).toUpper();
            if (current.isEmpty())
                current = QStringLiteral("?");
            out.insert(current, {});
            continue;
        }
        if (line.startsWith(QLatin1Char(')'))) {
            out[current].sort();
            current.clear();
            continue;
        }
        const QStringView body = QStringView(line).trimmed();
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
    QStringList words = QString::fromUtf8(line).simplified().split(QLatin1Char(' '));
    if (words.size() < 4)
        return QString::fromUtf8(line);
    words = words.mid(3);
    const QString entry = words.join(QLatin1Char(' '));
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
    const bool ours = words.size() >= 2 && words.at(0) == schema;
    if (kind == QLatin1String("SCHEMA") && words.size() >= 2 && words.at(0) == QLatin1String("-") &&
        words.at(1) == schema)
        return std::nullopt;
    if (kind == QLatin1String("COMMENT") && words.size() >= 3 && words.at(0) == QLatin1String("-") &&
        words.at(1) == QLatin1String("SCHEMA") && words.at(2) == schema)
        return std::nullopt;
    // The notes the program keeps on its own columns and tables ("COMMENT schema COLUMN t.c").
    if (ours && kind == QLatin1String("COMMENT") && words.size() >= 3) {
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
    if (ours && kind.startsWith(QLatin1String("SEQUENCE")) && live.sequences.contains(named(1)))
        return std::nullopt;
    if (ours && kind == QLatin1String("INDEX") && live.indexes.contains(named(1)))
        return std::nullopt;
    if (ours && kind == QLatin1String("DEFAULT") && live.tables.contains(named(1)))
        return std::nullopt;
    if (ours && kind.endsWith(QLatin1String("CONSTRAINT")) && live.tables.contains(named(1)) &&
        live.constraints.contains(named(2)))
        return std::nullopt;
    return entry;
}

Status validatePostgres(Db &db, const QString &file, const BackupRules &rules)
{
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
    auto columns = archiveColumns(s, file, schemaName);
    if (!columns)
        return columns.error();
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

Status validateBackup(Db &db, const QString &file, const BackupRules &rules)
{
    const QFileInfo fi(file);
    if (!fi.isFile() || !fi.isReadable())
        return fault(ErrorKind::Io, "backup.read", QStringLiteral("No se pudo leer el respaldo"), file);
    return db.engine() == Engine::SQLite ? validateSqlite(db, file, rules)
                                         : validatePostgres(db, file, rules);
}

Status restore(Db &db, const QString &file, const BackupRules &rules)
{
    if (auto s = validateBackup(db, file, rules); !s)
        return s;
    return db.engine() == Engine::SQLite ? restoreSqlite(db, file) : restorePostgres(db, file);
}

} // namespace platform::db
