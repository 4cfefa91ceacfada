/*
 * Pins the exact text shell::NumeroALetras writes for an amount and a currency name. Each test
 * holds a table of cases and hands every row to verifica, which parses the amount, calls the
 * function and compares the whole string, blanks and brackets included. In these tables PESOS
 * gives a bracketed text with the currency before the cents and M.N. at the end, while other
 * currencies give a leading blank, the words, the cents and then the name. The tests share no
 * state, so their order does not matter.
 */
#include "shell/NumeroALetras.h"

#include <gtest/gtest.h>

namespace {

// One row: the amount as decimal text, so that a value such as 0.004999 reaches the parser exactly
// and never passes through a double, then the currency as typed and the full expected text.
struct Case {
    const char *importe;
    const char *moneda;
    const char *letras;
};

// A text that does not parse is reported with EXPECT and replaced by a default Decimal, because
// gtest's ASSERT macros cannot be used in a function that returns a value. The row then goes on to
// its comparison.
platform::Decimal importe(const char *texto)
{
    const auto d = platform::Decimal::parse(QString::fromLatin1(texto));
    EXPECT_TRUE(d.ok()) << texto;
    return d.valueOr(platform::Decimal());
}

// Compares as std::string so that a mismatch prints readable text, and uses EXPECT so that the
// remaining rows of the table still run.
void verifica(const Case &c)
{
    EXPECT_EQ(shell::NumeroALetras(importe(c.importe), QString::fromLatin1(c.moneda)).toStdString(),
              std::string(c.letras))
        << c.importe << " " << c.moneda;
}

} // namespace

TEST(NumeroALetras, writesTheReferenceAmounts)
{
    // The blank after the opening bracket is part of the expected text and depends on the amount:
    // 10000 gives "(DIEZ MIL" but 110000 gives "( CIENTO DIEZ MIL". Zero has no words at all, only
    // the currency and cents. The sign is dropped, so -35 reads as 35, and 0.999 rounds up to UN
    // with 00 cents.
    const Case cases[] = {
        {"0", "PESOS", "( PESOS 00/100 M.N.)"},
        {"0.5", "PESOS", "( PESOS 50/100 M.N.)"},
        {"1", "PESOS", "( UN PESOS 00/100 M.N.)"},
        {"21", "PESOS", "( VEINTIUN PESOS 00/100 M.N.)"},
        {"100", "PESOS", "( CIEN PESOS 00/100 M.N.)"},
        {"101", "PESOS", "( CIENTO UN PESOS 00/100 M.N.)"},
        {"1000", "PESOS", "( UN MIL PESOS 00/100 M.N.)"},
        {"10000", "PESOS", "(DIEZ MIL PESOS 00/100 M.N.)"},
        {"110000", "PESOS", "( CIENTO DIEZ MIL PESOS 00/100 M.N.)"},
        {"1000000", "PESOS", "(UN MILLON PESOS 00/100 M.N.)"},
        {"1010000", "PESOS", "(UN MILLON DIEZ MIL PESOS 00/100 M.N.)"},
        {"11000000", "PESOS", "( ONCE MILLONES PESOS 00/100 M.N.)"},
        {"20000000", "PESOS", "( VEINTE MILLONES PESOS 00/100 M.N.)"},
        {"21000000", "PESOS", "( VEINTIUN MILLONES PESOS 00/100 M.N.)"},
        {"31000000", "PESOS", "( TREINTA Y UN MILLONES PESOS 00/100 M.N.)"},
        {"100000000", "PESOS", "(CIEN MILLONES PESOS 00/100 M.N.)"},
        {"101000000", "PESOS", "(CIENTO UN MILLONES PESOS 00/100 M.N.)"},
        {"200000000", "PESOS", "( DOSCIENTOS MILLONES PESOS 00/100 M.N.)"},
        {"999999999.99", "PESOS",
         "( NOVECIENTOS NOVENTA Y NUEVE MILLONES NOVECIENTOS NOVENTA Y NUEVE MIL NOVECIENTOS NOVENTA Y NUEVE "
         "PESOS 99/100 M.N.)"},
        {"1234.56", "DOLARES", " UN MIL DOSCIENTOS TREINTA Y CUATRO 56/100 DOLARES"},
        {"-35", "pesos ", "( TREINTA Y CINCO PESOS 00/100 M.N.)"},
        {"0.999", "EUROS", " UN 00/100 EUROS"},
    };
    for (const auto &c : cases)
        verifica(c);
}

