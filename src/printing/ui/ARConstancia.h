#pragma once

#include "platform/Result.h"
#include "printing/ui/ReporteDocumento.h"

#include <memory>

namespace printing::ui {

// The certificate of payments and withholdings of one lease receipt, on the tax authority's paper
// form: the receipt's folio, its month and year, the taxed amount and the ISR and VAT withheld, and
// the customer as withholder; every other box prints empty for hand entry. It has no events of its
// own.
class ARConstancia : public ReporteDocumento {
public:
    static platform::Result<std::unique_ptr<ARConstancia>> crea(EntornoImpresion &entorno);

private:
    using ReporteDocumento::ReporteDocumento;
};

// Prints the certificate of a stored lease receipt: `opcion` 1 writes it as a PDF into the series'
// folder as "CONSTANCIA_" + series + folio + ".PDF" (beside, never over, the receipt's own PDF) and
// closes, and fails when no file was written; any other value shows it in its viewer.
platform::Status ImprimeConstancia(EntornoImpresion &entorno, const QString &serie, int folio, int opcion);

} // namespace printing::ui
