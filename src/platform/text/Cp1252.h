#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QChar>
#include <QString>
#include <QStringView>

#include <optional>

namespace platform::text {

// Windows-1252, the single-byte code page of the Spanish-language workstations whose settings,
// passwords and Base64 texts this program still reads. Qt has no such codec without ICU.
//
// Decoding is total: the five bytes the code page leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D)
// become the C1 controls of the same value, as Windows itself decodes them, so every byte
// round-trips through a character.
//
// Encoding works one UTF-16 code unit at a time, so a text of n units always gives n bytes.
// A unit the code page lacks (Cyrillic, CJK, a surrogate half, U+0080 and the other C1 controls
// that Windows-1252 replaced with printable signs) becomes '?', Windows' default character.

// The byte of one code unit, or nothing when the code page lacks it.
std::optional<uchar> cp1252Byte(QChar c);
// The character of one byte.
QChar cp1252Char(uchar b);

QByteArray toCp1252(QStringView text);
QString fromCp1252(QByteArrayView bytes);

} // namespace platform::text
