#pragma once

#include "platform/Result.h"
#include "printing/OpcionesImpresion.h"

#include <QString>

namespace printing {

// The printouts the logic's roads ask for (a generated receipt's PDF, a preview) without knowing
// the layouts or the viewer: the program's print environment (printing::ui::EntornoImpresion)
// answers them with its launchers.
class Impresora {
public:
    virtual ~Impresora() = default;

    // Prints a stored lease receipt (the CFDI 4.0 layout for a version text, 3.3 for none).
    virtual platform::Status imprimeFactura(const QString &version, const QString &serie, int folio,
                                            const OpcionesImpresion &opciones) = 0;
    // Draws a stored lease receipt at once and shows it marked as a preview: the viewer keeps its
    // pages after the rows are gone.
    virtual platform::Status vistaPreviaFactura(const QString &version, const QString &serie, int folio,
                                                const OpcionesImpresion &opciones) = 0;
    // Prints a stored payment receipt with the launcher's own query.
    virtual platform::Status imprimePago(const QString &version, const QString &serie, int folio,
                                         const OpcionesImpresion &opciones) = 0;
};

} // namespace printing
