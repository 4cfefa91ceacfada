#pragma once

// What the common part of the database layer (Db.cpp) shares with each engine's own file
// (DbSqlite.cpp, DbPostgres.cpp). Not for users of the layer: they go through Db.

#include "platform/db/Db.h"
#include "platform/sys/LazyLibrary.h"

#include <QFileInfo>

#include <libpq-fe.h>
#include <sqlite3.h>

namespace platform::db::detail {

// ---- Common (Db.cpp) --------------------------------------------------------------------

bool isIdentifier(const QString &name);
Error badIdentifier(const QString &name);
// A value as the engine is given it: SQLite gets dates as sortable text.
QVariant bindable(Engine engine, const QVariant &v);
// The portable spelling of a column type and back; an answer of a probe in SQL Server's terms.
QString portableSpelling(const ColumnType &t);
std::optional<ColumnType> parseSpelling(const QString &declared);
ColumnInfo infoFor(const QString &name, const ColumnType &t, bool nullable);
Error readTxError(const QString &detail);

// ---- SQLite (DbSqlite.cpp) --------------------------------------------------------------

// Creates the database file, and a folder for it, readable by the user alone.
Status createPrivateFile(const QFileInfo &fi);
// Registers fold_lower and fold_upper on the connection; false when it cannot.
bool registerFolding(sqlite3 *handle);
sqlite3 *sqliteHandle(QSqlDatabase &db);
sqlite3_stmt *sqliteStatement(const QSqlQuery &q);
Result<Rows> sqliteRows(sqlite3_stmt *stmt, const QVariantList &params);
Status sqliteRun(sqlite3 *handle, const char *sql);
Result<QList<ColumnInfo>> sqliteColumns(Db &db, const QString &table);

// ---- PostgreSQL (DbPostgres.cpp) --------------------------------------------------------

#define PLATFORM_PQ_FUNCTIONS(X)                                                                             \
    X(PQexec)                                                                                                \
    X(PQresultStatus)                                                                                        \
    X(PQresultErrorField)                                                                                    \
    X(PQresultErrorMessage)                                                                                  \
    X(PQclear)                                                                                               \
    X(PQputCopyData)                                                                                         \
    X(PQputCopyEnd)                                                                                          \
    X(PQgetResult)                                                                                           \
    X(PQerrorMessage)                                                                                        \
    X(PQtransactionStatus)                                                                                   \
    X(PQstatus)                                                                                              \
    X(PQsocket)                                                                                              \
    X(PQconsumeInput)

// libpq's functions for COPY and for the state of the driver's connection. The driver opens libpq
// itself when a PostgreSQL connection is made, so this finds the same library in place.
struct Pq {
    PLATFORM_PQ_FUNCTIONS(PLATFORM_LAZY_MEMBER)
};
const Result<Pq> &pq();

PGconn *pgHandle(QSqlDatabase &db);
// Appends a value in COPY's text format.
void appendCopyText(QByteArray &line, QByteArrayView utf8);
QString postgresType(const ColumnType &t);
Result<QList<ColumnInfo>> postgresColumns(Db &db, const QString &table);

} // namespace platform::db::detail
