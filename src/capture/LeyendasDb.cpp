/*
 * Reads the first issuer row and turns its switch and text columns into the array of legends,
 * indexed by the legend's enum value. A failed query is passed on as its error, while an empty
 * table gives the default array.
 */
#include "capture/Leyendas.h"

#include "platform/db/Db.h"
#include "platform/text/Decimal.h"

namespace capture {

namespace {

// The rate is a money column: "16.0000" reads as 16, as the legend shows it.
QString numero(const platform::db::Row &r, const QString &columna)
{
    // A NULL rate gives no text, yet the caller still adds the slash: a term of 30 then reads
    // "/30".
    if (r.isNull(columna))
        return {};
    const auto d = platform::Decimal::fromVariant(r.value(columna));
    // A value that does not convert to a decimal is shown as its trimmed text instead of being
    // dropped.
    return d ? d->toString() : r.text(columna).trimmed();
}

} // namespace

platform::Result<LeyendasEmisor> leeLeyendasEmisor(platform::db::Db &db)
{
    auto filas =
        db.query(QStringLiteral("SELECT PAGARE, PINTERES, PPLAZO, SERVICIO, TSERVICIO, GARANTIA, TGARANTIA, "
                                "PROMOCIONES, TPROMOCIONES, CUPONES, TCUPONES FROM VARSIS"));
    if (!filas)
        return filas.error();
    LeyendasEmisor out;
    if (filas->isEmpty())
        return out;
    const platform::db::Row &r = filas->first();
    // Any value other than 0 counts as switched on.
    const auto activa = [&r](const char *c) { return r.integer(QString::fromLatin1(c)) != 0; };
    out[int(TipoLeyenda::Pagare)] = {activa("PAGARE"), numero(r, QStringLiteral("PINTERES")) +
                                                           QLatin1Char('/') +
                                                           r.text(QStringLiteral("PPLAZO"))};
    out[int(TipoLeyenda::Servicio)] = {activa("SERVICIO"), r.text(QStringLiteral("TSERVICIO"))};
    out[int(TipoLeyenda::Garantia)] = {activa("GARANTIA"), r.text(QStringLiteral("TGARANTIA"))};
    out[int(TipoLeyenda::Promocion)] = {activa("PROMOCIONES"), r.text(QStringLiteral("TPROMOCIONES"))};
    out[int(TipoLeyenda::Cupon)] = {activa("CUPONES"), r.text(QStringLiteral("TCUPONES"))};
    return out;
}

} // namespace capture
