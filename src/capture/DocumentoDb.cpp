/*
 * Saves a captured lease receipt under the next folio of its series, and reads or updates single
 * columns of saved ones. GuardarDocumento checks the texts and the tax rules, then gives
 * GuardaEnSerie a callback that inserts the rows and generates the original string. GuardaEnSerie
 * holds the transaction around it: series lock, folio, callback, seal, commit. The helpers that
 * insert rows open no transaction of their own and rely on that one. The first failing step
 * returns its error before the commit, which undoes what was written so far.
 */
#include "addenda/Liverpool.h"
#include "capture/Documento.h"
#include "capture/EncabezadoFiscal.h"
#include "capture/ReglasSat.h"
#include "cfdi/ResuelveValores.h"
#include "complements/Complementos.h"

#include "platform/db/Db.h"
#include "platform/db/Values.h"

namespace capture {

using platform::Error;
using platform::ErrorKind;
using platform::Result;
using platform::Status;
using platform::db::Db;
using platform::db::Transaction;

namespace {

using platform::db::execute;

// Binds a Decimal as its text, so that the amount is not turned into a binary floating-point
// number here.
QVariant dec(const Decimal &d)
{
    return d.toString();
}

// The order must match the list of values in encabezado() one by one. The markers are counted from
// the values, so a column added here alone makes the INSERT fail, while two swapped entries of
// like type would be stored in each other's column with no error.
const QString kColumnasEncabezado = QStringLiteral(
    "CANCELADA, SUCURSAL, FOLIO, SERIE, MONEDA, TIPOCAMBIO, FECHA, SUBTOTAL, TOTALIMPUESTO, IEPS, DESCUENTO, "
    "TOTAL, CLIENTE, NOMBRE, DIRECCION, COLONIA, CIUDAD, ESTADO, DELEGACION, CP, RFC, PAIS, PLAZO, VENDEDOR, "
    "NOMVENDEDOR, FOLIOANTERIOR, SERIEANTERIOR, CORREO, OBSERVACIONES, GENFACTURA, INGRESOPOR, "
    "PORCENTAJEIVA, "
    "IMPUESTOPARTIDA, PAGARE, GARANTIA, SERVICIO, PROMOCION, CUPON, DESGLOCE, RETIVA, RETISR, QUE, QUIEN, "
    "CUANDO, DONDE, METODOPAGO, LUGAREXPEDICION, REGIMEN, NUMCTAPAG, COMPLEMENTO, FORMAPAGO, "
    "TIPODECOMPROBANTE, CONFIRMACION, COMP_RELACIONADOS, RESIDENCIAFISCAL, NUMREGIDTRIB, USOCFDI, "
    "TOTALIMPUESTOSTRASLADADOS, TOTALIMPUESTOSRETENIDOS, ADDENDA, VERSIONCFDI, REGIMENFISCALRECEPTOR, "
    "EXPORTACION, ADDENDAPDF");

// The receipt's date as stored: two minutes before the save.
QDateTime fechaDocumento(const QDateTime &ahora)
{
    // Near midnight this changes the day: a save at 00:01 on 1 January is dated 23:59 on 31
    // December. informacionGlobal() uses the same function, so the period's year agrees with the
    // stored date.
    return ahora.addSecs(-120);
}

// Inserts the HONORARIOS row. FECHA gets the set-back date, while CUANDO, the audit time, gets the
// database's time unchanged.
Status encabezado(Db &db, const DocumentoCaptura &doc, const cfdi::Sesion &sesion, int folio,
                  const QDateTime &ahora)
{
    const EncabezadoDocumento &e = doc.encabezado;
    // The comparison is exact, so a text such as "P - Pago" would keep its amounts.
    const bool sinImportes = e.textoTipoComprobante == QStringLiteral("Pago") ||
                             e.textoTipoComprobante == QStringLiteral("Traslado");
    // Applied to subtotal, discount, total and the transferred and withheld totals only; the tax,
    // IEPS and the separate withholdings are stored as captured even when those are zeroed.
    const auto importe = [sinImportes](const Decimal &d) { return sinImportes ? QVariant(0) : dec(d); };
    // Positional: each entry belongs to the column at the same place in kColumnasEncabezado.
    // RETIVA takes the VAT withholding and the other withholdings as one sum (10.00 and 2.50 are
    // stored as 12.50), so the two can't be told apart from that column afterwards.
    const QVariantList valores{
        0,
        e.sucursal,
        folio,
        e.serie,
        e.moneda,
        dec(e.tipoCambio),
        fechaDocumento(ahora),
        importe(e.subtotal),
        dec(e.impuesto),
        dec(e.ieps),
        importe(e.descuento),
        importe(e.total),
        QStringLiteral("1"),
        e.nombre,
        ConvertirMay(e.direccion),
        ConvertirMay(e.colonia),
        ConvertirMay(e.ciudad),
        ConvertirMay(e.estado),
        ConvertirMay(e.delegacion),
        e.cp,
        e.rfc,
        ConvertirMay(e.pais),
        e.plazo,
        1,
        sesion.usuario,
        e.folioAnterior,
        e.serieAnterior,
        e.correo,
        ConvertirMay(e.observaciones),
        QStringLiteral("S"),
        e.ingresoPor,
        dec(e.porcentajeIva),
        0,
        e.leyendaPagare,
        e.leyendaGarantia,
        e.leyendaServicio,
        e.leyendaPromocion,
        e.leyendaCupon,
        1,
        dec(e.retencionIva + e.otrasRetenciones),
        dec(e.retencionIsr),
        QStringLiteral("A"),
        sesion.usuario,
        ahora,
        sesion.equipo,
        e.metodoPago,
        e.lugarExpedicion,
        e.regimen,
        e.numCtaPag,
        palabraComplemento(e.addenda, e.complementos),
        e.formaPago,
        e.tipoComprobante,
        e.confirmacion,
        doc.conRelacionados ? 1 : 0,
        e.residenciaFiscal,
        e.numRegIdTrib,
        e.usoCfdi,
        importe(e.trasladados),
        importe(e.retenidos),
        e.addenda,
        QStringLiteral("4.0"),
        e.regimenFiscalReceptor,
        e.exportacion,
        doc.addendaPdf ? 1 : 0,
    };
    // One marker per value, so the statement follows the list's length without a count kept by
    // hand.
    QStringList marcas;
    for (qsizetype i = 0; i < valores.size(); ++i)
        marcas << QStringLiteral("?");
    return execute(db,
                   QStringLiteral("INSERT INTO HONORARIOS (") + kColumnasEncabezado +
                       QStringLiteral(") VALUES (") + marcas.join(QStringLiteral(", ")) + QLatin1Char(')'),
                   valores);
}

// A receipt to the public in general is a global invoice: its period and the period's year, which
// is issued after the period ends (December's receipt of 2 January declares the year before).
Status informacionGlobal(Db &db, const EncabezadoDocumento &e, const cfdi::Sesion &sesion, int folio,
                         const QDateTime &ahora)
{
    // Any other receiver is a success with nothing written, so the caller can call this for every
    // receipt.
    if (!cfdi::EsPublicoEnGeneral(e.rfc, e.nombre))
        return {};
    // A year chosen by the operator wins; a blank one counts as not chosen. The fallback works
    // from the stored date and not from the moment of the save, which may already fall in the next
    // year.
    const QString anio = !e.anio.trimmed().isEmpty()
                             ? e.anio.trimmed()
                             : QString::number(anioPeriodoGlobal(e.meses, fechaDocumento(ahora).date()));
    return execute(
        db,
        QStringLiteral("INSERT INTO INFORMACIONGLOBAL (Sucursal, Serie, Folio, Periodicidad, Meses, "
                       "Año, Que, Quien, Cuando, Donde) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {e.sucursal, e.serie, folio, e.periodicidad, e.meses, anio, QStringLiteral("A"), sesion.usuario,
         ahora, sesion.equipo});
}

// Inserts one line. PARTIDA is its position in this document, given by the caller, while CONTROL
// is the number the capture gave it; the tax and customs rows copied later bring a CONTROL of
// their own from the staging.
Status partida(Db &db, const DocumentoCaptura &doc, const cfdi::Sesion &sesion, int folio, int renglon,
               const LineaCaptura &l, const QDateTime &ahora)
{
    const CapturaPartida &p = l.datos;
    return execute(
        db,
        QStringLiteral("INSERT INTO DETHONORARIOS (FOLIO, SERIE, PARTIDA, ARTICULO, DESCRIPCION, "
                       "CANTIDAD, UNIDAD, PRECIO, IMPUESTO, DESCUENTOART, IMPORTE, QUE, QUIEN, CUANDO, "
                       "DONDE, CONTROL, CLAVEPRODSERV, CLAVEUNIDAD, CLAVEPREDIAL, OBJETOIMP) VALUES (?, "
                       "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'A', ?, ?, ?, ?, ?, ?, ?, ?)"),
        {folio, doc.encabezado.serie, renglon, p.articulo, ConvertirMay(p.descripcion), dec(p.cantidad),
         p.unidad, dec(p.precio), dec(p.impuesto), dec(p.descuento), dec(p.importe), sesion.usuario, ahora,
         sesion.equipo, l.control, p.claveProdServ, p.claveUnidad, p.cuentaPredial, p.objetoImp});
}

// The staged rows are copied, not moved: the staging stays until the capture is reset.
Status copiaStaging(Db &db, const PartidasCaptura &partidas, const QString &serie, int folio)
{
    // The temporary folio, the capture and the user together pick out this capture's rows from the
    // staging table; the user is compared without regard to case.
    const QString filtro = QStringLiteral(" WHERE FOLIO_TEMP = ? AND CAPTURA = ? AND ") +
                           db.ciEquals(QStringLiteral("QUIEN"), QStringLiteral("?"));
    // The first two markers are the final series and folio, selected as constants into every
    // copied row; the other three belong to the filter. An empty tax code is stored as NULL.
    auto s = execute(
        db,
        QStringLiteral(
            "INSERT INTO IMPUESTOS (SERIE, FOLIO, CONTROL, PARTIDA, ARTICULO, RETENCIONOTRASLADO, BASE, "
            "IMPUESTO, DESCRIPCIONIMPUESTO, TIPOFACTOR, TASAOCUOTA, IMPORTE) SELECT ?, ?, CONTROL, "
            "PARTIDA, ARTICULO, RETENCIONOTRASLADO, BASE, NULLIF(C_IMPUESTO, ''), "
            "DESCRIPCIONIMPUESTO, TIPOFACTOR, TASAOCUOTA, IMPORTE FROM TEMP_IMPUESTOS") +
            filtro + QStringLiteral(" ORDER BY CONTROL, PARTIDA"),
        {serie, folio, partidas.FolioTempImpuestos(), partidas.captura(), partidas.usuario()});
    return s;
}

Status copiaAduanas(Db &db, const PartidasCaptura &partidas, const QString &serie, int folio)
{
    // Same filter as for the taxes, but the customs entries are staged under a temporary folio of
    // their own.
    const QString filtro = QStringLiteral(" WHERE FOLIO_TEMP = ? AND CAPTURA = ? AND ") +
                           db.ciEquals(QStringLiteral("QUIEN"), QStringLiteral("?"));
    // The staged date is text (ISO); PostgreSQL wants it cast to the final column's timestamp.
    const QString fecha = db.engine() == platform::db::Engine::PostgreSQL
                              ? QStringLiteral("CAST(NULLIF(FECHAPEDIMENTO, '') AS TIMESTAMP)")
                              : QStringLiteral("FECHAPEDIMENTO");
    // Here the folio is bound before the series, the reverse of copiaStaging(), because the column
    // list starts that way. On PostgreSQL an empty date becomes NULL before the cast, since an
    // empty string is not a valid timestamp and would fail the whole copy.
    return execute(
        db,
        QStringLiteral("INSERT INTO DATOSADUANALES (FOLIO, SERIE, ARTICULO, NOPEDIMENTO, FECHAPEDIMENTO, "
                       "ADUANA, PATENTE, CONTROL, PARTIDA, NOPEDIMENTOCONCATENADO) SELECT ?, ?, ARTICULO, "
                       "NOPEDIMENTO, ") +
            fecha +
            QStringLiteral(", ADUANA, PATENTE, CONTROL, PARTIDA, NOPEDIMENTOCONCATENADO FROM "
                           "TEMP_DATOSADUANALES") +
            filtro + QStringLiteral(" ORDER BY CONTROL, PARTIDA"),
        {folio, serie, partidas.FolioTempAduanas(), partidas.captura(), partidas.usuario()});
}

// The error of a receipt whose seal came out empty. It is returned after the sealing has shown its
// own reason, so it only says that nothing was saved.
Error fallaSello()
{
    return Error{ErrorKind::Validation,
                 QStringLiteral("capture.sello"),
                 QStringLiteral("El documento no pudo sellarse; no se guardó."),
                 {}};
}

// The folio and the database's time, both read after the series' row was locked.
struct FolioTomado {
    int folio = 0;
    QDateTime ahora;
};

// Has three outcomes: an error, an empty optional when the branch lacks the series (the message
// already shown), or the folio with the time. It must run inside the caller's transaction: without
// one the lock would end with the UPDATE, and two workstations could read the same highest folio.
Result<std::optional<FolioTomado>> TomaFolio(Db &db, platform::MessageSink &sink, const SerieGuardado &s,
                                             const platform::Message &sinSerie,
                                             const std::function<Status()> &antesDelFolio)
{
    // The first statement writes the series' row: on SQLite it takes the write lock (waiting on
    // the busy time-out), on PostgreSQL it locks the row, so the next folio read below already
    // sees any document another workstation saved in this series meanwhile.
    auto bloqueo =
        db.exec(QStringLiteral("UPDATE CLAFIEL SET SERIE = SERIE WHERE SERIE = ? AND SUCURSAL = ? AND "
                               "TIPO_DOCUMENTO = ?"),
                {s.serie, s.sucursal.trimmed(), s.tipoDocumento});
    if (!bloqueo)
        return bloqueo.error();
    // The UPDATE changes nothing but still counts the rows it matches, so zero means that the
    // series has no row for this branch and kind.
    if (*bloqueo == 0) {
        sink.show(sinSerie);
        return std::optional<FolioTomado>();
    }
    if (antesDelFolio)
        if (auto paso = antesDelFolio(); !paso)
            return paso.error();
    // With 41 as the highest folio this gives 42; a series with no documents gives 0 + 1 = 1. Gaps
    // below the highest are not filled. The table's name can't be a bound parameter, so it is put
    // into the text and must come from the program.
    auto siguiente = db.scalar(
        QStringLiteral("SELECT COALESCE(MAX(FOLIO), 0) + 1 FROM %1 WHERE SERIE = ? AND SUCURSAL = ?")
            .arg(s.tablaEncabezado),
        {s.serie, s.sucursal});
    if (!siguiente)
        return siguiente.error();
    // The database's clock, so that documents saved from several workstations don't depend on each
    // one's own.
    auto ahora = db.now();
    if (!ahora)
        return ahora.error();
    return std::optional<FolioTomado>(FolioTomado{siguiente->toInt(), *ahora});
}

// Seals the document just written and then reads the seal back, because a successful return from
// the sealing does not by itself mean that a seal was stored.
Status SellaGuardado(Db &db, platform::MessageSink &sink, const QString &serie, int folio,
                     const cfdi::OpcionesSello &sello, const Error &sinSello)
{
    if (auto s = cfdi::GeneraSelloDocumento(db, sink, serie, folio, sello); !s)
        return s.error();
    // The sealing tells the operator why a seal could not be made and stores none: without a
    // seal the document is not kept.
    auto sellado = db.scalar(
        QStringLiteral("SELECT SELLO FROM DATOSELECTRONICA WHERE SERIE = ? AND FOLIO = ?"), {serie, folio});
    if (!sellado)
        return sellado.error();
    // A NULL seal reads as an empty text, so it is refused like a blank one.
    if (sellado->toString().trimmed().isEmpty())
        return sinSello;
    return {};
}

} // namespace

Result<int> GuardaEnSerie(Db &db, platform::MessageSink &sink, const GuardadoEnSerie &g,
                          const std::function<Status()> &antesDelFolio,
                          const std::function<Status(int folio, const QDateTime &ahora)> &filas)
{
    // Every return before the commit below leaves the transaction to be rolled back when this
    // object is destroyed.
    Transaction tx(db);
    if (!tx.begun().ok())
        return tx.begun().error();
    auto tomado = TomaFolio(db, sink, g.serie, g.sinSerie, antesDelFolio);
    if (!tomado)
        return tomado.error();
    // Zero can stand for "no such series" because the numbering of a series starts at 1.
    if (!*tomado)
        return 0;
    const int folio = (*tomado)->folio;
    if (auto s = filas(folio, (*tomado)->ahora); !s)
        return s.error();
    // Must follow `filas`: the sealing is given only the series and folio, so it has to find the
    // document's rows already in the database, as yet uncommitted.
    if (auto s = SellaGuardado(db, sink, g.serie.serie, folio, g.sello, g.sinSello); !s)
        return s.error();
    // The folio is returned only once the commit has succeeded, so a caller never gets the number
    // of a document that was not kept.
    if (auto s = tx.commit(); !s)
        return s.error();
    return folio;
}

Status GuardaRelacionado(Db &db, const QString &serie, int folio, const QString &tipoRelacion,
                         const QString &uuid, const QDateTime &fecha)
{
    // Only the first two characters of the relation are stored, so "04 - Sustitución" becomes "04"
    // and a bare "04" stays as it is.
    return execute(db,
                   QStringLiteral("INSERT INTO COMP_RELACIONADOS (FOLIO, SERIE, TIPORELACION, UUID, FECHA) "
                                  "VALUES (?, ?, ?, ?, ?)"),
                   {folio, serie, tipoRelacion.left(2), uuid, fecha});
}

Result<int> GuardarDocumento(Db &db, platform::MessageSink &sink, const DocumentoCaptura &doc,
                             const cfdi::Sesion &sesion, const cfdi::OpcionesSello &sello,
                             const FallaGuardado &falla)
{
    // Refused before the save: PostgreSQL would refuse an over-long value or a NUL with its own
    // words, and SQLite would keep what no schema check can pass.
    if (auto s = RevisaTextosDocumento(doc); !s)
        return s.error();
    // What the authority would refuse at the stamp must not take a folio first.
    if (auto s = RevisaReglasSat(db, doc); !s)
        return s.error();
    // Without a test's function each step passes. The lambdas below capture by reference, which
    // holds because GuardaEnSerie calls them before it returns.
    const auto paso = [&falla](PasoGuardado p) -> Status { return falla ? falla(p) : Status{}; };
    const EncabezadoDocumento &e = doc.encabezado;
    return GuardaEnSerie(
        db, sink,
        {{QStringLiteral("HONORARIOS"), e.tipoDocumento, e.serie, e.sucursal},
         avisoSinSerie(e.serie),
         fallaSello(),
         sello},
        [&paso] { return paso(PasoGuardado::Folio); },
        [&](int folio, const QDateTime &ahora) -> Status {
            // From here on the order matters: the rows go in first and the original string is
            // generated from them last.
            if (auto s = paso(PasoGuardado::Encabezado); !s)
                return s.error();
            if (auto s = encabezado(db, doc, sesion, folio, ahora); !s)
                return s.error();
            if (auto s = informacionGlobal(db, e, sesion, folio, ahora); !s)
                return s.error();
            // Without a capture the receipt gets no lines, taxes, customs entries or complements.
            if (doc.partidas) {
                int renglon = 0;
                for (const LineaCaptura &l : doc.partidas->partidas()) {
                    if (auto s = paso(PasoGuardado::Partida); !s)
                        return s.error();
                    // Incremented before use, so the first line is PARTIDA 1.
                    if (auto s = partida(db, doc, sesion, folio, ++renglon, l, ahora); !s)
                        return s.error();
                }
                if (auto s = paso(PasoGuardado::Impuestos); !s)
                    return s.error();
                // What the capture holds, not what the database kept of it: the rows it staged
                // may have gone with a restore made at another workstation under the open capture.
                if (auto s = doc.partidas->reponStaging(db); !s)
                    return s.error();
                if (auto s = copiaStaging(db, *doc.partidas, e.serie, folio); !s)
                    return s.error();
                if (auto s = paso(PasoGuardado::Aduanas); !s)
                    return s.error();
                if (auto s = copiaAduanas(db, *doc.partidas, e.serie, folio); !s)
                    return s.error();
                if (auto s = paso(PasoGuardado::Complementos); !s)
                    return s.error();
                // The complements are found by the capture's user and number, and also receive the
                // receiver's tax registration number and address from the header as captured, not
                // upper-cased as in HONORARIOS.
                if (auto s = complements::GuardaComplementos(
                        db, {doc.partidas->usuario(), doc.partidas->captura()}, e.serie, folio,
                        {e.numRegIdTrib, e.direccion, e.colonia, e.ciudad, e.delegacion, e.estado, e.pais,
                         e.cp});
                    !s)
                    return s.error();
            }
            // The list may still hold entries with the option off; they are then left out, in
            // agreement with the 0 stored in the header's COMP_RELACIONADOS.
            if (doc.conRelacionados) {
                for (const DocumentoRelacionado &r : doc.relacionados) {
                    if (auto s = paso(PasoGuardado::Relacionados); !s)
                        return s.error();
                    if (auto s = GuardaRelacionado(db, e.serie, folio, r.tipoRelacion, r.uuid, ahora); !s)
                        return s.error();
                }
            }
            if (auto s = paso(PasoGuardado::Liverpool); !s)
                return s.error();
            // The title alone decides: rows staged for this addendum stay where they are if
            // another title is chosen. The capture is needed too, since its user and number form
            // the key.
            if (e.addenda == addenda::kPalabraLiverpool && doc.partidas) {
                const addenda::ClaveLiverpool clave{doc.partidas->usuario(), doc.partidas->captura()};
                if (auto s = addenda::TrasladaLiverpool(db, clave, doc.folioTempLiverpool, e.serie, folio);
                    !s)
                    return s.error();
            }
            // Numbers the addendum's fields from 1 in the order of the list, separately from the
            // receipt's lines.
            int campo = 0;
            for (const CampoAddenda &a : doc.addenda) {
                if (auto s = paso(PasoGuardado::Addenda); !s)
                    return s.error();
                auto s = execute(
                    db,
                    QStringLiteral("INSERT INTO ADDENDA (FOLIO, SERIE, PARTIDA, NOMBREADDENDA, NOMCAMPO, "
                                   "VALORCAMPO) VALUES (?, ?, ?, ?, ?, ?)"),
                    {folio, e.serie, ++campo, e.addenda, a.etiqueta, a.contenido});
                if (!s)
                    return s.error();
            }

            if (auto s = paso(PasoGuardado::Cadena); !s)
                return s.error();
            // Given only the session, series and folio, it has to take the receipt's content from
            // the database. A row inserted after this call could not be part of the string that is
            // sealed.
            if (auto s = cfdi::GeneraCadena40(db, sesion, e.serie, folio); !s)
                return s.error();
            // Lets a test fail just before the seal; the sealing itself is done by GuardaEnSerie
            // once this callback returns.
            if (auto s = paso(PasoGuardado::Sello); !s)
                return s.error();
            return {};
        });
}

Status RevisaBaseDisponible(Db &db)
{
    Transaction tx(db);
    // Never committed: the transaction ends with this function, and only whether it could begin is
    // reported.
    return tx.begun();
}

Result<bool> AddendaEnPdf(Db &db, const QString &serie, int folio)
{
    auto v = db.scalar(QStringLiteral("SELECT ADDENDAPDF FROM HONORARIOS WHERE SERIE = ? AND FOLIO = ?"),
                       {serie, folio});
    if (!v)
        return v.error();
    // A NULL in the column converts to 0 and so reads as "not in the printout".
    return v->toInt() != 0;
}

Status MarcaFacturaGenerada(Db &db, const QString &serie, int folio)
{
    // Replaces the 'S' that the save stored. The number of rows changed is not looked at, so a
    // folio that matches no receipt is no error either.
    auto r = db.exec(QStringLiteral("UPDATE HONORARIOS SET GENFACTURA = 'A' WHERE SERIE = ? AND FOLIO = ?"),
                     {serie, folio});
    if (!r)
        return r.error();
    return {};
}

} // namespace capture
