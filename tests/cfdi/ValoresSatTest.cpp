/*
 * Checks the rules for text typed into a tax document: property account numbers, the "|"
 * separator, control characters and length. The validators return an optional message, so an empty
 * optional means accepted and a value is the exact sentence for the user. The tests compare that
 * sentence as well as the verdict, and the last one checks that a list of fields stops at its
 * first refusal.
 */
#include "cfdi/ValoresSat.h"
#include "support/Literales.h"

#include <gtest/gtest.h>

namespace {

using testsupport::t;

TEST(ValidaCuentaPredial, takesLettersAndDigitsOnly)
{
    struct Caso {
        const char *numero;
        bool valido;
    };
    // Letters here are plain ones: the bytes C3 91 are a UTF-8 Ñ and that number is refused. An
    // empty number is refused too, with the same message as the others.
    const Caso casos[] = {
        {"0123ABC", true},         {"123456789", true}, {"abc9", true},
        {"12-345-678-9", false},   {"12 345", false},   {"123.456", false},
        {"CUENTA\xC3\x91", false}, {"", false},         {"1|2", false},
    };
    for (const auto &c : casos) {
        const auto m = cfdi::ValidaCuentaPredial(t(c.numero));
        EXPECT_EQ(!m.has_value(), c.valido) << c.numero;
        if (m) {
            EXPECT_EQ(*m,
                      t("El número de cuenta predial \"%1\" solo puede llevar letras y números (hasta 150), "
                        "sin guiones, espacios ni otros signos")
                          .arg(t(c.numero)));
        }
    }
    // The limit is inclusive: 150 characters pass and 151 do not.
    EXPECT_FALSE(cfdi::ValidaCuentaPredial(QString(150, QLatin1Char('7'))).has_value());
    EXPECT_TRUE(cfdi::ValidaCuentaPredial(QString(151, QLatin1Char('7'))).has_value());
}

TEST(ValidaSinSeparador, refusesTheSeparatorInAnyText)
{
    struct Caso {
        const char *campo;
        const char *texto;
        const char *mensaje; // nullptr: accepted
    };
    // Only "|" is refused. Quotes, an ampersand, angle brackets and an apostrophe pass, as does an
    // empty text.
    const Caso casos[] = {
        {"Descripción", "Renta del local 5 | mayo", "El campo Descripción no puede llevar el carácter \"|\""},
        {"Unidad", "|", "El campo Unidad no puede llevar el carácter \"|\""},
        {"Descripción", "Renta \"La Bodega\" & patio <norte>", nullptr},
        {"Nombre", "D'ARCY", nullptr},
        {"Nombre", "", nullptr},
    };
    for (const auto &c : casos) {
        const auto m = cfdi::ValidaSinSeparador(t(c.campo), t(c.texto));
        EXPECT_EQ(m.has_value(), c.mensaje != nullptr) << c.texto;
        // Both must be present before comparing; a mismatch has already been reported by the line
        // above.
        if (m && c.mensaje) {
            EXPECT_EQ(*m, t(c.mensaje));
        }
    }
}

TEST(ValidaTextoCapturado, controlCharactersSeparatorAndLength)
{
    struct Caso {
        const char *why;
        QString texto;
        bool variasLineas;
        const char *mensaje; // nullptr: accepted
    };
    // Joined from pieces because a C string literal would end at the NUL and the B would be lost.
    const QString nul = t("A") + QChar(0) + t("B");
    // The limit is 10 in each case. Nine x and an emoji are 11 QString units but 10 characters, so
    // they pass. The message gives the code in decimal, 0x85 being 133. "A\r\nB" on a single line
    // reports 13, its first control character, while a text of several lines may hold CR, LF and
    // tab but still no NUL.
    const Caso casos[] = {
        {"accents, quotes and an ampersand", t("PEÑA\"&CÍA'"), false, nullptr},
        {"exactly the limit", QString(10, u'x'), false, nullptr},
        {"one over the limit", QString(11, u'x'), false,
         "El campo Nombre admite hasta 10 caracteres y tiene 11"},
        // The schema counts characters: an emoji is one, though a QString holds it in two units.
        {"an emoji counts as one character", QString(9, u'x') + t("\U0001F3E0"), false, nullptr},
        {"an emoji past the limit", QString(10, u'x') + t("\U0001F3E0"), false,
         "El campo Nombre admite hasta 10 caracteres y tiene 11"},
        {"a NUL", nul, false,
         "El campo Nombre lleva un carácter de control (código 0) que el comprobante no admite"},
        {"an escape", t("A\x1b"), false,
         "El campo Nombre lleva un carácter de control (código 27) que el comprobante no admite"},
        {"DEL", t("A\x7f"), false,
         "El campo Nombre lleva un carácter de control (código 127) que el comprobante no admite"},
        {"a C1 control", t("A") + QChar(0x85), false,
         "El campo Nombre lleva un carácter de control (código 133) que el comprobante no admite"},
        {"a line break on one line", t("A\r\nB"), false,
         "El campo Nombre lleva un carácter de control (código 13) que el comprobante no admite"},
        {"a line break in a note", t("A\r\n\tB"), true, nullptr},
        {"a NUL in a note", nul, true,
         "El campo Nombre lleva un carácter de control (código 0) que el comprobante no admite"},
        {"the separator", t("A|B"), false, "El campo Nombre no puede llevar el carácter \"|\""},
    };
    for (const auto &c : casos) {
        const auto m = cfdi::ValidaTextoCapturado({t("Nombre"), c.texto, 10, c.variasLineas});
        EXPECT_EQ(m.has_value(), c.mensaje != nullptr) << c.why;
        if (m && c.mensaje) {
            EXPECT_EQ(*m, t(c.mensaje)) << c.why;
        }
    }
    // "Dos" has the separator and "Tres" is 20 characters against a limit of 10; only the message
    // for "Dos" may come back.
    EXPECT_EQ(cfdi::ValidaTextosCapturados(
                  {{t("Uno"), t("bien"), 10}, {t("Dos"), t("A|B"), 10}, {t("Tres"), QString(20, u'x'), 10}}),
              t("El campo Dos no puede llevar el carácter \"|\""))
        << "the first refused, in order";
}

} // namespace
