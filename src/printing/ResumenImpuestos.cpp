/*
 * Folds a document's transferred and withheld tax entries into one summary of totals and flags for
 * IVA, IEPS and ISR. Transferred entries are split by factor first: an exempt one only raises its
 * flag, any other goes into the running total of its tax. Withheld entries are then matched
 * against a small table, so one loop serves the three taxes. With porCodigo the name tests also
 * accept the codes 001, 002 and 003.
 */
#include "printing/ConsultasReporte.h"

namespace printing {

using platform::Decimal;

namespace {

bool esIvaTrasladado(const QString &t, bool porCodigo)
{
    // A substring test, so "IVA 16%" counts as IVA too, while es() needs the whole text to match;
    // letter case counts in both.
    return t.contains(QLatin1String("IVA")) || (porCodigo && t.contains(QLatin1String("002")));
}

bool es(const QString &t, const char *nombre, const char *codigo, bool porCodigo)
{
    return t == QLatin1String(nombre) || (porCodigo && t == QLatin1String(codigo));
}

} // namespace

ResumenImpuestos ResumeImpuestos(const QList<SumaImpuesto> &trasladados, const QList<SumaImpuesto> &retenidos,
                                 bool porCodigo)
{
    ResumenImpuestos r;
    for (const SumaImpuesto &s : trasladados) {
        const bool exento = s.tipoFactor == QLatin1String("Exento");
        if (esIvaTrasladado(s.impuesto, porCodigo) && !exento) {
            // The flag follows the running total: a lone entry of 0 leaves it true, while 0
            // followed by 16 ends with a total of 16 and the flag false.
            if (s.importe.isZero() && r.ivaTrasladado.isZero()) {
                r.hayIvaTrasladado = true;
            } else {
                r.ivaTrasladado += s.importe;
                r.hayIvaTrasladado = false;
            }
        }
        if (es(s.impuesto, "IEPS", "003", porCodigo) && !exento) {
            if (!(s.importe.isZero() && r.iepsTrasladado.isZero()))
                r.iepsTrasladado += s.importe;
            // Raised by an entry of zero as well, unlike the IVA flag above.
            r.hayIepsTrasladado = true;
        }
        if (es(s.impuesto, "ISR", "001", porCodigo) && !exento) {
            if (!(s.importe.isZero() && r.isrTrasladado.isZero()))
                r.isrTrasladado += s.importe;
            r.hayIsrTrasladado = true;
        }
        if (esIvaTrasladado(s.impuesto, porCodigo) && exento)
            r.ivaExento = true;
        if (es(s.impuesto, "IEPS", "003", porCodigo) && exento)
            r.iepsExento = true;
        if (es(s.impuesto, "ISR", "001", porCodigo) && exento)
            r.isrExento = true;
    }
    struct Retenido {
        const char *nombre;
        const char *codigo;
        Decimal ResumenImpuestos::*importe;
        bool ResumenImpuestos::*hay;
    };
    // The member pointers tie each tax to its own total and flag; an entry that matches no row is
    // ignored.
    const Retenido tipos[] = {
        {"IVA", "002", &ResumenImpuestos::ivaRetenido, &ResumenImpuestos::hayIvaRetenido},
        {"IEPS", "003", &ResumenImpuestos::iepsRetenido, &ResumenImpuestos::hayIepsRetenido},
        {"ISR", "001", &ResumenImpuestos::isrRetenido, &ResumenImpuestos::hayIsrRetenido},
    };
    for (const SumaImpuesto &s : retenidos)
        for (const Retenido &t : tipos)
            if (es(s.impuesto, t.nombre, t.codigo, porCodigo)) {
                if (s.importe.isZero() && (r.*t.importe).isZero())
                    r.*t.hay = true;
                else
                    r.*t.importe += s.importe; // a tax stored once by code and once by name adds up
            }
    return r;
}

} // namespace printing
