/*
 * Thin helpers over Db and Row that drop a row count, convert a column or prepare a value for
 * binding, handing errors on as they come.
 */
#include "platform/db/Values.h"

#include "platform/db/Db.h"

namespace platform::db {

Status execute(Db &db, const QString &sql, const QVariantList &params)
{
    auto n = db.exec(sql, params);
    if (!n)
        return n.error();
    return {};
}

Result<Decimal> decimalOf(const Row &row, const QString &column)
{
    return Decimal::fromVariant(row.value(column));
}

QString trimmedText(const Row &row, const QString &column)
{
    return row.text(column).trimmed();
}

QString trimmedText(const Row &row, const char *latin1Column)
{
    return trimmedText(row, QString::fromLatin1(latin1Column));
}

QVariant notNullText(const QString &text)
{
    // Qt tells a null string from an empty one; only the null is replaced.
    return text.isNull() ? QVariant(QStringLiteral("")) : QVariant(text);
}

} // namespace platform::db
