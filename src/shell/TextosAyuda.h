#pragma once

#include <QString>

#include <optional>

namespace shell {

// The context-help text of a key (upper-case form name, "_", control name). A payment form's key
// (FRMFACTURAR_PAGOS_...) shows its own text, else the capture form's (FRMFACTURAR_...). Nothing
// when the key has no text.
std::optional<QString> TextoAyuda(const QString &clave);
int numeroTextosAyuda();

} // namespace shell
