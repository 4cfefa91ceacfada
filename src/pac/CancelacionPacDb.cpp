/*
 * Reads the cancellation request, the issuer's RFC and the seal file names from the database, and
 * writes back the PAC's code and acknowledgement. The readers ask for one row and keep a failed
 * query apart from an absent row, which lets the approval lookups fall back to CLAFIEL only when
 * nothing was found. The writers that may touch two tables do so inside one transaction, committed
 * as the last step. A failure is written under an extra condition that shields an accepted
 * request.
 */
#include "pac/CancelacionPac.h"

namespace pac {

using platform::Result;
using platform::Status;
using platform::db::Db;

namespace {

// `serie`: the column of a CLAFIEL row's series, whose files the database keeps; null for an
// approval's row.
std::optional<ArchivosSello> primera(const platform::db::Rows &filas, const char *cer, const char *llave,
                                     const char *clave, const char *serie = nullptr)
{
    // No row gives an empty optional rather than a set of blank names, and the callers' fallback
    // to CLAFIEL depends on that difference.
    if (filas.isEmpty())
        return std::nullopt;
    const auto &f = filas.first();
    // File names lose surrounding blanks, but the password is handed on exactly as stored, since
    // it is still sealed or encoded. Without a series column the series stays empty, which makes
    // CargaMaterialSello read the files by name.
    return ArchivosSello{f.text(QString::fromLatin1(cer)).trimmed(),
                         f.text(QString::fromLatin1(llave)).trimmed(), f.text(QString::fromLatin1(clave)),
                         serie ? f.text(QString::fromLatin1(serie)) : QString()};
}

// Starts with a space and AND because it is glued to the end of a finished WHERE clause. It holds
// no placeholders, so the bound values stay the same. COALESCE makes a null column count as empty;
// without it a null code would make NOT IN yield null and the row would never be updated.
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
    // Having no request is not an error here: the caller receives blank fields and must check for
    // the UUID and motive before sending.
    if (filas->isEmpty())
        return d;
    const auto &f = filas->first();
    d.uuid = f.text(QStringLiteral("UUID"));
    d.rfcReceptor = f.text(QStringLiteral("RFCRECEPTOR"));
    d.uuidSustituye = f.text(QStringLiteral("UUIDSUSTITUYE"));
    d.motivo = f.text(QStringLiteral("MOTIVO"));
    // A total that cannot be converted fails the whole read, so a request never goes on with a
    // zero in place of the stored amount.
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
    // An empty table gives an empty RFC with a successful result, so callers have to test the text
    // as well as the result.
    return filas->isEmpty() ? QString() : filas->first().text(QStringLiteral("RFC"));
}

Result<std::optional<ArchivosSello>> LeeArchivosSerie(Db &db, const QString &serie)
{
    auto filas = db.query(
        db.limit(QStringLiteral("SELECT ARCHIVOCER, ARCHIVO, CLAVE, SERIE FROM CLAFIEL WHERE SERIE = ?"), 1),
        {serie});
    if (!filas)
        return filas.error();
    return primera(*filas, "ARCHIVOCER", "ARCHIVO", "CLAVE", "SERIE");
}

Result<std::optional<ArchivosSello>> LeeArchivosAprobacionSerie(Db &db, const QString &serie)
{
    auto filas =
        db.query(db.limit(QStringLiteral("SELECT ARCHCERTIFCADO, SELLO, CONTRAS FROM APROBACION WHERE "
                                         "SERIE = ? AND ACTIVO = 1"),
                          1),
                 {serie});
    if (!filas)
        return filas.error();
    // Only an empty result reaches the CLAFIEL lookup. A failed query has already returned, so a
    // database error is not mistaken for a series without an approval.
    if (auto a = primera(*filas, "ARCHCERTIFCADO", "SELLO", "CONTRAS"))
        return a;
    return LeeArchivosSerie(db, serie);
}

Result<std::optional<ArchivosSello>> LeeArchivosEmisor(Db &db)
{
    // The columns are selected with a table alias but read back by their bare names, which is why
    // the same names serve here and in the single-table query.
    auto filas =
        db.query(db.limit(QStringLiteral("SELECT A.ARCHCERTIFCADO, A.SELLO, A.CONTRAS FROM APROBACION A "
                                         "INNER JOIN SUCURSALES S ON A.SERIE = S.SERIEFACTURA WHERE "
                                         "A.ACTIVO = 1"),
                          1));
    if (!filas)
        return filas.error();
    if (auto a = primera(*filas, "ARCHCERTIFCADO", "SELLO", "CONTRAS"))
        return a;
    // Ordering by branch makes the choice repeatable when several branches have a CLAFIEL row: the
    // lowest SUCURSAL wins. The join drops branches whose invoice series has no such row, so they
    // do not end the search.
    auto propias =
        db.query(db.limit(QStringLiteral("SELECT C.ARCHIVOCER, C.ARCHIVO, C.CLAVE, C.SERIE FROM CLAFIEL C "
                                         "INNER JOIN SUCURSALES S ON C.SERIE = S.SERIEFACTURA "
                                         "ORDER BY S.SUCURSAL"),
                          1));
    if (!propias)
        return propias.error();
    return primera(*propias, "ARCHIVOCER", "ARCHIVO", "CLAVE", "SERIE");
}

Result<std::optional<QString>> LeeRutaSerie(Db &db, const QString &serie)
{
    auto filas = db.query(db.limit(QStringLiteral("SELECT RUTA FROM CLAFIEL WHERE SERIE = ?"), 1), {serie});
    if (!filas)
        return filas.error();
    // Three outcomes stay distinct: an error, no row, and a row whose RUTA may be blank.
    // CarpetaAcuse gives the last two the same fallback when the text is blank.
    if (filas->isEmpty())
        return std::optional<QString>();
    return std::optional<QString>(filas->first().text(QStringLiteral("RUTA")));
}

Status GuardaCancelacionPac(Db &db, const QString &serie, int folio, const QString &codigo,
                            const QString &acuse, bool tablaCancelacion)
{
    // Both tables must end up with the same code and acknowledgement, so the updates share a
    // transaction. Each early return leaves before the commit.
    platform::db::Transaction t(db);
    if (!t.begun())
        return t.begun();
    // Only a failed statement is reported. An update that matches no row counts as success, so
    // this call does not prove that the document has an electronic record.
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

Status GuardaCodigoCancelacion(Db &db, const QString &serie, int folio, const QString &codigo)
{
    // The acknowledgement column is left out of the statement, which is what preserves its stored
    // value. A single update needs no explicit transaction.
    auto r = db.exec(
        QStringLiteral("UPDATE DATOSELECTRONICA SET CODIGOCANCELACION = ? WHERE SERIE = ? AND FOLIO = ?"),
        {codigo, serie, folio});
    return r ? Status::success() : Status(r.error());
}

Status GuardaFallaCancelacion(Db &db, const QString &serie, int folio, const QString &codigo,
                              bool tablaCancelacion)
{
    platform::db::Transaction t(db);
    if (!t.begun())
        return t.begun();
    // The condition looks at the row as it was before the update. A row with code '201' is left
    // alone, while one with another code and no acknowledgement takes the new code. A skipped row
    // is still a success for the caller.
    auto r =
        db.exec(QStringLiteral("UPDATE DATOSELECTRONICA SET CODIGOCANCELACION = ?, ACUSECANCELACION = '' "
                               "WHERE SERIE = ? AND FOLIO = ?") +
                    QLatin1String(kNoAceptada),
                {codigo, serie, folio});
    if (!r)
        return r.error();
    // The condition is applied again to this table's own columns, so one table may be updated
    // while the other keeps its accepted answer.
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

} // namespace pac
