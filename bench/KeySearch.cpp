// The key dialog's search over 52,000 product keys, one keystroke at a time: the typed text grows
// letter by letter, and each search filters the catalog folded in memory. The catalog's first
// load (read and fold) is measured on its own.

#include "Compartido.h"
#include "masterdata/BuscadorClaves.h"

#include <benchmark/benchmark.h>

namespace {

const char *const kPalabras[] = {"servicio", "arrendamiento", "computadora", "azúcar",
                                 "máquina",  "línea",         "papel",       "equipo",
                                 "niño",     "construcción",  "eléctrico",   "herramienta"};

QList<masterdata::FilaClave> catalogo()
{
    QList<masterdata::FilaClave> filas;
    filas.reserve(52000);
    for (int i = 0; i < 52000; ++i) {
        QString d;
        for (int j = 0; j < 5; ++j)
            d += QString::fromUtf8(kPalabras[(i * 7 + j * 13 + i / 11) % std::size(kPalabras)]) +
                 QLatin1Char(' ');
        filas.append({QString::number(10000000 + i * 1733), d + QString::number(i)});
    }
    return filas;
}

void BM_CargaCatalogo(benchmark::State &state)
{
    const auto filas = catalogo();
    for (auto _ : state) {
        masterdata::BuscadorClaves b(masterdata::CatalogoClaves::ClaveProdServ, filas);
        benchmark::DoNotOptimize(b.size());
    }
}
BENCHMARK(BM_CargaCatalogo)->Unit(benchmark::kMillisecond);

void BM_TecleoDescripcion(benchmark::State &state)
{
    const masterdata::BuscadorClaves b(masterdata::CatalogoClaves::ClaveProdServ, catalogo());
    const QString palabra = QStringLiteral("construccion");
    const int letras = int(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(b.busca(true, palabra.left(letras)).size());
}
BENCHMARK(BM_TecleoDescripcion)->DenseRange(1, 6)->Arg(12)->Unit(benchmark::kMillisecond);

void BM_TecleoClave(benchmark::State &state)
{
    const masterdata::BuscadorClaves b(masterdata::CatalogoClaves::ClaveProdServ, catalogo());
    for (auto _ : state)
        benchmark::DoNotOptimize(b.busca(false, QStringLiteral("1001")).size());
}
BENCHMARK(BM_TecleoClave)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return benchcomun::corre<QCoreApplication>(argc, argv);
}
