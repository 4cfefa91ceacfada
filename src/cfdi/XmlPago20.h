#pragma once

#include "cfdi/Pagos20.h"
#include "cfdi/XmlTimbrado40.h"
#include "platform/Result.h"
#include "platform/xml/XmlWriter.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace platform::db {
class Db;
}

namespace cfdi {

// The final file of a stamped payment receipt: the receipt as NodoComprobantePago20 writes it,
// the stamp after pago20:Pagos inside cfdi:Complemento, the customer addenda after it; laid out
// as tidied files are (pago20 keeps its declaration on the root). Pure. Fails, with the error of
// ValidaPagos20, on a receipt that its schema would take wrongly.
platform::Result<QByteArray> GeneraXMLTimbrado40Pagos20(const ComprobantePago20 &p,
                                                        const std::optional<platform::xml::Element> &timbre,
                                                        const std::optional<platform::xml::Element> &addenda);

// Rewrites the final XML of a payment receipt from the database, as GeneraXMLTimbrado40 does for
// lease receipts: for a series of the kind "Pagos", the body read by leeComprobantePago20 and,
// for the complement "CRPagos2.0", the Pagos 2.0 complement read by `leePagos`; the stored seal,
// certificate number and stamp; the customer addenda (a Mabe addendum is stored for payment
// receipts too), with unsound ones left out and reported. The output folder is trimmed.
//
// The receipt is written under the rule it was sealed with (comoFueSellado), so a receipt sealed
// before a change of the writer keeps the file that verifies against its seal.
//
// Gives no file when the series is not of the kind "Pagos" or its certificate cannot be read.
// Fails, writing nothing, when the receipt or its complement cannot be read, it has no original
// string yet, no rule gives the stored original string from its values (changed after the seal),
// its certificate is no longer the series' one, its stored stamp does not belong to it, the file
// name would leave the folder or holds another document, or the file cannot be written.
platform::Result<std::optional<ArchivoTimbrado>>
GeneraXMLTimbrado40Pagos20(platform::db::Db &db, const LectorPagos20 &leePagos, const QString &serie,
                           int folio, const QString &ruta = {}, const OpcionesXml &opciones = {});

} // namespace cfdi
