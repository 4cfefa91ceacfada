#pragma once

#include "platform/Result.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringEncoder>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>
#include <vector>

class QLockFile;
class QSqlQuery;
struct sqlite3_stmt;

namespace platform::db {

enum class Engine { SQLite, PostgreSQL };

// How a PostgreSQL connection is protected on the wire. Prefer is the client library's own
// default (encrypted when the server offers it, the server never checked), kept for settings
// saved before the choice existed.
enum class SslMode { Disable, Prefer, Require, VerifyFull };

// The client library's name of a mode ("disable", "prefer", "require", "verify-full").
QString sslModeName(SslMode mode);
// The mode a name stands for; nothing for an unknown name.
std::optional<SslMode> sslModeFromName(const QString &name);

// Where the program's database lives. Built from settings fields, never from a connection string.
struct ConnSettings {
    Engine engine = Engine::SQLite;
    QString path; // SQLite: the database file
    QString host; // PostgreSQL
    int port = 5432;
    QString user;
    QString password;
    QString database;
    QString schema; // PostgreSQL: search_path; empty = the server's default
    int connectTimeoutSeconds = 10;
    SslMode sslMode = SslMode::Prefer; // PostgreSQL
    QString sslRootCert;               // VerifyFull: the CA certificate that signed the server's

    // A PostgreSQL connection's TLS choice as it can be used: verify-full needs a readable CA
    // file. The message says what to fix.
    Status checkTls() const;

    // "postgres://user@host:port/db" or the SQLite path, for messages (never the password).
    QString describe() const;
};

// Column types with the meaning SQL Server gave them, written once and rendered per engine.
enum class SqlType {
    Char,
    VarChar,
    VarCharMax,
    NVarChar,
    Text,
    Xml,
    Bit,
    TinyInt,
    SmallInt,
    Int,
    BigInt,
    Decimal,
    Money,
    Float,
    Real,
    DateTime,
    Date,
    Image,
    VarBinary,
    SmallDateTime
};

struct ColumnType {
    SqlType type = SqlType::VarChar;
    int length = 0;    // Char, VarChar, NVarChar, VarBinary
    int precision = 0; // Decimal
    int scale = 0;     // Decimal

    static ColumnType varchar(int n) { return {SqlType::VarChar, n, 0, 0}; }
    static ColumnType chr(int n) { return {SqlType::Char, n, 0, 0}; }
    static ColumnType decimal(int p, int s) { return {SqlType::Decimal, 0, p, s}; }
    static ColumnType of(SqlType t) { return {t, 0, 0, 0}; }
    bool operator==(const ColumnType &) const = default;
};

// What the column probe reports, in SQL Server's catalog terms: the type name as sysTypes
// spells it and max_length in bytes (varchar(n) -> n, nvarchar(n) -> 2n, int -> 4,
// decimal(18,2) -> 9, money -> 8, datetime -> 8, text/image -> 16, varchar(max) -> -1).
struct ColumnInfo {
    QString name;
    QString typeName;
    int maxLength = 0;
    int precision = 0;
    int scale = 0;
    bool nullable = true;
    ColumnType type;
};

struct ColumnDef {
    QString name;
    ColumnType type;
    bool nullable = true;
    bool identity = false; // auto-numbered integer key
    bool primaryKey = false;
    QString defaultSql; // a literal such as "0" or "''"; never taken from input
};

struct TableDef {
    QString name;
    QList<ColumnDef> columns;
    QStringList primaryKey; // composite key; a single identity column may mark itself instead
};

// One result row; column access by name ignores letter case (PostgreSQL folds names to lower case).
class Row {
public:
    Row() = default;
    Row(std::shared_ptr<const QStringList> names, QVariantList values)
        : m_names(std::move(names)), m_values(std::move(values))
    {
    }

