#include "Compartido.h"
#include "printing/ui/EntornoImpresion.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

// Loading a stored layout: a plain one, and the earlier layouts that borrow bands and controls
// from it (each borrowing reads the lent layout again) or take a mode.
namespace {

void cargaDiseno(benchmark::State &state, const char *nombre, const char *modo)
{
    for (auto _ : state) {
        auto r = printing::ui::CargaDiseno(QString::fromLatin1(nombre), QString::fromLatin1(modo));
        if (!r) {
            state.SkipWithError("the layout does not load");
            return;
        }
        benchmark::DoNotOptimize(r);
    }
}

BENCHMARK_CAPTURE(cargaDiseno, ArFactura33, "ArFactura33", "")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(cargaDiseno, ArFactura33_preview, "ArFactura33", "preview")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(cargaDiseno, ArPago33, "ArPago33", "")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(cargaDiseno, ArPago40, "ArPago40", "")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(cargaDiseno, ArSubRecepcionPagos, "ArSubRecepcionPagos", "")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(cargaDiseno, ArNotas33, "ArNotas33", "")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(cargaDiseno, ArNotas33_preview, "ArNotas33", "preview")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(cargaDiseno, ArFactura32, "ArFactura32", "")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(cargaDiseno, rpPolizagral, "rpPolizagral", "")->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return benchcomun::corre<QGuiApplication>(argc, argv);
}
