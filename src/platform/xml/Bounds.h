#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

namespace platform::xml {

// What a reader of outside XML accepts before it builds anything. Real documents of the program
// (a stamped document with thousands of lines, a provider's answer) stay far below these; a
// hostile one is refused in one linear pass, before a parser pays for what it would find.
struct Bounds {
    qsizetype maxBytes = 16 * 1024 * 1024;
    int maxDepth = 256;          // nesting of elements
    int maxAttributes = 512;     // per element, namespace declarations included
    qsizetype maxNodes = 200000; // elements in the whole text
};

// Nothing when the text stays within the bounds and declares no DTD; otherwise a short Spanish
// reason for the detail of an error, a predicate to follow what was read ("la respuesta " + "tiene
// más de 256 niveles de anidamiento"; a text too long gives its real size). The pass is lexical:
// it does not judge well-formedness (the parser that follows does), so a malformed text may pass
// here and be refused there. Bytes in UTF-16 or UTF-32 (by their byte-order mark or their first
// character) are decoded first; any ASCII-compatible encoding is scanned as it is.
std::optional<QString> boundsViolation(QByteArrayView bytes, const Bounds &bounds = {});
std::optional<QString> boundsViolation(QStringView text, const Bounds &bounds = {});

} // namespace platform::xml
