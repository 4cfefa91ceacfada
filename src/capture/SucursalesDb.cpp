/*
 * Reads the branches, and the series of one branch and document kind, into lists for the capture
 * form; a failed query returns its error, and no rows give an empty list.
 */
#include "capture/Sucursales.h"

#include "platform/db/Db.h"

namespace capture {

platform::Result<QList<SucursalCaptura>> leeSucursalesCaptura(platform::db::Db &db)
{
    auto filas =
        db.query(QStringLiteral("SELECT SUCURSAL, IVA, REGIMEN, CP FROM SUCURSALES ORDER BY SUCURSAL"));
    if (!filas)
        return filas.error();
    QList<SucursalCaptura> out;
    for (const auto &r : *filas) {
        const auto iva = platform::Decimal::fromVariant(r.value(QStringLiteral("IVA")));
        // A rate that does not convert becomes a default Decimal, so one such branch does not fail
        // the whole list.
        out.append({r.text(QStringLiteral("SUCURSAL")), iva ? *iva : platform::Decimal(),
                    r.text(QStringLiteral("REGIMEN")), r.text(QStringLiteral("CP"))});
    }
    return out;
}

platform::Result<QStringList> leeSeriesCaptura(platform::db::Db &db, const QString &sucursal,
                                               const QString &tipoDocumento)
{
    // The branch is trimmed before it is bound; the document kind is compared as given.
    auto filas =
        db.query(QStringLiteral("SELECT SERIE FROM CLAFIEL WHERE SUCURSAL = ? AND TIPO_DOCUMENTO = ?"),
                 {sucursal.trimmed(), tipoDocumento});
    if (!filas)
        return filas.error();
    QStringList out;
    for (const auto &r : *filas)
        out << r.text(QStringLiteral("SERIE")).trimmed();
    return out;
}

} // namespace capture
