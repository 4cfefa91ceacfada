/*
 * Turns a filled Comprobante into the XML tree of a CFDI 4.0 document and then into bytes. The
 * root builder writes its own attributes and then adds the children one after another, through
 * helpers that each receive a parent element and append their node to it. The functions in `nodos`
 * are the shared pieces, some of them forwarding to the local helpers. Values are formatted and
 * written as they come: no total is added up and no seal is computed here. The order of the calls
 * that add children is the order of the nodes in the document, which the schema fixes.
 */
#include "cfdi/XmlComprobante40.h"

#include "cfdi/Formato40.h"
#include "cfdi/NodosCfdi.h"

namespace cfdi {

namespace {

using platform::xml::Element;

// These constants go in pairs, a namespace and the address of its schema file. xsi:schemaLocation
// expects them in that order with a blank between, so a pair must be changed together.
const QString kImplocal = QStringLiteral("http://www.sat.gob.mx/implocal");
const QString kImplocalXsd = QStringLiteral("http://www.sat.gob.mx/sitio_internet/cfd/implocal/implocal.xsd");
const QString kCartaPorte20 = QStringLiteral("http://www.sat.gob.mx/CartaPorte20");
const QString kCartaPorte20Xsd =
    QStringLiteral("http://www.sat.gob.mx/sitio_internet/cfd/CartaPorte/CartaPorte20.xsd");
const QString kIne = QStringLiteral("http://www.sat.gob.mx/ine");
const QString kIneXsd = QStringLiteral("http://www.sat.gob.mx/sitio_internet/cfd/ine/ine11.xsd");
const QString kCce11 = QStringLiteral("http://www.sat.gob.mx/ComercioExterior11");
const QString kCce11Xsd =
    QStringLiteral("http://www.sat.gob.mx/sitio_internet/cfd/ComercioExterior11/ComercioExterior11.xsd");
// The foreign trade complement has two pairs, this one and the one above; comercioExterior picks
// one by the version of the data.
const QString kCce20 = QStringLiteral("http://www.sat.gob.mx/ComercioExterior20");
const QString kCce20Xsd =
    QStringLiteral("http://www.sat.gob.mx/sitio_internet/cfd/ComercioExterior20/ComercioExterior20.xsd");
const QString kNotarios = QStringLiteral("http://www.sat.gob.mx/notariospublicos");
const QString kNotariosXsd =
    QStringLiteral("http://www.sat.gob.mx/sitio_internet/cfd/notariospublicos/notariospublicos.xsd");
// The namespace ends in "servicioparcialconstruccion" while the prefix used on the nodes is the
// shorter "servicioparcial"; the two are tied together only by the call to declara.
const QString kSpc = QStringLiteral("http://www.sat.gob.mx/servicioparcialconstruccion");
const QString kSpcXsd = QStringLiteral(
    "http://www.sat.gob.mx/sitio_internet/cfd/servicioparcialconstruccion/servicioparcialconstruccion.xsd");
const QString kIedu = QStringLiteral("http://www.sat.gob.mx/iedu");
const QString kIeduXsd = QStringLiteral("http://www.sat.gob.mx/sitio_internet/cfd/iedu/iedu.xsd");

using nodos::opt;

// A complement's own namespace and schema location, declared on its element.
void declara(Element &e, const QString &prefijo, const QString &uri, const QString &xsd)
{
    // The `xsi` prefix used on the next line is not declared here: it comes from the root, so a
    // node built with this helper must end up under an element that declares it.
    e.attribute(QStringLiteral("xmlns:") + prefijo, uri);
    e.attribute(QStringLiteral("xsi:schemaLocation"), uri + QLatin1Char(' ') + xsd);
}

// Appends one row to the parent. Fields written through `opt` or behind a test may be absent; the
// others are passed on without a check, so they must be filled before this point.
void concepto(Element &padre, const Concepto &c)
{
    Element &e = padre.child(QStringLiteral("cfdi:Concepto"));
    e.attribute(QStringLiteral("ClaveProdServ"), c.claveProdServ);
    opt(e, QStringLiteral("NoIdentificacion"), c.noIdentificacion);
    e.attribute(QStringLiteral("Cantidad"), formato::importeConcepto(c.cantidad));
    e.attribute(QStringLiteral("ClaveUnidad"), c.claveUnidad);
    opt(e, QStringLiteral("Unidad"), c.unidad);
    e.attribute(QStringLiteral("Descripcion"), c.descripcion);
    e.attribute(QStringLiteral("ValorUnitario"), formato::importeConcepto(c.valorUnitario));
    e.attribute(QStringLiteral("Importe"), formato::importeConcepto(c.importe));
    // Tested for presence, not for amount: a discount of zero that is set is still written.
    if (c.descuento)
        e.attribute(QStringLiteral("Descuento"), formato::importeConcepto(*c.descuento));
    // This code is written independently of the tax lists below. Nothing here compares the two, so
    // whoever fills the row must keep them in agreement.
    e.attribute(QStringLiteral("ObjetoImp"), c.objetoImp);

    // The tax node is created only when one of the lists has entries, and the same holds for each
    // group inside it, so no empty container is left behind.
    if (!c.traslados.isEmpty() || !c.retenciones.isEmpty()) {
        Element &imp = e.child(QStringLiteral("cfdi:Impuestos"));
        if (!c.traslados.isEmpty()) {
            Element &ts = imp.child(QStringLiteral("cfdi:Traslados"));
            for (const auto &t : c.traslados) {
                Element &x = ts.child(QStringLiteral("cfdi:Traslado"));
                x.attribute(QStringLiteral("Base"), formato::importeConcepto(t.base));
                x.attribute(QStringLiteral("Impuesto"), t.impuesto);
                x.attribute(QStringLiteral("TipoFactor"), t.tipoFactor);
                // Rate and amount are optional for a transferred tax because an exempt one
                // ("Exento") carries neither; a withheld tax below has both every time.
                if (t.tasaOCuota)
                    x.attribute(QStringLiteral("TasaOCuota"), formato::tasa(*t.tasaOCuota));
                if (t.importe)
                    x.attribute(QStringLiteral("Importe"), formato::importeConcepto(*t.importe));
            }
        }
        // In a row the transferred taxes come before the withheld ones. The document's summary
        // uses the opposite order, so the two blocks cannot share one loop as they stand.
        if (!c.retenciones.isEmpty()) {
            Element &rs = imp.child(QStringLiteral("cfdi:Retenciones"));
            for (const auto &r : c.retenciones)
                rs.child(QStringLiteral("cfdi:Retencion"))
                    .attribute(QStringLiteral("Base"), formato::importeConcepto(r.base))
                    .attribute(QStringLiteral("Impuesto"), r.impuesto)
                    .attribute(QStringLiteral("TipoFactor"), r.tipoFactor)
                    .attribute(QStringLiteral("TasaOCuota"), formato::tasa(r.tasaOCuota))
                    .attribute(QStringLiteral("Importe"), formato::importeConcepto(r.importe));
        }
    }
    // Each customs number gets a node of its own. These nodes must stay between the taxes and the
    // property account, as the schema lists them.
    for (const auto &p : c.numerosPedimento)
        e.child(QStringLiteral("cfdi:InformacionAduanera")).attribute(QStringLiteral("NumeroPedimento"), p);
    if (c.cuentaPredial)
        e.child(QStringLiteral("cfdi:CuentaPredial")).attribute(QStringLiteral("Numero"), *c.cuentaPredial);
    // The row's complement container exists only for the school data, so it is created together
    // with its single child and never stays empty.
    if (c.iedu) {
        Element &i =
            e.child(QStringLiteral("cfdi:ComplementoConcepto")).child(QStringLiteral("iedu:instEducativas"));
        // The namespace is declared on this node and not on the root, so each row that carries
        // school data repeats the declaration.
        declara(i, QStringLiteral("iedu"), kIedu, kIeduXsd);
        i.attribute(QStringLiteral("version"), c.iedu->version);
        i.attribute(QStringLiteral("nombreAlumno"), c.iedu->nombreAlumno);
        i.attribute(QStringLiteral("CURP"), c.iedu->curp);
        i.attribute(QStringLiteral("nivelEducativo"), c.iedu->nivelEducativo);
        i.attribute(QStringLiteral("autRVOE"), c.iedu->autRVOE);
        opt(i, QStringLiteral("rfcPago"), c.iedu->rfcPago);
    }
}

// Writes the document's tax summary. The shared builder in `nodos` makes the nodes and totals, and
// this function supplies only what goes on each transferred tax. The lambda holds `c` by
// reference, which is enough because it is used only during the call.
void impuestos(Element &raiz, const Comprobante &c)
{
    nodos::impuestos(raiz, c, [&c](Element &x, const TrasladoResumen &t) {
        // Summary amounts follow the mask of the document, while the rows use
        // formato::importeConcepto, so the same amount may be written with different decimals in
        // the two places.
        x.attribute(QStringLiteral("Base"), t.base.format(c.mascaraImporte));
        x.attribute(QStringLiteral("Impuesto"), t.impuesto);
        x.attribute(QStringLiteral("TipoFactor"), t.tipoFactor);
        if (t.tasaOCuota)
            x.attribute(QStringLiteral("TasaOCuota"), formato::tasa(*t.tasaOCuota));
        if (t.importe)
            x.attribute(QStringLiteral("Importe"), t.importe->format(c.mascaraImporte));
    });
}

// Unlike the other complements built here, this one does not declare its namespace:
// NodoComprobante40 puts the `implocal` prefix on the root whenever local taxes are present. Used
// under another root, that declaration has to be supplied there.
void impuestosLocales(Element &comp, const ImpuestosLocales &l)
{
    Element &e = comp.child(QStringLiteral("implocal:ImpuestosLocales"));
    e.attribute(QStringLiteral("version"), l.version);
    // The totals are taken from the data and not summed from the lists below, so the two must
    // already agree.
    e.attribute(QStringLiteral("TotaldeRetenciones"), formato::importeLocal(l.totalRetenciones));
    e.attribute(QStringLiteral("TotaldeTraslados"), formato::importeLocal(l.totalTraslados));
    for (const auto &r : l.retenciones)
        e.child(QStringLiteral("implocal:RetencionesLocales"))
            .attribute(QStringLiteral("ImpLocRetenido"), r.descripcion)
            .attribute(QStringLiteral("TasadeRetencion"), formato::importeLocal(r.tasa))
            .attribute(QStringLiteral("Importe"), formato::importeLocal(r.importe));
    for (const auto &t : l.traslados)
        e.child(QStringLiteral("implocal:TrasladosLocales"))
            .attribute(QStringLiteral("ImpLocTrasladado"), t.descripcion)
            .attribute(QStringLiteral("TasadeTraslado"), formato::importeLocal(t.tasa))
            .attribute(QStringLiteral("Importe"), formato::importeLocal(t.importe));
}

// Appends the electoral complement, with one node for each entity in the order of the list.
void ine(Element &comp, const Ine &i)
{
    Element &e = comp.child(QStringLiteral("ine:INE"));
    declara(e, QStringLiteral("ine"), kIne, kIneXsd);
    e.attribute(QStringLiteral("Version"), i.version);
    e.attribute(QStringLiteral("TipoProceso"), i.tipoProceso);
    opt(e, QStringLiteral("TipoComite"), i.tipoComite);
    opt(e, QStringLiteral("IdContabilidad"), i.idContabilidad);
    for (const auto &en : i.entidades) {
        Element &x = e.child(QStringLiteral("ine:Entidad"));
        x.attribute(QStringLiteral("ClaveEntidad"), en.claveEntidad);
        opt(x, QStringLiteral("Ambito"), en.ambito);
        // The accounting number of an entity goes in a child node of its own, apart from the
        // optional one on the complement itself; either can be present without the other.
        if (en.idContabilidad)
            x.child(QStringLiteral("ine:Contabilidad"))
                .attribute(QStringLiteral("IdContabilidad"), *en.idContabilidad);
    }
}

// `p` is the prefix without its colon, so the same code writes the address of the issuer, the
// receiver and the addressee in both versions of the complement.
void domicilioCce(Element &padre, const QString &p, const DomicilioCce &d)
{
    Element &e = padre.child(p + QStringLiteral(":Domicilio"));
    e.attribute(QStringLiteral("Calle"), d.calle);
    opt(e, QStringLiteral("NumeroExterior"), d.numeroExterior);
    opt(e, QStringLiteral("NumeroInterior"), d.numeroInterior);
    opt(e, QStringLiteral("Colonia"), d.colonia);
    opt(e, QStringLiteral("Localidad"), d.localidad);
    opt(e, QStringLiteral("Referencia"), d.referencia);
    opt(e, QStringLiteral("Municipio"), d.municipio);
    e.attribute(QStringLiteral("Estado"), d.estado);
    e.attribute(QStringLiteral("Pais"), d.pais);
    e.attribute(QStringLiteral("CodigoPostal"), d.codigoPostal);
}

// Serves versions 1.1 and 2.0 with one body. The version decides the prefix, the namespace pair,
// two attributes that only 1.1 has and the format of the dollar values; the rest is common.
void comercioExterior(Element &comp, const ComercioExterior &ce)
{
    const bool v20 = ce.version20();
    const QString p = v20 ? QStringLiteral("cce20") : QStringLiteral("cce11");
    // Puts the prefix of the chosen version before a node name: "Emisor" becomes "cce20:Emisor" or
    // "cce11:Emisor". A node named without it would belong to no declared namespace of this
    // complement.
    const auto nodo = [&p](const char *nombre) -> QString {
        return p + QLatin1Char(':') + QLatin1String(nombre);
    };
    Element &e = comp.child(nodo("ComercioExterior"));
    declara(e, p, v20 ? kCce20 : kCce11, v20 ? kCce20Xsd : kCce11Xsd);
    e.attribute(QStringLiteral("Version"), ce.version);
    opt(e, QStringLiteral("MotivoTraslado"), ce.motivoTraslado);
    // Version 2.0 dropped this attribute, so it is left out there even if the data holds a value;
    // the same goes for Subdivision below.
    if (!v20)
        e.attribute(QStringLiteral("TipoOperacion"), ce.tipoOperacion);
    opt(e, QStringLiteral("ClaveDePedimento"), ce.claveDePedimento);
    opt(e, QStringLiteral("CertificadoOrigen"), ce.certificadoOrigen);
    opt(e, QStringLiteral("NumCertificadoOrigen"), ce.numCertificadoOrigen);
    opt(e, QStringLiteral("NumeroExportadorConfiable"), ce.numeroExportadorConfiable);
    opt(e, QStringLiteral("Incoterm"), ce.incoterm);
    if (!v20)
        opt(e, QStringLiteral("Subdivision"), ce.subdivision);
    opt(e, QStringLiteral("Observaciones"), ce.observaciones);
    // A rate or total that is absent leaves no attribute, which differs from writing a zero.
    if (ce.tipoCambioUSD)
        e.attribute(QStringLiteral("TipoCambioUSD"), formato::tipoCambioUsd(*ce.tipoCambioUSD));
    if (ce.totalUSD)
        e.attribute(QStringLiteral("TotalUSD"), formato::totalUsd(*ce.totalUSD));

    // The issuer and its address are written every time, while the owner, receiver, addressee and
    // goods depend on the data. Each node is filled before the next sibling is added, so no
    // reference is used after its parent has grown.
    Element &emisor = e.child(nodo("Emisor"));
    opt(emisor, QStringLiteral("Curp"), ce.curpEmisor);
    domicilioCce(emisor, p, ce.domicilioEmisor);
    if (ce.propietario)
        e.child(nodo("Propietario"))
            .attribute(QStringLiteral("NumRegIdTrib"), ce.propietario->numRegIdTrib)
            .attribute(QStringLiteral("ResidenciaFiscal"), ce.propietario->residenciaFiscal);
    // The receiver contributes only an address here; its name and tax data are on the receiver
    // node of the main document.
    if (ce.receptor)
        domicilioCce(e.child(nodo("Receptor")), p, *ce.receptor);
    if (ce.destinatario) {
        Element &d = e.child(nodo("Destinatario"));
        opt(d, QStringLiteral("NumRegIdTrib"), ce.destinatario->numRegIdTrib);
        opt(d, QStringLiteral("Nombre"), ce.destinatario->nombre);
        domicilioCce(d, p, ce.destinatario->domicilio);
    }
    // Presence of the list decides the container and its content decides the children: a list that
    // is present but empty still gives a Mercancias node.
    if (ce.mercancias) {
        Element &ms = e.child(nodo("Mercancias"));
        for (const auto &m : *ce.mercancias) {
            Element &x = ms.child(nodo("Mercancia"));
            x.attribute(QStringLiteral("NoIdentificacion"), m.noIdentificacion);
            opt(x, QStringLiteral("FraccionArancelaria"), m.fraccionArancelaria);
            opt(x, QStringLiteral("CantidadAduana"), m.cantidadAduana);
            opt(x, QStringLiteral("UnidadAduana"), m.unidadAduana);
            x.attribute(QStringLiteral("ValorUnitarioAduana"), m.valorUnitarioAduana);
            // The version is passed along because the format of this amount depends on it.
            x.attribute(QStringLiteral("ValorDolares"), formato::valorDolares(m.valorDolares, v20));
            for (const auto &d : m.descripciones) {
                Element &y = x.child(nodo("DescripcionesEspecificas"));
                y.attribute(QStringLiteral("Marca"), d.marca);
                opt(y, QStringLiteral("Modelo"), d.modelo);
                opt(y, QStringLiteral("SubModelo"), d.subModelo);
                opt(y, QStringLiteral("NumeroSerie"), d.numeroSerie);
            }
        }
    }
}

// Writes one person of a deed on a node the caller has already created, so the same code fits a
// sole party and a co-owner whatever the name of the node.
void persona(Element &e, const PersonaNotario &p, bool conPorcentaje)
{
    e.attribute(QStringLiteral("Nombre"), p.nombre);
    opt(e, QStringLiteral("ApellidoPaterno"), p.apellidoPaterno);
    opt(e, QStringLiteral("ApellidoMaterno"), p.apellidoMaterno);
    e.attribute(QStringLiteral("RFC"), p.rfc);
    opt(e, QStringLiteral("CURP"), p.curp);
    // The share is written only for co-owners, with two decimals: 33.5 becomes 33.50. A sole party
    // has no such attribute.
    if (conPorcentaje)
        e.attribute(QStringLiteral("Porcentaje"), p.porcentaje.format(QStringLiteral("##0.00")));
}

// Writes one side of the deed, sellers or buyers. `quien` names the outer node, `uno` the child
// for a sole party, `lista` the container for co-owners and `deLista` each entry in it, all
// without the prefix. With `copropiedad` set and two sellers, DatosEnajenante holds
// DatosEnajenantesCopSC with two DatosEnajenanteCopSC inside.
void partes(Element &padre, const PartesNotario &p, const QString &quien, const QString &uno,
            const QString &lista, const QString &deLista)
{
    Element &e = padre.child(QStringLiteral("notariospublicos:") + quien);
    e.attribute(QStringLiteral("CoproSocConyugalE"),
                p.copropiedad ? QStringLiteral("Si") : QStringLiteral("No"));
    // Without co-ownership only the first person is written and any others in the list are
    // ignored; with no person the node keeps just its "No" attribute.
    if (!p.copropiedad) {
        if (!p.personas.isEmpty())
            persona(e.child(QStringLiteral("notariospublicos:") + uno), p.personas.first(), false);
        return;
    }
    // Here every person is written with a share. Nothing checks that the shares add up to 100.
    Element &l = e.child(QStringLiteral("notariospublicos:") + lista);
    for (const auto &x : p.personas)
        persona(l.child(QStringLiteral("notariospublicos:") + deLista), x, true);
}

// Appends the notary complement in the schema's order: properties, operation, notary, sellers,
// buyers. Sellers and buyers are optional; the first three nodes are written every time.
void notarios(Element &comp, const NotariosPublicos &n)
{
    Element &e = comp.child(QStringLiteral("notariospublicos:NotariosPublicos"));
    declara(e, QStringLiteral("notariospublicos"), kNotarios, kNotariosXsd);
    e.attribute(QStringLiteral("Version"), n.version);
    // Created before the loop, so it is there even when the list of properties is empty.
    Element &inm = e.child(QStringLiteral("notariospublicos:DescInmuebles"));
    for (const auto &i : n.inmuebles) {
        Element &x = inm.child(QStringLiteral("notariospublicos:DescInmueble"));
        x.attribute(QStringLiteral("TipoInmueble"), i.tipoInmueble);
        x.attribute(QStringLiteral("Calle"), i.calle);
        opt(x, QStringLiteral("NoExterior"), i.noExterior);
        opt(x, QStringLiteral("NoInterior"), i.noInterior);
        opt(x, QStringLiteral("Colonia"), i.colonia);
        opt(x, QStringLiteral("Localidad"), i.localidad);
        opt(x, QStringLiteral("Referencia"), i.referencia);
        x.attribute(QStringLiteral("Municipio"), i.municipio);
        x.attribute(QStringLiteral("Estado"), i.estado);
        x.attribute(QStringLiteral("Pais"), i.pais);
        x.attribute(QStringLiteral("CodigoPostal"), i.codigoPostal);
    }
    // At least two decimals and at most six: 1500 is written as 1500.00 and 1500.125 stays as it
    // is. The three amounts of the operation share this mask and not the document's.
    const QString importe = QStringLiteral("###########0.00####");
    e.child(QStringLiteral("notariospublicos:DatosOperacion"))
        .attribute(QStringLiteral("NumInstrumentoNotarial"), n.numInstrumentoNotarial)
        .attribute(QStringLiteral("FechaInstNotarial"), n.fechaInstNotarial)
        .attribute(QStringLiteral("MontoOperacion"), n.montoOperacion.format(importe))
        .attribute(QStringLiteral("Subtotal"), n.subtotal.format(importe))
        .attribute(QStringLiteral("IVA"), n.iva.format(importe));
    Element &notario = e.child(QStringLiteral("notariospublicos:DatosNotario"));
    notario.attribute(QStringLiteral("CURP"), n.curpNotario);
    notario.attribute(QStringLiteral("NumNotaria"), n.numNotaria);
    notario.attribute(QStringLiteral("EntidadFederativa"), n.entidadFederativa);
    opt(notario, QStringLiteral("Adscripcion"), n.adscripcion);
    // Both sides go through the same helper with their own node names; the four names of a call
    // must belong to the same side.
    if (n.enajenantes)
        partes(e, *n.enajenantes, QStringLiteral("DatosEnajenante"), QStringLiteral("DatosUnEnajenante"),
               QStringLiteral("DatosEnajenantesCopSC"), QStringLiteral("DatosEnajenanteCopSC"));
    if (n.adquirientes)
        partes(e, *n.adquirientes, QStringLiteral("DatosAdquiriente"), QStringLiteral("DatosUnAdquiriente"),
               QStringLiteral("DatosAdquirientesCopSC"), QStringLiteral("DatosAdquirienteCopSC"));
}

// Appends the partial construction services complement: the permit number on the node itself and
// the address of the property on its only child.
void servicioParcial(Element &comp, const ServicioParcialConstruccion &s)
{
    Element &e = comp.child(QStringLiteral("servicioparcial:parcialesconstruccion"));
    declara(e, QStringLiteral("servicioparcial"), kSpc, kSpcXsd);
    e.attribute(QStringLiteral("Version"), s.version);
    e.attribute(QStringLiteral("NumPerLicoAut"), s.numPerLicoAut);
    Element &i = e.child(QStringLiteral("servicioparcial:Inmueble"));
    i.attribute(QStringLiteral("Calle"), s.calle);
    opt(i, QStringLiteral("NoExterior"), s.noExterior);
    opt(i, QStringLiteral("NoInterior"), s.noInterior);
    opt(i, QStringLiteral("Colonia"), s.colonia);
    opt(i, QStringLiteral("Localidad"), s.localidad);
    opt(i, QStringLiteral("Referencia"), s.referencia);
    i.attribute(QStringLiteral("Municipio"), s.municipio);
    i.attribute(QStringLiteral("Estado"), s.estado);
    i.attribute(QStringLiteral("CodigoPostal"), s.codigoPostal);
}

} // namespace

namespace nodos {

// Leaves the attribute out when there is no value, because an attribute with an empty value is not
// the same to the schema as a missing one. Only presence is tested; the content is not looked at.
void opt(Element &e, const QString &nombre, const OptText &v)
{
    if (v)
        e.attribute(nombre, *v);
}

void concepto(Element &conceptos, const Concepto &c)
{
    // The qualification is needed: inside `nodos` the plain name would find this very function and
    // call it without end.
    cfdi::concepto(conceptos, c);
}

// Builds the summary nodes and leaves the attributes of each transferred tax to `traslado`, so
// callers can write different attributes on the same structure. The callback gets a node already
// attached to the tree and is called once for each entry, in list order; it must not be empty when
// there are entries.
void impuestos(Element &raiz, const Comprobante &c,
               const std::function<void(Element &, const TrasladoResumen &)> &traslado)
{
    const auto &i = c.impuestos;
    // With nothing to summarize no node is added, so a document without taxes has no
    // cfdi:Impuestos under its root.
    if (i.vacio())
        return;
    Element &e = raiz.child(QStringLiteral("cfdi:Impuestos"));
    // Each total depends on its own presence and not on the lists, so a total of zero that is set
    // is written even when its list is empty.
    if (i.totalImpuestosRetenidos)
        e.attribute(QStringLiteral("TotalImpuestosRetenidos"),
                    i.totalImpuestosRetenidos->format(c.mascaraImporte));
    if (i.totalImpuestosTrasladados)
        e.attribute(QStringLiteral("TotalImpuestosTrasladados"),
                    i.totalImpuestosTrasladados->format(c.mascaraImporte));
    // Withheld taxes come first in the summary, the reverse of the order inside a row; the schema
    // asks for each order in its place.
    if (!i.retenciones.isEmpty()) {
        Element &rs = e.child(QStringLiteral("cfdi:Retenciones"));
        for (const auto &r : i.retenciones)
            rs.child(QStringLiteral("cfdi:Retencion"))
                .attribute(QStringLiteral("Impuesto"), r.impuesto)
                .attribute(QStringLiteral("Importe"), r.importe.format(c.mascaraImporte));
    }
    if (!i.traslados.isEmpty()) {
        Element &ts = e.child(QStringLiteral("cfdi:Traslados"));
        for (const auto &t : i.traslados)
            traslado(ts.child(QStringLiteral("cfdi:Traslado")), t);
    }
}

// Gathers the complements present in the data under one node, or gives nothing when there are
// none. The node is built apart from the document, and the caller attaches it.
std::optional<Element> complemento(const Comprobante &c)
{
    Element comp(QStringLiteral("cfdi:Complemento"));
    if (c.impuestosLocales)
        impuestosLocales(comp, *c.impuestosLocales);
    if (c.ine)
        ine(comp, *c.ine);
    if (c.comercioExterior)
        comercioExterior(comp, *c.comercioExterior);
    if (c.notariosPublicos)
        notarios(comp, *c.notariosPublicos);
    if (c.servicioParcial)
        servicioParcial(comp, *c.servicioParcial);
    // This complement arrives as a finished element and is added as it is; any namespace it needs
    // must already be declared on it or on the root.
    if (c.detallista)
        comp.append(*c.detallista);
    // Looking at the children, and not at the individual conditions, keeps this right when another
    // complement is added above.
    if (comp.children.empty())
        return std::nullopt;
    return comp;
}

} // namespace nodos

// Builds the whole tree from the data without changing it. Seal, certificate and certificate
// number are copied as they stand, so the caller must have set them if they are to appear with
// their final values.
Element NodoComprobante40(const Comprobante &c)
{
    Element raiz(QStringLiteral("cfdi:Comprobante"));
    raiz.attribute(QStringLiteral("xmlns:cfdi"), ns::kCfdi);
    raiz.attribute(QStringLiteral("xmlns:xsi"), ns::kXsi);
    // Collects the namespace and schema pairs, separated by blanks, before the attribute is
    // written; a pair added after that point would not reach the document.
    QString ubicacion = ns::kCfdi + QLatin1Char(' ') + ns::kCfdiXsd;
    // At most one extra pair is added, and local taxes win when both conditions hold. The second
    // branch only declares the prefix: no Carta Porte node is built in this function or in
    // nodos::complemento.
    if (c.impuestosLocales) {
        raiz.attribute(QStringLiteral("xmlns:implocal"), kImplocal);
        ubicacion += QLatin1Char(' ') + kImplocal + QLatin1Char(' ') + kImplocalXsd;
    } else if (c.declaraCartaPorte20) {
        raiz.attribute(QStringLiteral("xmlns:cartaporte20"), kCartaPorte20);
        ubicacion += QLatin1Char(' ') + kCartaPorte20 + QLatin1Char(' ') + kCartaPorte20Xsd;
    }
    raiz.attribute(QStringLiteral("xsi:schemaLocation"), ubicacion);
    raiz.attribute(QStringLiteral("Version"), c.version);
    opt(raiz, QStringLiteral("Serie"), c.serie);
    raiz.attribute(QStringLiteral("Folio"), c.folio);
    raiz.attribute(QStringLiteral("Fecha"), c.fecha);
    raiz.attribute(QStringLiteral("Sello"), c.sello);
    opt(raiz, QStringLiteral("FormaPago"), c.formaPago);
    raiz.attribute(QStringLiteral("NoCertificado"), c.noCertificado);
    raiz.attribute(QStringLiteral("Certificado"), c.certificado);
    opt(raiz, QStringLiteral("CondicionesDePago"), c.condicionesDePago);
    // Subtotal, discount and total share the document's mask, which the tax summary uses too, so
    // the amounts of the header and the summary have the same form.
    raiz.attribute(QStringLiteral("SubTotal"), c.subTotal.format(c.mascaraImporte));
    if (c.descuento)
        raiz.attribute(QStringLiteral("Descuento"), c.descuento->format(c.mascaraImporte));
    raiz.attribute(QStringLiteral("Moneda"), c.moneda);
    // The exchange rate has a format of its own, apart from the mask of the amounts, and is left
    // out when absent.
    if (c.tipoCambio)
        raiz.attribute(QStringLiteral("TipoCambio"), formato::tipoCambio(*c.tipoCambio));
    raiz.attribute(QStringLiteral("Total"), c.total.format(c.mascaraImporte));
    raiz.attribute(QStringLiteral("TipoDeComprobante"), c.tipoDeComprobante);
    raiz.attribute(QStringLiteral("Exportacion"), c.exportacion);
    opt(raiz, QStringLiteral("MetodoPago"), c.metodoPago);
    raiz.attribute(QStringLiteral("LugarExpedicion"), c.lugarExpedicion);
    opt(raiz, QStringLiteral("Confirmacion"), c.confirmacion);

    // The schema wants this node before all other children of the root, so it has to be added
    // first.
    if (c.informacionGlobal)
        raiz.child(QStringLiteral("cfdi:InformacionGlobal"))
            .attribute(QStringLiteral("Periodicidad"), c.informacionGlobal->periodicidad)
            .attribute(QStringLiteral("Meses"), c.informacionGlobal->meses)
            .attribute(QStringLiteral("Año"), c.informacionGlobal->anio);
    // One CfdiRelacionados for each relation, holding its UUIDs: two relations of different types
    // give two nodes, which version 4.0 allows.
    for (const auto &r : c.relacionados) {
        Element &e = raiz.child(QStringLiteral("cfdi:CfdiRelacionados"));
        e.attribute(QStringLiteral("TipoRelacion"), r.tipoRelacion);
        for (const auto &u : r.uuids)
            e.child(QStringLiteral("cfdi:CfdiRelacionado")).attribute(QStringLiteral("UUID"), u);
    }
    // Issuer, receiver, rows, taxes and complement follow in the fixed sequence of the schema.
    // Each node is completed before the next one is added to the root.
    Element &emisor = raiz.child(QStringLiteral("cfdi:Emisor"));
    emisor.attribute(QStringLiteral("Rfc"), c.emisor.rfc);
    emisor.attribute(QStringLiteral("Nombre"), c.emisor.nombre);
    emisor.attribute(QStringLiteral("RegimenFiscal"), c.emisor.regimenFiscal);
    opt(emisor, QStringLiteral("FacAtrAdquirente"), c.emisor.facAtrAdquirente);

    Element &receptor = raiz.child(QStringLiteral("cfdi:Receptor"));
    receptor.attribute(QStringLiteral("Rfc"), c.receptor.rfc);
    receptor.attribute(QStringLiteral("Nombre"), c.receptor.nombre);
    receptor.attribute(QStringLiteral("DomicilioFiscalReceptor"), c.receptor.domicilioFiscalReceptor);
    opt(receptor, QStringLiteral("ResidenciaFiscal"), c.receptor.residenciaFiscal);
    opt(receptor, QStringLiteral("NumRegIdTrib"), c.receptor.numRegIdTrib);
    receptor.attribute(QStringLiteral("RegimenFiscalReceptor"), c.receptor.regimenFiscalReceptor);
    receptor.attribute(QStringLiteral("UsoCFDI"), c.receptor.usoCFDI);

    // The container is added even if there are no rows; that a document has at least one is not
    // checked here.
    Element &conceptos = raiz.child(QStringLiteral("cfdi:Conceptos"));
    for (const auto &con : c.conceptos)
        concepto(conceptos, con);
    impuestos(raiz, c);

    // One cfdi:Complemento for all: the schema allows a single one.
    if (auto comp = nodos::complemento(c))
        raiz.append(std::move(*comp));
    return raiz;
}

platform::Result<QByteArray> GeneraXML40(const Comprobante &c)
{
    // Building the tree reports no errors of its own; a failure can come only from the writing
    // step, and its result goes to the caller unchanged.
    return platform::xml::write(NodoComprobante40(c));
}

} // namespace cfdi
