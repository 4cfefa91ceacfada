/*
 * Table tests for the text helpers of shell/TextoUtil.h: cleaning, folding for comparison, keeping
 * digits, doubling apostrophes and checking the form of an RFC. Inputs and results are UTF-8
 * literals turned into QString by u8, and each row carries its own label for the failure output.
 * The RFC table is used twice, once against its own expected answers and once against the t_RFC
 * type read from the tax authority's schema file, which must be present under satDir().
 */
#include "shell/TextoUtil.h"

#include "support/TestDb.h"

#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace {

// Decoding matters for lengths as well as for letters: a capital Ñ is two bytes in the literal but
// one character in the QString.
QString u8(const char *s)
{
    return QString::fromUtf8(s);
}

// One input with two expected results, since the two cleaners differ on a few characters.
struct LimpiaCase {
    const char *in;
    const char *texto; // LimpiaTexto
    const char *xml;   // LimpiaTextoXML
    const char *why;
};

// The rows fix the order of the steps: blanks are trimmed at the ends, unwanted characters are
// removed, then runs of blanks collapse. So "fin", two blanks and a line feed are not trimmed,
// lose the line feed and end as "fin" with one blank. Some literals are split after an escape
// because a hex escape takes in every hex digit that follows: the d of "dos" would otherwise join
// \x0B.
const LimpiaCase kLimpia[] = {
    {"", "", "", "empty"},
    {"    ", "", "", "blanks only"},
    {"a\tb", "ab", "ab", "tab removed"},
    {"a \t b", "a b", "a b", "blanks around a removed tab collapse"},
    {"  calle   5  ", "calle 5", "calle 5", "trimmed and collapsed"},
    {"fin  \n", "fin ", "fin ", "line feed goes, then the two blanks collapse"},
    {"l\xC3\xadnea\r\n\x0B"
     "dos\x08",
     "l\xC3\xadneados", "l\xC3\xadneados", "CR, LF, VT, backspace"},
    {"\ta", "a", "a", "a leading tab goes after the trim"},
    {"a \t", "a ", "a ", "a trailing tab goes after the trim and leaves the blank"},
    {"a\xC3\xb1o", "a\xC3\x91o", "a\xC3\xb1o", "small \xC3\xb1 capitalised only by LimpiaTexto"},
    {"A\xC3\x91O", "A\xC3\x91O", "A\xC3\x91O", "capital \xC3\x91 kept"},
    {"p\xC3\xa0gina", "p\xC3\x80gina", "p\xC3\x80gina", "vowel with grave accent capitalised"},
    {"\xC3\xa8\xC3\xac\xC3\xb2\xC3\xb9", "\xC3\x88\xC3\x8C\xC3\x92\xC3\x99",
     "\xC3\x88\xC3\x8C\xC3\x92\xC3\x99", "the other grave vowels"},
    {"Jos\xC3\xa9 \xC3\x81ngel G\xC3\xbc"
     "ero",
     "Jos\xC3\xa9 \xC3\x81ngel G\xC3\xbc"
     "ero",
     "Jos\xC3\xa9 \xC3\x81ngel G\xC3\xbc"
     "ero",
     "acute accents and diaeresis untouched"},
    {"1\xC2\xaa 2\xC2\xba", "1a 2o", "1a 2o", "ordinal indicators"},
    {"O\xE2\x80\x99"
     "Brien",
     "O'Brien", "O'Brien", "typographic apostrophe: one plain apostrophe, values are bound"},
    {"D\xE2\x80\x99"
     "ARCY",
     "D'ARCY", "D'ARCY", "typographic apostrophe in a receiver's name"},
    {"O\xC2\xb4"
     "Brien",
     "O'Brien", "O'Brien", "acute accent sign"},
    {"D'Angelo", "D'Angelo", "D'Angelo", "plain apostrophe untouched"},
    {"\xE2\x80\x9Chola\xE2\x80\x9D", "\"hola\xE2\x80\x9D", "\"hola\xE2\x80\x9D",
     "only the left double quote"},
    {"10\xE2\x80\x93"
     "20",
     "10-20",
     "10\xE2\x80\x93"
     "20",
     "en dash only in LimpiaTexto"},
    {"`dato`", "dato", "dato", "grave accent removed"},
    {"\xC3\xb8sted \xC3\x98", "sted ", "sted ", "\xC3\xb8 and \xC3\x98 removed"},
};

