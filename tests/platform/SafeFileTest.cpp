/*
 * Checks that code which replaces a file either finishes the job or leaves the earlier contents
 * alone. A table of writers, from plain bytes to reports, workbooks and PFX files, is run one by
 * one through a shared full-disk check. Two further tests call writeFile directly, one for the
 * wording of its error and one for the permissions of an owner-only file.
 */
#include "platform/sys/SafeFile.h"
#include "platform/pki/Certificate.h"
#include "platform/pki/Keys.h"
#include "platform/pki/Pfx.h"
#include "platform/report/Export.h"
#include "platform/report/Render.h"
#include "platform/workbook/WorkbookWriter.h"
#include "support/CertificadosPrueba.h"
#include "support/DiscoLleno.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <gtest/gtest.h>

#include <functional>

namespace {

QByteArray lee(const QString &ruta)
{
    QFile f(ruta);
    // A file that cannot be opened yields a marker text instead of an empty array, so it is not
    // mistaken for an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<no se pudo leer>");
}

platform::report::Document unaPagina()
{
    platform::report::PageItem texto;
    texto.text = QStringLiteral("Recibo de arrendamiento");
    texto.rect = QRectF(1440, 1440, 5000, 400);
    platform::report::Document doc;
    doc.pages.append(platform::report::Page{{texto}});
    return doc;
}

// Objects in one source file are built in order of definition, so both strings exist before the
// table below is filled from them.
const QByteArray kPrevio("<previo>contenido que ya estaba</previo>");
const QString kDestino = QStringLiteral("destino");

// Each lambda receives the path to write and returns the writer's status; nothing is written while
// the table is being built.
const testsupport::EscrituraEnDisco kEscritores[] = {
    {"un archivo que se puede volver a hacer",
     kDestino,
     kPrevio,
     {},
     [](const QString &r) { return platform::sys::writeFile(r, QByteArray("<a>nuevo</a>")); }},
    {"la única copia de un archivo",
     kDestino,
     kPrevio,
     {},
     [](const QString &r) {
         return platform::sys::writeFile(r, QByteArray("<a>nuevo</a>"), {platform::sys::Copy::Only});
     }},
    {"un archivo solo para el usuario",
     kDestino,
     kPrevio,
     {},
     [](const QString &r) {
         return platform::sys::writeFile(r, QByteArray("secreto"), {.ownerOnly = true});
     }},
    {"un archivo escrito por partes",
     kDestino,
     kPrevio,
     {},
     [](const QString &r) -> platform::Status {
         QSaveFile f(r);
         if (!f.open(QIODevice::WriteOnly))
             return platform::Error{
                 platform::ErrorKind::Io, {}, QStringLiteral("sin abrir"), f.errorString()};
         // The loop writes 60 bytes, few enough to stay in the buffer, so a full disk may show
         // only at the commit. QSaveFile also remembers a failed write and then refuses to replace
         // the target.
         for (int i = 0; i < 10; ++i)
             f.write("parte ");
         return platform::sys::commitFile(f, platform::sys::Copy::Only);
     }},
    {"el reporte como texto",
     kDestino,
     kPrevio,
     {},
     [](const QString &r) { return platform::report::writeText(unaPagina(), r); }},
    {"el reporte como HTML",
     kDestino,
     kPrevio,
     {},
     [](const QString &r) { return platform::report::writeHtml(unaPagina(), r); }},
    {"el reporte como PDF",
     kDestino,
     kPrevio,
     {},
     [](const QString &r) { return platform::report::writePdf(unaPagina(), r); }},
    {"un libro de Excel",
     kDestino,
     kPrevio,
     {},
     [](const QString &r) -> platform::Status {
         platform::workbook::WorkbookWriter w(r);
         // The sheet must exist before a row is appended, and close comes last. The first step
         // that fails ends the job with its own status.
         if (auto s = w.addSheet(QStringLiteral("Hoja")); !s)
             return s;
         if (auto s = w.appendRow({platform::workbook::Cell::ofText(QStringLiteral("dato"))}); !s)
             return s;
         return w.close();
     }},
    {"un archivo PFX",
     kDestino,
     kPrevio,
     {},
     [](const QString &r) -> platform::Status {
         auto llave =
             platform::pki::PrivateKey::fromEncryptedPkcs8File(pruebapki::keyEku(), pruebapki::kPasswordEku);
         auto cer = platform::pki::Certificate::fromFile(pruebapki::cerEku());
         // Both results are checked before they are dereferenced. Missing test material would look
         // like the failure expected on a full disk, but the later write with room must succeed
         // and would expose it.
         if (!llave || !cer)
             return platform::Error{
                 platform::ErrorKind::Crypto, {}, QStringLiteral("sin material de prueba"), {}};
         return platform::pki::writePfxFile(r, *llave, *cer, QByteArray("clave"), QStringLiteral("prueba"));
     }},
};

// On a full disk each writer reports the failure and leaves the file it would have replaced, and
// no temporary file, behind; with room again the same writer replaces it.
TEST(SafeFile, fullDiskKeepsThePreviousFileAndSaysSo)
{
    // A new writer is covered by adding a row to the table.
    for (const auto &e : kEscritores)
        testsupport::compruebaDiscoLleno(e);
}

TEST(SafeFile, errorNamesThePathAndTheReason)
{
    testsupport::DiscoLleno disco;
    const QString ruta = disco.carpeta() + QStringLiteral("/acuse.xml");
    // Declared outside the callback so the result outlives the time the disk is full.
    platform::Status s;
    disco.lleno(
        [&] { s = platform::sys::writeFile(ruta, QByteArray("<acuse/>"), {platform::sys::Copy::Only}); });
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.error().code, QStringLiteral("archivo.escribe"));
    EXPECT_TRUE(s.error().message.contains(ruta)) << s.error().message.toStdString();
    EXPECT_TRUE(s.error().detail.contains(ruta));
    // The detail must hold more than the path and a two-character separator: with a path of 20
    // characters, at least 23.
    EXPECT_GT(s.error().detail.size(), ruta.size() + 2) << "sin la razón del sistema";
    // There was no earlier file here, so a failed write must not leave an empty or partial one.
    EXPECT_FALSE(QFile::exists(ruta));
}

TEST(SafeFile, ownerOnlyFileIsTheUsersAlone)
{
    QTemporaryDir dir;
    const QString ruta = dir.filePath(QStringLiteral("llave"));
    // Stops the test on failure, because a file that does not exist reports no permissions and
    // would pass the check below.
    ASSERT_TRUE(platform::sys::writeFile(ruta, QByteArray("secreto"), {.ownerOnly = true}).ok());
    const auto otros = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                       QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    // One group or other bit is enough to make the result nonzero and fail.
    EXPECT_FALSE(QFile::permissions(ruta) & otros);
    EXPECT_EQ(lee(ruta), QByteArray("secreto"));
}

} // namespace
