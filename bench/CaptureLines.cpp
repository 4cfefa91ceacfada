#include "capture/PartidasCaptura.h"
#include "platform/MessageSink.h"
#include "platform/db/Db.h"
#include "schema/Esquema.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace platform::db;
using platform::Decimal;

namespace {

capture::ImpuestoPartida impuesto(const char *tipo, const char *nombre, const char *tasa)
{
    capture::ImpuestoPartida i;
    i.articulo = QStringLiteral("RENTA");
    i.tipo = QString::fromLatin1(tipo);
    i.impuesto = QString::fromLatin1(nombre);
    i.factor = QStringLiteral("Tasa");
    i.tasa = *Decimal::parse(QString::fromLatin1(tasa));
    return i;
}

} // namespace

// What the operator waits for after "Agregar a Factura" on a line with two taxes, in a capture of
// state.range(0) lines on SQLite: the line staged in its transaction, the tax grid read back and
// the totals recomputed from every line and staged tax.
static void BM_AceptaPartidaConTotales(benchmark::State &state)
{
    QTemporaryDir dir;
    ConnSettings s;
    s.path = dir.filePath(QStringLiteral("bench.sqlite"));
    auto db = Db::open(s);
    if (!db) {
        state.SkipWithError("cannot open SQLite");
        return;
    }
    platform::RecordingSink sink;
    schema::Entorno e{**db, sink, [] { return QStringLiteral("$scrypt$bench"); }};
    if (auto creada = schema::CreaBaseDatos(**db, QStringLiteral("$scrypt$bench")); !creada || !*creada) {
        state.SkipWithError("cannot create the database");
        return;
    }
    schema::actualizaEsquema(e);
    for (const auto &[c, dsc] : {std::pair{"001", "ISR"}, std::pair{"002", "IVA"}})
        (void)(*db)->exec(QStringLiteral("INSERT INTO CAT_IMPUESTO (C_IMPUESTO, DESCRIPCION) VALUES (?, ?)"),
                          {QString::fromLatin1(c), QString::fromLatin1(dsc)});

    capture::PartidasCaptura partidas(**db, QStringLiteral("BENCH"));
    capture::ParametrosTotales p;
    p.moneda = QStringLiteral("MXN - Peso Mexicano");
    p.porcentajeIva = Decimal(16);
    const auto linea = [] {
        capture::EdicionPartida ed;
        ed.linea.articulo = QStringLiteral("RENTA");
        ed.linea.descripcion = QStringLiteral("RENTA DE LOCAL");
        ed.linea.unidad = QStringLiteral("SERV");
        ed.linea.cantidad = Decimal(1);
        ed.linea.precio = Decimal(1000);
        ed.linea.objetoImp = QStringLiteral("02");
        ed.impuestos = {impuesto("Traslado", "IVA", "0.16"), impuesto("Retencion", "ISR", "0.10")};
        capture::CalcularValores(ed.linea, ed.impuestos);
        return ed;
    }();
    for (int i = 0; i < state.range(0); ++i) {
        if (!partidas.acepta(linea, p)) {
            state.SkipWithError("a line was refused");
            return;
        }
    }
    for (auto _ : state) {
        auto cambio = partidas.leePartida(0);
        if (!cambio || !partidas.acepta(*cambio, p) || !partidas.impuestos() || !partidas.totales(p)) {
            state.SkipWithError("acceptance failed");
            return;
        }
    }
}
BENCHMARK(BM_AceptaPartidaConTotales)->Arg(10)->Arg(200)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
