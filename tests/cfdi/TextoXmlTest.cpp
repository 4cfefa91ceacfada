// The small text services of the XML writers: escaping, the UTF-8 rewrite, the written forms of
// values, and the element-tree writer and fragment reader they rest on.

#include "cfdi/TextoXml.h"
#include "cfdi/Formato40.h"
#include "platform/xml/XmlWriter.h"
#include "support/Literales.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using platform::Decimal;

namespace {

using testsupport::t;

// Escaping is not idempotent: an ampersand that already starts an entity is escaped again, so
// callers must pass raw text and do it once. Blanks and accented letters pass through unchanged.
TEST(EscapaXML40, escapesTheFivePredefinedEntitiesOnly)
{
    const struct {
        const char *entrada, *salida;
    } casos[] = {
        {"A&B<C>", "A&amp;B&lt;C&gt;"},
        {"\"O'Hara\"", "&quot;O&apos;Hara&quot;"},
        {"ya &amp; escapado", "ya &amp;amp; escapado"},
        {" Ñandú 12 ", " Ñandú 12 "},
    };
    for (const auto &c : casos)
        EXPECT_EQ(cfdi::EscapaXML40(t(c.entrada), 1), t(c.salida)) << c.entrada;
}

// On success the destination is replaced and the source is deleted; both are part of what the
// function promises here.
TEST(GuardaUTF8, rewritesWindows1252AsUtf8WithCrLfLines)
{
    // Where the text after the byte order mark begins with the letter a, the literal is split,
    // since a is a hex digit and would extend the escape. In the third row the lone CR becomes
    // CRLF, while the lone LF stays as content of its line. An empty source gives the mark alone,
    // with no line break.
    const struct {
        const char *por;
        QByteArray origen;
        QByteArray destino;
    } casos[] = {
        {"ñ in Windows-1252", QByteArray("\xF1"), QByteArray("\xEF\xBB\xBF\xC3\xB1\r\n")},
        {"last line without a break", QByteArray("a\r\nb"),
         QByteArray("\xEF\xBB\xBF"
                    "a\r\nb\r\n")},
        {"a lone CR ends a line, a lone LF does not", QByteArray("a\rb\nc\r\n"),
         QByteArray("\xEF\xBB\xBF"
                    "a\r\nb\nc\r\n")},
        {"the euro sign of the code page", QByteArray("\x80"), QByteArray("\xEF\xBB\xBF\xE2\x82\xAC\r\n")},
        {"empty file", QByteArray(), QByteArray("\xEF\xBB\xBF")},
    };
    QTemporaryDir dir;
    for (const auto &c : casos) {
        SCOPED_TRACE(c.por);
        const QString origen = dir.filePath(QStringLiteral("A25Temp.xml"));
        const QString destino = dir.filePath(QStringLiteral("A25.xml"));
        {
            QFile f(origen);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.origen);
            // The old content is 16 bytes, longer than each expected result (the longest is 11),
            // so overwriting without truncating would leave a visible tail.
            QFile viejo(destino);
            ASSERT_TRUE(viejo.open(QIODevice::WriteOnly));
            viejo.write("archivo anterior");
        }
        ASSERT_TRUE(cfdi::GuardaUTF8(origen, destino).ok());
        QFile f(destino);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // Compared in hex, so a failure shows the exact bytes, including marks and line ends.
        EXPECT_EQ(f.readAll().toHex().toStdString(), c.destino.toHex().toStdString());
        EXPECT_FALSE(QFile::exists(origen));
    }
    const auto falta = cfdi::GuardaUTF8(dir.filePath(QStringLiteral("no-existe.xml")),
                                        dir.filePath(QStringLiteral("x.xml")));
    ASSERT_FALSE(falta.ok());
    // A missing source must not leave an empty destination behind.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("x.xml"))));
}

TEST(Formato40, writesValuesAsTheMasksSay)
{
    EXPECT_EQ(cfdi::formato::mascaraImporte(2), t("#################0.00"));
    EXPECT_EQ(cfdi::formato::mascaraImporte(0), t("#################0"));
    // A negative count of decimals is treated as zero, and with zero the mask has no decimal
    // point.
    EXPECT_EQ(cfdi::formato::mascaraImporte(-3), t("#################0"));
    EXPECT_EQ(cfdi::formato::mascaraImporte(6), t("#################0.000000"));

    // Codes are trimmed and padded with zeros to three places: " 02 " becomes 002. Longer ones are
    // not cut, and the empty code stays empty rather than turning into 000.
    const struct {
        const char *entrada, *salida;
    } codigos[] = {{"2", "002"}, {"002", "002"}, {" 02 ", "002"}, {"1234", "1234"}, {"IVA", "IVA"}, {"", ""}};
    for (const auto &c : codigos)
        EXPECT_EQ(cfdi::formato::codigoImpuesto(t(c.entrada)), t(c.salida)) << c.entrada;

    // Values are parsed from text, not from double literals, which could not hold 1.127 exactly.
    // value() requires that the text parses.
    const auto d = [](const char *s) { return Decimal::parse(QString::fromLatin1(s)).value(); };
    EXPECT_EQ(cfdi::formato::tasa(d("0.16")), t("0.160000"));
    EXPECT_EQ(cfdi::formato::importeConcepto(d("1")), t("1.000000"));
    EXPECT_EQ(cfdi::formato::importeLocal(d("1.127")), t("1.13"));
    EXPECT_EQ(cfdi::formato::importeLocal(d("1.125")), t("1.13")) << "halfway rounds away from zero";
    EXPECT_EQ(d("1234.5").format(cfdi::formato::mascaraImporte(2)), t("1234.50"));
    // With no decimals 1234.5 is a halfway case too, and goes up to 1235.
    EXPECT_EQ(d("1234.5").format(cfdi::formato::mascaraImporte(0)), t("1235"));

    // Each run of blanks, tabs and line breaks becomes one blank, and those at the ends disappear.
    EXPECT_EQ(cfdi::formato::normalizaEspacios(t("  a \t b\r\n\nc  ")), t("a b c"));
    EXPECT_EQ(cfdi::formato::normalizaEspacios(t("\u00A0x")), t("\u00A0x")) << "only XML blanks count";
    EXPECT_EQ(cfdi::formato::normalizaEspacios(t("   ")), QString());
}

