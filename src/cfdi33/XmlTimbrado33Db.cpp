/*
 * Writes the XML files of stored 3.3 documents and picks the writer that fits a document's stored
 * version. Each 3.3 writer first lets prepara settle series, target path, electronic record and
 * certificate, then reads the document, puts the seal data on it and builds its tree. From there
 * escribeTimbrado adds stamp and addenda for a final file, while previo writes the bare file, has
 * it stamped and then runs the final writer, which starts again from the database. Throughout, an
 * empty optional means that there is no file to give, which is not an error.
 */
#include "cfdi33/XmlTimbrado33.h"

#include "cfdi/LeeComprobante.h"
#include "cfdi/TimbradoComun.h"
#include "cfdi/XmlPago20.h"
#include "cfdi33/Comprobante33.h"
#include "shell/ArchivosCsd.h"

namespace cfdi {

using platform::Error;
using platform::ErrorKind;
using platform::Result;
using platform::Status;
using platform::db::Db;
using platform::xml::Element;

namespace {

// The code is given without its prefix: "version" becomes "cfdi33.version".
Error invalido(const QString &codigo, const QString &mensaje, const QString &detalle = {})
{
    return Error{ErrorKind::Validation, QStringLiteral("cfdi33.") + codigo, mensaje, detalle};
}

// A 3.3 series: its output folder.
struct Serie33 {
    QString carpeta;
};

// Looks up the kind of the series first and its folder second. A failed query is an error; a
// series that does not qualify is an empty result, which the writers pass on as no file.
Result<std::optional<Serie33>> leeSerie33(Db &db, const QString &serie, const QString &tipo)
{
    auto clase = tipoDocumentoSerie(db, serie.trimmed());
    if (!clase)
        return clase.error();
    // An unknown series and one of another kind end alike. The first test must stay first, since
    // the second dereferences the optional.
    if (!*clase || **clase != tipo)
        return std::optional<Serie33>();
    auto filas =
        db.query(db.limit(QStringLiteral("SELECT RUTA FROM CLAFIEL WHERE SERIE = ?"), 1), {serie.trimmed()});
    if (!filas)
        return filas.error();
    if (filas->isEmpty())
        return std::optional<Serie33>();
    return std::optional<Serie33>(Serie33{filas->first().text(QStringLiteral("RUTA"))});
}

// The certificate that sealed the document, as Base64 of its DER; nothing when the document has
// none stored and the series' file cannot be read.
Result<std::optional<QString>> certificadoSellado(Db &db, const QString &serie, int folio,
                                                  const QString &noCertificado, const QString &carpeta)
{
    auto guardado = db.query(
        db.limit(QStringLiteral("SELECT CERTIFICADO FROM DATOSELECTRONICA WHERE SERIE = ? AND FOLIO = ?"), 1),
        {serie, folio});
    if (!guardado)
        return guardado.error();
    // A missing row and a blank column both count as no stored certificate and lead to the series'
    // file.
    const QString texto =
        guardado->isEmpty() ? QString() : guardado->first().text(QStringLiteral("CERTIFICADO")).trimmed();
    platform::pki::Certificate certificado;
    if (!texto.isEmpty()) {
        auto leido = platform::pki::Certificate::fromData(QByteArray::fromBase64(texto.toLatin1()));
        // A stored certificate that cannot be read is an error and does not fall back to the
        // series' file, which may hold another certificate than the one used for the seal.
        if (!leido)
            return invalido(
                QStringLiteral("certificado"),
                QStringLiteral("El certificado guardado con el sello del documento %1%2 no se puede leer")
                    .arg(serie.trimmed())
                    .arg(folio),
                leido.error().detail);
        certificado = *leido;
    } else {
        auto datos = shell::LeeArchivoCsd(db, serie, shell::ArchivoCsd::Certificado, carpeta);
        // Only a Validation failure means no certificate file to use, hence no document file;
        // other kinds of failure are reported as errors. A file that is read but cannot be parsed,
        // below, also ends as no file.
        if (!datos && datos.error().kind == platform::ErrorKind::Validation)
            return std::optional<QString>();
        if (!datos)
            return datos.error();
        auto archivo = platform::pki::Certificate::fromData(*datos);
        if (!archivo)
            return std::optional<QString>();
        certificado = *archivo;
    }
    // Both sources pass this check. It matters most for the series' file: after a renewal its
    // number no longer matches the one the document carries, and the writer stops here.
    if (auto ok = timbrado::compruebaCertificado(certificado, noCertificado); !ok)
        return ok.error();
    // Encoded again from the parsed certificate, so the attribute has the same form from either
    // source: Base64 without line breaks, even if the stored text had some.
    return std::optional<QString>(QString::fromLatin1(certificado.der().toBase64()));
}

// What every 3.3 writer settles before it writes: the series, the target file, the stored
// electronic record and the certificate.
struct Preparado {
    // Follows the caller's ruta; with an empty ruta it is the same path as enSerie.
    QString destino;
    QString enSerie; // the document's file in the series' folder

