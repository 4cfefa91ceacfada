#pragma once

// Shared by the two readers of Workbook; not part of the layer's interface.

#include "platform/workbook/Workbook.h"

#include <vector>

namespace platform::workbook::detail {

platform::Error workbookError(const QString &code, const QString &message, const QString &detail = {});

platform::Result<std::unique_ptr<Workbook>> openXls(const QString &path, const Limits &limits);
platform::Result<std::unique_ptr<Workbook>> openXlsx(const QString &path, const Limits &limits);

// True when a cell holds something: not Empty and not an empty text.
inline bool hasValue(const Cell &c)
{
    return c.type != Cell::Type::Empty && !(c.type != Cell::Type::Number && c.text.isEmpty());
}

// Turns the rows of a sheet, in any sparse form, into the header row and the data rows below it.
// Rows are fed with their 1-based number in increasing order; a row's cells are indexed by
// column from 0 (column A).
class RowAssembler {
public:
    enum class Mode { HeadersOnly, Rows };
    RowAssembler(Mode mode, const RowHandler *onRow) : m_mode(mode), m_onRow(onRow) {}

    // Returns false when the assembler needs no further rows (HeadersOnly, header found) or the
    // handler failed (status() then holds the failure).
    bool feed(qint64 rowNumber, const std::vector<Cell> &cells);
    // The same for a row given as its cells present (column, cell) in increasing column order;
    // the cost follows those cells, not the width of the header row.
    bool feedSparse(qint64 rowNumber, std::vector<std::pair<int, Cell>> &cells);

    bool headerFound() const { return m_headerRow > 0; }
    bool wantsRows() const { return m_mode == Mode::Rows; }
    const QStringList &headers() const { return m_headers; }
    const platform::Status &status() const { return m_status; }

private:
    Mode m_mode;
    const RowHandler *m_onRow;
    QStringList m_headers;
    qint64 m_headerRow = 0;
    qint64 m_lastRow = 0;
    QList<Cell> m_row;
    std::vector<int> m_set; // the columns of m_row the last row filled
    QList<Cell> m_empty;    // a row of the sheet with nothing in it
    platform::Status m_status;

    void clearRow();
    bool deliver(qint64 rowNumber);
};

// Excel serial day number to the date texts freexl gives for .xls cells.
QString serialDateText(double serial, bool date1904, bool withDate, bool withTime);

} // namespace platform::workbook::detail
