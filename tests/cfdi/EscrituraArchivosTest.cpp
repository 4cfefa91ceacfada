#include "cfdi/ParcheArchivoXML.h"
#include "cfdi/TextoXml.h"
#include "cfdi/TimbradoComun.h"
#include "support/ArchivosPrueba.h"
#include "support/DiscoLleno.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

const QByteArray
    kTimbrado("<cfdi:Comprobante xmlns:cfdi=\"http://www.sat.gob.mx/cfd/4\" Version=\"4.0\" Serie=\"A\" "
              "Folio=\"7\"><cfdi:Emisor Rfc=\"EKU9003173C9\"/></cfdi:Comprobante>");

// The stamped document's final file, its tidy-up in place and its conversion to UTF-8: on a full
// disk none of them reports a file written, and the file that was there stays whole.
TEST(EscrituraArchivos, fullDiskKeepsTheStampedFileAsItWas)
{
    const testsupport::EscrituraEnDisco casos[] = {
        {"archivo final timbrado",
         QStringLiteral("A7.xml"),
         QByteArray("<anterior/>"),
         {},
         [](const QString &r) {
             return cfdi::timbrado::escribe(r, kTimbrado, QStringLiteral("A"), 7, false);
         }},
        {"acomodo del archivo timbrado",
         QStringLiteral("A7.xml"),
         kTimbrado,
         {},
         [](const QString &r) { return cfdi::ParcheArchivoXML(r); }},
        {"texto convertido a UTF-8", QStringLiteral("texto.txt"), QByteArray("anterior"),
         [](const QString &carpeta) {
             ASSERT_TRUE(testsupport::escribeArchivo(carpeta + QStringLiteral("/origen.txt"),
                                                     QByteArray("Renta de local\r\nA\xF1o 2024\r\n")));
         },
         [](const QString &r) {
             return cfdi::GuardaUTF8(QFileInfo(r).path() + QStringLiteral("/origen.txt"), r);
         }},
    };
    for (const auto &c : casos)
        testsupport::compruebaDiscoLleno(c);
}

} // namespace
