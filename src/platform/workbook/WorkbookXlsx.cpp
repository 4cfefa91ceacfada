// Excel 2007 workbooks: a zip container (minizip) of XML parts. Sheets and shared strings in
// UTF-8 are read by our own scanner (XmlScan), the rest by libxml2. Sheets are never inflated whole: rows are
// handed on as the XML goes by. The shared strings and the styles are held in memory, under caps. Every XML
// part is parsed without network access and without a DTD, so no entity can be declared, let alone expanded.

#include "platform/workbook/WorkbookInternal.h"
#include "platform/workbook/XmlScan.h"

#include <QFile>
#include <QHash>

#include <libxml/xmlreader.h>
#include <minizip/unzip.h>

#include <charconv>
#include <cstring>
#include <string>
#include <vector>

namespace platform::workbook::detail {
namespace {

const QString kCorrupt = QStringLiteral("workbook.corrupt");

platform::Error corrupt(const QString &detail)
{
    return workbookError(kCorrupt, QStringLiteral("El libro de Excel (.xlsx) está dañado o no es válido"),
                         detail);
}

// Has a code of its own, so that a caller can tell a workbook over a cap from a broken one.
platform::Error tooLarge(const QString &detail)
{
    return workbookError(QStringLiteral("workbook.too-large"),
                         QStringLiteral("El libro de Excel (.xlsx) excede los límites de tamaño permitidos"),
                         detail);
}

// ---------------------------------------------------------------------------------------------
// Zip container

struct EntryInfo {
    // Place of the entry in the zip, which lets openEntry() go straight to it without walking the
    // directory again.
    unz64_file_pos pos{};
    QString name;
    // Both sizes are the declared ones, after applyZip64Sizes(). openEntry() judges the caps by
    // them, and closeEntry() compares the uncompressed one with the bytes that really came out.
    quint64 compressed = 0;
    quint64 uncompressed = 0;
};

// A ZIP64 member keeps 0xFFFFFFFF in its 32-bit sizes and the real ones in the extra field of its
// central directory entry, which minizip does not always apply: read them from there.
void applyZip64Sizes(const unsigned char *extra, size_t n, quint64 &uncompressed, quint64 &compressed)
{
    constexpr quint64 kMax32 = 0xFFFFFFFFu;
    // Reads a little-endian number of the given width: the bytes 10 00 (hexadecimal) give 16. The
    // caller makes sure that the bytes lie within n.
    const auto le = [&](size_t at, int bytes) {
        quint64 v = 0;
        for (int k = bytes - 1; k >= 0; --k)
            v = (v << 8) | extra[at + size_t(k)];
        return v;
    };
    // The extra field is a chain of blocks, each with two bytes of id, two of length and then its
    // data. For a first block with 16 bytes of data, data is 4 and the next block starts at 20. A
    // block that claims to run past the end stops the walk and leaves the sizes as they were.
    for (size_t at = 0; at + 4 <= n;) {
        const quint64 id = le(at, 2);
        const size_t size = size_t(le(at + 2, 2));
        const size_t data = at + 4;
        if (data + size > n)
            return;
        if (id == 0x0001) {
            // The block holds only the sizes that did not fit, the uncompressed one first. When
            // just the compressed size carries the mark, its value stands at the very start, so
            // field moves on only after the first size was taken.
            size_t field = data;
            if (uncompressed == kMax32 && field + 8 <= data + size) {
                uncompressed = le(field, 8);
                field += 8;
            }
            if (compressed == kMax32 && field + 8 <= data + size)
                compressed = le(field, 8);
            return;
        }
        at = data + size;
    }
}

// The directory of one zip file and its single reading position. One entry is current at a time:
// openEntry(), read() as far as wanted, closeEntry(). Two parts therefore cannot be read side by
// side, and whatever a sheet needs from other parts has to be loaded before the sheet is opened.
class Zip {
public:
    ~Zip()
    {
        if (m_uf)
            unzClose(m_uf);
    }

    // Walks the directory once and indexes it by name without inflating anything. An encrypted
    // entry, or one neither stored nor deflated, refuses the whole workbook, even if no sheet
    // would ever need that part.
    platform::Status open(const QString &path, const Limits &limits)
    {
        m_limits = limits;
        const QByteArray native = QFile::encodeName(path);
        m_uf = unzOpen64(native.constData());
        if (!m_uf)
            return corrupt(QStringLiteral("no es un contenedor zip legible"));
        unz_global_info64 gi{};
        if (unzGetGlobalInfo64(m_uf, &gi) != UNZ_OK)
            return corrupt(QStringLiteral("directorio del zip ilegible"));
        if (gi.number_entry > quint64(limits.maxEntries))
            return tooLarge(QStringLiteral("%1 partes").arg(gi.number_entry));
        // The length of an extra field is a 16-bit number, so 65535 bytes hold the longest one.
        std::vector<unsigned char> extra(0xFFFF);
        int rc = unzGoToFirstFile(m_uf);
        while (rc == UNZ_OK) {
            unz_file_info64 fi{};
            char name[1024];
            if (unzGetCurrentFileInfo64(m_uf, &fi, name, sizeof name - 1, extra.data(), uLong(extra.size()),
                                        nullptr, 0) != UNZ_OK)
                return corrupt(QStringLiteral("entrada del zip ilegible"));
            // minizip writes no terminator when the name fills the space it was given. A longer
            // name is cut at 1023 bytes.
            name[sizeof name - 1] = '\0';
            EntryInfo e;
            if (unzGetFilePos64(m_uf, &e.pos) != UNZ_OK)
                return corrupt(QStringLiteral("entrada del zip ilegible"));
            e.name = QString::fromUtf8(name);
            e.compressed = fi.compressed_size;
            e.uncompressed = fi.uncompressed_size;
            applyZip64Sizes(extra.data(), qMin<size_t>(fi.size_file_extra, extra.size()), e.uncompressed,
                            e.compressed);
            if (fi.flag & 1)
                return corrupt(QStringLiteral("la parte %1 está cifrada").arg(e.name));
            if (fi.compression_method != 0 && fi.compression_method != Z_DEFLATED)
                return corrupt(QStringLiteral("la parte %1 usa una compresión no soportada").arg(e.name));
            // The key is in lower case, as find() looks it up, so a relationship that spells a
            // part in another letter case still reaches it. Of two names that differ only in case,
            // the later entry replaces the earlier one.
            m_entries.insert(e.name.toLower(), e);
            if (m_entries.size() > limits.maxEntries)
                return tooLarge(QStringLiteral("demasiadas partes"));
            rc = unzGoToNextFile(m_uf);
        }
        if (rc != UNZ_END_OF_LIST_OF_FILE)
            return corrupt(QStringLiteral("directorio del zip truncado"));
        return {};
    }

    // Null when the container has no such part. The pointer leads into the hash, which does not
    // change once open() has returned.
    const EntryInfo *find(const QString &name) const
    {
        const auto it = m_entries.constFind(name.toLower());
        return it == m_entries.cend() ? nullptr : &*it;
    }

