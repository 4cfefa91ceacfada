/*
 * Works out local tax amounts and adds them up by kind.
 */
#include "complements/ImpLocales.h"

namespace complements {

Decimal importeDeTasa(const Decimal &tasa, const Decimal &subtotal)
{
    // A rate of 3 over 1000 gives 3000 / 100 = 30.00; a failed division gives zero.
    auto importe = (tasa * subtotal).divide(Decimal(100), 2);
    return importe ? *importe : Decimal();
}

TotalesLocales totalesLocales(const QList<ImpLocal> &lista)
{
    TotalesLocales t;
    for (const ImpLocal &i : lista)
        (i.traslado ? t.trasladados : t.retenidos) += i.importe;
    return t;
}

} // namespace complements
