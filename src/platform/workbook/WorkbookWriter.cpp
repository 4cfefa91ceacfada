/*
 * Builds the workbook in a private temporary folder through libxlsxwriter, loaded at run time, and
 * copies it to the target path at the end. The constructor returns nothing, so it records a
 * failure in Impl, and addSheet() and close() report it. The order of calls is addSheet(),
 * appendRow() for the rows of that sheet, further sheets in the same way, then close(). Impl holds
 * one current sheet and its next row, so adding a sheet moves the writing on to it. A writer
 * destroyed without close() writes nothing to the target path.
 */
#include "platform/workbook/WorkbookWriter.h"

#include "platform/sys/LazyLibrary.h"
#include "platform/sys/SafeFile.h"

#include <QDate>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include <xlsxwriter.h>

namespace platform::workbook {

namespace {

// Wraps a failure met while creating, filling or saving the book in one Io error with a fixed
// message; only the detail tells such failures apart.
platform::Error workbookWriteError(const QString &detail)
{
    return platform::Error{platform::ErrorKind::Io, QStringLiteral("workbook.write"),
                           QStringLiteral("No se pudo escribir el libro de Excel"), detail};
}

// One list of library functions, expanded once into the members of Xlsx and once into the code
// that loads them. A function to be called through api has to be added here first.
#define XLSXWRITER_FUNCTIONS(X)                                                                              \
    X(workbook_new_opt)                                                                                      \
    X(workbook_add_format)                                                                                   \
    X(workbook_add_worksheet)                                                                                \
    X(workbook_close)                                                                                        \
    X(format_set_num_format_index)                                                                           \
    X(worksheet_write_number)                                                                                \
    X(worksheet_write_string)                                                                                \
    X(lxw_strerror)

struct Xlsx {
    XLSXWRITER_FUNCTIONS(PLATFORM_LAZY_MEMBER)
};

// Loaded on the first call and kept, failure included: later writers get the same answer without a
// new attempt, and Impl::api can point into the result.
const Result<Xlsx> &xlsx()
{
    static const Result<Xlsx> api =
        PLATFORM_LAZY_LOAD(Xlsx, TELORINA_SONAME_XLSXWRITER, XLSXWRITER_FUNCTIONS);
    return api;
}

} // namespace

struct WorkbookWriter::Impl {
    QString path;
    Options options;
    QTemporaryDir tmp;
    QByteArray tmpFile;
    QByteArray tmpDir;
    lxw_workbook *book = nullptr;
    lxw_worksheet *sheet = nullptr;
    lxw_format *dateFormat = nullptr;
    // Index, from 0, of the next row of the current sheet.
    lxw_row_t row = 0;
    bool failed = false;
    std::optional<platform::Error> unloaded; // the library could not be opened
    const Xlsx *api = nullptr;
};

WorkbookWriter::WorkbookWriter(QString path) : WorkbookWriter(std::move(path), Options{}) {}

WorkbookWriter::WorkbookWriter(QString path, Options options) : d(std::make_unique<Impl>())
{
    d->path = std::move(path);
    d->options = options;
    const Result<Xlsx> &loaded = xlsx();
    if (!loaded) {
        d->failed = true;
        d->unloaded = loaded.error();
        return;
    }
    d->api = &*loaded;
    if (!d->tmp.isValid()) {
        d->failed = true;
        return;
    }
    d->tmpFile = QFile::encodeName(d->tmp.filePath(QStringLiteral("libro.xlsx")));
    d->tmpDir = QFile::encodeName(d->tmp.path());
    lxw_workbook_options o{};
    // In this mode the library needs rows in increasing order, which appendRow() provides because
    // it only moves forward.
    o.constant_memory = options.constantMemory ? LXW_TRUE : LXW_FALSE;
    o.tmpdir = d->tmpDir.data();
    o.use_zip64 = LXW_TRUE;
    d->book = d->api->workbook_new_opt(d->tmpFile.constData(), &o);
    if (!d->book) {
        d->failed = true;
        return;
    }
    d->dateFormat = d->api->workbook_add_format(d->book);
    // The .xlsx reader's builtinDateKind() takes 14 as a plain date, so a day written with this
    // format reads back as a Date cell.
    d->api->format_set_num_format_index(d->dateFormat, 14);
}

WorkbookWriter::~WorkbookWriter()
{
    if (d->book) {
        // Closing is the only way to release the library's memory; the file stays in the
        // temporary folder, which goes away with us.
        d->api->workbook_close(d->book);
    }
}

platform::Status WorkbookWriter::addSheet(const QString &name)
{
    if (d->unloaded)
        return *d->unloaded;
    if (d->failed || !d->book)
        return workbookWriteError(QStringLiteral("el libro no se pudo crear"));
    const QByteArray n = name.toUtf8();
    d->sheet = d->api->workbook_add_worksheet(d->book, n.constData());
    if (!d->sheet)
        return workbookWriteError(QStringLiteral("nombre de hoja no válido: %1").arg(name));
    d->row = 0;
    return {};
}

// The cell at position c goes to column c. An Empty cell writes nothing but still holds its
// column, and the row index moves on only after the last cell went through.
platform::Status WorkbookWriter::appendRow(const QList<Cell> &cells)
{
    if (!d->sheet)
        return workbookWriteError(QStringLiteral("no hay hoja"));
    if (d->row >= LXW_ROW_MAX)
        return workbookWriteError(QStringLiteral("más de %1 filas").arg(LXW_ROW_MAX));
    for (int c = 0; c < cells.size(); ++c) {
        const Cell &cell = cells[c];
        lxw_error rc = LXW_NO_ERROR;
        switch (cell.type) {
        case Cell::Type::Empty: break;
        case Cell::Type::Number:
            rc = d->api->worksheet_write_number(d->sheet, d->row, lxw_col_t(c), cell.number, nullptr);
            break;
        case Cell::Type::Date: {
            // Only a bare day matches this pattern. "2024-01-01 08:30:00" and "08:30:00" do not
            // parse and are written below as text.
            const QDate date = QDate::fromString(cell.text, QStringLiteral("yyyy-MM-dd"));
            if (date.isValid()) {
                // Serial days of the 1900 system, which counts a 29 February 1900.
                qint64 serial = QDate(1899, 12, 31).daysTo(date);
                // 1900-02-28 is day 59 and stays so; 1900-03-01 is day 60 and becomes 61. Likewise
                // 2024-01-01 goes from 45291 to 45292.
                if (serial >= 60)
                    ++serial;
                rc = d->api->worksheet_write_number(d->sheet, d->row, lxw_col_t(c), double(serial),
                                                    d->dateFormat);
            } else {
                const QByteArray t = cell.text.toUtf8();
                rc = d->api->worksheet_write_string(d->sheet, d->row, lxw_col_t(c), t.constData(), nullptr);
            }
            break;
        }
        case Cell::Type::Text: {
            const QByteArray t = cell.text.toUtf8();
            rc = d->api->worksheet_write_string(d->sheet, d->row, lxw_col_t(c), t.constData(), nullptr);
            break;
        }
        }
        if (rc != LXW_NO_ERROR)
            return workbookWriteError(QString::fromUtf8(d->api->lxw_strerror(rc)));
    }
    ++d->row;
    return {};
}

platform::Status WorkbookWriter::close()
{
    if (d->unloaded)
        return *d->unloaded;
    if (d->failed || !d->book)
        return workbookWriteError(QStringLiteral("el libro no se pudo crear"));
    const lxw_error rc = d->api->workbook_close(d->book);
    // The library releases the book even when closing fails, so the pointer is dropped before rc
    // is looked at; otherwise the destructor would close it a second time.
    d->book = nullptr;
    if (rc != LXW_NO_ERROR)
        return workbookWriteError(QString::fromUtf8(d->api->lxw_strerror(rc)));
    QFile in(QFile::decodeName(d->tmpFile));
    if (!in.open(QIODevice::ReadOnly))
        return workbookWriteError(in.errorString());
    // QSaveFile collects the copy in a side file, so a file already at the path keeps its content
    // until the commit.
    QSaveFile out(d->path);
    if (!out.open(QIODevice::WriteOnly))
        return workbookWriteError(out.errorString());
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(1 << 20);
        if (chunk.isEmpty() || out.write(chunk) != chunk.size()) {
            out.cancelWriting();
            return workbookWriteError(out.errorString());
        }
    }
    if (auto s = sys::commitFile(out); !s)
        return workbookWriteError(s.error().detail);
    return {};
}

} // namespace platform::workbook
