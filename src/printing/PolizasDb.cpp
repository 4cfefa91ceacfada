/*
 * Builds the SQL and parameters for accounting vouchers, for one receipt or for a whole month.
 * Both queries share one text made of five SELECTs over HONORARIOS, one per voucher entry, and
 * differ in the condition placed in each. Because that condition is repeated, its two parameters
 * must be bound five times, in the same order.
 */
#include "printing/Polizas.h"

#include <QDateTime>

namespace printing {

namespace {

// One voucher row per receipt for each entry, put together by the database so that both engines
// give the same rows.
QString filas(const QString &donde)
{
    // The folio is joined as text, so series "A" with folio 12 gives "A12", and sorting is
    // textual: "A10" comes before "A9".
    const QString llave = QStringLiteral("SERIE || CAST(FOLIO AS VARCHAR(10))");
    const struct {
        int tipo;
        int orden;
        const char *campo;
        const char *cargo;
        const char *abono;
    } entradas[] = {
        {1, 1, "NOMBRE", "TOTAL", "CAST(NULL AS NUMERIC(19,4))"},
        {1, 2, "'RETENCION IVA'", "RETIVA", "CAST(NULL AS NUMERIC(19,4))"},
        {1, 3, "'RETENCION ISR'", "RETISR", "CAST(NULL AS NUMERIC(19,4))"},
        {2, 4, "'INGRESO POR ' || COALESCE(INGRESOPOR, 'HONORARIOS')", "CAST(NULL AS NUMERIC(19,4))",
         "SUBTOTAL"},
        {3, 5, "'IVA POR PAGAR '", "CAST(NULL AS NUMERIC(19,4))", "TOTALIMPUESTO"},
    };
    QStringList partes;
    // A new entry in the table adds another copy of the condition, so the parameter loops in both
    // callers must grow with it. The last four values go in a single arg call, which keeps a
    // percent sign inside one from being taken as a placeholder.
    for (const auto &e : entradas)
        partes << QStringLiteral(
                      "SELECT %1 AS serie, %2 AS tipo, %3 AS orden, CAST(%4 AS VARCHAR(500)) AS campo, "
                      "%5 AS cargo, %6 AS abono, FECHA AS fecha FROM HONORARIOS WHERE %7")
                      .arg(llave)
                      .arg(e.tipo)
                      .arg(e.orden)
                      .arg(QLatin1String(e.campo), QLatin1String(e.cargo), QLatin1String(e.abono), donde);
    // orden is used for sorting but left out of the result; it keeps the three debit rows of tipo
    // 1 in their order.
    return QStringLiteral("SELECT serie, tipo, campo, cargo, abono, fecha FROM (") +
           partes.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(") P ORDER BY serie, tipo, orden");
}

} // namespace

Consulta ConsultaPoliza(const QString &serie, int folio)
{
    const QString sql = filas(QStringLiteral("SERIE=? AND FOLIO=?"));
    QVariantList params;
    for (int i = 0; i < 5; ++i)
        params << serie.trimmed() << folio;
    return {sql, params};
}

Consulta ConsultaPolizaGeneral(int mes, int anio)
{
    // The range includes its start and excludes its end, so receipts from any hour of the last day
    // count: month 12 of 2023 runs from 2023-12-01 up to, not including, 2024-01-01.
    const QDateTime desde(QDate(anio, mes, 1), QTime(0, 0));
    const QDateTime hasta = desde.addMonths(1);
    QVariantList params;
    for (int i = 0; i < 5; ++i)
        params << desde << hasta;
    return {filas(QStringLiteral("FECHA>=? AND FECHA<?")), params};
}

} // namespace printing
