/*
 * Rebuilds the XML of a sealed or stamped CFDI from the database and puts it on disk while keeping
 * stamped files already there. leeSellado gathers the series' certificate, the destination and the
 * stored seal data; leeSellado40 adds the receipt and demands that its original string equal the
 * stored one. escribeFinal joins stamp and addenda through the caller's generator, validates the
 * fiscal part and hands the bytes to escribe. The functions share no state beyond the Db and the
 * files, and pass failures on as errors, apart from the UUID and file readers, which answer with
 * an empty value.
 */
#include "cfdi/TimbradoComun.h"

#include "cfdi/CadenaOriginal40.h"
#include "cfdi/EsquemaSat.h"
#include "cfdi/LeeComprobante.h"
#include "platform/sys/Path.h"
#include "platform/sys/SafeFile.h"
#include "platform/xml/Bounds.h"
#include "shell/ArchivosCsd.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace cfdi::timbrado {

using platform::Error;
using platform::ErrorKind;
using platform::Result;
using platform::Status;
using platform::db::Db;
using platform::db::Row;

namespace {

// The short code is completed to, for example, "cfdi.timbrado.serie". The kind is Validation,
// which sets a refused document apart from the Io errors that escribe and apartaTimbrado build
// themselves.
Error invalidoTimbrado(const QString &codigo, const QString &mensaje, const QString &detalle = {})
{
    return Error{ErrorKind::Validation, QStringLiteral("cfdi.timbrado.") + codigo, mensaje, detalle};
}

// Names are matched by their ending, so the namespace prefix does not matter. The first stamp
// found decides, even if its UUID is blank; a document without a stamp gives an empty text, which
// callers read as "not stamped".
QString uuidDeRaiz(const platform::xml::Element &raiz)
{
    for (const auto &hijo : raiz.children) {
        if (!hijo.name.endsWith(QLatin1String("Complemento")))
            continue;
        for (const auto &complemento : hijo.children)
            if (complemento.name.endsWith(QLatin1String("TimbreFiscalDigital")))
                return complemento.attributeValue(QStringLiteral("UUID")).trimmed();
    }
    return {};
}

// What a file says fiscally: its elements, attributes and texts, without what the original string
// and the seal never cover.
bool igualFiscal(const platform::xml::Element &a, const platform::xml::Element &b)
{
    if (a.name != b.name || a.text.trimmed() != b.text.trimmed())
        return false;
    // Attributes are sorted by name because their order carries no meaning in XML: two files that
    // list the same attributes differently must still compare equal.
    const auto atributos = [](const platform::xml::Element &e) {
        QList<platform::xml::Attribute> v;
        for (const auto &x : e.attributes)
            if (!x.name.startsWith(QLatin1String("xmlns")) && x.name != QLatin1String("xsi:schemaLocation"))
                v.append(x);
        std::sort(v.begin(), v.end(), [](const auto &x, const auto &y) { return x.name < y.name; });
        return v;
    };
    if (atributos(a) != atributos(b))
        return false;
    // The pointers refer to the children of the element passed in, so they are valid only while
    // that element lives. Unlike attributes, children keep their document order, and a different
    // order counts as a difference.
    const auto hijos = [](const platform::xml::Element &e) {
        std::vector<const platform::xml::Element *> v;
        for (const auto &h : e.children)
            if (h.name != QLatin1String("cfdi:Addenda"))
                v.push_back(&h);
        return v;
    };
    const auto ha = hijos(a), hb = hijos(b);
    // The sizes must match before the loop, which indexes both lists with the same counter.
    if (ha.size() != hb.size())
        return false;
    for (size_t i = 0; i < ha.size(); ++i)
        if (!igualFiscal(*ha[i], *hb[i]))
            return false;
    return true;
}

} // namespace

