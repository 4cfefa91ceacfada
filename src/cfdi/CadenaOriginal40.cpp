/*
 * Flattens a Comprobante into one string of fields separated by "|". GeneraCadena40 walks the
 * document from header to complements and passes a single Cadena buffer to a helper for each node,
 * which appends its fields in place. The sequence of calls is therefore the format itself:
 * swapping two lines, or writing an absent optional value as an empty field, gives a different
 * string. Numbers are turned into text by masks that depend on the node, while the blanks of every
 * value are normalised in one place, Cadena::req.
 */
#include "cfdi/CadenaOriginal40.h"

#include "cfdi/Formato40.h"

namespace cfdi {

namespace {

using platform::xml::Element;

// The two handlers of the published transformation: a required value always gives its field, an
// optional one only when the attribute is there.
//
// Written into one buffer, opening "|" to closing "||", and handed over as it is: a copy at the end
// made the C library give the memory back to the system and ask for it again on every document.
class Cadena {
public:
    // Writes only one of the two opening bars; the first req adds the other. Version "4.0", no
    // series and folio "12" give "||4.0|12".
    explicit Cadena(qsizetype estimado)
    {
        m_s.reserve(estimado);
        m_s += QLatin1Char('|');
    }
    // The bar goes before the value, so an empty one still keeps its place: "A", "" and "B" give
    // "|A||B".
    void req(const QString &v) { m_s += QLatin1Char('|') + formato::normalizaEspacios(v); }
    void opt(const OptText &v)
    {
        // An absent value adds nothing, not even a bar; one that is present but empty still gets
        // its field through req.
        if (v)
            req(*v);
    }
    // Callable only on an expiring object, because it moves the buffer out; the Cadena must not be
    // used afterwards.
    QString terminada() &&
    {
        m_s += QStringLiteral("||");
        return std::move(m_s);
    }

private:
    QString m_s;
};

void cadenaInformacionGlobal(Cadena &k, const InformacionGlobal &g)
{
    k.req(g.periodicidad);
    k.req(g.meses);
    k.req(g.anio);
}

void emisor(Cadena &k, const Emisor &e)
{
    k.req(e.rfc);
    k.req(e.nombre);
    k.req(e.regimenFiscal);
    k.opt(e.facAtrAdquirente);
}

void receptor(Cadena &k, const Receptor &r)
{
    k.req(r.rfc);
    k.req(r.nombre);
    k.req(r.domicilioFiscalReceptor);
    k.opt(r.residenciaFiscal);
    k.opt(r.numRegIdTrib);
    k.req(r.regimenFiscalReceptor);
    k.req(r.usoCFDI);
}

void iedu(Cadena &k, const InstEducativas &i)
{
    k.req(i.version);
    k.req(i.nombreAlumno);
    k.req(i.curp);
    k.req(i.nivelEducativo);
    k.req(i.autRVOE);
    k.opt(i.rfcPago);
}

// Amounts of a line go through formato::importeConcepto, not through the document's
// mascaraImporte, which serves the header and the document's tax totals.
void cadenaConcepto(Cadena &k, const Concepto &c)
{
    k.req(c.claveProdServ);
    k.opt(c.noIdentificacion);
    k.req(formato::importeConcepto(c.cantidad));
    k.req(c.claveUnidad);
    k.opt(c.unidad);
    k.req(c.descripcion);
    k.req(formato::importeConcepto(c.valorUnitario));
    k.req(formato::importeConcepto(c.importe));
    // Optional numbers need their own test, since opt takes only text and the value must be
    // formatted first.
    if (c.descuento)
        k.req(formato::importeConcepto(*c.descuento));
    k.req(c.objetoImp);
    // A transferred tax may lack its rate and amount, and then gives three fields instead of five;
    // a withheld one below always gives all five.
    for (const auto &t : c.traslados) {
        k.req(formato::importeConcepto(t.base));
        k.req(t.impuesto);
        k.req(t.tipoFactor);
        if (t.tasaOCuota)
            k.req(formato::tasa(*t.tasaOCuota));
        if (t.importe)
            k.req(formato::importeConcepto(*t.importe));
    }
    for (const auto &r : c.retenciones) {
        k.req(formato::importeConcepto(r.base));
        k.req(r.impuesto);
        k.req(r.tipoFactor);
        k.req(formato::tasa(r.tasaOCuota));
        k.req(formato::importeConcepto(r.importe));
    }
    for (const auto &p : c.numerosPedimento)
        k.req(p);
    k.opt(c.cuentaPredial);
    if (c.iedu)
        iedu(k, *c.iedu);
}

// Withheld taxes come before transferred ones here, the reverse of the order within a line, and
// each total follows its own rows. A withheld row gives only tax and amount, without base or rate.
void cadenaImpuestos(Cadena &k, const Comprobante &c)
{
    const auto &i = c.impuestos;
    for (const auto &r : i.retenciones) {
        k.req(r.impuesto);
        k.req(r.importe.format(c.mascaraImporte));
    }
    if (i.totalImpuestosRetenidos)
        k.req(i.totalImpuestosRetenidos->format(c.mascaraImporte));
    for (const auto &t : i.traslados) {
        k.req(t.base.format(c.mascaraImporte));
        k.req(t.impuesto);
        k.req(t.tipoFactor);
        if (t.tasaOCuota)
            k.req(formato::tasa(*t.tasaOCuota));
        if (t.importe)
            k.req(t.importe->format(c.mascaraImporte));
    }
    if (i.totalImpuestosTrasladados)
        k.req(i.totalImpuestosTrasladados->format(c.mascaraImporte));
}

void cadenaImpuestosLocales(Cadena &k, const ImpuestosLocales &l)
{
    k.req(l.version);
    k.req(formato::importeLocal(l.totalRetenciones));
    k.req(formato::importeLocal(l.totalTraslados));
    // Withholdings first, then transfers; both lists share the same three fields, and going
    // through pointers avoids copying them.
    for (const auto *lista : {&l.retenciones, &l.traslados})
        for (const auto &i : *lista) {
            k.req(i.descripcion);
            k.req(formato::importeLocal(i.tasa));
            k.req(formato::importeLocal(i.importe));
        }
}

void cadenaIne(Cadena &k, const Ine &i)
{
    k.req(i.version);
    k.req(i.tipoProceso);
    k.opt(i.tipoComite);
    k.opt(i.idContabilidad);
    for (const auto &e : i.entidades) {
        k.req(e.claveEntidad);
        k.opt(e.ambito);
        k.opt(e.idContabilidad); // required inside ine:Contabilidad, which is written only with it
    }
}

// Shared by the issuer, receiver and addressee of the foreign trade complement, so a change here
// alters all three.
void cadenaDomicilioCce(Cadena &k, const DomicilioCce &d)
{
    k.req(d.calle);
    k.opt(d.numeroExterior);
    k.opt(d.numeroInterior);
    k.opt(d.colonia);
    k.opt(d.localidad);
    k.opt(d.referencia);
    k.opt(d.municipio);
    k.req(d.estado);
    k.req(d.pais);
    k.req(d.codigoPostal);
}

void cadenaComercioExterior(Cadena &k, const ComercioExterior &ce)
{
    // Version 2.0 leaves out tipoOperacion and subdivision altogether, and the flag also selects
    // how the dollar value of the goods is formatted.
    const bool v20 = ce.version20();
    k.req(ce.version);
    k.opt(ce.motivoTraslado);
    if (!v20)
        k.req(ce.tipoOperacion);
    k.opt(ce.claveDePedimento);
    k.opt(ce.certificadoOrigen);
    k.opt(ce.numCertificadoOrigen);
    k.opt(ce.numeroExportadorConfiable);
    k.opt(ce.incoterm);
    if (!v20)
        k.opt(ce.subdivision);
    k.opt(ce.observaciones);
    if (ce.tipoCambioUSD)
        k.req(formato::tipoCambioUsd(*ce.tipoCambioUSD));
    if (ce.totalUSD)
        k.req(formato::totalUsd(*ce.totalUSD));
    k.opt(ce.curpEmisor);
    cadenaDomicilioCce(k, ce.domicilioEmisor);
    if (ce.propietario) {
        k.req(ce.propietario->numRegIdTrib);
        k.req(ce.propietario->residenciaFiscal);
    }
    if (ce.receptor)
        cadenaDomicilioCce(k, *ce.receptor);
    if (ce.destinatario) {
        k.opt(ce.destinatario->numRegIdTrib);
        k.opt(ce.destinatario->nombre);
        cadenaDomicilioCce(k, ce.destinatario->domicilio);
    }
    // An absent list and an empty one both add no field.
    if (ce.mercancias)
        for (const auto &m : *ce.mercancias) {
            k.req(m.noIdentificacion);
            k.opt(m.fraccionArancelaria);
            k.opt(m.cantidadAduana);
            k.opt(m.unidadAduana);
            k.req(m.valorUnitarioAduana);
            k.req(formato::valorDolares(m.valorDolares, v20));
            for (const auto &d : m.descripciones) {
                k.req(d.marca);
                k.opt(d.modelo);
                k.opt(d.subModelo);
                k.opt(d.numeroSerie);
            }
        }
}

// One side of the deed, sellers when enajenante is true and buyers otherwise. The Si/No field
// tells which layout follows: a sole party without percentage, or every co-owner with one.
void cadenaPartesNotario(Cadena &k, const PartesNotario &p, bool enajenante)
{
    k.req(p.copropiedad ? QStringLiteral("Si") : QStringLiteral("No"));
    if (!p.copropiedad) {
        // With no person listed the side ends after its "No", and first() is not called on an
        // empty list.
        if (p.personas.isEmpty())
            return;
        const auto &u = p.personas.first();
        k.req(u.nombre);
        // The single seller's first surname and CURP are required, the single buyer's are not.
        if (enajenante)
            k.req(u.apellidoPaterno.value_or(QString()));
        else
            k.opt(u.apellidoPaterno);
        k.opt(u.apellidoMaterno);
        k.req(u.rfc);
        if (enajenante)
            k.req(u.curp.value_or(QString()));
        else
            k.opt(u.curp);
        return;
    }
    // Among co-owners the first surname and CURP are optional on both sides, so enajenante plays
    // no part here.
    for (const auto &u : p.personas) {
        k.req(u.nombre);
        k.opt(u.apellidoPaterno);
        k.opt(u.apellidoMaterno);
        k.req(u.rfc);
        k.opt(u.curp);
        k.req(u.porcentaje.format(QStringLiteral("##0.00")));
    }
}

void cadenaNotarios(Cadena &k, const NotariosPublicos &n)
{
    k.req(n.version);
    for (const auto &i : n.inmuebles) {
        k.req(i.tipoInmueble);
        k.req(i.calle);
        k.opt(i.noExterior);
        k.opt(i.noInterior);
        k.opt(i.colonia);
        k.opt(i.localidad);
        k.opt(i.referencia);
        k.req(i.municipio);
        k.req(i.estado);
        k.req(i.pais);
        k.req(i.codigoPostal);
    }
    // The deed's three amounts share this fixed mask and do not follow the document's
    // mascaraImporte.
    const QString importe = QStringLiteral("###########0.00####");
    k.req(n.numInstrumentoNotarial);
    k.req(n.fechaInstNotarial);
    k.req(n.montoOperacion.format(importe));
    k.req(n.subtotal.format(importe));
    k.req(n.iva.format(importe));
    k.req(n.curpNotario);
    k.req(n.numNotaria);
    k.req(n.entidadFederativa);
    k.opt(n.adscripcion);
    if (n.enajenantes)
        cadenaPartesNotario(k, *n.enajenantes, true);
    if (n.adquirientes)
        cadenaPartesNotario(k, *n.adquirientes, false);
}

void cadenaServicioParcial(Cadena &k, const ServicioParcialConstruccion &s)
{
    k.req(s.version);
    k.req(s.numPerLicoAut);
    k.req(s.calle);
    k.opt(s.noExterior);
    k.opt(s.noInterior);
    k.opt(s.colonia);
    k.opt(s.localidad);
    k.opt(s.referencia);
    k.req(s.municipio);
    k.req(s.estado);
    k.req(s.codigoPostal);
}

// The nodes found by a path of child names, in document order.
std::vector<const Element *> ruta(const Element &desde, std::initializer_list<const char *> nombres)
{
    // Works level by level: each name replaces the current nodes with their matching children. Two
    // TotalAllowanceCharge nodes with one Amount each give both Amounts, in order. A name without
    // matches leaves the list empty. The pointers belong to the tree under desde and are valid
    // only as long as it is.
    std::vector<const Element *> actuales{&desde};
    for (const char *n : nombres) {
        std::vector<const Element *> siguientes;
        for (const Element *e : actuales)
            for (const Element *h : e->childrenNamed(QString::fromLatin1(n)))
                siguientes.push_back(h);
        actuales = std::move(siguientes);
    }
    return actuales;
}

// The retail-detail complement: the fields that its published transformation takes.
void detallista(Cadena &k, const Element &d)
{
    // Gives the first match's text, or an empty string when there is none; passed to req, a
    // missing node thus still yields an empty field.
    const auto primero = [&](std::initializer_list<const char *> nombres) {
        const auto nodos = ruta(d, nombres);
        return nodos.empty() ? QString() : nodos.front()->stringValue();
    };
    k.req(d.attributeValue(QStringLiteral("documentStructureVersion")));
    for (const Element *e : ruta(d, {"detallista:orderIdentification", "detallista:referenceIdentification"}))
        k.req(e->stringValue());
    // The date is tested first because primero cannot tell a missing node from an empty one, and a
    // missing date must add no field.
    if (!ruta(d, {"detallista:orderIdentification", "detallista:ReferenceDate"}).empty())
        k.req(primero({"detallista:orderIdentification", "detallista:ReferenceDate"}));
    k.req(primero({"detallista:buyer", "detallista:gln"}));
    k.req(primero({"detallista:seller", "detallista:gln"}));
    k.req(primero({"detallista:seller", "detallista:alternatePartyIdentification"}));
    k.req(primero({"detallista:totalAmount", "detallista:Amount"}));
    // Two separate passes, not one per charge: types A and B with amounts 10 and 20 give
    // "|A|B|10|20".
    for (const Element *e : ruta(d, {"detallista:TotalAllowanceCharge", "detallista:specialServicesType"}))
        k.req(e->stringValue());
    for (const Element *e : ruta(d, {"detallista:TotalAllowanceCharge", "detallista:Amount"}))
        k.req(e->stringValue());
}

} // namespace

QString GeneraCadena40(const Comprobante &c)
{
    // About what a header and a lease line take; a longer document grows the buffer once or twice.
    Cadena k(1024 + 256 * c.conceptos.size());
    k.req(c.version);
    k.opt(c.serie);
    k.req(c.folio);
    k.req(c.fecha);
    k.opt(c.formaPago);
    k.req(c.noCertificado);
    k.opt(c.condicionesDePago);
    k.req(c.subTotal.format(c.mascaraImporte));
    if (c.descuento)
        k.req(c.descuento->format(c.mascaraImporte));
    k.req(c.moneda);
    if (c.tipoCambio)
        k.req(formato::tipoCambio(*c.tipoCambio));
    k.req(c.total.format(c.mascaraImporte));
    k.req(c.tipoDeComprobante);
    k.req(c.exportacion);
    k.opt(c.metodoPago);
    k.req(c.lugarExpedicion);
    k.opt(c.confirmacion);

    if (c.informacionGlobal)
        cadenaInformacionGlobal(k, *c.informacionGlobal);
    // The relation type is written once per group, ahead of its UUIDs: one type with two UUIDs
    // gives three fields.
    for (const auto &r : c.relacionados) {
        k.req(r.tipoRelacion);
        for (const auto &u : r.uuids)
            k.req(u);
    }
    emisor(k, c.emisor);
    receptor(k, c.receptor);
    for (const auto &con : c.conceptos)
        cadenaConcepto(k, con);
    cadenaImpuestos(k, c);

    // Document-level complements come after the taxes, in this fixed order. The iedu complement is
    // not among them because it belongs to a line and was written in cadenaConcepto.
    if (c.impuestosLocales)
        cadenaImpuestosLocales(k, *c.impuestosLocales);
    if (c.ine)
        cadenaIne(k, *c.ine);
    if (c.comercioExterior)
        cadenaComercioExterior(k, *c.comercioExterior);
    if (c.notariosPublicos)
        cadenaNotarios(k, *c.notariosPublicos);
    if (c.servicioParcial)
        cadenaServicioParcial(k, *c.servicioParcial);
    if (c.detallista)
        detallista(k, *c.detallista);
    return std::move(k).terminada();
}

} // namespace cfdi
