#pragma once

#include <QString>

#include <optional>

namespace cfdi {

// The forms the tax authority's schema publishes for captured values, checked where they are
// captured so that the operator mends them before the save takes a folio. Each gives the message
// for the operator, naming the field, or nothing when the value is acceptable.

// CuentaPredial Numero: letters A to Z (either case) and digits only, 1 to 150 of them; the
// property-tax bill's hyphens and blanks are not part of it.
std::optional<QString> ValidaCuentaPredial(const QString &numero);

// Any text of the document (names, descriptions, units, references): never the "|" that
// separates the values of the original string.
std::optional<QString> ValidaSinSeparador(const QString &campo, const QString &texto);

// The key filter of a property-account field is shell::SoloLetrasDigitos.

} // namespace cfdi
