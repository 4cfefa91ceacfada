// Hostile and oversized inputs: what a reader costs before it refuses them, and what a wide
// workbook costs to read. Peak memory of the process is reported as maxrss_MB.
#include "Compartido.h"
#include "platform/WorkbookTestWriter.h"
#include "platform/net/SoapAnswer.h"
#include "platform/workbook/Workbook.h"
#include "platform/workbook/WorkbookWriter.h"
#include "platform/xml/XmlWriter.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sys/resource.h>

namespace {

// ru_maxrss is in kilobytes on Linux, so dividing by 1024 gives megabytes. It is the peak of the
// whole process and does not fall again, so a benchmark run after a bigger one reports at least
// the bigger one's peak. Run one alone with a filter to see its own.
void reportMemory(benchmark::State &state)
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    state.counters["maxrss_MB"] = double(u.ru_maxrss) / 1024.0;
}

// Each name carries its index, since XML forbids repeating an attribute in one element: n = 2
// gives <r a0="v" a1="v"/>.
QByteArray attributes(qint64 n)
{
    QByteArray s = "<r";
    for (qint64 i = 0; i < n; ++i)
        s += " a" + QByteArray::number(i) + "=\"v\"";
    return s + "/>";
}

void BM_AnswerWithManyAttributes(benchmark::State &state)
{
    const QByteArray text = attributes(state.range(0));
    // The result of the parse is kept from the optimiser but not checked, so a refusal is timed
    // just as a success is.
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::net::SoapAnswer::parse(text).ok());
    reportMemory(state);
}
BENCHMARK(BM_AnswerWithManyAttributes)->Arg(500)->Arg(40000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_AnswerOfEmptyElements(benchmark::State &state)
{
    QByteArray text = "<r>";
    // The loop stops at most 3 bytes past the argument and the closing tag adds 4, so 8 spare
    // bytes avoid a reallocation. For 400000 the text ends at 400007 bytes.
    text.reserve(state.range(0) + 8);
    while (text.size() < state.range(0))
        text += "<e/>";
    text += "</r>";
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::net::SoapAnswer::parse(text).ok());
    reportMemory(state);
}
BENCHMARK(BM_AnswerOfEmptyElements)->Arg(400000)->Arg(60 << 20)->Unit(benchmark::kMillisecond);

void BM_DeepAddendum(benchmark::State &state)
{
    QByteArray open, close;
    // An argument of 2 gives <a><a></a></a>: well formed, so only its depth can trouble the
    // parser.
    for (qint64 i = 0; i < state.range(0); ++i) {
        open += "<a>";
        close += "</a>";
    }
    const QString text = QString::fromLatin1(open + close);
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::xml::parseFragment(text).ok());
    reportMemory(state);
}
BENCHMARK(BM_DeepAddendum)->Arg(200)->Arg(50000)->Unit(benchmark::kMillisecond);

// A sheet with 16,384 header columns and one-cell rows below it.
void BM_WideSheetOfOneCellRows(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ancho.xlsx"));
    {
        // The inner block ends the writer's life before the file is opened for reading. Its
        // statuses are dropped because the row count below shows a failed write.
        platform::workbook::WorkbookWriter w(path);
        (void)w.addSheet(QStringLiteral("c_Ancho"));
        QList<platform::workbook::Cell> header;
        for (int c = 0; c < 16384; ++c)
            header << platform::workbook::Cell::ofText(QStringLiteral("H%1").arg(c));
        (void)w.appendRow(header);
        for (qint64 r = 0; r < state.range(0); ++r)
            (void)w.appendRow({platform::workbook::Cell::ofNumber(double(r))});
        (void)w.close();
    }
    for (auto _ : state) {
        auto book = platform::workbook::Workbook::open(path, platform::workbook::Workbook::Format::Xlsx);
        // The count starts at zero in each pass, so a workbook that does not open also ends as
        // lost rows. It must equal the one-cell rows alone, without the header.
        qint64 rows = 0;
        if (book)
            (void)(*book)->readRows(0, [&rows](const QList<platform::workbook::Cell> &) {
                ++rows;
                return platform::Status();
            });
        if (rows != state.range(0))
            state.SkipWithError("rows lost");
    }
    state.counters["rows"] = double(state.range(0));
    reportMemory(state);
}
BENCHMARK(BM_WideSheetOfOneCellRows)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    return benchcomun::corre<QCoreApplication>(argc, argv);
}
