/*
 * Rewrites the final file of a lease receipt from one read of its sealed data, which gives the
 * document, its stored electronic data and the target path; the shared final writer then builds
 * the content through the callback passed to it.
 */
#include "cfdi/XmlTimbrado40.h"

#include "cfdi/TimbradoComun.h"

namespace cfdi {

using platform::Result;
using platform::db::Db;

Result<std::optional<ArchivoTimbrado>> GeneraXMLTimbrado40(Db &db, const QString &serie, int folio,
                                                           const QString &ruta, const OpcionesXml &opciones)
{
    using Salida = std::optional<ArchivoTimbrado>;
    auto sellado = timbrado::leeSellado40(db, serie, folio, ruta, opciones.carpeta);
    if (!sellado)
        return sellado.error();
    if (!*sellado)
        return Salida();
    const Comprobante &c = (*sellado)->comprobante;
    const timbrado::Sellado &s = (*sellado)->sellado;
    // The callback borrows c, which lives inside sellado, so it must not outlast this call.
    auto salida = timbrado::escribeFinal(
        db, s.electronica, s.destino, serie, folio, ruta.trimmed().isEmpty(),
        [&c](const auto &timbre, const auto &addenda) { return GeneraXMLTimbrado40(c, timbre, addenda); });
    if (!salida)
        return salida.error();
    return Salida(std::move(*salida));
}

} // namespace cfdi
