#pragma once

#include "capture/ui/GeneraRecibo.h"
#include "payments/ReciboPago.h"
#include "platform/Result.h"

namespace payments::ui {

using capture::ui::EntornoGeneracion;
using capture::ui::ResultadoGeneracion;

// "Generar Documento" of a payment receipt: saves and seals it in one transaction (nothing is
// kept on failure), writes its pre-stamp XML, asks the certification providers for the stamp and,
// with the stamp stored, rewrites the final XML, marks the receipt generated and prints its PDF
// into the series' folder. When no provider stamps it the receipt stays saved and sealed and
// `aviso` says so. The error is for a failed save.
platform::Result<ResultadoGeneracion> GeneraReciboPago(EntornoGeneracion &e, const ReciboPagoCaptura &recibo);

// "Vista Previa": the same save inside a transaction that is rolled back once the printout was
// drawn, so it consumes no folio and keeps nothing.
platform::Status VistaPreviaReciboPago(EntornoGeneracion &e, const ReciboPagoCaptura &recibo);

} // namespace payments::ui
