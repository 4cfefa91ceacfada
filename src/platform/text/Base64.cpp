/*
 * Holds two Base64 codecs that differ in how they treat bad input, plus XML escaping and thin
 * wrappers over Codec. The text codec turns characters into Windows-1252 bytes and does its own
 * arithmetic in both directions, without padding or errors. The byte codec encodes through Codec's
 * toBase64 but decodes here, with its own error codes. Both decoders share one reverse table,
 * built at compile time. The Cnv functions forward to Codec and turn its errors into empty arrays.
 */
#include "platform/text/Base64.h"

#include "platform/text/Codec.h"
#include "platform/text/Cp1252.h"

#include <array>

namespace platform::text {

namespace {

constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Reverse table of the byte codec: the index of each alphabet byte, 255 for every other byte.
constexpr std::array<uchar, 128> makeInverse()
{
    // Zero is the index of "A", so the table is filled with 255 first to tell a byte outside the
    // alphabet from a real index.
    std::array<uchar, 128> t{};
    for (auto &v : t)
        v = 255;
    for (int k = 0; k < 64; ++k)
        t[static_cast<std::size_t>(kBase64Alphabet[k])] = static_cast<uchar>(k);
    return t;
}
constexpr auto kInverse = makeInverse();

// The range test comes first because the table has only 128 entries; the 255 of a foreign byte
// becomes -1.
int index(QChar c)
{
    return c.unicode() < 128 && kInverse[c.unicode()] < 64 ? kInverse[c.unicode()] : -1;
}

QChar character(int k)
{
    return QLatin1Char(kBase64Alphabet[k]);
}

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// The number callers have always seen with these two failures.
const QString kBase64Code = QStringLiteral("-2147221504");

platform::Error errorBase64(const QString &message)
{
    return platform::Error{platform::ErrorKind::Parse, kBase64Code, message, QString()};
}

} // namespace

// The range is checked here because character() indexes the alphabet without looking.
QString CaracterBase64(int index)
{
    if (index < 0 || index > 63)
        return QString();
    return QString(character(index));
}

int IndiceBase64(const QString &character)
{
    return character.size() == 1 ? index(character[0]) : -1;
}

QString CodificaBase64(const QString &text)
{
    // A character with no Windows-1252 byte becomes "?" here, so it does not survive a round trip.
    const QByteArray b = platform::text::toCp1252(text);
    const qsizetype n = b.size();
    // Reads past the end give 0, so the last short group goes through the same arithmetic as a
    // full one.
    const auto at = [&](qsizetype i) { return i < n ? static_cast<int>(static_cast<uchar>(b[i])) : 0; };
    QString out;
    // Four characters for three bytes, rounded up: 1 byte gives 2, 2 give 3 and 3 give 4.
    out.reserve((n * 4 + 2) / 3);
    for (qsizetype i = 0; i < n; i += 3) {
        const int c1 = at(i);
        const int c2 = at(i + 1);
        const int c3 = at(i + 2);
        // For "abc" (97, 98, 99) the indices are 97/4 = 24, 1*16 + 6 = 22, 2*4 + 1 = 9 and 99%64 =
        // 35, that is "YWJj". The last two are written only when their byte exists, which is where
        // padding would otherwise go.
        out.append(character(c1 / 4));
        out.append(character((c1 % 4) * 16 + c2 / 16));
        if (i + 1 < n)
            out.append(character((c2 % 16) * 4 + c3 / 64));
        if (i + 2 < n)
            out.append(character(c3 % 64));
    }
    return out;
}

QString DecodificaBase64(const QString &text)
{
    // White space goes first, so that groups of four are counted over the characters that matter.
    QString cleaned;
    cleaned.reserve(text.size());
    for (const QChar c : text) {
        if (!isBlank(c))
            cleaned.append(c);
    }
    const qsizetype n = cleaned.size();
    // Past the end, "=" and foreign characters all read as -1, which is why padded and unpadded
    // texts decode alike. "YQ" gives 24, 16, -1, -1 and so the single byte 24*4 + 1 = 97.
    const auto x = [&](qsizetype i) { return i < n ? index(cleaned[i]) : -1; };

    QByteArray bytes;
    bytes.reserve(n / 4 * 3 + 3);
    for (qsizetype i = 0; i < n; i += 4) {
        const int x1 = x(i);
        const int x2 = x(i + 1);
        const int x3 = x(i + 2);
        const int x4 = x(i + 3);
        // An index of -1 before a valid one still yields a byte: its low eight bits, in two's
        // complement, as stored texts have always been read.
        if (x2 >= 0)
            bytes.append(static_cast<char>((x1 * 4 + x2 / 16) & 0xFF));
        if (x3 >= 0)
            bytes.append(static_cast<char>((x2 * 16 + x3 / 4) & 0xFF));
        if (x4 >= 0)
            bytes.append(static_cast<char>((x3 * 64 + x4) & 0xFF));
    }
    return platform::text::fromCp1252(bytes);
}

QByteArray TextoABytes(const QString &text)
{
    QByteArray out;
    out.reserve(text.size());
    // Unlike toCp1252, this takes the code point itself as the byte: the euro sign (U+20AC)
    // becomes "?" here but 0x80 there.
    for (const QChar c : text)
        out.append(c.unicode() <= 0xFF ? static_cast<char>(c.unicode()) : '?');
    return out;
}

QString BytesATexto(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes);
}

