#pragma once

#include "platform/Result.h"
#include "platform/text/Decimal.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

namespace platform::db {
class Db;
}

namespace platform::report {

// The rows a report runs over. Column look-up ignores letter case and finds the first of two
// columns of the same name, as the layouts were written to expect.
class DataSet {
public:
    DataSet() = default;
    DataSet(QStringList columns, QList<QVariantList> rows)
        : m_columns(std::move(columns)), m_rows(std::move(rows))
    {
    }

    const QStringList &columns() const { return m_columns; }
    int indexOf(const QString &column) const;
    int size() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    const QVariantList &row(int i) const { return m_rows.at(i); }
    void append(QVariantList row) { m_rows.append(std::move(row)); }

private:
    QStringList m_columns;
    QList<QVariantList> m_rows;
};

// One row of a DataSet as the events read it. A column the data lacks reads as NULL.
class Record {
public:
    Record() = default;
    Record(std::shared_ptr<const DataSet> set, int row) : m_set(std::move(set)), m_row(row) {}

    bool isValid() const { return m_set && m_row >= 0 && m_row < m_set->size(); }
    bool has(const QString &column) const { return m_set && m_set->indexOf(column) >= 0; }
    QVariant value(const QString &column) const;
    bool isNull(const QString &column) const { return value(column).isNull(); }
    // NULL reads as "".
    QString text(const QString &column) const;
    // NULL reads as 0; text that is no number gives an invalid Decimal.
    Decimal decimal(const QString &column) const;

private:
    std::shared_ptr<const DataSet> m_set;
    int m_row = -1;
};

// Where a report takes its rows from, asked afresh at every run.
using DataSource = std::function<Result<DataSet>()>;

// The rows of one statement with bound parameters. Numbers come back as their exact decimal text
// ("1250.5"), whichever engine holds them, so that masks and events read them the same way;
// dates stay dates, images bytes.
Result<DataSet> queryDataSet(db::Db &db, const QString &sql, const QVariantList &params = {});
DataSource sqlSource(db::Db &db, QString sql, QVariantList params = {});

} // namespace platform::report
