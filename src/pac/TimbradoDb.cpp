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

Result<std::optional<ServicioPac>> LeeServicioPac(Db &db, const QString &pac, bool cancelacion)
{
    auto filas = db.query(
        cancelacion ? QStringLiteral("SELECT URLSOAPCAN AS SOAP, URLPOSTCAN AS POST FROM PACS WHERE PAC = ?")
                    : QStringLiteral("SELECT URLSOAP AS SOAP, URLPOST AS POST FROM PACS WHERE PAC = ?"),
        {pac});
    if (!filas)
        return filas.error();
    if (filas->isEmpty())
        return std::optional<ServicioPac>{};
    const auto &f = filas->first();
    return std::optional<ServicioPac>(
        ServicioPac{f.text(QStringLiteral("SOAP")), f.text(QStringLiteral("POST"))});
}

Result<int> GuardaIntentoTimbrado(Db &db, const QString &serie, int folio, const QString &pac,
                                  const QString &error)
{
    return db.exec(
        QStringLiteral("UPDATE DATOS_RESPONSE SET PROVEEDORTIMBRADO = ?, ERRORTIMBRADO = ? WHERE SERIE = ? "
                       "AND FOLIO = ?"),
        {pac, error, serie, folio});
}

} // namespace pac
