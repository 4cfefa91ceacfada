#include "cfdi/ValoresSat.h"

#include <gtest/gtest.h>

namespace {

QString t(const char *s)
{
    return QString::fromUtf8(s);
}

TEST(ValidaCuentaPredial, takesLettersAndDigitsOnly)
{
    struct Caso {
        const char *numero;
        bool valido;
    };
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
        if (m && c.mensaje) {
            EXPECT_EQ(*m, t(c.mensaje));
        }
    }
}

} // namespace
