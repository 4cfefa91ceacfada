/*
 * Reads the cancellation browser's data: the filtered documents, the series to choose from and the
 * first document in process. Table names are joined into the SQL text, so one that comes from the
 * caller goes through pac::TablaDocumentoValida first, while PrimerDocumentoEnProceso takes its
 * tables from TiposDocumento(). Filter values are bound as parameters. A query that fails ends the
 * function with its error, without partial results.
 */
#include "cancellation/Buscador.h"

#include "pac/Cancelacion.h"

#include <QTime>

namespace cancellation {

using platform::Result;
using platform::db::Db;

Result<QList<FilaDocumento>> BuscaDocumentos(Db &db, const FiltroDocumentos &filtro)
{
    const auto tabla = pac::TablaDocumentoValida(filtro.tabla);
    if (!tabla)
        return tabla.error();
    QString sql =
        QStringLiteral("SELECT F.SERIE, F.FOLIO, F.FECHA, F.NOMBRE, F.CANCELADA, F.SUCURSAL, F.TOTAL, "
                       "D.UUID, D.CODIGOCANCELACION, F.RFC FROM ") +
        *tabla +
        QStringLiteral(" F INNER JOIN DATOSELECTRONICA D ON F.SERIE = D.SERIE AND F.FOLIO = D.FOLIO");
    QStringList condiciones;
    // Values are matched to the ? marks by position, so a new filter must add to both lists at the
    // same point.
    QVariantList valores;
    const auto texto = [&](const char *columna, const QString &valor) {
        if (valor.trimmed().isEmpty())
            return;
        // The column name goes into the SQL text as it is; it comes from the literals below, not
        // from the operator.
        condiciones << QStringLiteral("F.%1 = ?").arg(QLatin1String(columna));
        valores << valor.trimmed();
    };
    texto("NOMBRE", filtro.nombre);
    texto("RFC", filtro.rfc);
    texto("SERIE", filtro.serie);
    if (filtro.folio != 0) {
        condiciones << QStringLiteral("F.FOLIO = ?");
        valores << filtro.folio;
    }
    // With conFecha set but either date invalid, the range is left out and the list is not
    // narrowed by date.
    if (filtro.conFecha && filtro.desde.isValid() && filtro.hasta.isValid()) {
        condiciones << QStringLiteral("F.FECHA >= ? AND F.FECHA <= ?");
        valores << QDateTime(filtro.desde, QTime(0, 0)) << QDateTime(filtro.hasta, QTime(23, 59, 59));
    }
    if (!condiciones.isEmpty())
        sql += QStringLiteral(" WHERE ") + condiciones.join(QStringLiteral(" AND "));
    sql += condiciones.isEmpty() ? QStringLiteral(" ORDER BY F.SERIE, F.FOLIO")
                                 : QStringLiteral(" ORDER BY F.FOLIO");
    auto filas = db.query(sql, valores);
    if (!filas)
        return filas.error();
    QList<FilaDocumento> lista;
    for (const auto &f : *filas) {
        FilaDocumento d;
        d.serie = f.text(QStringLiteral("SERIE")).trimmed();
        d.folio = int(f.integer(QStringLiteral("FOLIO")));
        d.fecha = f.date(QStringLiteral("FECHA"));
        d.nombre = f.text(QStringLiteral("NOMBRE"));
        d.uuid = f.text(QStringLiteral("UUID")).trimmed();
        // CANCELADA is passed as the raw value, not as an integer, so that EstadoDocumento can
        // still tell NULL from 0.
        d.estado = EstadoDocumento(f.value(QStringLiteral("CANCELADA")), d.uuid,
                                   f.text(QStringLiteral("CODIGOCANCELACION")));
        d.sucursal = f.text(QStringLiteral("SUCURSAL")).trimmed();
        d.total = f.isNull(QStringLiteral("TOTAL"))
                      ? QStringLiteral("0")
                      : platform::db::numericText(f.value(QStringLiteral("TOTAL")));
        d.rfc = f.text(QStringLiteral("RFC")).trimmed();
        lista << d;
    }
    return lista;
}

namespace {

Result<QStringList> columna(Db &db, const QString &sql, const QString &nombre)
{
    auto filas = db.query(sql);
    if (!filas)
        return filas.error();
    QStringList lista;
    for (const auto &f : *filas)
        if (!f.isNull(nombre))
            lista << f.text(nombre);
    return lista;
}

} // namespace

Result<QStringList> LeeSeriesSucursales(Db &db, const QString &tabla)
{
    const auto nombre = pac::TablaDocumentoValida(tabla);
    if (!nombre)
        return nombre.error();
    const QString col = *nombre == u"PAGOS" ? QStringLiteral("SERIEPAGO") : QStringLiteral("SERIEFACTURA");
    auto todas = columna(db, QStringLiteral("SELECT %1 FROM SUCURSALES ORDER BY %1").arg(col), col);
    if (!todas)
        return todas;
    QStringList series;
    // Values are trimmed before they are compared, so "A" and "A " give one entry; the first one
    // found keeps its place in the query's order.
    for (const QString &s : *todas)
        if (!s.trimmed().isEmpty() && !series.contains(s.trimmed()))
            series << s.trimmed();
    return series;
}

Result<std::optional<DocumentoEnProceso>> PrimerDocumentoEnProceso(Db &db)
{
    // Every document in process is looked at until one is found in a table the browser lists.
    auto filas = db.query(QStringLiteral("SELECT SERIE, FOLIO FROM DATOSELECTRONICA WHERE CODIGOCANCELACION "
                                         "IN ('211', '214') ORDER BY SERIE, FOLIO"));
    if (!filas)
        return filas.error();
    for (const auto &f : *filas) {
        const QString serie = f.text(QStringLiteral("SERIE")).trimmed();
        const int folio = int(f.integer(QStringLiteral("FOLIO")));
        for (const auto &t : TiposDocumento()) {
            auto n = db.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + t.tabla +
                                   QStringLiteral(" WHERE SERIE = ? AND FOLIO = ?"),
                               {serie, folio});
            if (!n)
                return n.error();
            // When both tables hold the same series and folio, the order of TiposDocumento()
            // decides: HONORARIOS is returned before PAGOS.
            if (n->toLongLong() > 0)
                return std::optional<DocumentoEnProceso>(DocumentoEnProceso{serie, folio, t.tabla});
        }
    }
    // An empty optional is a successful answer, meaning that no listed document is in process; a
    // failed query returns an error instead.
    return std::optional<DocumentoEnProceso>{};
}

} // namespace cancellation
