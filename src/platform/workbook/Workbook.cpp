/*
 * Checks an Excel file and hands it to the reader for its format, and holds the rules for turning
 * cells into text and rows. In row assembly the first row with a value becomes the header, whose
 * width then bounds the data rows. Rows go to the callback in sheet order, and its status decides
 * whether feeding goes on.
 */
#include "platform/workbook/Workbook.h"

#include "platform/workbook/WorkbookInternal.h"

#include <QDate>
#include <QFileInfo>

#include <charconv>
#include <cmath>

namespace platform::workbook {

QString plainNumber(double value)
{
    // Infinity and NaN give the same empty text as an empty cell.
    if (!std::isfinite(value))
        return {};
    if (value == 0)
        return QStringLiteral("0"); // also -0
    // Below 1e15 the cast is exact, so 1200.0 gives "1200"; without the bound, a huge value would
    // overflow qint64.
    if (value == std::trunc(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    // Shortest round trip in fixed notation: at most 309 integer digits plus sign and fraction.
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    if (r.ec != std::errc())
        return {};
    return QString::fromLatin1(buf, int(r.ptr - buf));
}

QString Cell::toText() const
{
    switch (type) {
    case Type::Empty: return {};
    case Type::Number: return plainNumber(number);
    default: return text;
    }
}

int Workbook::sheetIndex(const QString &name) const
{
    for (int i = 0; i < m_sheetNames.size(); ++i)
        if (m_sheetNames[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Spaces around either name are ignored, unlike in sheetIndex; among duplicate headers the
// leftmost wins.
int headerIndex(const QStringList &headers, const QString &name)
{
    const QString wanted = name.trimmed();
    for (int i = 0; i < headers.size(); ++i)
        if (headers[i].trimmed().compare(wanted, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

platform::Result<std::unique_ptr<Workbook>> Workbook::open(const QString &path, Format format,
                                                           const Limits &limits)
{
    const QFileInfo info(path);
    if (!info.exists() || info.isDir())
        return detail::workbookError(QStringLiteral("workbook.not-found"),
                                     QStringLiteral("No se encontró el archivo de Excel"), path);
    if (info.size() > limits.maxFileBytes)
        return detail::workbookError(QStringLiteral("workbook.too-large"),
                                     QStringLiteral("El archivo de Excel excede el tamaño permitido"),
                                     QStringLiteral("%1 bytes").arg(info.size()));
    return format == Format::Xls ? detail::openXls(path, limits) : detail::openXlsx(path, limits);
}

namespace detail {

platform::Error workbookError(const QString &code, const QString &message, const QString &detail)
{
    // The kind is Parse even for a missing file, so only the code tells the failures apart.
    return platform::Error{platform::ErrorKind::Parse, code, message, detail};
}

bool RowAssembler::feed(qint64 rowNumber, const std::vector<Cell> &cells)
{
    if (m_headerRow == 0) {
        int last = -1;
        for (int i = 0; i < int(cells.size()); ++i)
            if (hasValue(cells[size_t(i)]))
                last = i;
        if (last < 0)
            return true;
        m_headerRow = m_lastRow = rowNumber;
        // Valueless cells after the last heading are cut, while one between headings is named by
        // its 1-based column: "A", blank, "C" gives "A", "F2", "C".
        for (int i = 0; i <= last; ++i) {
            const Cell &c = cells[size_t(i)];
            m_headers.append(hasValue(c) ? c.toText() : QStringLiteral("F%1").arg(i + 1));
        }
        // Outside Rows mode the header is enough: false ends the feed here without touching
        // m_status.
        return m_mode == Mode::Rows;
    }
    const int width = int(m_headers.size());
    const int n = qMin(width, int(cells.size()));
    bool any = false;
    for (int i = 0; i < n && !any; ++i)
        any = hasValue(cells[size_t(i)]);
    if (!any)
        return true; // delivered later as a gap if a data row follows
    clearRow();
    for (int i = 0; i < n; ++i) {
        m_row[i] = cells[size_t(i)];
        m_set.push_back(i);
    }
    return deliver(rowNumber);
}

// Columns must not be negative. Cells are moved out of the caller's vector, so it must not be read
// afterwards.
bool RowAssembler::feedSparse(qint64 rowNumber, std::vector<std::pair<int, Cell>> &cells)
{
    // Naming blank headings needs every position, so the header row is made dense and left to
    // feed.
    if (m_headerRow == 0) {
        std::vector<Cell> dense;
        for (auto &[col, cell] : cells) {
            if (size_t(col) >= dense.size())
                dense.resize(size_t(col) + 1);
            dense[size_t(col)] = std::move(cell);
        }
        return feed(rowNumber, dense);
    }
    const int width = int(m_headers.size());
    bool any = false;
    for (const auto &[col, cell] : cells)
        if (col < width && hasValue(cell)) {
            any = true;
            break;
        }
    if (!any)
        return true;
    clearRow();
    for (auto &[col, cell] : cells)
        if (col < width) {
            m_row[col] = std::move(cell);
            m_set.push_back(col);
        }
    return deliver(rowNumber);
}

// Empties only the cells the previous row filled: a wide header costs nothing per row.
void RowAssembler::clearRow()
{
    const int width = int(m_headers.size());
    // The row is allocated at the first data row, once the header has fixed the width.
    if (m_row.size() != width) {
        m_row = QList<Cell>(width);
        m_set.clear();
    }
    for (int i : m_set)
        m_row[i] = Cell{};
    m_set.clear();
}

// Empty rows between data rows are rows of the sheet; they are handed on as such, before the row.
bool RowAssembler::deliver(qint64 rowNumber)
{
    // With the header in row 3 and data next in row 6, rows 4 and 5 go out empty first. Blank rows
    // after the last data row are never delivered.
    if (m_lastRow + 1 < rowNumber) {
        if (m_empty.size() != m_headers.size())
            m_empty = QList<Cell>(m_headers.size());
        for (qint64 gap = m_lastRow + 1; gap < rowNumber; ++gap)
            if (!(m_status = (*m_onRow)(m_empty)))
                return false;
    }
    m_lastRow = rowNumber;
    m_status = (*m_onRow)(m_row);
    return m_status.ok();
}

QString serialDateText(double serial, bool date1904, bool withDate, bool withTime)
{
    // Rounding down keeps the fraction from 0 up to 1 even for negatives: -0.25 is day -1 plus
    // 0.75.
    double days = std::floor(serial);
    double fraction = serial - days;
    QString out;
    if (withDate) {
        // In the 1900 system serial 59 is 1900-02-28 and 61 is 1900-03-01, so serials past 60 lose
        // a day to skip the nonexistent one.
        const qint64 n = qint64(days);
        QDate d;
        if (date1904)
            d = QDate(1904, 1, 1).addDays(n);
        else if (n == 60)
            out = QStringLiteral("1900-02-29"); // the day the 1900 system counts and the calendar lacks
        else
            d = QDate(1899, 12, 31).addDays(n < 60 ? n : n - 1);
        if (out.isEmpty())
            out = d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString();
    }
    if (withTime) {
        // A fraction of 0.999999 rounds to 86400 seconds; holding it at 23:59:59 avoids "24:00:00"
        // and leaves the date alone.
        qint64 secs = std::llround(fraction * 86400.0);
        if (secs >= 86400)
            secs = 86399;
        const QString t = QStringLiteral("%1:%2:%3")
                              .arg(secs / 3600, 2, 10, QLatin1Char('0'))
                              .arg((secs / 60) % 60, 2, 10, QLatin1Char('0'))
                              .arg(secs % 60, 2, 10, QLatin1Char('0'));
        out = out.isEmpty() ? t : out + QLatin1Char(' ') + t;
    }
    return out;
}

} // namespace detail
} // namespace platform::workbook
