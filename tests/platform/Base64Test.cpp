/*
 * Checks the Base64, byte-and-text and XML escaping helpers against fixed vectors and round trips.
 * Two decoders with opposite rules are held apart: DecodificaBase64 returns plain text, skips
 * white space and accepts missing padding, while Base64ABytes returns a result and refuses both.
 * The RFC table feeds the tests of both, and the 256-byte array drives the round trips, so that a
 * byte changed by a code page or a signed char shows up.
 */
#include "platform/text/Base64.h"

#include "platform/text/Cp1252.h"

#include <QXmlStreamReader>

#include <gtest/gtest.h>

using platform::text::Base64ABytes;
using platform::text::Base64ATexto;
using platform::text::CodificaBase64;
using platform::text::DecodificaBase64;
using platform::text::EscapaXML;

namespace {

// Literals spell non-ASCII characters as the hex escapes of their UTF-8 bytes: \xC3\xB1 comes in
// as two bytes and leaves as the one character U+00F1.
QString u8(const char *s)
{
    return QString::fromUtf8(s);
}

// RFC 4648, section 10.
struct VectorBase64 {
    const char *data;
    const char *base64;
};
// Lengths run from 0 to 6 bytes, so a full last group, one byte over and two bytes over each
// appear at least twice.
const VectorBase64 kRfc4648Base64[] = {
    {"", ""},
    {"f", "Zg=="},
    {"fo", "Zm8="},
    {"foo", "Zm9v"},
    {"foob", "Zm9vYg=="},
    {"fooba", "Zm9vYmE="},
    {"foobar", "Zm9vYmFy"},
};

QString sinRelleno(const char *b64)
{
    QString s = QString::fromLatin1(b64);
    s.remove(QLatin1Char('='));
    return s;
}

QByteArray todosLosBytes()
{
    QByteArray b;
    for (int i = 0; i < 256; ++i)
        b.append(static_cast<char>(i));
    return b;
}

} // namespace

TEST(CodificaBase64, writesNoPadding)
{
    for (const auto &v : kRfc4648Base64)
        EXPECT_EQ(CodificaBase64(QString::fromLatin1(v.data)), sinRelleno(v.base64)) << v.data;
    EXPECT_EQ(CodificaBase64(QStringLiteral("abc")), QStringLiteral("YWJj"));
    EXPECT_EQ(CodificaBase64(QStringLiteral("ab")), QStringLiteral("YWI"));
    EXPECT_EQ(CodificaBase64(QStringLiteral("a")), QStringLiteral("YQ"));
}

