/*
 * Compares the Windows-1252 conversion with the system's iconv, then checks it in both directions.
 * Decoding gives a character for each of the 256 bytes, while cp1252Byte returns an optional
 * because a character may have no byte; toCp1252 writes "?" in its place.
 */
#include "platform/text/Cp1252.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <optional>

using platform::text::cp1252Byte;
using platform::text::cp1252Char;
using platform::text::fromCp1252;
using platform::text::toCp1252;

namespace {

// The system's own converter, as an independent reference; nothing when it has no character for
// the byte.
std::optional<char16_t> iconvChar(uchar b)
{
    iconv_t cd = iconv_open("UTF-16LE", "WINDOWS-1252");
    // A converter that cannot be opened gives the same empty answer as an undefined byte, which is
    // why the test below first probes with 'A'.
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    char in[1] = {static_cast<char>(b)};
    unsigned char out[4] = {};
    char *pin = in;
    char *pout = reinterpret_cast<char *>(out);
    size_t inLeft = 1;
    size_t outLeft = sizeof out;
    const size_t r = iconv(cd, &pin, &inLeft, &pout, &outLeft);
    iconv_close(cd);
    // One UTF-16 unit fills 2 of the 4 bytes, so exactly 2 must be left over.
    if (r == static_cast<size_t>(-1) || outLeft != 2)
        return std::nullopt;
    // The low byte comes first: 0x80 gives AC 20, hence 0x20AC.
    return static_cast<char16_t>(out[0] | (out[1] << 8));
}

} // namespace

TEST(Cp1252, decodesEveryDefinedByteAsTheSystemConverterDoes)
{
    ASSERT_TRUE(iconvChar('A').has_value()) << "iconv lacks WINDOWS-1252";
    int undefined = 0;
    for (int b = 0; b < 256; ++b) {
        const auto ref = iconvChar(static_cast<uchar>(b));
        if (ref) {
            EXPECT_EQ(cp1252Char(static_cast<uchar>(b)).unicode(), *ref) << "byte " << b;
        } else {
            ++undefined;
            // Left undefined by the code page: the C1 control of the same value, as Windows reads it.
            EXPECT_EQ(cp1252Char(static_cast<uchar>(b)).unicode(), b) << "byte " << b;
        }
    }
    // Windows-1252 leaves five bytes undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D). A higher count
    // means that the converter failed on a defined byte; a lower one is allowed, as a converter
    // may map some of them.
    EXPECT_LE(undefined, 5);
}

TEST(Cp1252, everyByteRoundTripsThroughItsCharacter)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b) {
        all.append(static_cast<char>(b));
        EXPECT_EQ(cp1252Byte(cp1252Char(static_cast<uchar>(b))), std::optional<uchar>(b)) << "byte " << b;
    }
    EXPECT_EQ(toCp1252(fromCp1252(all)), all);
}

TEST(Cp1252, encodesKnownCharacters)
{
    struct Case {
        char16_t c;
        int byte;
    };
    const Case cases[] = {
        {u'A', 0x41},      {u'\0', 0x00},     {u'\u00D1', 0xD1}, {u'\u00F1', 0xF1}, {u'\u00E1', 0xE1},
        {u'\u00FF', 0xFF}, {u'\u00A0', 0xA0}, {u'\u20AC', 0x80}, {u'\u201C', 0x93}, {u'\u2013', 0x96},
        {u'\u0178', 0x9F}, {u'\u0081', 0x81}, {u'\u009D', 0x9D},
    };
    for (const auto &c : cases)
        EXPECT_EQ(cp1252Byte(QChar(c.c)), std::optional<uchar>(c.byte)) << "U+" << std::hex << int(c.c);
}

TEST(Cp1252, charactersOutsideTheCodePageBecomeQuestionMarks)
{
    const char16_t missing[] = {u'\u0416', u'\u4E2D',        u'\u0080', u'\u009F',
                                u'\u0100', char16_t(0xD83D), u'\uFFFD'};
    for (const char16_t c : missing) {
        EXPECT_FALSE(cp1252Byte(QChar(c)).has_value()) << "U+" << std::hex << int(c);
        EXPECT_EQ(toCp1252(QStringView(&c, 1)), QByteArray("?"));
    }
    // One byte per UTF-16 unit, so a surrogate pair gives two.
    EXPECT_EQ(toCp1252(QString::fromUtf8("a\xF0\x9F\x98\x80z")), QByteArray("a??z"));
}
