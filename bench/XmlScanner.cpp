// What the workbook reader's own XML scanner saves over libxml2 on the parts of a full-size catalog
// template (the sheets and the shared strings, about 300,000 rows): each part already inflated, read
// by the scanner and by libxml2's xmlTextReader in turn, then by the scanner and libxml2's SAX2 push
// parser (what reads the parts the scanner does not), every parser handing the same work on: each
// cell's reference, type and style looked up, each text's bytes counted. `razon` is the scanner's
// time over libxml2's; below 1 the scanner is faster.

#include "Compartido.h"
#include "Referencia.h"
#include "masterdata/CatalogoPlantilla.h"
#include "platform/workbook/XmlScan.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <libxml/parser.h>
#include <libxml/xmlreader.h>
#include <minizip/unzip.h>

#include <cstring>
#include <string>
#include <vector>

using platform::workbook::detail::XmlAttribute;
using platform::workbook::detail::XmlHandler;
using platform::workbook::detail::XmlScanner;

namespace {

// The XML parts of the template that hold its rows, inflated.
struct Partes {
    // Left empty when the template cannot be written or its archive opened; `compara` takes that
    // as the sign that the set-up failed.
    std::vector<std::string> xml;
    size_t bytes = 0;

    Partes()
    {
        QTemporaryDir dir;
        const QString ruta = dir.filePath(QStringLiteral("PlantillaCatalogos.xlsx"));
        if (!testwb::writeXlsx(ruta, catalogotest::plantilla(catalogotest::tamanosCompletos())))
            return;
        unzFile z = unzOpen64(QFile::encodeName(ruta).constData());
        if (!z)
            return;
        for (int rc = unzGoToFirstFile(z); rc == UNZ_OK; rc = unzGoToNextFile(z)) {
            // The buffer is zeroed and its last byte held back from minizip, which does not
            // terminate a name that fills the space it is given.
            char nombre[512] = {};
            unz_file_info64 info;
            if (unzGetCurrentFileInfo64(z, &info, nombre, sizeof nombre - 1, nullptr, 0, nullptr, 0) !=
                UNZ_OK)
                break;
            const std::string_view n(nombre);
            // The order of the tests matters: an entry is opened only once its name matches. The
            // prefix takes in `xl/worksheets/sheet1.xml` but not the relationships under
            // `xl/worksheets/_rels/`.
            if (!(n.starts_with("xl/worksheets/sheet") || n == "xl/sharedStrings.xml") ||
                unzOpenCurrentFile(z) != UNZ_OK)
                continue;
            // The buffer has the size the archive declares, so one read must fill it; a shorter
            // count or a negative error code leaves the part out of both the list and `bytes`.
            std::string s(size_t(info.uncompressed_size), '\0');
            const int leidos = unzReadCurrentFile(z, s.data(), unsigned(s.size()));
            unzCloseCurrentFile(z);
            if (leidos == int(s.size())) {
                bytes += s.size();
                xml.push_back(std::move(s));
            }
        }
        unzClose(z);
    }
};

const Partes &partes()
{
    // Built on the first call and shared by both benchmarks, so the template is written and
    // inflated once. `compara` calls this ahead of its rounds, which keeps that cost out of the
    // times.
    static const Partes p;
    return p;
}

// The work a sheet's reader does per element and text, the same for every parser.
struct Trabajo {
    // `atributos` adds up the lengths of the values, not their number: a cell with r="B12", t="s"
    // and s="4" adds 3 + 1 + 1 = 5.
    size_t celdas = 0, atributos = 0, texto = 0;

