/*
 * Checks the Decimal number type: parsing, arithmetic, rounding, masks, conversion from doubles
 * and variants, and storage in a database. Most tests walk a local table whose rows hold inputs as
 * text and the exact text expected back, so no binary floating point creeps into the expectation.
 * The dec helper turns a row's text into a Decimal and str turns the outcome into a std::string to
 * compare. Two tests reach outside the process: one replays a tab-separated table of precomputed
 * results, the other sends values through a real table. The tests share helpers and kMax but no
 * changing state, so their order does not matter.
 */
#include "platform/text/Decimal.h"

#include "support/TestDb.h"

#include <QFile>
#include <QMetaType>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

using namespace Qt::Literals::StringLiterals;
using platform::Decimal;
using platform::ErrorKind;
using platform::Rounding;

namespace platform {
// GoogleTest finds this printer by argument-dependent lookup, so it has to live in the namespace
// of Decimal. An invalid Decimal turns into empty text, which would leave a blank in a failure
// message, hence the explicit marker.
inline void PrintTo(const Decimal &d, std::ostream *os)
{
    *os << (d.isValid() ? d.toString().toStdString() : std::string("<invalid>"));
}
} // namespace platform

namespace {

// Comparing std::string with a literal makes a failed check print readable text on both sides.
std::string str(const QString &s)
{
    return s.toStdString();
}

// Builds an operand from a literal. A text that does not parse marks the test as failed and yields
// zero, so the caller carries on, and later mismatches in the same test may only follow from that
// first one.
Decimal dec(const char *text)
{
    auto d = Decimal::parse(QString::fromUtf8(text));
    // EXPECT rather than ASSERT: the ASSERT macros return without a value, which does not compile
    // in a function that returns a Decimal.
    EXPECT_TRUE(d.ok()) << text;
    return d ? *d : Decimal();
}

const char *kMax = "99999999999999999999999999999999.999999";

// An input and the one spelling toString gives for its value: no plus sign, no surplus zeros on
// either side, a 0 before a bare point, no exponent and no negative zero. Both parse and
// parseDisplay are checked with it.
struct ParseCase {
    const char *text;
    const char *canonical;
};

TEST(DecimalParse, readsNumberTextExactly)
{
    // Digits past the sixth decimal are rounded, not refused. The exponent counts before rounding:
    // 5e-7 is 0.0000005, a tie that moves up to 0.000001, while 1e-7 falls to 0.
    const ParseCase cases[] = {
        {"0", "0"},
        {"-0", "0"},
        {"12", "12"},
        {"+12.50", "12.5"},
        {".5", "0.5"},
        {"5.", "5"},
        {"  7.25 ", "7.25"},
        {"00012.3400", "12.34"},
        {"0.000001", "0.000001"},
        {"-0.000001", "-0.000001"},
        {"0.0000005", "0.000001"}, // a seventh decimal rounds half away from zero
        {"-0.0000005", "-0.000001"},
        {"0.0000004999", "0"},
        {"2.6749995", "2.675"},
        {"1E-05", "0.00001"},
        {"1.5e3", "1500"},
        {"5e-7", "0.000001"},
        {"1e-7", "0"},
        {"12345678901234.123456", "12345678901234.123456"},
        {kMax, kMax},
        {"-99999999999999999999999999999999.999999", "-99999999999999999999999999999999.999999"},
    };
    for (const auto &c : cases) {
        const auto d = Decimal::parse(QString::fromUtf8(c.text));
        // ASSERT ends the whole test here, since the next line reads the value and a failed parse
        // has none.
        ASSERT_TRUE(d.ok()) << c.text << ": " << d.error().text().toStdString();
        EXPECT_EQ(str(d->toString()), c.canonical) << c.text;
    }
}

TEST(DecimalParse, refusesGarbageAndOutOfRange)
{
    // Two kinds of refusal are kept apart: Parse for text that is not a number, Validation for a
    // well-formed number whose size reaches 10^32. The range is tested after rounding, so 32 nines
    // followed by .9999995 is refused although the text itself is below the limit.
    const struct {
        const char *text;
        ErrorKind kind;
    } cases[] = {
        {"", ErrorKind::Parse},
        {"   ", ErrorKind::Parse},
        {"-", ErrorKind::Parse},
        {".", ErrorKind::Parse},
        {"abc", ErrorKind::Parse},
        {"12a", ErrorKind::Parse},
        {"1.2.3", ErrorKind::Parse},
        {"1,234.5", ErrorKind::Parse},
        {"1 000", ErrorKind::Parse},
        {"0x10", ErrorKind::Parse},
        {"NaN", ErrorKind::Parse},
        {"inf", ErrorKind::Parse},
        {"--1", ErrorKind::Parse},
        {"+-1", ErrorKind::Parse},
        {"1e", ErrorKind::Parse},
        {"1e+", ErrorKind::Parse},
        {"$12", ErrorKind::Parse},
        {"100000000000000000000000000000000", ErrorKind::Validation}, // 10^32
        {"1e32", ErrorKind::Validation},
        {"-1e40", ErrorKind::Validation},
        {"99999999999999999999999999999999.9999995", ErrorKind::Validation}, // rounds up to 10^32
    };
    for (const auto &c : cases) {
        const auto d = Decimal::parse(QString::fromUtf8(c.text));
        ASSERT_FALSE(d.ok()) << c.text << " read as " << d->toString().toStdString();
        EXPECT_EQ(d.error().kind, c.kind) << c.text;
        // The message must quote the input unchanged, blanks included: the row of three spaces
        // needs those three spaces in it.
        EXPECT_TRUE(d.error().message.contains(QString::fromUtf8(c.text))) << c.text;
    }
}

TEST(DecimalParse, readsBackWhatMasksWrite)
{
    // parseDisplay accepts what parse refuses: a currency sign, with the minus before or after it,
    // and commas between thousands.
    const ParseCase good[] = {
        {"$1,234.50", "1234.5"},  {"-$1,234.50", "-1234.5"}, {"$-1.00", "-1"},
        {"$ 12.00", "12"},        {"€999.99", "999.99"},     {".50", "0.5"},
        {"1,234,567", "1234567"}, {"$0.123457", "0.123457"}, {" 42 ", "42"},
        {"-0.25", "-0.25"},
    };
    for (const auto &c : good) {
        const auto d = Decimal::parseDisplay(QString::fromUtf8(c.text));
        ASSERT_TRUE(d.ok()) << c.text;
        EXPECT_EQ(str(d->toString()), c.canonical) << c.text;
    }
    // Commas must leave one to three digits in front and exactly three in each later group, so
    // 1,2345 and 1,234,56 fail. Exponents are refused here too, although parse takes them.
    const char *bad[] = {"1,23", "12,34.5", ",123",        "1,2345", "1,234,56", "$",
                         "",     "1.2.3",   "$1,234.50 x", "1e5",    "--1",      "$$1"};
    for (const char *text : bad)
        EXPECT_FALSE(Decimal::parseDisplay(QString::fromUtf8(text)).ok()) << text;

    // Every text a mask writes reads back as the number it shows.
    const char *masks[] = {"$##,###,###,##0.00", "#,##0.00##", "€###,###,##0.00",
                           "$ #,##0.00",         "######.00",  "#################0.000000",
                           "$###,###,##0.00####"};
    const char *values[] = {"0.5", "-0.5", "1234.5678", "-9876543.21", "1000000", "0.000001", "12.345"};
    for (const char *mask : masks) {
        for (const char *value : values) {
            const Decimal v = dec(value);
            const QString shown = v.format(QString::fromUtf8(mask));
            const auto back = Decimal::parseDisplay(shown);
            ASSERT_TRUE(back.ok()) << mask << " " << value << " -> " << shown.toStdString();
            // The texts are compared, not the numbers, because a mask may round. 1234.5678 under
            // the mask with the euro sign shows €1,234.57 and reads back as 1234.57, which differs
            // from v but formats to the same text again.
            EXPECT_EQ(str(back->format(QString::fromUtf8(mask))), str(shown)) << mask << " " << value;
        }
    }
}

// One row of a binary operation; op selects the operator in the switch of the test below.
struct ArithCase {
    const char *a;
    char op;
    const char *b;
    const char *expected;
};

TEST(DecimalArithmetic, computesExactly)
{
    // Products and quotients are rounded to six decimals from the exact result.
    // 12345678901234.567891 x 1.16 is 14320987525432.09875356, which ends in .098754. Half of kMax
    // is 49999999999999999999999999999999.9999995, a tie that carries all the way up to 5 x 10^31.
    const ArithCase cases[] = {
        {"0.1", '+', "0.2", "0.3"},
        {"1", '-', "0.000001", "0.999999"},
        {"-5.5", '+', "2.25", "-3.25"},
        {"1.005", '*', "100", "100.5"},
        {"0.000001", '*', "0.5", "0.000001"}, // 0.0000005 rounds away from zero
        {"-0.000001", '*', "0.5", "-0.000001"},
        {"0.000001", '*', "0.4", "0"},
        {"-3", '*', "-0.16", "0.48"},
        {"12345678901234.567891", '*', "1.16", "14320987525432.098754"},
        {"123456789.123456", '*', "987654.321", "121932631234567.120853"},
        {kMax, '*', "0.5", "50000000000000000000000000000000"},
        {"10", '/', "3", "3.333333"},
        {"2", '/', "3", "0.666667"},
        {"-2", '/', "3", "-0.666667"},
        {"1", '/', "7", "0.142857"},
        {"-1234567.891234", '/', "0.000007", "-176366841604.857143"},
        {"0.000001", '/', "2", "0.000001"},
        {"7", '/', "-0.5", "-14"},
    };
    for (const auto &c : cases) {
        const Decimal a = dec(c.a), b = dec(c.b);
        Decimal r;
        // A new operator letter in the table needs its own case, otherwise r stays zero and the
        // row is compared with that.
        switch (c.op) {
        case '+': r = a + b; break;
        case '-': r = a - b; break;
        case '*': r = a * b; break;
        case '/': r = a / b; break;
        }
        EXPECT_EQ(str(r.toString()), c.expected) << c.a << ' ' << c.op << ' ' << c.b;
    }
}

TEST(DecimalArithmetic, roundsProductsAndQuotientsOnceToTheAskedDecimals)
{
    // 2.469999 x 0.5 = 1.2349995: straight to two decimals it is 1.23; rounding to six first
    // would give 1.235000 and then 1.24.
    EXPECT_EQ(str(dec("2.469999").multiply(dec("0.5"), 2).toString()), "1.23");
    EXPECT_EQ(str((dec("2.469999") * dec("0.5")).round(2).toString()), "1.24");
    // 1.25 x 0.5 is 0.625, an exact tie at two decimals. HalfEven keeps the even 2, while the
    // default rule moves away from zero, so the negative product gives -0.63.
    EXPECT_EQ(str(dec("1.25").multiply(dec("0.5"), 2, Rounding::HalfEven).toString()), "0.62");
    EXPECT_EQ(str(dec("-1.25").multiply(dec("0.5"), 2).toString()), "-0.63");

    // 1/8 is 0.125 and 3/8 is 0.375, both ties at two decimals. HalfEven leaves 0.12 because 2 is
    // even but lifts 0.37 to 0.38 because 7 is odd.
    const struct {
        const char *a, *b;
        int decimals;
        Rounding mode;
        const char *expected;
    } quotients[] = {
        {"1", "8", 2, Rounding::HalfAwayFromZero, "0.13"},
        {"1", "8", 2, Rounding::HalfEven, "0.12"},
        {"1", "8", 2, Rounding::TowardZero, "0.12"},
        {"-1", "8", 2, Rounding::HalfAwayFromZero, "-0.13"},
        {"-1", "8", 2, Rounding::HalfEven, "-0.12"},
        {"3", "8", 2, Rounding::HalfEven, "0.38"},
        {"1234.56", "17.3", 0, Rounding::HalfAwayFromZero, "71"},
        {"100", "3", 6, Rounding::HalfAwayFromZero, "33.333333"},
    };
    for (const auto &q : quotients) {
        const auto r = dec(q.a).divide(dec(q.b), q.decimals, q.mode);
        ASSERT_TRUE(r.ok());
        EXPECT_EQ(str(r->toString()), q.expected) << q.a << " / " << q.b;
    }
}

// divide returns a result that carries an error code, whereas the operators return a plain Decimal
// and can only signal failure by an invalid one. Both routes are checked.
TEST(DecimalArithmetic, divisionByZeroAndOverflowAreNeverValues)
{
    const auto byZero = dec("5").divide(Decimal());
    ASSERT_FALSE(byZero.ok());
    EXPECT_EQ(str(byZero.error().code), "decimal.divzero");
    EXPECT_FALSE((dec("5") / Decimal()).isValid());

    // The quotient would be 10^37, far past the limit of 10^32.
    const auto tooBig = dec("1e31").divide(dec("0.000001"));
    ASSERT_FALSE(tooBig.ok());
    EXPECT_EQ(str(tooBig.error().code), "decimal.range");

    const Decimal max = dec(kMax);
    const Decimal tiny = dec("0.000001");
    // Each entry leaves the range by another route. The rounding one starts from a valid number:
    // 32 nines and a half round up to 10^32. The last skips arithmetic and hands fromUnits a count
    // one above that of the largest value.
    const Decimal overflowed[] = {
        max + tiny,
        -max - tiny,
        max * dec("2"),
        dec("1e20") * dec("1e20"),
        dec("99999999999999999999999999999999.5").round(0),
        Decimal::fromUnits(dec(kMax).units() + 1),
    };
    for (const Decimal &d : overflowed) {
        EXPECT_FALSE(d.isValid());
        EXPECT_EQ(str(d.toString()), "");
        EXPECT_EQ(str(d.format(u"#,##0.00"_s)), "");
        // Invalid stays invalid through further arithmetic.
        EXPECT_FALSE((d - max).isValid());
        // Even a product with zero stays invalid, so a lost value cannot turn back into a
        // plausible 0.
        EXPECT_FALSE((d * Decimal()).isValid());
        // An invalid value sorts below the lowest valid one, so code that compares or sorts must
        // check isValid first if it wants to tell them apart.
        EXPECT_LT(d, -max);
    }
    // Evaluation runs left to right: the first sum overflows and subtracting tiny cannot bring it
    // back. The next line steps down first, never leaves the range and returns to kMax.
    EXPECT_FALSE((max + tiny - tiny).isValid());
    EXPECT_EQ(str((max - tiny + tiny).toString()), kMax);
    // 10^20 does not fit in 64 bits, so there is no value instead of a wrapped one. The next line
    // takes the lowest 64-bit integer, -2^63, which still fits.
    EXPECT_FALSE(dec("1e20").toInt64().has_value());
    EXPECT_EQ(dec("-9223372036854775808").toInt64(), std::numeric_limits<qint64>::min());
}

TEST(DecimalArithmetic, comparesNegatesAndTakesAbsoluteValues)
{
    const char *ascending[] = {"-1e31", "-2.5", "-0.000001", "0", "0.000001", "0.1", "2.5", "1e31"};
    // Compares each entry with its right-hand neighbour, so the array must stay strictly
    // ascending. The bound i + 1 stops one short of the end.
    for (size_t i = 0; i + 1 < std::size(ascending); ++i) {
        const Decimal a = dec(ascending[i]), b = dec(ascending[i + 1]);
        EXPECT_LT(a, b) << ascending[i];
        EXPECT_GT(b, a) << ascending[i];
        EXPECT_NE(a, b) << ascending[i];
        EXPECT_EQ(-(-a), a);
        EXPECT_EQ(a.abs(), a.isNegative() ? -a : a);
        EXPECT_GE(a.abs(), Decimal());
    }
    EXPECT_EQ(dec("2.50"), dec("2.5"));
    EXPECT_EQ(dec("3"), Decimal(3));
    EXPECT_EQ(Decimal(-7).sign(), -1);
    // Zero has no sign: a minus in the text is dropped, so isNegative is false.
    EXPECT_TRUE(dec("-0.000").isZero());
    EXPECT_FALSE(dec("-0.000").isNegative());
}

TEST(DecimalRounding, roundsHalvesTheWayEachRuleSays)
{
    // HalfEven looks at the last kept digit only on an exact tie: 1.015 and 1.025 both become
    // 1.02, yet 2.500001 is past the half and becomes 3. TowardZero just cuts, so -2.9 gives -2.
    // Asking for more decimals than the value has, as with 9, leaves it unchanged.
    const struct {
        const char *value;
        int decimals;
        Rounding mode;
        const char *expected;
    } cases[] = {
        {"2.5", 0, Rounding::HalfAwayFromZero, "3"},
        {"-2.5", 0, Rounding::HalfAwayFromZero, "-3"},
        {"2.499999", 0, Rounding::HalfAwayFromZero, "2"},
        {"1.005", 2, Rounding::HalfAwayFromZero, "1.01"}, // a double would give 1.00
        {"2.675", 2, Rounding::HalfAwayFromZero, "2.68"},
        {"-0.005", 2, Rounding::HalfAwayFromZero, "-0.01"},
        {"-0.004", 2, Rounding::HalfAwayFromZero, "0"},
        {"99.995", 2, Rounding::HalfAwayFromZero, "100"},
        {"123.456789", 4, Rounding::HalfAwayFromZero, "123.4568"},
        {"1234.56", 0, Rounding::HalfAwayFromZero, "1235"},
        {"2.5", 0, Rounding::HalfEven, "2"},
        {"3.5", 0, Rounding::HalfEven, "4"},
        {"-2.5", 0, Rounding::HalfEven, "-2"},
        {"-3.5", 0, Rounding::HalfEven, "-4"},
        {"2.500001", 0, Rounding::HalfEven, "3"},
        {"1.015", 2, Rounding::HalfEven, "1.02"},
        {"1.025", 2, Rounding::HalfEven, "1.02"},
        {"32767.5", 0, Rounding::HalfEven, "32768"},
        {"-2.9", 0, Rounding::TowardZero, "-2"},
        {"2.999999", 0, Rounding::TowardZero, "2"},
        {"0.123456", 6, Rounding::HalfAwayFromZero, "0.123456"},
        {"0.123456", 9, Rounding::HalfAwayFromZero, "0.123456"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(str(dec(c.value).round(c.decimals, c.mode).toString()), c.expected)
            << c.value << " to " << c.decimals;
    }
    EXPECT_EQ(str(dec("0.125").roundHalfEven(2).toString()), "0.12");
    // toInt64 rounds by the rule it is given, and half away from zero when none is named: 2.5
    // gives 2 under HalfEven, while -2.5 gives -3 by default.
    EXPECT_EQ(dec("2.5").toInt64(Rounding::HalfEven), 2);
    EXPECT_EQ(dec("-2.5").toInt64(), -3);
}

// Random sums, products, quotients, roundings and readings whose results Python's decimal module
// computed (DecimalOracle.py wrote the table beside this file; nothing of ours took part).
TEST(DecimalOracle, agreesWithPythonsDecimalOnRandomCases)
{
    // The macro has to expand to a string literal, because it is joined with the path at compile
    // time.
    QFile tabla(QStringLiteral(TELORINA_SOURCE_DIR "/tests/platform/DecimalOracle.tsv"));
    ASSERT_TRUE(tabla.open(QIODevice::ReadOnly | QIODevice::Text)) << str(tabla.fileName());
    // Maps the rule named in a row to the enum. An unknown name fails the check but still returns
    // HalfAwayFromZero, so the remaining rows are read. It is called for every row, so even add,
    // sub and parse rows, which ignore the rule, must name one.
    const auto modo = [](const QString &m) {
        if (m == u"HalfEven"_s)
            return Rounding::HalfEven;
        if (m == u"TowardZero"_s)
            return Rounding::TowardZero;
        EXPECT_EQ(str(m), "HalfAwayFromZero");
        return Rounding::HalfAwayFromZero;
    };
    // An invalid Decimal is spelled as the word the table uses for a result out of range.
    const auto texto = [](const Decimal &d) { return d.isValid() ? d.toString() : u"invalid"_s; };
    int casos = 0;
    while (!tabla.atEnd()) {
        // Trimming drops the line end, but also tabs at the edges. A row whose last field is empty
        // would come out with fewer than six columns and stop the test.
        const QString linea = QString::fromLatin1(tabla.readLine()).trimmed();
        if (linea.isEmpty())
            continue;
        // Columns are operation, first operand, second operand, decimals, rounding rule and
        // expected text.
        const QStringList c = linea.split(QLatin1Char('\t'));
        ASSERT_EQ(c.size(), 6) << str(linea);
        const QString &op = c[0];
        const int decimales = c[3].toInt();
        const Rounding m = modo(c[4]);
        QString obtenido;
        if (op == u"parse"_s) {
            // A parse row goes to Decimal::parse directly, not through dec, because a refusal can
            // be the expected outcome and dec would count it as a failure.
            const auto d = Decimal::parse(c[1]);
            obtenido = d ? texto(*d) : u"invalid"_s;
        } else {
            const Decimal a = dec(c[1].toLatin1().constData());
            const Decimal b = dec(c[2].toLatin1().constData());
            if (op == u"add"_s) {
                obtenido = texto(a + b);
            } else if (op == u"sub"_s) {
                obtenido = texto(a - b);
            } else if (op == u"mul"_s) {
                obtenido = texto(a.multiply(b, decimales, m));
            } else if (op == u"div"_s) {
                // Division has two failing outcomes in the table: "error" for a zero divisor and
                // "invalid" for any other failure.
                const auto q = a.divide(b, decimales, m);
                obtenido =
                    q ? texto(*q) : (q.error().code == u"decimal.divzero"_s ? u"error"_s : u"invalid"_s);
            } else if (op == u"round"_s) {
                obtenido = texto(a.round(decimales, m));
            } else {
                ADD_FAILURE() << "unknown operation " << str(op);
            }
        }
        EXPECT_EQ(obtenido, c[5]) << str(linea);
        ++casos;
    }
    // Guards against an empty or cut-off table, with which the loop would pass having checked
    // little or nothing.
    EXPECT_GT(casos, 1000);
}

struct MaskCase {
    const char *value;
    const char *mask;
    const char *expected;
};

TEST(DecimalFormat, writesTheNumberMasksOfFormsAndReports)
{
    // A 0 in the mask forces a digit and a # shows one only when needed: 5 under 00 is 05, and 0.5
    // under ######.00 is .50. Rounding goes to the mask's full decimals before optional zeros
    // drop, so 1.200001 under 0.00## gives 1.20. The minus stands before the currency sign and
    // disappears when the rounded number is zero. Zero under a lone # gives empty text, so empty
    // output alone does not prove a value invalid. The rows without a mask keep 15 significant
    // digits.
    const MaskCase cases[] = {
        {"1234.5", "#,##0.00", "1,234.50"},
        {"1234.5", "$#,##0.00", "$1,234.50"},
        {"-1234.5", "$#,##0.00", "-$1,234.50"},
        {"999999.995", "$#,##0.00", "$1,000,000.00"},
        {"1234567.891", "$##,###,###,##0.00", "$1,234,567.89"},
        {"1234567.891", "$##,###,###,##0", "$1,234,568"},
        {"1234.5", "€###,###,##0.00", "€1,234.50"},
        {"1234.5", "$ #,##0.00", "$ 1,234.50"},
        {"1234.5", "$###,###,##0.00####", "$1,234.50"},
        {"0.123457", "$###,###,##0.00####", "$0.123457"},
        {"0.5", "$###,###,##0.000000", "$0.500000"},
        {"0.5", "######.00", ".50"},
        {"12.345", "######.00", "12.35"},
        {"0", "######.00", ".00"},
        {"5", "00", "05"},
        {"123", "00", "123"},
        {"42", "0000000000", "0000000042"},
        {"7", "000", "007"},
        {"0.16", "##0.000000", "0.160000"},
        {"12.5", "#0.000000", "12.500000"},
        {"1234567.5", "#################0.00", "1234567.50"},
        {"-1234567.5", "#################0.00", "-1234567.50"},
        {"1234567.5", "#################0", "1234568"},
        {"2.675", "#################0.000", "2.675"},
        {"1.23456", "0.00##", "1.2346"},
        {"1.2", "0.00##", "1.20"},
        {"1.200001", "0.00##", "1.20"},
        {"1234.5", "#,##0.000000##", "1,234.500000"},
        {"0.000001", "0.0000000", "0.0000010"},
        {"1234.5678", "###.0000", "1234.5678"},
        {"5", "#########.######", "5"},
        {"5.25", "#########.######", "5.25"},
        {"1234567", "#,##0", "1,234,567"},
        {"123", "#,##0", "123"},
        {"1234", "#,##0", "1,234"},
        {"-0.004", "0.00", "0.00"},
        {"-0.005", "0.00", "-0.01"},
        {"2.5", "0", "3"},
        {"-2.5", "0", "-3"},
        {"0", "#", ""},
        {"7", "#", "7"},
        {"12345678901234567890123456789012", "#,##0", "12,345,678,901,234,567,890,123,456,789,012"},
        {"1234.5", "", "1234.5"},
        {"-0.000001", "", "-0.000001"},
        {"123456789012.123456", "", "123456789012.123"},
        {"99999999999999999999999999999999.999999", "", "100000000000000000000000000000000"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(str(dec(c.value).format(QString::fromUtf8(c.mask))), c.expected)
            << c.value << " with \"" << c.mask << '"';
    }
}

TEST(DecimalFormat, writesFixedAndCanonicalText)
{
    // toFixed writes exactly the decimals asked for, padding beyond the six a Decimal holds:
    // 0.000001 at eight is 0.00000100. As with masks, a value that rounds to zero loses its minus.
    const struct {
        const char *value;
        int decimals;
        const char *fixed;
    } cases[] = {
        {"1234.5", 2, "1234.50"},      {"2.5", 0, "3"},
        {"-0.001", 2, "0.00"},         {"-1.005", 2, "-1.01"},
        {"0.000001", 8, "0.00000100"}, {"1e31", 2, "10000000000000000000000000000000.00"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(str(dec(c.value).toFixed(c.decimals)), c.fixed) << c.value;
    EXPECT_EQ(str(dec("0.125").toFixed(2, Rounding::HalfEven)), "0.12");
    EXPECT_EQ(str(Decimal(10).divide(3)->toGeneral()), "3.333333");
    EXPECT_DOUBLE_EQ(dec("1234.56").toDouble(), 1234.56);
}

TEST(DecimalConversion, readsDoublesAtFifteenSignificantDigits)
{
    // Fifteen digits hide the binary error: 0.1 + 0.2 is 0.30000000000000004 as a double and comes
    // out as 0.3. The six-decimal limit applies afterwards, so 1e-7 still becomes 0.
    const struct {
        double value;
        const char *expected;
    } cases[] = {
        {0.1 + 0.2, "0.3"},
        {1.005, "1.005"},
        {2.675, "2.675"},
        {-0.5, "-0.5"},
        {1e-7, "0"},
        {5e-7, "0.000001"},
        {123456789.123456789, "123456789.123457"},
        {1e20, "100000000000000000000"},
        {1234567.89 * 1.16, "1432098.7524"},
    };
    for (const auto &c : cases) {
        const auto d = Decimal::fromDouble(c.value);
        ASSERT_TRUE(d.ok()) << c.expected;
        EXPECT_EQ(str(d->toString()), c.expected);
    }
    // NaN and infinity have no decimal value and must fail; a finite double that is too large
    // fails as a range error.
    EXPECT_FALSE(Decimal::fromDouble(std::nan("")).ok());
    EXPECT_FALSE(Decimal::fromDouble(std::numeric_limits<double>::infinity()).ok());
    EXPECT_EQ(Decimal::fromDouble(1e40).error().kind, ErrorKind::Validation);
}

TEST(DecimalConversion, readsVariantsOfBothEngines)
{
    // Integers and text keep every digit, even the largest unsigned 64-bit number, which a double
    // could not hold. Doubles go through the 15-digit reading, so 1432098.7524000001 loses its
    // tail. Null variants, typed or not, count as zero.
    const struct {
        QVariant value;
        const char *expected;
    } cases[] = {
        {QVariant(qlonglong(42)), "42"},
        {QVariant(int(-7)), "-7"},
        {QVariant(true), "1"},
        {QVariant(0.1), "0.1"},
        {QVariant(1432098.7524000001), "1432098.7524"},
        {QVariant(u"12345678901234.123456"_s), "12345678901234.123456"},
        {QVariant(u"99999999999999999999999999999999.999999"_s), "99999999999999999999999999999999.999999"},
        {QVariant(QByteArray("1.50")), "1.5"},
        {QVariant(std::numeric_limits<qulonglong>::max()), "18446744073709551615"},
        {QVariant(), "0"},
        {QVariant(QMetaType::fromType<double>()), "0"},
        {QVariant(QMetaType::fromType<QString>()), "0"},
    };
    for (const auto &c : cases) {
        const auto d = Decimal::fromVariant(c.value);
        ASSERT_TRUE(d.ok()) << c.expected;
        EXPECT_EQ(str(d->toString()), c.expected);
    }
    EXPECT_EQ(Decimal::fromVariant(QVariant(u"abc"_s)).error().kind, ErrorKind::Parse);
    EXPECT_FALSE(Decimal::fromVariant(QVariant(u""_s)).ok());
    EXPECT_FALSE(Decimal::fromVariant(QVariant(std::nan(""))).ok());
}

// Values go in as canonical text and come back through fromVariant with every digit.
class DecimalDb : public testsupport::DbTest {};

TEST_P(DecimalDb, roundTripsThroughTheDatabaseExactly)
{
    using namespace platform::db;
    const auto column = [](const QString &name, const ColumnType &type) {
        ColumnDef c;
        c.name = name;
        c.type = type;
        return c;
    };
    TableDef table;
    table.name = u"IMPORTES"_s;
    // Six decimals in both columns match what a Decimal holds, so storing loses nothing. Precision
    // 19 leaves 13 digits before the point, just enough for 1234567890123; larger test values
    // would need a wider column.
    table.columns = {column(u"ID"_s, ColumnType::of(SqlType::Int)),
                     column(u"IMPORTE"_s, ColumnType::decimal(19, 6)),
                     column(u"TASA"_s, ColumnType::decimal(18, 6))};
    const auto created = db().createTable(table);
    ASSERT_TRUE(created.ok()) << created.error().text().toStdString();
    const char *values[] = {"0",
                            "0.000001",
                            "-0.000001",
                            "0.1",
                            "0.3",
                            "1234.5",
                            "999999999.999999",
                            "-999999999.999999",
                            "1234567890123",
                            "-9999999999999.99",
                            "123456.654321"};
    int id = 0;
    for (const char *v : values) {
        const Decimal d = dec(v);
        // The ids run from 1 in the order of values, which lets the ordered query below be matched
        // by position. The division by 1000 is rounded before it is stored: 0.000001 gives 0, and
        // 123456.654321 gives 123.456654.
        const auto inserted = db().exec(u"INSERT INTO IMPORTES (ID, IMPORTE, TASA) VALUES (?, ?, ?)"_s,
                                        {++id, d.toString(), (d / Decimal(1000)).toString()});
        ASSERT_TRUE(inserted.ok()) << inserted.error().text().toStdString();
    }
    const auto rows = db().query(u"SELECT ID, IMPORTE, TASA FROM IMPORTES ORDER BY ID"_s);
    ASSERT_TRUE(rows.ok()) << rows.error().text().toStdString();
    // The loop indexes values by row number, so a different row count has to stop the test first.
    ASSERT_EQ(rows->size(), qsizetype(std::size(values)));
    for (qsizetype i = 0; i < rows->size(); ++i) {
        const Decimal expected = dec(values[i]);
        // The column was created as IMPORTE and is asked for in lower case, so the lookup has to
        // ignore case for this to pass.
        const auto importe = Decimal::fromVariant(rows->at(i).value(u"importe"_s));
        const auto tasa = Decimal::fromVariant(rows->at(i).value(u"TASA"_s));
        ASSERT_TRUE(importe.ok() && tasa.ok()) << values[i];
        EXPECT_EQ(*importe, expected) << values[i];
        EXPECT_EQ(*tasa, expected / Decimal(1000)) << values[i];
    }
    // A sum computed by the engine reads back exactly as well.
    const auto sum = db().scalar(u"SELECT SUM(IMPORTE) FROM IMPORTES WHERE ID <= 6"_s);
    ASSERT_TRUE(sum.ok());
    EXPECT_EQ(str(Decimal::fromVariant(*sum)->toString()), "1234.9");
}

TELORINA_DB_TEST_SUITE(DecimalDb);

} // namespace
