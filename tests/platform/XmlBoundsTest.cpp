/*
 * Checks that the readers of outside XML refuse text past fixed limits on depth, attributes,
 * elements and size, or text with a DTD, and that documents just inside the limits still pass.
 * Small generators build the large texts, and one test crosses a table of such texts with a table
 * of readers reduced to yes or no. Other tests feed UTF-16 bytes, compare the wording of refusals,
 * and hold the writer to the same depth as the readers, so that a tree the program writes can be
 * read back.
 */
#include "platform/net/SoapAnswer.h"
#include "platform/xml/Bounds.h"
#include "platform/xml/XmlWriter.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The root counts as a level: nested(2) gives <a><a></a></a>, so nested(256) is the deepest text
// accepted and nested(257) the first refused.
QByteArray nested(int levels)
{
    QByteArray open, close;
    open.reserve(levels * 3);
    for (int i = 0; i < levels; ++i) {
        open += "<a>";
        close += "</a>";
    }
    return open + close;
}

// The names run a0, a1, a2 and so on without repeats, so a refusal comes from the number of
// attributes and not from a duplicate name.
QByteArray manyAttributes(int n)
{
    QByteArray s = "<r";
    for (int i = 0; i < n; ++i)
        s += " a" + QByteArray::number(i) + "=\"v\"";
    return s + "/>";
}

// The root comes on top of n, so manyElements(300000) holds 300,001 elements.
QByteArray manyElements(int n)
{
    QByteArray s = "<r>";
    // Four bytes for each <e/> and seven for the root's two tags, rounded up to eight.
    s.reserve(n * 4 + 8);
    for (int i = 0; i < n; ++i)
        s += "<e/>";
    return s + "</r>";
}

struct Hostile {
    const char *why;
    QByteArray text;
};

// Each of these must end in an error, quickly, in every reader of outside XML.
std::vector<Hostile> hostileInputs()
{
    // The depth and attribute cases come in pairs, one far past the limit and one a single step
    // past it. The size case is 16777216 + 10 spaces plus 7 bytes of tags, 16777233 bytes.
    return {
        {"50,000 levels deep", nested(50000)},
        {"257 levels deep", nested(257)},
        {"40,000 attributes on one element", manyAttributes(40000)},
        {"513 attributes on one element", manyAttributes(513)},
        {"300,000 empty elements", manyElements(300000)},
        {"a DTD with an entity", "<!DOCTYPE r [<!ENTITY x \"y\">]><r>&x;</r>"},
        {"an external entity", "<!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><r>&x;</r>"},
        {"a DTD hidden after a comment", "<!-- c --><!DOCTYPE r><r/>"},
        {"truncated inside a tag", "<r><e a=\"1\""},
        {"truncated inside an element", "<r><e>text"},
        {"an attribute twice", "<r a=\"1\" a=\"2\"/>"},
        {"more than 16 MB", QByteArray(16 * 1024 * 1024 + 10, ' ').prepend("<r>").append("</r>")},
    };
}

struct Reader {
    const char *name;
    std::function<bool(const QByteArray &)> accepts;
};

std::vector<Reader> readers()
{
    return {
        {"provider answer", [](const QByteArray &t) { return platform::net::SoapAnswer::parse(t).ok(); }},
        {"document from bytes", [](const QByteArray &t) { return platform::xml::parseDocument(t).ok(); }},
        {"document from text",
         [](const QByteArray &t) { return platform::xml::parseDocument(QString::fromUtf8(t)).ok(); }},
        {"fragment",
         [](const QByteArray &t) { return platform::xml::parseFragment(QString::fromUtf8(t)).ok(); }},
        {"root of a file", [](const QByteArray &t) { return platform::xml::readRoot(t).ok(); }},
    };
}

} // namespace

TEST(XmlBounds, everyReaderRefusesHostileInput)
{
    // Built once and reused for each reader, since the table holds a text of more than 16 MB.
    const auto inputs = hostileInputs();
    for (const auto &reader : readers()) {
        for (const auto &in : inputs) {
            // The root-only reader stops at the first tag, so a broken end is not its business.
            if (QByteArray(reader.name) == "root of a file" && QByteArray(in.why).startsWith("truncated"))
                continue;
            EXPECT_FALSE(reader.accepts(in.text)) << reader.name << ": " << in.why;
        }
    }
}

