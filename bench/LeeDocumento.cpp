// Reading a saved lease receipt back from SQLite into the document that the original string and
// the XML are written from, for 1, 10 and 100 lines, over catalogs of one row per key used and over
// catalogs of the published size (their indexes as the import leaves them); beside it, building the
// original string from the document already read.

#include "ReciboBench.h"
#include "Referencia.h"
#include "cfdi/CadenaOriginal40.h"
#include "cfdi/LeeComprobante.h"
#include "masterdata/Catalogos.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

struct Guardado {
    QTemporaryDir dir;
    std::optional<platform::settings::SecretStore> secretos =
        recibobench::abreSecretos(dir.filePath(QStringLiteral("datos")));
    std::unique_ptr<platform::db::Db> db;
    int folio = 0;
};

// The two catalogs a line looks its keys up in, at about their published size (some 52,000 product
// keys, 2,400 unit keys), under the look-up indexes the schema makes.
bool catalogosCompletos(platform::db::Db &db)
{
    struct Relleno {
        const char *nombre;
        const char *formato;
        int filas;
    };
    const Relleno rellenos[] = {{"ClaveProdServ", "%1", 52000}, {"ClaveUnidad", "U%1", 2400}};
    platform::db::Transaction tx(db);
    for (const auto &r : rellenos) {
        const masterdata::Catalogo *cat = masterdata::buscaCatalogo(QLatin1String(r.nombre));
        if (!cat)
            return false;
        auto ins = db.bulkInsert(cat->tabla, {cat->columnas[0].columna, cat->columnas[1].columna});
        if (!ins)
            return false;
        for (int i = 0; i < r.filas; ++i) {
            (*ins)->text(QString::fromLatin1(r.formato).arg(10000000 + i * 7));
            (*ins)->text(QStringLiteral("Descripción de la clave %1").arg(i));
            if (!(*ins)->endRow())
                return false;
        }
        if (!(*ins)->finish())
            return false;
    }
    return tx.commit().ok();
}

// A database holding one saved receipt of this many lines; null when it could not be made.
std::unique_ptr<Guardado> guardado(int lineas, bool completos = false)
{
    auto g = std::make_unique<Guardado>();
    platform::db::ConnSettings s;
    s.path = g->dir.filePath(QStringLiteral("bench.sqlite"));
    auto abierta = platform::db::Db::open(s);
    if (!abierta || !g->secretos || !recibobench::prepara(**abierta, g->dir.path(), *g->secretos) ||
        (completos && !catalogosCompletos(**abierta)))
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
    auto folio = capture::GuardarDocumento(
        *g->db, sink, doc, {QStringLiteral("BENCH"), QStringLiteral("EQUIPO")}, {{}, &*g->secretos});
    if (!folio || !*folio)
        return nullptr;
    g->folio = *folio;
    return g;
}

void BM_LeeComprobante40(benchmark::State &state)
{
    auto g = guardado(int(state.range(0)), state.range(1) != 0);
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

// Whether the string grows with the document: the strings of 10 and 100 lines built in turn, and
// `razon` the median of ten 100-line strings over a hundred 10-line ones: 1 when linear.
void BM_CadenaLineal(benchmark::State &state)
{
    auto g10 = guardado(10);
    auto g100 = guardado(100);
    auto c10 = g10 ? cfdi::leeComprobante40(*g10->db, QStringLiteral("A"), g10->folio)
                   : platform::Result<cfdi::Comprobante>(platform::Error{});
    auto c100 = g100 ? cfdi::leeComprobante40(*g100->db, QStringLiteral("A"), g100->folio)
                     : platform::Result<cfdi::Comprobante>(platform::Error{});
    if (!c10 || !c100) {
        state.SkipWithError("cannot save or read the receipts");
        return;
    }
    referencia::Alternancia a;
    for (auto _ : state)
        a.ronda(
            [&] {
                for (int i = 0; i < 10; ++i)
                    benchmark::DoNotOptimize(cfdi::GeneraCadena40(*c100));
                return true;
            },
            [&] {
                for (int i = 0; i < 100; ++i)
                    benchmark::DoNotOptimize(cfdi::GeneraCadena40(*c10));
                return true;
            });
    a.reporta(state, "cadenas10_ms");
}

// Second argument: 1 = catalogs of the published size.
BENCHMARK(BM_LeeComprobante40)
    ->ArgsProduct({{1, 10, 100}, {0, 1}})
    ->ArgNames({"lineas", "catalogos"})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CadenaDelLeido)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CadenaLineal)->Unit(benchmark::kMillisecond)->Iterations(benchcomun::vueltas(200));

} // namespace

int main(int argc, char **argv)
{
    return benchcomun::corre<QCoreApplication>(argc, argv);
}
