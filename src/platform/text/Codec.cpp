/*
 * Converts byte arrays to and from hexadecimal and padded Base64. The encoders walk the bytes and
 * look digits up in constant alphabets; the decoders go through the text once, gathering digits
 * until a byte or a group of three is complete. A bad character or a wrong length leaves through
 * badHex or badBase64, and the bytes gathered so far are discarded. The functions keep no state
 * between calls.
 */
#include "platform/text/Codec.h"

#include <array>

namespace platform::text {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

bool isXmlSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// Only the ASCII digits and letters are accepted; digits of other scripts, which QChar::isDigit
// would take, give -1.
int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    return -1;
}

// Zero is a real index ("A"), so other entries hold -1. The "=" is among them, and fromBase64 has
// to handle it before looking a character up.
constexpr std::array<qint8, 128> makeReverse()
{
    std::array<qint8, 128> r{};
    for (auto &v : r)
        v = -1;
    for (int i = 0; i < 64; ++i)
        r[static_cast<std::size_t>(kAlphabet[i])] = static_cast<qint8>(i);
    return r;
}
constexpr auto kReverse = makeReverse();

int base64Value(QChar c)
{
    return c.unicode() < 128 ? kReverse[c.unicode()] : -1;
}

Error codecError(const QString &message, const QString &detail)
{
    return Error{ErrorKind::Parse, QString(), message, detail};
}

Error badHex(const QString &detail)
{
    return codecError(QStringLiteral("El texto hexadecimal no es válido"), detail);
}

Error badBase64(const QString &detail)
{
    return codecError(QStringLiteral("El texto Base64 no es válido"), detail);
}

// The position counts from zero in the text as given, skipped white space included. The code point
// is padded to four hex digits, as in U+0040 for "@".
QString badCharacter(QChar c, qsizetype pos)
{
    return QStringLiteral("carácter U+%1 en la posición %2")
        .arg(c.unicode(), 4, 16, QLatin1Char('0'))
        .arg(pos);
}

} // namespace

QString toHex(QByteArrayView bytes)
{
    QString out;
    out.reserve(bytes.size() * 2);
    for (const char b : bytes) {
        // char may be signed; without the cast a byte from 0x80 up would shift to a negative index
        // into the digits.
        const auto v = static_cast<uchar>(b);
        out.append(QLatin1Char(kHexDigits[v >> 4]));
        out.append(QLatin1Char(kHexDigits[v & 0x0F]));
    }
    return out;
}

Result<QByteArray> fromHex(QStringView text)
{
    QByteArray out;
    out.reserve(text.size() / 2);
    // The first digit of a pair waits here, -1 meaning none. It outlives skipped white space, so
    // "4 1" still gives the byte 0x41.
    int high = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (isXmlSpace(c))
            continue;
        const int v = hexValue(c);
        if (v < 0)
            return badHex(badCharacter(c, i));
        if (high < 0) {
            high = v;
        } else {
            out.append(static_cast<char>((high << 4) | v));
            high = -1;
        }
    }
    // A digit still waiting at the end has no partner, so the count was odd.
    if (high >= 0)
        return badHex(QStringLiteral("número impar de dígitos"));
    return out;
}

QString toBase64(QByteArrayView bytes)
{
    QString out;
    // Every started group of three bytes takes four characters: 1 byte gives 4, and 4 bytes give
    // 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    // Missing bytes count as 0 and the result is unsigned, so the shifts below can neither read
    // past the end nor extend a sign.
    const auto at = [&](qsizetype i) { return i < bytes.size() ? static_cast<uchar>(bytes[i]) : 0u; };
    for (qsizetype i = 0; i < bytes.size(); i += 3) {
        // For "ab" the group is 0x616200, cut into the indices 24, 22 and 8 ("YWI"). The fourth
        // place has no byte behind it and becomes "=".
        const unsigned group = (at(i) << 16) | (at(i + 1) << 8) | at(i + 2);
        out.append(QLatin1Char(kAlphabet[(group >> 18) & 0x3F]));
        out.append(QLatin1Char(kAlphabet[(group >> 12) & 0x3F]));
        out.append(i + 1 < bytes.size() ? QLatin1Char(kAlphabet[(group >> 6) & 0x3F]) : QLatin1Char('='));
        out.append(i + 2 < bytes.size() ? QLatin1Char(kAlphabet[group & 0x3F]) : QLatin1Char('='));
    }
    return out;
}

Result<QByteArray> fromBase64(QStringView text)
{
    QByteArray out;
    out.reserve(text.size() / 4 * 3);
    unsigned group = 0;
    int filled = 0;  // characters of the current quantum, padding included
    int padding = 0; // "=" seen so far; only the end of the text may hold them
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (isXmlSpace(c))
            continue;
        if (c == u'=') {
            // A pad may only take the third or fourth place of the last quantum.
            if (filled < 2)
                return badBase64(badCharacter(c, i));
            ++padding;
            // A pad shifts in six zero bits, so the earlier characters end at the same places as
            // in a full group.
            group <<= 6;
        } else {
            const int v = base64Value(c);
            // Once a pad is seen, only another pad may complete the group: "YQ=A" is refused at
            // the "A".
            if (v < 0 || padding > 0)
                return badBase64(badCharacter(c, i));
            group = (group << 6) | static_cast<unsigned>(v);
        }
        if (++filled == 4) {
            // Four characters make 24 bits, so the top byte needs no mask. "YQ==" gives 0x610000:
            // one byte, 0x61, with the two pads holding back the others.
            out.append(static_cast<char>(group >> 16));
            if (padding < 2)
                out.append(static_cast<char>((group >> 8) & 0xFF));
            if (padding < 1)
                out.append(static_cast<char>(group & 0xFF));
            // The next group starts from nothing; old bits left in place would spill into its
            // first byte, which is taken without a mask.
            group = 0;
            filled = 0;
            if (padding > 0) {
                // Padding closes the data: nothing but white space may follow.
                for (qsizetype j = i + 1; j < text.size(); ++j) {
                    if (!isXmlSpace(text[j]))
                        return badBase64(badCharacter(text[j], j));
                }
                break;
            }
        }
    }
    // Characters left over from an unfinished group, as the three of "YWI", mean that padding is
    // missing or the text was cut.
    if (filled != 0)
        return badBase64(QStringLiteral("la longitud no es múltiplo de 4"));
    return out;
}

} // namespace platform::text