    // Selects an entry for reading; refuses one whose declared size or compression ratio is
    // beyond the caps before a single byte is inflated. minizip never inflates past the declared
    // size, so the declared size bounds the work.
    platform::Status openEntry(const EntryInfo &e)
    {
        if (e.uncompressed > quint64(m_limits.maxEntryBytes))
            return tooLarge(QStringLiteral("la parte %1 ocupa %2 bytes, más de los %3 permitidos")
                                .arg(e.name)
                                .arg(e.uncompressed)
                                .arg(m_limits.maxEntryBytes));
        // Below the floor a part may shrink as well as it likes. With the default limits, 20971520
        // bytes out of 80000 give a ratio of 262 and are refused, while the same size out of
        // 100000 gives 209 and passes. Taking at least 1 as the compressed size avoids a division
        // by zero.
        if (e.uncompressed > quint64(m_limits.ratioFloorBytes) &&
            e.uncompressed / qMax<quint64>(e.compressed, 1) > quint64(m_limits.maxRatio))
            return tooLarge(QStringLiteral("la parte %1 se expande %2 veces")
                                .arg(e.name)
                                .arg(e.uncompressed / qMax<quint64>(e.compressed, 1)));
        // The sum stays in range because the entry is already known to be within maxEntryBytes.
        // m_inflated is not set back between entries, so a sheet that is read twice counts twice.
        if (m_inflated + qint64(e.uncompressed) > m_limits.maxTotalBytes)
            return tooLarge(QStringLiteral("el libro completo excede %1 bytes").arg(m_limits.maxTotalBytes));
        // minizip takes the position through a non-const pointer, hence the copy.
        auto pos = e.pos;
        if (unzGoToFilePos64(m_uf, &pos) != UNZ_OK || unzOpenCurrentFile(m_uf) != UNZ_OK)
            return corrupt(QStringLiteral("no se puede abrir la parte %1").arg(e.name));
        m_current = e;
        m_readSoFar = 0;
        m_open = true;
        return {};
    }

    // Bytes read, 0 at the end, -1 on failure (error() then tells why).
    int read(char *buf, int len)
    {
        const int n = unzReadCurrentFile(m_uf, buf, unsigned(len));
        if (n < 0) {
            // Stored rather than returned, because a parser that calls read() through its callback
            // can only pass on the -1.
            m_error = corrupt(QStringLiteral("la parte %1 está truncada o dañada").arg(m_current.name));
            return -1;
        }
        m_readSoFar += n;
        m_inflated += n;
        // This counts what really came out, as opposed to the declared sizes that openEntry()
        // looked at.
        if (m_readSoFar > m_limits.maxEntryBytes || m_inflated > m_limits.maxTotalBytes) {
            m_error = tooLarge(m_current.name);
            return -1;
        }
        // Only a read that yields 0 marks the end. closeEntry() relies on it, since a part that
        // was left halfway would match neither its checksum nor its size.
        if (n == 0)
            m_atEnd = true;
        return n;
    }

    // Closes the entry; when it was read to its end, its checksum must match.
    platform::Status closeEntry()
    {
        if (!m_open)
            return {};
        m_open = false;
        const int rc = unzCloseCurrentFile(m_uf);
        // Taken and reset before the checks, so that returning early with an error does not carry
        // the mark over to the next entry.
        const bool atEnd = m_atEnd;
        m_atEnd = false;
        if (atEnd && rc == UNZ_CRCERROR)
            return corrupt(
                QStringLiteral("la suma de verificación de la parte %1 no coincide").arg(m_current.name));
        if (atEnd && quint64(m_readSoFar) != m_current.uncompressed)
            return corrupt(QStringLiteral("la parte %1 no tiene el tamaño declarado").arg(m_current.name));
        return {};
    }

    const std::optional<platform::Error> &error() const { return m_error; }
    void clearError() { m_error.reset(); }

private:
    unzFile m_uf = nullptr;
    Limits m_limits;
    QHash<QString, EntryInfo> m_entries;
    EntryInfo m_current;
    qint64 m_readSoFar = 0;
    qint64 m_inflated = 0;
    bool m_open = false;
    bool m_atEnd = false;
    std::optional<platform::Error> m_error;
};

// ---------------------------------------------------------------------------------------------
// Streaming XML over one zip entry

class XmlPart {
public:
    // A pull reader over one part, used for the relationships, the workbook part and the styles.
    // Call open(), then next() for as long as it returns 1, then failure() after a -1 or finish()
    // after a 0.
    XmlPart(Zip &zip, QString name) : m_zip(zip), m_name(std::move(name)) {}
    // Frees only the XML reader. The zip entry is closed by finish(), which is also where a wrong
    // checksum comes to light.
    ~XmlPart() { close(); }

    platform::Status open()
    {
        const EntryInfo *e = m_zip.find(m_name);
        if (!e)
            return corrupt(QStringLiteral("falta la parte %1").arg(m_name));
        if (auto st = m_zip.openEntry(*e); !st)
            return st;
        // An error left over from an earlier part would otherwise be reported by next() as the
        // cause of a failure in this one.
        m_zip.clearError();
        // The callbacks are given the address of this object, so it has to stay in place while the
        // reader lives. CDATA sections arrive as ordinary text.
        m_reader = xmlReaderForIO(&XmlPart::ioRead, nullptr, this, nullptr, nullptr,
                                  XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING |
                                      XML_PARSE_COMPACT | XML_PARSE_NOCDATA);
        if (!m_reader)
            return corrupt(QStringLiteral("no se puede leer la parte %1").arg(m_name));
        xmlTextReaderSetStructuredErrorHandler(m_reader, &XmlPart::onError, this);
        return {};
    }

    // Advances to the next node: 1 node, 0 end of part, -1 failure (failure() tells why).
    int next()
    {
        const int rc = xmlTextReaderRead(m_reader);
        if (rc == 1 && xmlTextReaderNodeType(m_reader) == XML_READER_TYPE_DOCUMENT_TYPE) {
            m_failure = corrupt(QStringLiteral("la parte %1 declara un DTD, que no se admite").arg(m_name));
            return -1;
        }
        // A failed zip read reaches libxml2 as an input error, so the zip's own error, being the
        // real cause, takes precedence over the parser's message.
        if (rc < 0)
            m_failure = m_zip.error()
                            ? *m_zip.error()
                            : corrupt(QStringLiteral("XML mal formado en %1: %2").arg(m_name, m_xmlError));
        return rc;
    }

    // Closes the part. After a complete read the zip checksum is checked.
    platform::Status finish()
    {
        close();
        return m_zip.closeEntry();
    }

    xmlTextReaderPtr reader() const { return m_reader; }
    const platform::Error &failure() const { return m_failure; }
    const QString &name() const { return m_name; }

