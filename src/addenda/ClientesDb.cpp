/*
 * Reads from the database what the customers' addendum forms need of an existing document: header
 * values by input key and grid rows by grid key. Each reader takes the found document's series and
 * folio, picks the PAGOS or HONORARIOS tables from its table name, runs one or two queries and
 * turns the rows into text. A failed query goes back as its own error. In most readers a document
 * that does not qualify becomes a validation error with the not-found message. Cell order within a
 * row is fixed here, because rows carry no column names.
 */
#include "addenda/Clientes.h"

#include "platform/db/Db.h"
#include "platform/text/Decimal.h"
#include "shell/NumeroALetras.h"

namespace addenda {

// Unlike the other header searches here, this one does not join DATOSELECTRONICA, so a document
// without a stamp is accepted too. The inner join to the currency catalog is what turns away an
// unknown currency.
platform::Result<Valores> LeeDatosSanmina(platform::db::Db &db, const DocumentoEncontrado &d)
{
    // The table name is one of the frame's two fixed header tables.
    auto filas = db.query(
        db.limit(QStringLiteral(
                     "SELECT F.TIPOCAMBIO, CM.C_MONEDA, F.NOMBRE, F.CORREO FROM %1 F "
                     "INNER JOIN CAT_MONEDA CM ON (CM.C_MONEDA = F.MONEDA OR CM.DESCRIPCION = F.MONEDA) "
                     "WHERE F.SERIE = ? AND F.FOLIO = ? AND (F.CANCELADA IS NULL OR F.CANCELADA = 0)")
                     .arg(d.tablaDocumento == QLatin1String("PAGOS") ? QStringLiteral("PAGOS")
                                                                     : QStringLiteral("HONORARIOS")),
                 1),
        {d.serie, d.folio});
    // A failed query is passed on as it came, so a database problem is not shown as a missing
    // document.
    if (!filas)
        return filas.error();
    if (filas->isEmpty())
        return platform::Error{
            platform::ErrorKind::Validation,
            QStringLiteral("addenda.documento"),
            QStringLiteral("No Existe un Documento con Serie %1 y con Folio %2.").arg(d.serie).arg(d.folio),
            {}};
    // first() needs the empty test above; the query was limited to one row, so there is no other
    // to choose from.
    const auto &f = filas->first();
    const QString moneda = f.text(QStringLiteral("C_MONEDA"));
    // A rate is used only when one is stored and the catalog code is not MXN. A USD document with
    // a rate keeps it, a USD document with a null rate gives "1", and an MXN document gives "1"
    // whatever its column holds.
    const bool conTipo = !f.isNull(QStringLiteral("TIPOCAMBIO")) && moneda != QLatin1String("MXN");
    return Valores{{QStringLiteral("txtTipoCambio"),
                    conTipo ? f.text(QStringLiteral("TIPOCAMBIO")) : QStringLiteral("1")},
                   {QStringLiteral("txtTipoMoneda"), moneda},
                   {QStringLiteral("txtNomEnLegal"), f.text(QStringLiteral("NOMBRE"))},
                   {QStringLiteral("txtMail"), f.text(QStringLiteral("CORREO"))}};
}

} // namespace addenda

