#pragma once

#include "platform/Result.h"
#include "printing/OpcionesImpresion.h"
#include "printing/ui/EntornoImpresion.h"
#include "printing/ui/ReporteDocumento.h"

#include <QString>

#include <memory>

namespace printing::ui {

// Printouts of documents of earlier CFDI versions.

// The earlier layouts' launchers read of their options the event option (`opcion`), the taxes'
// breakdown (`desglose`) and whether the report stays open in its viewer (`mantenAbierto`); the
// stored document's printout hands them whole to its version's launcher.

// The printout of a lease receipt stamped as CFDI 3.2, configured and not yet run, read with the
// print query of the stored lease receipts; it writes its PDF and closes when not `mantenAbierto`.
platform::Result<std::unique_ptr<ReporteDocumento>> PreparaFactura32(EntornoImpresion &entorno,
                                                                     const QString &serie, int folio,
                                                                     const OpcionesImpresion &opciones);

// The printout of a lease receipt sealed as a CFD (versions 2.0 and 2.2, no stamp), its totals
// and seal on the page that holds its last line.
platform::Result<std::unique_ptr<ReporteDocumento>> PreparaFacturaCfd(EntornoImpresion &entorno,
                                                                      const QString &serie, int folio,
                                                                      const OpcionesImpresion &opciones);

// The stamped lease receipt under the title "RECIBO DE HONORARIOS", with each line's taxes and
// the related CFDI; no command prints with it, a caller may.
platform::Result<std::unique_ptr<ReporteDocumento>>
PreparaFacturaHonorarios(EntornoImpresion &entorno, const QString &serie, int folio,
                         const OpcionesImpresion &opciones);

// The printed CFDI 3.2 note over the rows its opener selects; its PDF goes to `ruta`. No command
// prints with it, a caller may.
platform::Result<std::unique_ptr<ReporteDocumento>> PreparaNota32(EntornoImpresion &entorno,
                                                                  const Consulta &consulta,
                                                                  const QString &serie, int folio, int opcion,
                                                                  const QString &ruta);

// The stored document's printout with its own version's layout, configured and not yet run: a
// lease receipt (HONORARIOS) of CFDI 4.0, 3.3 or 3.2 or a CFD 2.0 or 2.2, a payment receipt (PAGOS) of
// CFDI 4.0 or 3.3; a document stored without a version is CFDI 3.3. Fails when no document has that series
// and folio, or when its version has no layout here.
platform::Result<std::unique_ptr<ReporteDocumento>>
PreparaDocumentoGuardado(EntornoImpresion &entorno, const QString &serie, int folio,
                         const OpcionesImpresion &opciones);

// What the document browser calls to print a stored document: shows it in its viewer when
// `mantenAbierto`, otherwise writes its PDF into the series' folder.
platform::Status ImprimeDocumentoGuardado(EntornoImpresion &entorno, const QString &serie, int folio,
                                          const OpcionesImpresion &opciones);

// The previews of a lease receipt or a payment receipt stored under CFDI 3.3 only to be seen:
// shown under "VISTA PREVIA", and removed when the report ends, or at once when it cannot be
// printed. A stamped document is never removed.
platform::Status VistaPreviaFactura33(EntornoImpresion &entorno, const QString &serie, int folio,
                                      int desglose);
platform::Status VistaPreviaPago33(EntornoImpresion &entorno, const QString &serie, int folio, int desglose);

} // namespace printing::ui
