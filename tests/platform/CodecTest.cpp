/*
 * Runs the Base64 and hex codecs against the RFC vectors, against Qt's own encoders and against
 * malformed text. The encoders return plain strings; the decoders return a result whose ok() is
 * checked before its value or error is read. Generated bytes go through both directions, so an
 * encoder and a decoder that disagree show up at the length where they do.
 */
#include "platform/text/Codec.h"

#include <gtest/gtest.h>

using platform::text::fromBase64;
using platform::text::fromHex;
using platform::text::toBase64;
using platform::text::toHex;

namespace {

struct Vector {
    const char *data;
    const char *base64;
    const char *hex;
};

// RFC 4648, section 10.
const Vector kRfc4648[] = {
    {"", "", ""},
    {"f", "Zg==", "66"},
    {"fo", "Zm8=", "666F"},
    {"foo", "Zm9v", "666F6F"},
    {"foob", "Zm9vYg==", "666F6F62"},
    {"fooba", "Zm9vYmE=", "666F6F6261"},
    {"foobar", "Zm9vYmFy", "666F6F626172"},
};

QByteArray everyByte(int n)
{
    QByteArray b;
    // 7 and 256 share no factor, so 256 consecutive values of i give each byte value once, out of
    // order: 3, 10, 17 and so on, with i = 37 wrapping from 262 to 6.
    for (int i = 0; i < n; ++i)
        b.append(static_cast<char>((i * 7 + 3) & 0xFF));
    return b;
}

} // namespace

TEST(Codec, rfc4648Vectors)
{
    for (const auto &v : kRfc4648) {
        const QByteArray data(v.data);
        const QString b64 = QString::fromLatin1(v.base64);
        const QString hex = QString::fromLatin1(v.hex);
        EXPECT_EQ(toBase64(data), b64) << v.data;
        EXPECT_EQ(toHex(data), hex) << v.data;
        const auto b = fromBase64(b64);
        ASSERT_TRUE(b.ok()) << v.base64;
        EXPECT_EQ(*b, data);
        // toHex writes capitals, so lowering them here proves that fromHex takes small letters
        // too.
        const auto h = fromHex(hex.toLower());
        ASSERT_TRUE(h.ok()) << v.hex;
        EXPECT_EQ(*h, data);
    }
}

TEST(Codec, agreesWithQtOnEveryLength)
{
    for (int n = 0; n < 260; ++n) {
        const QByteArray data = everyByte(n);
        const QString b64 = toBase64(data);
        EXPECT_EQ(b64, QString::fromLatin1(data.toBase64())) << n;
        EXPECT_EQ(toHex(data), QString::fromLatin1(data.toHex().toUpper())) << n;
        EXPECT_EQ(fromBase64(b64).valueOr("x"), data) << n;
        EXPECT_EQ(fromHex(toHex(data)).valueOr("x"), data) << n;
    }
}

TEST(Codec, base64SkipsXmlWhiteSpace)
{
    const QByteArray data = everyByte(200);
    const QString flat = toBase64(data);
    QString wrapped;
    // 200 bytes make 268 characters: three lines of 76 and one of 40, with a line break after the
    // last one too.
    for (qsizetype i = 0; i < flat.size(); i += 76)
        wrapped += flat.mid(i, 76) + QStringLiteral("\r\n");
    EXPECT_EQ(fromBase64(wrapped).valueOr("x"), data);
    EXPECT_EQ(fromBase64(QStringLiteral("\n\t Zm9v\nYg =\t= \n")).valueOr("x"), QByteArray("foob"));
    EXPECT_EQ(fromHex(QStringLiteral(" 66 6f\n6F ")).valueOr("x"), QByteArray("foo"));
}

TEST(Codec, refusesMalformedBase64)
{
    struct Case {
        const char16_t *text;
        const char *why;
    };
    // "Zg=a" has a good length and good characters, and fails on the place of its pad. "Zg==Zg=="
    // would pass if each quantum were judged alone, so the decoder must know which one is the
    // last.
    const Case cases[] = {
        {u"Zg=", "length not a multiple of four"},
        {u"Zg", "padding missing"},
        {u"Zm9vY", "one character over a quantum"},
        {u"Z===", "three pads"},
        {u"====", "padding only"},
        {u"=Zg=", "pad in front"},
        {u"Zg=a", "data after a pad in the quantum"},
        {u"Zg==Zg==", "data after the padded quantum"},
        {u"Zm9v!mFy", "character outside the alphabet"},
        {u"Zm9-", "URL-safe alphabet"},
        {u"Zm9\u00F1", "non-ASCII letter"},
        {u"Zm9v\fYmFy", "form feed is not XML white space"},
    };
    for (const auto &c : cases) {
        const auto r = fromBase64(QString::fromUtf16(c.text));
        EXPECT_FALSE(r.ok()) << c.why;
        if (!r.ok()) {
            EXPECT_EQ(r.error().kind, platform::ErrorKind::Parse) << c.why;
            EXPECT_FALSE(r.error().message.isEmpty()) << c.why;
        }
    }
}

TEST(Codec, refusesMalformedHex)
{
    // "0x66" has an even length, so it is the x that gets it refused: a prefix is not stripped.
    const char *cases[] = {"6", "666", "6G", "0x66", "66-6F", "\xC3\xA9"};
    for (const char *c : cases) {
        const auto r = fromHex(QString::fromUtf8(c));
        EXPECT_FALSE(r.ok()) << c;
        if (!r.ok()) {
            EXPECT_EQ(r.error().kind, platform::ErrorKind::Parse) << c;
        }
    }
}
