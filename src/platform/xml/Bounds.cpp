/*
 * Refuses XML that is too long, too deep, too crowded or that declares a DTD, in one lexical pass
 * that builds nothing. Both entry points check the raw size first; bytes in UTF-16 or UTF-32 are
 * then decoded, while other bytes go unchanged to the same templated scan as QString text. The
 * scan moves from one '<' to the next with a running depth and element count, and returns the
 * first limit passed as a Spanish predicate, or nullopt.
 */
#include "platform/xml/Bounds.h"

#include <QStringConverter>

namespace platform::xml {

namespace {

template <typename Ch> qsizetype findSeq(const Ch *p, qsizetype n, qsizetype from, const char *seq)
{
    const qsizetype len = qsizetype(std::char_traits<char>::length(seq));
    // The condition keeps p[i + k] inside the text, so a sequence cut off by the end counts as not
    // found.
    for (qsizetype i = from; i + len <= n; ++i) {
        qsizetype k = 0;
        while (k < len && p[i + k] == Ch(seq[k]))
            ++k;
        if (k == len)
            return i;
    }
    return -1;
}

template <typename Ch> bool startsWith(const Ch *p, qsizetype n, qsizetype at, const char *seq)
{
    for (qsizetype k = 0; seq[k]; ++k)
        if (at + k >= n || p[at + k] != Ch(seq[k]))
            return false;
    return true;
}

template <typename Ch> bool space(Ch c)
{
    return c == Ch(' ') || c == Ch('\t') || c == Ch('\r') || c == Ch('\n');
}

QString tooLong(qsizetype size, const Bounds &b)
{
    return QStringLiteral("mide %1 bytes, más de los %2 admitidos").arg(size).arg(b.maxBytes);
}

// Walks markup only: comments, CDATA sections and processing instructions are skipped whole, a
// start tag is read to its closing '>' outside quotes, counting its '=' signs as attributes.
template <typename Ch> std::optional<QString> scan(const Ch *p, qsizetype n, const Bounds &b)
{
    if (n > b.maxBytes)
        return tooLong(n, b);
    int depth = 0;
    qsizetype nodes = 0;
    qsizetype i = 0;
    while (i < n) {
        if (p[i] != Ch('<')) {
            ++i;
            continue;
        }
        qsizetype end = -1;
        // Comments and CDATA sections are tested before the plain "<!" below, which is a prefix of
        // both and would report them as a DTD.
        if (startsWith(p, n, i, "<!--")) {
            end = findSeq(p, n, i + 4, "-->");
            i = end < 0 ? n : end + 3;
            continue;
        }
        if (startsWith(p, n, i, "<![CDATA[")) {
            end = findSeq(p, n, i + 9, "]]>");
            i = end < 0 ? n : end + 3;
            continue;
        }
        if (startsWith(p, n, i, "<?")) {
            end = findSeq(p, n, i + 2, "?>");
            i = end < 0 ? n : end + 2;
            continue;
        }
        if (startsWith(p, n, i, "<!"))
            return QStringLiteral("declara un DTD");
        if (startsWith(p, n, i, "</")) {
            end = findSeq(p, n, i + 2, ">");
            // A stray closing tag leaves depth at 0; a negative depth would let later elements
            // nest beyond the limit.
            if (depth > 0)
                --depth;
            i = end < 0 ? n : end + 1;
            continue;
        }
        if (++nodes > b.maxNodes)
            return QStringLiteral("tiene más de %1 elementos").arg(b.maxNodes);
        int attributes = 0;
        Ch quote = 0;
        Ch last = 0;
        qsizetype j = i + 1;
        for (; j < n; ++j) {
            const Ch c = p[j];
            // Inside quotes '>', '=' and '/' are plain text: <a b="x>y"> ends at its second '>'.
            if (quote) {
                if (c == quote)
                    quote = 0;
                continue;
            }
            if (c == Ch('"') || c == Ch('\'')) {
                quote = c;
            } else if (c == Ch('=')) {
                if (++attributes > b.maxAttributes)
                    return QStringLiteral("tiene un elemento con más de %1 atributos").arg(b.maxAttributes);
            } else if (c == Ch('>')) {
                break;
            }
            if (!space(c))
                last = c;
        }
        // last is the final non-blank character before '>', ignoring quoted text: '/' for <a
        // b="1"/>, which opens no level, but the opening quote for <a b="1/">, which does.
        if (j < n && last != Ch('/') && ++depth > b.maxDepth)
            return QStringLiteral("tiene más de %1 niveles de anidamiento").arg(b.maxDepth);
        i = j + 1;
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> boundsViolation(QStringView text, const Bounds &bounds)
{
    if (text.size() > bounds.maxBytes)
        return tooLong(text.size(), bounds);
    return scan(text.utf16(), text.size(), bounds);
}

std::optional<QString> boundsViolation(QByteArrayView bytes, const Bounds &bounds)
{
    if (bytes.size() > bounds.maxBytes)
        return tooLong(bytes.size(), bounds);
    const auto encoding = QStringConverter::encodingForData(bytes, u'<');
    // UTF-8 can be scanned byte by byte because its non-ASCII characters use bytes from 0x80 up,
    // which never equal '<' or a quote.
    if (encoding && *encoding != QStringConverter::Utf8 && *encoding != QStringConverter::Latin1) {
        QStringDecoder decoder(*encoding);
        const QString text = decoder.decode(bytes);
        return scan(text.utf16(), text.size(), bounds);
    }
    return scan(reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size(), bounds);
}

} // namespace platform::xml
