/*
 * Reads the provider tables ZEV_MULTIPAC and PACS, and writes an attempt's provider and error to
 * DATOS_RESPONSE. Row order matters: CargaOrdenPacs builds its list in the order the rows come,
 * and a lookup of a single provider takes the first match by PRINCIPAL and ID. A failed statement
 * goes back as an error, while a provider that is not found is a success holding an empty
 * optional, so callers test both levels.
 */
#include "pac/Timbrado.h"

namespace pac {

using platform::Result;
using platform::db::Db;

Result<QList<QPair<QString, int>>> LeeMultipacActivos(Db &db)
{
    auto filas = db.query(
        QStringLiteral("SELECT PAC, PRINCIPAL FROM ZEV_MULTIPAC WHERE ACTIVO = 1 ORDER BY PRINCIPAL ASC"));
    if (!filas)
        return filas.error();
    QList<QPair<QString, int>> out;
    for (const auto &f : *filas)
        out.append({f.text(QStringLiteral("PAC")), int(f.integer(QStringLiteral("PRINCIPAL")))});
    return out;
}

Result<bool> HayListaDirectorio(Db &db)
{
    // Rows with ACTIVO 0 count too: a list whose providers are all disabled still gives true,
    // which keeps CargaOrdenPacs from turning to PACS.
    auto n = db.scalar(QStringLiteral("SELECT COUNT(*) FROM ZEV_MULTIPAC"));
    if (!n)
        return n.error();
    return n->toLongLong() > 0;
}

Result<QStringList> LeePacsPrograma(Db &db)
{
    auto filas = db.query(QStringLiteral("SELECT PAC FROM PACS ORDER BY PRINCIPAL ASC, ID ASC"));
    if (!filas)
        return filas.error();
    QStringList out;
    for (const auto &f : *filas)
        out << f.text(QStringLiteral("PAC"));
    return out;
}

namespace {

// The address pair is read by the aliases SOAP and POST, so a query that feeds this must select
// its columns under those names. That lets stamping and cancellation share one mapping.
ServicioPac servicio(const platform::db::Row &f)
{
    return ServicioPac{f.text(QStringLiteral("SOAP")), f.text(QStringLiteral("POST")),
                       f.text(QStringLiteral("URLSERVICIO")), f.text(QStringLiteral("URLCONSULTA")),
                       f.text(QStringLiteral("CERTIFICADOCA")).toUtf8()};
}

} // namespace

Result<std::optional<ServicioPac>> LeeServicioPac(Db &db, const QString &pac, bool cancelacion)
{
    // The provider's name is compared as the order list compares it, whatever its letter case.
    auto filas = db.query((cancelacion ? QStringLiteral("SELECT URLSOAPCAN AS SOAP, URLPOSTCAN AS POST, ")
                                       : QStringLiteral("SELECT URLSOAP AS SOAP, URLPOST AS POST, ")) +
                              QStringLiteral("URLSERVICIO, URLCONSULTA, CERTIFICADOCA FROM PACS WHERE ") +
                              db.ciEquals(QStringLiteral("PAC"), QStringLiteral("?")) +
                              QStringLiteral(" ORDER BY PRINCIPAL ASC, ID ASC"),
                          {pac});
    if (!filas)
        return filas.error();
    if (filas->isEmpty())
        return std::optional<ServicioPac>{};
    return std::optional<ServicioPac>(servicio(filas->first()));
}

Result<std::optional<ServicioPac>> LeeConsultaEstatusPacs(Db &db)
{
    auto filas =
        db.query(QStringLiteral("SELECT URLSOAP AS SOAP, URLPOST AS POST, URLSERVICIO, URLCONSULTA, "
                                "CERTIFICADOCA FROM PACS WHERE COALESCE(URLCONSULTA, '') <> '' ORDER "
                                "BY PRINCIPAL ASC, ID ASC"));
    if (!filas)
        return filas.error();
    if (filas->isEmpty())
        return std::optional<ServicioPac>{};
    return std::optional<ServicioPac>(servicio(filas->first()));
}

Result<int> GuardaIntentoTimbrado(Db &db, const QString &serie, int folio, const QString &pac,
                                  const QString &error)
{
    // Being an UPDATE, this adds no row for a document that lacks one, and each attempt replaces
    // the provider and error of the one before.
    return db.exec(
        QStringLiteral("UPDATE DATOS_RESPONSE SET PROVEEDORTIMBRADO = ?, ERRORTIMBRADO = ? WHERE SERIE = ? "
                       "AND FOLIO = ?"),
        {pac, error, serie, folio});
}

} // namespace pac
