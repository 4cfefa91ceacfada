/*
 * Reads the receiver and total of a stored document and keeps the state of cancellation requests:
 * waiting in PPENDIENTES, answered in ARECHAZO, relatives of a queried UUID in CRELACIONADO.
 * GuardaRespuestaDfacture ends what GuardaPendienteDfacture starts: it records the answer and
 * drops the waiting row. Functions that write with more than one statement use a transaction, and
 * errors go back to the caller as values.
 */
#include "cancellation/DfactureCancelacion.h"

#include "platform/text/Decimal.h"

namespace cancellation {

using platform::Result;
using platform::Status;
using platform::db::Db;

Result<DocumentoCancelacion> LeeDocumentoCancelacion(Db &db, const QString &tabla, const QString &serie,
                                                     int folio)
{
    // A table name cannot be bound as a parameter, so only a name taken from this list gets into
    // the SQL; "pagos" is queried as PAGOS.
    static const char *const kTablas[] = {"HONORARIOS", "PAGOS"};
    QString nombre;
    for (const char *t : kTablas)
        if (tabla.compare(QLatin1String(t), Qt::CaseInsensitive) == 0)
            nombre = QLatin1String(t);
    if (nombre.isEmpty())
        return platform::Error{platform::ErrorKind::Validation, QStringLiteral("tabla"),
                               QStringLiteral("La tabla del documento no es válida"), tabla};
    auto filas = db.query(db.limit(QStringLiteral("SELECT RFC, TOTAL FROM ") + nombre +
                                       QStringLiteral(" WHERE SERIE = ? AND FOLIO = ?"),
                                   1),
                          {serie, folio});
    if (!filas)
        return filas.error();
    DocumentoCancelacion d;
    // A document that is not found is a success with a default DocumentoCancelacion, so callers
    // must tell it by its contents.
    if (filas->isEmpty())
        return d;
    d.rfcReceptor = filas->first().text(QStringLiteral("RFC"));
    auto total = platform::Decimal::fromVariant(filas->first().value(QStringLiteral("TOTAL")));
    if (!total)
        return total.error();
    d.total = total->toString();
    return d;
}

Status GuardaPendienteDfacture(Db &db, const QString &uuid, const QDateTime &fecha)
{
    auto r = db.exec(QStringLiteral("INSERT INTO PPENDIENTES (UUID, RESPUESTA, STATUS, FECHA) VALUES (?, '', "
                                    "'Pendientes', ?)"),
                     {uuid, fecha});
    return r ? Status::success() : Status(r.error());
}

Status GuardaRespuestaDfacture(Db &db, const QString &uuid, const QString &codigo, const QString &estado,
                               const QDateTime &fecha)
{
    // Answer and deletion are committed together, so a UUID is not left both answered and waiting;
    // the early returns leave before the commit.
    platform::db::Transaction t(db);
    if (!t.begun())
        return t.begun();
    auto r =
        db.exec(QStringLiteral("INSERT INTO ARECHAZO (UUID, RESPUESTA, STATUS, FECHA) VALUES (?, ?, ?, ?)"),
                {uuid, codigo, estado, fecha});
    if (!r)
        return r.error();
    r = db.exec(QStringLiteral("DELETE FROM PPENDIENTES WHERE UUID = ?"), {uuid});
    if (!r)
        return r.error();
    return t.commit();
}

Status ReemplazaRelacionadosDfacture(Db &db, int codigo, const QString &uuid,
                                     const QList<Relacionado> &relacionados, const QDateTime &fecha)
{
    platform::db::Transaction t(db);
    if (!t.begun())
        return t.begun();
    // The whole table is emptied, not just the rows of `uuid`: it holds the relatives of one query
    // at a time, and an empty list leaves it empty.
    auto r = db.exec(QStringLiteral("DELETE FROM CRELACIONADO"));
    if (!r)
        return r.error();
    for (const auto &rel : relacionados) {
        // `codigo` fills two columns: 2000 goes into RELACIONADOS as a number and into STATUS as
        // the text "2000".
        r = db.exec(
            QStringLiteral("INSERT INTO CRELACIONADO (RELACIONADOS, UUID, UUIDREL, RFCEMISOR, STATUS, "
                           "TIPORELACIONADO, FECHA) VALUES (?, ?, ?, ?, ?, ?, ?)"),
            {codigo, uuid, rel.uuid, rel.rfcEmisor, QString::number(codigo), rel.tipo, fecha});
        if (!r)
            return r.error();
    }
    return t.commit();
}

} // namespace cancellation
