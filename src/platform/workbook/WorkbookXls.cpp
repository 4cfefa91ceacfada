// Excel 97-2003 workbooks through freexl, which parses the whole compound file at open; the
// format itself caps a sheet at 65536 rows and 256 columns, so the file-size cap bounds memory.

#include "platform/workbook/WorkbookInternal.h"

#include <QFile>
#include <QHash>

#include <freexl.h>

namespace platform::workbook::detail {
namespace {

QString freexlReason(int code)
{
    switch (code) {
    case FREEXL_FILE_NOT_FOUND: return QStringLiteral("el archivo no existe o no se puede leer");
    case FREEXL_INSUFFICIENT_MEMORY: return QStringLiteral("memoria insuficiente");
    case FREEXL_INVALID_CHARACTER:
    case FREEXL_UNSUPPORTED_CHARSET: return QStringLiteral("texto con una codificación no válida");
    default: return QStringLiteral("estructura dañada (código %1)").arg(code);
    }
}

class XlsWorkbook final : public Workbook {
public:
    explicit XlsWorkbook(const void *handle) : m_handle(handle) {}
    ~XlsWorkbook() override { freexl_close(m_handle); }

    Format format() const override { return Format::Xls; }

    platform::Status loadSheetNames(const Limits &limits)
    {
        unsigned int count = 0;
        if (freexl_get_info(m_handle, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK)
            return damaged(QStringLiteral("sin lista de hojas"));
        if (count > unsigned(limits.maxSheets) || count > 65535)
            return damaged(QStringLiteral("%1 hojas").arg(count));
        for (unsigned int i = 0; i < count; ++i) {
            const char *name = nullptr;
            if (freexl_get_worksheet_name(m_handle, (unsigned short)i, &name) != FREEXL_OK || !name)
                return damaged(QStringLiteral("hoja %1 sin nombre").arg(i + 1));
            m_sheetNames.append(QString::fromUtf8(name));
        }
        return {};
    }

    platform::Result<QStringList> headers(int sheet) override
    {
        if (const auto it = m_headers.constFind(sheet); it != m_headers.cend())
            return *it;
        RowAssembler assembler(RowAssembler::Mode::HeadersOnly, nullptr);
        if (auto st = walk(sheet, assembler); !st)
            return st.error();
        m_headers.insert(sheet, assembler.headers());
        return assembler.headers();
    }

    platform::Status readRows(int sheet, const RowHandler &onRow) override
    {
        RowAssembler assembler(RowAssembler::Mode::Rows, &onRow);
        auto st = walk(sheet, assembler);
        if (st && !m_headers.contains(sheet))
            m_headers.insert(sheet, assembler.headers());
        return st;
    }

private:
    platform::Error damaged(const QString &detail) const
    {
        return workbookError(QStringLiteral("workbook.corrupt"),
                             QStringLiteral("El libro de Excel 97-2003 está dañado"), detail);
    }

    platform::Status walk(int sheet, RowAssembler &assembler)
    {
        if (sheet < 0 || sheet >= m_sheetNames.size())
            return platform::Status(workbookError(QStringLiteral("workbook.sheet-missing"),
                                                  QStringLiteral("La hoja no existe en el libro de Excel"),
                                                  QString::number(sheet)));
        if (freexl_select_active_worksheet(m_handle, (unsigned short)sheet) != FREEXL_OK)
            return damaged(QStringLiteral("no se puede leer la hoja %1").arg(m_sheetNames[sheet]));
        unsigned int rows = 0;
        unsigned short columns = 0;
        if (freexl_worksheet_dimensions(m_handle, &rows, &columns) != FREEXL_OK)
            return damaged(QStringLiteral("hoja %1 sin dimensiones").arg(m_sheetNames[sheet]));
        std::vector<Cell> cells(columns);
        for (unsigned int r = 0; r < rows; ++r) {
            for (unsigned short c = 0; c < columns; ++c) {
                FreeXL_CellValue v;
                const int rc = freexl_get_cell_value(m_handle, r, c, &v);
                if (rc != FREEXL_OK)
                    return damaged(QStringLiteral("celda %1,%2 de la hoja %3: código %4")
                                       .arg(r + 1)
                                       .arg(c + 1)
                                       .arg(m_sheetNames[sheet])
                                       .arg(rc));
                Cell &cell = cells[c];
                switch (v.type) {
                case FREEXL_CELL_INT: cell = Cell::ofNumber(v.value.int_value); break;
                case FREEXL_CELL_DOUBLE: cell = Cell::ofNumber(v.value.double_value); break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                    cell = Cell::ofText(QString::fromUtf8(v.value.text_value ? v.value.text_value : ""));
                    break;
                case FREEXL_CELL_DATE:
                case FREEXL_CELL_DATETIME:
                case FREEXL_CELL_TIME:
                    cell = Cell::ofDate(QString::fromUtf8(v.value.text_value ? v.value.text_value : ""));
                    break;
                default: cell = Cell{}; break;
                }
            }
            if (!assembler.feed(qint64(r) + 1, cells))
                return assembler.status();
        }
        return {};
    }

    const void *m_handle;
    QHash<int, QStringList> m_headers;
};

} // namespace

platform::Result<std::unique_ptr<Workbook>> openXls(const QString &path, const Limits &limits)
{
    const QByteArray native = QFile::encodeName(path);
    const void *handle = nullptr;
    const int rc = freexl_open(native.constData(), &handle);
    if (rc != FREEXL_OK || !handle) {
        if (handle)
            freexl_close(handle);
        return workbookError(
            QStringLiteral("workbook.corrupt"),
            QStringLiteral("El archivo no es un libro de Excel 97-2003 válido o está dañado"),
            freexlReason(rc));
    }
    auto book = std::make_unique<XlsWorkbook>(handle);
    unsigned int password = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_PASSWORD, &password) == FREEXL_OK &&
        password == FREEXL_BIFF_OBFUSCATED)
        return workbookError(QStringLiteral("workbook.password"),
                             QStringLiteral("El libro de Excel está protegido con contraseña"), path);
    if (auto st = book->loadSheetNames(limits); !st)
        return st.error();
    return std::unique_ptr<Workbook>(std::move(book));
}

} // namespace platform::workbook::detail