TEST(XmlBounds, realDocumentsStayWithinTheBounds)
{
    // Angle brackets stand inside the CDATA section, the processing instruction and the attribute
    // values. A scan that took them for tags would count wrong depths or elements here.
    QByteArray stamped =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!-- a comment -->"
        "<cfdi:Comprobante xmlns:cfdi=\"http://www.sat.gob.mx/cfd/4\" Serie=\"A\" Folio=\"7\">"
        "<cfdi:Nota><![CDATA[<not> a tag]]></cfdi:Nota><?pi <x>?>";
    for (int i = 0; i < 5000; ++i)
        stamped +=
            "<cfdi:Concepto Importe=\"1.00\" Descripcion=\"a &gt; b / c\"><cfdi:Impuestos/></cfdi:Concepto>";
    stamped += "</cfdi:Comprobante>";
    const struct {
        const char *why;
        QByteArray text;
    } cases[] = {
        {"a document of 10,000 elements with comment, CDATA and PI", stamped},
        {"256 levels deep", nested(256)},
        {"512 attributes", manyAttributes(512)},
        {"quotes and equal signs inside values", "<r a='x=\"y\"' b=\"p='q'>\"/>"},
    };
    // The bytes and the decoded text go through separate overloads, and both must find nothing to
    // refuse.
    for (const auto &c : cases) {
        EXPECT_FALSE(platform::xml::boundsViolation(c.text).has_value()) << c.why;
        EXPECT_FALSE(platform::xml::boundsViolation(QString::fromUtf8(c.text)).has_value()) << c.why;
    }
    auto root = platform::xml::parseDocument(stamped);
    ASSERT_TRUE(root.ok()) << root.error().text().toStdString();
    // One Nota and 5000 Concepto elements; the processing instruction between them adds no child.
    EXPECT_EQ(root->children.size(), 5001u);
    auto head = platform::xml::readRoot(stamped);
    ASSERT_TRUE(head.ok());
    EXPECT_EQ(head->attributeValue(QStringLiteral("Folio")), QStringLiteral("7"));
}

TEST(XmlBounds, utf16TextIsScannedAsText)
{
    const QString deep = QString::fromLatin1(nested(300));
    // The two bytes are the little-endian byte order mark. The text after it is copied in the
    // machine's own order, two bytes a character, so the mark fits a little-endian machine.
    QByteArray utf16("\xFF\xFE", 2);
    utf16 += QByteArray(reinterpret_cast<const char *>(deep.utf16()), deep.size() * 2);
    EXPECT_TRUE(platform::xml::boundsViolation(utf16).has_value());
    EXPECT_FALSE(platform::xml::parseDocument(utf16).ok());
}

TEST(XmlBounds, writerRefusesTreesDeeperThanTheReadersAccept)
{
    // The loop starts at 1 because the root is already the first level; e moves down to the child
    // just added, so deepTree(256) is exactly as deep as the limit.
    const auto deepTree = [](int levels) {
        platform::xml::Element root(QStringLiteral("a"));
        platform::xml::Element *e = &root;
        for (int i = 1; i < levels; ++i)
            e = &e->child(QStringLiteral("a"));
        return root;
    };
    EXPECT_TRUE(platform::xml::write(deepTree(256)).ok());
    // Built in code, not read: 20,000 levels would once write hundreds of MB of indentation.
    const auto written = platform::xml::write(deepTree(20000));
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.error().kind, platform::ErrorKind::Validation);
}

// The detail says what the refused text did, as a sentence, and a text too long gives its size.
TEST(XmlBounds, refusalsSayWhatTheTextDid)
{
    // 16777216 + 7 spaces plus 7 bytes of tags make the 16777230 bytes that the expected message
    // quotes.
    const QByteArray largo = QByteArray(16 * 1024 * 1024 + 7, ' ').prepend("<r>").append("</r>");
    const struct {
        const char *why;
        QByteArray text;
        const char *respuesta; // the provider answer's detail
        const char *fragmento; // the fragment's detail
    } casos[] = {
        {"513 attributes", manyAttributes(513), "la respuesta tiene un elemento con más de 512 atributos",
         "el fragmento tiene un elemento con más de 512 atributos"},
        {"257 levels", nested(257), "la respuesta tiene más de 256 niveles de anidamiento",
         "el fragmento tiene más de 256 niveles de anidamiento"},
        {"200,001 elements", manyElements(200001), "la respuesta tiene más de 200000 elementos",
         "el fragmento tiene más de 200000 elementos"},
        {"16 MB and 14 bytes", largo, "la respuesta mide 16777230 bytes, más de los 16777216 admitidos",
         nullptr},
        {"a DTD", "<!DOCTYPE r><r/>", "la respuesta declara un DTD", "el fragmento declara un DTD"},
    };
    for (const auto &c : casos) {
        const auto r = platform::net::SoapAnswer::parse(c.text);
        ASSERT_FALSE(r.ok()) << c.why;
        EXPECT_EQ(r.error().detail.toStdString(), c.respuesta) << c.why;
        // A null fragment text means the case checks the provider answer alone.
        if (!c.fragmento)
            continue;
        const auto f = platform::xml::parseFragment(QString::fromUtf8(c.text));
        ASSERT_FALSE(f.ok()) << c.why;
        EXPECT_EQ(f.error().detail.toStdString(), c.fragmento) << c.why;
    }
}