// invalid is the value ValidaRFC returns, so true means refused.
struct RfcCase {
    const char *rfc;
    bool invalid;
    const char *why;
};

// Three letters make a legal person's 12 characters and four a natural person's 13. Nothing is
// trimmed first and the date is not checked against the calendar. A new row also takes part in the
// schema comparison below, so a valid one needs no second entry.
const RfcCase kRfc[] = {
    {"EKU9003173C9", false, "legal person, the tax authority's test issuer"},
    {"XAXX010101000", false, "generic RFC of the general public"},
    {"GODE561231GR8", false, "natural person"},
    {"gode561231gr8", false, "small letters"},
    {"AAA010101AAA", false, "letters in every homoclave position"},
    {"&&A010101AA1", false, "ampersand among the letters"},
    {"\xC3\x91"
     "AB010101AB1",
     false, "12 characters with \xC3\x91 first"},
    {"MU\xC3\x91"
     "A850101AB1",
     false, "13 characters with \xC3\x91"},
    {"mu\xC3\xb1"
     "a850101ab1",
     false, "small \xC3\xb1"},
    {"ABC991399AB1", false, "form only: month 13 passes"},
    {"ABC010101A&1", false, "ampersand in the homoclave"},
    {"EKU9003173C", true, "11 characters"},
    {"GODE561231GR8X", true, "14 characters"},
    {"", true, "empty"},
    {"EKU 003173C9", true, "a blank inside"},
    {" KU9003173C9", true, "a leading blank is not trimmed"},
    {"EK19003173C9", true, "digit among the letters"},
    {"EKUA003173C9", true, "letter among the digits"},
    {"EKU900317-C9", true, "hyphen in the homoclave"},
    {"EKU9003173\xC3\x91"
     "9",
     true, "\xC3\x91 in the homoclave"},
    {"\xC3\x89KU9003173C9", true, "accented letter"},
    {"GODE561231GR", true, "natural person one short"},
};

// The t_RFC type of the tax authority's CFDI schema: its pattern, anchored as XSD patterns are,
// and its length bounds.
struct TipoRfc {
    QRegularExpression patron;
    int minimo = 0;
    // If the schema gave no maxLength this would stay 0, no RFC of normal length would count as
    // accepted, and the minimum count in the test would fail instead of passing on nothing.
    int maximo = 0;
};

// Walks the schema as a stream and picks up the facets found inside the simpleType named t_RFC.
// Returns nothing when the file cannot be opened or no pattern is found, which the caller reports
// with the folder searched.
std::optional<TipoRfc> leeTipoRfc()
{
    QFile f(testsupport::satDir() + QStringLiteral("/cfd/tipoDatos/tdCFDI/tdCFDI.xsd"));
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    QXmlStreamReader xml(&f);
    bool dentro = false;
    TipoRfc t;
    QString patron;
    // atEnd() is also true after a parse error, so broken XML ends the loop and does not hang it.
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const auto a = xml.attributes();
            // name() is the local name without its prefix, so the prefix the schema uses does not
            // matter. Another simpleType sets the flag back to false, which keeps its pattern and
            // lengths out of the result.
            if (xml.name() == QLatin1String("simpleType"))
                dentro = a.value(QLatin1String("name")) == QLatin1String("t_RFC");
            else if (dentro && xml.name() == QLatin1String("pattern"))
                patron = a.value(QLatin1String("value")).toString();
            else if (dentro && xml.name() == QLatin1String("minLength"))
                t.minimo = a.value(QLatin1String("value")).toInt();
            else if (dentro && xml.name() == QLatin1String("maxLength"))
                t.maximo = a.value(QLatin1String("value")).toInt();
        } else if (xml.isEndElement() && xml.name() == QLatin1String("simpleType")) {
            dentro = false;
        }
    }
    if (patron.isEmpty())
        return std::nullopt;
    // Without the anchors a match anywhere in the text would do, and an RFC with extra characters
    // would seem accepted.
    t.patron = QRegularExpression(QRegularExpression::anchoredPattern(patron));
    return t;
}

} // namespace

TEST(LimpiaTexto, cleansBothWays)
{
    for (const auto &c : kLimpia) {
        EXPECT_EQ(shell::LimpiaTexto(u8(c.in)), u8(c.texto)) << c.why;
        EXPECT_EQ(shell::LimpiaTextoXML(u8(c.in)), u8(c.xml)) << c.why;
    }
}

