// Excel 97-2003 workbooks. freexl reads past its buffers on some damaged files, and a workbook
// comes from outside, so freexl runs in a child process (telorina-xls) under a memory and a time
// limit: whatever it does to itself ends here as a clear error. The child streams the cells
// present of one sheet at a time; the format caps a sheet at 65536 rows and 256 columns.

#include "platform/workbook/WorkbookInternal.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QHash>
#include <QProcess>

#include <cstring>
#include <sys/resource.h>

namespace platform::workbook::detail {
namespace {

QString readerPath()
{
    const QString env = qEnvironmentVariable("TELORINA_XLS_READER");
    if (!env.isEmpty())
        return env;
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/telorina-xls");
    if (QFileInfo(beside).isExecutable())
        return beside;
    return QStringLiteral(TELORINA_XLS_READER_BUILD);
}

QString freexlReason(int code)
{
    switch (code) {
    case -1: return QStringLiteral("el archivo no existe o no se puede leer"); // FREEXL_FILE_NOT_FOUND
    case -4: return QStringLiteral("memoria insuficiente");                    // FREEXL_INSUFFICIENT_MEMORY
    case -5:                                                                   // FREEXL_UNSUPPORTED_CHARSET
    case -6: return QStringLiteral("texto con una codificación no válida");    // FREEXL_INVALID_CHARACTER
    default: return QStringLiteral("estructura dañada (código %1)").arg(code);
    }
}

Error damaged(const QString &detail)
{
    return workbookError(QStringLiteral("workbook.corrupt"),
                         QStringLiteral("El libro de Excel 97-2003 está dañado"), detail);
}

// One run of the child: its answer read as it comes, within the wall-clock limit.
class Child {
public:
    Child(const QString &path, const QStringList &args, const Limits &limits)
        : m_deadline(limits.maxXlsReadMs), m_wallMs(limits.maxXlsReadMs)
    {
        const rlim_t cpuSeconds = rlim_t(limits.maxXlsReadMs / 1000 + 1);
        const rlim_t memoryBytes = rlim_t(limits.maxXlsMemoryBytes);
        m_process.setProgram(readerPath());
        m_process.setArguments(QStringList{path} + args);
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.setStandardErrorFile(QProcess::nullDevice());
        m_process.setChildProcessModifier([cpuSeconds, memoryBytes] {
            const rlimit cpu{cpuSeconds, cpuSeconds};
            setrlimit(RLIMIT_CPU, &cpu);
            const rlimit core{0, 0};
            setrlimit(RLIMIT_CORE, &core);
#if !defined(TELORINA_SANITIZED)
            // The sanitizers' shadow memory does not fit under an address-space limit.
            const rlimit memory{memoryBytes, memoryBytes};
            setrlimit(RLIMIT_AS, &memory);
#endif
        });
        m_process.start(QIODevice::ReadOnly);
    }
    ~Child()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    // Exactly n bytes of the answer; false when it ended, broke off or ran out of time (failure()
    // then says why).
    bool take(char *out, qint64 n)
    {
        while (m_process.bytesAvailable() < n) {
            if (m_deadline.hasExpired()) {
                m_timedOut = true;
                return false;
            }
            if (m_process.state() == QProcess::NotRunning ||
                !m_process.waitForReadyRead(int(qMax<qint64>(m_deadline.remainingTime(), 1)))) {
                if (m_process.bytesAvailable() >= n)
                    break;
                if (m_process.state() != QProcess::NotRunning && !m_deadline.hasExpired())
                    continue;
                m_timedOut = m_deadline.hasExpired();
                return false;
            }
        }
        return m_process.read(out, n) == n;
    }
    bool u8(char &c)
    {
        return take(&c, 1);
    }
    bool u16(quint32 &v)
    {
        return number(v, 2);
    }
    bool u32(quint32 &v)
    {
        return number(v, 4);
    }
    bool bytes(QByteArray &out)
    {
        quint32 n = 0;
        if (!u32(n) || n > (16u << 20))
            return false;
        out.resize(n);
        return take(out.data(), n);
    }

    Error failure()
    {
        if (m_timedOut)
            return damaged(QStringLiteral("la lectura excedió %1 ms").arg(m_wallMs));
        if (m_process.state() != QProcess::NotRunning)
            m_process.waitForFinished(int(qMax<qint64>(m_deadline.remainingTime(), 1)));
        if (m_process.error() == QProcess::FailedToStart)
            return workbookError(QStringLiteral("workbook.reader"),
                                 QStringLiteral("No se pudo iniciar el lector de libros de Excel 97-2003"),
                                 m_process.program());
        if (m_process.exitStatus() == QProcess::CrashExit)
            return damaged(QStringLiteral("el lector terminó de forma anormal"));
        return damaged(QStringLiteral("respuesta incompleta del lector"));
    }

private:
    bool number(quint32 &v, int width)
    {
        unsigned char b[4] = {};
        if (!take(reinterpret_cast<char *>(b), width))
            return false;
        v = 0;
        for (int i = width - 1; i >= 0; --i)
            v = (v << 8) | b[i];
        return true;
    }

