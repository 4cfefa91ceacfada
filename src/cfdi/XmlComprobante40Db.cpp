/*
 * Reads a sealed lease receipt, builds its pre-stamp XML in memory and has the schema check it
 * before the write, so a refusal at any of those steps returns with no file written.
 */
#include "cfdi/XmlComprobante40.h"

#include "cfdi/EsquemaSat.h"
#include "cfdi/TimbradoComun.h"

namespace cfdi {

using platform::Result;
using platform::db::Db;

Result<std::optional<QString>> GeneraXML40(Db &db, const QString &serie, int folio, const QString &ruta,
                                           const OpcionesXml &opciones)
{
    using Ruta = std::optional<QString>;
    auto sellado = timbrado::leeSellado40(db, serie, folio, ruta, opciones.carpeta);
    if (!sellado)
        return sellado.error();
    // Success without a value becomes an empty path, which callers must tell apart from an error.
    if (!*sellado)
        return Ruta();
    const Comprobante &c = (*sellado)->comprobante;
    const QString &destino = (*sellado)->sellado.destino;
    auto contenido = GeneraXML40(c);
    if (!contenido)
        return contenido.error();
    if (auto valido = ValidaEsquemaSat(*contenido, opciones.hallazgo); !valido)
        return valido.error();
    if (auto ok = timbrado::escribe(destino, *contenido, serie, folio, true, opciones.avisos); !ok)
        return ok.error();
    return Ruta(destino);
}

} // namespace cfdi
