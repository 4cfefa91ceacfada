// The workbook's own XML scanner against libxml2: every document libxml2 takes must give the same
// elements, attributes and text, however the bytes arrive; the documents it refuses are refused,
// and a mutated document never crashes the scanner.
#include "platform/workbook/XmlScan.h"

#include <gtest/gtest.h>

#include <libxml/parser.h>

#include <cstring>
#include <random>

using platform::workbook::detail::XmlAttribute;
using platform::workbook::detail::XmlHandler;
using platform::workbook::detail::XmlScanner;

namespace {

// Events as text: "<name a=v ...", ">name", "'text" (adjacent texts joined).
struct Registro final : XmlHandler {
    std::vector<std::string> eventos;
    void start(const char *name, const XmlAttribute *a, int n) override
    {
        std::string e = std::string("<") + name;
        for (int i = 0; i < n; ++i)
            e += std::string(" ") + a[i].name + "=" + std::string(a[i].value);
        eventos.push_back(e);
    }
    void end(const char *name) override { eventos.push_back(std::string(">") + name); }
    void text(const char *s, size_t len) override
    {
        if (!len)
            return;
        if (!eventos.empty() && eventos.back()[0] == '\'')
            eventos.back().append(s, len);
        else
            eventos.push_back("'" + std::string(s, len));
    }
};

struct Resultado {
    bool bien = false;
    std::vector<std::string> eventos;
};

// The scanner, fed at most `trozo` bytes a read (0: all at once).
Resultado escanea(const std::string &doc, size_t trozo = 0)
{
    Registro r;
    size_t pos = 0;
    XmlScanner s(
        [&](char *out, int len) {
            size_t k = std::min(doc.size() - pos, size_t(len));
            if (trozo)
                k = std::min(k, trozo);
            std::memcpy(out, doc.data() + pos, k);
            pos += k;
            return int(k);
        },
        r);
    const bool bien = s.run() == XmlScanner::Outcome::Complete;
    return {bien, r.eventos};
}

// libxml2's SAX2 reading with the options the workbook used before: no network, no DTD.
Resultado libxml2(const std::string &doc)
{
    struct Ctx {
        Registro r;
        bool dtd = false;
    } ctx;
    xmlSAXHandler sax;
    std::memset(&sax, 0, sizeof sax);
    sax.initialized = XML_SAX2_MAGIC;
    sax.startElementNs = [](void *c, const xmlChar *name, const xmlChar *, const xmlChar *, int,
                            const xmlChar **, int n, int, const xmlChar **a) {
        std::vector<XmlAttribute> at;
        for (int i = 0; i < n; ++i)
            at.push_back({reinterpret_cast<const char *>(a[5 * i]),
                          std::string_view(reinterpret_cast<const char *>(a[5 * i + 3]),
                                           size_t(a[5 * i + 4] - a[5 * i + 3]))});
        static_cast<Ctx *>(c)->r.start(reinterpret_cast<const char *>(name), at.data(), n);
    };
    sax.endElementNs = [](void *c, const xmlChar *name, const xmlChar *, const xmlChar *) {
        static_cast<Ctx *>(c)->r.end(reinterpret_cast<const char *>(name));
    };
    sax.characters = [](void *c, const xmlChar *s, int len) {
        static_cast<Ctx *>(c)->r.text(reinterpret_cast<const char *>(s), size_t(len));
    };
    sax.cdataBlock = sax.characters;
    sax.ignorableWhitespace = sax.characters;
    sax.internalSubset = [](void *c, const xmlChar *, const xmlChar *, const xmlChar *) {
        static_cast<Ctx *>(c)->dtd = true;
    };
    sax.serror = [](void *, xmlErrorPtr) {};
    xmlParserCtxtPtr p = xmlCreatePushParserCtxt(&sax, &ctx, nullptr, 0, nullptr);
    xmlCtxtUseOptions(p, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOCDATA);
    xmlParseChunk(p, doc.data(), int(doc.size()), 1);
    const bool bien = p->wellFormed && p->nsWellFormed && !ctx.dtd;
    if (p->myDoc)
        xmlFreeDoc(p->myDoc);
    xmlFreeParserCtxt(p);
    return {bien, ctx.r.eventos};
}

// Events one per line. XML turns every line end into a line feed, as the scanner does; libxml2
// keeps a carriage return inside a CDATA section, so texts are compared with line ends made one.
std::string unido(const std::vector<std::string> &e)
{
    std::string s;
    for (const auto &x : e) {
        std::string y = x;
        for (size_t i = 0; (i = y.find('\r', i)) != std::string::npos;)
            y.replace(i, i + 1 < y.size() && y[i + 1] == '\n' ? 2 : 1, "\n");
        s += y + "\n";
    }
    return s;
}

const std::string kHoja =
    "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
    "<!-- hoja -->\n<x:worksheet xmlns:x=\"urn:a\" xmlns:r=\"urn:r\"><sheetData>"
    "<row r=\"1\" spans='1:3'><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" x:t=\"inlineStr\"><is><t>a &amp; b "
    "&lt;c&gt; &#233;&#x1F600; &quot;q&apos;</t></is></c></row>\r\n"
    "<row r=\"2\"><c r=\"A2\" s=\"a&#10;b\tc\r\nd\"><v>1.5</v></c><c r=\"B2\" t=\"str\"><v><![CDATA[<cdata> "
    "& ]]]></v></c>"
    "<?pi algo?><c r=\"C2\"/><c r = 'D2' ></c ></row>\r\n"
    "<row r=\"3\"><c r=\"A3\" t=\"inlineStr\"><is><t xml:space=\"preserve\">  línea\r\notra\rfin  "
    "</t></is></c></row>"
    "</sheetData><x:empty/></x:worksheet>\n<!-- fin -->\n";

TEST(XmlScan, readsWhatLibxml2ReadsInAnyChunking)
{
    const std::string docs[] = {
        kHoja,
        "<a/>",
        "<a></a>",
        "<?xml version='1.0'?><a b='1' c=\"2\">x</a>",
        "<a>&#x41;&#66;<!----><b/>t</a>  \n",
        "<a\n  b\t=\r\n'v'\n/>",
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><a>ñandú</a>",
    };
    for (const auto &doc : docs) {
        const Resultado referencia = libxml2(doc);
        ASSERT_TRUE(referencia.bien) << doc;
        for (const size_t trozo : {size_t(0), size_t(1), size_t(2), size_t(3), size_t(7), size_t(64)}) {
            const Resultado r = escanea(doc, trozo);
            EXPECT_TRUE(r.bien) << "chunk " << trozo << ": " << doc;
            EXPECT_EQ(unido(r.eventos), unido(referencia.eventos)) << "chunk " << trozo << ": " << doc;
        }
    }
}

TEST(XmlScan, refusesWhatIsNotWellFormed)
{
    const char *malos[] = {
        "",
        "   ",
        "<a>",
        "<a></b>",
        "<a><b></a></b>",
        "<a/><b/>",
        "<a/>texto",
        "texto<a/>",
        "<a>&nada;</a>",
        "<a>&amp</a>",
        "<a>&#0;</a>",
        "<a>&#xD800;</a>",
        "<a>&#x110000;</a>",
        "<a>&#99999999999999999999;</a>",
        "<a b=1/>",
        "<a b='1' b='2'/>",
        "<a b='<'/>",
        "<a b='1'c='2'/>",
        "<a b/>",
        "< a/>",
        "<1a/>",
        "<a><!-- a -- b --></a>",
        "<a>]]></a>",
        "<![CDATA[x]]><a/>",
        "<a/><?xml version='1.0'?>",
        "<!DOCTYPE a [<!ENTITY e 'x'>]><a>&e;</a>",
        "<a b='1",
        "<a><!-- sin fin",
    };
    for (const char *doc : malos) {
        EXPECT_FALSE(libxml2(doc).bien) << "libxml2 takes " << doc;
        for (const size_t trozo : {size_t(0), size_t(1), size_t(5)})
            EXPECT_FALSE(escanea(doc, trozo).bien) << "chunk " << trozo << ": " << doc;
    }
}

TEST(XmlScan, aDeclaredEncodingOtherThanUtf8GoesToLibxml2)
{
    struct Caso {
        std::string cabeza;
        bool nuestro;
    };
    const Caso casos[] = {
        {"<a/>", true},
        {"\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?><a/>", true},
        {"<?xml version='1.0' encoding='utf8'?><a/>", true},
        {"<?xml version=\"1.0\"?><a/>", true},
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a/>", false},
        {"<?xml version=\"1.0\" encoding=\"UTF-16\"?><a/>", false},
        {std::string("\xFF\xFE<\0a\0/\0>\0", 10), false},
        {std::string("<\0a\0/\0>\0", 8), false},
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"", false}, // a declaration cut short
    };
    for (const auto &c : casos)
        EXPECT_EQ(XmlScanner::reads(c.cabeza), c.nuestro) << c.cabeza;
}

