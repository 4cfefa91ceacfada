// Excel 97-2003 workbooks. freexl reads past its buffers on some damaged files, and a workbook
// comes from outside, so freexl runs in a child process (telorina-xls) under a memory and a time
// limit: whatever it does to itself ends here as a clear error. One child serves a workbook from
// its opening on (freexl parses the whole file when it opens it), streaming the cells present of
// one sheet at a time; a child that failed is replaced by a fresh one for the next sheet. The
// format caps a sheet at 65536 rows and 256 columns.

#include "platform/sys/Helpers.h"
#include "platform/workbook/WorkbookInternal.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QProcess>
#include <QProcessEnvironment>

#include <cstring>
#include <memory>
#include <sys/resource.h>

namespace platform::workbook::detail {
namespace {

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

// The child of one workbook: each answer read as it comes, within the wall-clock limit counted
// from its question. The processor-time limit covers the child's whole life.
class Child {
public:
    Child(const QString &path, const Limits &limits) : m_wallMs(limits.maxXlsReadMs)
    {
        const rlim_t cpuSeconds = rlim_t(limits.maxXlsReadMs / 1000 + 1);
        const rlim_t memoryBytes = rlim_t(limits.maxXlsMemoryBytes);
        m_process.setProgram(xlsReaderPath());
        m_process.setArguments(QStringList{path});
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.setStandardErrorFile(QProcess::nullDevice());
        // freexl builds the whole workbook out of many small allocations when it opens it: a wide
        // heap step on huge pages spares the child most of its page faults (a third of its time).
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        const QString tunables = env.value(QStringLiteral("GLIBC_TUNABLES"));
        const qint64 step = qMin(qint64(64) << 20, limits.maxXlsMemoryBytes / 16); // within its limit
        const QString heap = QStringLiteral("glibc.malloc.hugetlb=1:glibc.malloc.top_pad=%1").arg(step);
        env.insert(QStringLiteral("GLIBC_TUNABLES"), tunables.isEmpty() ? heap : tunables + u':' + heap);
        m_process.setProcessEnvironment(env);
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
        m_process.start(QIODevice::ReadWrite);
    }
    ~Child()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.closeWriteChannel(); // a healthy child ends at the end of its questions
            if (!m_process.waitForFinished(200)) {
                m_process.kill();
                m_process.waitForFinished(5000);
            }
        }
    }

    // Sends one question ("names", "sheet N", "head N"); the answer's time starts now.
    bool ask(const QByteArray &question)
    {
        m_deadline = QDeadlineTimer(m_wallMs);
        const QByteArray line = question + '\n';
        return m_process.write(line) == line.size();
    }

    // Exactly n bytes of the answer; false when it ended, broke off or ran out of time (failure()
    // then says why).
    bool take(char *out, qint64 n)
    {
        const char *p = view(n);
        if (!p)
            return false;
        std::memcpy(out, p, size_t(n));
        return true;
    }
    // The next n bytes of the answer where they lie in the buffer, valid until the next read;
    // null as take() fails.
    const char *view(qint64 n)
    {
        if (m_buffer.size() - m_at < n && !fill(n))
            return nullptr;
        const char *p = m_buffer.constData() + m_at;
        m_at += n;
        return p;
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
    // A length-prefixed text, as it lies in the buffer (valid until the next read).
    bool bytes(QByteArrayView &out)
    {
        quint32 n = 0;
        if (!u32(n) || n > (16u << 20))
            return false;
        const char *p = view(n);
        if (!p)
            return false;
        out = QByteArrayView(p, n);
        return true;
    }

    Error failure()
    {
        if (m_timedOut)
            return damaged(QStringLiteral("la lectura excedió %1 ms").arg(m_wallMs));
        // A child still running answered out of turn: it is let go, not waited for.
        if (m_process.state() != QProcess::NotRunning)
            m_process.waitForFinished(100);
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
        const auto *b = reinterpret_cast<const unsigned char *>(view(width));
        if (!b)
            return false;
        v = 0;
        for (int i = width - 1; i >= 0; --i)
            v = (v << 8) | b[i];
        return true;
    }

    // Reads whatever the pipe holds into the buffer, in big pieces, until n bytes of the answer are
    // there: a sheet of a few hundred thousand cells costs a few hundred reads, not one per value.
    bool fill(qint64 n)
    {
        if (m_at > 0) {
            m_buffer.remove(0, m_at);
            m_at = 0;
        }
        while (m_buffer.size() < n) {
            if (m_deadline.hasExpired()) {
                m_timedOut = true;
                return false;
            }
            if (const qint64 ready = m_process.bytesAvailable(); ready > 0) {
                const qsizetype had = m_buffer.size();
                m_buffer.resize(had + ready);
                const qint64 got = m_process.read(m_buffer.data() + had, ready);
                m_buffer.resize(had + qMax<qint64>(got, 0));
                if (got <= 0)
                    return false;
                continue;
            }
            if (m_process.state() == QProcess::NotRunning ||
                !m_process.waitForReadyRead(int(qMax<qint64>(m_deadline.remainingTime(), 1)))) {
                if (m_process.bytesAvailable() > 0)
                    continue;
                if (m_process.state() != QProcess::NotRunning && !m_deadline.hasExpired())
                    continue;
                m_timedOut = m_deadline.hasExpired();
                return false;
            }
        }
        return true;
    }

    QProcess m_process;
    QByteArray m_buffer; // read from the child, not yet taken from m_at on
    qsizetype m_at = 0;
    int m_wallMs;
    QDeadlineTimer m_deadline{m_wallMs};
    bool m_timedOut = false;
};

class XlsWorkbook final : public Workbook {
public:
    XlsWorkbook(QString path, const Limits &limits) : m_path(std::move(path)), m_limits(limits) {}