    int type() const { return xmlTextReaderNodeType(m_reader); }
    // The name comes without its namespace prefix, so is() matches an element whatever prefix the
    // file binds to the namespace.
    const char *localName() const
    {
        return reinterpret_cast<const char *>(xmlTextReaderConstLocalName(m_reader));
    }
    bool isEmptyElement() const { return xmlTextReaderIsEmptyElement(m_reader) == 1; }
    const char *value() const { return reinterpret_cast<const char *>(xmlTextReaderConstValue(m_reader)); }
    bool is(const char *name) const
    {
        const char *n = localName();
        return n && std::strcmp(n, name) == 0;
    }

    // Calls f(localName, value) for each attribute of the current element.
    template <typename F> void attributes(F &&f)
    {
        // The strings belong to the reader, so f has to copy what it wants to keep. Prefixes are
        // dropped here too: r:id is passed as "id".
        if (xmlTextReaderMoveToFirstAttribute(m_reader) != 1)
            return;
        do {
            f(reinterpret_cast<const char *>(xmlTextReaderConstLocalName(m_reader)),
              reinterpret_cast<const char *>(xmlTextReaderConstValue(m_reader)));
        } while (xmlTextReaderMoveToNextAttribute(m_reader) == 1);
        // Moves back to the element; until then type() and is() would describe the last attribute
        // instead.
        xmlTextReaderMoveToElement(m_reader);
    }

private:
    void close()
    {
        if (m_reader) {
            xmlFreeTextReader(m_reader);
            m_reader = nullptr;
        }
    }

    static int ioRead(void *ctx, char *buf, int len)
    {
        return static_cast<XmlPart *>(ctx)->m_zip.read(buf, len);
    }

    static void onError(void *ctx, xmlErrorPtr err)
    {
        auto *self = static_cast<XmlPart *>(ctx);
        // The first message is the one kept, as later ones are often mere consequences of it.
        if (self->m_xmlError.isEmpty() && err && err->message)
            self->m_xmlError =
                QString::fromUtf8(err->message).trimmed() + QStringLiteral(" (línea %1)").arg(err->line);
    }

    Zip &m_zip;
    QString m_name;
    xmlTextReaderPtr m_reader = nullptr;
    QString m_xmlError;
    platform::Error m_failure;
};

// A part handed to a handler as it is read, with no tree: by our scanner when it is UTF-8, by
// libxml2's SAX2 push parser otherwise. The handler may stop the read early.
class SaxParse {
public:
    // Opens the part, reads a first piece of up to 256 KiB, picks the parser by it and drives the
    // handler through the rest. Once the entry is open, every way out closes it, so the zip is
    // ready for the next part.
    static platform::Status run(Zip &zip, const QString &part, XmlHandler &handler)
    {
        const EntryInfo *e = zip.find(part);
        if (!e)
            return corrupt(QStringLiteral("falta la parte %1").arg(part));
        if (auto st = zip.openEntry(*e); !st)
            return st;
        zip.clearError();
        // The first bytes tell which parser reads the part: ours for UTF-8, libxml2 for the rest.
        std::string buf(1 << 18, '\0');
        const int first = zip.read(buf.data(), int(buf.size()));
        if (first < 0) {
            (void)zip.closeEntry();
            return *zip.error();
        }
        // The first piece has already left the zip and cannot be read from it again, so the buffer
        // goes along with its length.
        if (XmlScanner::reads(std::string_view(buf.data(), size_t(first))))
            return scan(zip, part, handler, std::move(buf), first);

        SaxParse p(handler, part);
        xmlSAXHandler sax;
        // Callbacks left null are skipped, and without libxml2's own tree-building callbacks no
        // document is built up in memory. The magic value below is what makes libxml2 use the SAX2
        // fields, such as startElementNs and serror.
        std::memset(&sax, 0, sizeof sax);
        sax.initialized = XML_SAX2_MAGIC;
        sax.startElementNs = &SaxParse::onStart;
        sax.endElementNs = &SaxParse::onEnd;
        sax.characters = &SaxParse::onText;
        // CDATA and ignorable white space take the same way as other text, so the handler has a
        // single kind of text to deal with.
        sax.cdataBlock = &SaxParse::onText;
        sax.ignorableWhitespace = &SaxParse::onText;
        sax.internalSubset = &SaxParse::onDtd;
        sax.serror = &SaxParse::onError;
        xmlParserCtxtPtr ctxt = xmlCreatePushParserCtxt(&sax, &p, nullptr, 0, nullptr);
        if (!ctxt) {
            (void)zip.closeEntry();
            return corrupt(QStringLiteral("no se puede leer la parte %1").arg(part));
        }
        xmlCtxtUseOptions(ctxt,
                          XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOCDATA);
        p.m_ctxt = ctxt;
        platform::Status result;
        bool complete = false;
        for (int n = first; !handler.stop;) {
            // The empty last call tells the parser that the document is over, so an element that
            // is still open counts as an error. When the loop ends in any other way, complete
            // stays false.
            if (n == 0) {
                xmlParseChunk(ctxt, nullptr, 0, 1);
                complete = true;
                break;
            }
            xmlParseChunk(ctxt, buf.data(), n, 0);
            if (handler.stop)
                break;
            n = zip.read(buf.data(), int(buf.size()));
            if (n < 0) {
                result = *zip.error();
                break;
            }
        }
        // A zip failure found in the loop comes first, then what the handler reported. The
        // parser's verdict counts only if the handler did not stop, because a parse cut short on
        // purpose is never complete.
        if (result && handler.error)
            result = *handler.error;
        if (result && !handler.stop && (!ctxt->wellFormed || !complete))
            result = corrupt(QStringLiteral("XML mal formado en %1: %2").arg(part, p.m_xmlError));
        // Freeing the parser context does not free a document attached to it.
        if (ctxt->myDoc)
            xmlFreeDoc(ctxt->myDoc);
        xmlFreeParserCtxt(ctxt);
        // Only a part read to its end can be checksummed.
        if (auto st = zip.closeEntry(); result && !st)
            result = st;
        return result;
    }

private:
    SaxParse(XmlHandler &h, const QString &part) : m_handler(h), m_part(part) {}

