#pragma once

#include "printing/ConsultaImpresion.h"

#include <QString>

namespace printing {

// The accounting voucher of lease receipts, as rows of (serie, tipo, campo, cargo, abono, fecha):
// for each receipt the customer's total and the VAT and ISR withheld on the debit side (tipo 1),
// the income ("INGRESO POR " and INGRESOPOR, "HONORARIOS" when it has none: tipo 2) and the VAT
// payable (tipo 3) on the credit side. `serie` is the voucher's key, the receipt's series followed by
// its folio; the rows come by key (as text), then kind, then in that order.

// The voucher of one receipt.
Consulta ConsultaPoliza(const QString &serie, int folio);
// The vouchers of every receipt dated in a month (1 to 12) of a year.
Consulta ConsultaPolizaGeneral(int mes, int anio);

} // namespace printing
