#pragma once

#include "platform/Result.h"
#include "platform/text/Decimal.h"
#include "printing/ConsultaImpresion.h"

#include <array>
#include <optional>

namespace platform::db {
class Db;
}

namespace printing {

// What the CFDI 4.0 payment-receipt layout and its sub-reports read. Series are compared trimmed,
// as the stored keys are; rows come in their stored order (PARTIDA) so a printout never changes
// between runs.

// The receipt's payments: every column of its header plus each payment's PARTIDA.
Consulta ConsultaPagosRecibo(const QString &serie, int folio);
// The receipt's row of Pagos 2.0 totals.
Consulta ConsultaTotalesPagosRecibo(const QString &serie, int folio);
// One payment of the receipt by its position.
Consulta ConsultaRecepcionPago(const QString &serie, int folio, int partida);
// One row (PARTIDA_RP, SERIE, FOLIO) when the payment has transferred or retained taxes.
Consulta ConsultaHayImpuestosPago(const QString &serie, int folio, int partida);
Consulta ConsultaTrasladosPago(const QString &serie, int folio, int partida);
Consulta ConsultaRetencionesPago(const QString &serie, int folio, int partida);
// The documents a payment settles, by the payment's control number.
Consulta ConsultaDocumentosPago(const QString &serie, int folio, int controlPago);
// One related document of one payment.
Consulta ConsultaDocumentoPago(const QString &serie, int folio, int partida, int controlPago);
// The taxes of one related document of one payment: retained (`retencion`) or transferred.
Consulta ConsultaImpuestosDocumentoPago(const QString &serie, int folio, int partida, int controlPago,
                                        bool retencion);

// The eleven totals of the Pagos 2.0 Totales node in their printed order (retained IVA, ISR,
// IEPS, the IVA 16/8/0 bases and taxes, the exempt base and the payments' total); NULL reads as
// zero. Nothing when the receipt has no totals row.
using TotalesPagos = std::array<platform::Decimal, 11>;
platform::Result<std::optional<TotalesPagos>> LeeTotalesPagos(platform::db::Db &db, const QString &serie,
                                                              int folio);

} // namespace printing
