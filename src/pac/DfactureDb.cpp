/*
 * Looks up the stored UUID of a document by series and folio, keeping a failed query (an error)
 * apart from a document without a row (an empty optional).
 */
#include "pac/Dfacture.h"

namespace pac {

platform::Result<std::optional<QString>> LeeUUIDDocumento(platform::db::Db &db, const QString &serie,
                                                          int folio)
{
    auto filas =
        db.query(QStringLiteral("SELECT D.UUID AS UUID FROM DATOSELECTRONICA D WHERE D.SERIE = ? AND "
                                "D.FOLIO = ?"),
                 {serie, folio});
    if (!filas)
        return filas.error();
    if (filas->isEmpty())
        return std::optional<QString>{};
    return std::optional<QString>(filas->first().text(QStringLiteral("UUID")));
}

} // namespace pac