    Format format() const override { return Format::Xls; }

    platform::Status loadSheetNames()
    {
        Child &child = reader();
        if (!child.ask("names"))
            return dropAfter(child.failure());
        char tag = 0;
        if (!child.u8(tag))
            return dropAfter(child.failure());
        if (tag == 'P')
            return workbookError(QStringLiteral("workbook.password"),
                                 QStringLiteral("El libro de Excel está protegido con contraseña"), m_path);
        if (tag == 'X') {
            quint32 code = 0;
            if (!child.u32(code))
                return dropAfter(child.failure());
            return workbookError(
                QStringLiteral("workbook.corrupt"),
                QStringLiteral("El archivo no es un libro de Excel 97-2003 válido o está dañado"),
                freexlReason(qint32(code)));
        }
        quint32 count = 0;
        if (tag != 'N' || !child.u32(count))
            return dropAfter(child.failure());
        if (count > quint32(m_limits.maxSheets))
            return dropAfter(damaged(QStringLiteral("%1 hojas").arg(count)));
        for (quint32 i = 0; i < count; ++i) {
            QByteArrayView name;
            if (!child.bytes(name))
                return dropAfter(child.failure());
            m_sheetNames.append(QString::fromUtf8(name));
        }
        if (!child.u8(tag) || tag != 'E')
            return dropAfter(child.failure());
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
    Child &reader()
    {
        if (!m_child)
            m_child = std::make_unique<Child>(m_path, m_limits);
        return *m_child;
    }

    // The child broke off in the middle of an answer, or cannot be trusted after it: the next
    // question goes to a fresh one.
    Error dropAfter(Error e)
    {
        m_child.reset();
        return e;
    }

    platform::Status walk(int sheet, RowAssembler &assembler)
    {
        if (sheet < 0 || sheet >= m_sheetNames.size())
            return platform::Status(workbookError(QStringLiteral("workbook.sheet-missing"),
                                                  QStringLiteral("La hoja no existe en el libro de Excel"),
                                                  QString::number(sheet)));
        Child &child = reader();
        const bool headOnly = !assembler.wantsRows();
        if (!child.ask((headOnly ? "head " : "sheet ") + QByteArray::number(sheet)))
            return dropAfter(child.failure());
        std::vector<std::pair<int, Cell>> cells;
        quint32 lastRow = 0;
        // Once the assembler has what it needs, the rest of the answer is read and let go, so
        // that the child is ready for the next question.
        bool done = false;
        for (;;) {
            char tag = 0;
            if (!child.u8(tag))
                return dropAfter(child.failure());
            if (tag == 'E')
                return done ? assembler.status() : platform::Status();
            if (tag == 'X') {
                quint32 code = 0;
                if (!child.u32(code))
                    return dropAfter(child.failure());
                return damaged(
                    QStringLiteral("hoja %1: %2").arg(m_sheetNames[sheet], freexlReason(qint32(code))));
            }
            quint32 row = 0, count = 0;
            if (tag != 'R' || !child.u32(row) || !child.u32(count) || row <= lastRow || row > 65536 ||
                count > 256)
                return dropAfter(child.failure());
            lastRow = row;
            cells.clear();
            for (quint32 i = 0; i < count; ++i) {
                quint32 col = 0;
                char type = 0;
                if (!child.u16(col) || !child.u8(type) || col > 255)
                    return dropAfter(child.failure());
                Cell cell;
                if (type == 'n') {
                    const char *raw = child.view(8);
                    if (!raw)
                        return dropAfter(child.failure());
                    quint64 bits = 0;
                    for (int b = 7; b >= 0; --b)
                        bits = (bits << 8) | static_cast<unsigned char>(raw[b]);
                    double d;
                    std::memcpy(&d, &bits, 8);
                    cell = Cell::ofNumber(d);
                } else {
                    QByteArrayView text;
                    if (!child.bytes(text))
                        return dropAfter(child.failure());
                    if (done)
                        continue;
                    cell = type == 'd' ? Cell::ofDate(QString::fromUtf8(text))
                                       : Cell::ofText(QString::fromUtf8(text));
                }
                if (!done)
                    cells.emplace_back(int(col), std::move(cell));
            }
            if (!done && !assembler.feedSparse(row, cells)) {
                done = true;
                // A handler that failed stops the read; the child is let go rather than read to
                // the end of a sheet nobody wants.
                if (!assembler.status())
                    return dropAfter(assembler.status().error());
            }
        }
    }

    QString m_path;
    Limits m_limits;
    std::unique_ptr<Child> m_child;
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

namespace platform::workbook {

QString xlsReaderPath()
{
    const QString env = qEnvironmentVariable("TELORINA_XLS_READER");
    if (!env.isEmpty())
        return env;
    return sys::helperPath(QStringLiteral("telorina-xls"));
}

} // namespace platform::workbook
