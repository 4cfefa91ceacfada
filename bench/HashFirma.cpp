// The sign-in's password hash at its default costs, in turn with the library's own scrypt of the same
// costs, password and salt: `razon` is ours over the library's. The table is reserved before each
// of ours, as the sign-in does while the operator types.

#include "Compartido.h"
#include "Referencia.h"
#include "platform/settings/PasswordHash.h"
#include "platform/settings/Scrypt.h"

#include <QCoreApplication>

#include <openssl/evp.h>

#include <benchmark/benchmark.h>

namespace {

using platform::settings::PasswordHash;

void BM_HashFirmaVsOpenSsl(benchmark::State &state)
{
    const auto guardado = PasswordHash::hash(QStringLiteral("ADMIN"));
    if (!guardado) {
        state.SkipWithError("cannot hash");
        return;
    }
    // "$scrypt$ln=14,r=8,p=1$<salt>$<hash>": the salt as the hash uses it.
    const QByteArray sal =
        QByteArray::fromBase64(guardado->section(u'$', 3, 3).toLatin1(), QByteArray::OmitTrailingEquals);
    const platform::settings::ScryptParams p = PasswordHash::defaultParams();
    const QByteArray clave("ADMIN");
    unsigned char suya[32] = {};
    referencia::Alternancia a;
    for (auto _ : state) {
        platform::settings::reserveScryptTable(p);
        const bool ok =
            a.ronda([&] { return PasswordHash::verify(QStringLiteral("ADMIN"), *guardado); },
                    [&] {
                        return EVP_PBE_scrypt(clave.constData(), size_t(clave.size()),
                                              reinterpret_cast<const unsigned char *>(sal.constData()),
                                              size_t(sal.size()), uint64_t(1) << p.log2N, uint64_t(p.r),
                                              uint64_t(p.p), 64u << 20, suya, sizeof suya) == 1;
                    });
        if (!ok) {
            state.SkipWithError("a hash failed or did not verify");
            return;
        }
    }
    // Both computed the same hash: the library's is the one ours stored.
    const QByteArray nuestro =
        QByteArray::fromBase64(guardado->section(u'$', 4, 4).toLatin1(), QByteArray::OmitTrailingEquals);
    if (nuestro != QByteArray(reinterpret_cast<const char *>(suya), sizeof suya)) {
        state.SkipWithError("the library's scrypt gave another hash");
        return;
    }
    a.reporta(state, "openssl_ms");
}
BENCHMARK(BM_HashFirmaVsOpenSsl)->Unit(benchmark::kMillisecond)->Iterations(41);

} // namespace

int main(int argc, char **argv)
{
    return benchcomun::corre<QCoreApplication>(argc, argv);
}
