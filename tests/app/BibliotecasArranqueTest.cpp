// The program's start maps none of the libraries that only some features use, and its static
// initialisers lie together: this binary links what the program links, as the program does.

#include "support/BibliotecasDiferidas.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <cstdint>
#include <set>

extern "C" {
// The linker's bounds of this binary's table of static initialisers.
extern void (*__init_array_start[])();
extern void (*__init_array_end[])();
}

namespace {

TEST(Arranque, noLibraryOpenedWhenUsedIsLinked)
{
    ASSERT_EQ(testsupport::bibliotecasDiferidas().size(), 7);
    EXPECT_EQ(testsupport::diferidasAlInicio(), QStringList());
}

// The program itself, not this binary, whose web-service doubles link libcrypto for their server:
// none of the libraries opened when used is among what the loader maps for the program at its
// start.
TEST(Arranque, theProgramMapsNoneOfThemAtItsStart)
{
    const QStringList diferidas = testsupport::bibliotecasDiferidas();
    QProcess ldd;
    ldd.start(QStringLiteral("ldd"), {QStringLiteral(TELORINA_PROGRAMA)});
    ASSERT_TRUE(ldd.waitForFinished(30000));
    const QString mapa = QString::fromLocal8Bit(ldd.readAllStandardOutput());
    ASSERT_TRUE(mapa.contains(QStringLiteral("libQt6Core"))) << qPrintable(mapa);
    for (const QString &s : std::as_const(diferidas))
        EXPECT_FALSE(mapa.contains(s + QStringLiteral(" =>"))) << qPrintable(s);
}

// Every file's initialiser runs before main. Scattered over the program's code, each is a page
// fault of its own (a 64 KiB window of code is what one fault maps); laid out together they are a
// few windows for all of them.
TEST(Arranque, theStaticInitialisersLieTogether)
{
    const std::ptrdiff_t inicializadores = __init_array_end - __init_array_start;
    ASSERT_GT(inicializadores, 20);
    std::set<std::uintptr_t> ventanas;
    for (auto *f = __init_array_start; f != __init_array_end; ++f)
        ventanas.insert(reinterpret_cast<std::uintptr_t>(*f) >> 16);
    EXPECT_LT(std::ptrdiff_t(ventanas.size()) * 4, inicializadores)
        << ventanas.size() << " windows of code for " << inicializadores << " initialisers";
}

} // namespace