QString CodificaBytesBase64(const QByteArray &bytes, qsizetype n)
{
    // Returning here also keeps a negative count away from first(); the minimum below keeps it
    // within the array.
    if (n < 1)
        return QString();
    return platform::text::toBase64(QByteArrayView(bytes).first(std::min(n, bytes.size())));
}

QString BytesABase64(const QByteArray &bytes)
{
    return CodificaBytesBase64(bytes, bytes.size());
}

QString TextoABase64(const QString &text)
{
    return BytesABase64(TextoABytes(text));
}

platform::Result<QByteArray> Base64ABytes(const QString &text)
{
    // Characters above U+00FF arrive as "?", which is outside the alphabet, so they are refused
    // below.
    const QByteArray in = TextoABytes(text);
    if (in.size() % 4 != 0)
        return errorBase64(QStringLiteral("Length of Base64 encoded input string is not a multiple of 4."));

    qsizetype l = in.size();
    while (l > 0 && in[l - 1] == '=')
        --l;
    // Each significant character carries six bits: 2 give 1 byte, 3 give 2 and 4 give 3. "YWI="
    // has l = 3 and so total = 2.
    const qsizetype total = l * 3 / 4;
    if (total == 0)
        return platform::Error{platform::ErrorKind::Parse, QStringLiteral("base64-vacio"),
                               QStringLiteral("El texto Base64 no contiene datos."), QString()};

    QByteArray out(total, '\0');
    qsizetype o = 0;
    for (qsizetype i = 0; i < l; i += 4) {
        // The first two of a group are always read (the second may be a dropped "=", which the
        // check refuses); the third and fourth count as "A" past the significant length.
        const uchar b[4] = {static_cast<uchar>(in[i]), static_cast<uchar>(in[i + 1]),
                            i + 2 < l ? static_cast<uchar>(in[i + 2]) : uchar('A'),
                            i + 3 < l ? static_cast<uchar>(in[i + 3]) : uchar('A')};
        int x[4];
        for (int k = 0; k < 4; ++k) {
            // The test against 127 must come first, since it guards the table lookup beside it.
            if (b[k] > 127 || kInverse[b[k]] > 63)
                return errorBase64(QStringLiteral("Illegal character in Base64 encoded data."));
            x[k] = kInverse[b[k]];
        }
        // With "YWI=" the indices are 24, 22, 8 and the filler 0: (24 << 2) | 1 = 97 and (6 << 4)
        // | 2 = 98. The third byte is then skipped because o has reached total.
        out[o++] = static_cast<char>(((x[0] << 2) | (x[1] >> 4)) & 0xFF);
        if (o < total)
            out[o++] = static_cast<char>((((x[1] & 15) << 4) | (x[2] >> 2)) & 0xFF);
        if (o < total)
            out[o++] = static_cast<char>(((x[2] << 6) & 0xFF) | x[3]);
    }
    return out;
}

platform::Result<QString> Base64ATexto(const QString &text)
{
    // Base64ABytes treats an empty text as a failure, so it is answered before the call.
    if (text.isEmpty())
        return QString();
    auto bytes = Base64ABytes(text);
    if (!bytes)
        return bytes.error();
    return BytesATexto(*bytes);
}

QString EscapaXML(const QString &text)
{
    QString s = text;
    // Were this replaced later, it would escape the ampersands of the entities just written: "<"
    // would end as "&amp;lt;".
    s.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    s.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    s.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    s.replace(QLatin1Char('"'), QStringLiteral("&quot;"));
    s.replace(QLatin1Char('\''), QStringLiteral("&apos;"));
    return s;
}

QString CnvHexDeBytes(const QByteArray &bytes)
{
    return platform::text::toHex(bytes);
}

QByteArray CnvBytesDeHex(const QString &hex)
{
    // The error is dropped, so a caller cannot tell invalid text from empty text by the result;
    // fromHex itself gives the reason.
    return platform::text::fromHex(hex).valueOr(QByteArray());
}

QString CnvBase64DeBytes(const QByteArray &bytes)
{
    return platform::text::toBase64(bytes);
}

QByteArray CnvBytesDeBase64(const QString &base64)
{
    return platform::text::fromBase64(base64).valueOr(QByteArray());
}

} // namespace platform::text
