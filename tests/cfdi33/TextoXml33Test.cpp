// The escaper and the two cleaners of the 3.3 writers.

#include "cfdi33/TextoXml33.h"
#include "support/Literales.h"

#include <gtest/gtest.h>

namespace {

using testsupport::t;

// One row of input, expected output and the reason printed on failure, used for EscapaXML33 and
// NormalizaValorXML. DepuraTextoXML also takes a mode, so its test declares a row type of its own.
struct Caso {
    const char *entrada, *salida, *por;
};

TEST(EscapaXML33, escapesTheFiveReservedCharactersOnceEachCall)
{
    // With the ampersand replaced last, "<" would first become "&lt;" and then "&amp;lt;". The
    // third row shows that same result is right when the entity was already in the input.
    const Caso casos[] = {
        {"A&B<C>", "A&amp;B&lt;C&gt;", "ampersand first, then the angle brackets"},
        {"\"O'Hara\"", "&quot;O&apos;Hara&quot;", "both quotes"},
        {"&lt;", "&amp;lt;", "not idempotent: an entity is escaped again"},
        {"", "", "empty text"},
        {"Ñandú", "Ñandú", "letters stay as they are"},
    };
    for (const auto &c : casos)
        EXPECT_EQ(cfdi::EscapaXML33(t(c.entrada)), t(c.salida)) << c.por;
}

TEST(DepuraTextoXML, modeTwoOnlyDropsTheByteOrderMarkOtherModesEscapeToo)
{
    // The mark appears as three characters, U+00EF U+00BB U+00BF. Mode 2 keeps the tab and the
    // markup; modes 0 and 1 share the other branch.
    const struct {
        int modo;
        const char *entrada, *salida, *por;
    } casos[] = {
        {2, "\u00EF\u00BB\u00BF<a>&'\t", "<a>&'\t", "mode 2: the mark read as single-byte text only"},
        {2, "x\u00EF\u00BB\u00BFy", "xy", "mode 2: the mark anywhere"},
        {1, "\u00EF\u00BB\u00BF<a b='1'>\"&\"</a>", "&lt;a b=&apos;1&apos;&gt;\"&amp;\"&lt;/a&gt;",
         "other modes: & > < ' escaped, the double quote kept, the mark removed"},
        {0, "a\tb\t", "ab", "other modes: tabs removed"},
    };
    for (const auto &c : casos)
        EXPECT_EQ(cfdi::DepuraTextoXML(t(c.entrada), c.modo), t(c.salida)) << c.por;
}

TEST(NormalizaValorXML, cleansTheReceiversRfcWithoutASecondTrim)
{
    // Trimming comes before the removals and stops at a tab: "a   \t" keeps its blanks, loses the
    // tab and collapses to "a ". Plain apostrophes are removed, yet those made from curly or acute
    // marks survive, so that replacement must not come before the removal.
    const Caso casos[] = {
        {"  ure180429tm6  ", "ure180429tm6", "outer blanks trimmed"},
        {"A\r\nB\tC\vD\bE`F'G\u00F8H", "ABCDEFGH",
         "control characters, grave accent, apostrophe and ø removed"},
        {"O\u2019Hara", "O''Hara", "right single quotation mark becomes two apostrophes"},
        {"O\u00B4Hara", "O''Hara", "acute accent becomes two apostrophes"},
        {"\u201CA\u201D", "\"A\"", "curly double quotes become plain ones"},
        {"a   b", "a b", "runs of blanks collapse"},
        {"a   \t", "a ", "a run at the end stays as one blank"},
        {"\t a", " a", "no second trim after a removed tab"},
        {"", "", "empty text"},
    };
    for (const auto &c : casos)
        EXPECT_EQ(cfdi::NormalizaValorXML(t(c.entrada)), t(c.salida)) << c.por;
}

} // namespace
