/*
 * Moves a capture's local taxes between the form's list and their staging table. Each tax becomes
 * one row that fila builds, and both the length check and the store use those same rows, so what
 * is checked is what gets written. Loading reverses the mapping by looking at which kind's columns
 * are not zero.
 */
#include "complements/ImpLocales.h"

#include "platform/db/Db.h"

namespace complements {

using platform::Result;
using platform::Status;
using platform::db::Db;

namespace {

const QString kTabla = QStringLiteral("TEMP_IMPLOCALES");

// Each row carries the total of its whole kind, not just its own amount: transferred taxes of 30
// and 20 give two rows, both with TOTALTRASLADADOS 50.00. The unused description is a null
// QString, which reemplaza stores as ''. A transferred rate keeps two decimals and a withheld one
// six, so 1.234567 is stored as 1.23 or as 1.234567.
Fila fila(const QString &version, const ImpLocal &i, const TotalesLocales &t)
{
    const QString cero = QStringLiteral("0");
    const auto dos = [](const Decimal &d) { return QVariant(d.round(2).toString()); };
    if (i.traslado)
        return {{QStringLiteral("VERSION"), version},
                {QStringLiteral("TOTALTRASLADADOS"), dos(t.trasladados)},
                {QStringLiteral("IMPORTETRASLADADOS"), dos(i.importe)},
                {QStringLiteral("TASATRASLADADOS"), dos(i.tasa)},
                {QStringLiteral("DESCTRASLADADOS"), i.descripcion},
                {QStringLiteral("TOTALRETENCIONES"), cero},
                {QStringLiteral("IMPORTERETENCIONES"), cero},
                {QStringLiteral("TASARETENCIONES"), cero},
                {QStringLiteral("DESCRETENCIONES"), QString()}};
    return {{QStringLiteral("VERSION"), version},
            {QStringLiteral("TOTALTRASLADADOS"), cero},
            {QStringLiteral("IMPORTETRASLADADOS"), cero},
            {QStringLiteral("TASATRASLADADOS"), cero},
            {QStringLiteral("DESCTRASLADADOS"), QString()},
            {QStringLiteral("TOTALRETENCIONES"), dos(t.retenidos)},
            {QStringLiteral("IMPORTERETENCIONES"), dos(i.importe)},
            {QStringLiteral("TASARETENCIONES"), QVariant(i.tasa.round(6).toString())},
            {QStringLiteral("DESCRETENCIONES"), i.descripcion}};
}

Decimal numero(const QVariantMap &m, const char *columna)
{
    return Decimal::fromVariant(m.value(QString::fromLatin1(columna))).valueOr(Decimal());
}

} // namespace

Result<shell::Revision> revisaImpLocales(Db &db, const QString &version, const QList<ImpLocal> &lista)
{
    const TotalesLocales t = totalesLocales(lista);
    for (const ImpLocal &i : lista) {
        auto r = revisaLongitudes(db, kTabla, fila(version, i, t),
                                  {{QStringLiteral("VERSION"), QStringLiteral("txtVersion")},
                                   {QStringLiteral("DESCTRASLADADOS"), QStringLiteral("txtDescTraslados")},
                                   {QStringLiteral("DESCRETENCIONES"), QStringLiteral("txtDescRetencion")}});
        // Stops at the first failed query or the first finding, so the operator gets one warning
        // at a time.
        if (!r || *r)
            return r;
    }
    return shell::Revision();
}

Status GuardaTempImpLocales(Db &db, const ClaveCaptura &clave, const QString &version,
                            const QList<ImpLocal> &lista)
{
    const TotalesLocales t = totalesLocales(lista);
    QList<Fila> filas;
    for (const ImpLocal &i : lista)
        filas.append(fila(version, i, t));
    // An empty list is valid: it deletes the capture's staged taxes and leaves an empty entry in
    // its copy.
    return staging::reemplaza(db, kTabla, clave, filas);
}

Result<QList<ImpLocal>> CargaTempImpLocales(Db &db, const ClaveCaptura &clave)
{
    auto filas = staging::lee(db, kTabla, clave);
    if (!filas)
        return filas.error();
    QList<ImpLocal> out;
    for (const QVariantMap &m : *filas) {
        // fila leaves the other kind's columns at zero, so a row it wrote yields one tax at most;
        // a row with both kinds filled yields two.
        if (!numero(m, "TOTALTRASLADADOS").isZero() && !numero(m, "IMPORTETRASLADADOS").isZero())
            out.append({true, m.value(QStringLiteral("DESCTRASLADADOS")).toString(),
                        numero(m, "TASATRASLADADOS"), numero(m, "IMPORTETRASLADADOS")});
        if (!numero(m, "TOTALRETENCIONES").isZero() && !numero(m, "IMPORTERETENCIONES").isZero())
            out.append({false, m.value(QStringLiteral("DESCRETENCIONES")).toString(),
                        numero(m, "TASARETENCIONES"), numero(m, "IMPORTERETENCIONES")});
    }
    return out;
}

} // namespace complements
