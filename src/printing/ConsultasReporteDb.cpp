/*
 * Supplies the report layouts with their rows in two ways. The functions that return a Consulta
 * only pair SQL with its parameters, to be run later, while those that take a Db query at once and
 * keep a database error apart from an empty answer. BorraDocumentoPreliminar is the one function
 * that writes, and it does so inside a transaction. Both line-tax readers go through
 * sumaImpuestos, which filters rows against the tax catalog in SQL and adds them up in memory.
 */
#include "printing/ConsultasReporte.h"

#include "platform/db/Db.h"
#include "platform/db/Values.h"

namespace printing {

using platform::Decimal;

platform::Result<std::optional<LugarSucursal>> SucursalPorCodigoPostal(platform::db::Db &db,
                                                                       const QString &cp)
{
    auto r = db.query(db.limit(QStringLiteral("SELECT CIUDAD,ESTADO FROM SUCURSALES WHERE CP=?"), 1),
                      {cp.trimmed()});
    if (!r)
        return r.error();
    if (r->isEmpty())
        return std::optional<LugarSucursal>();
    return std::optional<LugarSucursal>(
        LugarSucursal{r->first().text(QStringLiteral("CIUDAD")), r->first().text(QStringLiteral("ESTADO"))});
}

platform::Result<std::optional<QString>> FacAtrAdquirenteEmisor(platform::db::Db &db)
{
    auto r = db.query(db.limit(QStringLiteral("SELECT FACATRADQUIRENTE FROM VARSIS"), 1));
    if (!r)
        return r.error();
    if (r->isEmpty())
        return std::optional<QString>();
    return std::optional<QString>(r->first().text(QStringLiteral("FACATRADQUIRENTE")));
}

platform::Result<std::optional<InformacionGlobal>> LeeInformacionGlobal(platform::db::Db &db,
                                                                        const QString &serie, int folio)
{
    auto r =
        db.query(db.limit(QStringLiteral("SELECT * FROM INFORMACIONGLOBAL WHERE SERIE=? AND FOLIO=?"), 1),
                 {serie.trimmed(), folio});
    if (!r)
        return r.error();
    if (r->isEmpty())
        return std::optional<InformacionGlobal>();
    const auto &f = r->first();
    return std::optional<InformacionGlobal>(InformacionGlobal{f.text(QStringLiteral("Periodicidad")),
                                                              f.text(QStringLiteral("Meses")),
                                                              f.text(QStringLiteral("AÑO"))});
}

Consulta ConsultaCuentaPredial(const QString &serie, int folio, qint64 control)
{
    // The folio is bound before the series because the statement names them in that order.
    // Parameters are matched by position only, so a change to the WHERE clause must be repeated in
    // the list.
    return {QStringLiteral("SELECT CLAVEPREDIAL FROM DETHONORARIOS WHERE FOLIO=? AND SERIE=? AND CONTROL=? "
                           "ORDER BY PARTIDA"),
            {folio, serie.trimmed(), control}};
}

Consulta ConsultaImpuestosPartida(const QString &serie, int folio, qint64 control)
{
    return {
        QStringLiteral("SELECT * FROM IMPUESTOS WHERE FOLIO=? AND SERIE=? AND CONTROL=? ORDER BY PARTIDA"),
        {folio, serie.trimmed(), control}};
}

Consulta ConsultaDatosAduanales(const QString &serie, int folio, qint64 control)
{
    // There is no ORDER BY here, unlike in ConsultaImpuestosPartida, so the row order is up to the
    // database.
    return {QStringLiteral("SELECT * FROM DATOSADUANALES WHERE FOLIO=? AND SERIE=? AND CONTROL=?"),
            {folio, serie.trimmed(), control}};
}

Consulta ConsultaDocRelacionados(const QString &serie, int folio)
{
    return {QStringLiteral("SELECT * FROM COMP_RELACIONADOS WHERE FOLIO=? AND SERIE=?"),
            {folio, serie.trimmed()}};
}

Consulta ConsultaIEDU(const QString &serie, int folio)
{
    return {QStringLiteral("SELECT * FROM REGIEDU WHERE FOLIO=? AND SERIE=?"), {folio, serie.trimmed()}};
}

Consulta ConsultaSPConstruccion(const QString &serie, int folio)
{
    return {QStringLiteral("SELECT * FROM REGSPCONSTRUCCION WHERE FOLIO=? AND SERIE=?"),
            {folio, serie.trimmed()}};
}

Consulta ConsultaCompExt(const QString &serie, int folio)
{
    return {QStringLiteral("SELECT * FROM COMERCIOEXTERIOR WHERE FOLIO=? AND SERIE=?"),
            {folio, serie.trimmed()}};
}

Consulta ConsultaPropietario(const QString &serie, int folio)
{
    // The owner has no table of its own: general data, owner and recipient are columns of the same
    // COMERCIOEXTERIOR row, so a document without that row gets nothing from any of the three
    // queries.
    return {QStringLiteral(
                "SELECT PNUMREGIDTRIB,PRESIDENCIAFISCAL FROM COMERCIOEXTERIOR WHERE FOLIO=? AND SERIE=?"),
            {folio, serie.trimmed()}};
}

Consulta ConsultaDestinatario(const QString &serie, int folio)
{
    return {QStringLiteral(
                "SELECT DNUMREGIDTRIB,DNOMBRE,DCALLE,DNUMEROEXTERIOR,DNUMEROINTERIOR,DCOLONIA,DLOCALIDAD,"
                "DREFERENCIA,DMUNICIPIO,DESTADO,DPAIS,DCODIGOPOSTAL FROM COMERCIOEXTERIOR "
                "WHERE FOLIO=? AND SERIE=?"),
            {folio, serie.trimmed()}};
}

Consulta ConsultaMercancias(const QString &serie, int folio)
{
    return {QStringLiteral("SELECT * FROM COMERCIOEXTERIORMERCANCIA WHERE FOLIO=? AND SERIE=?"),
            {folio, serie.trimmed()}};
}

Consulta ConsultaDescEspecificas(const QString &serie, int folio)
{
    return {
        QStringLiteral("SELECT * FROM DESCRIPCIONESESPECIFICAS WHERE FOLIO=? AND SERIE=? ORDER BY PARTIDA"),
        {folio, serie.trimmed()}};
}

Consulta ConsultaINE(const QString &serie, int folio)
{
    return {QStringLiteral("SELECT * FROM REGINE WHERE FOLIO=? AND SERIE=? ORDER BY PARTIDA"),
            {folio, serie.trimmed()}};
}

Consulta ConsultaNotarios(const QString &serie, int folio)
{
    return {QStringLiteral("SELECT * FROM NOTARIOSPUBLICOS WHERE FOLIO=? AND SERIE=?"),
            {folio, serie.trimmed()}};
}

Consulta ConsultaInmueblesNotarios(const QString &serie, int folio)
{
    return {QStringLiteral("SELECT * FROM DESCINMUEBLES WHERE FOLIO=? AND SERIE=? ORDER BY PARTIDA"),
            {folio, serie.trimmed()}};
}

// The descending sort works on the stored text: "Enajenante" comes after "Adquiriente" in the
// alphabet, so DESC puts it first. DESC covers that key alone, and PARTIDA still ascends within
// each group. Another spelling of either word could change which group leads.
Consulta ConsultaPartesNotarios(const QString &serie, int folio)
{
    // The sellers ("Enajenante") before the buyers ("Adquiriente"), each list in its own order.
    return {QStringLiteral("SELECT * FROM ENAJENANTESYADQUIRIENTES WHERE FOLIO=? AND SERIE=? "
                           "ORDER BY ENAJENANTEOADQUIRIENTE DESC, PARTIDA"),
            {folio, serie.trimmed()}};
}

platform::Result<std::optional<ClavesComercioExterior>>
LeeClavesComercioExterior(platform::db::Db &db, const QString &serie, int folio)
{
    auto filas = db.query(
        db.limit(QStringLiteral(
                     "SELECT TIPOOPERACION, MOTIVOTRASLADO FROM COMERCIOEXTERIOR WHERE FOLIO=? AND SERIE=?"),
                 1),
        {folio, serie.trimmed()});
    if (!filas)
        return filas.error();
    if (filas->isEmpty())
        return std::optional<ClavesComercioExterior>();
    return std::optional<ClavesComercioExterior>(
        ClavesComercioExterior{filas->first().text(QStringLiteral("TIPOOPERACION")),
                               filas->first().text(QStringLiteral("MOTIVOTRASLADO"))});
}

platform::Result<QString> TipoComprobanteRecibo(platform::db::Db &db, const QString &serie, int folio)
{
    auto filas = db.query(
        db.limit(QStringLiteral("SELECT TIPODECOMPROBANTE FROM HONORARIOS WHERE FOLIO=? AND SERIE=?"), 1),
        {folio, serie.trimmed()});
    if (!filas)
        return filas.error();
    // A missing receipt and one with an empty type both give "", so this result cannot prove that
    // the receipt exists.
    return filas->isEmpty() ? QString() : filas->first().text(QStringLiteral("TIPODECOMPROBANTE"));
}

platform::Result<bool> TieneFilas(platform::db::Db &db, const Consulta &c)
{
    // The query runs as it was built, without a row limit, and only its emptiness is looked at.
    // That lets any Consulta be tested before its sub-report is laid out.
    auto r = db.query(c.sql, c.params);
    if (!r)
        return r.error();
    return !r->isEmpty();
}

platform::Result<std::optional<SerieFolio>> DocumentoPorUUID(platform::db::Db &db, const QString &uuid)
{
    // The fiscal folio is bound exactly as received, with no trimming as there is for series, so
    // the caller must pass it without stray blanks.
    auto r = db.query(db.limit(QStringLiteral("SELECT SERIE,FOLIO FROM DATOSELECTRONICA WHERE UUID=?"), 1),
                      {uuid});
    if (!r)
        return r.error();
    if (r->isEmpty())
        return std::optional<SerieFolio>();
    // These names differ in letter case from the SERIE and FOLIO that were selected, so the lookup
    // relies on rows finding their columns regardless of case.
    return std::optional<SerieFolio>(
        SerieFolio{r->first().text(QStringLiteral("serie")), r->first().text(QStringLiteral("Folio"))});
}

// Nothing here checks that the document is only a preview: whatever is stored under that series
// and folio goes, so the caller must be sure of the key. A key that matches no rows is not treated
// as an error.
platform::Status BorraDocumentoPreliminar(platform::db::Db &db, const QString &serie, int folio,
                                          bool informacionGlobal)
{
    // Each statement must have exactly two placeholders, SERIE and then FOLIO, because the loop
    // below binds the same pair to all of them. A table added here has to follow that form.
    QList<QString> sentencias = {
        QStringLiteral("DELETE FROM HONORARIOS WHERE SERIE=? AND FOLIO=?"),
        QStringLiteral("DELETE FROM DETHONORARIOS WHERE SERIE=? AND FOLIO=?"),
        QStringLiteral("DELETE FROM INFORMACIONGLOBAL WHERE SERIE=? AND FOLIO=?"),
        QStringLiteral("DELETE FROM CADENAS WHERE SERIE=? AND FOLIO=?"),
        QStringLiteral("DELETE FROM DATOSELECTRONICA WHERE SERIE=? AND FOLIO=?"),
        QStringLiteral("DELETE FROM DATOS_RESPONSE WHERE SERIE=? AND FOLIO=?"),
        QStringLiteral("DELETE FROM ADDENDA WHERE SERIE=? AND FOLIO=?"),
        QStringLiteral("UPDATE TEMP_ADDENDA SET SERIE='', FOLIO=0 WHERE SERIE=? AND FOLIO=?"),
        QStringLiteral("DELETE FROM DATOSADUANALES WHERE SERIE=? AND FOLIO=?"),
        QStringLiteral("DELETE FROM IMPUESTOS WHERE SERIE=? AND FOLIO=?"),
        QStringLiteral("DELETE FROM COMP_RELACIONADOS WHERE SERIE=? AND FOLIO=?"),
        QStringLiteral("DELETE FROM RECEPCION_PAGOS WHERE SERIE=? AND FOLIO=?"),
        QStringLiteral("DELETE FROM PAGOS_IMPUESTOS WHERE SERIE=? AND FOLIO=?"),
        QStringLiteral("DELETE FROM PAGOS_DETDR WHERE SERIE=? AND FOLIO=?"),
        QStringLiteral("DELETE FROM IMPLOCALES WHERE SERIE=? AND FOLIO=?"),
    };
    // Index 2 is the INFORMACIONGLOBAL deletion. The removal goes by position, so a statement
    // inserted above it would make this drop the wrong one. With the flag off, 14 of the 15
    // statements run.
    if (!informacionGlobal)
        sentencias.removeAt(2);
    platform::db::Transaction tx(db);
    if (!tx.begun())
        return tx.begun();
    // The first failure returns before the commit below is reached, so the deletions that already
    // ran are not made permanent.
    for (const QString &sql : sentencias)
        if (auto r = db.exec(sql, {serie.trimmed(), folio}); !r)
            return r.error();
    return tx.commit();
}

platform::Result<QStringList> MonedasDocumento(platform::db::Db &db, const QString &tipo,
                                               const QString &serie, int folio)
{
    QString tabla;
    // The comparison respects letter case: "i" is neither kind and gives an empty list, not an
    // error.
    if (tipo == QLatin1String("I"))
        tabla = QStringLiteral("HONORARIOS");
    else if (tipo == QLatin1String("E"))
        tabla = QStringLiteral("NOTASCRED");
    else
        return QStringList();
    // Asking first turns an absent table into an empty list, where querying it would fail. The
    // outer test is for a failed check and the dereferenced one for the answer itself; mixing them
    // up would treat "no such table" as "found".
    auto existe = db.tableExists(tabla);
    if (!existe)
        return existe.error();
    if (!*existe)
        return QStringList();
    // A table name cannot be a bound parameter, so it is put into the text; only the two literals
    // chosen above can get here.
    auto r = db.query(QStringLiteral("SELECT MONEDA FROM %1 WHERE SERIE=? AND FOLIO=?").arg(tabla),
                      {serie.trimmed(), folio});
    if (!r)
        return r.error();
    QStringList out;
    for (const auto &f : *r)
        out.append(f.text(QStringLiteral("MONEDA")));
    return out;
}

platform::Result<QString> TextoAddendaImpresa(platform::db::Db &db, const QString &serie, int folio)
{
    auto r =
        db.query(QStringLiteral("SELECT NOMBREADDENDA, NOMCAMPO, VALORCAMPO FROM ADDENDA WHERE SERIE=? AND "
                                "FOLIO=? ORDER BY NOMBREADDENDA, PARTIDA"),
                 {serie.trimmed(), folio});
    if (!r)
        return r.error();
    QStringList lineas;
    QString actual;
    // Prints a heading whenever the name changes, which relies on the ORDER BY keeping each
    // addendum's rows together. Rows (A, Orden, 15), (A, blank, x) and (B, Ref, 7) give "ADDENDA
    // A", "Orden: 15", "x", "ADDENDA B" and "Ref: 7", one per line.
    for (const auto &f : *r) {
        const QString nombre = f.text(QStringLiteral("NOMBREADDENDA")).trimmed();
        // The isEmpty test matters for the first row: an addendum with a blank name equals the
        // initial value of `actual` and would otherwise get no heading.
        if (lineas.isEmpty() || nombre != actual) {
            lineas << QStringLiteral("ADDENDA ") + nombre;
            actual = nombre;
        }
        const QString campo = f.text(QStringLiteral("NOMCAMPO")).trimmed();
        const QString valor = f.text(QStringLiteral("VALORCAMPO")).trimmed();
        lineas << (campo.isEmpty() ? valor : campo + QStringLiteral(": ") + valor);
    }
    return lineas.join(QLatin1Char('\n'));
}

platform::Result<QList<ImpuestoLocal>> LeeImpuestosLocales(platform::db::Db &db, const QString &serie,
                                                           int folio, bool capturados)
{
    // One loop reads either table, so both must keep the same column names.
    auto r = db.query(capturados ? QStringLiteral("SELECT * FROM TEMP_IMPLOCALES WHERE FOLIO=? AND SERIE=?")
                                 : QStringLiteral("SELECT * FROM IMPLOCALES WHERE FOLIO=? AND SERIE=?"),
                      {folio, serie.trimmed()});
    if (!r)
        return r.error();
    QList<ImpuestoLocal> out;
    for (const auto &f : *r) {
        ImpuestoLocal i;
        struct Campo {
            const char *columna;
            Decimal ImpuestoLocal::*destino;
        };
        // Pairs each amount column with the field that receives it, so a new amount needs just one
        // more entry. The two descriptions are text and are read apart, after the loop.
        const Campo campos[] = {
            {"TOTALTRASLADADOS", &ImpuestoLocal::totalTrasladados},
            {"IMPORTETRASLADADOS", &ImpuestoLocal::importeTrasladados},
            {"TASATRASLADADOS", &ImpuestoLocal::tasaTrasladados},
            {"TOTALRETENCIONES", &ImpuestoLocal::totalRetenciones},
            {"IMPORTERETENCIONES", &ImpuestoLocal::importeRetenciones},
            {"TASARETENCIONES", &ImpuestoLocal::tasaRetenciones},
        };
        for (const Campo &c : campos) {
            auto v = platform::db::decimalOf(f, QString::fromLatin1(c.columna));
            if (!v)
                return v.error();
            // The target is the field of `i` that c.destino points to. One value that cannot be
            // converted ends the whole read, so no partly filled list is returned.
            i.*c.destino = *v;
        }
        i.descTrasladados = f.text(QStringLiteral("DESCTRASLADADOS"));
        i.descRetenciones = f.text(QStringLiteral("DESCRETENCIONES"));
        out.append(i);
    }
    return out;
}

namespace {

// Line taxes of one kind that the tax catalog knows by code or by name (letter case ignored, as
// the stored names were compared), summed per tax (and per factor type when asked).
platform::Result<QList<SumaImpuesto>> sumaImpuestos(platform::db::Db &db, const QString &serie, int folio,
                                                    const QString &tipo, bool porFactor, bool porCodigo)
{
    // ciEquals takes SQL expressions and returns a piece of SQL, which is why columns and even a
    // "?" can be passed to it. The inner join discards a tax that matches no catalog row, and
    // would repeat a line for each further row it matched, so the sums count on a single match per
    // tax.
    QString enlace = db.ciEquals(QStringLiteral("A.IMPUESTO"), QStringLiteral("B.DESCRIPCION"));
    if (porCodigo)
        enlace += QStringLiteral(" OR ") +
                  db.ciEquals(QStringLiteral("A.IMPUESTO"), QStringLiteral("B.C_IMPUESTO"));
    const QString sql =
        QStringLiteral(
            "SELECT A.IMPUESTO,A.TIPOFACTOR,A.IMPORTE FROM IMPUESTOS A INNER JOIN CAT_IMPUESTO B ON (") +
        enlace + QStringLiteral(") WHERE A.SERIE=? AND A.FOLIO=? AND ") +
        db.ciEquals(QStringLiteral("A.RETENCIONOTRASLADO"), QStringLiteral("?"));
    auto r = db.query(sql, {serie.trimmed(), folio, tipo});
    if (!r)
        return r.error();
    QList<SumaImpuesto> out;
    for (const auto &f : *r) {
        const QString impuesto = f.text(QStringLiteral("IMPUESTO"));
        // With an empty factor on every row, the search below groups by tax alone.
        const QString factor = porFactor ? f.text(QStringLiteral("TIPOFACTOR")) : QString();
        auto importe = platform::db::decimalOf(f, QStringLiteral("IMPORTE"));
        if (!importe)
            return importe.error();
        // Rows 002/Tasa/16.00, 002/Tasa/8.00 and 002/Exento/0 become two entries when the factor
        // counts: 24.00 and 0, in order of first appearance and with the first row's spelling. The
        // stored text is what is compared, so "002" and "IVA" stay separate entries here.
        auto it = std::find_if(out.begin(), out.end(), [&](const SumaImpuesto &s) {
            return s.impuesto.compare(impuesto, Qt::CaseInsensitive) == 0 &&
                   s.tipoFactor.compare(factor, Qt::CaseInsensitive) == 0;
        });
        if (it == out.end())
            out.append(SumaImpuesto{impuesto, factor, *importe});
        else
            it->importe += *importe;
    }
    return out;
}

} // namespace

platform::Result<QList<SumaImpuesto>> LeeImpuestosTrasladados(platform::db::Db &db, const QString &serie,
                                                              int folio, bool porCodigo)
{
    // Keeping the factor leaves exempt rows in an entry of their own, even though their amount may
    // be zero.
    return sumaImpuestos(db, serie, folio, QStringLiteral("Traslado"), true, porCodigo);
}

platform::Result<QList<SumaImpuesto>> LeeImpuestosRetenidos(platform::db::Db &db, const QString &serie,
                                                            int folio, bool porCodigo)
{
    // Retained rows of one tax are summed across factors: 10.00 under Tasa and 5.00 under Cuota
    // give one entry of 15.00 with an empty tipoFactor.
    return sumaImpuestos(db, serie, folio, QStringLiteral("Retencion"), false, porCodigo);
}

} // namespace printing
