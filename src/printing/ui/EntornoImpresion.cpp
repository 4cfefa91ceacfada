/*
 * Serves the three printing calls of the Impresora interface by handing them to the launchers,
 * with this object passed along as their environment. Printing goes straight through, while a
 * preview is prepared first, marked as such and only then shown.
 */
#include "printing/ui/EntornoImpresion.h"

#include "printing/ui/ArNotas33.h"
#include "printing/ui/ArPago33.h"
#include "printing/ui/ArPago40.h"
#include "printing/ui/ImprimeFactura.h"
#include "printing/ui/ImprimePago.h"

namespace printing::ui {

// The factories receive the environment as an argument instead of capturing it, so a factory that
// is copied elsewhere holds no reference to this object.
EntornoImpresion::EntornoImpresion(platform::db::Db &baseDatos, platform::MessageSink &mensajes)
    : db(baseDatos), sink(mensajes), ArPago40([](EntornoImpresion &e) { return CreaPago40(e); }),
      ArPago33([](EntornoImpresion &e) { return CreaPago33(e); }),
      ArNotas33([](EntornoImpresion &e) { return CreaNotas33(e); })
{
}

platform::Status EntornoImpresion::imprimeFactura(const QString &version, const QString &serie, int folio,
                                                  const OpcionesImpresion &opciones)
{
    return ImprimeFactura(*this, version, serie, folio, opciones);
}

platform::Status EntornoImpresion::vistaPreviaFactura(const QString &version, const QString &serie, int folio,
                                                      const OpcionesImpresion &opciones)
{
    auto reporte = PreparaFactura(*this, version, serie, folio, opciones);
    if (!reporte)
        return reporte.error();
    (*reporte)->marcaVistaPrevia();
    // Muestra takes over the report, so the preview mark must be set before this move.
    return Muestra(std::move(*reporte), *this);
}

platform::Status EntornoImpresion::imprimePago(const QString &version, const QString &serie, int folio,
                                               const OpcionesImpresion &opciones)
{
    return ImprimePago(*this, {}, version, serie, folio, opciones);
}

} // namespace printing::ui