TEST(NumeroALetras, followsTheGroupRules)
{
    // Each group of three digits is worded separately: 100100 is CIEN MIL CIEN, while 101 inside a
    // group becomes CIENTO UN. Empty groups leave no word, as in 1000001, which goes from UN
    // MILLON straight to UN.
    const Case cases[] = {
        {"10", "PESOS", "( DIEZ PESOS 00/100 M.N.)"},
        {"15", "PESOS", "( QUINCE PESOS 00/100 M.N.)"},
        {"20", "PESOS", "( VEINTE PESOS 00/100 M.N.)"},
        {"29", "PESOS", "( VEINTINUEVE PESOS 00/100 M.N.)"},
        {"30", "PESOS", "( TREINTA PESOS 00/100 M.N.)"},
        {"116", "PESOS", "( CIENTO DIECISEIS PESOS 00/100 M.N.)"},
        {"500", "PESOS", "( QUINIENTOS PESOS 00/100 M.N.)"},
        {"10500", "PESOS", "(DIEZ MIL QUINIENTOS PESOS 00/100 M.N.)"},
        {"22000", "PESOS", "( VEINTIDOS MIL PESOS 00/100 M.N.)"},
        {"100100", "PESOS", "( CIEN MIL CIEN PESOS 00/100 M.N.)"},
        {"999000", "PESOS", "( NOVECIENTOS NOVENTA Y NUEVE MIL PESOS 00/100 M.N.)"},
        {"1000001", "PESOS", "(UN MILLON UN PESOS 00/100 M.N.)"},
        {"2000000", "PESOS", "( DOS MILLONES PESOS 00/100 M.N.)"},
        {"10000000", "PESOS", "( DIEZ MILLONES PESOS 00/100 M.N.)"},
        {"23000000", "PESOS", "( VEINTITRES MILLONES PESOS 00/100 M.N.)"},
        {"150000000", "PESOS", "(CIENTO CINCUENTA MILLONES PESOS 00/100 M.N.)"},
        {"101101101", "PESOS", "(CIENTO UN MILLONES CIENTO UN MIL CIENTO UN PESOS 00/100 M.N.)"},
    };
    for (const auto &c : cases)
        verifica(c);
}

TEST(NumeroALetras, roundsToTheCentAndFormsTheCurrency)
{
    // Halves round away from zero on the amount without its sign: 0.005 gives 01 cents, 0.004999
    // gives 00, and -0.995 becomes 1.00. The currency is trimmed and put in capitals before it is
    // compared with PESOS, and an empty one leaves the text ending in a blank.
    const Case cases[] = {
        {"0.005", "PESOS", "( PESOS 01/100 M.N.)"},
        {"0.004999", "PESOS", "( PESOS 00/100 M.N.)"},
        {"-0.995", "PESOS", "( UN PESOS 00/100 M.N.)"},
        {"999999999.994", "PESOS",
         "( NOVECIENTOS NOVENTA Y NUEVE MILLONES NOVECIENTOS NOVENTA Y NUEVE MIL NOVECIENTOS NOVENTA Y NUEVE "
         "PESOS 99/100 M.N.)"},
        {"12.3", "  Pesos  ", "( DOCE PESOS 30/100 M.N.)"},
        {"12.3", "dolares", " DOCE 30/100 DOLARES"},
        {"12.3", "", " DOCE 30/100 "},
        {"0", "EUROS", " 00/100 EUROS"},
    };
    for (const auto &c : cases)
        verifica(c);
}

// Beyond what the forms show: thousands of millions get a group of their own; from one billion
// on, and for an invalid amount, the text is empty.
TEST(NumeroALetras, handlesAmountsFromOneThousandMillions)
{
    // Rounding comes before the choice of groups and before the upper limit: 999999999.995 becomes
    // 1000000000.00 and reads UN MIL MILLONES, and 999999999999.995 reaches the limit and gives
    // nothing.
    const Case cases[] = {
        {"999999999.995", "PESOS", "( UN MIL MILLONES PESOS 00/100 M.N.)"},
        {"1000000000", "PESOS", "( UN MIL MILLONES PESOS 00/100 M.N.)"},
        {"1001000000", "PESOS", "( UN MIL UN MILLONES PESOS 00/100 M.N.)"},
        {"2500000000.5", "PESOS", "( DOS MIL QUINIENTOS MILLONES PESOS 50/100 M.N.)"},
        {"10000010000", "DOLARES", " DIEZ MIL MILLONES DIEZ MIL 00/100 DOLARES"},
        {"999999999999.99", "PESOS",
         "( NOVECIENTOS NOVENTA Y NUEVE MIL NOVECIENTOS NOVENTA Y NUEVE MILLONES NOVECIENTOS NOVENTA Y NUEVE "
         "MIL NOVECIENTOS NOVENTA Y NUEVE PESOS 99/100 M.N.)"},
        {"999999999999.995", "PESOS", ""},
        {"1000000000000", "PESOS", ""},
        {"-5000000000000", "EUROS", ""},
        {"12345678901234567890123456789", "PESOS", ""},
    };
    for (const auto &c : cases)
        verifica(c);
    // Dividing by zero gives the invalid amount here. QString compares a null and an empty string
    // as equal, so either result passes.
    EXPECT_EQ(shell::NumeroALetras(platform::Decimal(1) / platform::Decimal(0), QStringLiteral("PESOS")),
              QString());
}
