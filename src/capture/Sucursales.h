#pragma once

#include "platform/Result.h"
#include "platform/text/Decimal.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace platform::db {
class Db;
}

namespace capture {

// A branch as the capture form uses it: its place of issue, regime and VAT rate go with it.
struct SucursalCaptura {
    QString sucursal;
    platform::Decimal iva;
    QString regimen;
    QString cp;
};
platform::Result<QList<SucursalCaptura>> leeSucursalesCaptura(platform::db::Db &db);
// The series of a branch and document kind, in the order stored.
platform::Result<QStringList> leeSeriesCaptura(platform::db::Db &db, const QString &sucursal,
                                               const QString &tipoDocumento);

} // namespace capture
