/*
 * Rebuilds the final file of a stored payment receipt. It first gathers the series, the target
 * path, the stored seal data, the receipt and its payments, then looks for the form of the receipt
 * that yields the stored original string, and hands that form to the shared writer. Each step
 * returns at its first error and the write comes last, so a refusal before it leaves no new file.
 */
#include "cfdi/XmlPago20.h"

#include "cfdi/EsquemaSat.h"
#include "cfdi/TimbradoComun.h"

namespace cfdi {

using platform::Error;
using platform::ErrorKind;
using platform::Result;
using platform::db::Db;

Result<std::optional<ArchivoTimbrado>> GeneraXMLTimbrado40Pagos20(Db &db, const LectorPagos20 &leePagos,
                                                                  const QString &serie, int folio,
                                                                  const QString &ruta,
                                                                  const OpcionesXml &opciones)
{
    using Salida = std::optional<ArchivoTimbrado>;
    auto datosSerie = timbrado::leeSerie(db, serie, kPagos, opciones.carpeta);
    if (!datosSerie)
        return datosSerie.error();
    if (!*datosSerie)
        return Salida();
    const timbrado::SerieArchivo &s = **datosSerie;
    auto destino = timbrado::archivoDestino(s.carpeta.trimmed(), serie, folio, ruta);
    if (!destino)
        return destino.error();

    auto electronica = timbrado::leeElectronica(db, serie, folio);
    if (!electronica)
        return electronica.error();
    auto recibo = leeComprobantePago20(db, serie, folio);
    if (!recibo)
        return recibo.error();
    ComprobantePago20 &p = *recibo;
    // The number and the seal come from the stored electronic data, but the certificate itself
    // comes from the series' file, as Base64 of its DER bytes. The check that follows must pass
    // before the two sources may stand in one file.
    p.comprobante.noCertificado = electronica->noCertificado;
    p.comprobante.sello = electronica->sello;
    p.comprobante.certificado = QString::fromLatin1(s.certificado.der().toBase64());
    if (auto ok = timbrado::compruebaCertificado(s.certificado, p.comprobante.noCertificado); !ok)
        return ok.error();
    if (p.complemento == kRecepcionPagos20) {
        // An empty reader is refused only here, because a receipt with another complement never
        // calls it.
        if (!leePagos)
            return Error{ErrorKind::Internal,
                         QStringLiteral("cfdi.pagos20.lector"),
                         QStringLiteral("No se pueden leer los pagos del recibo"),
                         {}};
        // A receipt without its payments would carry a stamp over values it no longer shows.
        auto pagos = leePagos(db, serie, folio);
        if (!pagos)
            return pagos.error();
        p.pagos = std::move(*pagos);
    }
    // The file carries what was sealed, under the rule it was sealed with, or it is not written.
    auto sellado = comoFueSellado(p, electronica->cadena);
    if (!sellado)
        return timbrado::cadenaDistinta(serie, folio, s.carpeta);

    // The content is built from *sellado and not from p, since the rule that matched may have
    // given another form. A path of blanks counts as no path, hence the trimmed test.
    auto salida = timbrado::escribeFinal(db, *electronica, *destino, serie, folio, ruta.trimmed().isEmpty(),
                                         [&sellado](const auto &timbre, const auto &addenda) {
                                             return GeneraXMLTimbrado40Pagos20(*sellado, timbre, addenda);
                                         });
    if (!salida)
        return salida.error();
    return Salida(std::move(*salida));
}

} // namespace cfdi
