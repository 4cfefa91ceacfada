#pragma once

#include <QString>

namespace cfdi {

// The escaper of the CFDI 3.3 writers: the one of EscapaXML40, so that every writer escapes a
// value the same way (once; an entity already there has its ampersand escaped again).
QString EscapaXML33(const QString &texto);

// A text a PAC sent back, cleaned for reuse. Mode 2 only removes the byte-order mark read as
// single-byte text ("ï»¿"). Any other mode escapes "&", ">", "<" and the apostrophe (not the
// double quote), then removes that mark and every tab.
QString DepuraTextoXML(const QString &texto, int modo);

// The receiver's RFC as the 3.3 writers clean it: blanks trimmed at both ends; CR, LF, tab,
// vertical tab, backspace, "`", the apostrophe and "ø" removed; "´" and "’" turned into two
// apostrophes; curly double quotes into plain ones; runs of blanks collapsed to one. There is no
// second trim: a removed character next to an outer blank leaves that blank.
QString NormalizaValorXML(const QString &texto);

} // namespace cfdi
