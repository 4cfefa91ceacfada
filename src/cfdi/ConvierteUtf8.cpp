/*
 * Turns text that carries one byte per character back into the characters those bytes encode.
 */
#include "cfdi/ConvierteUtf8.h"

#include "platform/text/Cp1252.h"

namespace cfdi {

QString UTF8aUnicode(const QString &texto)
{
    if (texto.isEmpty())
        return {};
    return QString::fromUtf8(platform::text::toCp1252(texto));
}

} // namespace cfdi
