/*
 * Reads and writes the cancellation columns of a document, identified by series and folio. The
 * request comes from CANCELACION, and the PAC's answer goes to DATOSELECTRONICA and, on demand, to
 * CANCELACION too. Three writers share the same columns and differ in what they may overwrite: a
 * full answer replaces code and acknowledgement, a bare code leaves the acknowledgement alone, and
 * a failure writes only where nothing accepted is stored.
 */
#include "cancellation/CancelacionPac.h"

namespace cancellation {

using platform::Result;
using platform::Status;
using platform::db::Db;

namespace {

// Appended to an UPDATE that already has its WHERE, hence the leading AND. COALESCE is needed
// because a NULL code would make NOT IN yield NULL, and a document never answered before would
// then not take the failure.
const char *kNoAceptada = " AND COALESCE(ACUSECANCELACION, '') = '' AND COALESCE(CODIGOCANCELACION, '') NOT "
                          "IN ('201', '202', '211', '214')";

} // namespace

Result<DatosCancelacion> TraeDatosCancelacion(Db &db, const QString &serie, int folio)
{
    auto filas =
        db.query(db.limit(QStringLiteral("SELECT UUID, RFCRECEPTOR, UUIDSUSTITUYE, TOTAL, MOTIVO FROM "
                                         "CANCELACION WHERE SERIE = ? AND FOLIO = ?"),
                          1),
                 {serie, folio});
    if (!filas)
        return filas.error();
    DatosCancelacion d;
    // No row is not an error: the caller gets empty texts and recognises the missing request by
    // its empty motive.
    if (filas->isEmpty())
        return d;
    const auto &f = filas->first();
    d.uuid = f.text(QStringLiteral("UUID"));
    d.rfcReceptor = f.text(QStringLiteral("RFCRECEPTOR"));
    d.uuidSustituye = f.text(QStringLiteral("UUIDSUSTITUYE"));
    d.motivo = f.text(QStringLiteral("MOTIVO"));
    auto total = platform::Decimal::fromVariant(f.value(QStringLiteral("TOTAL")));
    if (!total)
        return total.error();
    d.total = *total;
    return d;
}

Result<QString> TraeRFCEmisor(Db &db)
{
    auto filas = db.query(db.limit(QStringLiteral("SELECT RFC FROM VARSIS"), 1));
    if (!filas)
        return filas.error();
    return filas->isEmpty() ? QString() : filas->first().text(QStringLiteral("RFC"));
}

Result<std::optional<QString>> LeeRutaSerie(Db &db, const QString &serie)
{
    auto filas = db.query(db.limit(QStringLiteral("SELECT RUTA FROM CLAFIEL WHERE SERIE = ?"), 1), {serie});
    if (!filas)
        return filas.error();
    if (filas->isEmpty())
        return std::optional<QString>();
    return std::optional<QString>(filas->first().text(QStringLiteral("RUTA")));
}

// Both updates run in one transaction and commit is reached only after each has succeeded, so the
// two tables cannot end up with different answers.
Status GuardaCancelacionPac(Db &db, const QString &serie, int folio, const QString &codigo,
                            const QString &acuse, bool tablaCancelacion)
{
    platform::db::Transaction t(db);
    if (!t.begun())
        return t.begun();
    auto r = db.exec(QStringLiteral("UPDATE DATOSELECTRONICA SET CODIGOCANCELACION = ?, ACUSECANCELACION = ? "
                                    "WHERE SERIE = ? AND FOLIO = ?"),
                     {codigo, acuse, serie, folio});
    if (!r)
        return r.error();
    if (tablaCancelacion) {
        r = db.exec(QStringLiteral("UPDATE CANCELACION SET CODIGOCANCELACION = ?, ACUSECANCELACION = ? WHERE "
                                   "SERIE = ? AND FOLIO = ?"),
                    {codigo, acuse, serie, folio});
        if (!r)
            return r.error();
    }
    return t.commit();
}

// A single statement needs no transaction of its own, and ACUSECANCELACION is left out of it on
// purpose of the contract: the stored acknowledgement stays.
Status GuardaCodigoCancelacion(Db &db, const QString &serie, int folio, const QString &codigo)
{
    auto r = db.exec(
        QStringLiteral("UPDATE DATOSELECTRONICA SET CODIGOCANCELACION = ? WHERE SERIE = ? AND FOLIO = ?"),
        {codigo, serie, folio});
    return r ? Status::success() : Status(r.error());
}

// The condition is tested on each table's own row. With '211' stored, a new '203' changes nothing
// and the call still succeeds; with '' stored and no acknowledgement, '203' is written. Success
// therefore does not mean that the code was replaced.
Status GuardaFallaCancelacion(Db &db, const QString &serie, int folio, const QString &codigo,
                              bool tablaCancelacion)
{
    platform::db::Transaction t(db);
    if (!t.begun())
        return t.begun();
    auto r =
        db.exec(QStringLiteral("UPDATE DATOSELECTRONICA SET CODIGOCANCELACION = ?, ACUSECANCELACION = '' "
                               "WHERE SERIE = ? AND FOLIO = ?") +
                    QLatin1String(kNoAceptada),
                {codigo, serie, folio});
    if (!r)
        return r.error();
    if (tablaCancelacion) {
        r = db.exec(
            QStringLiteral("UPDATE CANCELACION SET CODIGOCANCELACION = ?, ACUSECANCELACION = '' WHERE "
                           "SERIE = ? AND FOLIO = ?") +
                QLatin1String(kNoAceptada),
            {codigo, serie, folio});
        if (!r)
            return r.error();
    }
    return t.commit();
}

} // namespace cancellation
