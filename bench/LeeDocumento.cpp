// Reading a saved lease receipt back from SQLite into the document that the original string and
// the XML are written from, for 1, 10 and 100 lines; beside it, building the original string from
// the document already read.

#include "ReciboBench.h"
#include "cfdi/CadenaOriginal40.h"
#include "cfdi/LeeComprobante.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

struct Guardado {
    QTemporaryDir dir;
    std::unique_ptr<platform::db::Db> db;
    int folio = 0;
};

// A database holding one saved receipt of this many lines; null when it could not be made.
std::unique_ptr<Guardado> guardado(int lineas)
{
    auto g = std::make_unique<Guardado>();
    platform::db::ConnSettings s;
    s.path = g->dir.filePath(QStringLiteral("bench.sqlite"));
    auto abierta = platform::db::Db::open(s);
    if (!abierta || !recibobench::prepara(**abierta, g->dir.path()))
        return nullptr;
    g->db = std::move(*abierta);
    capture::PartidasCaptura partidas(*g->db, QStringLiteral("BENCH"));
    for (int i = 0; i < lineas; ++i)
        if (!partidas.acepta(recibobench::linea("1000"), {}))
            return nullptr;
    const capture::DocumentoCaptura doc{
        recibobench::encabezado(QList<platform::Decimal>(lineas, platform::Decimal(1000))),
        &partidas,
        false,
        {}};
    platform::RecordingSink sink;
    auto folio =
        capture::GuardarDocumento(*g->db, sink, doc, {QStringLiteral("BENCH"), QStringLiteral("EQUIPO")});
    if (!folio || !*folio)
        return nullptr;
    g->folio = *folio;
    return g;
}

void BM_LeeComprobante40(benchmark::State &state)
{
    auto g = guardado(int(state.range(0)));
    if (!g) {
        state.SkipWithError("cannot save the receipt");
        return;
    }
    for (auto _ : state) {
        auto c = cfdi::leeComprobante40(*g->db, QStringLiteral("A"), g->folio);
        if (!c || c->conceptos.size() != state.range(0)) {
            state.SkipWithError("the receipt did not read back");
            return;
        }
        benchmark::DoNotOptimize(c);
    }
}

void BM_CadenaDelLeido(benchmark::State &state)
{
    auto g = guardado(int(state.range(0)));
    auto c = g ? cfdi::leeComprobante40(*g->db, QStringLiteral("A"), g->folio)
               : platform::Result<cfdi::Comprobante>(platform::Error{});
    if (!c) {
        state.SkipWithError("cannot save or read the receipt");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(cfdi::GeneraCadena40(*c));
}

BENCHMARK(BM_LeeComprobante40)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CadenaDelLeido)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
