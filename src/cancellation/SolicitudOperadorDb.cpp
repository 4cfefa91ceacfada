/*
 * Stores the operator's cancellation request and finds the documents that may replace the
 * cancelled one. The stored request is read first, and whether it was found decides if saving
 * updates or inserts. Saving checks the operator's right inside its own transaction; the other
 * functions only read. Lookups by series and folio return nullopt when no row matches, apart from
 * a database error, and the header table named by the caller is validated before it enters any
 * SQL.
 */
#include "cancellation/SolicitudOperador.h"

#include "pac/Cancelacion.h"
#include "platform/db/Db.h"
#include "shell/Permisos.h"

#include <QDateTime>

namespace cancellation {

using platform::Result;
using platform::db::Db;

Result<std::optional<SolicitudGuardada>> LeeSolicitudCancelacion(Db &db, const QString &serie, int folio)
{
    auto filas =
        db.query(QStringLiteral(
                     "SELECT PARTIDA, MOTIVO, UUIDSUSTITUYE FROM CANCELACION WHERE SERIE = ? AND FOLIO = ?"),
                 {serie.trimmed(), folio});
    if (!filas)
        return filas.error();
    // No stored request is a normal answer, distinct from a failed query; it tells the caller to
    // insert when saving.
    if (filas->isEmpty())
        return std::optional<SolicitudGuardada>{};
    const auto &f = filas->first();
    return std::optional<SolicitudGuardada>(SolicitudGuardada{int(f.integer(QStringLiteral("PARTIDA"))),
                                                              f.text(QStringLiteral("MOTIVO")).trimmed(),
                                                              f.text(QStringLiteral("UUIDSUSTITUYE"))});
}

// `existe` must reflect what the table holds for this series and folio, since it alone picks the
// statement and isn't checked again here.
platform::Status GuardaSolicitudCancelacion(Db &db, const SolicitudCancelacion &s, bool existe,
                                            const QString &usuario, const QString &equipo)
{
    // The total is formatted and the clock read once, ahead of the choice below, so both
    // statements bind the same values.
    const QString total = s.total.format(QStringLiteral("0.######"));
    const QDateTime ahora = QDateTime::currentDateTime();
    // The right is the one the database holds now, not the one read when the window opened: an
    // operator deactivated meanwhile leaves no request behind and sends none.
    platform::db::Transaction t(db);
    if (!t.begun())
        return t.begun();
    // The check sits between the start of the transaction and the first write, so a refusal
    // returns before anything was changed.
    if (auto p = shell::CompruebaPermiso(db, usuario, shell::Permiso::p_cancelar_documentos); !p)
        return p;
    // The two statements bind their values in different orders, so a new column needs its
    // placeholder and its value at the same position in each. The insert always sets PARTIDA to 1
    // and starts the code and the acknowledgement as empty strings; the update touches none of the
    // three.
    Result<int> r =
        existe ? db.exec(QStringLiteral("UPDATE CANCELACION SET UUID = ?, TOTAL = ?, MOTIVO = ?, "
                                        "UUIDSUSTITUYE = ?, QUE = 'C', QUIEN = ?, CUANDO = ?, DONDE = ? "
                                        "WHERE SERIE = ? AND FOLIO = ?"),
                         {s.uuid.trimmed(), total, s.motivo, s.uuidSustituye.trimmed(), usuario, ahora,
                          equipo, s.serie, s.folio})
               : db.exec(QStringLiteral("INSERT INTO CANCELACION (SUCURSAL, SERIE, FOLIO, PARTIDA, "
                                        "RFCRECEPTOR, MOTIVO, UUID, UUIDSUSTITUYE, TOTAL, "
                                        "CODIGOCANCELACION, ACUSECANCELACION, QUE, QUIEN, CUANDO, DONDE) "
                                        "VALUES (?, ?, ?, 1, ?, ?, ?, ?, ?, '', '', 'A', ?, ?, ?)"),
                         {s.sucursal.trimmed(), s.serie.trimmed(), s.folio, s.rfcReceptor.trimmed(), s.motivo,
                          s.uuid.trimmed(), s.uuidSustituye.trimmed(), total, usuario, ahora, equipo});
    if (!r)
        return r.error();
    // The request counts as saved only if the commit succeeds, so its status is the result of the
    // function.
    return t.commit();
}

Result<std::optional<QString>> BuscaUUIDSustituto(Db &db, const QString &serie, int folio)
{
    // In SQL a NULL code is not equal to '', so only rows holding an empty string match.
    auto filas =
        db.query(QStringLiteral("SELECT UUID FROM DATOSELECTRONICA WHERE SERIE = ? AND FOLIO = ? AND "
                                "CODIGOCANCELACION = ''"),
                 {serie.trimmed(), folio});
    if (!filas)
        return filas.error();
    if (filas->isEmpty())
        return std::optional<QString>{};
    // An empty string here means that the document exists but has no UUID, which the caller must
    // tell apart from nullopt.
    return std::optional<QString>(filas->first().text(QStringLiteral("UUID")).trimmed());
}

Result<QList<Sustituto>> SustitutosDelReceptor(Db &db, const QString &tabla, const QString &rfc,
                                               const QString &serie, int folio, int limite)
{
    // A table name can't be bound as a parameter, so the SQL is built from the validated name and
    // never from `tabla` itself.
    const auto t = pac::TablaDocumentoValida(tabla);
    if (!t)
        return t.error();
    // The exclusion needs both series and folio to match: when A 125 is being cancelled, B 125 and
    // A 126 are still offered. COALESCE makes a NULL code or CANCELADA mark count as not
    // cancelled. Documents with the same date are ordered by the higher folio first.
    auto filas = db.query(
        db.limit(
            QStringLiteral("SELECT D.SERIE, D.FOLIO, D.UUID FROM DATOSELECTRONICA D JOIN ") + *t +
                QStringLiteral(" H ON H.SERIE = D.SERIE AND H.FOLIO = D.FOLIO WHERE H.RFC = ? AND "
                               "COALESCE(D.UUID, '') <> '' AND COALESCE(D.CODIGOCANCELACION, '') = '' AND "
                               "COALESCE(H.CANCELADA, 0) = 0 AND NOT (D.SERIE = ? AND D.FOLIO = ?) "
                               "ORDER BY H.FECHA DESC, D.FOLIO DESC"),
            limite),
        {rfc.trimmed(), serie.trimmed(), folio});
    if (!filas)
        return filas.error();
    // The order of the query is kept, so the newest document comes first.
    QList<Sustituto> out;
    for (const auto &f : *filas)
        out.append({f.text(QStringLiteral("SERIE")).trimmed(), int(f.integer(QStringLiteral("FOLIO"))),
                    f.text(QStringLiteral("UUID")).trimmed()});
    return out;
}

Result<std::optional<QString>> ReceptorDocumento(Db &db, const QString &tabla, const QString &serie,
                                                 int folio)
{
    // The same validation as for the substitutes, as the name again becomes part of the SQL.
    const auto t = pac::TablaDocumentoValida(tabla);
    if (!t)
        return t.error();
    auto filas =
        db.query(QStringLiteral("SELECT RFC FROM ") + *t + QStringLiteral(" WHERE SERIE = ? AND FOLIO = ?"),
                 {serie.trimmed(), folio});
    if (!filas)
        return filas.error();
    // Nullopt means that the document is not in this table; a document with a blank RFC gives an
    // empty string instead.
    if (filas->isEmpty())
        return std::optional<QString>{};
    return std::optional<QString>(filas->first().text(QStringLiteral("RFC")).trimmed());
}

} // namespace cancellation
