/*
 * Runs tables of cases through the conversions a catalog cell goes through: cleaning of
 * descriptions, masks that restore leading zeros, plain values and variation percentages. Cells
 * are built in memory, so neither a database nor a workbook is needed. A new rule is covered by
 * adding a row to the table of its test.
 */
#include "masterdata/CatalogoTexto.h"

#include <gtest/gtest.h>

using masterdata::Celda;

namespace {

QString u(const char *s)
{
    // The accented literals are UTF-8; read as Latin-1, each accented letter would become two
    // characters.
    return QString::fromUtf8(s);
}

TEST(LimpiaTextoCatalogo, cleansDescriptionCells)
{
    struct Caso {
        const char *entrada;
        const char *base;
        const char *comercioExterior;
    };
    // Accented capital vowels lose their accent while lower-case ones, Ñ and Ü stay. A tab is
    // dropped, not turned into a blank, so "DE\tCARGA" gives DECARGA, yet the blanks around it
    // still close up to one. The two functions part at º, ª and °: the second writes o, a and o.
    const Caso casos[] = {
        {"  CAMIÓN  DE\tCARGA “LIGERO”  ", "CAMION DECARGA LIGERO", "CAMION DECARGA LIGERO"},
        {"Pérez AÑO Ü ñ", "Pérez AÑO Ü ñ", "Pérez AÑO Ü ñ"},
        {"", "", ""},
        {"  NÚMERO  1º “A”  ", "NUMERO 1º A", "NUMERO 1o A"},
        {"25°C tapón", "25°C tapón", "25oC tapón"},
        {"1ª vez", "1ª vez", "1a vez"},
        {"ÀÈÌÒÙ ÁÉÍÓÚ", "AEIOU AEIOU", "AEIOU AEIOU"},
        {"L'eau ´x’ `y` øz", "Leau x y z", "Leau x y z"},
        {"a\r\nb\x0B\x08"
         "c",
         "abc", "abc"},
        {"  a   \t  b  ", "a b", "a b"},
        // Texts that differ from a clean one by a single blank or character.
        {"a ", "a", "a"},
        {" a", "a", "a"},
        {"a  b", "a b", "a b"},
        {"a b\tc", "a bc", "a bc"},
        {"fin’", "fin", "fin"},
        {"ya limpio 100%", "ya limpio 100%", "ya limpio 100%"},
    };
    for (const auto &c : casos) {
        EXPECT_EQ(masterdata::LimpiaTextoCatalogo(u(c.entrada)), u(c.base)) << c.entrada;
        EXPECT_EQ(masterdata::LimpiaTextoCatalogoCE(u(c.entrada)), u(c.comercioExterior)) << c.entrada;
    }
}

TEST(CatalogoMascara, numbersGetTheirLeadingZerosBackAndOtherValuesStayPlain)
{
    struct Caso {
        Celda valor;
        const char *mascara;
        const char *escrito;
    };
    // The zeros of the mask set a least width: 1 under "00" gives 01, and 123 is not cut. Text
    // that reads as a number is masked too, so "1E3" under five zeros gives 01000, while A1 comes
    // back unchanged. 2.5 gives 03, unlike the percentages below, and the minus sign does not
    // count towards the width.
    const Caso casos[] = {
        {Celda::ofNumber(1), "00", "01"},
        {Celda::ofNumber(12), "00", "12"},
        {Celda::ofNumber(123), "00", "123"},
        {Celda::ofNumber(101), "00000000", "00000101"},
        {Celda::ofNumber(1), "#####00", "01"},
        {Celda::ofText(u("01")), "00", "01"},
        {Celda::ofText(u(" 7 ")), "000", "007"},
        {Celda::ofText(u("A1")), "00", "A1"},
        {Celda::ofText(u("")), "00", ""},
        {Celda{}, "00", ""},
        {Celda::ofNumber(1.5), "00", "02"},
        {Celda::ofNumber(2.5), "00", "03"},
        {Celda::ofNumber(-1), "00", "-01"},
        {Celda::ofText(u("1E3")), "00000", "01000"},
        {Celda::ofText(u("123456789012345678901234567890")), "00", "123456789012345678901234567890"},
        {Celda::ofText(u("1.2.3")), "00", "1.2.3"},
    };
    for (const auto &c : casos)
        EXPECT_EQ(masterdata::conMascara(c.valor, u(c.mascara)), u(c.escrito)) << c.escrito;
    EXPECT_EQ(masterdata::valorPlano(Celda::ofNumber(0.16)), u("0.16"));
    EXPECT_EQ(masterdata::valorPlano(Celda::ofNumber(1)), u("1"));
}

TEST(CatalogoPorcentaje, variationIsAWholePercentRoundedHalfToEven)
{
    struct Caso {
        Celda valor;
        const char *resultado; // "" when refused
    };
    // A value under 1 is a fraction and is multiplied by 100; from 1 on it is already a
    // percentage, so 0.35 and 35 both give 35 but 1 stays 1. Halves go to the even number: 0.125
    // is 12.5 and gives 12, 0.135 is 13.5 and gives 14. 32767, the largest signed 16-bit number,
    // is the last one accepted.
    const Caso casos[] = {
        {Celda{}, "0"},
        {Celda::ofNumber(0.35), "35"},
        {Celda::ofNumber(35), "35"},
        {Celda::ofNumber(1), "1"},
        {Celda::ofNumber(0.125), "12"},
        {Celda::ofNumber(0.135), "14"},
        {Celda::ofNumber(2.5), "2"},
        {Celda::ofText(u("0.35")), "35"},
        {Celda::ofNumber(32767), "32767"},
        {Celda::ofNumber(32768), ""},
        {Celda::ofText(u("abc")), ""},
        {Celda::ofNumber(-0.5), "-50"},
    };
    for (const auto &c : casos) {
        auto r = masterdata::porcentajeVariacion(c.valor);
        if (*c.resultado)
            EXPECT_TRUE(r.ok() && r->toText() == u(c.resultado))
                << c.valor.toText().toStdString() << " -> "
                << (r ? r->toText().toStdString() : std::string("error"));
        else
            EXPECT_FALSE(r.ok()) << c.valor.toText().toStdString();
    }
    // The type is asked apart because toText() alone would not tell the text "0" from the number
    // 0.
    EXPECT_EQ(masterdata::porcentajeVariacion(Celda{})->type, Celda::Type::Text)
        << "an empty cell gives the text \"0\"";
}

} // namespace
