#include "fakes/PacCancelacion.h"
#include "pac/ManifiestoDfacture.h"
#include "support/DiscoLleno.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// A signed agreement is kept only as this file: on a full disk it is not reported saved, and an
// earlier file of the same name stays whole.
TEST(EscrituraArchivos, fullDiskKeepsTheProvidersFilesAsTheyWere)
{
    const testsupport::EscrituraEnDisco casos[] = {
        {"manifiesto firmado",
         QStringLiteral("ManifiestoDfactureEKU9003173C9.pdf"),
         QByteArray("%PDF-1.4\nanterior\n"),
         {},
         [](const QString &r) -> platform::Status {
             const QByteArray pdf("%PDF-1.7\nfirmado\n%%EOF\n");
             const auto respuesta = fakes::RespuestaOperacionDfacture(
                 QStringLiteral("FirmaManifiesto"),
                 {{QStringLiteral("a:manifiesto"), QString::fromLatin1(pdf.toBase64())}});
             QString mensaje;
             if (pac::GuardaManifiestoPDF(respuesta, QStringLiteral("EKU9003173C9"), QFileInfo(r).path(),
                                          mensaje))
                 return {};
             return platform::Error{platform::ErrorKind::Io, {}, mensaje, {}};
         }},
    };
    for (const auto &c : casos)
        testsupport::compruebaDiscoLleno(c);
}

} // namespace
