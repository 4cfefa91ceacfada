/*
 * Finds a stamped document and attaches a customer's addendum to it, keeping the ADDENDA rows and
 * the XML file in step. BuscaDocumento settles the series, folio and table pair, and GuardaAddenda
 * takes that result as its target. The store replaces the rows inside a transaction, has the file
 * written over the same connection, checks it and commits last. A rollback covers the rows but not
 * the file, so the file's earlier content is read beforehand and put back by hand when a step
 * after the writing fails.
 */
#include "addenda/MarcoAddenda.h"

#include "cfdi/LeeComprobante.h"
#include "cfdi/TimbradoComun.h"
#include "cfdi/XmlTimbrado40.h"
#include "cfdi33/XmlTimbrado33.h"
#include "platform/db/Db.h"
#include "platform/sys/SafeFile.h"
#include "platform/xml/XmlWriter.h"

#include <QFile>

namespace addenda {

using platform::Error;
using platform::ErrorKind;
using platform::Result;
using platform::Status;
using platform::db::Db;

namespace {

// The code gets its prefix here, so "folio" becomes "addenda.folio"; detalle keeps technical text,
// such as the XML parser's, apart from the message.
Error aviso(const QString &codigo, const QString &mensaje, const QString &detalle = {})
{
    return Error{ErrorKind::Validation, QStringLiteral("addenda.") + codigo, mensaje, detalle};
}

// The final file as it stood before the store, to put back when the store cannot be completed.
struct ArchivoPrevio {
    QString ruta;
    bool existia = false;
    QByteArray contenido;

    // With no earlier file, restoring means removing the new one, and finding none to remove
    // counts as success.
    Status restaura() const
    {
        if (!existia) {
            if (QFile::exists(ruta) && !QFile::remove(ruta))
                return Error{ErrorKind::Io,
                             QStringLiteral("addenda.restaura"),
                             QStringLiteral("No se pudo quitar el archivo %1").arg(ruta),
                             {}};
            return {};
        }
        if (auto s = platform::sys::writeFile(ruta, contenido, {platform::sys::Copy::Only}); !s)
            return Error{ErrorKind::Io, QStringLiteral("addenda.restaura"),
                         QStringLiteral("No se pudo restaurar el archivo %1").arg(ruta), s.error().detail};
        return {};
    }
};

// Works out the destination from the series' folder, the series and the folio, and reads the file
// there into memory. A missing file is no error, it only leaves existia false; one that exists but
// can't be opened stops the store before a row changes.
Result<ArchivoPrevio> leePrevio(Db &db, const DocumentoEncontrado &d, const cfdi::OpcionesXml &opciones)
{
    auto serie = cfdi::timbrado::leeSerie(db, d.serie, cfdi::kArrendamientos, opciones.carpeta);
    if (!serie)
        return serie.error();
    if (!*serie)
        return aviso(QStringLiteral("serie"),
                     QStringLiteral("No se puede escribir el XML de la serie %1: no es de Arrendamientos o "
                                    "no se puede leer su certificado")
                         .arg(d.serie.trimmed()));
    auto ruta = cfdi::timbrado::archivoDestino((*serie)->carpeta, d.serie, d.folio, {});
    if (!ruta)
        return ruta.error();
    ArchivoPrevio p{*ruta, QFile::exists(*ruta), {}};
    if (p.existia) {
        QFile f(p.ruta);
        if (!f.open(QIODevice::ReadOnly))
            return Error{ErrorKind::Io, QStringLiteral("addenda.previo"),
                         QStringLiteral("No se pudo leer el archivo %1").arg(p.ruta), f.errorString()};
        p.contenido = f.readAll();
    }
    return p;
}

// The rewritten file must be the stamped document with the addendum: it parses, keeps the stamp
// and holds cfdi:Addenda.
Status compruebaArchivo(const QString &ruta, bool timbrado)
{
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly))
        return Error{ErrorKind::Io, QStringLiteral("addenda.archivo"),
                     QStringLiteral("No se pudo leer el archivo %1").arg(ruta), f.errorString()};
    auto raiz = platform::xml::parseDocument(f.readAll());
    if (!raiz)
        return aviso(QStringLiteral("archivo"), QStringLiteral("El archivo %1 no es un XML válido").arg(ruta),
                     raiz.error().text());
    if (raiz->childrenNamed(QStringLiteral("cfdi:Addenda")).empty())
        return aviso(QStringLiteral("archivo"),
                     QStringLiteral("El archivo %1 se escribió sin la addenda").arg(ruta));
    // The stamp is demanded only when the writer reported a stamped document, and one
    // cfdi:Complemento holding it is enough when there are several.
    if (timbrado) {
        bool conTimbre = false;
        for (const auto *c : raiz->childrenNamed(QStringLiteral("cfdi:Complemento")))
            conTimbre = conTimbre || !c->childrenNamed(QStringLiteral("tfd:TimbreFiscalDigital")).empty();
        if (!conTimbre)
            return aviso(QStringLiteral("archivo"),
                         QStringLiteral("El archivo %1 se escribió sin el timbre").arg(ruta));
    }
    return {};
}

} // namespace

