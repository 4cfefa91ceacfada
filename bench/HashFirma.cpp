// The sign-in's password check at the default costs: what Enter waits for on the sign-in's worker.

#include "Compartido.h"
#include "platform/settings/PasswordHash.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

using platform::settings::PasswordHash;

void BM_HashFirma(benchmark::State &state)
{
    const auto guardado = PasswordHash::hash(QStringLiteral("ADMIN"));
    if (!guardado) {
        state.SkipWithError("cannot hash");
        return;
    }
    for (auto _ : state) {
        if (!PasswordHash::verify(QStringLiteral("ADMIN"), *guardado)) {
            state.SkipWithError("the hash did not verify");
            return;
        }
    }
}
BENCHMARK(BM_HashFirma)->Unit(benchmark::kMillisecond)->Iterations(benchcomun::vueltas(41));

} // namespace

int main(int argc, char **argv)
{
    return benchcomun::corre<QCoreApplication>(argc, argv);
}
