/*
 * Holds the queries behind the QR image: the header table of a series, the values for the
 * verification text, and the test and update of the stored image. EsTablaEncabezado and
 * TablaEncabezadoSerie share kTablas, so a table found by series also passes the check.
 * LeeDatosVerificacion puts the table's name into its SQL and does not check it, so callers must
 * do that first.
 */
#include "pac/ImagenQR.h"

namespace pac {

using platform::Result;
using platform::db::Db;

namespace {

// The series' column in the branch table names its document kind; the tables are fixed names.
const struct {
    // A column added here must also be added to the SELECT in TablaEncabezadoSerie, which lists
    // them by hand.
    const char *columna;
    const char *tabla;
} kTablas[] = {
    {"SERIEFACTURA", "HONORARIOS"},   {"SERIENOTACREDITO", "NOTASCRED"},
    {"SERIENOTACARGO", "NOTASCARGO"}, {"SERIENOTADESCUENTO", "NOTASDESC"},
    {"SERIEPAGO", "PAGOS"},
};

} // namespace

bool EsTablaEncabezado(const QString &tabla)
{
    // The match is exact, case included: "PAGOS" passes and "pagos" does not.
    for (const auto &t : kTablas)
        if (tabla == QLatin1String(t.tabla))
            return true;
    return false;
}

Result<QString> TablaEncabezadoSerie(Db &db, const QString &serie)
{
    auto filas = db.query(QStringLiteral("SELECT SERIEFACTURA, SERIENOTACREDITO, SERIENOTACARGO, "
                                         "SERIENOTADESCUENTO, SERIEPAGO FROM SUCURSALES"));
    if (!filas)
        return filas.error();
    QString tabla;
    // The break leaves only the loop over branches, so later columns are still tried: a series
    // found under both SERIEFACTURA and SERIEPAGO gives PAGOS.
    for (const auto &t : kTablas) {
        const QString columna = QString::fromLatin1(t.columna);
        for (const auto &fila : *filas) {
            // The NULL test keeps an unset column from matching an empty series.
            if (!fila.isNull(columna) && fila.text(columna) == serie) {
                tabla = QString::fromLatin1(t.tabla);
                break;
            }
        }
    }
    return tabla;
}

Result<std::optional<DatosVerificacion>> LeeDatosVerificacion(Db &db, const QString &tabla,
                                                              const QString &serie, int folio)
{
    // `tabla` is one of the fixed names of TablaEncabezadoSerie, never input.
    auto filas =
        db.query(QStringLiteral("SELECT V.RFC AS RE, F.RFC AS RR, F.TOTAL AS TOTAL, D.UUID AS UUID, "
                                "D.SELLO AS SELLO FROM VARSIS V, ") +
                     tabla +
                     QStringLiteral(" F INNER JOIN DATOSELECTRONICA D ON D.FOLIO = F.FOLIO AND D.SERIE = "
                                    "F.SERIE WHERE F.FOLIO = ? AND F.SERIE = ?"),
                 {folio, serie});
    if (!filas)
        return filas.error();
    if (filas->isEmpty())
        return std::optional<DatosVerificacion>{};
    // VARSIS is joined without a condition, so the document comes back once for each VARSIS row;
    // the first is taken.
    const auto &f = filas->first();
    auto total = platform::Decimal::fromVariant(f.value(QStringLiteral("TOTAL")));
    if (!total)
        return total.error();
    DatosVerificacion d;
    d.uuid = f.text(QStringLiteral("UUID")).trimmed();
    d.rfcEmisor = f.text(QStringLiteral("RE"));
    d.rfcReceptor = f.text(QStringLiteral("RR"));
    d.total = *total;
    d.sello = f.text(QStringLiteral("SELLO"));
    return std::optional<DatosVerificacion>(d);
}

Result<bool> TieneImagenQR(Db &db, const QString &serie, int folio)
{
    auto n =
        db.scalar(QStringLiteral("SELECT COUNT(*) FROM DATOSELECTRONICA WHERE SERIE = ? AND FOLIO = ? AND "
                                 "IMGCBBPAC IS NOT NULL"),
                  {serie, folio});
    if (!n)
        return n.error();
    return n->toInt() > 0;
}

Result<int> GuardaImagenDocumento(Db &db, const QString &serie, int folio, const QByteArray &imagen)
{
    // The values follow the order of the marks, image first. The result is the number of rows
    // changed, 0 when the document has no electronic record.
    return db.exec(QStringLiteral("UPDATE DATOSELECTRONICA SET IMGCBBPAC = ? WHERE SERIE = ? AND FOLIO = ?"),
                   {imagen, serie, folio});
}

} // namespace pac
