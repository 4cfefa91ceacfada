#pragma once

#include "capture/GeneraRecibo.h"
#include "payments/ReciboPago.h"
#include "platform/Result.h"

namespace payments {

using capture::EntornoGeneracion;
using capture::ResultadoGeneracion;

// "Generar Documento" of a payment receipt: saves and seals it and writes its pre-stamp XML in
// one transaction, so that a receipt the tax authority's schema refuses keeps nothing and takes
// no folio (the error names the element and attribute); then asks the certification providers
// for the stamp and, with the stamp stored, rewrites the final XML, marks the receipt generated
// and prints its PDF into the series' folder (not without its QR: `sinQR`, and `aviso` says why).
// When no provider stamps it the receipt stays saved and sealed and `aviso` says so. The error is
// for a refused or failed save.
platform::Result<ResultadoGeneracion> GeneraReciboPago(EntornoGeneracion &e, const ReciboPagoCaptura &recibo);

// "Vista Previa": the same save inside a transaction that is rolled back once the printout was
// drawn, so it consumes no folio and keeps nothing.
platform::Status VistaPreviaReciboPago(EntornoGeneracion &e, const ReciboPagoCaptura &recibo);

} // namespace payments
