#pragma once

#include "printing/ui/ReporteFactura.h"

namespace printing::ui {

// The printed lease receipt of a document stamped as CFDI 3.3.
platform::Result<std::unique_ptr<ReporteFactura>> CreaFactura33(EntornoImpresion &entorno);

} // namespace printing::ui
