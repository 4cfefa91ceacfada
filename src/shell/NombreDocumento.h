#pragma once

#include <QString>

namespace shell {

// The kind of document a header table holds, as the operator and the customer read it:
// "Recibo de Arrendamiento" for HONORARIOS, "Recibo de Pago" for PAGOS (letter case aside).
// Any other table is named "Documento", never by its table name.
QString NombreDocumento(const QString &tabla);

} // namespace shell