QString mensajeSinDocumento()
{
    return QStringLiteral("Busque la Serie y Folio donde se agregará la Addenda. Dar Click en Buscar.");
}

// Works in two queries: the first turns the typed series into its stored form and table pair, the
// second asks whether that document qualifies. The folio text is judged before either, so a bad
// folio never reaches the database.
Result<DocumentoEncontrado> BuscaDocumento(Db &db, const QString &serie, const QString &folioTexto,
                                           const OpcionesBusqueda &opciones)
{
    if (folioTexto.isEmpty())
        return aviso(QStringLiteral("folio"), QStringLiteral("Ingrese el Folio."));
    // A pasted text bypasses the digit filter: never search with a number it does not hold.
    bool esNumero = false;
    // Parsed in 64 bits so that a number too big for int is still compared with the limit: with
    // folioMaximo 32767, " 7 " gives 7 and "40000" is refused. Blanks alone pass the empty test
    // above but fail here as no number.
    const qlonglong folio = folioTexto.trimmed().toLongLong(&esNumero);
    if (!esNumero || folio < 1 || folio > opciones.folioMaximo)
        return aviso(QStringLiteral("folio"),
                     QStringLiteral("El Folio debe ser un número de 1 a %1.").arg(opciones.folioMaximo));

    auto series = db.query(
        db.limit(QStringLiteral("SELECT SERIE, TIPO_DOCUMENTO FROM CLAFIEL WHERE SERIE = ?"), 1), {serie});
    if (!series)
        return series.error();
    DocumentoEncontrado d;
    // An unknown series and one of another kind both leave tablaDocumento empty and end in the
    // same message below.
    if (!series->isEmpty()) {
        const QString tipo = series->first().text(QStringLiteral("TIPO_DOCUMENTO"));
        if (tipo == cfdi::kArrendamientos) {
            d.tablaDocumento = QStringLiteral("HONORARIOS");
            d.tablaDetalle = QStringLiteral("DETHONORARIOS");
        } else if (tipo == QLatin1String("Pagos")) {
            d.tablaDocumento = QStringLiteral("PAGOS");
            d.tablaDetalle = QStringLiteral("DETPAGOS");
        }
        // From here on the stored spelling replaces the typed one, in the next query and in the
        // result.
        d.serie = series->first().text(QStringLiteral("SERIE"));
    }
    if (!d.encontrado())
        return aviso(QStringLiteral("tipo"), QStringLiteral("No Existe un Tipo de Documento."));
    d.folio = int(folio);

    // The table names come from the two fixed pairs above, never from the boxes.
    auto filas =
        db.query(db.limit(QStringLiteral("SELECT D.SERIE, D.FOLIO FROM DATOSELECTRONICA D "
                                         "INNER JOIN %1 T ON T.SERIE = D.SERIE AND T.FOLIO = D.FOLIO "
                                         "INNER JOIN %2 DT ON DT.SERIE = D.SERIE AND DT.FOLIO = D.FOLIO "
                                         "WHERE D.SERIE = ? AND D.FOLIO = ? AND D.UUID <> ''")
                              .arg(d.tablaDocumento, d.tablaDetalle),
                          1),
                 {d.serie, d.folio});
    if (!filas)
        return filas.error();
    // The inner joins drop a document without header or lines, and a NULL UUID fails the
    // comparison just as an empty one does, so each of these cases gives no row. A document with
    // several lines would give several rows, hence the limit of one.
    if (filas->isEmpty())
        return aviso(
            QStringLiteral("documento"),
            QStringLiteral("No Existe un Documento con Serie %1 y con Folio %2.").arg(d.serie).arg(d.folio));
    return d;
}

