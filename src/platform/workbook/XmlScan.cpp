/*
 * Turns XML bytes pulled from a source callback into start, end and text calls on a handler,
 * checking well-formedness on the way. The run loop looks at the bytes at m_pos, sends markup and
 * character data to separate routines, and refills the buffer when a construct is still
 * incomplete; m_pos stays at its start, so it is scanned again from there. Names and decoded
 * values sit in reused scratch strings or in the buffer itself, so a handler must copy whatever it
 * wants to keep after a call returns. The check on a part's first bytes is static and touches no
 * scanner state.
 */
#include "platform/workbook/XmlScan.h"

#include <algorithm>
#include <cstring>

namespace platform::workbook::detail {

namespace {

constexpr size_t kChunk = size_t(1) << 18;       // bytes asked of the source at least, once warm
constexpr size_t kFirstChunk = size_t(1) << 14;  // at first: most parts read are small
constexpr size_t kMaxPending = size_t(32) << 20; // a tag, comment or section held whole at most
// Elements open at once. With 256 open, a further start tag is refused as malformed, even a
// self-closing one.
constexpr size_t kMaxDepth = 256;
// Also bounds the repeated-name check, which compares each new attribute with all those kept
// before it. Namespace declarations are not counted.
constexpr int kMaxAttributes = 1024;

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isNameStart(char ch)
{
    const auto c = static_cast<unsigned char>(ch);
    // Setting bit 0x20 folds upper case onto lower. Every byte from 0x80 up passes, so multi-byte
    // letters are accepted byte by byte, which is broader than XML's own list of name characters.
    return ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') || c == '_' || c == ':' || c >= 0x80;
}

bool isNameChar(char ch)
{
    return isNameStart(ch) || (ch >= '0' && ch <= '9') || ch == '-' || ch == '.';
}

std::string_view localPart(std::string_view qname)
{
    const size_t colon = qname.rfind(':');
    return colon == std::string_view::npos ? qname : qname.substr(colon + 1);
}

bool validChar(quint32 c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// Expects a code point that validChar has accepted. U+20AC, for example, takes the three-byte
// branch and becomes E2 82 AC.
void appendUtf8(std::string &out, quint32 c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// Whether the bytes are characters XML allows, in well-formed UTF-8 (no overlong forms, no
// surrogates, nothing past U+10FFFF, no control characters but tab and line ends). Eight ASCII
// bytes at a time take a single test.
bool validText(std::string_view s)
{
    const auto *p = reinterpret_cast<const unsigned char *>(s.data());
    const auto *end = p + s.size();
    while (p < end) {
        if (end - p >= 8) {
            quint64 w;
            std::memcpy(&w, p, 8);
            // A byte of 0x80 or more shows its high bit in w itself. A byte below 0x20 borrows in
            // the subtraction and sets a high bit there, while 0x20 to 0x7F gives 0x00 to 0x5F and
            // sets none. Tabs and line ends also trip the test, so they go through the byte-wise
            // path below, which lets them pass.
            if (!((w | (w - 0x2020202020202020ULL)) & 0x8080808080808080ULL)) {
                p += 8;
                continue;
            }
        }
        const unsigned char c = *p;
        if (c < 0x80) {
            if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
                return false;
            ++p;
            continue;
        }
        int n = 0;
        quint32 cp = 0;
        // Leads C0 and C1 are left out because they could only begin overlong forms, and those
        // above F4 because they would exceed U+10FFFF.
        if (c >= 0xC2 && c <= 0xDF) {
            n = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            n = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            n = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // The lead and its n continuation bytes must all lie before the end, so at least n + 1
        // bytes must remain.
        if (end - p <= n)
            return false;
        for (int k = 1; k <= n; ++k) {
            if ((p[k] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (p[k] & 0x3F);
        }
        // Catches what the lead byte alone cannot: E0 80 80 decodes to 0, which is overlong; ED A0
        // 80 to 0xD800, a surrogate; F4 90 80 80 to 0x110000, past the last code point.
        if ((n == 2 && cp < 0x800) || (n == 3 && cp < 0x10000) || !validChar(cp))
            return false;
        p += n + 1;
    }
    return true;
}

// Where a piece cut at its end must stop so as not to split a UTF-8 sequence.
size_t wholeCharacters(const char *data, size_t from, size_t to)
{
    // Walks back over at most four bytes to the last lead. If the piece ends in E2 82, the lead E2
    // needs three bytes and only two are there, so the cut moves to just before E2.
    for (size_t k = to; k > from && to - k < 4; --k) {
        const auto c = static_cast<unsigned char>(data[k - 1]);
        if ((c & 0xC0) == 0x80)
            continue; // a continuation byte: look further back for its lead
        const size_t need = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        return k - 1 + need > to ? k - 1 : to;
    }
    // No lead was found near the end, so the bytes are not UTF-8; they stay in the piece and
    // validText rejects them.
    return to;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return (x | 0x20) == (y | 0x20); });
}

} // namespace

std::string_view XmlHandler::attribute(const XmlAttribute *attributes, int count, const char *name)
{
    // The first match in tag order wins. Attributes that differ only in prefix share a local name
    // here, and an absent attribute looks the same as one with an empty value.
    for (int i = 0; i < count; ++i)
        if (!std::strcmp(attributes[i].name, name))
            return attributes[i].value;
    return {};
}

bool XmlScanner::reads(std::string_view head)
{
    if (head.size() >= 2 && (head[0] == '\0' || head[1] == '\0'))
        return false; // UTF-16 or UTF-32 without a mark
    if (head.substr(0, 2) == "\xFE\xFF" || head.substr(0, 2) == "\xFF\xFE")
        return false;
    if (head.substr(0, 3) == "\xEF\xBB\xBF")
        head.remove_prefix(3);
    // Without a declaration the encoding is UTF-8 by default. The blank after "<?xml" tells a
    // declaration from an instruction whose name merely begins that way.
    if (head.substr(0, 5) != "<?xml" || head.size() < 6 || !isSpace(head[5]))
        return true;
    // The caller must pass enough bytes to hold the whole declaration; one that does not end
    // within head is answered with false.
    const size_t end = head.find("?>");
    if (end == std::string_view::npos)
        return false;
    const std::string_view decl = head.substr(0, end);
    const size_t at = decl.find("encoding");
    if (at == std::string_view::npos)
        return true;
    const size_t q = decl.find_first_of("\"'", at);
    if (q == std::string_view::npos)
        return false;
    const size_t close = decl.find(decl[q], q + 1);
    if (close == std::string_view::npos)
        return false;
    const std::string_view enc = decl.substr(q + 1, close - q - 1);
    return equalsIgnoringCase(enc, "utf-8") || equalsIgnoringCase(enc, "utf8");
}

XmlScanner::Outcome XmlScanner::fail(Outcome o, const char *why)
{
    // m_pos moves past a construct only once it has been handled, so the offset reported is where
    // the faulty tag or text piece begins, not the exact character.
    const qint64 at = m_dropped + qint64(std::min(m_pos, m_end));
    m_reason = QString::fromUtf8(why) + QStringLiteral(" (byte %1)").arg(at);
    return o;
}

// Returns true when bytes were added. It may move or reallocate the buffer, so views and offsets
// into it taken before the call are stale afterwards.
bool XmlScanner::fill()
{
    if (m_eof)
        return false;
    if (m_pos > 0) {
        m_dropped += qint64(m_pos);
        std::memmove(m_buf.get(), m_buf.get() + m_pos, m_end - m_pos);
        m_end -= m_pos;
        m_pos = 0;
    }
    // Checked after the handled bytes are dropped, so only the unfinished construct counts.
    // Setting m_eof stops further reads, and m_tooLarge lets run() tell this from a real end of
    // input.
    if (m_end > kMaxPending) {
        m_tooLarge = true;
        m_eof = true;
        return false;
    }
    // What is pending is at least doubled, so a long piece is searched a few times, not once a read.
    // The ask starts small and doubles while the source fills it, so that a small part costs a
    // small buffer and a large one is read in large pieces.
    if (m_chunk == 0)
        m_chunk = kFirstChunk;
    // Pending data is at most 32 MiB here, so the amount asked for fits the int that the source
    // takes.
    const size_t want = std::max(m_chunk, m_end);
    if (m_capacity < m_end + want) {
        // Not zero-filled: only what the source writes is ever read.
        const size_t capacity = std::max(m_end + want, m_capacity * 2);
        auto bigger = std::make_unique_for_overwrite<char[]>(capacity);
        if (m_end > 0)
            std::memcpy(bigger.get(), m_buf.get(), m_end);
        m_buf = std::move(bigger);
        m_capacity = capacity;
    }
    const int n = m_source(m_buf.get() + m_end, int(want));
    if (n <= 0) {
        // Zero is a normal end and a negative count a failure. Both stop reading, and the flag
        // keeps them apart for run().
        m_failed = n < 0;
        m_eof = true;
        return false;
    }
    // Only a completely filled request doubles the next one: 16 KiB, 32 KiB and so on up to 256
    // KiB. A short read leaves the size as it is.
    if (size_t(n) == want)
        m_chunk = std::min(kChunk, m_chunk * 2);
    m_end += size_t(n);
    return true;
}

size_t XmlScanner::find(size_t from, std::string_view what) const
{
    // Searches only the filled part of the buffer. The result is an offset from the start of the
    // buffer, not from `from`.
    const size_t at = std::string_view(m_buf.get(), m_end).find(what, from);
    return at;
}

XmlScanner::Outcome XmlScanner::run()
{
    Outcome outcome = Outcome::Complete;
    bool markMaybe = true; // a UTF-8 byte-order mark may still come
    for (;;) {
        // Tested before every step, so a handler that sets stop in the very last call still yields
        // Stopped, not Complete.
        if (m_handler.stop)
            return Outcome::Stopped;
        // Three bytes are enough to recognise the byte-order mark. When fill() has nothing more to
        // give, the one or two bytes left are still handled below.
        if (m_end - m_pos < 3 && !m_eof && fill())
            continue;
        if (m_pos == m_end)
            break;
        if (markMaybe) {
            markMaybe = false;
            if (std::string_view(m_buf.get() + m_pos, m_end - m_pos).substr(0, 3) == "\xEF\xBB\xBF") {
                m_pos += 3;
                // m_start is left true here, so an XML declaration may still follow the mark.
                continue;
            }
        }
        if (m_buf[m_pos] == '<') {
            // On Need::More nothing has been consumed or handed to the handler, so the same markup
            // can safely be parsed again after the refill.
            if (markup(outcome) == Need::More) {
                if (!fill())
                    break;
                continue;
            }
            if (outcome != Outcome::Complete)
                return outcome;
            m_start = false;
            continue;
        }
        // Character data up to the next tag. A piece cut by the end of the buffer keeps an
        // unfinished reference and a carriage return for the next piece.
        const auto *lt = static_cast<const char *>(std::memchr(m_buf.get() + m_pos, '<', m_end - m_pos));
        size_t stop = lt ? size_t(lt - m_buf.get()) : m_end;
        if (!lt && !m_eof) {
            const std::string_view piece(m_buf.get() + m_pos, m_end - m_pos);
            // In "a &am" the cut goes before '&', so that the reference is decoded in one piece
            // once its ';' has arrived.
            const size_t amp = piece.rfind('&');
            if (amp != std::string_view::npos && piece.find(';', amp) == std::string_view::npos)
                stop = m_pos + amp;
            // The next read may begin with '\n'. Handing on the '\r' now would turn one CR LF pair
            // into two line breaks.
            if (stop > m_pos && m_buf[stop - 1] == '\r')
                --stop;
            stop = wholeCharacters(m_buf.get(), m_pos, stop);
            // The piece holds nothing that can be handed on yet. If no more bytes come, the
            // leftover is reported below as a document cut short.
            if (stop == m_pos) {
                if (!fill())
                    break;
                continue;
            }
        }
        if (!chars(std::string_view(m_buf.get() + m_pos, stop - m_pos), m_open.empty(), outcome))
            return outcome;
        m_pos = stop;
        m_start = false;
    }
    // Tested first because a failed read also leaves unfinished tags and open elements, which
    // would otherwise be blamed on the document. No reason text is set in this case.
    if (m_failed)
        return Outcome::SourceFailed;
    // Must come before the test for leftover bytes, since the oversized construct is still
    // pending.
    if (m_tooLarge)
        return fail(Outcome::TooLarge, "una etiqueta o sección excede el límite");
    if (m_pos < m_end)
        return fail(Outcome::Malformed, "el documento termina a mitad de una etiqueta");
    if (!m_rootSeen)
        return fail(Outcome::Malformed, "no hay elemento raíz");
    if (!m_open.empty())
        return fail(Outcome::Malformed, "el documento termina antes de cerrar sus elementos");
    return Outcome::Complete;
}

XmlScanner::Need XmlScanner::markup(Outcome &outcome)
{
    const std::string_view rest(m_buf.get() + m_pos, m_end - m_pos);
    if (rest.size() < 2)
        return Need::More;
    const char c = rest[1];
    if (c == '/')
        return endTag(outcome);
    if (c == '?') {
        const size_t e = find(m_pos + 2, "?>");
        if (e == std::string_view::npos)
            return Need::More;
        const std::string_view pi(m_buf.get() + m_pos + 2, e - m_pos - 2);
        if (!validText(pi)) {
            outcome = fail(Outcome::Malformed, "carácter no válido");
            return Need::Done;
        }
        size_t k = 0;
        while (k < pi.size() && isNameChar(pi[k]))
            ++k;
        // The target must be a name followed by a blank or the end. "xml" in any letter case is
        // accepted only while m_start holds, so even a blank line before the declaration makes it
        // malformed.
        if (k == 0 || !isNameStart(pi[0]) || (k < pi.size() && !isSpace(pi[k])))
            outcome = fail(Outcome::Malformed, "instrucción de proceso no válida");
        else if (equalsIgnoringCase(pi.substr(0, k), "xml") && !m_start)
            outcome = fail(Outcome::Malformed, "declaración XML fuera del inicio");
        m_pos = e + 2;
        return Need::Done;
    }
    if (c == '!') {
        // Nine is the length of both "<![CDATA[" and "<!DOCTYPE". At the end of input the shorter
        // rest is compared as it is.
        if (rest.size() < 9 && !m_eof)
            return Need::More;
        if (rest.substr(0, 4) == "<!--") {
            // The search starts after the opening four characters, so the dashes of "<!-->" cannot
            // serve as both start and end.
            const size_t e = find(m_pos + 4, "-->");
            if (e == std::string_view::npos)
                return Need::More;
            const std::string_view body(m_buf.get() + m_pos + 4, e - m_pos - 4);
            // A final '-' is tested separately: in "<!--a--->" the first "-->" leaves the body
            // "a-", which contains no "--" of its own.
            if (!validText(body) || body.find("--") != std::string_view::npos ||
                (!body.empty() && body.back() == '-'))
                outcome = fail(Outcome::Malformed, "comentario con \"--\"");
            m_pos = e + 3;
            return Need::Done;
        }
        if (rest.substr(0, 9) == "<![CDATA[") {
            if (m_open.empty()) {
                outcome = fail(Outcome::Malformed, "sección CDATA fuera del elemento raíz");
                return Need::Done;
            }
            const size_t e = find(m_pos + 9, "]]>");
            if (e == std::string_view::npos)
                return Need::More;
            const std::string_view body(m_buf.get() + m_pos + 9, e - m_pos - 9);
            if (!validText(body)) {
                outcome = fail(Outcome::Malformed, "carácter no válido");
                return Need::Done;
            }
            // Without a carriage return the body goes straight from the buffer, uncopied.
            // Otherwise CR LF and a lone CR each become one '\n'. An empty section still makes a
            // text call, with length 0.
            if (body.find('\r') == std::string_view::npos) {
                m_handler.text(body.data(), body.size());
            } else {
                m_text.clear();
                for (size_t i = 0; i < body.size(); ++i) {
                    if (body[i] == '\r') {
                        m_text += '\n';
                        if (i + 1 < body.size() && body[i + 1] == '\n')
                            ++i;
                    } else {
                        m_text += body[i];
                    }
                }
                m_handler.text(m_text.data(), m_text.size());
            }
            m_pos = e + 3;
            return Need::Done;
        }
        // A DTD has its own outcome, so the caller can tell such a part from a damaged one.
        if (rest.substr(0, 9) == "<!DOCTYPE") {
            outcome = fail(Outcome::Dtd, "declara un DTD");
            return Need::Done;
        }
        outcome = fail(Outcome::Malformed, "declaración no válida");
        return Need::Done;
    }
    return startTag(outcome);
}

// The attributes of a start tag from `k` on, checked and decoded into m_pending; false with the
// outcome set when the tag is malformed. Namespace declarations are not attributes.
bool XmlScanner::readAttributes(std::string_view tag, size_t k, Outcome &outcome)
{
    m_values.clear();
    m_pending.clear();
    while (k < tag.size()) {
        // Marks where the blanks should begin. If k has not moved, the attribute touches what
        // precedes it, as in a="1"b="2", and is refused.
        const size_t blank = k;
        while (k < tag.size() && isSpace(tag[k]))
            ++k;
        if (k == tag.size())
            break;
        if (k == blank || !isNameStart(tag[k])) {
            outcome = fail(Outcome::Malformed, "atributo no válido");
            return false;
        }
        const size_t a = k;
        while (k < tag.size() && isNameChar(tag[k]))
            ++k;
        const std::string_view aname = tag.substr(a, k - a);
        while (k < tag.size() && isSpace(tag[k]))
            ++k;
        if (k == tag.size() || tag[k] != '=') {
            outcome = fail(Outcome::Malformed, "atributo sin valor");
            return false;
        }
        ++k;
        while (k < tag.size() && isSpace(tag[k]))
            ++k;
        if (k == tag.size() || (tag[k] != '"' && tag[k] != '\'')) {
            outcome = fail(Outcome::Malformed, "valor de atributo sin comillas");
            return false;
        }
        const char q = tag[k++];
        const size_t close = tag.find(q, k);
        if (close == std::string_view::npos) {
            outcome = fail(Outcome::Malformed, "valor de atributo sin cerrar");
            return false;
        }
        const std::string_view raw = tag.substr(k, close - k);
        k = close + 1;
        if (aname == "xmlns" || aname.substr(0, 6) == "xmlns:")
            continue; // a namespace declaration, not an attribute
        // Compares names with their prefixes, so "id" and "r:id" may stand in one tag.
        for (const auto &p : m_pending)
            if (p.qname == aname) {
                outcome = fail(Outcome::Malformed, "atributo repetido");
                return false;
            }
        if (m_pending.size() >= size_t(kMaxAttributes)) {
            outcome = fail(Outcome::Malformed, "demasiados atributos");
            return false;
        }
        // Offsets are kept instead of pointers because later appends may reallocate the strings.
        // For <c r="A1" s="5"> m_names holds c, r and s, each ended by a NUL, with r at 2 and s at
        // 4; m_values holds "A15", with r at 0, length 2, and s at 2, length 1.
        const size_t name = m_names.size();
        m_names.append(localPart(aname));
        m_names += '\0';
        const size_t value = m_values.size();
        if (!decode(raw, true, m_values, outcome))
            return false;
        m_pending.push_back({aname, name, value, m_values.size() - value});
    }
    return true;
}

XmlScanner::Need XmlScanner::startTag(Outcome &outcome)
{
    // The tag ends at the first '>' outside a quoted value.
    size_t i = m_pos + 1;
    // In <c a="1>2"> the first '>' lies inside quotes and does not end the tag. The scan begins
    // again at '<' after each refill, so the quote state need not be saved.
    char quote = 0;
    for (; i < m_end; ++i) {
        const char c = m_buf[i];
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            break;
        }
    }
    if (i == m_end)
        return Need::More;
    const size_t gt = i;
    std::string_view tag(m_buf.get() + m_pos + 1, gt - m_pos - 1);
    if (!validText(tag)) {
        outcome = fail(Outcome::Malformed, "carácter no válido en una etiqueta");
        return Need::Done;
    }
    // The slash is removed before parsing, since readAttributes would take it for a bad attribute
    // name.
    const bool empty = !tag.empty() && tag.back() == '/';
    if (empty)
        tag.remove_suffix(1);

    size_t k = 0;
    if (tag.empty() || !isNameStart(tag[0])) {
        outcome = fail(Outcome::Malformed, "nombre de elemento no válido");
        return Need::Done;
    }
    while (k < tag.size() && isNameChar(tag[k]))
        ++k;
    const std::string_view qname = tag.substr(0, k);
    // Nothing open after a root was seen means that the root has closed. This holds for a
    // self-closing root too, which is never put on m_open.
    if (m_rootSeen && m_open.empty()) {
        outcome = fail(Outcome::Malformed, "más de un elemento raíz");
        return Need::Done;
    }
    if (m_open.size() >= kMaxDepth) {
        outcome = fail(Outcome::Malformed, "elementos anidados en exceso");
        return Need::Done;
    }

    // The element name goes first, at offset 0, and readAttributes appends the attribute names
    // after it. The NULs make each a C string for the handler.
    m_names.assign(localPart(qname));
    m_names += '\0';
    if (!readAttributes(tag, k, outcome))
        return Need::Done;
    // Pointers are taken only now that m_names and m_values have stopped growing.
    m_attributes.clear();
    for (const auto &p : m_pending)
        m_attributes.push_back(
            {m_names.data() + p.name, std::string_view(m_values.data() + p.value, p.length)});

    m_rootSeen = true;
    m_pos = gt + 1;
    // With no attributes the count is 0 and the array pointer may be null.
    m_handler.start(m_names.data(), m_attributes.data(), int(m_attributes.size()));
    // A self-closing element gets its end call at once, unless the handler asked to stop during
    // start.
    if (empty) {
        if (!m_handler.stop)
            m_handler.end(m_names.data());
    } else {
        // Copies the name with its prefix, because qname points into the buffer, which the next
        // fill() may overwrite.
        m_open.emplace_back(qname);
    }
    return Need::Done;
}

XmlScanner::Need XmlScanner::endTag(Outcome &outcome)
{
    const size_t gt = find(m_pos + 2, ">");
    if (gt == std::string_view::npos)
        return Need::More;
    std::string_view name(m_buf.get() + m_pos + 2, gt - m_pos - 2);
    while (!name.empty() && isSpace(name.back()))
        name.remove_suffix(1);
    // The full name must match, prefix included, so </y:c> does not close <x:c>. As the open name
    // was already checked, a match needs no further character check.
    if (m_open.empty() || name != m_open.back()) {
        outcome = fail(Outcome::Malformed, "etiqueta de cierre que no corresponde");
        return Need::Done;
    }
    m_pos = gt + 1;
    const std::string &open = m_open.back();
    // Points at the local name inside the stored string, which is already NUL-terminated: for
    // "x:c" the offset is 3 - 1 = 2. The pop must therefore wait until the handler returns.
    m_handler.end(open.c_str() + (open.size() - localPart(open).size()));
    m_open.pop_back();
    return Need::Done;
}

bool XmlScanner::chars(std::string_view raw, bool outsideRoot, Outcome &outcome)
{
    // Before and after the root only blanks are allowed, and they are not passed to the handler.
    if (outsideRoot) {
        if (!std::all_of(raw.begin(), raw.end(), isSpace)) {
            outcome = fail(Outcome::Malformed, "texto fuera del elemento raíz");
            return false;
        }
        return true;
    }
    if (!validText(raw)) {
        outcome = fail(Outcome::Malformed, "carácter no válido en el texto");
        return false;
    }
    if (raw.find("]]>") != std::string_view::npos) {
        outcome = fail(Outcome::Malformed, "\"]]>\" en el texto");
        return false;
    }
    // Most work is saved here: text with no reference or carriage return is passed straight from
    // the buffer.
    if (!std::memchr(raw.data(), '&', raw.size()) && !std::memchr(raw.data(), '\r', raw.size())) {
        m_handler.text(raw.data(), raw.size());
        return true;
    }
    m_text.clear();
    if (!decode(raw, false, m_text, outcome))
        return false;
    m_handler.text(m_text.data(), m_text.size());
    return true;
}

bool XmlScanner::decode(std::string_view raw, bool attributeValue, std::string &out, Outcome &outcome)
{
    // Appends to out without clearing it, because the attribute values of a tag share one string.
    // Replaced text is not scanned again, so "&amp;lt;" gives "&lt;" and not '<'.
    for (size_t i = 0; i < raw.size();) {
        const char c = raw[i];
        if (c == '&') {
            const size_t semi = raw.find(';', i + 1);
            if (semi == std::string_view::npos) {
                outcome = fail(Outcome::Malformed, "referencia sin terminar");
                return false;
            }
            const std::string_view ref = raw.substr(i + 1, semi - i - 1);
            if (ref == "lt")
                out += '<';
            else if (ref == "gt")
                out += '>';
            else if (ref == "amp")
                out += '&';
            else if (ref == "quot")
                out += '"';
            else if (ref == "apos")
                out += '\'';
            else if (ref.size() > 1 && ref[0] == '#') {
                // Only a lower-case x marks hexadecimal. In "&#X41;" the X is read as a decimal
                // digit and refused.
                const bool hex = ref[1] == 'x';
                const std::string_view digits = ref.substr(hex ? 2 : 1);
                quint32 code = 0;
                bool ok = !digits.empty();
                for (const char d : digits) {
                    int v = -1;
                    if (d >= '0' && d <= '9')
                        v = d - '0';
                    else if (hex && (d | 0x20) >= 'a' && (d | 0x20) <= 'f')
                        v = (d | 0x20) - 'a' + 10;
                    if (v < 0) {
                        ok = false;
                        break;
                    }
                    code = code * (hex ? 16 : 10) + quint32(v);
                    // Testing after every digit keeps code small enough that the next
                    // multiplication by 16 cannot overflow 32 bits, however many digits follow.
                    // For "&#x41;" it goes 4, then 65, which is 'A'.
                    if (code > 0x10FFFF) {
                        ok = false;
                        break;
                    }
                }
                if (!ok || !validChar(code)) {
                    outcome = fail(Outcome::Malformed, "referencia a un carácter no válido");
                    return false;
                }
                appendUtf8(out, code);
            } else {
                outcome = fail(Outcome::Malformed, "entidad no declarada");
                return false;
            }
            i = semi + 1;
        } else if (c == '\r') {
            // A CR LF pair gives a single blank in an attribute value and a single '\n' in text.
            out += attributeValue ? ' ' : '\n';
            if (i + 1 < raw.size() && raw[i + 1] == '\n')
                ++i;
            ++i;
        } else if (attributeValue && (c == '\t' || c == '\n')) {
            // Only literal tabs and line ends become blanks. One written as "&#10;" was appended
            // by the branch above and stays a line break.
            out += ' ';
            ++i;
        } else if (attributeValue && c == '<') {
            outcome = fail(Outcome::Malformed, "'<' en el valor de un atributo");
            return false;
        } else {
            // Copies everything up to the next character that needs treatment in one append. The
            // first character is already known to be ordinary, so i always advances.
            size_t j = i + 1;
            while (j < raw.size() && raw[j] != '&' && raw[j] != '\r' &&
                   !(attributeValue && (raw[j] == '\t' || raw[j] == '\n' || raw[j] == '<')))
                ++j;
            out.append(raw.data() + i, j - i);
            i = j;
        }
    }
    return true;
}

} // namespace platform::workbook::detail
