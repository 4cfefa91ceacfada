#pragma once

#include "complements/Complementos.h"
#include "platform/text/Decimal.h"

#include <QList>
#include <QString>

namespace complements {

using platform::Decimal;

// A local tax of the capture: "Traslados" (transferred) or "Retenciones" (withheld).
struct ImpLocal {
    bool traslado = true;
    QString descripcion;
    Decimal tasa;    // percent
    Decimal importe; // two decimals
    QString tipo() const { return traslado ? QStringLiteral("Traslados") : QStringLiteral("Retenciones"); }
};

struct TotalesLocales {
    Decimal trasladados;
    Decimal retenidos;
};

// The amount a rate gives over the capture's subtotal: rate / 100 x subtotal, two decimals.
Decimal importeDeTasa(const Decimal &tasa, const Decimal &subtotal);

// The two totals of a list, each the sum of its kind's amounts.
TotalesLocales totalesLocales(const QList<ImpLocal> &lista);

// The first description or version longer than its staging column.
platform::Result<shell::Revision> revisaImpLocales(platform::db::Db &db, const QString &version,
                                                   const QList<ImpLocal> &lista);

// Replaces the capture's staged local taxes with the list (one row per tax; the other kind's
// columns zero and empty; each row carries its kind's total, the rates rounded as the columns
// keep them) in one transaction.
platform::Status GuardaTempImpLocales(platform::db::Db &db, const ClaveCaptura &clave, const QString &version,
                                      const QList<ImpLocal> &lista);

// The capture's staged local taxes, transferred before withheld within a row: a kind is read
// only when both its total and its amount are non-zero.
platform::Result<QList<ImpLocal>> CargaTempImpLocales(platform::db::Db &db, const ClaveCaptura &clave);

} // namespace complements
