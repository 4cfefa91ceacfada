#include "Compartido.h"
#include "cfdi/Sello.h"
#include "platform/pki/Keys.h"
#include "platform/text/Base64.h"

#include <QDir>

#include <benchmark/benchmark.h>

namespace {

QString certs()
{
    return benchcomun::satDir() + QStringLiteral("/certs");
}

// An original string of about 2 KB, accents included.
QString cadena2k()
{
    QString s = QStringLiteral("||4.0|A|1|2024-03-01T10:00:00|01|30001000000500003416|");
    int i = 0;
    while (s.size() < 2048)
        s += QStringLiteral(
                 "80131500|%1|1.000000|E48|Renta de local número %1, año 2024|1500.000000|1500.000000|02|")
                 .arg(++i);
    return s + QStringLiteral("|");
}

} // namespace

// Seals per second with the key already in memory: RSA-2048 PKCS#1 v1.5 over SHA-256, in Base64.
static void BM_SealLoadedKey(benchmark::State &state)
{
    auto key = platform::pki::PrivateKey::fromEncryptedPkcs8File(
        QDir(certs()).filePath(QStringLiteral("EKU9003173C9.key")), "12345678a");
    if (!key) {
        state.SkipWithError("cannot read the test key");
        return;
    }
    const QString texto = cadena2k();
    for (auto _ : state) {
        auto firma = key->sign(platform::pki::messageBytes(texto));
        benchmark::DoNotOptimize(platform::text::CnvBase64DeBytes(*firma));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SealLoadedKey)->Unit(benchmark::kMicrosecond);

// Seals per second as a document gets it: the key file read and decrypted for every seal.
static void BM_SealFromKeyFile(benchmark::State &state)
{
    platform::RecordingSink sink;
    const QString texto = cadena2k();
    const QString llave = QDir(certs()).filePath(QStringLiteral("EKU9003173C9.key"));
    for (auto _ : state)
        benchmark::DoNotOptimize(cfdi::FirmaCadenaArchivo(sink, texto, QStringLiteral("12345678a"), llave));
    if (!sink.messages.isEmpty())
        state.SkipWithError("the test key did not open");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SealFromKeyFile)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    return benchcomun::corre<QCoreApplication>(argc, argv);
}