    timbrado::Electronica electronica;
    QString certificado;
};

// Runs the checks in order and stops at the first that fails, before anything is written. The
// result is empty in two cases: the series does not qualify, or no certificate can be found.
Result<std::optional<Preparado>> prepara(Db &db, const QString &serie, int folio, const QString &tipo,
                                         const QString &ruta, const OpcionesXml &opciones)
{
    using Salida = std::optional<Preparado>;
    auto datosSerie = leeSerie33(db, serie, tipo);
    if (!datosSerie)
        return datosSerie.error();
    if (!*datosSerie)
        return Salida();
    auto destino = timbrado::archivoDestino((*datosSerie)->carpeta, serie, folio, ruta);
    if (!destino)
        return destino.error();
    auto electronica = timbrado::leeElectronica(db, serie, folio);
    if (!electronica)
        return electronica.error();
    // Needs the electronic record read just before, because its certificate number is the one the
    // certificate must match.
    auto certificado = certificadoSellado(db, serie, folio, electronica->noCertificado, opciones.carpeta);
    if (!certificado)
        return certificado.error();
    if (!*certificado)
        return Salida();
    // Asked for again without ruta, so that a file written elsewhere can still be compared with
    // the stamped copy in the series' folder.
    auto enSerie = timbrado::archivoDestino((*datosSerie)->carpeta, serie, folio, {});
    if (!enSerie)
        return enSerie.error();
    return Salida(Preparado{*destino, *enSerie, *electronica, **certificado});
}

// Replaces the seal data of the document with what prepara settled. It must run before the tree is
// built, since the builders copy these three values into the root's attributes.
void sella(Comprobante &c, const Preparado &p)
{
    c.sello = p.electronica.sello;
    c.noCertificado = p.electronica.noCertificado;
    c.certificado = p.certificado;
}

// The stamped file of a document tree: the stamp, the addenda, the file.
Result<std::optional<ArchivoTimbrado>> escribeTimbrado(Db &db, const QString &serie, int folio,
                                                       const QString &ruta, const Preparado &p, Element raiz)
{
    auto tfd = timbrado::timbre(p.electronica);
    if (!tfd)
        return tfd.error();
    // A record without a stamp is not an error at this point; the result then reports timbrado as
    // false.
    ArchivoTimbrado salida{p.destino, tfd->has_value(), {}};
    auto filas = timbrado::leeAddenda(db, serie, folio);
    if (!filas)
        return filas.error();
    auto addenda = NodoAddenda(*filas);
    // Addenda that cannot be built only add a notice, and the file goes on without them; failing
    // to read their rows, above, stops the writer.
    if (!addenda)
        salida.avisos.append(addenda.error().text());
    auto contenido = timbrado::completa(std::move(raiz), *tfd, addenda ? *addenda : std::optional<Element>());
    if (!contenido)
        return contenido.error();
    // No 3.3 original string is rebuilt here: the stamped copy is what the file must match.
    if (auto ok = timbrado::compruebaCopiaTimbrada(p.enSerie, *contenido, serie, folio); !ok)
        return ok.error();
    // Comes after the comparison with the stamped copy, so a mismatch leaves the file on disk as
    // it was. The last argument tells whether the path is the series' own or was given by the
    // caller.
    if (auto ok = timbrado::escribe(p.destino, *contenido, serie, folio, ruta.trimmed().isEmpty()); !ok)
        return ok.error();
    return std::optional<ArchivoTimbrado>(salida);
}

using Escritor = std::function<Result<std::optional<ArchivoTimbrado>>(Db &, const QString &, int,
                                                                      const QString &, const OpcionesXml &)>;

// The pre-stamp file, its stamping and, once stamped, the final file in its place.
Result<std::optional<ArchivoPrevio>> previo(Db &db, const QString &serie, int folio, const Timbrador &timbra,
                                            const QString &ruta, const OpcionesXml &opciones,
                                            const Preparado &p, const Element &raiz,
                                            const Escritor &escritorFinal)
{
    // The tree is written as it is, without stamp or addenda. The file has to be on disk before
    // timbra runs, because timbra receives its path and not its content.
    auto contenido = platform::xml::write(raiz);
    if (!contenido)
        return contenido.error();
    if (auto ok = timbrado::escribe(p.destino, *contenido, serie, folio, ruta.trimmed().isEmpty()); !ok)
        return ok.error();
    ArchivoPrevio salida{p.destino, false, {}};
    // With no Timbrador, or when it returns false, the pre-stamp file stays in place and is
    // returned with timbrado false.
    if (!timbra || !timbra(p.destino, serie, folio))
        return std::optional<ArchivoPrevio>(salida);
    // Reads everything again from the database, so the stamp must be stored by now. The same ruta
    // leads to the same path, which is how the final file replaces the pre-stamp one. An error
    // here reaches the caller although timbra has already reported success.
    auto hecho = escritorFinal(db, serie, folio, ruta, opciones);
    if (!hecho)
        return hecho.error();
    // If the final writer gives no file, the result keeps timbrado false and has no notices.
    if (*hecho) {
        salida.timbrado = (*hecho)->timbrado;
        salida.avisos = (*hecho)->avisos;
    }
    return std::optional<ArchivoPrevio>(salida);
}

} // namespace

// The document is read only after prepara has accepted the series, so a series of another kind
// costs no further queries.
Result<std::optional<ArchivoTimbrado>> GeneraXMLTimbrado33(Db &db, const QString &serie, int folio,
                                                           const QString &ruta, const OpcionesXml &opciones)
{
    auto p = prepara(db, serie, folio, kArrendamientos, ruta, opciones);
    if (!p)
        return p.error();
    if (!*p)
        return std::optional<ArchivoTimbrado>();
    auto c = leeComprobante33(db, serie, folio);
    if (!c)
        return c.error();
    sella(*c, **p);
    return escribeTimbrado(db, serie, folio, ruta, **p, NodoComprobante33(*c));
}

Result<std::optional<ArchivoTimbrado>> GeneraXMLTimbrado33Pagos10(Db &db, const QString &serie, int folio,
                                                                  const QString &ruta,
                                                                  const OpcionesXml &opciones)
{
    auto p = prepara(db, serie, folio, kPagos, ruta, opciones);
    if (!p)
        return p.error();
    if (!*p)
        return std::optional<ArchivoTimbrado>();
    auto recibo = leeComprobantePago33(db, serie, folio);
    if (!recibo)
        return recibo.error();
    // The seal data belongs to the inner Comprobante, from which the root's attributes are made.
    sella(recibo->comprobante, **p);
    return escribeTimbrado(db, serie, folio, ruta, **p, NodoComprobantePago33(*recibo));
}

Result<std::optional<ArchivoPrevio>> GeneraXML33(Db &db, const QString &serie, int folio,
                                                 const Timbrador &timbra, const QString &ruta,
                                                 const OpcionesXml &opciones)
{
    // The stored version is not checked here, so a caller must pass VersionTimbrable first.
    auto p = prepara(db, serie, folio, kArrendamientos, ruta, opciones);
    if (!p)
        return p.error();
    if (!*p)
        return std::optional<ArchivoPrevio>();
    auto c = leeComprobante33(db, serie, folio);
    if (!c)
        return c.error();
    sella(*c, **p);
    // The final writer handed over must be the one for the same kind of series, or its own prepara
    // would give no file after the stamping.
    return previo(db, serie, folio, timbra, ruta, opciones, **p,
                  NodoComprobante33(*c, Complementos33::UnNodoCadaUno), &GeneraXMLTimbrado33);
}

Result<std::optional<ArchivoPrevio>> GeneraXML33Pagos10(Db &db, const QString &serie, int folio,
                                                        const Timbrador &timbra, const QString &ruta,
                                                        const OpcionesXml &opciones)
{
    auto p = prepara(db, serie, folio, kPagos, ruta, opciones);
    if (!p)
        return p.error();
    if (!*p)
        return std::optional<ArchivoPrevio>();
    auto recibo = leeComprobantePago33(db, serie, folio);
    if (!recibo)
        return recibo.error();
    sella(recibo->comprobante, **p);
    return previo(db, serie, folio, timbra, ruta, opciones, **p, NodoComprobantePago33(*recibo),
                  &GeneraXMLTimbrado33Pagos10);
}

Status VersionTimbrable(const QString &version)
{
    if (version.trimmed() == QLatin1String("4.0"))
        return {};
    return Error{ErrorKind::Validation, QStringLiteral("cfdi.version.timbrado"),
                 QStringLiteral("Ya no es Posible Timbrar Documentos Versión 3.3"), version};
}

Result<QString> versionDocumento(Db &db, TablaDocumento tabla, const QString &serie, int folio)
{
    // A table name cannot be a bound parameter, so each table has its own fixed statement; series
    // and folio are bound.
    const QString sql =
        tabla == TablaDocumento::Honorarios
            ? QStringLiteral("SELECT VERSIONCFDI FROM HONORARIOS WHERE SERIE = ? AND FOLIO = ?")
            : QStringLiteral("SELECT VERSIONCFDI FROM PAGOS WHERE SERIE = ? AND FOLIO = ?");
    auto filas = db.query(db.limit(sql, 1), {serie, folio});
    if (!filas)
        return filas.error();
    // No row is an error, while a row with a blank version returns an empty text, which
    // GuardaXMLTimbrado takes as 3.3.
    if (filas->isEmpty())
        return invalido(QStringLiteral("documento"),
                        QStringLiteral("No existe el documento %1%2").arg(serie.trimmed()).arg(folio));
    return filas->first().text(QStringLiteral("VERSIONCFDI")).trimmed();
}

Result<std::optional<ArchivoTimbrado>> GuardaXMLTimbrado(Db &db, const LectorPagos20 &leePagos20,
                                                         TablaDocumento tabla, const QString &serie,
                                                         int folio, const QString &ruta,
                                                         const OpcionesXml &opciones)
{
    auto version = versionDocumento(db, tabla, serie, folio);
    if (!version)
        return version.error();
    const bool pagos = tabla == TablaDocumento::Pagos;
    // An exact comparison is enough because versionDocumento has trimmed the text. leePagos20 is
    // used only on the payment side of this branch.
    if (*version == QLatin1String("4.0"))
        return pagos ? GeneraXMLTimbrado40Pagos20(db, leePagos20, serie, folio, ruta, opciones)
                     : GeneraXMLTimbrado40(db, serie, folio, ruta, opciones);
    // The table picks the writer, and the 3.3 writer then checks the kind of the series itself: a
    // row in PAGOS whose series is not of the payment kind gives no file.
    if (version->isEmpty())
        return pagos ? GeneraXMLTimbrado33Pagos10(db, serie, folio, ruta, opciones)
                     : GeneraXMLTimbrado33(db, serie, folio, ruta, opciones);
    // Any other text ends here: "3.3" written out is refused just like "3.2", since only the empty
    // version selects the 3.3 writers.
    return invalido(QStringLiteral("version"),
                    QStringLiteral("El documento %1%2 es de la versión %3, que no tiene escritor de XML")
                        .arg(serie.trimmed())
                        .arg(folio)
                        .arg(*version));
}

} // namespace cfdi
