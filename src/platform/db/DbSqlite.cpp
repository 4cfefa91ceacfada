// The SQLite side of the database layer: its own text folding, the file it lives in, statements
// run through SQLite's interface, its probes and the table rebuild that stands in for a change of
// a column's type.
#include "platform/db/Db.h"

#include "platform/db/DbEngines.h"

#include <QDir>
#include <QFile>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlResult>

#include <sqlite3.h>

namespace platform::db {

namespace {

// SQLite's own lower() and upper() fold ASCII only; PostgreSQL folds every letter. One Unicode
// folding under names of our own keeps case-insensitive comparisons (Ñ and ñ, É and é) the same
// everywhere, and leaves the built-in functions, which the standard tools also use to check and
// rebuild indexes, untouched.
void foldFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv, bool upper)
{
    if (argc != 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
    const int bytes = sqlite3_value_bytes(argv[0]);
    // Codes and keys are plain ASCII: fold them in place, without a round trip through UTF-16.
    bool ascii = true;
    for (int i = 0; i < bytes && ascii; ++i)
        ascii = static_cast<unsigned char>(text[i]) < 0x80;
    if (ascii) {
        QByteArray out(text, bytes);
        for (char &c : out)
            c = upper ? (c >= 'a' && c <= 'z' ? char(c - 32) : c) : (c >= 'A' && c <= 'Z' ? char(c + 32) : c);
        sqlite3_result_text(ctx, out.constData(), int(out.size()), SQLITE_TRANSIENT);
        return;
    }
    const QString s = QString::fromUtf8(text, bytes);
    const QByteArray out = (upper ? s.toUpper() : s.toLower()).toUtf8();
    sqlite3_result_text(ctx, out.constData(), int(out.size()), SQLITE_TRANSIENT);
}

void sqliteLower(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    foldFunction(ctx, argc, argv, false);
}
void sqliteUpper(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    foldFunction(ctx, argc, argv, true);
}

} // namespace

namespace detail {

bool registerFolding(sqlite3 *handle)
{
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    return handle &&
           sqlite3_create_function_v2(handle, "fold_lower", 1, flags, nullptr, sqliteLower, nullptr, nullptr,
                                      nullptr) == SQLITE_OK &&
           sqlite3_create_function_v2(handle, "fold_upper", 1, flags, nullptr, sqliteUpper, nullptr, nullptr,
                                      nullptr) == SQLITE_OK;
}

// The database holds the taxpayer's data and sealed secrets: a new file, and the folder made for
// it, are the user's alone (SQLite gives its -wal and -shm files the database's permissions).
Status createPrivateFile(const QFileInfo &fi)
{
    const QString folder = fi.absolutePath();
    const bool newFolder = !QFileInfo::exists(folder);
    if (newFolder && !QDir().mkpath(folder))
        return Error{ErrorKind::Io,
                     QStringLiteral("path"),
                     {},
                     QStringLiteral("no se pudo crear la carpeta %1").arg(folder)};
    if (newFolder)
        QFile::setPermissions(folder,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QFile file(fi.absoluteFilePath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                   QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return Error{ErrorKind::Io,
                     QStringLiteral("path"),
                     {},
                     QStringLiteral("no se pudo crear el archivo: %1").arg(file.errorString())};
    return {};
}

sqlite3 *sqliteHandle(QSqlDatabase &db)
{
    const QVariant v = db.driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(v.constData());
}

// The statement QtSql prepared, to be run through SQLite's own interface: QtSql rebuilds a record
// of every column, its type name folded to lower case, at each run, which costs a document's read
// more than SQLite itself.
sqlite3_stmt *sqliteStatement(const QSqlQuery &q)
{
    const QVariant v = q.result() ? q.result()->handle() : QVariant();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3_stmt*") != 0)
        return nullptr;
    return *static_cast<sqlite3_stmt *const *>(v.constData());
}

// Binds and reads values exactly as QtSql's SQLite driver does: a null QString, date or byte
// array is NULL; integers and booleans as integers; a double as a double; other values as their
// text. Integers read back as qint64, reals as double, texts as QString, blobs as QByteArray, NULL
// as a null QString.
Result<Rows> sqliteRows(sqlite3_stmt *stmt, const QVariantList &params)
{
    const auto failure = [stmt](int rc) {
        sqlite3 *h = sqlite3_db_handle(stmt);
        const Error e{ErrorKind::Database,
                      QString::number(sqlite3_extended_errcode(h) ? sqlite3_extended_errcode(h) : rc),
                      QStringLiteral("Error de base de datos"), QString::fromUtf8(sqlite3_errmsg(h))};
        sqlite3_reset(stmt);
        return e;
    };
    sqlite3_reset(stmt);
    const int expected = sqlite3_bind_parameter_count(stmt);
    if (expected != params.size())
        return Error{ErrorKind::Database, QString(), QStringLiteral("Error de base de datos"),
                     QStringLiteral("Parameter count mismatch")};
    QVariantList held; // converted values live until the statement has run
    held.reserve(params.size());
    for (int i = 0; i < params.size(); ++i) {
        held.append(bindable(Engine::SQLite, params.at(i)));
        const QVariant &v = held.last();
        int rc = SQLITE_OK;
        const bool isNull = v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isNull()) ||
                            (v.typeId() == QMetaType::QByteArray && v.toByteArray().isNull());
        if (isNull) {
            rc = sqlite3_bind_null(stmt, i + 1);
        } else {
            switch (v.typeId()) {
            case QMetaType::QByteArray: {
                const auto *ba = static_cast<const QByteArray *>(v.constData());
                rc = sqlite3_bind_blob(stmt, i + 1, ba->constData(), int(ba->size()), SQLITE_STATIC);
                break;
            }
            case QMetaType::Int:
            case QMetaType::Bool: rc = sqlite3_bind_int(stmt, i + 1, v.toInt()); break;
            case QMetaType::Double: rc = sqlite3_bind_double(stmt, i + 1, v.toDouble()); break;
            case QMetaType::UInt:
            case QMetaType::LongLong: rc = sqlite3_bind_int64(stmt, i + 1, v.toLongLong()); break;
            case QMetaType::QString: {
                const auto *str = static_cast<const QString *>(v.constData());
                rc = sqlite3_bind_text16(stmt, i + 1, str->unicode(), int(str->size() * sizeof(QChar)),
                                         SQLITE_STATIC);
                break;
            }
            default: {
                // What QtSql does with the rest (a QDateTime is turned into text by bindable()).
                held.last() = v.toString();
                const auto *str = static_cast<const QString *>(held.last().constData());
                rc = sqlite3_bind_text16(stmt, i + 1, str->unicode(), int(str->size() * sizeof(QChar)),
                                         SQLITE_STATIC);
                break;
            }
            }
        }
        if (rc != SQLITE_OK)
            return failure(rc);
    }
    const int n = sqlite3_column_count(stmt);
    QStringList names;
    names.reserve(n);
    for (int i = 0; i < n; ++i)
        names.append(QString(reinterpret_cast<const QChar *>(sqlite3_column_name16(stmt, i))).remove(u'"'));
    auto shared = std::make_shared<const QStringList>(std::move(names));
    Rows rows;
    for (;;) {
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_DONE)
            break;
        if (rc != SQLITE_ROW)
            return failure(rc);
        QVariantList values;
        values.reserve(n);
        for (int i = 0; i < n; ++i) {
            switch (sqlite3_column_type(stmt, i)) {
            case SQLITE_BLOB:
                values.append(QByteArray(static_cast<const char *>(sqlite3_column_blob(stmt, i)),
                                         sqlite3_column_bytes(stmt, i)));
                break;
            case SQLITE_INTEGER: values.append(qint64(sqlite3_column_int64(stmt, i))); break;
            case SQLITE_FLOAT: values.append(sqlite3_column_double(stmt, i)); break;
            case SQLITE_NULL: values.append(QVariant(QMetaType::fromType<QString>())); break;
            default:
                // Read as stored: asking for UTF-16 makes SQLite convert into a buffer of its own first.
                values.append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, i)),
                                                sqlite3_column_bytes(stmt, i)));
                break;
            }
        }
        rows.append(Row(shared, std::move(values)));
    }
    sqlite3_reset(stmt); // releases the read at once: a cached statement must not hold it
    return rows;
}