// Has three outcomes: an error when the database or the file access fails, an empty optional when
// the series cannot be used for this document type, and otherwise the series' folder and
// certificate. Callers must test both levels before dereferencing.
Result<std::optional<SerieArchivo>> leeSerie(Db &db, const QString &serie, const QString &tipo,
                                             const QString &carpeta)
{
    using Salida = std::optional<SerieArchivo>;
    auto clase = tipoDocumentoSerie(db, serie);
    if (!clase)
        return clase.error();
    // The outer test covers a series without a type, the second one a series of another type; the
    // order matters because the second dereferences the optional.
    if (!*clase || **clase != tipo)
        return Salida();
    auto filas =
        db.query(db.limit(QStringLiteral("SELECT * FROM CLAFIEL WHERE SERIE = ?"), 1), {serie.trimmed()});
    if (!filas)
        return filas.error();
    if (filas->isEmpty())
        return Salida();
    const Row &r = filas->first();
    auto datos = shell::LeeArchivoCsd(db, serie, shell::ArchivoCsd::Certificado, carpeta);
    // A Validation error from the certificate reader means that the series has no usable
    // certificate, not that reading broke down, so it ends as an empty result. Other kinds go on
    // to the caller as errors.
    if (!datos && datos.error().kind == ErrorKind::Validation)
        return Salida();
    if (!datos)
        return datos.error();
    auto certificado = platform::pki::Certificate::fromData(*datos);
    if (!certificado)
        return Salida();
    return Salida(SerieArchivo{r.text(QStringLiteral("RUTA")), *certificado});
}

// A path given by the caller wins and is used as it is, apart from trimming. Otherwise the name is
// series plus folio: series "A" and folio 12 give "A12.xml" inside carpeta.
Result<QString> archivoDestino(const QString &carpeta, const QString &serie, int folio, const QString &ruta)
{
    if (!ruta.trimmed().isEmpty())
        return ruta.trimmed();
    const QString nombre = serie.trimmed();
    // The series becomes part of a file name: it may not lead out of the series' folder.
    if (nombre.contains(QLatin1Char('/')) || nombre.contains(QLatin1Char('\\')) || nombre.contains(QChar(0)))
        return invalidoTimbrado(
            QStringLiteral("serie"),
            QStringLiteral("La serie %1 no puede formar el nombre de un archivo").arg(nombre));
    return platform::sys::joinPath(carpeta, nombre + QString::number(folio) + QStringLiteral(".xml"));
}

// A missing row is an error here and not an empty result, because without the stored original
// string there is nothing to compare or seal. The string and the seal are returned untrimmed,
// since leeSellado40 compares the string character by character; the certificate number and the
// UUID are trimmed.
Result<Electronica> leeElectronica(Db &db, const QString &serie, int folio)
{
    auto filas = db.query(db.limit(QStringLiteral("SELECT CADENAORIG, SELLO, NOCERTIFICADO, UUID, TIMBRADO "
                                                  "FROM DATOSELECTRONICA WHERE SERIE = ? AND FOLIO = ?"),
                                   1),
                          {serie, folio});
    if (!filas)
        return filas.error();
    if (filas->isEmpty())
        return invalidoTimbrado(QStringLiteral("cadena"),
                                QStringLiteral("Aun no se genera la Cadena Original del documento"));
    const Row &r = filas->first();
    return Electronica{r.text(QStringLiteral("CADENAORIG")), r.text(QStringLiteral("SELLO")),
                       r.text(QStringLiteral("NOCERTIFICADO")).trimmed(),
                       r.text(QStringLiteral("UUID")).trimmed(), r.text(QStringLiteral("TIMBRADO"))};
}

// An empty UUID marks a document that is sealed but not stamped and gives an empty optional. Once
// there is a UUID, a stored stamp that LeeTimbreGuardado refuses is an error, so the document is
// not written as if it were unstamped.
Result<std::optional<platform::xml::Element>> timbre(const Electronica &e)
{
    if (e.uuid.isEmpty())
        return std::optional<platform::xml::Element>();
    auto t = LeeTimbreGuardado(e.timbrado, e.uuid, e.sello);
    if (!t)
        return t.error();
    return std::optional<platform::xml::Element>(std::move(*t));
}

Result<QList<FilaAddenda>> leeAddenda(Db &db, const QString &serie, int folio)
{
    // PARTIDA fixes the order of the fields handed to NodoAddenda. Rows whose NOMBREADDENDA is
    // NULL are left out as well, because in SQL a comparison with NULL is not true.
    auto filas = db.query(QStringLiteral("SELECT NOMBREADDENDA, NOMCAMPO, VALORCAMPO FROM ADDENDA "
                                         "WHERE SERIE = ? AND FOLIO = ? AND NOMBREADDENDA <> 'LIVERPOOL' "
                                         "ORDER BY PARTIDA"),
                          {serie, folio});
    if (!filas)
        return filas.error();
    QList<FilaAddenda> out;
    for (const Row &r : *filas)
        out.append({r.text(QStringLiteral("NOMBREADDENDA")), r.text(QStringLiteral("NOMCAMPO")),
                    r.text(QStringLiteral("VALORCAMPO"))});
    return out;
}