    void elemento(const char *nombre, const auto &atributo)
    {
        if (std::strcmp(nombre, "c") != 0)
            return;
        ++celdas;
        for (const char *a : {"r", "t", "s"})
            atributos += atributo(a).size();
    }
};

class Contador : public XmlHandler {
public:
    Trabajo t;
    void start(const char *name, const XmlAttribute *attributes, int count) override
    {
        t.elemento(name, [&](const char *a) { return XmlHandler::attribute(attributes, count, a); });
    }
    void end(const char *) override {}
    void text(const char *, size_t len) override { t.texto += len; }
};

constexpr size_t kTrozo = size_t(1) << 18; // what the workbook reader inflates at a time

bool conEscaner(const std::string &xml, Trabajo &t)
{
    Contador c;
    size_t servido = 0;
    XmlScanner s(
        [&](char *out, int len) {
            // Serves no more than the scanner asks for, one chunk, or what is left. If it asks for
            // at least a chunk each time, 600,000 bytes go out as 262,144, 262,144 and 75,712;
            // after that the count is 0, the end of the input.
            const size_t k = std::min({size_t(len), kTrozo, xml.size() - servido});
            std::memcpy(out, xml.data() + servido, k);
            servido += k;
            return int(k);
        },
        c);
    const bool bien = s.run() == XmlScanner::Outcome::Complete;
    t = c.t;
    return bien;
}

// NOCDATA makes CDATA sections arrive as plain text. The reader would otherwise give them a node
// type that the switch in `conLector` does not count.
constexpr int kOpciones = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOCDATA;

bool conLector(const std::string &xml, Trabajo &t)
{
    xmlTextReaderPtr r =
        xmlReaderForMemory(xml.data(), int(xml.size()), nullptr, nullptr, kOpciones | XML_PARSE_COMPACT);
    if (!r)
        return false;
    int rc;
    // A read gives 1 for a node, 0 at the end of the document and a negative code on an error, so
    // `rc` outlives the loop to tell the last two apart.
    while ((rc = xmlTextReaderRead(r)) == 1) {
        switch (xmlTextReaderNodeType(r)) {
        case XML_READER_TYPE_ELEMENT: {
            const char *nombre = reinterpret_cast<const char *>(xmlTextReaderConstLocalName(r));
            // Walks the element's attributes afresh for each name asked. The view takes its length
            // when it is assigned, before the cursor moves on, and stays empty when the attribute
            // is absent, which adds 0.
            t.elemento(nombre, [r](const char *a) {
                std::string_view v;
                if (xmlTextReaderMoveToFirstAttribute(r) == 1) {
                    do {
                        if (std::strcmp(reinterpret_cast<const char *>(xmlTextReaderConstLocalName(r)), a) ==
                            0)
                            v = reinterpret_cast<const char *>(xmlTextReaderConstValue(r));
                    } while (xmlTextReaderMoveToNextAttribute(r) == 1);
                    // The cursor goes back to the element so that the next lookup and the next
                    // read start from it, not from an attribute.
                    xmlTextReaderMoveToElement(r);
                }
                return v;
            });
            break;
        }
        case XML_READER_TYPE_TEXT:
        // The reader gives text made only of blanks a type of its own; it is counted too because
        // `compara` asks for equal byte totals.
        case XML_READER_TYPE_SIGNIFICANT_WHITESPACE:
            t.texto += std::strlen(reinterpret_cast<const char *>(xmlTextReaderConstValue(r)));
            break;
        default: break;
        }
    }
    xmlFreeTextReader(r);
    return rc == 0;
}

struct Sax {
    Trabajo t;
    // Kept between elements: clearing it retains its capacity, so most elements need no
    // allocation.
    std::vector<XmlAttribute> atributos;
};

bool conSax(const std::string &xml, Trabajo &t)
{
    xmlSAXHandler sax;
    std::memset(&sax, 0, sizeof sax);
    // Without this mark libxml2 takes the handler for a SAX1 one and does not call
    // `startElementNs`, so no cell would be counted. The callbacks left null are skipped, and no
    // tree is built.
    sax.initialized = XML_SAX2_MAGIC;
    sax.startElementNs = [](void *ctx, const xmlChar *name, const xmlChar *, const xmlChar *, int,
                            const xmlChar **, int n, int, const xmlChar **attributes) {
        auto &s = *static_cast<Sax *>(ctx);
        s.atributos.clear();
        for (int i = 0; i < n; ++i) {
            // SAX2 passes five pointers per attribute: local name, prefix, namespace, start of the
            // value and its end. The value is not zero-terminated, so its length is the difference
            // of the last two.
            const xmlChar **a = attributes + 5 * i;
            s.atributos.push_back(
                {reinterpret_cast<const char *>(a[0]),
                 std::string_view(reinterpret_cast<const char *>(a[3]), size_t(a[4] - a[3]))});
        }
        s.t.elemento(reinterpret_cast<const char *>(name),
                     [&](const char *a) { return XmlHandler::attribute(s.atributos.data(), n, a); });
    };
    // One text may come in several calls, for instance when a chunk ends inside it; adding up
    // lengths gives the same total however it is split.
    sax.characters = [](void *ctx, const xmlChar *, int len) {
        static_cast<Sax *>(ctx)->t.texto += size_t(len);
    };
    Sax s;
    xmlParserCtxtPtr ctxt = xmlCreatePushParserCtxt(&sax, &s, nullptr, 0, nullptr);
    if (!ctxt)
        return false;
    xmlCtxtUseOptions(ctxt, kOpciones);
    for (size_t at = 0; at < xml.size(); at += kTrozo)
        xmlParseChunk(ctxt, xml.data() + at, int(std::min(kTrozo, xml.size() - at)), 0);
    // The empty last call tells the parser that the input is over, so an element still open counts
    // as an error. The verdict on all the chunks is then read from `wellFormed`.
    xmlParseChunk(ctxt, nullptr, 0, 1);
    const bool bien = ctxt->wellFormed;
    // Freeing the context does not free a document hanging from it, so that goes first.
    if (ctxt->myDoc)
        xmlFreeDoc(ctxt->myDoc);
    xmlFreeParserCtxt(ctxt);
    t = s.t;
    return bien;
}

using Lector = bool (*)(const std::string &, Trabajo &);

// Every part by both parsers in turn; skipped when they fail or do not see the same cells and text.
void compara(benchmark::State &state, Lector libxml, const char *nombreRef)
{
    const Partes &p = partes();
    if (p.xml.empty()) {
        state.SkipWithError("cannot write the template");
        return;
    }
    referencia::Alternancia a;
    for (auto _ : state) {
        std::vector<Trabajo> nuestro(p.xml.size()), ref(p.xml.size());
        const bool bien = a.ronda(
            [&] {
                bool ok = true;
                // The parse stands before `&& ok` so that a failed part does not stop the later
                // ones from being read.
                for (size_t i = 0; i < p.xml.size(); ++i)
                    ok = conEscaner(p.xml[i], nuestro[i]) && ok;
                return ok;
            },
            [&] {
                bool ok = true;
                for (size_t i = 0; i < p.xml.size(); ++i)
                    ok = libxml(p.xml[i], ref[i]) && ok;
                return ok;
            });
        // Counts are compared part by part, outside the timed steps, and only when both parsers
        // finished; after a failure they may be partial.
        for (size_t i = 0; bien && i < p.xml.size(); ++i)
            if (nuestro[i].celdas != ref[i].celdas || nuestro[i].atributos != ref[i].atributos ||
                nuestro[i].texto != ref[i].texto) {
                state.SkipWithError("the parsers disagree");
                return;
            }
        if (!bien) {
            state.SkipWithError("a part failed to parse");
            return;
        }
    }
    a.reporta(state, nombreRef);
    state.counters["MiB"] = double(p.bytes) / double(1 << 20);
}

void BM_EscanerVsLector(benchmark::State &state)
{
    compara(state, conLector, "xmlTextReader_ms");
}
void BM_EscanerVsSax(benchmark::State &state)
{
    compara(state, conSax, "sax2_ms");
}
BENCHMARK(BM_EscanerVsLector)->Unit(benchmark::kMillisecond)->Iterations(benchcomun::vueltas(7));
BENCHMARK(BM_EscanerVsSax)->Unit(benchmark::kMillisecond)->Iterations(benchcomun::vueltas(7));

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Sets up libxml2's global state here, so that the first timed round does not pay for it.
    xmlInitParser();
    benchmark::Initialize(&argc, argv);
    return benchcomun::corrida(argc, argv);
}