// Statements of the program's own through SQLite's interface: a document read is measured in
// microseconds, and a QSqlQuery per BEGIN and COMMIT would be a good part of them.
Status sqliteRun(sqlite3 *handle, const char *sql)
{
    if (sqlite3_exec(handle, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        return readTxError(QString::fromUtf8(sqlite3_errmsg(handle)) + QStringLiteral(" [") +
                           QLatin1String(sql) + QLatin1Char(']'));
    return {};
}

Result<QList<ColumnInfo>> sqliteColumns(Db &db, const QString &table)
{
    QList<ColumnInfo> out;
    auto rows = db.query(QStringLiteral("SELECT name, type, \"notnull\" FROM pragma_table_info(?)"), {table});
    if (!rows)
        return rows.error();
    for (const auto &r : *rows) {
        const auto t = parseSpelling(r.text(QStringLiteral("type")));
        out.append(infoFor(r.text(QStringLiteral("name")), t.value_or(ColumnType::of(SqlType::Text)),
                           r.integer(QStringLiteral("notnull")) == 0));
    }
    return out;
}

} // namespace detail

using detail::portableSpelling;

// Earlier editions replaced the built-in lower() and upper(), so an index on lower(column) may
// hold keys the built-in computes differently (capital accented letters); every standard tool
// then finds it broken. Rebuilt once, under the built-in functions; user_version marks it done.
Status Db::reindexOnce()
{
    constexpr int kBuiltinFolding = 1;
    auto version = scalar(QStringLiteral("PRAGMA user_version"));
    if (!version)
        return version.error();
    if (version->toInt() >= kBuiltinFolding)
        return {};
    if (auto r = exec(QStringLiteral("REINDEX")); !r)
        return r.error();
    if (auto r = exec(QStringLiteral("PRAGMA user_version = %1").arg(kBuiltinFolding)); !r)
        return r.error();
    return {};
}

Status Db::rebuildSqliteTable(const QString &table, const QString &column, const ColumnType &type)
{
    auto info =
        query(QStringLiteral("SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?) "
                             "ORDER BY cid"),
              {table});
    if (!info)
        return info.error();
    if (info->isEmpty())
        return Error{ErrorKind::Database, QStringLiteral("table"), QStringLiteral("Error de base de datos"),
                     QStringLiteral("no existe la tabla %1").arg(table)};
    auto createSql = scalar(
        QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND lower(name) = lower(?)"),
        {table});
    if (!createSql)
        return createSql.error();
    const bool autoIncrement =
        createSql->toString().contains(QLatin1String("AUTOINCREMENT"), Qt::CaseInsensitive);
    auto indexes = query(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'index' AND "
                                        "lower(tbl_name) = lower(?) AND sql IS NOT NULL"),
                         {table});
    if (!indexes)
        return indexes.error();
    auto uniques = query(QStringLiteral("SELECT name FROM pragma_index_list(?) WHERE origin = 'u'"), {table});
    if (!uniques)
        return uniques.error();

    QStringList defs;
    QStringList names;
    QList<std::pair<int, QString>> keys;
    bool found = false;
    for (const auto &r : *info) {
        const QString name = r.text(QStringLiteral("name"));
        names.append(name);
        const bool target = name.compare(column, Qt::CaseInsensitive) == 0;
        found = found || target;
        const int pk = int(r.integer(QStringLiteral("pk")));
        if (pk > 0 && autoIncrement &&
            r.text(QStringLiteral("type")).compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0) {
            defs.append(name + (r.integer(QStringLiteral("notnull"))
                                    ? QStringLiteral(" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT")
                                    : QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT")));
            continue;
        }
        QString d =
            name + QLatin1Char(' ') + (target ? portableSpelling(type) : r.text(QStringLiteral("type")));
        if (r.integer(QStringLiteral("notnull")))
            d += QStringLiteral(" NOT NULL");
        if (!r.isNull(QStringLiteral("dflt_value")))
            d += QStringLiteral(" DEFAULT ") + r.text(QStringLiteral("dflt_value"));
        defs.append(d);
        if (pk > 0)
            keys.append({pk, name});
    }
    if (!found)
        return Error{ErrorKind::Database, QStringLiteral("column"), QStringLiteral("Error de base de datos"),
                     QStringLiteral("no existe la columna %1.%2").arg(table, column)};
    if (!keys.isEmpty()) {
        std::sort(keys.begin(), keys.end());
        QStringList k;
        for (const auto &p : keys)
            k.append(p.second);
        defs.append(QStringLiteral("PRIMARY KEY (") + k.join(QStringLiteral(", ")) + QLatin1Char(')'));
    }
    // Unique constraints declared with the table live in automatic indexes; keep them.
    for (const auto &u : *uniques) {
        auto cols = query(QStringLiteral("SELECT name FROM pragma_index_info(?) ORDER BY seqno"),
                          {u.text(QStringLiteral("name"))});
        if (!cols)
            return cols.error();
        QStringList c;
        for (const auto &x : *cols)
            c.append(x.text(QStringLiteral("name")));
        defs.append(QStringLiteral("UNIQUE (") + c.join(QStringLiteral(", ")) + QLatin1Char(')'));
    }

    const QString tmp = table + QStringLiteral("__rebuild");
    const QString list = names.join(QStringLiteral(", "));
    Transaction tx(*this);
    const QStringList steps = {
        QStringLiteral("CREATE TABLE %1 (%2)").arg(tmp, defs.join(QStringLiteral(", "))),
        QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3").arg(tmp, list, table),
        QStringLiteral("DROP TABLE %1").arg(table),
        QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(tmp, table),
    };
    for (const auto &s : steps)
        if (auto r = exec(s); !r)
            return r.error();
    for (const auto &ix : *indexes)
        if (auto r = exec(ix.text(QStringLiteral("sql"))); !r)
            return r.error();
    return tx.commit();
}

} // namespace platform::db