TEST(DecodificaBase64, readsPaddedAndUnpadded)
{
    for (const auto &v : kRfc4648Base64) {
        EXPECT_EQ(DecodificaBase64(QString::fromLatin1(v.base64)), QString::fromLatin1(v.data)) << v.base64;
        EXPECT_EQ(DecodificaBase64(sinRelleno(v.base64)), QString::fromLatin1(v.data)) << v.base64;
    }
    struct Case {
        const char *in;
        const char *out;
        const char *why;
    };
    // In "!WI=" the stray character ends up as six one bits. With the top two bits of W (22,
    // 010110) they make 11111101, which is 0xFD or U+00FD, and the b after it stays intact. The
    // expected literal is split because a hex escape takes in the hex digits that follow it and
    // would swallow the b.
    const Case cases[] = {
        {"YWI=", "ab", "padded"},
        {"YWI", "ab", "unpadded"},
        {"Y", "", "no byte complete"},
        {"", "", "empty"},
        {"Zm9v\r\nYmFy", "foobar", "a line break is skipped"},
        {"Zm9v\nYmFy\nYQ==\n", "foobara", "line-wrapped with a final break"},
        {" Zm 9v\tYmFy ", "foobar", "blanks and tabs are skipped"},
        {"!WI=",
         "\xC3\xBD"
         "b",
         "outside the alphabet: its bytes fall as they may"},
        {"Zm9vYmFy!!!!Zm9v", "foobarfoo", "a whole group outside the alphabet gives nothing"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DecodificaBase64(u8(c.in)), u8(c.out)) << c.why;
}

TEST(DecodificaBase64, isTheInverseOfCodificaBase64OverTheCodePage)
{
    // Every character of the code page, in byte order, then some of 0x80 to 0x9F again.
    QString texto = platform::text::fromCp1252(todosLosBytes());
    texto.append(u8("\xE2\x82\xAC\xE2\x80\x9C\xE2\x80\x93\xC5\xB8"));
    // Steps of 7 move the length by one modulo 3 (0, 7, 14 leave 0, 1, 2), so the prefixes go
    // through the three ways a last group can end.
    for (qsizetype n = 0; n <= texto.size(); n += 7) {
        const QString parte = texto.left(n);
        EXPECT_EQ(DecodificaBase64(CodificaBase64(parte)), parte) << n;
    }
}

TEST(Base64, textCodecUsesWindows1252WhileByteCodecUsesQuestionMark)
{
    // The euro is where the two encoders part. Windows-1252 gives it byte 0x80, which splits into
    // indexes 32 and 0, "gA"; TextoABase64 encodes "?" (0x3F) instead, which gives indexes 15 and
    // 48, "Pw" and two pads.
    const QString euro = u8("\xE2\x82\xAC");
    EXPECT_EQ(CodificaBase64(euro), QStringLiteral("gA"));                 // byte 0x80
    EXPECT_EQ(platform::text::TextoABase64(euro), QStringLiteral("Pw==")); // "?"
    EXPECT_EQ(DecodificaBase64(QStringLiteral("gA")), euro);
    EXPECT_EQ(CodificaBase64(u8("\xC3\xB1")),
              platform::text::TextoABase64(u8("\xC3\xB1")).remove(QLatin1Char('=')));
}

TEST(CaracterBase64, mapsIndexesBothWays)
{
    const QString alfabeto =
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/");
    for (int k = 0; k < 64; ++k) {
        EXPECT_EQ(platform::text::CaracterBase64(k), alfabeto.mid(k, 1)) << k;
        EXPECT_EQ(platform::text::IndiceBase64(alfabeto.mid(k, 1)), k) << k;
    }
    // Masking or reducing the index modulo 64 would turn -64 and 64 into 0, or "A", so these
    // values prove a real range check.
    for (const int k : {-1, -64, 64, 1000})
        EXPECT_EQ(platform::text::CaracterBase64(k), QString()) << k;
    for (const char *s : {"", "=", " ", "-", "_", "\xC3\xB1", "AB"})
        EXPECT_EQ(platform::text::IndiceBase64(u8(s)), -1) << s;
}

TEST(Base64ABytes, decodesRfc4648Vectors)
{
    for (const auto &v : kRfc4648Base64) {
        EXPECT_EQ(platform::text::TextoABase64(QString::fromLatin1(v.data)), QString::fromLatin1(v.base64));
        if (*v.data == '\0')
            continue; // no byte would result: see refusals
        // The RFC data has no zero byte, so building the expected array from a C string loses
        // nothing.
        const auto b = Base64ABytes(QString::fromLatin1(v.base64));
        ASSERT_TRUE(b.ok()) << v.base64;
        EXPECT_EQ(*b, QByteArray(v.data));
        EXPECT_EQ(Base64ATexto(QString::fromLatin1(v.base64)).valueOr(QStringLiteral("x")),
                  QString::fromLatin1(v.data));
    }
    // The fallback "x" differs from the expected bytes, so a refused input fails the comparison.
    EXPECT_EQ(Base64ABytes(QStringLiteral("QQ==")).valueOr("x"), QByteArray("A"));
    const QByteArray bytes = todosLosBytes();
    EXPECT_EQ(Base64ABytes(platform::text::BytesABase64(bytes)).valueOr("x"), bytes);
}

TEST(Base64ABytes, refusesMalformedInput)
{
    const QString largo = QStringLiteral("Length of Base64 encoded input string is not a multiple of 4.");
    const QString ilegal = QStringLiteral("Illegal character in Base64 encoded data.");
    struct Case {
        const char *in;
        const QString *message; // nullptr: fails because no byte would result
        const char *why;
    };
    // Length is judged before the alphabet: "Zm9vYg==\r\n" has 10 characters and gets the length
    // message, while "YWI\n" has 4, passes that test and fails on its line break. "Q===" and
    // "QUFBQ===" end in the same group but fail differently, since the first one yields no byte at
    // all.
    const Case cases[] = {
        {"YWI", &largo, "unpadded"},
        {"Zm9vYg==\r\n", &largo, "a line break counts"},
        {"YW=I", &ilegal, "pad inside the data"},
        {"QUFBQ===", &ilegal, "last group with one significant character"},
        {"YWI\n", &ilegal, "white space is not skipped"},
        {"Zm9v!mFy", &ilegal, "outside the alphabet"},
        {"Zm9v\xC3\xB1mFy", &ilegal, "byte above 127"},
        {"Zm9v\xE2\x82\xAC"
         "mFy",
         &ilegal, "character above U+00FF"},
        {"Q===", nullptr, "single character and three pads"},
        {"====", nullptr, "pads only"},
        {"", nullptr, "empty"},
    };
    for (const auto &c : cases) {
        const auto r = Base64ABytes(u8(c.in));
        ASSERT_FALSE(r.ok()) << c.why;
        EXPECT_EQ(r.error().kind, platform::ErrorKind::Parse) << c.why;
        if (c.message) {
            EXPECT_EQ(r.error().message, *c.message) << c.why;
            EXPECT_EQ(r.error().code, QStringLiteral("-2147221504")) << c.why; // 0x80040000
        } else {
            EXPECT_NE(r.error().message, largo) << c.why;
            EXPECT_NE(r.error().message, ilegal) << c.why;
        }
    }
    EXPECT_FALSE(Base64ATexto(QStringLiteral("YWI")).ok());
    EXPECT_FALSE(Base64ATexto(QStringLiteral("====")).ok());
}

TEST(Base64ATexto, emptyInputIsEmptyText)
{
    // Empty text succeeds here although Base64ABytes refuses the same input, so the text form
    // cannot simply pass on that refusal.
    const auto r = Base64ATexto(QString());
    ASSERT_TRUE(r.ok());
    EXPECT_TRUE(r->isEmpty());
    EXPECT_EQ(platform::text::BytesABase64(QByteArray()), QString());
}

TEST(TextoABytes, takesOneByteACharacter)
{
    EXPECT_EQ(platform::text::TextoABytes(QString()), QByteArray());
    // Characters up to U+00FF become the byte of the same number; the euro and U+0416 lie above it
    // and become one "?" each.
    EXPECT_EQ(platform::text::TextoABytes(u8("a\xC3\xB1\xC3\xBF\xE2\x82\xAC\xD0\x96")),
              QByteArray("a\xF1\xFF??"));
    const QByteArray bytes = todosLosBytes();
    const QString texto = platform::text::BytesATexto(bytes);
    ASSERT_EQ(texto.size(), 256);
    // Byte i must become code point i, also from 0x80 to 0x9F, where fromCp1252 gives characters
    // such as the euro.
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(texto[i].unicode(), i);
    EXPECT_EQ(platform::text::TextoABytes(texto), bytes);
}

TEST(CodificaBytesBase64, encodesTheFirstCountBytes)
{
    const QByteArray foobar("foobar");
    struct Case {
        qsizetype n;
        const char *out;
    };
    // The count is clamped at both ends: 0 and -3 give an empty string, and 99 gives the same as
    // 6, the real size.
    const Case cases[] = {{0, ""},         {-3, ""},        {1, "Zg=="},     {3, "Zm9v"},
                          {5, "Zm9vYmE="}, {6, "Zm9vYmFy"}, {99, "Zm9vYmFy"}};
    for (const auto &c : cases)
        EXPECT_EQ(platform::text::CodificaBytesBase64(foobar, c.n), QString::fromLatin1(c.out)) << c.n;
}

TEST(EscapaXML, escapesThePredefinedEntities)
{
    struct Case {
        const char *in;
        const char *out;
        const char *why;
    };
    // The ampersand has to be replaced first or in a single pass: done after "<", it would turn
    // "&lt;" into "&amp;lt;".
    const Case cases[] = {
        {"", "", "empty"},
        {"A & B <C> \"d\" 'e'", "A &amp; B &lt;C&gt; &quot;d&quot; &apos;e&apos;", "all five"},
        {"&amp;", "&amp;amp;", "an entity already there is escaped again"},
        {"PE\xC3\x91"
         "A & <x",
         "PE\xC3\x91"
         "A &amp; &lt;x",
         "capital \xC3\x91 is kept"},
        {"Se\xC3\xB1or \xE2\x80\x93 \xC3\xA9", "Se\xC3\xB1or \xE2\x80\x93 \xC3\xA9",
         "other letters untouched"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(EscapaXML(u8(c.in)), u8(c.out)) << c.why;
}

TEST(EscapaXML, readsBackThroughAnXmlParser)
{
    const QString valor = u8("D'Angelo & \"Hijos\" <S.A.> &amp; MU\xC3\x91OZ");
    // The value stands in a double-quoted attribute, a single-quoted one and element text, so each
    // quote character is tested inside its own delimiter.
    const QString doc = u8("<a v=\"") + EscapaXML(valor) + u8("\" w='") + EscapaXML(valor) + u8("'>") +
                        EscapaXML(valor) + u8("</a>");
    QXmlStreamReader xml(doc);
    ASSERT_TRUE(xml.readNextStartElement()) << xml.errorString().toStdString();
    // Attributes are read before readElementText(), which moves the reader on to the end tag.
    EXPECT_EQ(xml.attributes().value(QLatin1String("v")), valor);
    EXPECT_EQ(xml.attributes().value(QLatin1String("w")), valor);
    EXPECT_EQ(xml.readElementText(), valor);
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
}

TEST(CnvWrappers, convertAndNeverFail)
{
    // The explicit length is needed because the first byte is zero and would end a C string at
    // once.
    const QByteArray bytes("\x00\x01\xAB\xFF", 4);
    EXPECT_EQ(platform::text::CnvHexDeBytes(bytes), QStringLiteral("0001ABFF"));
    EXPECT_EQ(platform::text::CnvBytesDeHex(QStringLiteral("0001abFF")), bytes);
    EXPECT_EQ(platform::text::CnvBase64DeBytes(bytes), QStringLiteral("AAGr/w=="));
    EXPECT_EQ(platform::text::CnvBytesDeBase64(QStringLiteral("AAGr\r\n/w==")), bytes);

    EXPECT_EQ(platform::text::CnvHexDeBytes(QByteArray()), QString());
    EXPECT_EQ(platform::text::CnvBase64DeBytes(QByteArray()), QString());
    // Malformed input gives an empty array and no reason, so a caller that needs the reason has to
    // use a function that returns a result.
    for (const char *malo : {"no es base64!", "AAG", "AA=A"})
        EXPECT_TRUE(platform::text::CnvBytesDeBase64(QString::fromLatin1(malo)).isEmpty()) << malo;
    for (const char *malo : {"0G", "ABC", "0x01"})
        EXPECT_TRUE(platform::text::CnvBytesDeHex(QString::fromLatin1(malo)).isEmpty()) << malo;
}
