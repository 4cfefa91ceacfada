#pragma once

#include "platform/Result.h"
#include "printing/ConsultaImpresion.h"

#include <QString>

#include <optional>

namespace platform::db {
class Db;
}

namespace printing {

// What the layouts of earlier CFDI versions read beyond the current layouts' queries.

// The documents a payment receipt settles (PAGOS_DETDR), in their order.
Consulta ConsultaDocRelPagos(const QString &serie, int folio);

// The lease receipt's row of the certificate of payments and withholdings: FOLIO, FECHA, SUBTOTAL,
// RETISR, RETIVA, RFC and NOMBRE.
Consulta ConsultaConstancia(const QString &serie, int folio);

// A stored document as the document browser names it: the header table that holds it
// ("HONORARIOS" or "PAGOS") and its CFDI version as stored (empty for documents saved before the
// version was kept, which are CFDI 3.3).
struct DocumentoGuardado {
    QString tabla;
    QString version;
};
platform::Result<std::optional<DocumentoGuardado>> LeeDocumentoGuardado(platform::db::Db &db,
                                                                        const QString &serie, int folio);

} // namespace printing