// Random edits of a sheet with the characters that matter to XML: whenever libxml2 still takes
// the document, the scanner must give the same events; otherwise it may refuse it, but must not
// fail in any other way (the sanitizer build runs this too).
TEST(XmlScan, mutatedSheetsAgreeWithLibxml2WheneverItTakesThem)
{
    const std::string alfabeto = "<>&;\"'/=!?-[]# \r\n\tax0:";
    std::mt19937 azar(20261214);
    int tomados = 0;
    for (int i = 0; i < 20000; ++i) {
        std::string doc = kHoja;
        const int cambios = 1 + int(azar() % 3);
        for (int k = 0; k < cambios; ++k) {
            const size_t at = azar() % (doc.size() + 1);
            const char c = alfabeto[azar() % alfabeto.size()];
            switch (azar() % 3) {
            case 0: doc.insert(doc.begin() + long(at), c); break;
            case 1:
                if (at < doc.size())
                    doc.erase(at, 1);
                break;
            default:
                if (at < doc.size())
                    doc[at] = c;
            }
        }
        const Resultado referencia = libxml2(doc);
        const Resultado r = escanea(doc, 1 + azar() % 9);
        if (!referencia.bien || !XmlScanner::reads(doc))
            continue; // libxml2 reads a part that declares another encoding
        ++tomados;
        ASSERT_TRUE(r.bien) << doc;
        ASSERT_EQ(unido(r.eventos), unido(referencia.eventos)) << doc;
    }
    EXPECT_GT(tomados, 2000) << "too few edits left the document well formed to compare";
}

} // namespace
