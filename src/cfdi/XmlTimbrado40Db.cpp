#include "cfdi/XmlTimbrado40.h"

#include "cfdi/CadenaOriginal40.h"
#include "cfdi/EsquemaSat.h"
#include "cfdi/LeeComprobante.h"
#include "cfdi/TimbradoComun.h"

namespace cfdi {

using platform::Error;
using platform::ErrorKind;
using platform::Result;
using platform::db::Db;

Result<std::optional<ArchivoTimbrado>> GeneraXMLTimbrado40(Db &db, const QString &serie, int folio,
                                                           const QString &ruta, const OpcionesXml &opciones)
{
    using Salida = std::optional<ArchivoTimbrado>;
    auto datosSerie = timbrado::leeSerie(db, serie, kArrendamientos, opciones.carpeta);
    if (!datosSerie)
        return datosSerie.error();
    if (!*datosSerie)
        return Salida();
    const timbrado::SerieArchivo &s = **datosSerie;
    auto destino = timbrado::archivoDestino(s.carpeta, serie, folio, ruta);
    if (!destino)
        return destino.error();

    auto electronica = timbrado::leeElectronica(db, serie, folio);
    if (!electronica)
        return electronica.error();
    auto comprobante = leeComprobante40(db, serie, folio);
    if (!comprobante)
        return comprobante.error();
    Comprobante &c = *comprobante;
    c.noCertificado = electronica->noCertificado;
    c.sello = electronica->sello;
    c.certificado = QString::fromLatin1(s.certificado.der().toBase64());
    if (auto ok = timbrado::compruebaCertificado(s.certificado, c.noCertificado); !ok)
        return ok.error();
    // The seal and the stamp cover the stored string: a file whose own string differs would
    // never verify.
    if (GeneraCadena40(c) != electronica->cadena)
        return Error{
            ErrorKind::Validation,
            QStringLiteral("cfdi.timbrado.distinta"),
            QStringLiteral("Los datos del documento %1%2 ya no corresponden a su cadena original sellada")
                .arg(serie.trimmed())
                .arg(folio),
            {}};

    auto tfd = timbrado::timbre(*electronica);
    if (!tfd)
        return tfd.error();

    ArchivoTimbrado salida{*destino, tfd->has_value(), {}};
    auto filas = timbrado::leeAddenda(db, serie, folio);
    if (!filas)
        return filas.error();
    auto addenda = NodoAddenda(*filas);
    if (!addenda)
        salida.avisos.append(addenda.error().text());

    auto contenido =
        GeneraXMLTimbrado40(c, *tfd, addenda ? *addenda : std::optional<platform::xml::Element>());
    if (!contenido)
        return contenido.error();
    // Customer addenda follow no schema the program holds: the fiscal document is checked
    // without them.
    const bool conAddenda = addenda && addenda->has_value();
    const auto fiscal = conAddenda ? GeneraXMLTimbrado40(c, *tfd, std::nullopt) : contenido;
    if (!fiscal)
        return fiscal.error();
    if (auto valido = ValidaEsquemaSat(*fiscal); !valido)
        return valido.error();
    if (auto ok = timbrado::escribe(*destino, *contenido, serie, folio, ruta.trimmed().isEmpty()); !ok)
        return ok.error();
    return Salida(salida);
}

} // namespace cfdi
