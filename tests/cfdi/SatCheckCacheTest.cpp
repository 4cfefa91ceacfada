#include "support/ArchivosPrueba.h"
#include "support/SatCheck.h"
#include "support/TestDb.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using testsupport::escribeArchivo;
using testsupport::leeArchivo;

namespace {

// The verdicts kept for a run stand for the bytes checked, never for a path: a file changed in
// place is checked again, and the same bytes elsewhere get the same verdict.
TEST(SatCheckCache, aVerdictFollowsTheFilesBytesNotItsPath)
{
    QTemporaryDir cache, trabajo;
    ASSERT_TRUE(cache.isValid() && trabajo.isValid());
    const QByteArray antes = qgetenv("TELORINA_SAT_CHECK_CACHE");
    qputenv("TELORINA_SAT_CHECK_CACHE", cache.path().toUtf8());

    const QByteArray valido = leeArchivo(testsupport::satDir() + QStringLiteral("/samples/pago20.xml"));
    ASSERT_FALSE(valido.isEmpty());
    const QString ruta = trabajo.filePath(QStringLiteral("documento.xml"));
    ASSERT_TRUE(escribeArchivo(ruta, valido));
    const auto primero = testsupport::ejecutaSatCheck({ruta});
    EXPECT_EQ(primero.codigo, 0) << primero.salida.toStdString();

    QByteArray roto = valido;
    roto.replace("Version=\"4.0\"", "Version=\"9.9\"");
    ASSERT_NE(roto, valido);
    ASSERT_TRUE(escribeArchivo(ruta, roto));
    const auto cambiado = testsupport::ejecutaSatCheck({ruta});
    EXPECT_NE(cambiado.codigo, 0) << cambiado.salida.toStdString();

    const QString otra = trabajo.filePath(QStringLiteral("copia.xml"));
    ASSERT_TRUE(escribeArchivo(otra, valido));
    const auto copia = testsupport::ejecutaSatCheck({otra});
    EXPECT_EQ(copia.codigo, 0);
    EXPECT_EQ(copia.salida, primero.salida);
    // Two contents checked, two verdicts kept (beside their lock files).
    EXPECT_EQ(QDir(cache.path()).entryList({QStringLiteral("*[0-9a-f]")}, QDir::Files).size(), 2);

    if (antes.isNull())
        qunsetenv("TELORINA_SAT_CHECK_CACHE");
    else
        qputenv("TELORINA_SAT_CHECK_CACHE", antes);
}

} // namespace
