// Functions reached through trampolines (cmake: telorina_trampolines) get their arguments and give
// their results as if called directly, whatever the signature; the library is opened at the first
// call and not before; a function the library lacks stops the program with the loader's reason.
// libcrypto itself is reached this way by the program: its own tests (PkiTest, ScryptTest,
// SecretStoreTest...) go through its trampolines.

#ifdef TELORINA_TRAMPOLINAS_PRUEBA

#include "platform/sys/Trampolines.h"
#include "support/BibliotecasDiferidas.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

extern "C" {
struct Trio {
    long a, b, c;
};
long prueba_enteros(long, long, long, long, long, long, long, long);
double prueba_reales(double, double, double, double, double, double, double, double, int, double);
double prueba_variadica(int, ...);
Trio prueba_estructura(long);
void prueba_ausente();
}

namespace {

const QString kRuta = QStringLiteral(TELORINA_TRAMPOLINAS_PRUEBA);

// Nothing in this binary calls into the library before.
TEST(Trampolines, aFirstCallOpensTheLibraryAndEverySignaturePassesThrough)
{
    EXPECT_FALSE(testsupport::cargada(kRuta)) << "opened before its first call";

    // Expected values worked out by hand from the functions' definitions.
    EXPECT_EQ(prueba_enteros(1, 10, 100, 1000, 10000, 100000, 1000000, 10000000),
              1 + 20 + 300 + 4000 + 50000 + 600000 + 7000000 + 80000000);
    EXPECT_TRUE(testsupport::cargada(kRuta));
    EXPECT_DOUBLE_EQ(prueba_reales(0.5, 0.25, 1, 2, 3, 4, 5, 6, 7, 0.125),
                     0.5 + 0.5 + 3 + 8 + 15 + 24 + 35 + 48 + 63 + 1.25);
    EXPECT_DOUBLE_EQ(prueba_variadica(3, 1.5, 2.5, 4.0), 1.5 + 5 + 12);
    const Trio t = prueba_estructura(7);
    EXPECT_EQ(t.a, 7);
    EXPECT_EQ(t.b, 14);
    EXPECT_EQ(t.c, 21);
}

// Each call first through its trampoline, from several threads at once.
TEST(Trampolines, firstCallsFromSeveralThreadsAtOnce)
{
    std::vector<double> resultados(8);
    std::vector<std::thread> hilos;
    for (int i = 0; i < int(resultados.size()); ++i)
        hilos.emplace_back([&resultados, i] { resultados[i] = prueba_variadica(2, double(i), 1.0); });
    for (auto &h : hilos)
        h.join();
    for (int i = 0; i < int(resultados.size()); ++i)
        EXPECT_DOUBLE_EQ(resultados[i], i + 2.0);
}

TEST(Trampolines, aMissingFunctionStopsWithTheReason)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(prueba_ausente(), "prueba_ausente.*libtrampolinas_prueba");
}

TEST(Trampolines, aLibraryThatCannotBeOpenedIsAnErrorWithTheLoadersReason)
{
    const platform::Status s = platform::sys::openTrampolineLibrary("/nonexistent/libnada.so");
    ASSERT_FALSE(s.ok());
    EXPECT_TRUE(s.error().message.contains(QStringLiteral("/nonexistent/libnada.so")))
        << qPrintable(s.error().text());
    EXPECT_TRUE(s.error().detail.contains(QStringLiteral("No such file"))) << qPrintable(s.error().text());
    EXPECT_TRUE(platform::sys::openCryptoLibrary().ok());
}

} // namespace

#endif
