#include "ReciboBench.h"
#include "capture/PartidasCaptura.h"

#include <QCoreApplication>

using platform::Decimal;

using recibobench::impuesto;

// What the operator waits for after "Agregar a Factura" on a line with two taxes, in a capture of
// state.range(0) lines on SQLite: the line staged in its transaction, the tax grid read back and
// the totals recomputed from every line and staged tax.
static void BM_AceptaPartidaConTotales(benchmark::State &state)
{
    QTemporaryDir dir;
    platform::RecordingSink sink;
    auto db = benchcomun::baseConEsquema(state, dir, sink);
    if (!db)
        return;
    for (const auto &[c, dsc] : {std::pair{"001", "ISR"}, std::pair{"002", "IVA"}})
        (void)db->exec(QStringLiteral("INSERT INTO CAT_IMPUESTO (C_IMPUESTO, DESCRIPCION) VALUES (?, ?)"),
                       {QString::fromLatin1(c), QString::fromLatin1(dsc)});

    capture::PartidasCaptura partidas(*db, QStringLiteral("BENCH"));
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
    return benchcomun::corre<QCoreApplication>(argc, argv);
}