// Refusals that need no query come first, then the transaction opens; a return before the commit
// leaves the row changes uncommitted.
Result<QString> GuardaAddenda(Db &db, const DocumentoEncontrado &d, const Addenda &addenda,
                              const cfdi::OpcionesXml &opciones)
{
    if (!d.encontrado())
        return aviso(QStringLiteral("sindocumento"), mensajeSinDocumento());
    if (d.tablaDocumento != QLatin1String("HONORARIOS"))
        return aviso(
            QStringLiteral("pagos"),
            QStringLiteral("La Addenda %1 no se puede agregar a un recibo de pago: su XML no la admite.")
                .arg(addenda.palabra));
    if (addenda.lineas.isEmpty())
        return aviso(QStringLiteral("vacia"),
                     QStringLiteral("La Addenda %1 no tiene datos.").arg(addenda.palabra));

    // The same check the writer makes, before anything is touched.
    QList<cfdi::FilaAddenda> filas;
    // Same shape as the rows inserted below: the word, an empty NOMCAMPO and one line of XML.
    for (const QString &l : addenda.lineas)
        filas.append({addenda.palabra, QString(), l});
    if (auto nodo = cfdi::NodoAddenda(filas); !nodo)
        return nodo.error();

    platform::db::Transaction tx(db);
    if (!tx.begun())
        return tx.begun().error();

    auto otras =
        db.query(db.limit(QStringLiteral("SELECT NOMBREADDENDA FROM ADDENDA WHERE SERIE = ? AND FOLIO = ? "
                                         "AND NOMBREADDENDA <> ? AND NOMBREADDENDA <> 'LIVERPOOL'"),
                          1),
                 {d.serie, d.folio, addenda.palabra});
    if (!otras)
        return otras.error();
    if (!otras->isEmpty())
        return aviso(
            QStringLiteral("otra"),
            QStringLiteral("El documento %1%2 ya tiene la Addenda %3; un documento lleva una sola Addenda.")
                .arg(d.serie.trimmed())
                .arg(d.folio)
                .arg(otras->first().text(QStringLiteral("NOMBREADDENDA"))));

    auto previo = leePrevio(db, d, opciones);
    if (!previo)
        return previo.error();

    // Clears just this customer's rows, so storing the same addendum again replaces it instead of
    // doubling it.
    if (auto r =
            db.exec(QStringLiteral("DELETE FROM ADDENDA WHERE SERIE = ? AND FOLIO = ? AND NOMBREADDENDA = ?"),
                    {d.serie, d.folio, addenda.palabra});
        !r)
        return r.error();
    int partida = 0;
    for (const QString &linea : addenda.lineas) {
        if (auto r =
                db.exec(QStringLiteral("INSERT INTO ADDENDA (FOLIO, SERIE, PARTIDA, NOMBREADDENDA, NOMCAMPO, "
                                       "VALORCAMPO) VALUES (?, ?, ?, ?, '', ?)"),
                        {d.folio, d.serie, ++partida, addenda.palabra, linea});
            !r)
            return r.error();
    }

    // A document stamped as 3.3 is written again by the 3.3 writer: its sealed string is a 3.3 one.
    auto escrito =
        cfdi::GuardaXMLTimbrado(db, {}, cfdi::TablaDocumento::Honorarios, d.serie, d.folio, {}, opciones);
    if (!escrito)
        return escrito.error();
    // Success without a value means that no file was written, so there is nothing to put back and
    // a plain return is enough.
    if (!*escrito)
        return aviso(
            QStringLiteral("sinarchivo"),
            QStringLiteral("No se escribió el XML del documento %1%2").arg(d.serie.trimmed()).arg(d.folio));
    // From here the file is the new one: any failure puts the previous one back.
    auto deshaz = [&](const Error &e) -> Error {
        // If the restore fails too, the caller still gets the first error's kind, code and
        // message, with the second failure added to the detail.
        if (auto r = previo->restaura(); !r)
            return Error{e.kind, e.code, e.message, e.detail + QStringLiteral("; ") + r.error().text()};
        return e;
    };
    // A file written with warnings counts as a failure here, and the warnings, one per line,
    // become the message.
    if (!(*escrito)->avisos.isEmpty())
        return deshaz(aviso(QStringLiteral("omitida"), (*escrito)->avisos.join(QLatin1Char('\n'))));
    if ((*escrito)->ruta != previo->ruta)
        return deshaz(
            aviso(QStringLiteral("ruta"),
                  QStringLiteral("El XML se escribió en %1 y no en %2").arg((*escrito)->ruta, previo->ruta)));
    if (auto ok = compruebaArchivo((*escrito)->ruta, (*escrito)->timbrado); !ok)
        return deshaz(ok.error());
    // The commit goes last because the file can still be put back after a failed commit, while
    // committed rows could not be rolled back after a failed check.
    if (auto ok = tx.commit(); !ok)
        return deshaz(ok.error());
    return (*escrito)->ruta;
}

} // namespace addenda
