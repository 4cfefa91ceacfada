/*
 * Runs a statement and copies its rows into a DataSet, then answers look-ups by column name on
 * them. Numbers are stored as exact decimal text on the way in, and Record turns that text back
 * into a Decimal when asked. sqlSource defers the same query, to be run at each call.
 */
#include "platform/report/Data.h"

#include "platform/db/Db.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

namespace platform::report {

namespace {

// Bool is left out, so it keeps its type in the DataSet and Record::decimal counts it as 1 or 0.
bool isNumberType(int typeId)
{
    switch (typeId) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float: return true;
    default: return false;
    }
}

QVariant bindable(db::Engine engine, const QVariant &v)
{
    // Bound as text in the form that SQLite's own datetime() gives, with fractions of a second
    // dropped.
    if (engine == db::Engine::SQLite && v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (engine == db::Engine::SQLite && v.typeId() == QMetaType::QDate)
        return v.toDate().toString(Qt::ISODate);
    return v;
}

} // namespace

Result<DataSet> queryDataSet(db::Db &db, const QString &sql, const QVariantList &params)
{
    QSqlQuery q(db.handle());
    q.setForwardOnly(true);
    // Asks the driver for numerics as text, since a double would round long ones.
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    bool ok = q.prepare(sql);
    if (ok) {
        for (int i = 0; i < params.size(); ++i)
            q.bindValue(i, bindable(db.engine(), params.at(i)));
        ok = q.exec();
    }
    if (!ok) {
        const QSqlError e = q.lastError();
        return Error{ErrorKind::Database, e.nativeErrorCode(),
                     QStringLiteral("No se pudieron leer los datos del reporte"),
                     e.text() + QStringLiteral(" [") + sql + QLatin1Char(']')};
    }
    // Read ahead of the rows, so a result without rows still has its columns.
    const QSqlRecord rec = q.record();
    QStringList names;
    QList<bool> numeric;
    for (int i = 0; i < rec.count(); ++i) {
        names.append(rec.fieldName(i));
        // Marks the columns whose text is a number: a text column holding "0012" is left as it is
        // and does not become "12".
        numeric.append(isNumberType(rec.field(i).metaType().id()));
    }
    DataSet set(names, {});
    while (q.next()) {
        QVariantList values;
        values.reserve(rec.count());
        for (int i = 0; i < rec.count(); ++i) {
            QVariant v = q.value(i);
            // PostgreSQL hands exact numerics over as text; both engines end as exact text.
            if (!v.isNull() &&
                (isNumberType(v.typeId()) || (numeric.at(i) && v.typeId() == QMetaType::QString))) {
                const auto exact = Decimal::fromVariant(v);
                v = exact ? exact->toString() : db::numericText(v);
            }
            values.append(v);
        }
        set.append(std::move(values));
    }
    // next() returns false at the end and on an error alike; without this check a broken read
    // would pass for a complete set.
    if (q.lastError().isValid())
        return Error{ErrorKind::Database, q.lastError().nativeErrorCode(),
                     QStringLiteral("No se pudieron leer los datos del reporte"), q.lastError().text()};
    return set;
}

DataSource sqlSource(db::Db &db, QString sql, QVariantList params)
{
    // The Db is held by reference and has to outlive the source; the statement and parameters are
    // owned by it.
    return
        [&db, sql = std::move(sql), params = std::move(params)]() { return queryDataSet(db, sql, params); };
}

int DataSet::indexOf(const QString &column) const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns.at(i).compare(column, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant Record::value(const QString &column) const
{
    if (!isValid())
        return {};
    const int i = m_set->indexOf(column);
    // QList::value gives a null variant when the row is shorter than the column list, which append
    // does not check.
    return i < 0 ? QVariant() : m_set->row(m_row).value(i);
}

QString Record::text(const QString &column) const
{
    const QVariant v = value(column);
    return v.isNull() ? QString() : v.toString();
}

Decimal Record::decimal(const QString &column) const
{
    const QVariant v = value(column);
    if (v.isNull())
        return Decimal(0);
    if (v.typeId() == QMetaType::Bool)
        return Decimal(v.toBool() ? 1 : 0);
    auto d = Decimal::fromVariant(v);
    return d ? *d : Decimal(0) / Decimal(0); // invalid
}

} // namespace platform::report
