#pragma once

#include "platform/Result.h"
#include "printing/ConsultaImpresion.h"
#include "printing/ui/EntornoImpresion.h"
#include "printing/ui/ReporteDocumento.h"

#include <QString>

#include <memory>

namespace printing::ui {

// The printout of a stored credit (kind 1), charge (2) or discount (3) note through the note
// layout, over the caller's statement, configured and not yet run: the issuer block, the logo, the
// amount in words, the place of issue of branch "1", the title and the options. With `opcion` 1
// the layout writes its PDF and closes when the report ends.
platform::Result<std::unique_ptr<ReporteDocumento>> PreparaNota(EntornoImpresion &entorno,
                                                                const Consulta &consulta,
                                                                const QString &serie, int folio, int opcion,
                                                                int tipoNota);

// Prints a stored note. The version text and the last four arguments are not read; they keep the
// argument list in step with ImprimeFactura's.
platform::Status ImprimeNota(EntornoImpresion &entorno, const Consulta &consulta, const QString &version,
                             const QString &serie, int folio, int opcion, int tipoNota, int a, int b, int c,
                             bool d);

} // namespace printing::ui
