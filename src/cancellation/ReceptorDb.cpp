/*
 * Reads and writes the tables behind the receiver's side of cancellations: pending requests,
 * recorded answers, related documents, the list of taxpayers and the output folder. The list
 * readers hand their SQL, values and column names to one helper, which turns each row into text
 * cells. A database error goes back to the caller, while an empty result is a success with an
 * empty list or a nullopt. Replacing the pending list is the one operation that runs in a
 * transaction.
 */
#include "cancellation/Receptor.h"

#include <QTime>

namespace cancellation {

using platform::Result;
using platform::db::Db;

namespace {

// `columnas` fixes the position of each cell, not the SELECT, so callers index a row by that list.
// Every name in it must also be in the SELECT.
Result<FilasReceptor> filas(Db &db, const QString &sql, const QVariantList &valores,
                            const QStringList &columnas)
{
    auto r = db.query(sql, valores);
    if (!r)
        return r.error();
    FilasReceptor lista;
    for (const auto &f : *r) {
        QStringList celdas;
        for (const QString &c : columnas) {
            // The column is treated as a date by its name alone. 5 March 2024 at 14:07:09 becomes
            // "05/03/2024 14:07:09", with the hour in 24-hour form; other columns are trimmed
            // text.
            if (c == u"FECHA")
                celdas << f.dateTime(c).toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
            else
                celdas << f.text(c).trimmed();
        }
        lista << celdas;
    }
    return lista;
}

const QStringList kRespuesta = {QStringLiteral("UUID"), QStringLiteral("FECHA"), QStringLiteral("STATUS")};

} // namespace

Result<FilasReceptor> LeePendientes(Db &db)
{
    return filas(db, QStringLiteral("SELECT UUID, FECHA, STATUS FROM PPENDIENTES ORDER BY FECHA"), {},
                 kRespuesta);
}

platform::Status BorraPendientes(Db &db)
{
    if (auto r = db.exec(QStringLiteral("DELETE FROM PPENDIENTES")); !r)
        return r.error();
    return platform::Status::success();
}

Result<FilasReceptor> LeeRespuestasUUID(Db &db, const QString &uuid)
{
    return filas(
        db, QStringLiteral("SELECT UUID, FECHA, STATUS FROM ARECHAZO WHERE TRIM(UUID) = ? ORDER BY FECHA"),
        {uuid.trimmed()}, kRespuesta);
}

Result<FilasReceptor> LeeRespuestas(Db &db, const FiltroRespuestas &filtro)
{
    // Conditions and values grow side by side. The placeholders are positional, so each value must
    // be appended in the same order as its condition.
    QStringList condiciones;
    QVariantList valores;
    if (!filtro.status.isEmpty() && filtro.status != u"Todos") {
        condiciones << db.ciEquals(QStringLiteral("STATUS"), QStringLiteral("?"));
        valores << filtro.status;
    }
    if (!filtro.uuid.trimmed().isEmpty()) {
        condiciones << QStringLiteral("TRIM(UUID) = ?");
        valores << filtro.uuid.trimmed();
    }
    // `desde` and `hasta` are ignored unless `conFecha` is set. Both days are included: the same
    // date in both covers that day from 00:00:00 to 23:59:59.
    if (filtro.conFecha) {
        condiciones << QStringLiteral("FECHA >= ? AND FECHA <= ?");
        valores << QDateTime(filtro.desde, QTime(0, 0)) << QDateTime(filtro.hasta, QTime(23, 59, 59));
    }
    QString sql = QStringLiteral("SELECT UUID, FECHA, STATUS FROM ARECHAZO");
    // Without conditions the WHERE is left out altogether and all the answers are listed.
    if (!condiciones.isEmpty())
        sql += QStringLiteral(" WHERE ") + condiciones.join(QStringLiteral(" AND "));
    return filas(db, sql + QStringLiteral(" ORDER BY FECHA"), valores, kRespuesta);
}

Result<FilasReceptor> LeeRelacionados(Db &db, const QString &uuid)
{
    // No order is asked for here, so callers can't rely on the sequence of the rows.
    return filas(
        db,
        QStringLiteral("SELECT RFCEMISOR, UUIDREL, TIPORELACIONADO, FECHA FROM CRELACIONADO WHERE UUID = ?"),
        {uuid},
        {QStringLiteral("RFCEMISOR"), QStringLiteral("UUIDREL"), QStringLiteral("TIPORELACIONADO"),
         QStringLiteral("FECHA")});
}

Result<QList<Contribuyente>> LeeContribuyentes(Db &db)
{
    auto r = db.query(QStringLiteral("SELECT RFC, EMPRESA FROM VARSIS ORDER BY RFC, EMPRESA"));
    if (!r)
        return r.error();
    QList<Contribuyente> lista;
    for (const auto &f : *r)
        lista << Contribuyente{f.text(QStringLiteral("RFC")).trimmed(),
                               f.text(QStringLiteral("EMPRESA")).trimmed()};
    return lista;
}

Result<std::optional<QDateTime>> LeeFechaPendiente(Db &db, const QString &uuid)
{
    auto r = db.query(db.limit(QStringLiteral("SELECT FECHA FROM PPENDIENTES WHERE UUID = ?"), 1), {uuid});
    if (!r)
        return r.error();
    // A missing row and a row with a NULL date give the same nullopt, so the caller can't tell
    // them apart.
    if (r->isEmpty() || r->first().isNull(QStringLiteral("FECHA")))
        return std::optional<QDateTime>();
    return std::optional<QDateTime>(r->first().dateTime(QStringLiteral("FECHA")));
}

Result<std::optional<QString>> LeeRutaEmisor(Db &db)
{
    // Of the branches whose invoice series has a folder, the first by SUCURSAL wins. COALESCE
    // makes a NULL folder count as an empty one, which is skipped.
    auto r = db.query(db.limit(QStringLiteral("SELECT C.RUTA FROM CLAFIEL C INNER JOIN SUCURSALES S ON "
                                              "C.SERIE = S.SERIEFACTURA WHERE COALESCE(C.RUTA, '') <> '' "
                                              "ORDER BY S.SUCURSAL"),
                               1));
    if (!r)
        return r.error();
    if (r->isEmpty())
        return std::optional<QString>();
    return std::optional<QString>(r->first().text(QStringLiteral("RUTA")).trimmed());
}

platform::Status ReemplazaPendientes(Db &db, const QString &codigo, const QStringList &uuids,
                                     const QDateTime &fecha)
{
    // The deletion and the insertions belong to one transaction, so a new list takes the place of
    // the old one only when every row went in. An empty `uuids` simply clears the table.
    platform::db::Transaction t(db);
    if (!t.begun())
        return t.begun();
    auto r = db.exec(QStringLiteral("DELETE FROM PPENDIENTES"));
    if (!r)
        return r.error();
    // All rows of one answer share the same code and date.
    for (const QString &uuid : uuids) {
        r = db.exec(QStringLiteral("INSERT INTO PPENDIENTES (UUID, RESPUESTA, STATUS, FECHA) VALUES (?, ?, "
                                   "'Pendientes', ?)"),
                    {uuid, codigo, fecha});
        if (!r)
            return r.error();
    }
    return t.commit();
}

} // namespace cancellation
