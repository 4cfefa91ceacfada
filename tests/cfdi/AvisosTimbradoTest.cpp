// The UTF-8 text of a stamped CFDI decoded from Base64, and the warning on a test-mode stamp.

#include "cfdi/AlertaPrueba.h"
#include "cfdi/ConvierteUtf8.h"
#include "platform/net/SoapAnswer.h"
#include "platform/text/Base64.h"
#include "support/Literales.h"

#include <gtest/gtest.h>

namespace {

using testsupport::t;

// Takes each text along the client's whole path: UTF-8 bytes to Base64, back with
// DecodificaBase64, then through UTF8aUnicode. The string given to UTF8aUnicode holds one byte per
// character, so in the last check U+00E9 stands for the byte E9, which b cannot continue: only
// that byte is replaced and b survives.
TEST(UTF8aUnicode, givesBackTheLettersThePacEncoded)
{
    // The texts cover two-byte and three-byte sequences, such as ñ and €, besides plain ASCII and
    // no text at all.
    const char *textos[] = {
        "<cfdi:Receptor Nombre=\"PEÑA Y ASOCIADOS\" Descripcion=\"Renta de oficina en Mérida\"/>",
        "año, pingüino, €, “comillas”, — y ™",
        "plain ASCII stays as it is",
        "",
    };
    for (const char *texto : textos) {
        // The stamped CFDI reaches the client as Base64 of its UTF-8 bytes.
        const QString base64 = QString::fromLatin1(QByteArray(texto).toBase64());
        EXPECT_EQ(cfdi::UTF8aUnicode(platform::text::DecodificaBase64(base64)).toStdString(),
                  std::string(texto))
            << texto;
    }
    EXPECT_TRUE(cfdi::UTF8aUnicode(QString()).isEmpty());
    // A byte that cannot start a UTF-8 sequence gives the replacement character, not a lost text.
    EXPECT_EQ(cfdi::UTF8aUnicode(t("a\u00e9b")), t("a\ufffdb"));
}

// The warning depends on the root element of the answer and on its message, compared without outer
// blanks but with regard to letter case. Another root or a missing message gives no box.
TEST(AlertaMensajePrueba, warnsOnceForATestModeStamp)
{
    struct Caso {
        const char *respuesta;
        bool avisa;
        const char *por;
    };
    const Caso casos[] = {
        {"<servicioTimbrado><mensaje>*** generado en modo de pruebas ***</mensaje></servicioTimbrado>", true,
         "the test-mode message"},
        {"<servicioTimbrado><codigo>0</codigo><mensaje>   *** generado en modo de pruebas ***  </mensaje>"
         "</servicioTimbrado>",
         true, "with blanks around it"},
        {"<servicioTimbrado><mensaje>*** GENERADO EN MODO DE PRUEBAS ***</mensaje></servicioTimbrado>", false,
         "in other letter case"},
        {"<servicioTimbrado><mensaje>Timbrado exitoso</mensaje></servicioTimbrado>", false,
         "another message"},
        {"<servicioTimbrado><codigo>0</codigo></servicioTimbrado>", false, "no message"},
        {"<otro><mensaje>*** generado en modo de pruebas ***</mensaje></otro>", false, "another answer"},
    };
    for (const auto &c : casos) {
        auto respuesta = platform::net::SoapAnswer::parse(QByteArray(c.respuesta));
        // Ends the test on a failed parse, because the result is dereferenced below.
        ASSERT_TRUE(respuesta.ok()) << c.por;
        // A new sink for each case, so that the count below covers this answer alone.
        platform::RecordingSink sink;
        cfdi::AlertaMensajePrueba(sink, *respuesta);
        // Fatal, because first() below must not be called on an empty list.
        ASSERT_EQ(sink.messages.size(), c.avisa ? 1 : 0) << c.por;
        if (!c.avisa)
            continue;
        const auto &m = sink.messages.first();
        EXPECT_EQ(m.title, t("Alerta De Timbrado"));
        EXPECT_EQ(m.text, t("El Comprobante se ha timbrado correctamente pero se ha detectado que ha sido en "
                            "modo pruebas por lo que el comprobante posiblemente no sea válido, si es usted "
                            "cliente final contacte a soporte técnico ZEV"));
        EXPECT_EQ(m.icon, platform::Icon::Critical);
    }
}

} // namespace
