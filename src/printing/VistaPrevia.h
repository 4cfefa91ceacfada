#pragma once

#include "platform/Result.h"

#include <QString>

namespace platform::db {
class Db;
}

namespace printing {

// Which rows a previewed document of the earlier layouts leaves: a lease receipt in HONORARIOS,
// or a payment receipt, whose header may lie in PAGOS or, under an invoice series, in HONORARIOS.
enum class TablasVistaPrevia { Honorarios, Pagos };

// Removes a document stored only to be previewed, with its lines, electronic data, provider
// answer, addenda, customs data, taxes, related CFDI and payments, in one transaction: all of it
// goes or none of it does. A document with a fiscal folio (UUID) is stamped, not a preview: it is
// left whole and the call fails. A payment receipt's header is removed from the table that holds
// it.
platform::Status BorraVistaPrevia(platform::db::Db &db, const QString &serie, int folio,
                                  TablasVistaPrevia tablas);

} // namespace printing
