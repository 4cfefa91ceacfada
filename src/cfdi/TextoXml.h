#pragma once

#include "platform/Result.h"

#include <QString>

namespace cfdi {

// "&", ">", "<", the double quote and the apostrophe written as the XML predefined entities, the
// ampersand first, each occurrence, nothing else touched (an entity already there has its
// ampersand escaped again). The second argument is kept for its callers and has no effect.
QString EscapaXML40(const QString &texto, int modo = 1);

// Without the spaces at its end (other white space stays), as the original database compared
// texts.
QString sinBlancosFinales(const QString &s);

// Without the spaces at both ends; other white space stays.
QString sinBlancosExteriores(const QString &s);

// Rewrites a text file written in Windows-1252 as UTF-8 with a byte-order mark under `destino`
// (replacing it atomically), every line ended by CR LF, then deletes `origen`. A line ends at a
// carriage return or a carriage return and line feed; a lone line feed stays inside its line.
// An empty `origen` gives a file with the byte-order mark only. `origen` is deleted only once
// `destino` is written: when `origen` cannot be read or `destino` written, both stay as they were.
platform::Status GuardaUTF8(const QString &origen, const QString &destino);

} // namespace cfdi
