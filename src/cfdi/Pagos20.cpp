#include "cfdi/Pagos20.h"

#include "cfdi/XmlComprobante40.h"

namespace cfdi {

using platform::xml::Element;

namespace {

const QString kDosDecimales = QStringLiteral("0.00");
const QString kSeisDecimales = QStringLiteral("0.000000");

void opt(Element &e, const QString &nombre, const OptText &v)
{
    if (v)
        e.attribute(nombre, *v);
}

void opt(Element &e, const QString &nombre, const OptDecimal &v, const QString &mascara)
{
    if (v)
        e.attribute(nombre, v->format(mascara));
}

void totales(Element &pagos, const TotalesPagos20 &t)
{
    Element &e = pagos.child(QStringLiteral("pago20:Totales"));
    opt(e, QStringLiteral("TotalRetencionesIVA"), t.totalRetencionesIVA, kDosDecimales);
    opt(e, QStringLiteral("TotalRetencionesISR"), t.totalRetencionesISR, kDosDecimales);
    opt(e, QStringLiteral("TotalRetencionesIEPS"), t.totalRetencionesIEPS, kDosDecimales);
    opt(e, QStringLiteral("TotalTrasladosBaseIVA16"), t.totalTrasladosBaseIVA16, kDosDecimales);
    opt(e, QStringLiteral("TotalTrasladosImpuestoIVA16"), t.totalTrasladosImpuestoIVA16, kDosDecimales);
    opt(e, QStringLiteral("TotalTrasladosBaseIVA8"), t.totalTrasladosBaseIVA8, kDosDecimales);
    opt(e, QStringLiteral("TotalTrasladosImpuestoIVA8"), t.totalTrasladosImpuestoIVA8, kDosDecimales);
    opt(e, QStringLiteral("TotalTrasladosBaseIVA0"), t.totalTrasladosBaseIVA0, kDosDecimales);
    opt(e, QStringLiteral("TotalTrasladosImpuestoIVA0"), t.totalTrasladosImpuestoIVA0, kDosDecimales);
    opt(e, QStringLiteral("TotalTrasladosBaseIVAExento"), t.totalTrasladosBaseIVAExento, kDosDecimales);
    e.attribute(QStringLiteral("MontoTotalPagos"), t.montoTotalPagos.format(kDosDecimales));
}

void documento(Element &pago, const DoctoRelacionado &d)
{
    Element &e = pago.child(QStringLiteral("pago20:DoctoRelacionado"));
    e.attribute(QStringLiteral("IdDocumento"), d.idDocumento);
    opt(e, QStringLiteral("Serie"), d.serie);
    opt(e, QStringLiteral("Folio"), d.folio);
    e.attribute(QStringLiteral("MonedaDR"), d.monedaDR);
    e.attribute(QStringLiteral("EquivalenciaDR"), d.equivalenciaDR);
    e.attribute(QStringLiteral("NumParcialidad"), d.numParcialidad);
    e.attribute(QStringLiteral("ImpSaldoAnt"), d.impSaldoAnt.format(kDosDecimales));
    e.attribute(QStringLiteral("ImpPagado"), d.impPagado.format(kDosDecimales));
    e.attribute(QStringLiteral("ImpSaldoInsoluto"), d.impSaldoInsoluto.format(kDosDecimales));
    e.attribute(QStringLiteral("ObjetoImpDR"), d.objetoImpDR);
    if (!d.impuestosDR)
        return;
    Element &imp = e.child(QStringLiteral("pago20:ImpuestosDR"));
    if (!d.impuestosDR->retenciones.isEmpty()) {
        Element &rs = imp.child(QStringLiteral("pago20:RetencionesDR"));
        for (const auto &r : d.impuestosDR->retenciones)
            rs.child(QStringLiteral("pago20:RetencionDR"))
                .attribute(QStringLiteral("BaseDR"), r.base.format(kSeisDecimales))
                .attribute(QStringLiteral("ImpuestoDR"), r.impuesto)
                .attribute(QStringLiteral("TipoFactorDR"), r.tipoFactor)
                .attribute(QStringLiteral("TasaOCuotaDR"), r.tasaOCuota.format(kSeisDecimales))
                .attribute(QStringLiteral("ImporteDR"), r.importe.format(kSeisDecimales));
    }
    if (!d.impuestosDR->traslados.isEmpty()) {
        Element &ts = imp.child(QStringLiteral("pago20:TrasladosDR"));
        for (const auto &t : d.impuestosDR->traslados) {
            Element &x = ts.child(QStringLiteral("pago20:TrasladoDR"));
            x.attribute(QStringLiteral("BaseDR"), t.base.format(kSeisDecimales));
            x.attribute(QStringLiteral("ImpuestoDR"), t.impuesto);
            x.attribute(QStringLiteral("TipoFactorDR"), t.tipoFactor);
            opt(x, QStringLiteral("TasaOCuotaDR"), t.tasaOCuota, kSeisDecimales);
            opt(x, QStringLiteral("ImporteDR"), t.importe, kSeisDecimales);
        }
    }
}

void impuestosPago(Element &pago, const ImpuestosP &i)
{
    if (i.retenciones.isEmpty() && i.traslados.isEmpty())
        return;
    Element &e = pago.child(QStringLiteral("pago20:ImpuestosP"));
    if (!i.retenciones.isEmpty()) {
        Element &rs = e.child(QStringLiteral("pago20:RetencionesP"));
        for (const auto &r : i.retenciones)
            rs.child(QStringLiteral("pago20:RetencionP"))
                .attribute(QStringLiteral("ImpuestoP"), r.impuesto)
                .attribute(QStringLiteral("ImporteP"), r.importe.format(kSeisDecimales));
    }
    if (!i.traslados.isEmpty()) {
        Element &ts = e.child(QStringLiteral("pago20:TrasladosP"));
        for (const auto &t : i.traslados) {
            Element &x = ts.child(QStringLiteral("pago20:TrasladoP"));
            x.attribute(QStringLiteral("BaseP"), t.base.format(kSeisDecimales));
            x.attribute(QStringLiteral("ImpuestoP"), t.impuesto);
            x.attribute(QStringLiteral("TipoFactorP"), t.tipoFactor);
            opt(x, QStringLiteral("TasaOCuotaP"), t.tasaOCuota, kSeisDecimales);
            opt(x, QStringLiteral("ImporteP"), t.importe, kSeisDecimales);
        }
    }
}

void pago(Element &pagos, const Pago20 &p)
{
    Element &e = pagos.child(QStringLiteral("pago20:Pago"));
    e.attribute(QStringLiteral("FechaPago"), p.fechaPago);
    e.attribute(QStringLiteral("FormaDePagoP"), p.formaDePagoP);
    e.attribute(QStringLiteral("MonedaP"), p.monedaP);
    opt(e, QStringLiteral("TipoCambioP"), p.tipoCambioP);
    e.attribute(QStringLiteral("Monto"), p.monto.format(kDosDecimales));
    opt(e, QStringLiteral("NumOperacion"), p.numOperacion);
    opt(e, QStringLiteral("RfcEmisorCtaOrd"), p.rfcEmisorCtaOrd);
    opt(e, QStringLiteral("NomBancoOrdExt"), p.nomBancoOrdExt);
    opt(e, QStringLiteral("CtaOrdenante"), p.ctaOrdenante);
    opt(e, QStringLiteral("RfcEmisorCtaBen"), p.rfcEmisorCtaBen);
    opt(e, QStringLiteral("CtaBeneficiario"), p.ctaBeneficiario);
    if (p.tipoCadPago && p.certPago && p.cadPago && p.selloPago) {
        e.attribute(QStringLiteral("TipoCadPago"), *p.tipoCadPago);
        e.attribute(QStringLiteral("CertPago"), *p.certPago);
        e.attribute(QStringLiteral("CadPago"), *p.cadPago);
        e.attribute(QStringLiteral("SelloPago"), *p.selloPago);
    }
    for (const auto &d : p.doctos)
        documento(e, d);
    if (p.impuestosP)
        impuestosPago(e, *p.impuestosP);
}

} // namespace

Element NodoPagos20(const Pagos20 &p)
{
    Element e(QStringLiteral("pago20:Pagos"));
    e.attribute(QStringLiteral("Version"), p.version);
    if (p.totales)
        totales(e, *p.totales);
    for (const auto &x : p.pagos)
        pago(e, x);
    return e;
}

Element NodoComprobantePago20(const ComprobantePago20 &p)
{
    Element raiz = NodoComprobante40(p.comprobante);
    // The Pagos 2.0 namespace goes with the root's own, before the schema locations.
    qsizetype ubicacion = 0;
    while (ubicacion < raiz.attributes.size() &&
           raiz.attributes.at(ubicacion).name != QLatin1String("xsi:schemaLocation"))
        ++ubicacion;
    raiz.attributes.insert(ubicacion, {QStringLiteral("xmlns:pago20"), ns::kPagos20});
    if (ubicacion + 1 < raiz.attributes.size())
        raiz.attributes[ubicacion + 1].value +=
            QLatin1Char(' ') + ns::kPagos20 + QLatin1Char(' ') + ns::kPagos20Xsd;

    for (auto &h : raiz.children) {
        if (h.name != QLatin1String("cfdi:Conceptos"))
            continue;
        h.child(QStringLiteral("cfdi:Concepto"))
            .attribute(QStringLiteral("ClaveProdServ"), conceptoPago::kClaveProdServ)
            .attribute(QStringLiteral("Cantidad"), conceptoPago::kCantidad)
            .attribute(QStringLiteral("ClaveUnidad"), conceptoPago::kClaveUnidad)
            .attribute(QStringLiteral("Descripcion"), conceptoPago::kDescripcion)
            .attribute(QStringLiteral("ValorUnitario"), conceptoPago::kValorUnitario)
            .attribute(QStringLiteral("Importe"), conceptoPago::kImporte)
            .attribute(QStringLiteral("ObjetoImp"), conceptoPago::kObjetoImp);
    }
    if (p.pagos) {
        Element *complemento = nullptr;
        for (auto &h : raiz.children)
            if (h.name == QLatin1String("cfdi:Complemento"))
                complemento = &h;
        if (!complemento)
            complemento = &raiz.child(QStringLiteral("cfdi:Complemento"));
        complemento->children.insert(complemento->children.begin(), NodoPagos20(*p.pagos));
    }
    return raiz;
}

} // namespace cfdi