namespace addenda {

namespace {

// Gives a column as text by way of a decimal: in the pattern when one is given, in full when
// `mascara` is null. A value that cannot be read as a decimal falls back to the column's own text
// instead of failing the search.
QString numeroDe(const platform::db::Row &f, const char *columna, const char *mascara)
{
    const auto d = platform::Decimal::fromVariant(f.value(QLatin1String(columna)));
    return d ? (mascara ? d->format(QLatin1String(mascara)) : d->toString()) : f.text(QLatin1String(columna));
}

// One refusal shared by the Pepsico, Mabe and Sanofi searches, so that they answer alike. Its kind
// is Validation, which sets it apart from the errors of a failed query.
platform::Error sinDocumento(const DocumentoEncontrado &d)
{
    return platform::Error{
        platform::ErrorKind::Validation,
        QStringLiteral("addenda.documento"),
        QStringLiteral("No Existe un Documento con Serie %1 y con Folio %2.").arg(d.serie).arg(d.folio),
        {}};
}

// The tables come from the frame's fixed pairs, never from the boxes.
QString tablas(const QString &consulta, const DocumentoEncontrado &d)
{
    // One flag decides both names, so a header table is never paired with the other kind's detail
    // table. A name other than PAGOS means HONORARIOS.
    const bool pagos = d.tablaDocumento == QLatin1String("PAGOS");
    // replace() changes the string in place, hence the copy of the constant argument. Only {T} and
    // {DT} are filled in here; series and folio stay as placeholders bound by the query.
    return QString(consulta)
        .replace(QStringLiteral("{T}"), pagos ? QStringLiteral("PAGOS") : QStringLiteral("HONORARIOS"))
        .replace(QStringLiteral("{DT}"),
                 pagos ? QStringLiteral("DETPAGOS") : QStringLiteral("DETHONORARIOS"));
}

} // namespace

namespace {

// Appended to a query that names the header table F and DATOSELECTRONICA D. It starts with a blank
// so it can follow the last join directly, and its two placeholders take series and then folio.
// The UUID test drops null as well as empty ones, since a comparison with null is not true in SQL;
// a null CANCELADA counts as not cancelled.
const QString kVivo = QStringLiteral(" WHERE F.SERIE = ? AND F.FOLIO = ? AND D.UUID <> '' "
                                     "AND (F.CANCELADA IS NULL OR F.CANCELADA = 0)");

// The lines of a stamped, not cancelled document as Pepsico's and Mabe's grids show them.
platform::Result<QList<QStringList>> lineasDocumento(platform::db::Db &db, const DocumentoEncontrado &d)
{
    // The inner joins give rows only when the document has lines, a stamp and no cancellation. An
    // empty result therefore does not tell which of these failed, and each caller decides what it
    // means.
    auto lineas =
        db.query(tablas(QStringLiteral("SELECT DT.ARTICULO, DT.DESCRIPCION, DT.CANTIDAD, DT.UNIDAD, "
                                       "DT.PRECIO, DT.IMPORTE FROM {T} F "
                                       "INNER JOIN {DT} DT ON DT.SERIE = F.SERIE AND DT.FOLIO = F.FOLIO "
                                       "INNER JOIN DATOSELECTRONICA D ON D.FOLIO = F.FOLIO "
                                       "AND D.SERIE = F.SERIE") +
                            kVivo + QStringLiteral(" ORDER BY DT.PARTIDA"),
                        d),
                 {d.serie, d.folio});
    if (!lineas)
        return lineas.error();
    QList<QStringList> rejilla;
    // The cells follow the grid's columns: article, description, quantity, unit, price, amount.
    // Price and amount are padded to six decimals, so 12.5 becomes "12.500000", while the quantity
    // keeps the digits it has.
    for (const auto &f : *lineas)
        rejilla << QStringList{f.text(QStringLiteral("ARTICULO")), f.text(QStringLiteral("DESCRIPCION")),
                               numeroDe(f, "CANTIDAD", nullptr),   f.text(QStringLiteral("UNIDAD")),
                               numeroDe(f, "PRECIO", "0.000000"),  numeroDe(f, "IMPORTE", "0.000000")};
    return rejilla;
}

} // namespace

platform::Result<Captura> LeeDatosPepsico(platform::db::Db &db, const DocumentoEncontrado &d)
{
    // The UUID is asked for separately from the lines, so a stamped document without lines is
    // still found and gives an empty grid.
    auto documento =
        db.query(db.limit(tablas(QStringLiteral("SELECT D.UUID FROM {T} F INNER JOIN DATOSELECTRONICA D "
                                                "ON D.FOLIO = F.FOLIO AND D.SERIE = F.SERIE") +
                                     kVivo,
                                 d),
                          1),
                 {d.serie, d.folio});
    if (!documento)
        return documento.error();
    if (documento->isEmpty())
        return sinDocumento(d);
    auto lineas = lineasDocumento(db, d);
    if (!lineas)
        return lineas.error();
    return Captura{{{QStringLiteral("txtUUID"), documento->first().text(QStringLiteral("UUID"))}},
                   {{QStringLiteral("MSFGFactura"), *lineas}}};
}

// The lines are read first and also serve as the test that the document is stamped and not
// cancelled. A document without lines is refused here, unlike in Pepsico's search.
platform::Result<Captura> LeeDatosMabe(platform::db::Db &db, const DocumentoEncontrado &d)
{
    auto lineas = lineasDocumento(db, d);
    if (!lineas)
        return lineas.error();
    if (lineas->isEmpty())
        return sinDocumento(d);
    const bool pagos = d.tablaDocumento == QLatin1String("PAGOS");
    // No stamp or cancellation test is repeated, because the lines found above already prove both.
    // LETRA is selected for PAGOS alone, and it is read below under the same flag.
    auto cabecera = db.query(db.limit(tablas(QStringLiteral("SELECT MONEDA, TIPOCAMBIO, SUBTOTAL, TOTAL") +
                                                 (pagos ? QStringLiteral(", LETRA") : QString()) +
                                                 QStringLiteral(" FROM {T} WHERE SERIE = ? AND FOLIO = ?"),
                                             d),
                                      1),
                             {d.serie, d.folio});
    if (!cabecera)
        return cabecera.error();
    Captura c{{}, {{QStringLiteral("MSFGFactura"), *lineas}}};
    // Without a header row the capture keeps the grid and simply carries no values.
    if (!cabecera->isEmpty()) {
        const auto &f = cabecera->first();
        const QString moneda = f.text(QStringLiteral("MONEDA")).trimmed();
        // Another currency leaves "txtMoneda" out of the values altogether rather than setting it
        // empty. The comparison is exact after trimming, so a description in place of the code
        // does not match.
        if (moneda == QLatin1String("MXN") || moneda == QLatin1String("USD"))
            c.valores.insert(QStringLiteral("txtMoneda"), moneda);
        c.valores.insert(QStringLiteral("TDBNTotalImporte"), numeroDe(f, "TOTAL", nullptr));
        c.valores.insert(QStringLiteral("TDBNSubTotalImporte"), numeroDe(f, "SUBTOTAL", nullptr));
        c.valores.insert(QStringLiteral("tdbTipoCambio"), numeroDe(f, "TIPOCAMBIO", nullptr));
        // Lease receipts keep no amount in words: it is the total's, in the document's currency.
        const auto total = platform::Decimal::fromVariant(f.value(QStringLiteral("TOTAL")));
        // PAGOS gives its stored words, and the other table has them made from the total. A total
        // that is not a number gives an empty text.
        c.valores.insert(QStringLiteral("txtImporteLetra"), pagos   ? f.text(QStringLiteral("LETRA"))
                                                            : total ? shell::NumeroALetras(*total, moneda)
                                                                    : QString());
    }
    return c;
}

// The cells come in another order than in the "MSFGFactura" grid, with the amount first, and the
// numbers keep their own decimals. The fragment's lines can reach them only by position, so a
// change of order here has to be followed there. Stamp and cancellation are not tested.
platform::Result<Rejillas> LeeConceptos(platform::db::Db &db, const DocumentoEncontrado &d)
{
    auto lineas = db.query(
        tablas(QStringLiteral("SELECT IMPORTE, PRECIO, DESCRIPCION, UNIDAD, CANTIDAD, PARTIDA, ARTICULO "
                              "FROM {DT} "
                              "WHERE SERIE = ? AND FOLIO = ? ORDER BY PARTIDA"),
               d),
        {d.serie, d.folio});
    if (!lineas)
        return lineas.error();
    Rejillas r;
    // Asking for the key creates it, so a document without lines still returns an empty
    // "Conceptos" grid instead of none.
    QList<QStringList> &conceptos = r[QStringLiteral("Conceptos")];
    for (const auto &f : *lineas)
        conceptos << QStringList{numeroDe(f, "IMPORTE", nullptr),       numeroDe(f, "PRECIO", nullptr),
                                 f.text(QStringLiteral("DESCRIPCION")), f.text(QStringLiteral("UNIDAD")),
                                 numeroDe(f, "CANTIDAD", nullptr),      f.text(QStringLiteral("PARTIDA")),
                                 f.text(QStringLiteral("ARTICULO"))};
    return r;
}

platform::Result<Captura> LeeDatosSanofi(platform::db::Db &db, const DocumentoEncontrado &d)
{
    // Shared by both queries, so header and rows are held to the same joins. The join to the
    // detail table is what requires at least one line. The trailing blank lets the second query
    // add its tax join straight after.
    const QString desde =
        QStringLiteral(" FROM {T} F INNER JOIN {DT} DT ON DT.SERIE = F.SERIE AND DT.FOLIO = F.FOLIO "
                       "INNER JOIN DATOSELECTRONICA D ON D.FOLIO = F.FOLIO AND D.SERIE = F.SERIE "
                       "INNER JOIN CAT_MONEDA CM ON (CM.DESCRIPCION = F.MONEDA OR CM.C_MONEDA = F.MONEDA) ");
    // The same condition as kVivo; the two have to change together if the rule for a valid
    // document changes.
    const QString donde = QStringLiteral(" WHERE F.SERIE = ? AND F.FOLIO = ? AND D.UUID <> '' "
                                         "AND (F.CANCELADA IS NULL OR F.CANCELADA = 0)");
    auto cabecera = db.query(
        db.limit(tablas(QStringLiteral("SELECT F.CORREO, F.TOTAL, CM.C_MONEDA, F.TOTALIMPUESTOSRETENIDOS") +
                            desde + donde,
                        d),
                 1),
        {d.serie, d.folio});
    if (!cabecera)
        return cabecera.error();
    if (cabecera->isEmpty())
        return sinDocumento(d);
    // A line's taxes are the ones of its control number, so each line and tax gives one row.
    auto lineas = db.query(
        tablas(QStringLiteral("SELECT DT.ARTICULO, DT.DESCRIPCION, DT.PARTIDA, DT.CANTIDAD, DT.PRECIO, "
                              "DT.IMPORTE AS IMPORTEFAC, IM.TASAOCUOTA, IM.IMPORTE") +
                   desde +
                   QStringLiteral("INNER JOIN IMPUESTOS IM ON IM.SERIE = DT.SERIE AND IM.FOLIO = DT.FOLIO "
                                  "AND IM.CONTROL = DT.CONTROL") +
                   donde +
                   QStringLiteral(" AND IM.RETENCIONOTRASLADO = 'Traslado' ORDER BY DT.PARTIDA, IM.PARTIDA"),
               d),
        {d.serie, d.folio});
    if (!lineas)
        return lineas.error();
    const auto &f = cabecera->first();
    Captura c{{{QStringLiteral("txtCuentaCorreo"), f.text(QStringLiteral("CORREO"))},
               {QStringLiteral("tdbImporteTotal"), numeroDe(f, "TOTAL", "0.00")},
               {QStringLiteral("TxtMoneda"), f.text(QStringLiteral("C_MONEDA"))},
               {QStringLiteral("tdbRetImpuesto"), numeroDe(f, "TOTALIMPUESTOSRETENIDOS", "0.00")}}};
    // The grid is created before the loop, so a document whose lines have no transferred tax is
    // still found, with an empty grid. Two lines with two such taxes each give four rows.
    QList<QStringList> &rejilla = c.rejillas[QStringLiteral("MSFGdetalle")];
    for (const auto &l : *lineas) {
        // The rate is stored as a fraction and shown as a percentage: 0.16 becomes "16.00" and
        // 0.08 becomes "08.00". A rate that is not a number leaves the cell empty.
        const auto tasa = platform::Decimal::fromVariant(l.value(QStringLiteral("TASAOCUOTA")));
        // IMPORTEFAC is the line's amount under an alias, because the tax's own IMPORTE is in the
        // same row and fills the last of these cells.
        QStringList fila{l.text(QStringLiteral("ARTICULO")),
                         l.text(QStringLiteral("DESCRIPCION")),
                         numeroDe(l, "PARTIDA", "0000"),
                         QStringLiteral("0000000000"),
                         QStringLiteral("0000000000"),
                         numeroDe(l, "CANTIDAD", "0.00"),
                         numeroDe(l, "PRECIO", "0.00"),
                         numeroDe(l, "IMPORTEFAC", "0.00"),
                         QStringLiteral("PZ - PIEZA"),
                         tasa ? (*tasa * platform::Decimal(100)).format(QStringLiteral("00.00")) : QString(),
                         numeroDe(l, "IMPORTE", "0.00")};
        // Six zero cells complete the eleven above, so each row has seventeen.
        for (int i = 0; i < 6; ++i)
            fila << QStringLiteral("0");
        rejilla << fila;
    }
    return c;
}

platform::Result<Captura> LeeDatosAsofarma(platform::db::Db &db, const DocumentoEncontrado &d)
{
    // The left join keeps a tax row whose control number matches no line; only its article is then
    // missing. A document that is absent, unstamped or cancelled gives no rows, the same as one
    // without taxes.
    auto filas = db.query(
        tablas(QStringLiteral("SELECT DT.ARTICULO, IM.PARTIDA, IM.RETENCIONOTRASLADO, IM.IMPORTE FROM {T} F "
                              "INNER JOIN DATOSELECTRONICA D ON D.FOLIO = F.FOLIO AND D.SERIE = F.SERIE "
                              "INNER JOIN IMPUESTOS IM ON IM.SERIE = F.SERIE AND IM.FOLIO = F.FOLIO "
                              "LEFT JOIN {DT} DT ON DT.SERIE = IM.SERIE AND DT.FOLIO = IM.FOLIO "
                              "AND DT.CONTROL = IM.CONTROL") +
                   kVivo + QStringLiteral(" ORDER BY IM.CONTROL, IM.PARTIDA"),
               d),
        {d.serie, d.folio});
    if (!filas)
        return filas.error();
    Captura c;
    QList<QStringList> &rejilla = c.rejillas[QStringLiteral("MSFGFactura")];
    for (const auto &f : *filas) {
        const QString tipo = f.text(QStringLiteral("RETENCIONOTRASLADO"));
        const QString importe = numeroDe(f, "IMPORTE", nullptr);
        // The amount goes to the fourth cell for "Traslado" and to the fifth for "Retencion", with
        // "0" in the other. A transferred tax of 16 gives "16" and "0". Any other spelling of the
        // kind leaves both at "0".
        rejilla << QStringList{f.text(QStringLiteral("ARTICULO")),
                               f.text(QStringLiteral("PARTIDA")),
                               tipo,
                               tipo == QLatin1String("Traslado") ? importe : QStringLiteral("0"),
                               tipo == QLatin1String("Retencion") ? importe : QStringLiteral("0"),
                               QStringLiteral("0")};
    }
    return c;
}

} // namespace addenda
