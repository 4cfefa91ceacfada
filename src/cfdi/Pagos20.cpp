/*
 * Builds the payments complement as a tree of elements, joins it and its fixed concept to the tree
 * that NodoComprobante40 makes, and derives the original string from the same payment nodes. The
 * order in which the writers add attributes and children is therefore also the order of the values
 * in the string, and moving one changes both. Totals that the document lacks are computed from its
 * payments. The writers do not call ValidaPagos20, so a caller that must refuse a faulty document
 * runs it first. comoFueSellado rebuilds the string under earlier rules to find the one that
 * matches a given text.
 */
#include "cfdi/Pagos20.h"
#include "cfdi/NodosCfdi.h"

#include "cfdi/CadenaOriginal40.h"
#include "cfdi/Formato40.h"
#include "cfdi/ResuelveValores.h"
#include "cfdi/XmlComprobante40.h"
#include "platform/text/Base64.h"

#include <QRegularExpression>

namespace cfdi {

using platform::xml::Element;

namespace {

const QString kDosDecimales = QStringLiteral("0.00");
const QString kSeisDecimales = QStringLiteral("0.000000");

using nodos::opt;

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

// Writes a related document under its payment. Its amounts take the decimals of the document's own
// currency, while its taxes go out with six decimals whatever the currency.
void documento(Element &pago, const DoctoRelacionado &d, const QString &monedaP)
{
    Element &e = pago.child(QStringLiteral("pago20:DoctoRelacionado"));
    e.attribute(QStringLiteral("IdDocumento"), d.idDocumento);
    opt(e, QStringLiteral("Serie"), d.serie);
    opt(e, QStringLiteral("Folio"), d.folio);
    e.attribute(QStringLiteral("MonedaDR"), d.monedaDR);
    // In the payment's own currency the rate is the bare text 1, whatever is stored. Otherwise a
    // stored "19.5" becomes 19.500000. The raw text is the fallback for a rate that
    // formatoEquivalencia rejects, which ValidaPagos20 reports as an error.
    e.attribute(QStringLiteral("EquivalenciaDR"),
                d.monedaDR == monedaP ? QStringLiteral("1")
                                      : formatoEquivalencia(d.equivalenciaDR).value_or(d.equivalenciaDR));
    e.attribute(QStringLiteral("NumParcialidad"), d.numParcialidad);
    const QString importe = formato::mascaraImporte(d.decimalesDR);
    e.attribute(QStringLiteral("ImpSaldoAnt"), d.impSaldoAnt.format(importe));
    e.attribute(QStringLiteral("ImpPagado"), d.impPagado.format(importe));
    e.attribute(QStringLiteral("ImpSaldoInsoluto"), d.impSaldoInsoluto.format(importe));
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
    // Leaves before child() adds the node, so that two empty lists do not produce an empty
    // ImpuestosP.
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
    if (p.tipoCambioP)
        e.attribute(QStringLiteral("TipoCambioP"), p.monedaP == QLatin1String("MXN")
                                                       ? QStringLiteral("1")
                                                       : formato::tipoCambio(*p.tipoCambioP));
    e.attribute(QStringLiteral("Monto"), p.monto.format(formato::mascaraImporte(p.decimalesP)));
    opt(e, QStringLiteral("NumOperacion"), p.numOperacion);
    opt(e, QStringLiteral("RfcEmisorCtaOrd"), p.rfcEmisorCtaOrd);
    opt(e, QStringLiteral("NomBancoOrdExt"), p.nomBancoOrdExt);
    opt(e, QStringLiteral("CtaOrdenante"), p.ctaOrdenante);
    opt(e, QStringLiteral("RfcEmisorCtaBen"), p.rfcEmisorCtaBen);
    opt(e, QStringLiteral("CtaBeneficiario"), p.ctaBeneficiario);
    // The four values go together: if one is missing none is written. The check also makes the
    // dereferences below valid.
    if (p.tipoCadPago && p.certPago && p.cadPago && p.selloPago) {
        e.attribute(QStringLiteral("TipoCadPago"), *p.tipoCadPago);
        e.attribute(QStringLiteral("CertPago"), *p.certPago);
        e.attribute(QStringLiteral("CadPago"), *p.cadPago);
        e.attribute(QStringLiteral("SelloPago"), *p.selloPago);
    }
    for (const auto &d : p.doctos)
        documento(e, d, p.monedaP);
    if (p.impuestosP)
        impuestosPago(e, *p.impuestosP);
}

// The values of a node and its children in the order the writer puts them, which for Pagos 2.0
// is the order of the published transformation.
void camposCadenaPagos(QString &s, const Element &e)
{
    // Namespace declarations and schema attributes are skipped because they are not part of the
    // string. A node with X="1" and a child with Y="2" gives |1|2, and an optional attribute that
    // was not written leaves no gap, not even a pipe.
    for (const auto &a : e.attributes)
        if (!a.name.startsWith(QLatin1String("xmlns")) && !a.name.startsWith(QLatin1String("xsi:")))
            s += QLatin1Char('|') + formato::normalizaEspacios(a.value);
    for (const auto &h : e.children)
        camposCadenaPagos(s, h);
}

} // namespace

// Adds up the payments in pesos and rounds the sums once all of them are in. A payment of 100 at a
// rate of 19.5 adds 1950 to the total amount, and its taxes are multiplied by the same 19.5.
TotalesPagos20 calculaTotalesPagos20(const QList<Pago20> &pagos)
{
    Decimal monto, retIva, retIsr, retIeps, base16, iva16, base8, iva8, base0, iva0, baseExento;
    const Decimal tasa16 = Decimal::parse(QStringLiteral("0.16")).value();
    const Decimal tasa8 = Decimal::parse(QStringLiteral("0.08")).value();
    for (const auto &p : pagos) {
        // Amounts in another currency count in pesos at the payment's rate.
        const Decimal tc =
            p.monedaP == QLatin1String("MXN") ? Decimal(1) : p.tipoCambioP.value_or(Decimal(1));
        monto += p.monto.multiply(tc);
        // The amount has been counted by now, so a payment without taxes still enters the total.
        if (!p.impuestosP)
            continue;
        for (const auto &r : p.impuestosP->retenciones) {
            const QString i = formato::codigoImpuesto(r.impuesto);
            Decimal *destino = i == QLatin1String("001")   ? &retIsr
                               : i == QLatin1String("002") ? &retIva
                               : i == QLatin1String("003") ? &retIeps
                                                           : nullptr;
            if (destino)
                *destino += r.importe.multiply(tc);
        }
        for (const auto &t : p.impuestosP->traslados) {
            if (formato::codigoImpuesto(t.impuesto) != QLatin1String("002"))
                continue;
            // Exempt transfers must be taken out before the rates are compared: their missing rate
            // would read as 0 below and their base would land in the zero-rate total.
            if (t.tipoFactor == QLatin1String("Exento")) {
                baseExento += t.base.multiply(tc);
                continue;
            }
            const Decimal tasa = t.tasaOCuota.value_or(Decimal());
            const Decimal importe = t.importe.value_or(Decimal()).multiply(tc);
            // A rate other than 0.16, 0.08 or 0 matches no branch and adds to no tax total, though
            // the payment's amount has been counted.
            if (tasa == tasa16) {
                base16 += t.base.multiply(tc);
                iva16 += importe;
            } else if (tasa == tasa8) {
                base8 += t.base.multiply(tc);
                iva8 += importe;
            } else if (tasa.isZero()) {
                base0 += t.base.multiply(tc);
                iva0 += importe;
            }
        }
    }
    // The authority's published rounding rule for these totals rounds half away from zero
    // (2310.285 becomes 2310.29), not to the even cent.
    const auto siHay = [](const Decimal &d) {
        // Rounds before looking at the sign, so 0.004 becomes 0.00 and the total is left unset,
        // whereas 0.005 becomes 0.01 and is kept.
        const Decimal r = d.round(2, platform::Rounding::HalfAwayFromZero);
        return r.sign() > 0 ? OptDecimal(r) : OptDecimal();
    };
    TotalesPagos20 t;
    t.totalRetencionesIVA = siHay(retIva);
    t.totalRetencionesISR = siHay(retIsr);
    t.totalRetencionesIEPS = siHay(retIeps);
    t.totalTrasladosBaseIVA16 = siHay(base16);
    t.totalTrasladosImpuestoIVA16 = siHay(iva16);
    t.totalTrasladosBaseIVA8 = siHay(base8);
    t.totalTrasladosImpuestoIVA8 = siHay(iva8);
    t.totalTrasladosBaseIVA0 = siHay(base0);
    // Tax at the zero rate normally adds up to 0, which siHay would turn into nothing, so its
    // presence is tied to the base instead. A base of 500 gives a base of 500.00 and a tax of
    // 0.00.
    if (t.totalTrasladosBaseIVA0)
        t.totalTrasladosImpuestoIVA0 = iva0.round(2);
    t.totalTrasladosBaseIVAExento = siHay(baseExento);
    t.montoTotalPagos = monto.round(2);
    return t;
}

// Brings a rate held as text to between six and ten decimals, rounding half up on the digits
// themselves, with no conversion to a number. Gives nothing for text that is not a plain positive
// number.
std::optional<QString> formatoEquivalencia(const QString &texto)
{
    // Lets through "+5", "5." and ".5" with blanks around them, but not a minus sign, a thousands
    // comma or an exponent. Blank text and a lone point match as well, hence the test for at least
    // one digit below.
    static const QRegularExpression numero(QStringLiteral("^\\s*\\+?([0-9]*)(?:\\.([0-9]*))?\\s*$"));
    const auto m = numero.match(texto);
    if (!m.hasMatch() || (m.captured(1).isEmpty() && m.captured(2).isEmpty()))
        return std::nullopt;
    constexpr int kDecimales = 10;
    QString fraccion = m.captured(2);
    // The eleventh decimal decides the rounding and has to be read before the fraction is cut to
    // ten.
    const bool sube = fraccion.size() > kDecimales && fraccion.at(kDecimales) >= u'5';
    fraccion = fraccion.left(kDecimales).leftJustified(kDecimales, u'0');
    QString digitos = m.captured(1) + fraccion;
    if (sube) {
        // Carries one up through the trailing nines. For "0.99999999995" the digits 09999999999
        // become 10000000000, which ends as 1.000000. When all the digits are nines, as with
        // ".99999999995", the loop runs off the left end and a new leading 1 is added.
        qsizetype i = digitos.size() - 1;
        while (i >= 0 && digitos.at(i) == u'9')
            digitos[i--] = u'0';
        if (i < 0)
            digitos.prepend(u'1');
        else
            digitos[i] = QChar(digitos.at(i).unicode() + 1);
    }
    // Splits from the right, because the carry may have made the integer part one digit longer.
    QString entero = digitos.left(digitos.size() - kDecimales);
    while (entero.size() > 1 && entero.startsWith(u'0'))
        entero.remove(0, 1);
    if (entero.isEmpty())
        entero = QStringLiteral("0");
    fraccion = digitos.right(kDecimales);
    // Trailing zeros go only down to six decimals: 0.0512345678 keeps its ten, while 19.5 ends as
    // 19.500000.
    while (fraccion.size() > 6 && fraccion.endsWith(u'0'))
        fraccion.chop(1);
    // Tested after rounding, so a rate too small for ten decimals, such as 0.00000000001, counts
    // as zero and is rejected.
    if (entero == QLatin1String("0") && fraccion.count(u'0') == fraccion.size())
        return std::nullopt;
    return entero + QLatin1Char('.') + fraccion;
}

// Stops at the first problem, going through the payments and their documents in order, so a
// document with several faults shows them one at a time.
platform::Status ValidaPagos20(const Pagos20 &p)
{
    for (const auto &pago : p.pagos)
        for (const auto &d : pago.doctos) {
            const QString documento =
                QStringLiteral("%1%2 (%3)")
                    .arg(d.serie.value_or(QString()), d.folio.value_or(QString()), d.idDocumento)
                    .trimmed();
            const bool sinImpuestos = !d.impuestosDR || (d.impuestosDR->retenciones.isEmpty() &&
                                                         d.impuestosDR->traslados.isEmpty());
            if (d.objetoImpDR == QLatin1String("02") && sinImpuestos)
                return platform::Error{
                    platform::ErrorKind::Validation,
                    QStringLiteral("cfdi.pagos20.impuestosdr"),
                    QStringLiteral(
                        "El documento relacionado %1 es objeto de impuesto (02) y no tiene impuestos: "
                        "capture sus impuestos o cambie su objeto de impuesto")
                        .arg(documento),
                    {}};
            // With equal currencies the stored rate is not looked at, because documento writes 1
            // in that case.
            if (d.monedaDR != pago.monedaP && !formatoEquivalencia(d.equivalenciaDR))
                return platform::Error{
                    platform::ErrorKind::Validation,
                    QStringLiteral("cfdi.pagos20.equivalencia"),
                    QStringLiteral("El documento relacionado %1 no tiene una equivalencia válida: \"%2\"")
                        .arg(documento, d.equivalenciaDR),
                    {}};
        }
    return {};
}

Element NodoPagos20(const Pagos20 &p)
{
    Element e(QStringLiteral("pago20:Pagos"));
    e.attribute(QStringLiteral("Version"), p.version);
    // Totals that come with the document are written as they are, without comparing them with the
    // payments; they are computed only when absent.
    totales(e, p.totales ? *p.totales : calculaTotalesPagos20(p.pagos));
    for (const auto &x : p.pagos)
        pago(e, x);
    return e;
}

Element NodoComprobantePago20(const ComprobantePago20 &p)
{
    Element raiz = NodoComprobante40(p.comprobante);
    // The Pagos 2.0 namespace goes with the root's own, before the schema locations.
    qsizetype ubicacion = 0;
    // Stops at the schema location, or at the end when the root has none; in that case the
    // declaration is appended last and the test below skips the location text.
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
        // The values and their order must stay the same as in GeneraCadena40Pagos20, which lists
        // them again for the string.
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
        // The complement node is reused if the root already has one, so that a second is not
        // added, and the payments go in ahead of what it holds.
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

QString GeneraCadena40Pagos20(const ComprobantePago20 &p)
{
    // The fixed concept goes in with the very texts its node carries.
    QString cadena = GeneraCadena40(p.comprobante);
    // Removes the closing || so that the concept and the payments can follow the last field; it is
    // put back on return. This relies on GeneraCadena40 ending its text that way.
    cadena.chop(2);
    namespace k = conceptoPago;
    for (const QString &v : {k::kClaveProdServ, k::kCantidad, k::kClaveUnidad, k::kDescripcion,
                             k::kValorUnitario, k::kImporte, k::kObjetoImp})
        cadena += QLatin1Char('|') + v;
    if (p.pagos)
        camposCadenaPagos(cadena, NodoPagos20(*p.pagos));
    return cadena + QStringLiteral("||");
}

// Finds the writing rule under which a given string was made and returns the document as changed
// by that rule, or nothing if no rule yields exactly the same text.
std::optional<ComprobantePago20> comoFueSellado(const ComprobantePago20 &p, const QString &cadena)
{
    using Regla = void (*)(ComprobantePago20 &);
    // Each earlier rule keeps the later changes' earlier forms too.
    static constexpr auto usoSinEfectos = [](ComprobantePago20 &c) {
        Receptor &r = c.comprobante.receptor;
        if (r.rfc == kRfcPublicoGeneral && r.nombre == kNombrePublicoGeneral)
            r.usoCFDI = QStringLiteral("S01");
    };
    // Tried in this order, the unchanged document first. usoSinEfectos is static, which lets the
    // last lambda call it without a capture and still convert to a plain function pointer.
    const Regla reglas[] = {
        [](ComprobantePago20 &) {},
        usoSinEfectos,
        [](ComprobantePago20 &c) {
            usoSinEfectos(c);
            if (c.pagos)
                for (auto &pago : c.pagos->pagos)
                    if (pago.certPago)
                        pago.certPago = platform::text::TextoABase64(*pago.certPago);
        },
    };
    for (const Regla regla : reglas) {
        // A fresh copy each time keeps the changes of one rule from reaching the next.
        ComprobantePago20 escrito = p;
        regla(escrito);
        if (GeneraCadena40Pagos20(escrito) == cadena)
            return escrito;
    }
    return std::nullopt;
}

} // namespace cfdi