// The seal was made with one particular certificate, so a series whose certificate has since been
// renewed cannot supply the one for this document. The error's detail carries the number the
// series has now.
Status compruebaCertificado(const platform::pki::Certificate &certificado, const QString &noCertificado)
{
    if (certificado.number() == noCertificado.trimmed())
        return {};
    return invalidoTimbrado(
        QStringLiteral("certificado"),
        QStringLiteral("El certificado de la serie ya no es el %1 con el que se selló el documento")
            .arg(noCertificado.trimmed()),
        certificado.number());
}

// Checks run before the write, in order: with propio set, the file must not belong to another
// series and folio; then a file with a different stamp is moved aside. A failure in either step
// returns before anything is written to destino.
Status escribe(const QString &destino, const QByteArray &contenido, const QString &serie, int folio,
               bool propio, QStringList *avisos)
{
    if (propio && QFile::exists(destino)) {
        const auto otro = documentoDelArchivo(destino);
        // The folio is compared as text, so a file with Folio "007" does not count as folio 7. A
        // file whose root cannot be read gives no owner and does not stop the write here.
        if (otro && (otro->first != serie.trimmed() || otro->second != QString::number(folio)))
            return invalidoTimbrado(QStringLiteral("ocupado"),
                                    QStringLiteral("El archivo %1 pertenece al documento %2%3")
                                        .arg(destino, otro->first, otro->second));
    }
    // A stamped document's file is the only copy of what the tax authority stamped: one of
    // another stamp (a folio issued again after a restore) is kept aside, never replaced.
    if (QFile::exists(destino)) {
        const QString suyo = uuidDelArchivo(destino);
        // New content without a stamp has an empty UUID, which also differs, so an unstamped
        // version never overwrites a stamped file. With the same UUID in both, ignoring case, the
        // file is replaced in place.
        if (!suyo.isEmpty() && suyo.compare(uuidDeContenido(contenido), Qt::CaseInsensitive) != 0) {
            // The move has to succeed before writeFile runs, since destino still holds the stamped
            // file until then.
            auto apartados = apartaTimbrado(destino, suyo);
            if (!apartados)
                return apartados.error();
            const QString aviso =
                QStringLiteral("El archivo %1 era de un documento timbrado (UUID %2) que ya "
                               "no está en la base de datos; se guardó aparte como %3.")
                    .arg(QFileInfo(destino).fileName(), suyo, apartados->join(QStringLiteral(", ")));
            qWarning("%s", qUtf8Printable(aviso));
            if (avisos)
                avisos->append(aviso);
        }
    }
    if (auto s = platform::sys::writeFile(destino, contenido, {platform::sys::Copy::Only}); !s)
        return Error{ErrorKind::Io, QStringLiteral("cfdi.timbrado.archivo"),
                     QStringLiteral("No se pudo escribir el archivo %1").arg(destino), s.error().detail};
    return {};
}

// Content that does not parse and content without a stamp both give an empty text; the caller
// cannot tell them apart.
QString uuidDeContenido(const QByteArray &contenido)
{
    auto raiz = platform::xml::parseDocument(contenido);
    return raiz ? uuidDeRaiz(*raiz) : QString();
}

QString uuidDelArchivo(const QString &ruta)
{
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // One byte more than the limit is requested so that the size test can tell a file of exactly
    // maxBytes, which is accepted, from a longer one, which would otherwise be cut and parsed in
    // part.
    const QByteArray bytes = f.read(platform::xml::Bounds{}.maxBytes + 1);
    if (bytes.size() > platform::xml::Bounds{}.maxBytes)
        return {};
    return uuidDeContenido(bytes);
}

