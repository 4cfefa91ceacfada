/*
 * Checks EncriptaTexto, which combines each Windows-1252 byte of a text with a key byte by
 * exclusive or. The key repeats along the text, and its bytes grow by 17 at each pass. Since the
 * operation undoes itself, the same call with the same key both hides a text and brings it back.
 * The tests reach it through a helper that unwraps the result.
 */
#include "shell/EncriptaTexto.h"

#include "platform/text/Cp1252.h"

#include <gtest/gtest.h>

using shell::ClaveEncriptaTexto;

namespace {

QString u8(const char *s)
{
    return QString::fromUtf8(s);
}

QString encripta(const QString &texto, const QString &clave)
{
    // A failed call is reported but does not stop the test, which goes on with an empty string.
    auto r = shell::EncriptaTexto(texto, clave);
    EXPECT_TRUE(r.ok());
    return r.valueOr(QString());
}

} // namespace

TEST(EncriptaTexto, refusesAnEmptyKey)
{
    // Key bytes are picked by position modulo the key's length, which has no meaning for length
    // zero.
    const auto r = shell::EncriptaTexto(QStringLiteral("secreto"), QString());
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().kind, platform::ErrorKind::Validation);
}

TEST(EncriptaTexto, defaultKeyIsEightPrintableAsciiCharacters)
{
    const QString clave = ClaveEncriptaTexto();
    ASSERT_EQ(clave.size(), 8);
    for (const QChar c : clave)
        EXPECT_TRUE(c.unicode() >= 0x21 && c.unicode() <= 0x7E) << int(c.unicode());
}

TEST(EncriptaTexto, isItsOwnInverse)
{
    // The literal is split after the second ñ because a hex escape takes every hex digit that
    // follows, and the next letter, a, is one. The euro sign and the curly quotes are in
    // Windows-1252 but not in Latin-1.
    const char *textos[] = {
        "",
        "a",
        "Password1",
        "ESCUELA KEMPER URGATE",
        "EKU9003173C9",
        "Av. Insurgentes Sur 1234, Col. Del Valle, C.P. 03100",
        "Mu\xC3\xb1oz Pe\xC3\xb1"
        "a \xC3\x81lvarez \xE2\x82\xAC \xE2\x80\x9Cok\xE2\x80\x9D",
        "correo@dominio.com.mx",
    };
    // Keys of 8, 1 and 16 characters; with the single one, the key byte grows at every position.
    for (const QString &clave :
         {ClaveEncriptaTexto(), QStringLiteral("k"), QStringLiteral("otra clave larga")}) {
        for (const char *t : textos) {
            const QString texto = u8(t);
            const QString oculto = encripta(texto, clave);
            EXPECT_EQ(oculto.size(), texto.size()) << t;
            // Texts of up to three characters are not required to change; the empty one cannot.
            if (texto.size() > 3) {
                EXPECT_NE(oculto, texto) << t;
            }
            EXPECT_EQ(encripta(oculto, clave), texto) << t;
        }
    }
    // Every character of the code page, long enough for each key byte to wrap around 256.
    QByteArray todos;
    for (int i = 0; i < 3 * 256; ++i)
        todos.append(static_cast<char>(i & 0xFF));
    const QString texto = platform::text::fromCp1252(todos);
    EXPECT_EQ(encripta(encripta(texto, ClaveEncriptaTexto()), ClaveEncriptaTexto()), texto);
}

// NUL characters show the key stream itself: position p carries (k[p mod L] + 17 * (p div L)) mod 256.
TEST(EncriptaTexto, keyGrowsBySeventeenAtEachUse)
{
    for (const QString &clave : {ClaveEncriptaTexto(), QStringLiteral("abc"), QStringLiteral("~")}) {
        const int l = static_cast<int>(clave.size());
        const int n = l * 40; // 17 * 40 passes 256 more than twice
        const QString flujo = encripta(QString(n, QChar(0)), clave);
        ASSERT_EQ(flujo.size(), n);
        for (int p = 0; p < n; ++p) {
            // With the key abc, position 4 gives 98 + 17 = 115, and position 30 gives 97 + 170 =
            // 267, which wraps to 11.
            const int esperado = (clave[p % l].unicode() + 17 * (p / l)) % 256;
            ASSERT_EQ(platform::text::cp1252Byte(flujo[p]), std::optional<uchar>(esperado))
                << "position " << p << " key " << clave.toStdString();
        }
    }
    // The ninth character uses the first key character plus 17, the seventeenth plus 34.
    const QString clave = ClaveEncriptaTexto();
    const QString flujo = encripta(QString(17, QChar(u'A')), clave);
    EXPECT_EQ(platform::text::cp1252Byte(flujo[8]),
              std::optional<uchar>('A' ^ ((clave[0].unicode() + 17) & 0xFF)));
    EXPECT_EQ(platform::text::cp1252Byte(flujo[16]),
              std::optional<uchar>('A' ^ ((clave[0].unicode() + 34) & 0xFF)));
}

TEST(EncriptaTexto, sharedPrefixesGiveSharedPrefixes)
{
    const QString a = encripta(QStringLiteral("Calle Reforma 100"), ClaveEncriptaTexto());
    const QString b = encripta(QStringLiteral("Calle Reforma 222, piso 3"), ClaveEncriptaTexto());
    // The first 14 characters are equal, and a key byte depends on the position alone, not on the
    // text before it or its length.
    EXPECT_EQ(a.left(14), b.left(14));
    EXPECT_NE(a.mid(14, 3), b.mid(14, 3));
}

TEST(EncriptaTexto, mayYieldControlCharacters)
{
    // A with A gives 0 and B with C gives 1, so a result may hold NULs and must be handled by its
    // length.
    const QString r = encripta(QStringLiteral("AB"), QStringLiteral("AC"));
    ASSERT_EQ(r.size(), 2);
    EXPECT_EQ(r[0].unicode(), 0);
    EXPECT_EQ(r[1].unicode(), 1);
}

TEST(EncriptaTexto, charactersOutsideTheCodePageCountAsQuestionMarks)
{
    // The Cyrillic letter has no byte in the code page and is hidden as a question mark, so it
    // cannot be brought back.
    const QString clave = ClaveEncriptaTexto();
    EXPECT_EQ(encripta(u8("x\xD0\x96y"), clave), encripta(QStringLiteral("x?y"), clave));
}
