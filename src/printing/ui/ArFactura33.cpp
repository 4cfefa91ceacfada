#include "printing/ui/ArFactura33.h"

namespace printing::ui {

platform::Result<std::unique_ptr<ReporteFactura>> CreaFactura33(EntornoImpresion &)
{
    return platform::Error{platform::ErrorKind::Internal,
                           QStringLiteral("printing.cfdi33"),
                           QStringLiteral("El formato CFDI 3.3 no está disponible"),
                           {}};
}

} // namespace printing::ui