    // The part read by our scanner; buf holds its first n bytes.
    static platform::Status scan(Zip &zip, const QString &part, XmlHandler &handler, std::string buf, int n)
    {
        size_t served = 0;
        XmlScanner scanner(
            [&](char *out, int len) {
                // Serves what run() had already read before going back to the zip. With n = 100000
                // and requests of 65536 bytes, the first call gives 65536, the second 34464, and
                // the third reads from the zip.
                if (served < size_t(n)) {
                    const size_t k = std::min(size_t(len), size_t(n) - served);
                    std::memcpy(out, buf.data() + served, k);
                    served += k;
                    return int(k);
                }
                return zip.read(out, len);
            },
            handler);
        platform::Status result;
        switch (scanner.run()) {
        case XmlScanner::Outcome::Complete:
        // Stopping early is not a failure in itself. If an error lay behind it, handler.error
        // supplies it below.
        case XmlScanner::Outcome::Stopped: break;
        case XmlScanner::Outcome::SourceFailed: result = *zip.error(); break;
        case XmlScanner::Outcome::Malformed:
            result = corrupt(QStringLiteral("XML mal formado en %1: %2").arg(part, scanner.reason()));
            break;
        case XmlScanner::Outcome::Dtd:
            result = corrupt(QStringLiteral("la parte %1 declara un DTD, que no se admite").arg(part));
            break;
        case XmlScanner::Outcome::TooLarge:
            result = tooLarge(QStringLiteral("%1: %2").arg(part, scanner.reason()));
            break;
        }
        if (result && handler.error)
            result = *handler.error;
        if (auto st = zip.closeEntry(); result && !st)
            result = st;
        return result;
    }

    static SaxParse &self(void *ctx) { return *static_cast<SaxParse *>(ctx); }
    // The callbacks test handler.stop as well, so an event that still arrives after the stop is
    // dropped.
    static void halt(SaxParse &p)
    {
        if (p.m_ctxt)
            xmlStopParser(p.m_ctxt);
    }
    static void onStart(void *ctx, const xmlChar *name, const xmlChar *, const xmlChar *, int,
                        const xmlChar **, int n, int, const xmlChar **attributes)
    {
        SaxParse &p = self(ctx);
        if (p.m_handler.stop)
            return;
        p.m_attributes.clear();
        for (int i = 0; i < n; ++i) {
            // libxml2 packs five pointers per attribute: local name, prefix, namespace, start of
            // the value and its end. The value has no terminator, so its length is the distance
            // between the last two. The views hold only during the callback.
            const xmlChar **a = attributes + 5 * i;
            p.m_attributes.push_back(
                {reinterpret_cast<const char *>(a[0]),
                 std::string_view(reinterpret_cast<const char *>(a[3]), size_t(a[4] - a[3]))});
        }
        p.m_handler.start(reinterpret_cast<const char *>(name), p.m_attributes.data(), n);
        if (p.m_handler.stop)
            halt(p);
    }
    static void onEnd(void *ctx, const xmlChar *name, const xmlChar *, const xmlChar *)
    {
        SaxParse &p = self(ctx);
        if (p.m_handler.stop)
            return;
        p.m_handler.end(reinterpret_cast<const char *>(name));
        if (p.m_handler.stop)
            halt(p);
    }
    static void onText(void *ctx, const xmlChar *s, int len)
    {
        SaxParse &p = self(ctx);
        if (p.m_handler.stop)
            return;
        p.m_handler.text(reinterpret_cast<const char *>(s), len);
        if (p.m_handler.stop)
            halt(p);
    }
    static void onDtd(void *ctx, const xmlChar *, const xmlChar *, const xmlChar *)
    {
        SaxParse &p = self(ctx);
        // A DOCTYPE stands before the root element, so the part is refused before the handler has
        // seen any element of it.
        p.m_handler.fail(
            corrupt(QStringLiteral("la parte %1 declara un DTD, que no se admite").arg(p.m_part)));
        halt(p);
    }
    // libxml2 hands a parser's structured errors the context's user data: this object.
    static void onError(void *ctx, xmlErrorPtr err)
    {
        SaxParse &p = self(ctx);
        if (p.m_xmlError.isEmpty() && err && err->message)
            p.m_xmlError =
                QString::fromUtf8(err->message).trimmed() + QStringLiteral(" (línea %1)").arg(err->line);
    }

