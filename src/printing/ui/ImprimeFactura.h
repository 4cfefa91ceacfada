#pragma once

#include "platform/Result.h"
#include "printing/OpcionesImpresion.h"
#include "printing/ui/EntornoImpresion.h"
#include "printing/ui/ReporteFactura.h"

#include <QString>

#include <memory>

namespace printing::ui {

// The printout of a stored lease receipt, configured and not yet run: the CFDI 4.0 layout when a
// version text is given, the CFDI 3.3 layout when it is empty. Reads the document, its series'
// output folder, the issuer and the branch, and fills the issuer block, the logo, the amount in
// words, the promissory note and the guarantee, coupon, service and promotion blocks. Fails at
// the first missing piece (see LeeDatosImpresionFactura) or picture that cannot be read. `modo`
// picks a twin of the CFDI 3.3 layout ("preview").
platform::Result<std::unique_ptr<ReporteFactura>> PreparaFactura(EntornoImpresion &entorno,
                                                                 const QString &version, const QString &serie,
                                                                 int folio, const OpcionesImpresion &opciones,
                                                                 const QString &modo = {});

// Prints a stored lease receipt: generate (the options' defaults) writes its PDF into the series'
// folder; a preview (vistaPrevia and mantenAbierto) shows it and removes the temporary document
// when the report ends; a reprint (mantenAbierto) shows it. The launcher builds its query itself.
// Nothing is shown on failure: the error goes back to the caller.
platform::Status ImprimeFactura(EntornoImpresion &entorno, const QString &version, const QString &serie,
                                int folio, const OpcionesImpresion &opciones);

} // namespace printing::ui
