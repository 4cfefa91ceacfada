#pragma once

#include "platform/Result.h"
#include "printing/ConsultaImpresion.h"
#include "printing/OpcionesImpresion.h"
#include "printing/ui/EntornoImpresion.h"
#include "printing/ui/ReporteDocumento.h"

#include <QString>

#include <memory>

namespace printing::ui {

// The printout of a stored payment receipt, configured and not yet run: the CFDI 4.0 layout with
// the launcher's own one-row query when a version text is given, the CFDI 3.3 layout with the
// caller's query when it is empty. Reads the receipt's related-document count, its series' output
// folder, its row, the issuer and the branch, and fills the issuer block, the logo, the promissory
// note and the guarantee, coupon, service and promotion items of the report footer, whose height
// follows them. `fabrica33`, when given, builds the CFDI 3.3 layout in place of the program's (a
// twin of it, such as the preview).
platform::Result<std::unique_ptr<ReporteDocumento>>
PreparaPago(EntornoImpresion &entorno, const Consulta &consulta, const QString &version, const QString &serie,
            int folio, const OpcionesImpresion &opciones, const FabricaReporte &fabrica33 = {});

// Prints a stored payment receipt, as ImprimeFactura does a lease receipt (it has no addendum).
platform::Status ImprimePago(EntornoImpresion &entorno, const Consulta &consulta, const QString &version,
                             const QString &serie, int folio, const OpcionesImpresion &opciones);

} // namespace printing::ui
