#include "platform/sys/LazyLibrary.h"
#include "platform/net/Curl.h"
#include "platform/pki/Certificate.h"
#include "platform/pki/Keys.h"
#include "platform/pki/XmlSignature.h"
#include "platform/ui/PrintModule.h"
#include "platform/workbook/WorkbookWriter.h"
#include "support/BibliotecasDiferidas.h"
#include "support/CertificadosPrueba.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <zlib.h>

#include <functional>
#include <thread>
#include <vector>

namespace {

const char *const kZlib = "libz.so.1";

TEST(LazyLibrary, opensARealLibraryAndItsFunctionWorks)
{
#define ZLIB_FUNCTIONS(X) X(crc32) X(zlibVersion)
    struct Zlib {
        ZLIB_FUNCTIONS(PLATFORM_LAZY_MEMBER)
    };
    const platform::Result<Zlib> z = PLATFORM_LAZY_LOAD(Zlib, kZlib, ZLIB_FUNCTIONS);
    ASSERT_TRUE(z.ok()) << qPrintable(z.error().text());
    ASSERT_NE(z->crc32, nullptr);
    // CRC-32's published check value: the nine digits "123456789".
    const unsigned char digitos[] = "123456789";
    EXPECT_EQ(z->crc32(0, digitos, 9), 0xCBF43926UL);
    EXPECT_STREQ(z->zlibVersion(), ZLIB_VERSION);
}

TEST(LazyLibrary, namesTheLibraryOrTheFunctionItCannotFind)
{
    struct Caso {
        const char *soname;
        const char *funcion;
        const char *mensaje;
        const char *enDetalle;
    };
    const Caso casos[] = {
        {"libtelorina-ausente.so.7", "crc32", "No se pudo cargar la biblioteca libtelorina-ausente.so.7",
         "libtelorina-ausente.so.7"},
        {kZlib, "telorina_ausente", "No se encontró la función telorina_ausente en la biblioteca libz.so.1",
         "telorina_ausente"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.mensaje);
        platform::sys::LazyLibrary biblioteca(c.soname);
        for (int vez = 0; vez < 2; ++vez) { // the second time gives the same answer
            platform::Result<void *> a = biblioteca.address(c.funcion);
            ASSERT_FALSE(a.ok());
            EXPECT_EQ(a.error().kind, platform::ErrorKind::Internal);
            EXPECT_EQ(a.error().code, QStringLiteral("biblioteca"));
            EXPECT_EQ(a.error().message, QString::fromUtf8(c.mensaje));
            EXPECT_TRUE(a.error().detail.contains(QString::fromUtf8(c.enDetalle)))
                << qPrintable(a.error().detail);
        }
    }
}

TEST(LazyLibrary, aTableKeepsItsFirstMissingFunction)
{
    struct Zlib {
        decltype(&::crc32) crc32 = nullptr;
        decltype(&::adler32) adler32 = nullptr;
        decltype(&::zlibVersion) zlibVersion = nullptr;
    } table;
    platform::sys::LazyLibrary zlib(kZlib);
    platform::sys::Symbols symbols(zlib);
    symbols.resolve(table.crc32, "crc32");
    symbols.resolve(table.adler32, "telorina_primera");
    symbols.resolve(table.zlibVersion, "telorina_segunda");
    const platform::Result<Zlib> t = symbols.table(table);
    ASSERT_FALSE(t.ok());
    EXPECT_TRUE(t.error().message.contains(QStringLiteral("telorina_primera")))
        << qPrintable(t.error().message);
    EXPECT_NE(table.crc32, nullptr);
    EXPECT_EQ(table.adler32, nullptr);
}

TEST(LazyLibrary, threadsAskingAtOnceGetOneAnswer)
{
    platform::sys::LazyLibrary zlib(kZlib);
    std::vector<void *> direcciones(8, nullptr);
    std::vector<std::thread> hilos;
    for (size_t i = 0; i < direcciones.size(); ++i)
        hilos.emplace_back([&, i] {
            platform::Result<void *> a = zlib.address("crc32");
            direcciones[i] = a.ok() ? *a : nullptr;
        });
    for (auto &h : hilos)
        h.join();
    for (void *d : direcciones) {
        EXPECT_NE(d, nullptr);
        EXPECT_EQ(d, direcciones.front());
    }
}

// The libraries are not in the process until a feature uses them, and each feature opens its own.
TEST(LazyLibrary, eachLibraryOpensWhenItsFeatureIsFirstUsed)
{
    EXPECT_EQ(testsupport::diferidasAlInicio(), QStringList());
    const QStringList sonames = testsupport::bibliotecasDiferidas();

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto llave =
        platform::pki::PrivateKey::fromEncryptedPkcs8File(pruebapki::keyEku(), pruebapki::kPasswordEku);
    auto certificado = platform::pki::Certificate::fromFile(pruebapki::cerEku());
    ASSERT_TRUE(llave.ok() && certificado.ok());

    struct Uso {
        QStringList abre;
        std::function<QString()> usa; // empty when it worked
    };
    const Uso usos[] = {
        {{sonames.at(0)},
         [] {
             const auto &c = platform::net::curl();
             return c.ok() ? QString() : c.error().text();
         }},
        {{sonames.at(2), sonames.at(3)},
         [&] {
             auto firmado = platform::pki::signEnveloped("<a/>", *llave, *certificado);
             return firmado.ok() ? QString() : firmado.error().text();
         }},
        {{sonames.at(4)},
         [&] {
             platform::workbook::WorkbookWriter libro(dir.filePath(QStringLiteral("libro.xlsx")));
             platform::Status s = libro.addSheet(QStringLiteral("Hoja"));
             if (s)
                 s = libro.close();
             return s.ok() ? QString() : s.error().text();
         }},
        {{sonames.at(6)},
         [] {
             const auto m = platform::ui::printModule();
             return m.ok() ? QString() : m.error().text();
         }},
    };
    for (const Uso &u : usos) {
        SCOPED_TRACE(u.abre.join(QLatin1Char(' ')).toStdString());
        for (const QString &s : u.abre)
            EXPECT_FALSE(testsupport::cargada(s)) << qPrintable(s);
        EXPECT_EQ(u.usa(), QString());
        for (const QString &s : u.abre)
            EXPECT_TRUE(testsupport::cargada(s)) << qPrintable(s);
    }
}

} // namespace
