#include "printing/ConsultasReporte.h"

namespace printing {

using platform::Decimal;

namespace {

bool esIvaTrasladado(const QString &t)
{
    return t.contains(QLatin1String("IVA")) || t.contains(QLatin1String("002"));
}

bool es(const QString &t, const char *nombre, const char *codigo)
{
    return t == QLatin1String(nombre) || t == QLatin1String(codigo);
}

} // namespace

ResumenImpuestos ResumeImpuestos(const QList<SumaImpuesto> &trasladados, const QList<SumaImpuesto> &retenidos)
{
    ResumenImpuestos r;
    for (const SumaImpuesto &s : trasladados) {
        const bool exento = s.tipoFactor == QLatin1String("Exento");
        if (esIvaTrasladado(s.impuesto) && !exento) {
            if (s.importe.isZero() && r.ivaTrasladado.isZero()) {
                r.hayIvaTrasladado = true;
            } else {
                r.ivaTrasladado += s.importe;
                r.hayIvaTrasladado = false;
            }
        }
        if (es(s.impuesto, "IEPS", "003") && !exento) {
            if (!(s.importe.isZero() && r.iepsTrasladado.isZero()))
                r.iepsTrasladado += s.importe;
            r.hayIepsTrasladado = true;
        }
        if (es(s.impuesto, "ISR", "001") && !exento) {
            if (!(s.importe.isZero() && r.isrTrasladado.isZero()))
                r.isrTrasladado += s.importe;
            r.hayIsrTrasladado = true;
        }
        if (esIvaTrasladado(s.impuesto) && exento)
            r.ivaExento = true;
        if (es(s.impuesto, "IEPS", "003") && exento)
            r.iepsExento = true;
        if (es(s.impuesto, "ISR", "001") && exento)
            r.isrExento = true;
    }
    struct Retenido {
        const char *nombre;
        const char *codigo;
        Decimal ResumenImpuestos::*importe;
        bool ResumenImpuestos::*hay;
    };
    const Retenido tipos[] = {
        {"IVA", "002", &ResumenImpuestos::ivaRetenido, &ResumenImpuestos::hayIvaRetenido},
        {"IEPS", "003", &ResumenImpuestos::iepsRetenido, &ResumenImpuestos::hayIepsRetenido},
        {"ISR", "001", &ResumenImpuestos::isrRetenido, &ResumenImpuestos::hayIsrRetenido},
    };
    for (const SumaImpuesto &s : retenidos)
        for (const Retenido &t : tipos)
            if (es(s.impuesto, t.nombre, t.codigo)) {
                if (s.importe.isZero() && (r.*t.importe).isZero())
                    r.*t.hay = true;
                else
                    r.*t.importe += s.importe; // a tax stored once by code and once by name adds up
            }
    return r;
}

} // namespace printing
