#include "cancellation/CancelacionPac.h"
#include "support/DiscoLleno.h"

#include <gtest/gtest.h>

namespace {

// A cancellation acknowledgement is kept only as this file: on a full disk it is not reported
// saved, and an earlier file of the same name stays whole.
TEST(EscrituraArchivos, fullDiskKeepsTheAcknowledgementAsItWas)
{
    const testsupport::EscrituraEnDisco casos[] = {
        {"acuse de cancelación",
         QStringLiteral("AcuseA7.xml"),
         QByteArray("<AcuseAnterior/>"),
         {},
         [](const QString &r) {
             return cancellation::GuardaArchivoAcuse(r, QByteArray("<Acuse Fecha=\"2024-05-01\"/>"));
         }},
    };
    for (const auto &c : casos)
        testsupport::compruebaDiscoLleno(c);
}

} // namespace
