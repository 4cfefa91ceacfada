#include "Compartido.h"
#include "cfdi/EsquemaSat.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <benchmark/benchmark.h>

namespace {

QByteArray muestra(const char *nombre)
{
    QFile f(benchcomun::satDir() + QStringLiteral("/samples/") + QString::fromLatin1(nombre));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// The first check of a run: the shipped schemas read from the resources and compiled, then one
// document validated. Paid once per program run (a foreign-trade document compiles the larger set
// with that complement's 1 MB of catalogs once more, the first time one is checked).
static void BM_FirstCheckCompilesTheSchemas(benchmark::State &state)
{
    const QByteArray xml = muestra("cfdi40-stamped.xml");
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const auto s = cfdi::ValidaEsquemaSat(xml);
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        if (!s.ok())
            state.SkipWithError(s.error().text().toUtf8().constData());
    }
}
BENCHMARK(BM_FirstCheckCompilesTheSchemas)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// Each later check of a stamped lease receipt and of a payment receipt, the schemas compiled.
static void BM_CheckDocument(benchmark::State &state, const char *nombre)
{
    const QByteArray xml = muestra(nombre);
    if (!cfdi::ValidaEsquemaSat(xml).ok()) {
        state.SkipWithError("the sample does not validate");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(cfdi::ValidaEsquemaSat(xml).ok());
    state.SetBytesProcessed(state.iterations() * xml.size());
}
BENCHMARK_CAPTURE(BM_CheckDocument, lease_receipt, "cfdi40-stamped.xml")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_CheckDocument, payment_receipt, "pago20.xml")->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    return benchcomun::corre<QCoreApplication>(argc, argv);
}
