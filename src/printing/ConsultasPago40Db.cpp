/*
 * Builds the SQL that prints a payment receipt and reads its totals row. The Consulta functions
 * run nothing: each pairs a statement with the values for its question marks, which are bound by
 * position, and that order is not the same in every statement. LeeTotalesPagos does query the
 * database, and fills its result by index from a list of column names. The series is trimmed
 * before it is bound in each of them.
 */
#include "printing/ConsultasPago40.h"

#include "platform/db/Db.h"

namespace printing {

namespace {

// Entry i is read into element i of TotalesPagos, so this order fixes what each element holds:
// index 3, for instance, gets TOTAL_TRASLADO_BASE_IVA16. The list needs at least as many names as
// TotalesPagos has elements, or the read loop would run past its end.
const char *const kColumnasTotales[] = {"TOTAL_RETENCIONES_IVA",  "TOTAL_RETENCIONES_ISR",
                                        "TOTAL_RETENCIONES_IEPS", "TOTAL_TRASLADO_BASE_IVA16",
                                        "TOTAL_TRASLADO_IVA16",   "TOTAL_TRASLADO_BASE_IVA8",
                                        "TOTAL_TRASLADO_IVA8",    "TOTAL_TRASLADO_BASE_IVA0",
                                        "TOTAL_TRASLADO_IVA0",    "TOTAL_TRASLADO_BASE_IVA_EXENTO",
                                        "MONTO_TOTAL_PAGOS"};

} // namespace

Consulta ConsultaPagosRecibo(const QString &serie, int folio)
{
    // The inner join repeats the PAGOS columns once per RECEPCION_PAGOS row: three such rows give
    // three results, and a receipt without any gives none.
    return {QStringLiteral("SELECT P.*,RP.PARTIDA FROM PAGOS P INNER JOIN RECEPCION_PAGOS RP ON "
                           "P.SERIE=RP.SERIE AND P.FOLIO=RP.FOLIO WHERE P.FOLIO=? AND P.SERIE=? "
                           "ORDER BY RP.PARTIDA"),
            {folio, serie.trimmed()}};
}

Consulta ConsultaTotalesPagosRecibo(const QString &serie, int folio)
{
    return {QStringLiteral("SELECT * FROM TOTALES_PAGOS WHERE FOLIO=? AND SERIE=?"),
            {folio, serie.trimmed()}};
}

Consulta ConsultaRecepcionPago(const QString &serie, int folio, int partida)
{
    return {QStringLiteral("SELECT * FROM RECEPCION_PAGOS WHERE FOLIO=? AND SERIE=? AND PARTIDA=?"),
            {folio, serie.trimmed(), partida}};
}

Consulta ConsultaHayImpuestosPago(const QString &serie, int folio, int partida)
{
    // UNION drops duplicate rows, so a payment with two transferred taxes and one retained tax
    // still gives one row, and one without taxes gives none. Each half has its own placeholders,
    // hence the three keys bound twice.
    return {QStringLiteral("SELECT PARTIDA_RP,SERIE,FOLIO FROM IMPUESTOS_TRASLADOSP WHERE SERIE=? AND "
                           "FOLIO=? AND PARTIDA_RP=? UNION SELECT PARTIDA_RP,SERIE,FOLIO FROM "
                           "IMPUESTOS_RETENCIONESP WHERE SERIE=? AND FOLIO=? AND PARTIDA_RP=?"),
            {serie.trimmed(), folio, partida, serie.trimmed(), folio, partida}};
}

Consulta ConsultaTrasladosPago(const QString &serie, int folio, int partida)
{
    return {QStringLiteral("SELECT * FROM IMPUESTOS_TRASLADOSP WHERE FOLIO=? AND SERIE=? AND PARTIDA_RP=? "
                           "ORDER BY PARTIDA"),
            {folio, serie.trimmed(), partida}};
}

Consulta ConsultaRetencionesPago(const QString &serie, int folio, int partida)
{
    return {QStringLiteral("SELECT * FROM IMPUESTOS_RETENCIONESP WHERE FOLIO=? AND SERIE=? AND "
                           "PARTIDA_RP=? ORDER BY PARTIDA"),
            {folio, serie.trimmed(), partida}};
}

Consulta ConsultaDocumentosPago(const QString &serie, int folio, int controlPago)
{
    // Two columns are renamed, so a reader of these rows must ask for EQUIVALENCIADR and
    // OBJETOIMPDR, while ConsultaDocumentoPago returns the same table under its stored names.
    return {QStringLiteral("SELECT SERIE,FOLIO,PARTIDA,CONTROL_RP,IDDOCUMENTO,SERIEF,FOLIOF,MONEDADR,"
                           "EQUIVALENCIA_DR AS EQUIVALENCIADR,NUMPARCIALIDAD,IMPSALDOANT,IMPPAGADO,"
                           "IMPSALDOINSOLUTO,OBJETO_IMP_DR AS OBJETOIMPDR FROM PAGOS_DETDR WHERE SERIE=? "
                           "AND FOLIO=? AND CONTROL_RP=? ORDER BY PARTIDA"),
            {serie.trimmed(), folio, controlPago}};
}

Consulta ConsultaDocumentoPago(const QString &serie, int folio, int partida, int controlPago)
{
    return {QStringLiteral("SELECT * FROM PAGOS_DETDR WHERE FOLIO=? AND SERIE=? AND PARTIDA=? AND "
                           "CONTROL_RP=?"),
            {folio, serie.trimmed(), partida, controlPago}};
}

Consulta ConsultaImpuestosDocumentoPago(const QString &serie, int folio, int partida, int controlPago,
                                        bool retencion)
{
    return {QStringLiteral("SELECT * FROM IMPUESTOS_PAGOS_DR WHERE FOLIO=? AND SERIE=? AND PARTIDA_DR=? "
                           "AND CONTROL_RP=? AND TIPO_IMPUESTO=? ORDER BY PARTIDA_IMPUESTO"),
            {folio, serie.trimmed(), partida, controlPago,
             retencion ? QStringLiteral("Retencion") : QStringLiteral("Traslado")}};
}

platform::Result<std::optional<TotalesPagos>> LeeTotalesPagos(platform::db::Db &db, const QString &serie,
                                                              int folio)
{
    QStringList columnas;
    // The alias restores the column's own name, since the loop below looks values up by it;
    // COALESCE makes a NULL amount read as 0.
    for (const char *c : kColumnasTotales)
        columnas << QStringLiteral("COALESCE(%1,0) AS %1").arg(QLatin1String(c));
    auto r = db.query(db.limit(QStringLiteral("SELECT %1 FROM TOTALES_PAGOS WHERE SERIE=? AND FOLIO=?")
                                   .arg(columnas.join(QLatin1Char(','))),
                               1),
                      {serie.trimmed(), folio});
    if (!r)
        return r.error();
    // No row gives an empty optional, which a caller can tell from a stored row whose totals are
    // all zero.
    if (r->isEmpty())
        return std::optional<TotalesPagos>();
    TotalesPagos t;
    for (size_t i = 0; i < t.size(); ++i) {
        auto d = platform::Decimal::fromVariant(r->first().value(QLatin1String(kColumnasTotales[i])));
        if (!d)
            return d.error();
        t[i] = *d;
    }
    return std::optional<TotalesPagos>(t);
}

} // namespace printing
