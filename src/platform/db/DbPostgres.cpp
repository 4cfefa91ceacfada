// The PostgreSQL side of the database layer: its connection handle, COPY for bulk loads, its
// type names and its column probe.
#include "platform/db/Db.h"

#include "platform/db/DbEngines.h"

#include <QSqlDriver>

#include <libpq-fe.h>

namespace platform::db {

namespace detail {

// Loaded on the first call and kept for the life of the process, a failed load included: later
// calls return the same error without another try. The caller must test the Result before using a
// function from it.
const Result<Pq> &pq()
{
    static const Result<Pq> api = PLATFORM_LAZY_LOAD(Pq, TELORINA_SONAME_PQ, PLATFORM_PQ_FUNCTIONS);
    return api;
}

// The driver names the handle's type after the structure behind the typedef or after the typedef,
// by Qt version: a pointer from the PostgreSQL driver is all that is asked.
PGconn *pgHandle(QSqlDatabase &db)
{
    const QVariant v = db.driver()->handle();
    // Both spellings, "PGconn*" and "pg_conn*", contain "conn"; a handle such as "sqlite3*" does
    // not, and the caller gets null.
    if (!v.isValid() || !(v.metaType().flags() & QMetaType::IsPointer) ||
        !QByteArray(v.typeName()).contains("conn"))
        return nullptr;
    // The variant holds the pointer itself, so constData() is the address of that pointer and is
    // read through once. The connection still belongs to the driver.
    return *static_cast<PGconn *const *>(v.constData());
}

// COPY's text format: backslash, tab, newline and carriage return escaped; "\N" is NULL.
void appendCopyText(QByteArray &line, QByteArrayView utf8)
{
    // Going byte by byte is sound because every byte of a multi-byte UTF-8 character is 0x80 or
    // above and cannot match a case. A value that is literally \N leaves as \\N, so it is not read
    // back as NULL.
    for (const char c : utf8) {
        switch (c) {
        case '\\': line.append("\\\\", 2); break;
        case '\t': line.append("\\t", 2); break;
        case '\n': line.append("\\n", 2); break;
        case '\r': line.append("\\r", 2); break;
        default: line.append(c);
        }
    }
}

// Several types share one PostgreSQL type (Bit, TinyInt and SmallInt all become smallint), so the
// result alone does not tell which was meant; postgresColumns() reads the column's comment first
// for that reason. Char and VarChar need a length of at least 1, which PostgreSQL insists on.
QString postgresType(const ColumnType &t)
{
    switch (t.type) {
    case SqlType::Char: return QStringLiteral("char(%1)").arg(t.length);
    case SqlType::VarChar:
    case SqlType::NVarChar: return QStringLiteral("varchar(%1)").arg(t.length);
    case SqlType::VarCharMax:
    case SqlType::Text:
    case SqlType::Xml: return QStringLiteral("text");
    case SqlType::Bit:
    case SqlType::TinyInt:
    case SqlType::SmallInt: return QStringLiteral("smallint");
    case SqlType::Int: return QStringLiteral("integer");
    case SqlType::BigInt: return QStringLiteral("bigint");
    case SqlType::Decimal: return QStringLiteral("numeric(%1,%2)").arg(t.precision).arg(t.scale);
    case SqlType::Money: return QStringLiteral("numeric(19,4)");
    case SqlType::Float: return QStringLiteral("double precision");
    case SqlType::Real: return QStringLiteral("real");
    case SqlType::DateTime: return QStringLiteral("timestamp(3)");
    case SqlType::SmallDateTime: return QStringLiteral("timestamp(0)");
    case SqlType::Date: return QStringLiteral("date");
    case SqlType::Image:
    case SqlType::VarBinary: return QStringLiteral("bytea");
    }
    return QStringLiteral("text");
}

Result<QList<ColumnInfo>> postgresColumns(Db &db, const QString &table)
{
    QList<ColumnInfo> out;
    auto rows = db.query(
        QStringLiteral("SELECT c.column_name, c.data_type, c.character_maximum_length, c.numeric_precision, "
                       "c.numeric_scale, c.is_nullable, "
                       "col_description(format('%I.%I', c.table_schema, c.table_name)::regclass, "
                       "c.ordinal_position) AS portable "
                       "FROM information_schema.columns c WHERE c.table_schema = current_schema() "
                       "AND lower(c.table_name) = lower(?) ORDER BY c.ordinal_position"),
        {table});
    if (!rows)
        return rows.error();
    for (const auto &r : *rows) {
        std::optional<ColumnType> t = parseSpelling(r.text(QStringLiteral("portable")));
        if (!t) {
            t = parseSpelling(r.text(QStringLiteral("data_type")));
            if (t && (t->type == SqlType::Char || t->type == SqlType::VarChar))
                t->length = int(r.integer(QStringLiteral("character_maximum_length")));
            // A varchar without a limit has a NULL maximum length, which integer() reads as 0;
            // varchar(40) gives 40 and stays VarChar.
            if (t && t->type == SqlType::VarChar && t->length == 0)
                t->type = SqlType::VarCharMax;
            if (t && t->type == SqlType::Decimal) {
                t->precision = int(r.integer(QStringLiteral("numeric_precision")));
                t->scale = int(r.integer(QStringLiteral("numeric_scale")));
            }
        }
        out.append(infoFor(r.text(QStringLiteral("column_name")), t.value_or(ColumnType::of(SqlType::Text)),
                           r.text(QStringLiteral("is_nullable")) == QLatin1String("YES")));
    }
    return out;
}

} // namespace detail

Status BulkInsert::sendCopy(bool last)
{
    auto *conn = static_cast<PGconn *>(m_pg);
    if (!conn)
        return m_error ? Status(*m_error) : Status();
    // A stream is open only where the library was loaded.
    const detail::Pq &api = *detail::pq();
    // Anything but 1 means the data was not queued.
    if (!m_line.isEmpty() && api.PQputCopyData(conn, m_line.constData(), int(m_line.size())) != 1)
        return fail({ErrorKind::Database, QStringLiteral("copy"), QStringLiteral("Error de base de datos"),
                     QString::fromUtf8(api.PQerrorMessage(conn)).trimmed()});
    m_line.clear();
    if (!last)
        return {};
    // Cleared before the stream is ended, so a later call returns at the top instead of ending it
    // twice.
    m_pg = nullptr;
    std::optional<Error> e;
    if (api.PQputCopyEnd(conn, nullptr) != 1)
        e = Error{ErrorKind::Database, QStringLiteral("copy"), QStringLiteral("Error de base de datos"),
                  QString::fromUtf8(api.PQerrorMessage(conn)).trimmed()};
    // Read until null even after an error: libpq accepts no new command on the connection before
    // that. The first error is the one kept.
    while (PGresult *r = api.PQgetResult(conn)) {
        if (api.PQresultStatus(r) != PGRES_COMMAND_OK && !e)
            e = Error{ErrorKind::Database, QString::fromUtf8(api.PQresultErrorField(r, PG_DIAG_SQLSTATE)),
                      QStringLiteral("Error de base de datos"),
                      QString::fromUtf8(api.PQresultErrorMessage(r)).trimmed() + QStringLiteral(" [") +
                          m_sql + QLatin1Char(']')};
        // The error's texts were copied into QStrings above, since they die with the result.
        api.PQclear(r);
    }
    if (e)
        return fail(*e);
    return {};
}

} // namespace platform::db
