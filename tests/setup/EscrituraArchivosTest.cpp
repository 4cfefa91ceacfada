#include "setup/Emisor.h"
#include "support/DiscoLleno.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// The issuer's picture copied into the program's pictures folder: on a full disk the copy is not
// reported made and the picture already there stays whole.
TEST(EscrituraArchivos, fullDiskKeepsThePictureAsItWas)
{
    const testsupport::EscrituraEnDisco casos[] = {
        {"logotipo del emisor", QStringLiteral("programa/imagenes/logo.png"), QByteArray("logo anterior"),
         [](const QString &carpeta) {
             QFile f(carpeta + QStringLiteral("/logo.png"));
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write("\x89PNG logo nuevo");
         },
         [](const QString &r) {
             const QDir imagenes = QFileInfo(r).dir();
             return setup::copiaImagen(imagenes.filePath(QStringLiteral("../../logo.png")),
                                       imagenes.filePath(QStringLiteral("..")));
         }},
    };
    for (const auto &c : casos)
        testsupport::compruebaDiscoLleno(c);
}

} // namespace
