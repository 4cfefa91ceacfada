#pragma once

#include "platform/Result.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace platform::workbook {

// One cell as the workbook holds it. Numbers stay binary doubles, as both file formats store
// them; toText() gives their shortest exact decimal form.
struct Cell {
    enum class Type : quint8 { Empty, Text, Number, Date };

    Type type = Type::Empty;
    double number = 0;
    QString text; // Text; Date as "YYYY-MM-DD", "YYYY-MM-DD HH:MM:SS" or "HH:MM:SS"

    static Cell ofText(QString t) { return {Type::Text, 0, std::move(t)}; }
    static Cell ofNumber(double v) { return {Type::Number, v, {}}; }
    static Cell ofDate(QString t) { return {Type::Date, 0, std::move(t)}; }

    bool isEmpty() const { return type == Type::Empty; }
    // Empty -> "", Number -> plain decimal notation, otherwise the text.
    QString toText() const;
    bool operator==(const Cell &) const = default;
};

// A number in plain decimal notation, the shortest text that reads back as the same double:
// 1 -> "1", 0.16 -> "0.16", 1e20 -> "100000000000000000000", no exponent, no grouping.
QString plainNumber(double value);

// Caps that keep a damaged or hostile workbook from exhausting memory or time. A workbook that
// exceeds one fails with an Error; none is a size any genuine catalog workbook comes near.
struct Limits {
    qint64 maxFileBytes = qint64(512) << 20;  // the .xls or .xlsx file itself
    qint64 maxEntryBytes = qint64(512) << 20; // one inflated part of an .xlsx
    qint64 maxTotalBytes = qint64(4) << 30;   // every part inflated while the workbook is open
    qint64 maxRatio = 250;                    // inflated / compressed, checked past ratioFloorBytes
    qint64 ratioFloorBytes = qint64(16) << 20;
    int maxEntries = 10000; // parts in the zip container
    int maxSheets = 1000;
    // A full catalog template holds a few hundred thousand distinct texts, some 30 million
    // characters; these leave it room and keep the table under about 150 MB.
    qint64 maxSharedStrings = 1'000'000;
    qint64 maxSharedStringChars = qint64(48) << 20;
    // .xls files are read by a child process under these limits (memory: its address space).
    int maxXlsReadMs = 120000;
    qint64 maxXlsMemoryBytes = qint64(2) << 30;
    int maxColumns = 16384; // the format's own limits
    int maxRows = 1048576;
};

// Called once per data row, in sheet order, with one cell per header column. A failing Status
// stops the read and is returned by readRows().
using RowHandler = std::function<platform::Status(const QList<Cell> &cells)>;

// A workbook opened for reading: its sheets, each sheet's header row (the first row that holds
// anything) and its data rows below it. Rows are streamed; an .xlsx is never inflated whole.
// Every failure (missing file, damaged container, broken XML, a cap exceeded, a cell of an
// impossible type) is an Error with a Spanish message, never a crash.
class Workbook {
public:
    enum class Format { Xls, Xlsx };

    static platform::Result<std::unique_ptr<Workbook>> open(const QString &path, Format format,
                                                            const Limits &limits = {});
    virtual ~Workbook() = default;

    virtual Format format() const = 0;
    const QStringList &sheetNames() const { return m_sheetNames; }
    // Index of the sheet with this name, ignoring letter case; -1 when there is none.
    int sheetIndex(const QString &name) const;

    // Header texts as written (not trimmed), from column A to the last non-empty one; an empty
    // header inside that range is named "F" + its column number. Empty list for an empty sheet.
    virtual platform::Result<QStringList> headers(int sheet) = 0;
    // Data rows below the header row. Empty rows between data rows are delivered (all cells
    // Empty); empty rows after the last data row are not.
    virtual platform::Status readRows(int sheet, const RowHandler &onRow) = 0;

protected:
    QStringList m_sheetNames;
};

// The program that reads .xls files in a child process: TELORINA_XLS_READER when set, else
// telorina-xls among the program's helpers (platform/sys/Helpers.h).
QString xlsReaderPath();

// Column of a header list whose text, trimmed, equals name ignoring letter case; -1 when none.
int headerIndex(const QStringList &headers, const QString &name);

} // namespace platform::workbook
