#pragma once

// Both workbook readers take a path: the input is written to a file of the right name first, and
// every sheet's headers and rows are read under small limits.
#include "platform/workbook/Workbook.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

inline int fuzzWorkbook(const uint8_t *data, size_t size, platform::workbook::Workbook::Format format)
{
    using namespace platform::workbook;
    static QTemporaryDir dir;
    const QString path =
        dir.filePath(format == Workbook::Format::Xls ? QStringLiteral("f.xls") : QStringLiteral("f.xlsx"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    Limits limits;
    limits.maxEntryBytes = 8 << 20;
    limits.maxTotalBytes = 32 << 20;
    limits.maxRows = 20000;
    limits.maxXlsReadMs = 5000;
    auto book = Workbook::open(path, format, limits);
    if (!book)
        return 0;
    for (int s = 0; s < (*book)->sheetNames().size(); ++s) {
        (void)(*book)->headers(s);
        (void)(*book)->readRows(s, [](const QList<Cell> &cells) {
            for (const auto &c : cells)
                (void)c.toText();
            return platform::Status();
        });
    }
    return 0;
}
