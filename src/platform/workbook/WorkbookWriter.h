#pragma once

#include "platform/Result.h"
#include "platform/workbook/Workbook.h"

#include <QList>
#include <QString>

#include <memory>

namespace platform::workbook {

// Writes an Excel 2007 workbook (.xlsx) row by row. Text cells become shared strings, numbers
// stay numbers, a Date cell "YYYY-MM-DD" becomes a serial day with a date format. The file
// appears at its path only when close() succeeds (written through QSaveFile).
class WorkbookWriter {
public:
    struct Options {
        // Rows go to temporary files as they are written, strings inline: for very large sheets.
        bool constantMemory = false;
    };

    explicit WorkbookWriter(QString path);
    WorkbookWriter(QString path, Options options);
    ~WorkbookWriter();
    WorkbookWriter(const WorkbookWriter &) = delete;
    WorkbookWriter &operator=(const WorkbookWriter &) = delete;

    // Starts a new sheet; the rows that follow go to it.
    platform::Status addSheet(const QString &name);
    platform::Status appendRow(const QList<Cell> &cells);
    platform::Status close();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace platform::workbook
