#pragma once

#include <QString>

#include <optional>

namespace shell {

// Blanks (32 only) removed at both ends; other white space stays.
QString recortaBlancos(const QString &texto);

// Cleans a name, address, description or postal code before it reaches an original string or
// an XML: trims blanks at both ends, removes control characters (CR, LF, tab, vertical tab,
// backspace), the grave accent and ø/Ø; upper-cases ñ and the vowels with a grave accent;
// turns ª and º into a and o, the acute accent and ’ into one apostrophe, “ into a plain
// double quote and the en dash into a hyphen; then collapses runs of blanks into one.
QString LimpiaTexto(const QString &texto);

// The same cleaning, except that ñ and the en dash are kept as they are.
QString LimpiaTextoXML(const QString &texto);

// The digits and commas of the text, in order; the text itself when it holds none.
QString SoloNumerosComas(const QString &texto);

// The text with its accents and diaereses taken off (Ñ becomes N) and its letter case folded, for
// comparing names as a person reads them.
QString PliegaTexto(const QString &texto);

// Every apostrophe doubled. Only for places that need the doubled text itself; SQL values are
// always bound parameters.
QString DuplicaComillas(const QString &texto);

// True when the text is NOT a well-formed RFC: 12 characters (legal person: three letters,
// six digits, three letters or digits) or 13 (natural person: four letters, six digits, three
// letters or digits). Letters are A to Z, Ñ and "&", in either case; no blank is allowed and the
// text is not trimmed. Form only: neither the date nor the check digit is verified.
bool ValidaRFC(const QString &rfc);

// The whole number the text writes, blanks around it allowed; none when the text is empty, holds
// anything else or is beyond an int.
std::optional<int> leeEntero(const QString &texto);

} // namespace shell
