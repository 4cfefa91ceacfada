#pragma once

#include "platform/xml/SchemaValidator.h"

#include <QString>

#include <optional>

namespace capture {

// What the tax authority's schema refused in a lease receipt, told in the words of the form the
// value was typed in: the capture form, its line editor or the foreign-trade form ("El campo
// \"Cantidad Aduana\" de las Mercancías (Comercio Exterior) no es válido: ..."). Nothing for a
// place no form fills, or a fault that is not a field's (the platform's text then stands).
std::optional<QString> MensajeCampoFormulario(const platform::xml::SchemaFinding &hallazgo);

} // namespace capture
