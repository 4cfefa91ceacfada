#pragma once

#include <QString>

namespace cfdi {

// The text that the bytes of `texto` encode in UTF-8, when `texto` carries one byte per
// character as the Base64 text decoder gives them (each byte as its Windows-1252 character).
// A stamped CFDI that a PAC returns in Base64 comes back with its accented letters this way.
// The empty text gives the empty text; a byte sequence that is not UTF-8 gives U+FFFD in its
// place.
QString UTF8aUnicode(const QString &texto);

} // namespace cfdi