    QProcess m_process;
    QDeadlineTimer m_deadline;
    int m_wallMs;
    bool m_timedOut = false;
};

class XlsWorkbook final : public Workbook {
public:
    XlsWorkbook(QString path, const Limits &limits) : m_path(std::move(path)), m_limits(limits) {}

    Format format() const override { return Format::Xls; }

    platform::Status loadSheetNames()
    {
        Child child(m_path, {QStringLiteral("names")}, m_limits);
        char tag = 0;
        if (!child.u8(tag))
            return child.failure();
        if (tag == 'P')
            return workbookError(QStringLiteral("workbook.password"),
                                 QStringLiteral("El libro de Excel está protegido con contraseña"), m_path);
        if (tag == 'X') {
            quint32 code = 0;
            if (!child.u32(code))
                return child.failure();
            return workbookError(
                QStringLiteral("workbook.corrupt"),
                QStringLiteral("El archivo no es un libro de Excel 97-2003 válido o está dañado"),
                freexlReason(qint32(code)));
        }
        quint32 count = 0;
        if (tag != 'N' || !child.u32(count))
            return child.failure();
        if (count > quint32(m_limits.maxSheets))
            return damaged(QStringLiteral("%1 hojas").arg(count));
        for (quint32 i = 0; i < count; ++i) {
            QByteArray name;
            if (!child.bytes(name))
                return child.failure();
            m_sheetNames.append(QString::fromUtf8(name));
        }
        if (!child.u8(tag) || tag != 'E')
            return child.failure();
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
    platform::Status walk(int sheet, RowAssembler &assembler)
    {
        if (sheet < 0 || sheet >= m_sheetNames.size())
            return platform::Status(workbookError(QStringLiteral("workbook.sheet-missing"),
                                                  QStringLiteral("La hoja no existe en el libro de Excel"),
                                                  QString::number(sheet)));
        Child child(m_path, {QStringLiteral("sheet"), QString::number(sheet)}, m_limits);
        std::vector<std::pair<int, Cell>> cells;
        quint32 lastRow = 0;
        for (;;) {
            char tag = 0;
            if (!child.u8(tag))
                return child.failure();
            if (tag == 'E')
                return {};
            if (tag == 'X') {
                quint32 code = 0;
                if (!child.u32(code))
                    return child.failure();
                return damaged(
                    QStringLiteral("hoja %1: %2").arg(m_sheetNames[sheet], freexlReason(qint32(code))));
            }
            quint32 row = 0, count = 0;
            if (tag != 'R' || !child.u32(row) || !child.u32(count) || row <= lastRow || row > 65536 ||
                count > 256)
                return child.failure();
            lastRow = row;
            cells.clear();
            for (quint32 i = 0; i < count; ++i) {
                quint32 col = 0;
                char type = 0;
                if (!child.u16(col) || !child.u8(type) || col > 255)
                    return child.failure();
                Cell cell;
                if (type == 'n') {
                    char raw[8];
                    if (!child.take(raw, 8))
                        return child.failure();
                    quint64 bits = 0;
                    for (int b = 7; b >= 0; --b)
                        bits = (bits << 8) | static_cast<unsigned char>(raw[b]);
                    double d;
                    std::memcpy(&d, &bits, 8);
                    cell = Cell::ofNumber(d);
                } else {
                    QByteArray text;
                    if (!child.bytes(text))
                        return child.failure();
                    cell = type == 'd' ? Cell::ofDate(QString::fromUtf8(text))
                                       : Cell::ofText(QString::fromUtf8(text));
                }
                cells.emplace_back(int(col), std::move(cell));
            }
            if (!assembler.feedSparse(row, cells))
                return assembler.status();
        }
    }

    QString m_path;
    Limits m_limits;
    QHash<int, QStringList> m_headers;
};

} // namespace

platform::Result<std::unique_ptr<Workbook>> openXls(const QString &path, const Limits &limits)
{
    auto book = std::make_unique<XlsWorkbook>(path, limits);
    if (auto st = book->loadSheetNames(); !st)
        return st.error();
    return std::unique_ptr<Workbook>(std::move(book));
}

} // namespace platform::workbook::detail
