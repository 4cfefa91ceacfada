/*
 * Finds the certificate, key and password that apply to a series or to the issuer, by reading one
 * row of APROBACION or CLAFIEL into the same ArchivosSello. Where both tables count, the approval
 * is asked first and CLAFIEL only when there was no row; a database error ends the search. The
 * serie field tells the loader which table answered: it is filled from CLAFIEL and stays empty for
 * an approval.
 */
#include "pac/MaterialSello.h"

namespace pac {

using platform::Result;
using platform::db::Db;

namespace {

// `serie`: the column of a CLAFIEL row's series, whose files the database keeps; null for an
// approval's row.
std::optional<ArchivosSello> primera(const platform::db::Rows &filas, const char *cer, const char *llave,
                                     const char *clave, const char *serie = nullptr)
{
    // No row is an empty optional and not an error, which lets the callers go on to the next
    // table.
    if (filas.isEmpty())
        return std::nullopt;
    const auto &f = filas.first();
    // File names lose their surrounding blanks, while the password is passed on exactly as stored.
    return ArchivosSello{f.text(QString::fromLatin1(cer)).trimmed(),
                         f.text(QString::fromLatin1(llave)).trimmed(), f.text(QString::fromLatin1(clave)),
                         serie ? f.text(QString::fromLatin1(serie)) : QString()};
}

} // namespace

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
    if (auto a = primera(*filas, "ARCHCERTIFCADO", "SELLO", "CONTRAS"))
        return a;
    return LeeArchivosSerie(db, serie);
}

Result<std::optional<ArchivosSello>> LeeArchivosEmisor(Db &db)
{
    auto filas =
        db.query(db.limit(QStringLiteral("SELECT A.ARCHCERTIFCADO, A.SELLO, A.CONTRAS FROM APROBACION A "
                                         "INNER JOIN SUCURSALES S ON A.SERIE = S.SERIEFACTURA WHERE "
                                         "A.ACTIVO = 1"),
                          1));
    if (!filas)
        return filas.error();
    if (auto a = primera(*filas, "ARCHCERTIFCADO", "SELLO", "CONTRAS"))
        return a;
    // The join keeps only series that a branch invoices with, and the order makes the choice
    // repeatable by branch. If the series of branch 1 has no CLAFIEL row and those of 2 and 3 do,
    // the row for 2 is returned.
    auto propias =
        db.query(db.limit(QStringLiteral("SELECT C.ARCHIVOCER, C.ARCHIVO, C.CLAVE, C.SERIE FROM CLAFIEL C "
                                         "INNER JOIN SUCURSALES S ON C.SERIE = S.SERIEFACTURA "
                                         "ORDER BY S.SUCURSAL"),
                          1));
    if (!propias)
        return propias.error();
    return primera(*propias, "ARCHIVOCER", "ARCHIVO", "CLAVE", "SERIE");
}

} // namespace pac