TEST(XmlWriter, refusesWhatWouldMakeAMalformedFile)
{
    using platform::xml::Element;
    Element bueno(t("a:Raiz"));
    bueno.attribute(t("xmlns:a"), t("urn:a")).attribute(t("Valor"), t("x\ty\"<&>"));
    bueno.child(t("a:Hijo")).text = t("texto & más");
    auto escrito = platform::xml::write(bueno, {false, false, false});
    ASSERT_TRUE(escrito.ok());
    // The tab in the attribute is written as a character reference because an XML parser would
    // turn a literal one into a blank. With the three options off the elements follow on one line,
    // closed by a single line break.
    EXPECT_EQ(QString::fromUtf8(*escrito).toStdString(),
              std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><a:Raiz xmlns:a=\"urn:a\" "
                          "Valor=\"x&#9;y&quot;&lt;&amp;&gt;\">"
                          "<a:Hijo>texto &amp; más</a:Hijo></a:Raiz>\n"));

    // None of these can be rescued by escaping: XML 1.0 forbids U+0001 even as a reference, and a
    // lone surrogate has no valid UTF-8 form. The writer must therefore return an error instead of
    // bytes.
    const struct {
        const char *por;
        Element e;
    } malos[] = {
        {"control character in a value", Element(t("R")).attribute(t("A"), t("x\u0001y"))},
        {"lone surrogate", Element(t("R")).attribute(t("A"), QString(QChar(0xD800)))},
        {"attribute name with a blank", Element(t("R")).attribute(t("A B"), t("x"))},
        {"empty element name", Element(QString())},
    };
    for (const auto &m : malos) {
        auto r = platform::xml::write(m.e);
        EXPECT_FALSE(r.ok()) << m.por;
    }
}

TEST(XmlWriter, readsAStoredFragmentWithThePrefixesOfItsDocument)
{
    // The fragment uses xsi without declaring it, as its document does that; the reader gets such
    // outer declarations through this list.
    const QList<platform::xml::Attribute> xsi{
        {t("xmlns:xsi"), t("http://www.w3.org/2001/XMLSchema-instance")}};
    auto bien = platform::xml::parseFragment(t("\t<p:a xmlns:p=\"urn:p\" xsi:schemaLocation=\"urn:p "
                                               "p.xsd\">\n\t\t<p:b n = \"1\"> dos  </p:b>\n\t</p:a>\n"),
                                             xsi);
    ASSERT_TRUE(bien.ok()) << bien.error().text().toStdString();
    // The white space around the top element does not count as text, nor does the layout between
    // p:a and p:b.
    ASSERT_EQ(bien->size(), 1);
    const auto &a = bien->first();
    EXPECT_EQ(a.name, t("p:a"));
    EXPECT_EQ(a.attributeValue(t("xmlns:p")), t("urn:p"));
    EXPECT_EQ(a.attributeValue(t("xsi:schemaLocation")), t("urn:p p.xsd"));
    ASSERT_EQ(a.children.size(), 1u);
    EXPECT_EQ(a.children.front().text, t(" dos  ")) << "text is kept as it is";
    EXPECT_EQ(a.children.front().attributeValue(t("n")), t("1"));

    // Some of these are refused although a plain XML parser could accept them: text beside child
    // elements, and a DTD with its entity. The undeclared prefix shows that the list passed in
    // adds xsi and does not switch the namespace check off.
    const struct {
        const char *por, *texto;
    } malos[] = {
        {"unescaped ampersand", "<p:a xmlns:p=\"urn:p\">A & B</p:a>"},
        {"undeclared prefix", "<q:a/>"},
        {"unclosed element", "<a><b></a>"},
        {"text beside elements", "<a>x<b/></a>"},
        {"text outside elements", "x<a/>"},
        {"entity declaration", "<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>"},
    };
    for (const auto &m : malos)
        EXPECT_FALSE(platform::xml::parseFragment(t(m.texto), xsi).ok()) << m.por;
}

} // namespace
