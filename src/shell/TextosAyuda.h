#pragma once

#include <QString>

#include <optional>

namespace shell {

// The context-help text of a key (upper-case form name, "_", control name). The payment form's
// keys (FRMFACTURAR_PAGOS_...) find the capture form's texts (FRMFACTURAR_...). Nothing when
// the key has no text.
std::optional<QString> TextoAyuda(const QString &clave);
int numeroTextosAyuda();

} // namespace shell
