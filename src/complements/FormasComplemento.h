#pragma once

#include <QString>

namespace complements {

// The registered form that captures a complement, by the text the capture form's complement box
// shows ("IMPLOCALES", "NOTARIOS PUBLICOS", "SER. PAR. CONSTRUCCION", "IEDU", "INE",
// "COMERCIO EXTERIOR"); "" for any other text (a complement with no form of its own).
QString formaDeComplemento(const QString &textoComplemento);

} // namespace complements