    QVariant value(const QString &column) const;
    QVariant value(int index) const { return m_values.value(index); }
    QString text(const QString &column) const;   // NULL -> ""
    qint64 integer(const QString &column) const; // NULL -> 0
    // By place in the select list, for loops over many rows of a known statement.
    QString text(int index) const;
    qint64 integer(int index) const;
    bool isNull(const QString &column) const;
    // Dates come back as text from SQLite and as timestamps from PostgreSQL.
    QDateTime dateTime(const QString &column) const;
    // The calendar date of a date or date-time column, as stored: no local time is worked out, so
    // a time that the local zone skips at a daylight-saving change keeps its date.
    QDate date(const QString &column) const;
    bool has(const QString &column) const { return indexOf(column) >= 0; }
    int count() const { return int(m_values.size()); }
    QStringList columns() const { return m_names ? *m_names : QStringList{}; }

private:
    int indexOf(const QString &column) const;
    std::shared_ptr<const QStringList> m_names;
    QVariantList m_values;
};

using Rows = QList<Row>;

class Db;

// RAII transaction: rolls back unless commit() succeeded. Nested transactions join the outer
// one; a rollback anywhere makes the outermost commit fail.
class Transaction {
public:
    explicit Transaction(Db &db);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    Status commit();
    void rollback();
    const Status &begun() const { return m_begun; }

private:
    Db *m_db;
    bool m_open = false;
    Status m_begun;
};

// A lock of the connection's session that other connections asking for the same name wait for,
// held until destroyed: two workstations creating or upgrading one schema take turns, and the
// second finds the work done. On PostgreSQL an advisory lock keyed by the name and the schema; on
// SQLite a lock file beside the database (a dead holder's lock is taken over). Fails when the
// lock cannot be had within two minutes.
class SessionLock {
public:
    SessionLock(Db &db, const QString &name);
    ~SessionLock();
    SessionLock(const SessionLock &) = delete;
    SessionLock &operator=(const SessionLock &) = delete;
    const Status &taken() const { return m_taken; }

private:
    Db *m_db;
    QVariantList m_key;
    std::unique_ptr<QLockFile> m_file;
    Status m_taken;
};

// A statement prepared once and run many times with fresh bound values (bulk inserts).
class Prepared {
public:
    Status exec(const QVariantList &params);
    bool valid() const { return m_query != nullptr; }

private:
    friend class Db;
    Db *m_db = nullptr;
    QString m_sql;
    std::shared_ptr<class QSqlQuery> m_query;
};

// Rows appended to one table in bulk, inside the caller's transaction: on SQLite one statement
// prepared once with each value bound through SQLite's own interface, on PostgreSQL one COPY
// stream. A row is given value by value, in the order of the columns, and sent by endRow().
// After a failure every later call fails too and the transaction is marked failed.
class BulkInsert {
public:
    ~BulkInsert();
    BulkInsert(const BulkInsert &) = delete;
    BulkInsert &operator=(const BulkInsert &) = delete;

    void text(QStringView value); // a null view stores the empty text, never NULL
    // A text already in UTF-8, bound where it lies: it must stay unchanged until endRow().
    void utf8(QByteArrayView value);
    void integer(qint64 value);
    void null();
    Status endRow();
    // Ends the stream (PostgreSQL reports the rows' errors here). Rows sent before a failure
    // are gone with the transaction.
    Status finish();

private:
    friend class Db;
    explicit BulkInsert(Db &db) : m_db(&db) {}
    Status fail(Error e);
    Status sendCopy(bool last);

    Db *m_db;
    QString m_sql;
    int m_columns = 0;
    int m_next = 0;
    sqlite3_stmt *m_stmt = nullptr;
    // A row's texts as UTF-8, bound without a copy; each keeps its capacity from row to row.
    std::vector<QByteArray> m_utf8;
    QStringEncoder m_encoder{QStringConverter::Utf8, QStringConverter::Flag::Stateless};
    void *m_pg = nullptr; // the PostgreSQL connection while COPY is open
    QByteArray m_line;    // COPY text of the rows not yet sent
    std::optional<Error> m_error;
};

class Db {
public:
    // Opens a connection; the SQLite file is created when missing. Errors name the server or
    // file but never the password.
    static Result<std::unique_ptr<Db>> open(const ConnSettings &settings);
    ~Db();
    Db(const Db &) = delete;
    Db &operator=(const Db &) = delete;