TEST(PliegaTexto, ignoresCaseAndAccents)
{
    struct Caso {
        const char *a;
        const char *b;
        bool iguales;
    };
    // Blanks are not folded: two in a row differ from one. Ñ folds to a plain n, so PEÑA equals
    // pena.
    const Caso casos[] = {
        {"P\xC3\xBA"
         "blico en General",
         "PUBLICO EN GENERAL", true},
        {"p\xC3\xBA"
         "blico en general",
         "PUBLICO EN GENERAL", true},
        {"PEÑA", "pena", true},
        {"G\xC3\xBC"
         "ero",
         "GUERO", true},
        {"PUBLICO EN GENERAL", "PUBLICO GENERAL", false},
        {"PUBLICO  EN GENERAL", "PUBLICO EN GENERAL", false},
    };
    // Compares the two folded forms with each other, which leaves open what the folded text itself
    // looks like.
    for (const auto &c : casos)
        EXPECT_EQ(shell::PliegaTexto(u8(c.a)) == shell::PliegaTexto(u8(c.b)), c.iguales)
            << c.a << " / " << c.b;
}

TEST(SoloNumerosComas, keepsDigitsAndCommas)
{
    struct Case {
        const char *in;
        const char *out;
    };
    // When there is nothing to keep, the text comes back unchanged: "sin cifras" stays whole. The
    // decimal point is dropped, so 1,234.50 becomes 1,23450. Only 0 to 9 count as digits; the half
    // sign and the Arabic-Indic three do not, so that row also comes back as it was.
    const Case cases[] = {
        {"1,234.50 USD", "1,23450"},
        {"sin cifras", "sin cifras"},
        {"", ""},
        {"-12", "12"},
        {",", ","},
        {"\xC2\xbd \xD9\xA3", "\xC2\xbd \xD9\xA3"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(shell::SoloNumerosComas(u8(c.in)), u8(c.out)) << c.in;
}

TEST(DuplicaComillas, doublesEveryApostrophe)
{
    struct Case {
        const char *in;
        const char *out;
    };
    // Doubling looks at each apostrophe by itself, so two become four and a second pass over the
    // same text would double again. Typographic apostrophes and double quotes stay.
    const Case cases[] = {
        {"D'Angelo", "D''Angelo"},
        {"sin comillas", "sin comillas"},
        {"''", "''''"},
        {"", ""},
        {"O\xE2\x80\x99"
         "Brien \"x\"",
         "O\xE2\x80\x99"
         "Brien \"x\""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(shell::DuplicaComillas(u8(c.in)), u8(c.out)) << c.in;
}

TEST(ValidaRFC, refusesMalformedRfc)
{
    for (const auto &c : kRfc)
        EXPECT_EQ(shell::ValidaRFC(u8(c.rfc)), c.invalid) << c.rfc << ": " << c.why;
}

// Whatever the tax authority's own type accepts must pass; the check may accept more (small
// letters, impossible dates, an ampersand in the homoclave), being about form only.
TEST(ValidaRFC, acceptsEveryRfcOfTheTaxAuthoritysType)
{
    const auto tipo = leeTipoRfc();
    ASSERT_TRUE(tipo.has_value()) << "t_RFC not found under " << testsupport::satDir().toStdString();
    ASSERT_TRUE(tipo->patron.isValid()) << tipo->patron.errorString().toStdString();
    // Counts the rows the schema type accepts, so that a type that matched nothing could not let
    // the loop pass unnoticed.
    int aceptadasPorElSat = 0;
    for (const auto &c : kRfc) {
        const QString rfc = u8(c.rfc);
        const bool sat =
            rfc.size() >= tipo->minimo && rfc.size() <= tipo->maximo && tipo->patron.match(rfc).hasMatch();
        // The comparison runs one way only: a row the type refuses is not checked here, since
        // ValidaRFC may accept it.
        if (sat) {
            ++aceptadasPorElSat;
            EXPECT_FALSE(shell::ValidaRFC(rfc)) << c.rfc << " matches t_RFC";
        }
    }
    // The table holds RFCs with Ñ that the type accepts, so the comparison is not vacuous.
    EXPECT_GE(aceptadasPorElSat, 6);
    EXPECT_TRUE(tipo->patron
                    .match(u8("MU\xC3\x91"
                              "A850101AB1"))
                    .hasMatch());
}