// Renames the XML and any PDF with the same base name, and returns the new file names without
// their folder for the warning. Files that do not exist are skipped, so the list may be empty.
Result<QStringList> apartaTimbrado(const QString &ruta, const QString &uuid)
{
    // The UUID names the copy: it is what the file is known by at the tax authority. Only its
    // letters, digits and dashes reach the name.
    QString marca;
    for (const QChar c : uuid)
        if (c.isLetterOrNumber() || c == u'-')
            marca += c;
    const QFileInfo xml(ruta);
    QStringList apartados;
    for (const QString &ext : {xml.suffix(), QStringLiteral("PDF"), QStringLiteral("pdf")}) {
        // completeBaseName keeps everything before the last dot, so a series with a dot in it
        // still leads to the right PDF: "A.1.xml" pairs with "A.1.pdf".
        const QString origen = xml.dir().filePath(xml.completeBaseName() + QLatin1Char('.') + ext);
        if (!QFileInfo::exists(origen))
            continue;
        QString destino =
            xml.dir().filePath(xml.completeBaseName() + QLatin1Char('-') + marca + QLatin1Char('.') + ext);
        // An earlier copy is not overwritten: if "A12-UUID.xml" is taken, the next names tried are
        // "A12-UUID-2.xml", "A12-UUID-3.xml" and so on until one is free.
        for (int n = 2; QFileInfo::exists(destino); ++n)
            destino = xml.dir().filePath(xml.completeBaseName() + QLatin1Char('-') + marca +
                                         QStringLiteral("-%1.").arg(n) + ext);
        if (!QFile::rename(origen, destino))
            return Error{ErrorKind::Io, QStringLiteral("cfdi.timbrado.apartar"),
                         QStringLiteral("No se pudo apartar el archivo %1 de un documento timbrado; no se "
                                        "escribió nada")
                             .arg(origen),
                         destino};
        apartados << QFileInfo(destino).fileName();
    }
    return apartados;
}

// Gives the Serie and Folio written on the root element, as trimmed text. An empty optional means
// the file could not be opened or its root could not be read, which escribe treats as having no
// known owner.
std::optional<std::pair<QString, QString>> documentoDelArchivo(const QString &ruta)
{
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const auto raiz = platform::xml::readRoot(f.read(platform::xml::Bounds{}.maxBytes + 1));
    if (!raiz)
        return std::nullopt;
    return std::pair{raiz->attributeValue(QStringLiteral("Serie")).trimmed(),
                     raiz->attributeValue(QStringLiteral("Folio")).trimmed()};
}

// Fails in one case: the file in the series' folder carries the same UUID as the new content but
// says something different fiscally. Without a stamp in the content, without a readable copy or
// with another UUID there is nothing to compare, and the answer is success.
Status compruebaCopiaTimbrada(const QString &enSerie, const QByteArray &contenido, const QString &serie,
                              int folio)
{
    const auto nuevo = platform::xml::parseDocument(contenido);
    const QString uuid = nuevo ? uuidDeRaiz(*nuevo) : QString();
    QFile f(enSerie);
    if (uuid.isEmpty() || !f.open(QIODevice::ReadOnly))
        return {};
    // A copy that cannot be read within the readers' bounds shows no stamp to keep.
    const QByteArray bytes = f.read(platform::xml::Bounds{}.maxBytes + 1);
    if (bytes.size() > platform::xml::Bounds{}.maxBytes)
        return {};
    const auto copia = platform::xml::parseDocument(bytes);
    // The order protects the dereferences: copia is tested first, and nuevo is known to hold a
    // document because the UUID taken from it was not empty.
    if (!copia || uuidDeRaiz(*copia).compare(uuid, Qt::CaseInsensitive) != 0 || igualFiscal(*copia, *nuevo))
        return {};
    return invalidoTimbrado(
        QStringLiteral("copia"),
        QStringLiteral("Los datos del documento %1%2 ya no corresponden a su archivo timbrado %3; no se "
                       "escribió el XML")
            .arg(serie.trimmed())
            .arg(folio)
            .arg(enSerie));
}

// Passes an empty path to archivoDestino so that the message names the file in the series' folder,
// whatever destination the user chose. If the series cannot form a file name, the folder alone is
// shown.
Error cadenaDistinta(const QString &serie, int folio, const QString &carpeta)
{
    const auto enSerie = archivoDestino(carpeta.trimmed(), serie, folio, {});
    return invalidoTimbrado(
        QStringLiteral("distinta"),
        QStringLiteral(
            "Esta versión del programa no escribe el documento %1%2 como se selló: el archivo no "
            "coincidiría con su sello, así que no se escribió el XML. El archivo sellado se guarda "
            "en %3")
            .arg(serie.trimmed())
            .arg(folio)
            .arg(QDir::toNativeSeparators(enSerie ? *enSerie : carpeta.trimmed())));
}

// carpeta is where the certificate is looked up, while the default destination lies in the folder
// stored with the series. The destination is settled before the seal data is read, so an unusable
// series name is reported first.
Result<std::optional<Sellado>> leeSellado(Db &db, const QString &serie, int folio, const QString &tipo,
                                          const QString &ruta, const QString &carpeta)
{
    using Salida = std::optional<Sellado>;
    auto datosSerie = leeSerie(db, serie, tipo, carpeta);
    if (!datosSerie)
        return datosSerie.error();
    if (!*datosSerie)
        return Salida();
    auto destino = archivoDestino((*datosSerie)->carpeta, serie, folio, ruta);
    if (!destino)
        return destino.error();
    auto electronica = leeElectronica(db, serie, folio);
    if (!electronica)
        return electronica.error();
    return Salida(Sellado{std::move(**datosSerie), *destino, *electronica});
}