    Engine engine() const { return m_settings.engine; }
    const ConnSettings &settings() const { return m_settings; }
    bool isOpen() const;
    void close();

    // Every value is a bound parameter ("?" placeholders). Returns the rows affected.
    Result<int> exec(const QString &sql, const QVariantList &params = {});
    Result<Rows> query(const QString &sql, const QVariantList &params = {});
    // First column of the first row; an invalid QVariant when there is no row.
    Result<QVariant> scalar(const QString &sql, const QVariantList &params = {});
    Result<Prepared> prepare(const QString &sql);
    // Table and columns are identifiers of the program, never input; checked all the same.
    Result<std::unique_ptr<BulkInsert>> bulkInsert(const QString &table, const QStringList &columns);

    // Engine-side identity of the last inserted row of a table with an identity column.
    Result<qint64> lastInsertId(const QString &table, const QString &identityColumn);

    // Catalog probes with SQL Server's meaning; names compare without regard to letter case.
    Result<bool> tableExists(const QString &table);
    Result<std::optional<ColumnInfo>> column(const QString &table, const QString &column);
    Result<QList<ColumnInfo>> columns(const QString &table);
    Result<QStringList> tables();
    Result<bool> indexExists(const QString &index);

    // Schema changes, rendered per engine. SQLite rebuilds the table to change a type, in one
    // transaction, keeping its rows.
    Status createTable(const TableDef &table);
    Status addColumn(const QString &table, const ColumnDef &column);
    Status alterColumnType(const QString &table, const QString &column, const ColumnType &type);
    Status dropTable(const QString &table);
    Status createIndex(const QString &name, const QString &table, const QStringList &columns,
                       bool unique = false);

    // Dialect helpers: SQL fragments for the current engine.
    QString typeSql(const ColumnType &type) const;
    QString columnSql(const ColumnDef &column) const;
    QString serverNow() const;                            // local time of the database
    QString limit(const QString &select, int rows) const; // SELECT ... LIMIT n
    QString coalesce(const QString &expr, const QString &fallback) const;
    // Case-insensitive text: every letter folds (Ñ and ñ), on SQLite through functions of the
    // program's own (fold_lower, fold_upper), never by replacing the built-in ones.
    QString ciFold(const QString &expr) const;
    QString ciEquals(const QString &lhs, const QString &rhs) const; // case-insensitive text compare
    QString ciLike(const QString &lhs, const QString &rhs) const;
    // Case-insensitive compare of ASCII codes and keys with the built-in lower(), so that an index
    // on lower(column) serves it on both engines (and stays valid for any SQLite tool).
    QString keyEquals(const QString &lhs, const QString &rhs) const;

    // Local time of the database server.
    Result<QDateTime> now();

    // Schema statements issued since open (CREATE, ALTER, DROP): lets callers prove that an
    // up-to-date schema is left alone.
    int ddlCount() const { return m_ddlCount; }

    QSqlDatabase &handle() { return m_db; }

private:
    friend class Transaction;
    friend class Prepared;
    friend class BulkInsert;
    Db() = default;
    Status begin();
    Status commitTx();
    void rollbackTx();
    Error sqlError(const class QSqlError &e, const QString &sql) const;
    void countDdl(const QString &sql);
    Status rebuildSqliteTable(const QString &table, const QString &column, const ColumnType &type);
    Status reindexOnce();
    // exec() and query() keep each statement they prepare, by its text, and run it again with
    // fresh values; a schema change empties the store (a cached plan could name old columns).
    Result<std::shared_ptr<QSqlQuery>> statement(const QString &sql);
    void forgetStatements();
    void markFailed()
    {
        if (m_txDepth > 0)
            m_txFailed = true;
    }

    ConnSettings m_settings;
    QSqlDatabase m_db;
    QString m_connectionName;
    int m_txDepth = 0;
    bool m_txFailed = false;
    int m_ddlCount = 0;
    QHash<QString, std::shared_ptr<QSqlQuery>> m_statements;
};

// Decimal-safe binding: the caller passes Decimal::toString() for exact values.
// Turns a QVariant read from either engine into text without losing digits.
QString numericText(const QVariant &v);

} // namespace platform::db
