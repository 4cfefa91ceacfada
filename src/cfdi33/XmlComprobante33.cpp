/*
 * Builds in memory the element trees of the two kinds of CFDI 3.3 document, the ordinary receipt
 * and the payment receipt with Pagos 1.0; nothing is read or written here. Both builders start
 * from the same bare root, add namespaces and attributes, and then append the child nodes through
 * shared helpers. Seal, certificate and certificate number are copied from the Comprobante as it
 * stands, so they must be set before a builder is called. The nodes shared with other CFDI
 * versions come from nodos, and what 3.3 lacks is left out or taken away here.
 */
#include "cfdi33/Comprobante33.h"

#include "cfdi/Formato40.h"
#include "cfdi/NodosCfdi.h"
#include "cfdi/Pagos20.h"
#include "cfdi/XmlComprobante40.h"

namespace cfdi {

namespace {

using platform::xml::Element;

const QString kImplocal = QStringLiteral("http://www.sat.gob.mx/implocal");
const QString kImplocalXsd = QStringLiteral("http://www.sat.gob.mx/sitio_internet/cfd/implocal/implocal.xsd");

using nodos::opt;

// Declares xsi as well as cfdi because both builders add an xsi:schemaLocation to this root, which
// would be an unbound prefix without it.
Element raiz33()
{
    Element raiz(QStringLiteral("cfdi:Comprobante"));
    raiz.attribute(QStringLiteral("xmlns:cfdi"), ns::kCfdi33);
    raiz.attribute(QStringLiteral("xmlns:xsi"), ns::kXsi);
    return raiz;
}

void relacionados(Element &raiz, const Comprobante &c)
{
    // Each relation type gets a CfdiRelacionados node of its own holding its UUIDs: two types with
    // three and one UUIDs give two nodes with three and one children. Without relations no node is
    // added.
    for (const auto &r : c.relacionados) {
        Element &e = raiz.child(QStringLiteral("cfdi:CfdiRelacionados"));
        e.attribute(QStringLiteral("TipoRelacion"), r.tipoRelacion);
        for (const auto &u : r.uuids)
            e.child(QStringLiteral("cfdi:CfdiRelacionado")).attribute(QStringLiteral("UUID"), u);
    }
}

// A payment receipt's root carries no payment form or terms, discount or exchange rate, and its
// amounts are whole numbers.
enum class Raiz33 { Documento, Pago };

// The root's attributes, in the schema's order.
void atributos33(Element &raiz, const Comprobante &c, Raiz33 tipo)
{
    const bool documento = tipo == Raiz33::Documento;
    // The mask "0" replaces the document's own for a payment receipt, so SubTotal and Total carry
    // no decimals whatever mascaraImporte says.
    const QString mascara = documento ? c.mascaraImporte : QStringLiteral("0");
    raiz.attribute(QStringLiteral("Version"), kVersion33);
    opt(raiz, QStringLiteral("Serie"), c.serie);
    raiz.attribute(QStringLiteral("Folio"), c.folio);
    raiz.attribute(QStringLiteral("Fecha"), c.fecha);
    raiz.attribute(QStringLiteral("Sello"), c.sello);
    if (documento)
        opt(raiz, QStringLiteral("FormaPago"), c.formaPago);
    raiz.attribute(QStringLiteral("NoCertificado"), c.noCertificado);
    raiz.attribute(QStringLiteral("Certificado"), c.certificado);
    if (documento)
        opt(raiz, QStringLiteral("CondicionesDePago"), c.condicionesDePago);
    raiz.attribute(QStringLiteral("SubTotal"), c.subTotal.format(mascara));
    // Presence decides, not the amount: a discount of zero that is present is still written, and
    // an absent one leaves the attribute out.
    if (documento && c.descuento)
        raiz.attribute(QStringLiteral("Descuento"), c.descuento->format(mascara));
    raiz.attribute(QStringLiteral("Moneda"), c.moneda);
    // The rate has a fixed mask with six decimals, independent of the one for amounts: 20.5 is
    // written as 20.500000.
    if (documento && c.tipoCambio)
        raiz.attribute(QStringLiteral("TipoCambio"), c.tipoCambio->format(QStringLiteral("######0.000000")));
    raiz.attribute(QStringLiteral("Total"), c.total.format(mascara));
    raiz.attribute(QStringLiteral("TipoDeComprobante"), c.tipoDeComprobante);
    opt(raiz, QStringLiteral("MetodoPago"), c.metodoPago);
    raiz.attribute(QStringLiteral("LugarExpedicion"), c.lugarExpedicion);
    opt(raiz, QStringLiteral("Confirmacion"), c.confirmacion);
}

void emisor(Element &raiz, const Comprobante &c)
{
    raiz.child(QStringLiteral("cfdi:Emisor"))
        .attribute(QStringLiteral("Rfc"), c.emisor.rfc)
        .attribute(QStringLiteral("Nombre"), c.emisor.nombre)
        .attribute(QStringLiteral("RegimenFiscal"), c.emisor.regimenFiscal);
}

// With nombreSiempre the Nombre attribute is set even when the name is empty, as the payment
// receipt asks; otherwise an empty name leaves it out.
void receptor(Element &raiz, const Comprobante &c, bool nombreSiempre)
{
    Element &r = raiz.child(QStringLiteral("cfdi:Receptor"));
    r.attribute(QStringLiteral("Rfc"), c.receptor.rfc);
    if (nombreSiempre || !c.receptor.nombre.isEmpty())
        r.attribute(QStringLiteral("Nombre"), c.receptor.nombre);
    opt(r, QStringLiteral("ResidenciaFiscal"), c.receptor.residenciaFiscal);
    opt(r, QStringLiteral("NumRegIdTrib"), c.receptor.numRegIdTrib);
    r.attribute(QStringLiteral("UsoCFDI"), c.receptor.usoCFDI);
}

// The tax summary of 3.3: no Base in the transfers.
void impuestos(Element &raiz, const Comprobante &c)
{
    // The shared builder makes the nodes and calls back for the attributes of each transfer. The
    // lambda holds c by reference for its amount mask, and a transfer without rate or amount gets
    // a default Decimal instead of losing the attribute.
    nodos::impuestos(raiz, c, [&c](Element &x, const TrasladoResumen &t) {
        x.attribute(QStringLiteral("Impuesto"), t.impuesto)
            .attribute(QStringLiteral("TipoFactor"), t.tipoFactor)
            .attribute(QStringLiteral("TasaOCuota"), formato::tasa(t.tasaOCuota.value_or(Decimal())))
            .attribute(QStringLiteral("Importe"), t.importe.value_or(Decimal()).format(c.mascaraImporte));
    });
}

} // namespace

Element NodoComprobante33(const Comprobante &c, Complementos33 forma)
{
    Element raiz = raiz33();
    // schemaLocation is a blank-separated list of pairs, namespace then schema file. A pair must
    // be added whole, so local taxes turn two entries into four.
    QString ubicacion = ns::kCfdi33 + QLatin1Char(' ') + ns::kCfdi33Xsd;
    // The local-taxes node declares no namespace of its own: the root does.
    if (c.impuestosLocales) {
        raiz.attribute(QStringLiteral("xmlns:implocal"), kImplocal);
        ubicacion += QLatin1Char(' ') + kImplocal + QLatin1Char(' ') + kImplocalXsd;
    }
    raiz.attribute(QStringLiteral("xsi:schemaLocation"), ubicacion);
    atributos33(raiz, c, Raiz33::Documento);

    // The schema defines the root's children as a sequence, so these calls must keep their order:
    // relations, issuer, receiver, concepts, taxes, complement.
    relacionados(raiz, c);
    emisor(raiz, c);
    receptor(raiz, c, false);
    Element &conceptos = raiz.child(QStringLiteral("cfdi:Conceptos"));
    for (const auto &con : c.conceptos) {
        // The shared builder must leave its node last in conceptos, because the next statement
        // reaches it through back() to strip the attribute.
        nodos::concepto(conceptos, con);
        // CFDI 3.3 has no object of tax.
        conceptos.children.back().attributes.removeIf(
            [](const auto &a) { return a.name == QLatin1String("ObjetoImp"); });
    }
    impuestos(raiz, c);

    // The complements arrive gathered under one node, or as nothing when the document has none,
    // and then no cfdi:Complemento is written. Their elements are moved into the tree, so comp
    // must not be used after this block.
    if (auto comp = nodos::complemento(c)) {
        if (forma == Complementos33::UnNodo) {
            raiz.append(std::move(*comp));
        } else {
            // Each complement is taken out of the common node and wrapped separately: two
            // complements give two cfdi:Complemento nodes with one child each.
            for (auto &h : comp->children)
                raiz.child(QStringLiteral("cfdi:Complemento")).append(std::move(h));
        }
    }
    return raiz;
}

// Takes the root data, relations, issuer and receiver from the inner Comprobante, and the payment
// from p.pagos. It adds no tax summary, and the pago10 namespace is declared on the root even when
// there is no payment to write.
Element NodoComprobantePago33(const ComprobantePago33 &p)
{
    const Comprobante &c = p.comprobante;
    Element raiz = raiz33();
    raiz.attribute(QStringLiteral("xmlns:pago10"), ns::kPagos10);
    raiz.attribute(QStringLiteral("xsi:schemaLocation"), ns::kCfdi33 + QLatin1Char(' ') + ns::kCfdi33Xsd +
                                                             QLatin1Char(' ') + ns::kPagos10 +
                                                             QLatin1Char(' ') + ns::kPagos10Xsd);
    atributos33(raiz, c, Raiz33::Pago);

    relacionados(raiz, c);
    emisor(raiz, c);
    receptor(raiz, c, true);
    // A payment receipt has exactly one concept, made of fixed constants; c.conceptos is not
    // looked at.
    raiz.child(QStringLiteral("cfdi:Conceptos"))
        .child(QStringLiteral("cfdi:Concepto"))
        .attribute(QStringLiteral("ClaveProdServ"), conceptoPago::kClaveProdServ)
        .attribute(QStringLiteral("Cantidad"), conceptoPago::kCantidad)
        .attribute(QStringLiteral("ClaveUnidad"), conceptoPago::kClaveUnidad)
        .attribute(QStringLiteral("Descripcion"), conceptoPago::kDescripcion)
        .attribute(QStringLiteral("ValorUnitario"), conceptoPago::kValorUnitario)
        .attribute(QStringLiteral("Importe"), conceptoPago::kImporte);

    // Without payment data the receipt ends after its concept and has no complement.
    if (p.pagos) {
        Element &pagos = raiz.child(QStringLiteral("cfdi:Complemento")).child(QStringLiteral("pago10:Pagos"));
        pagos.attribute(QStringLiteral("Version"), p.pagos->version);
        const Pago10 &x = p.pagos->pago;
        Element &pago = pagos.child(QStringLiteral("pago10:Pago"));
        pago.attribute(QStringLiteral("FechaPago"), x.fechaPago);
        pago.attribute(QStringLiteral("FormaDePagoP"), x.formaDePagoP);
        pago.attribute(QStringLiteral("MonedaP"), x.monedaP);
        opt(pago, QStringLiteral("TipoCambioP"), x.tipoCambioP);
        pago.attribute(QStringLiteral("Monto"), x.monto);
        opt(pago, QStringLiteral("NumOperacion"), x.numOperacion);
        opt(pago, QStringLiteral("RfcEmisorCtaOrd"), x.rfcEmisorCtaOrd);
        opt(pago, QStringLiteral("NomBancoOrdExt"), x.nomBancoOrdExt);
        opt(pago, QStringLiteral("CtaOrdenante"), x.ctaOrdenante);
        opt(pago, QStringLiteral("RfcEmisorCtaBen"), x.rfcEmisorCtaBen);
        opt(pago, QStringLiteral("CtaBeneficiario"), x.ctaBeneficiario);
        // The four attributes of the payment string go together or not at all: with three of them
        // present, none is written.
        if (x.tipoCadPago && x.certPago && x.cadPago && x.selloPago) {
            pago.attribute(QStringLiteral("TipoCadPago"), *x.tipoCadPago);
            pago.attribute(QStringLiteral("CertPago"), *x.certPago);
            pago.attribute(QStringLiteral("CadPago"), *x.cadPago);
            pago.attribute(QStringLiteral("SelloPago"), *x.selloPago);
        }
        // One node for each document the payment settles, in the order of the list; the amounts
        // are passed on as they were read, with no mask applied here.
        for (const auto &d : x.doctos) {
            Element &e = pago.child(QStringLiteral("pago10:DoctoRelacionado"));
            e.attribute(QStringLiteral("IdDocumento"), d.idDocumento);
            opt(e, QStringLiteral("Serie"), d.serie);
            e.attribute(QStringLiteral("Folio"), d.folio);
            e.attribute(QStringLiteral("MonedaDR"), d.monedaDR);
            opt(e, QStringLiteral("TipoCambioDR"), d.tipoCambioDR);
            e.attribute(QStringLiteral("MetodoDePagoDR"), d.metodoDePagoDR);
            opt(e, QStringLiteral("NumParcialidad"), d.numParcialidad);
            opt(e, QStringLiteral("ImpSaldoAnt"), d.impSaldoAnt);
            opt(e, QStringLiteral("ImpPagado"), d.impPagado);
            opt(e, QStringLiteral("ImpSaldoInsoluto"), d.impSaldoInsoluto);
        }
    }
    return raiz;
}

} // namespace cfdi