    XmlHandler &m_handler;
    QString m_part;
    xmlParserCtxtPtr m_ctxt = nullptr;
    std::vector<XmlAttribute> m_attributes;
    QString m_xmlError;
};

// Text of the spreadsheet format: control characters and the like are written as _xHHHH_.
QString decodeXString(const std::string &utf8)
{
    QString s = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    // Texts without the mark, even a partial one, are returned as they are and skip the copy
    // below.
    if (!s.contains(QLatin1String("_x")))
        return s;
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        // A mark takes seven characters, so i + 6 has to be a valid index. "_x000D_" becomes a
        // carriage return. "_x005F_x000D_" becomes the literal "_x000D_": the first mark yields
        // the underscore and reading goes on at the x. Something like "_xZZZZ_" is not hexadecimal
        // and stays as written.
        if (s[i] == QLatin1Char('_') && i + 6 < s.size() && s[i + 1] == QLatin1Char('x') &&
            s[i + 6] == QLatin1Char('_')) {
            bool ok = false;
            const ushort code = s.mid(i + 2, 4).toUShort(&ok, 16);
            if (ok) {
                out.append(QChar(code));
                i += 6;
                continue;
            }
        }
        out.append(s[i]);
    }
    return out;
}

// Path of a relationship target, relative to the folder of the part that names it.
QString resolvePart(const QString &base, const QString &target)
{
    // With base "xl/", the target "worksheets/sheet1.xml" gives "xl/worksheets/sheet1.xml", and
    // "../docs/./a.xml" gives "docs/a.xml". A leading slash makes the target start at the root of
    // the container and ignores base. A ".." with nothing left to remove is dropped, so the path
    // cannot climb above the root.
    QString path = target.startsWith(QLatin1Char('/')) ? target.mid(1) : base + target;
    QStringList out;
    for (const QString &seg : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (seg == QLatin1String(".."))
            out.isEmpty() ? void() : out.removeLast();
        else if (seg != QLatin1String("."))
            out.append(seg);
    }
    return out.join(QLatin1Char('/'));
}

QString folderOf(const QString &part)
{
    // Keeps the closing slash, so that a name can be appended directly: "xl/workbook.xml" gives
    // "xl/". A part at the root gives an empty string.
    const auto slash = part.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : part.left(slash + 1);
}

QString relsOf(const QString &part)
{
    // "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels". Without a slash the index is -1 and
    // mid(0) takes the whole name.
    const auto slash = part.lastIndexOf(QLatin1Char('/'));
    return folderOf(part) + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
}

struct Relationship {
    QString type;
    QString target;
};

// Maps each relationship id to its type and its target, already resolved against base. A part
// without a relationships file is no error and gives an empty map; a file that is there but
// unreadable is one.
platform::Result<QHash<QString, Relationship>> readRelationships(Zip &zip, const QString &relsPart,
                                                                 const QString &base)
{
    QHash<QString, Relationship> rels;
    if (!zip.find(relsPart))
        return rels;
    XmlPart x(zip, relsPart);
    if (auto st = x.open(); !st)
        return st.error();
    int rc;
    while ((rc = x.next()) == 1) {
        if (x.type() != XML_READER_TYPE_ELEMENT || !x.is("Relationship"))
            continue;
        QString id, type, target, mode;
        x.attributes([&](const char *n, const char *v) {
            if (!std::strcmp(n, "Id"))
                id = QString::fromUtf8(v);
            else if (!std::strcmp(n, "Type"))
                type = QString::fromUtf8(v);
            else if (!std::strcmp(n, "Target"))
                target = QString::fromUtf8(v);
            else if (!std::strcmp(n, "TargetMode"))
                mode = QString::fromUtf8(v);
        });
        // An external target lies outside the container and is not a part, so it is left out. A
        // sheet that refers to such an id ends up without a part name, and walk() refuses it.
        if (mode.compare(QLatin1String("External"), Qt::CaseInsensitive) != 0)
            rels.insert(id, {type, resolvePart(base, target)});
    }
    if (rc < 0)
        return x.failure();
    if (auto st = x.finish(); !st)
        return st.error();
    return rels;
}

// Whether a number format shows a date, a time or both; the rule freexl applies to .xls formats,
// so that both formats deliver the same cells, but letters in quotes or brackets do not count.
enum class DateKind : quint8 { None, Date, Time, DateTime };

// Covers the format numbers that a workbook may use without declaring a format code for them.
// Numbers outside these ranges count as plain numbers.
DateKind builtinDateKind(int id)
{
    if (id >= 14 && id <= 17)
        return DateKind::Date;
    if ((id >= 18 && id <= 21) || (id >= 45 && id <= 47))
        return DateKind::Time;
    if (id == 22)
        return DateKind::DateTime;
    return DateKind::None;
}

// Counts the date and time letters of a format code outside quotes and brackets. In "[Red]0.00"
// the d of the colour is therefore not taken for a day, and "[h]:mm:ss" is recognised by its
// minutes and seconds.
DateKind customDateKind(const QString &code)
{
    int y = 0, m = 0, d = 0, h = 0, s = 0;
    bool quoted = false, bracket = false;
    for (const QChar ch : code) {
        if (ch == QLatin1Char('"'))
            quoted = !quoted;
        else if (!quoted && ch == QLatin1Char('['))
            bracket = true;
        else if (bracket && ch == QLatin1Char(']'))
            bracket = false;
        else if (!quoted && !bracket) {
            switch (ch.toLower().unicode()) {
            case 'y': ++y; break;
            case 'm': ++m; break;
            case 'd': ++d; break;
            case 'h': ++h; break;
            case 's': ++s; break;
            default: break;
            }
        }
    }
    // The letter m stands for months and minutes alike, so the letters beside it decide.
    // "dd/mm/yyyy hh:mm" would pass the Date test too, which is why DateTime is tried first.
    // "hh:mm" has neither year nor day and gives Time, and "0.00" gives None.
    if (y && m && d && h)
        return DateKind::DateTime;
    if ((y && m) || (m && d))
        return DateKind::Date;
    if ((h && m) || (m && s))
        return DateKind::Time;
    return DateKind::None;
}

// Accepts a whole unsigned number with spaces around it and nothing else: "12a", "-1", an empty
// text and a value beyond 64 bits all return false.
bool parseUInt(const std::string &s, quint64 &out)
{
    const char *b = s.data();
    const char *e = b + s.size();
    while (b < e && *b == ' ')
        ++b;
    while (e > b && e[-1] == ' ')
        --e;
    if (b == e)
        return false;
    const auto r = std::from_chars(b, e, out);
    return r.ec == std::errc() && r.ptr == e;
}

// from_chars does not depend on the locale, so the decimal separator is a point on every system.
bool parseDouble(const std::string &s, double &out)
{
    const char *b = s.data();
    const char *e = b + s.size();
    while (b < e && (*b == ' ' || *b == '\t' || *b == '\n' || *b == '\r'))
        ++b;
    while (e > b && (e[-1] == ' ' || e[-1] == '\t' || e[-1] == '\n' || e[-1] == '\r'))
        --e;
    // from_chars does not accept a leading plus sign, so it is skipped here.
    if (b < e && *b == '+')
        ++b;
    if (b == e)
        return false;
    const auto r = std::from_chars(b, e, out);
    // The whole text must have been used up. from_chars also understands "inf" and "nan", which no
    // cell may hold, hence the test for a finite value.
    return r.ec == std::errc() && r.ptr == e && std::isfinite(out);
}

// "AB12" -> column 27 (0-based), row 12. Either part may be missing.
bool parseRef(const char *ref, int &col, qint64 &row)
{
    col = -1;
    row = -1;
    const char *p = ref;
    qint64 c = 0;
    int letters = 0;
    while ((*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z')) {
        // The low five bits give 1 to 26 for both letter cases. For "AB", c goes from 1 to 1 * 26
        // + 2 = 28, and taking off 1 gives column 27.
        c = c * 26 + ((*p & 0x1f));
        // Three letters and, further down, eight digits keep the numbers small enough for their
        // types. The real limits on rows and columns are applied by SheetHandler.
        if (++letters > 3)
            return false;
        ++p;
    }
    if (letters)
        col = int(c - 1);
    if (*p) {
        qint64 r = 0;
        int digits = 0;
        while (*p >= '0' && *p <= '9') {
            r = r * 10 + (*p - '0');
            if (++digits > 8)
                return false;
            ++p;
        }
        // Anything after the digits, as in "A1B", makes the reference invalid, and so does a sign
        // such as the one in "A$1".
        if (*p || !digits)
            return false;
        row = r;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------

class XlsxWorkbook final : public Workbook {
public:
    Format format() const override { return Format::Xlsx; }

    // Follows the relationships from the root to the workbook part and from there to the sheets,
    // the shared strings and the styles. Only names and the date system are read here; strings,
    // styles and cells wait for the first walk().
    platform::Status load(const QString &path, const Limits &limits)
    {
        m_limits = limits;
        if (auto st = m_zip.open(path, limits); !st)
            return st;
        // The usual place, kept when the root relationships name no other.
        QString workbookPart = QStringLiteral("xl/workbook.xml");
        auto rootRels = readRelationships(m_zip, QStringLiteral("_rels/.rels"), QString());
        if (!rootRels)
            return rootRels.error();
        // Only the end of the type is compared, so the namespace address in front of it does not
        // matter.
        for (const auto &rel : std::as_const(*rootRels))
            if (rel.type.endsWith(QLatin1String("/officeDocument")))
                workbookPart = rel.target;
        if (!m_zip.find(workbookPart))
            return corrupt(QStringLiteral("falta la parte %1").arg(workbookPart));
        auto rels = readRelationships(m_zip, relsOf(workbookPart), folderOf(workbookPart));
        if (!rels)
            return rels.error();
        for (const auto &rel : std::as_const(*rels)) {
            if (rel.type.endsWith(QLatin1String("/sharedStrings")))
                m_sstPart = rel.target;
            else if (rel.type.endsWith(QLatin1String("/styles")))
                m_stylesPart = rel.target;
        }
        XmlPart x(m_zip, workbookPart);
        if (auto st = x.open(); !st)
            return st;
        int rc;
        while ((rc = x.next()) == 1) {
            if (x.type() != XML_READER_TYPE_ELEMENT)
                continue;
            if (x.is("workbookPr")) {
                x.attributes([&](const char *n, const char *v) {
                    if (!std::strcmp(n, "date1904"))
                        m_date1904 = !std::strcmp(v, "1") || !std::strcmp(v, "true");
                });
            } else if (x.is("sheet")) {
                QString name, id;
                // The attribute meant is r:id, which arrives without its prefix. The separate
                // sheetId attribute has another local name and is not confused with it.
                x.attributes([&](const char *n, const char *v) {
                    if (!std::strcmp(n, "name"))
                        name = QString::fromUtf8(v);
                    else if (!std::strcmp(n, "id"))
                        id = QString::fromUtf8(v);
                });
                if (m_sheetNames.size() >= m_limits.maxSheets)
                    return tooLarge(QStringLiteral("demasiadas hojas"));
                m_sheetNames.append(name);
                // Grows in step with m_sheetNames, so that one index serves both lists. An unknown
                // id gives an empty part name, which is refused only when that sheet is read; the
                // other sheets stay usable.
                m_sheetParts.append(rels->value(id).target);
            }
        }
        if (rc < 0)
            return x.failure();
        return x.finish();
    }

    platform::Result<QStringList> headers(int sheet) override
    {
        // Headers are looked up once per sheet. A failed attempt is not stored, so the next call
        // tries again.
        if (const auto it = m_headers.constFind(sheet); it != m_headers.cend())
            return *it;
        RowAssembler assembler(RowAssembler::Mode::HeadersOnly, nullptr);
        if (auto st = walk(sheet, assembler); !st)
            return st.error();
        m_headers.insert(sheet, assembler.headers());
        return assembler.headers();
    }

    platform::Status readRows(int sheet, const RowHandler &onRow) override
    {
        RowAssembler assembler(RowAssembler::Mode::Rows, &onRow);
        auto st = walk(sheet, assembler);
        // A full read has met the header row on its way, so a later headers() call need not open
        // the part.
        if (st && !m_headers.contains(sheet))
            m_headers.insert(sheet, assembler.headers());
        return st;
    }

private:
    // Runs at the first walk() and keeps the table for the following ones. A workbook without this
    // part is accepted; a cell that refers to a shared string then fails in makeCell().
    platform::Status loadSharedStrings()
    {
        if (m_sstLoaded || m_sstPart.isEmpty())
            return {};
        struct Handler final : XmlHandler {
            Handler(std::vector<QString> &o, const Limits &l) : out(o), limits(l) {}
            void start(const char *n, const XmlAttribute *a, int na) override
            {
                if (!std::strcmp(n, "si")) {
                    buf.clear();
                    inSi = true;
                } else if (!std::strcmp(n, "t")) {
                    // Text inside rPh is a pronunciation guide, not part of what the cell shows,
                    // so it is left out.
                    inT = inSi && !phonetic;
                } else if (!std::strcmp(n, "rPh")) {
                    ++phonetic;
                } else if (!std::strcmp(n, "sst")) {
                    // Without the attribute declared stays 0 and nothing is reserved. The cap is
                    // tested before reserve(), so a false count cannot claim memory beyond it.
                    const auto v = attribute(a, na, "uniqueCount");
                    qint64 declared = 0;
                    std::from_chars(v.data(), v.data() + v.size(), declared);
                    if (declared > limits.maxSharedStrings)
                        fail(tooLarge(QStringLiteral("%1 cadenas compartidas").arg(declared)));
                    else if (declared > 0)
                        out.reserve(size_t(declared));
                }
            }
            void end(const char *n) override
            {
                if (!std::strcmp(n, "t")) {
                    inT = false;
                } else if (!std::strcmp(n, "rPh")) {
                    phonetic = qMax(0, phonetic - 1);
                } else if (!std::strcmp(n, "si") && inSi) {
                    inSi = false;
                    // buf is cleared only at the start of an si, so the runs of a rich text join
                    // up: "ab" and "cd" give "abcd". An empty si is stored as well, because cells
                    // refer to strings by their position.
                    out.push_back(decodeXString(buf));
                    chars += out.back().size();
                    // The caps are applied again to what was really read, since uniqueCount may be
                    // absent or too low.
                    if (qint64(out.size()) > limits.maxSharedStrings || chars > limits.maxSharedStringChars)
                        fail(tooLarge(QStringLiteral("la tabla de cadenas compartidas excede el límite")));
                }
            }
            void text(const char *t, size_t len) override
            {
                if (!inT)
                    return;
                buf.append(t, size_t(len));
                // Checked as the text arrives, so that one endless string is stopped before its
                // closing tag.
                if (buf.size() > (size_t(16) << 20))
                    fail(tooLarge(QStringLiteral("cadena compartida de más de 16 MB")));
            }
            std::vector<QString> &out;
            const Limits &limits;
            std::string buf;
            bool inSi = false, inT = false;
            int phonetic = 0;
            qint64 chars = 0;
        } handler(m_sst, m_limits);
        if (auto st = SaxParse::run(m_zip, m_sstPart, handler); !st) {
            // A partial table has to go: a later attempt would append to it, and every index would
            // point at the wrong text.
            m_sst.clear();
            return st;
        }
        m_sstLoaded = true;
        return {};
    }

    // Reduces each cell style to the one thing the reader needs, whether its numbers are dates or
    // times. Like the shared strings, it is read at the first walk() and then kept.
    platform::Status loadStyles()
    {
        if (m_stylesLoaded || m_stylesPart.isEmpty())
            return {};
        XmlPart x(m_zip, m_stylesPart);
        if (auto st = x.open(); !st)
            return st;
        QHash<int, DateKind> custom;
        bool inCellXfs = false;
        int rc;
        while ((rc = x.next()) == 1) {
            const int t = x.type();
            if (t == XML_READER_TYPE_ELEMENT) {
                if (x.is("numFmt")) {
                    int id = -1;
                    QString code;
                    x.attributes([&](const char *n, const char *v) {
                        if (!std::strcmp(n, "numFmtId"))
                            id = QByteArray(v).toInt();
                        else if (!std::strcmp(n, "formatCode"))
                            code = QString::fromUtf8(v);
                    });
                    // In the styles part the format codes come before cellXfs, so they are all
                    // known when the first xf looks its number up.
                    custom.insert(id, customDateKind(code));
                } else if (x.is("cellXfs")) {
                    // The part has xf elements in other lists too, and counting those would shift
                    // the positions. A self-closing cellXfs yields no end event in the reader, so
                    // it must not switch the flag on.
                    inCellXfs = !x.isEmptyElement();
                } else if (x.is("xf") && inCellXfs) {
                    int id = 0;
                    x.attributes([&](const char *n, const char *v) {
                        if (!std::strcmp(n, "numFmtId"))
                            id = QByteArray(v).toInt();
                    });
                    // The position in m_xfKind is the number that a cell gives in its s attribute.
                    // A format declared in the file wins over the built-in meaning of the same
                    // number.
                    m_xfKind.push_back(custom.contains(id) ? custom.value(id) : builtinDateKind(id));
                    if (m_xfKind.size() > 65536)
                        return tooLarge(QStringLiteral("demasiados estilos"));
                }
            } else if (t == XML_READER_TYPE_END_ELEMENT && x.is("cellXfs")) {
                inCellXfs = false;
            }
        }
        if (rc < 0)
            return x.failure();
        if (auto st = x.finish(); !st)
            return st;
        m_stylesLoaded = true;
        return {};
    }

    // The raw pieces of one cell, gathered between its start and its end tag. They can be judged
    // only at the end, because the type says how to read the value and the value may arrive in
    // several pieces. A single object is reused for all the cells of a sheet.
    struct PendingCell {
        int col = -1;
        std::string type;
        quint64 style = 0;
        std::string v;
        std::string inl;
        bool hasV = false;
        bool hasInline = false;

        void reset()
        {
            col = -1;
            type.clear();
            style = 0;
            v.clear();
            inl.clear();
            hasV = hasInline = false;
        }
    };

    // Turns the gathered pieces into a Cell, according to the type attribute. Row and column serve
    // only the messages. A cell that is there but has no value becomes Empty, while a value that
    // does not fit its type fails the read instead of being guessed at.
    platform::Status makeCell(const PendingCell &p, Cell &out, qint64 row)
    {
        const auto where = [&] {
            return QStringLiteral("%1, fila %2, columna %3").arg(m_currentSheet).arg(row).arg(p.col + 1);
        };
        const std::string &t = p.type;
        // A cell without a type is a number.
        if (t.empty() || t == "n") {
            if (!p.hasV || p.v.empty()) {
                out = Cell{};
                return {};
            }
            double d = 0;
            if (!parseDouble(p.v, d))
                return corrupt(QStringLiteral("número no válido en %1").arg(where()));
            // A style number beyond the table is tolerated and leaves a plain number.
            const DateKind kind = p.style < m_xfKind.size() ? m_xfKind[p.style] : DateKind::None;
            if (kind == DateKind::None)
                out = Cell::ofNumber(d);
            else
                out = Cell::ofDate(
                    serialDateText(d, m_date1904, kind != DateKind::Time, kind != DateKind::Date));
            return {};
        }
        if (t == "s") {
            if (!p.hasV || p.v.empty()) {
                out = Cell{};
                return {};
            }
            quint64 idx = 0;
            // Only positions below the size of the table are valid: with 3 strings loaded, 0 to 2
            // pass and 3 is refused.
            if (!parseUInt(p.v, idx) || idx >= m_sst.size())
                return corrupt(QStringLiteral("índice de cadena compartida no válido en %1").arg(where()));
            out = Cell::ofText(m_sst[idx]);
            return {};
        }
        if (t == "inlineStr") {
            out = p.hasInline ? Cell::ofText(decodeXString(p.inl)) : Cell{};
            return {};
        }
        // The text result of a formula, stored in the cell itself and not in the shared table.
        if (t == "str") {
            out = p.hasV ? Cell::ofText(decodeXString(p.v)) : Cell{};
            return {};
        }
        if (t == "b") {
            if (!p.hasV) {
                out = Cell{};
                return {};
            }
            if (p.v != "0" && p.v != "1")
                return corrupt(QStringLiteral("valor lógico no válido en %1").arg(where()));
            // Cell has no logical type, so true and false become 1 and 0.
            out = Cell::ofNumber(p.v == "1" ? 1 : 0);
            return {};
        }
        if (t == "e") {
            out = Cell{}; // an error value (#N/A ...) reads as an empty cell
            return {};
        }
        if (t == "d") {
            // "2024-05-01T13:45:00.000Z" becomes "2024-05-01 13:45:00": ten characters of date,
            // then eight of time from position 11, with the rest dropped. Midnight leaves the date
            // alone.
            const QString iso = QString::fromUtf8(p.v.data(), qsizetype(p.v.size())).trimmed();
            const QString date = iso.left(10);
            const QString time = iso.size() > 11 ? iso.mid(11, 8) : QString();
            out = Cell::ofDate(
                time.isEmpty() || time == QLatin1String("00:00:00") ? date : date + QLatin1Char(' ') + time);
            return {};
        }
        return corrupt(QStringLiteral("tipo de celda desconocido en %1").arg(where()));
    }

    // The rows of one sheet part, handed to the assembler as they are parsed.
    class SheetHandler final : public XmlHandler {
    public:
        // Keeps just the current row. Flags record which elements are open, since the parser
        // reports only names; text counts according to them, and a cell or row outside its proper
        // parent is ignored.
        SheetHandler(XlsxWorkbook &book, RowAssembler &assembler) : m_book(book), m_assembler(assembler) {}

        void start(const char *n, const XmlAttribute *a, int na) override
        {
            if (!std::strcmp(n, "c")) {
                if (!m_inRow)
                    return;
                m_cell.reset();
                // A cell without a reference follows the one before it; after column C (2) it is D
                // (3).
                int col = m_lastCol + 1;
                bool bad = false;
                if (const auto r = attribute(a, na, "r"); !r.empty()) {
                    int c = -1;
                    qint64 row = -1;
                    // A reference may leave out the column or the row, but a row that is given has
                    // to be the current one.
                    if (!parseRef(std::string(r).c_str(), c, row) || (row >= 0 && row != m_rowNumber))
                        bad = true;
                    else if (c >= 0)
                        col = c;
                }
                m_cell.type = attribute(a, na, "t");
                if (const auto sv = attribute(a, na, "s");
                    !sv.empty() && !parseUInt(std::string(sv), m_cell.style))
                    bad = true;
                // Columns must rise within a row: after C5, a B5 or a second C5 is refused.
                // feedSparse() depends on this order.
                if (bad || col <= m_lastCol || col >= m_book.m_limits.maxColumns)
                    return fail(corrupt(QStringLiteral("referencia de celda no válida en la hoja %1, fila %2")
                                            .arg(m_book.m_currentSheet)
                                            .arg(m_rowNumber)));
                m_cell.col = m_lastCol = col;
                m_inCell = true;
            } else if (!std::strcmp(n, "v")) {
                if (m_inCell) {
                    m_cell.hasV = true;
                    m_inV = true;
                }
            } else if (!std::strcmp(n, "row")) {
                if (!m_inSheetData)
                    return;
                // A row without a number follows the previous one.
                qint64 number = m_rowNumber + 1;
                if (const auto r = attribute(a, na, "r"); !r.empty()) {
                    quint64 v = 0;
                    if (!parseUInt(std::string(r), v))
                        return fail(corrupt(QStringLiteral("número de fila no válido en la hoja %1")
                                                .arg(m_book.m_currentSheet)));
                    // A huge number is cut to one above maxRows. It is still refused below, and
                    // the conversion to a signed type cannot make it negative.
                    number = qint64(qMin<quint64>(v, quint64(m_book.m_limits.maxRows) + 1));
                }
                // Row numbers must rise, as RowAssembler requires. Since m_rowNumber starts at 0,
                // a first row numbered 0 is refused as well.
                if (number <= m_rowNumber || number > m_book.m_limits.maxRows)
                    return fail(corrupt(QStringLiteral("número de fila no válido (%1) en la hoja %2")
                                            .arg(number)
                                            .arg(m_book.m_currentSheet)));
                m_rowNumber = number;
                // The state of the previous row is cleared here, so that its cells and last column
                // do not leak into this one.
                m_lastCol = -1;
                m_sparse.clear();
                m_rowHasValue = false;
                m_inRow = true;
            } else if (!std::strcmp(n, "is")) {
                if (m_inCell) {
                    m_cell.hasInline = true;
                    m_inIs = true;
                }
            } else if (!std::strcmp(n, "t")) {
                // As in the shared strings, several t elements of one inline text are joined, and
                // pronunciation guides are skipped.
                m_inT = m_inIs && !m_phonetic;
            } else if (!std::strcmp(n, "rPh")) {
                if (m_inIs)
                    ++m_phonetic;
            } else if (!std::strcmp(n, "sheetData")) {
                m_inSheetData = true;
            }
        }

        void end(const char *n) override
        {
            if (!std::strcmp(n, "v")) {
                m_inV = false;
            } else if (!std::strcmp(n, "c")) {
                if (m_inCell) {
                    m_inCell = false;
                    endCell();
                }
            } else if (!std::strcmp(n, "row")) {
                if (m_inRow) {
                    m_inRow = false;
                    endRow();
                }
            } else if (!std::strcmp(n, "t")) {
                m_inT = false;
            } else if (!std::strcmp(n, "is")) {
                m_inIs = false;
            } else if (!std::strcmp(n, "rPh")) {
                m_phonetic = qMax(0, m_phonetic - 1);
            } else if (!std::strcmp(n, "sheetData")) {
                // Nothing after the cells matters, but the part is read to its end so that its
                // checksum is verified.
                m_inSheetData = false;
            }
        }

        void text(const char *t, size_t len) override
        {
            // Text outside v and the inline t, such as the formula in an f element or the white
            // space between tags, is dropped.
            if (m_inV)
                m_cell.v.append(t, size_t(len));
            else if (m_inT)
                m_cell.inl.append(t, size_t(len));
            else
                return;
            if (m_cell.v.size() + m_cell.inl.size() > (size_t(16) << 20))
                fail(tooLarge(
                    QStringLiteral("celda de más de 16 MB en la hoja %1").arg(m_book.m_currentSheet)));
        }

    private:
        void endCell()
        {
            Cell value;
            if (auto st = m_book.makeCell(m_cell, value, m_rowNumber); !st)
                return fail(st.error());
            // Only cells present are kept: a row costs what it holds, whatever the header's width.
            if (hasValue(value)) {
                // Marks the row as a possible header row; endRow() skips rows without this mark
                // until the header is found.
                m_rowHasValue = true;
                m_sparse.emplace_back(m_cell.col, std::move(value));
            } else if (m_assembler.headerFound() && value.type != Cell::Type::Empty) {
                // A cell whose text is present but empty. Below the header it is passed on, so the
                // handler receives an empty text there and not an Empty cell; above it, it would
                // say nothing about where the header is.
                m_sparse.emplace_back(m_cell.col, std::move(value));
            }
        }

        void endRow()
        {
            // Rows with nothing in them above the header are skipped. Once the header is known
            // they are fed too, since an empty row between data rows has to be delivered.
            if (!m_assembler.headerFound() && !m_rowHasValue)
                return;
            // False has two meanings here, and status() tells them apart: the row handler failed,
            // which becomes this parse's error, or the assembler has all it needs, which ends the
            // parse without one.
            if (!m_assembler.feedSparse(m_rowNumber, m_sparse)) {
                if (!m_assembler.status())
                    fail(m_assembler.status().error());
                else
                    stop = true; // the header row was all that was asked
            }
        }

        XlsxWorkbook &m_book;
        RowAssembler &m_assembler;
        PendingCell m_cell;
        std::vector<std::pair<int, Cell>> m_sparse; // the cells of the row being read
        qint64 m_rowNumber = 0;
        int m_lastCol = -1;
        int m_phonetic = 0;
        bool m_inSheetData = false, m_inRow = false, m_inCell = false, m_inV = false, m_inIs = false,
             m_inT = false;
        bool m_rowHasValue = false;
    };

    // Both headers() and readRows() come through here; the mode of the assembler decides how far
    // the sheet is read.
    platform::Status walk(int sheet, RowAssembler &assembler)
    {
        if (sheet < 0 || sheet >= m_sheetNames.size())
            return workbookError(QStringLiteral("workbook.sheet-missing"),
                                 QStringLiteral("La hoja no existe en el libro de Excel"),
                                 QString::number(sheet));
        // Serves only the error messages of makeCell() and SheetHandler.
        m_currentSheet = m_sheetNames[sheet];
        const QString part = m_sheetParts[sheet];
        if (part.isEmpty() || !m_zip.find(part))
            return corrupt(QStringLiteral("falta la parte de la hoja %1").arg(m_currentSheet));
        // Strings and styles have to be complete before the sheet is opened: makeCell() looks them
        // up for each cell, and the zip cannot switch to another part in the middle of one.
        if (auto st = loadSharedStrings(); !st)
            return st;
        if (auto st = loadStyles(); !st)
            return st;
        SheetHandler handler(*this, assembler);
        return SaxParse::run(m_zip, part, handler);
    }

    Zip m_zip;
    Limits m_limits;
    // Part name of each sheet, at the same index as its name in m_sheetNames; empty when its
    // relationship was not found.
    QStringList m_sheetParts;
    QString m_sstPart;
    QString m_stylesPart;
    QString m_currentSheet;
    // Set by load() from the workbook part and passed to serialDateText(), which needs to know
    // from which date the serial days count.
    bool m_date1904 = false;
    bool m_sstLoaded = false;
    bool m_stylesLoaded = false;
    std::vector<QString> m_sst;
    std::vector<DateKind> m_xfKind;
    QHash<int, QStringList> m_headers;
};

} // namespace

platform::Result<std::unique_ptr<Workbook>> openXlsx(const QString &path, const Limits &limits)
{
    // Sets up the global state of libxml2; repeated calls do nothing.
    xmlInitParser();
    auto book = std::make_unique<XlsxWorkbook>();
    // On failure the book is destroyed on return, and its Zip closes the file.
    if (auto st = book->load(path, limits); !st)
        return st.error();
    return std::unique_ptr<Workbook>(std::move(book));
}

} // namespace platform::workbook::detail