Result<std::optional<Sellado40>> leeSellado40(Db &db, const QString &serie, int folio, const QString &ruta,
                                              const QString &carpeta)
{
    using Salida = std::optional<Sellado40>;
    auto sellado = leeSellado(db, serie, folio, kArrendamientos, ruta, carpeta);
    if (!sellado)
        return sellado.error();
    if (!*sellado)
        return Salida();
    auto comprobante = leeComprobante40(db, serie, folio);
    if (!comprobante)
        return comprobante.error();
    // c and serieArchivo refer to parts of s, so s must stay in place until the final return moves
    // it out.
    Sellado40 s{std::move(**sellado), std::move(*comprobante)};
    Comprobante &c = s.comprobante;
    const SerieArchivo &serieArchivo = s.sellado.serie;
    // The number, seal and certificate come from what was stored at sealing. They must be set
    // before the comparisons below, because the original string of CFDI 4.0 includes the
    // certificate number.
    c.noCertificado = s.sellado.electronica.noCertificado;
    c.sello = s.sellado.electronica.sello;
    c.certificado = QString::fromLatin1(serieArchivo.certificado.der().toBase64());
    if (auto ok = compruebaCertificado(serieArchivo.certificado, c.noCertificado); !ok)
        return ok.error();
    // A receipt sealed before the foreign-trade addresses were coded as they are now is written
    // again under the earlier rule.
    if (GeneraCadena40(c) != s.sellado.electronica.cadena && c.comercioExterior) {
        auto anterior =
            lectura::comercioExterior(db, serie, folio, c.emisor.rfc, c.tipoDeComprobante,
                                      c.comercioExterior->version, lectura::ReglaDomicilioCce::anterior);
        if (!anterior)
            return anterior.error();
        // The earlier rule is tried on a copy, so that c changes only if that version reproduces
        // the stored string exactly.
        Comprobante antes = c;
        antes.comercioExterior = *anterior;
        if (GeneraCadena40(antes) == s.sellado.electronica.cadena)
            c = std::move(antes);
    }
    // Tested again because c may have been replaced just above. A mismatch here means that the
    // receipt as read now would not agree with its seal, so no version of it is returned.
    if (GeneraCadena40(c) != s.sellado.electronica.cadena)
        return cadenaDistinta(serie, folio, serieArchivo.carpeta);
    return Salida(std::move(s));
}

// genera is called once, or twice when there is an addenda, so it has to give the same fiscal
// content for the same stamp each time. Validation comes before escribe, and a document that fails
// it leaves the existing file untouched.
Result<ArchivoTimbrado> escribeFinal(Db &db, const Electronica &e, const QString &destino,
                                     const QString &serie, int folio, bool propio,
                                     const EscritorFinal &genera)
{
    auto tfd = timbre(e);
    if (!tfd)
        return tfd.error();
    ArchivoTimbrado salida{destino, tfd->has_value(), {}};
    auto filas = leeAddenda(db, serie, folio);
    if (!filas)
        return filas.error();
    auto addenda = NodoAddenda(*filas);
    // An addenda that cannot be built does not stop the document: its error becomes a warning and
    // the XML is written without it.
    if (!addenda)
        salida.avisos.append(addenda.error().text());
    auto contenido = genera(*tfd, addenda ? *addenda : std::optional<platform::xml::Element>());
    if (!contenido)
        return contenido.error();
    // Customer addenda follow no schema the program holds: the fiscal document is checked
    // without them.
    const bool conAddenda = addenda && addenda->has_value();
    // Without an addenda the content already generated is reused. With one, the version without it
    // is only checked; what reaches the disk is contenido, addenda included.
    const auto fiscal = conAddenda ? genera(*tfd, std::nullopt) : contenido;
    if (!fiscal)
        return fiscal.error();
    if (auto valido = ValidaEsquemaSat(*fiscal); !valido)
        return valido.error();
    if (auto ok = escribe(destino, *contenido, serie, folio, propio, &salida.avisos); !ok)
        return ok.error();
    return salida;
}

} // namespace cfdi::timbrado
