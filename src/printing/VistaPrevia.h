#pragma once

#include "platform/Result.h"

#include <QString>
#include <QStringList>

namespace platform::db {
class Db;
}

namespace printing {

// Which rows a previewed document of the earlier layouts leaves: a lease receipt in HONORARIOS,
// or a payment receipt, whose header may lie in PAGOS or, under an invoice series, in HONORARIOS,
// or a note, whose header and lines the caller names in `complemento`.
enum class TablasVistaPrevia { Honorarios, Pagos, Nota };

// Removes a document stored only to be previewed, with its lines, electronic data, provider
// answer, addenda, customs data, taxes, related CFDI and payments, in one transaction: all of it
// goes or none of it does. A document with a fiscal folio (UUID) is stamped, not a preview: it is
// left whole and the call fails. A payment receipt's header is removed from the table that holds
// it.
// `complemento` names the tables of the document's complement removed with it, `temporales` the
// complement's staging tables whose rows attached to this document go back to unattached (series
// '' and folio 0); another document's staged rows are left alone.
platform::Status BorraVistaPrevia(platform::db::Db &db, const QString &serie, int folio,
                                  TablasVistaPrevia tablas, const QStringList &complemento = {},
                                  const QStringList &temporales = {});

} // namespace printing
