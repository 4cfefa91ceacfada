/*
 * Builds the detallista XML fragment of Liverpool's addendum from the form's data and the
 * document's data. RevisaLiverpool names the first required field without content, and
 * lineasLiverpool writes the fragment as a list of text pieces: header, one block per document
 * line, then totals. The second does not call the first, so a caller has to check before it
 * builds. Both cut the coded entries in the same way, so the check sees the text that will be
 * written.
 */
#include "addenda/Liverpool.h"

#include "addenda/Texto.h"
#include "cfdi/XmlComprobante40.h"
#include "platform/text/Base64.h"

namespace addenda {

namespace {

// The chosen entry's code: its first `largo` characters, "=" removed, blanks trimmed.
QString codigo(const QString &entrada, int largo)
{
    // The cut comes first, then the clean-up: "AB = Algo" with a `largo` of 4 becomes "AB =", then
    // "AB ", then "AB". An entry shorter than `largo` is taken whole.
    return entrada.left(largo).remove(u'=').trimmed();
}

QString fecha(const QDate &d)
{
    // An invalid date gives an empty string, as QDate does, and the dates are not among the fields
    // RevisaLiverpool checks.
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

// Returns the message for the first field that fails, in the order of the table, or nothing when
// all are filled. Coded entries are tested after their cut, so one that starts with blanks or
// holds only "=" within its code counts as empty.
std::optional<QString> RevisaLiverpool(const DatosLiverpool &d)
{
    // Each of these fills an element or attribute the schema requires with at least one character.
    const QPair<const char *, QString> requeridos[] = {
        {"Tipo de Documento", d.estado},
        {"Numero de Orden de Compra o Pedido", d.orden},
        {"Tipo", d.tipoReferencia.left(3)},
        {"Folio", d.referencia},
        {"Folio ContraRecibo", d.contraRecibo},
        {"GLN Liverpool", d.glnComprador},
        {"Numero Contacto Compras", d.contactoCompras},
        {"GLN Vendedor", d.glnVendedor},
        {"Indicador de Cargo", d.indicadorCargo},
        {"Generado por", codigo(d.generado, 11)},
        {"Tipo de Descuento", codigo(d.tipoDescuento, 3)},
    };
    // Blanks alone count as empty here. The names are UTF-8 literals and become part of the
    // message the user reads.
    for (const auto &r : requeridos)
        if (r.second.trimmed().isEmpty())
            return QStringLiteral("El campo ") + QString::fromUtf8(r.first) + QStringLiteral(" es requerido");
    return std::nullopt;
}

QString normalizaGln(const QString &gln)
{
    // Pads with zeros on the left to thirteen characters: "12345" becomes "0000000012345". A
    // longer number keeps its last thirteen characters. An empty one would come out as zeros only,
    // which is why the emptiness check works on the typed value and not on this result.
    return QString(QStringLiteral("0000000000000") + gln).right(13);
}

QString tipoEntidadLiverpool(const QString &tipoDocumento)
{
    // The names are compared exactly, accents and capitals included, so they have to match the
    // document type's text as the caller gives it.
    if (tipoDocumento == s("Factura"))
        return s("INVOICE");
    if (tipoDocumento == s("Nota de Crédito"))
        return s("CREDIT_NOTE");
    if (tipoDocumento == s("Nota de Cargo"))
        return s("DEBIT_NOTE");
    // The schema requires an entity type and lists one for lease receipts.
    if (tipoDocumento == s("Arrendamientos"))
        return s("LEASE_RECEIPT");
    // An unlisted type gives an empty string, not an error; a new document type needs its own case
    // above.
    return {};
}

// Expects data that already passed RevisaLiverpool; nothing is refused here. The order of the
// pieces is the order of the XML, and opening and closing tags are separate entries, so an element
// added here needs both.
QStringList lineasLiverpool(const DatosLiverpool &d, const DocumentoLiverpool &doc)
{
    // Free text goes through this before it enters a tag or attribute, so "&" or "<" in a name
    // cannot break the XML. Formatted numbers, dates and the fixed entity codes are written
    // without it.
    auto x = [](const QString &v) { return platform::text::EscapaXML(v); };
    auto tab = [](int n, const QString &texto) -> QString { return QString(n, u'\t') + texto; };
    const QString ns = cfdi::ns::kDetallista;
    // The opening tag is spread over the first two entries: the first ends without ">", and the
    // second starts with a blank that keeps the attributes apart. The cuts of 3 and 11 characters
    // are those RevisaLiverpool tests, so a change to one has to be made in the other.
    QStringList l{
        tab(2, s("<detallista:detallista  contentVersion=\"1.3.1\" documentStatus=\"") + x(d.estado) +
                   s("\" documentStructureVersion=\"AMC8.1\" type=\"SimpleInvoiceType\"")),
        s(" xmlns:detallista=\"") + ns + s("\" xsi:schemaLocation=\"") + ns + u' ' +
            s("http://www.sat.gob.mx/sitio_internet/cfd/detallista/detallista.xsd\" >"),
        tab(2, s("<detallista:requestForPaymentIdentification> ")),
        tab(3, s("<detallista:entityType> ") + tipoEntidadLiverpool(doc.tipoDocumento) +
                   s("</detallista:entityType>")),
        tab(2, s("</detallista:requestForPaymentIdentification>")),
        tab(3, s("<detallista:specialInstruction code=\"ZZZ\">")),
        tab(4, s("<detallista:text>") + x(doc.importeLetra) + s("</detallista:text>")),
        tab(3, s("</detallista:specialInstruction>")),
        tab(3, s("<detallista:orderIdentification>")),
        tab(4, s("<detallista:referenceIdentification type=\"ON\">") + x(d.orden) +
                   s("</detallista:referenceIdentification>")),
        tab(4, s("<detallista:ReferenceDate>") + fecha(d.fechaOrden) + s("</detallista:ReferenceDate>")),
        tab(3, s("</detallista:orderIdentification>")),
        tab(3, s("<detallista:AdditionalInformation>")),
        tab(3, s("<detallista:referenceIdentification type=\"") + x(d.tipoReferencia.left(3).trimmed()) +
                   s("\">") + x(d.referencia) + s("</detallista:referenceIdentification>")),
        tab(3, s("</detallista:AdditionalInformation>")),
        tab(3, s("<detallista:DeliveryNote>")),
        tab(4, s("<detallista:referenceIdentification>") + x(d.contraRecibo) +
                   s("</detallista:referenceIdentification>")),
        tab(4,
            s("<detallista:ReferenceDate>") + fecha(d.fechaContraRecibo) + s("</detallista:ReferenceDate>")),
        tab(3, s("</detallista:DeliveryNote>")),
        tab(3, s("<detallista:buyer>")),
        tab(4, s("<detallista:gln>") + x(normalizaGln(d.glnComprador)) + s("</detallista:gln>")),
        tab(4, s("<detallista:contactInformation>")),
        tab(5, s("<detallista:personOrDepartmentName>")),
        tab(6, s("<detallista:text>") + x(d.contactoCompras) + s("</detallista:text>")),
        tab(5, s("</detallista:personOrDepartmentName>")),
        tab(4, s("</detallista:contactInformation>")),
        tab(3, s("</detallista:buyer>")),
        tab(3, s("<detallista:seller>")),
        tab(4, s("<detallista:gln>") + x(normalizaGln(d.glnVendedor)) + s("</detallista:gln>")),
        tab(4,
            s("<detallista:alternatePartyIdentification type=\"SELLER_ASSIGNED_IDENTIFIER_FOR_A_PARTY\">") +
                x(d.claveVendedor) + s("</detallista:alternatePartyIdentification>")),
        tab(3, s("</detallista:seller>")),
        tab(3, s("<detallista:allowanceCharge allowanceChargeType=\"") + x(d.indicadorCargo) +
                   s("\" settlementType=\"") + x(codigo(d.generado, 11)) + s("\">")),
        tab(4, s("<detallista:specialServicesType>") + x(codigo(d.tipoDescuento, 3)) +
                   s("</detallista:specialServicesType>")),
        tab(5, s("<detallista:monetaryAmountOrPercentage>")),
        tab(6, s("<detallista:rate base=\"INVOICE_VALUE\">")),
        tab(7, s("<detallista:percentage>") + d.porcentaje.format(s("####0.00")) +
                   s("</detallista:percentage>")),
        tab(6, s("</detallista:rate>")),
        tab(5, s("</detallista:monetaryAmountOrPercentage>")),
        tab(3, s("</detallista:allowanceCharge>")),
    };
    // Lines are numbered from 1 by their position in `partidas`, whatever number the document gave
    // them. Without any, the fragment goes straight on to the totals.
    int numero = 0;
    for (const PartidaLiverpool &p : doc.partidas) {
        const QString articulo = x(p.articulo);
        const QString precio = p.precio.format(s("######.00"));
        const QString importe = p.importe.format(s("######.00"));
        // The quantity arrives as text. One that reads as a number is written in the decimal's own
        // form; otherwise the text is kept as it came and escaped.
        const auto cantidad = platform::Decimal::parse(p.cantidad);
        // The article stands both as gtin and as the buyer's identifier, and price and amount each
        // serve as gross and net. The description is cut to 32 characters before it is escaped;
        // cutting afterwards could split an entity such as "&amp;" and spoil the XML.
        l << tab(3, s("<detallista:lineItem type=\"SimpleInvoiceLineItemType\" number = \"") +
                        QString::number(++numero) + s("\">"))
          << tab(4, s("<detallista:tradeItemIdentification>"))
          << tab(5, s("<detallista:gtin>") + articulo + s("</detallista:gtin>"))
          << tab(4, s("</detallista:tradeItemIdentification>"))
          << tab(4, s("<detallista:alternateTradeItemIdentification type=\"BUYER_ASSIGNED\">") + articulo +
                        s("</detallista:alternateTradeItemIdentification>"))
          << tab(5, s("<detallista:tradeItemDescriptionInformation language=\"ES\">"))
          << tab(6, s("<detallista:longText>") + x(p.descripcion.left(32)) + s("</detallista:longText>"))
          << tab(5, s("</detallista:tradeItemDescriptionInformation>"))
          << tab(4, s("<detallista:invoicedQuantity unitOfMeasure=\"") + x(p.unidad) + s("\">") +
                        x(cantidad ? cantidad->toString() : p.cantidad) + s("</detallista:invoicedQuantity>"))
          << tab(4, s("<detallista:grossPrice>"))
          << tab(5, s("<detallista:Amount>") + precio + s("</detallista:Amount>"))
          << tab(4, s("</detallista:grossPrice>")) << tab(4, s("<detallista:netPrice>"))
          << tab(5, s("<detallista:Amount>") + precio + s("</detallista:Amount>"))
          << tab(4, s("</detallista:netPrice>")) << tab(4, s("<detallista:totalLineAmount>"))
          << tab(5, s("<detallista:grossAmount>"))
          << tab(6, s("<detallista:Amount>") + importe + s("</detallista:Amount>"))
          << tab(5, s("</detallista:grossAmount>")) << tab(5, s("<detallista:netAmount>"))
          << tab(6, s("<detallista:Amount>") + importe + s("</detallista:Amount>"))
          << tab(5, s("</detallista:netAmount>")) << tab(4, s("</detallista:totalLineAmount>"))
          << tab(3, s("</detallista:lineItem>"));
    }
    // The subtotal comes from the document, while the global discount comes from the form. Its
    // code is the first three characters, trimmed but with any "=" kept, unlike the codes that go
    // through codigo(). The discount block is written even when the code is empty or the amount is
    // zero. The last entry closes the element opened in the first.
    l << tab(3, s("<detallista:totalAmount>"))
      << tab(4, s("<detallista:Amount>") + doc.subtotal.format(s("########0.00")) + s("</detallista:Amount>"))
      << tab(3, s("</detallista:totalAmount>"))
      << tab(5, s("<detallista:TotalAllowanceCharge allowanceOrChargeType=\"ALLOWANCE\">"))
      << tab(5, s("<detallista:specialServicesType>") + x(d.descuentoGlobal.left(3).trimmed()) +
                    s("</detallista:specialServicesType>"))
      << tab(5, s("<detallista:Amount>") + d.importeDescuentoGlobal.format(s("#####0.00")) +
                    s("</detallista:Amount>"))
      << tab(4, s("</detallista:TotalAllowanceCharge>")) << tab(2, s("</detallista:detallista>"));
    return l;
}

} // namespace addenda
