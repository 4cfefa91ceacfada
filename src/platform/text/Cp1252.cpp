#include "platform/text/Cp1252.h"

#include <array>

namespace platform::text {

namespace {

// Bytes 0x80 to 0x9F; the rest of the code page is ISO 8859-1. Undefined bytes keep their
// C1 control (see the header).
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 0x80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 0x88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 0x90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 0x98
};

constexpr uchar kDefault = '?';

} // namespace

std::optional<uchar> cp1252Byte(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return static_cast<uchar>(u);
    for (std::size_t i = 0; i < kHigh.size(); ++i) {
        if (kHigh[i] == u)
            return static_cast<uchar>(0x80 + i);
    }
    return std::nullopt;
}

QChar cp1252Char(uchar b)
{
    if (b >= 0x80 && b <= 0x9F)
        return QChar(kHigh[b - 0x80]);
    return QChar(static_cast<char16_t>(b));
}

QByteArray toCp1252(QStringView text)
{
    QByteArray out;
    out.reserve(text.size());
    for (const QChar c : text)
        out.append(static_cast<char>(cp1252Byte(c).value_or(kDefault)));
    return out;
}

QString fromCp1252(QByteArrayView bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (const char b : bytes)
        out.append(cp1252Char(static_cast<uchar>(b)));
    return out;
}

} // namespace platform::text
