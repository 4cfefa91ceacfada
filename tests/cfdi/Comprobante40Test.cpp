// The two writers of a resolved document: the original string and the pre-stamp XML, checked
// against the tax authority's schema and transformation with sat-check.

#include "Cfdi40Prueba.h"
#include "cfdi/CadenaOriginal40.h"
#include "cfdi/Formato40.h"
#include "cfdi/XmlComprobante40.h"
#include "support/Literales.h"

#include <gtest/gtest.h>

using cfdi::Comprobante;
using cfdi::Concepto;
using platform::Decimal;

namespace {

using testsupport::d;

using testsupport::t;

// The plain income receipt from which the other builders start, each changing only what its case
// needs. A change here therefore shows in the golden files of all cases. The amounts agree: 1000
// and 16 % of it, 160, make 1160.
Comprobante base()
{
    Comprobante c;
    c.serie = t("A");
    c.folio = t("25");
    c.fecha = t("2024-03-05T10:20:30");
    c.formaPago = t("03");
    c.condicionesDePago = t("CONTADO");
    c.subTotal = d("1000");
    c.moneda = t("MXN");
    c.total = d("1160");
    c.tipoDeComprobante = t("I");
    c.exportacion = t("01");
    c.metodoPago = t("PUE");
    c.lugarExpedicion = t("06600");
    // Goes with the currency: MXN has two decimals. The cases in dollars keep this mask because
    // USD has two as well.
    c.mascaraImporte = cfdi::formato::mascaraImporte(2);
    c.emisor = {t("EKU9003173C9"), t("ESCUELA KEMPER URGATE"), t("601"), std::nullopt};
    c.receptor = {t("URE180429TM6"), t("UNIVERSIDAD ROBOTICA ESPAÑOLA"),
                  t("86991"),        std::nullopt,
                  std::nullopt,      t("601"),
                  t("G03")};
    Concepto renta;
    renta.claveProdServ = t("80131500");
    renta.noIdentificacion = t("RENTA-01");
    renta.cantidad = d("1");
    renta.claveUnidad = t("E48");
    renta.unidad = t("Servicio");
    // The ampersand and the angle brackets must be escaped in the XML yet stand as plain
    // characters in the original string, so a writer that mixes up the two forms fails the
    // comparison.
    renta.descripcion = t("Renta del local 5 & bodega <B>");
    renta.valorUnitario = d("1000");
    renta.importe = d("1000");
    renta.objetoImp = t("02");
    renta.traslados.append({d("1000"), t("002"), t("Tasa"), d("0.16"), d("160")});
    renta.cuentaPredial = t("123ABC");
    c.conceptos.append(renta);
    // The summary repeats the tax of the only line. The builders that change the taxes of the line
    // have to change this part as well.
    c.impuestos.traslados.append({d("1000"), t("002"), t("Tasa"), d("0.16"), d("160")});
    c.impuestos.totalImpuestosTrasladados = d("160");
    return c;
}

// Several rates, an exempt line, withholdings, customs entries, a discount.
Comprobante variasTasas()
{
    // The totals follow from the three lines: 2000.5 + 1000 + 500 = 3500.5, less the discount
    // 12.5, plus 318.08 transferred, less 410.85 withheld, gives 3395.23.
    Comprobante c = base();
    c.subTotal = d("3500.5");
    c.descuento = d("12.5");
    c.total = d("3395.23");
    c.conceptos.clear();
    Concepto a;
    a.claveProdServ = t("80131500");
    a.cantidad = d("2");
    a.claveUnidad = t("E48");
    // The runs of blanks check that our string treats them as the published transformation does.
    a.descripcion = t("Renta  con   blancos");
    a.valorUnitario = d("1000.25");
    a.importe = d("2000.5");
    a.descuento = d("12.5");
    a.objetoImp = t("02");
    // The tax base is the amount less the discount, 2000.5 - 12.5 = 1988. From it come 1988 x 0.16
    // = 318.08, 1988 x 0.10 = 198.8 and 1988 x 0.106667 = 212.054, rounded to 212.05.
    a.traslados.append({d("1988"), t("002"), t("Tasa"), d("0.16"), d("318.08")});
    a.retenciones.append({d("1988"), t("001"), t("Tasa"), d("0.10"), d("198.8")});
    a.retenciones.append({d("1988"), t("002"), t("Tasa"), d("0.106667"), d("212.05")});
    // The double blanks belong to the format the schema demands for a customs number, so they must
    // reach the file unchanged, unlike blanks in free text.
    a.numerosPedimento = {t("21  47  3807  8003832")};
    Concepto b;
    b.claveProdServ = t("01010101");
    b.noIdentificacion = t("O'HARA");
    b.cantidad = d("1");
    b.claveUnidad = t("H87");
    b.descripcion = t("Mantenimiento l'été");
    b.valorUnitario = d("1000");
    b.importe = d("1000");
    b.objetoImp = t("02");
    // A rate of zero is still a rate: both zeros have to be written, whereas the exempt line below
    // has no rate and no amount at all.
    b.traslados.append({d("1000"), t("002"), t("Tasa"), d("0"), d("0")});
    Concepto e;
    e.claveProdServ = t("01010101");
    e.cantidad = d("1");
    e.claveUnidad = t("H87");
    e.descripcion = t("Exento");
    e.valorUnitario = d("500");
    e.importe = d("500");
    e.objetoImp = t("02");
    e.traslados.append({d("500"), t("002"), t("Exento"), std::nullopt, std::nullopt});
    c.conceptos = {a, b, e};
    // Withholdings are summed up per tax, without base or rate: 198.8 + 212.05 = 410.85.
    c.impuestos.retenciones = {{t("001"), d("198.8")}, {t("002"), d("212.05")}};
    c.impuestos.totalImpuestosRetenidos = d("410.85");
    // Transferred taxes are grouped by tax, factor and rate, so there are three entries here. The
    // exempt one is listed with its base but adds nothing to the total, which is 318.08 + 0.
    c.impuestos.traslados = {{d("500"), t("002"), t("Exento"), std::nullopt, std::nullopt},
                             {d("1000"), t("002"), t("Tasa"), d("0"), d("0")},
                             {d("1988"), t("002"), t("Tasa"), d("0.16"), d("318.08")}};
    c.impuestos.totalImpuestosTrasladados = d("318.08");
    return c;
}

Comprobante global()
{
    // The codes for period, issuer regime and receiver are changed together, since a global
    // invoice is made out to the general public. The receiver's postal code is the 06600 that
    // base() has as place of issue. The amounts and taxes stay as they were.
    Comprobante c = base();
    c.informacionGlobal = cfdi::InformacionGlobal{t("05"), t("13"), t("2024")};
    c.emisor.regimenFiscal = t("621");
    c.receptor = {t("XAXX010101000"),
                  t("PUBLICO EN GENERAL"),
                  t("06600"),
                  std::nullopt,
                  std::nullopt,
                  t("616"),
                  t("S01")};
    Concepto &l = c.conceptos.first();
    l.claveProdServ = t("01010101");
    l.claveUnidad = t("ACT");
    l.unidad.reset();
    l.descripcion = t("Venta");
    l.cuentaPredial.reset();
    return c;
}

Comprobante relacionadosDolares()
{
    // The first relation holds two documents and the second one, so both the groups and the
    // entries within a group are repeated. The exchange rate is only stated; the amounts stay at
    // 1000 and 1160 and are not converted.
    Comprobante c = base();
    c.moneda = t("USD");
    c.tipoCambio = d("17.1234");
    c.confirmacion = t("ABC12");
    c.relacionados = {
        {t("01"), {t("0E2FD3F4-AAAA-4BBB-8CCC-000000000001"), t("0E2FD3F4-AAAA-4BBB-8CCC-000000000002")}},
        {t("04"), {t("0E2FD3F4-AAAA-4BBB-8CCC-000000000003")}}};
    return c;
}

Comprobante traslado()
{
    Comprobante c = base();
    c.tipoDeComprobante = t("T");
    // Resetting leaves these fields absent; an empty text would be a different case, with the
    // attribute present but blank.
    c.formaPago.reset();
    c.condicionesDePago.reset();
    c.metodoPago.reset();
    c.subTotal = d("0");
    c.total = d("0");
    c.conceptos.first().objetoImp = t("01");
    c.conceptos.first().traslados.clear();
    // Clears the total along with the entries. Otherwise the document would keep a tax summary of
    // 160 with no line tax behind it.
    c.impuestos = {};
    return c;
}

Comprobante localesIne()
{
    // The local taxes are figured on the 1000 of the line: 2 % is 20 and 3 % is 30. With one entry
    // on each side, the entries equal the totals.
    Comprobante c = base();
    cfdi::ImpuestosLocales l;
    l.version = t("1.0");
    l.totalRetenciones = d("20");
    l.totalTraslados = d("30");
    l.retenciones.append({t("Retención 5 al millar & obra"), d("2"), d("20")});
    l.traslados.append({t("ISH"), d("3"), d("30")});
    c.impuestosLocales = l;
    cfdi::Ine ine;
    ine.version = t("1.1");
    ine.tipoProceso = t("Campaña");
    ine.entidades.append({t("AGU"), t("Local"), t("123")});
    // One entity with an accounting number and one without, so that both forms of the entry are
    // written.
    ine.entidades.append({t("BCN"), t("Federal"), std::nullopt});
    c.ine = ine;
    return c;
}

Comprobante exportacion()
{
    Comprobante c = base();
    c.moneda = t("USD");
    c.tipoCambio = d("17.5");
    c.exportacion = t("02");
    c.receptor = {t("XEXX010101000"), t("ACME INC"), t("06600"), t("USA"),
                  t("123456789"),     t("616"),      t("G01")};
    cfdi::ComercioExterior ce;
    ce.version = cfdi::cce::kVersion20;
    ce.claveDePedimento = t("A1");
    ce.certificadoOrigen = t("0");
    ce.incoterm = t("FOB");
    ce.tipoCambioUSD = d("17.5");
    ce.totalUSD = d("57.14");
    // Both addresses are filled by position, in the same order of ten fields. The Mexican one
    // holds catalog keys where the foreign one has free text: 0001 against Downtown, 015 against
    // Austin. A field added or moved in the struct would shift the values after it, often without
    // an error from the compiler.
    ce.domicilioEmisor = {t("Av. Reforma"), t("10"),  std::nullopt, t("0001"), t("01"),
                          std::nullopt,     t("015"), t("CMX"),     t("MEX"),  t("06600")};
    ce.receptor = cfdi::DomicilioCce{t("Main St"), t("5"),      std::nullopt, t("Downtown"), std::nullopt,
                                     std::nullopt, t("Austin"), t("TX"),      t("USA"),      t("73301")};
    cfdi::MercanciaCce m;
    m.noIdentificacion = t("RENTA-01");
    m.fraccionArancelaria = t("8471300101");
    m.cantidadAduana = t("1");
    m.unidadAduana = t("06");
    // Version 2.0 takes six decimals in the unit value and four in the dollars.
    m.valorUnitarioAduana = t("57.142857");
    // All three dollar values come from 1000 / 17.5 = 57.142857: six decimals for the unit value,
    // four here, and two in totalUSD. The quantity and unit value are texts, so their digits stand
    // as typed.
    m.valorDolares = d("57.1429");
    m.descripciones.append({t("ACME"), t("X1"), std::nullopt, t("SN-1")});
    ce.mercancias = QList<cfdi::MercanciaCce>{m};
    c.comercioExterior = ce;
    return c;
}

Comprobante notariosSpc()
{
    Comprobante c = base();
    cfdi::NotariosPublicos n;
    n.version = t("1.0");
    n.inmuebles.append({t("03"), t("Insurgentes"), t("100"), std::nullopt, t("Roma"), std::nullopt,
                        std::nullopt, t("Cuauhtémoc"), t("09"), t("MEX"), t("06700")});
    n.numInstrumentoNotarial = t("1234");
    n.fechaInstNotarial = t("2024-03-01");
    n.montoOperacion = d("1500000");
    // Subtotal and tax repeat those of the receipt, 1000 and 160; the amount of the operation is
    // the price of the property and does not enter the receipt's total.
    n.subtotal = d("1000");
    n.iva = d("160");
    n.curpNotario = t("AAAA800101HDFLRN09");
    n.numNotaria = t("12");
    n.entidadFederativa = t("09");
    cfdi::PartesNotario vende;
    vende.personas.append(
        {t("JUAN"), t("PEREZ"), std::nullopt, t("PEPJ800101AB1"), t("PEPJ800101HDFRRN01"), d("0")});
    // The seller is a single person with percentage 0 and no joint ownership, the counterpart of
    // the buyers below.
    n.enajenantes = vende;
    cfdi::PartesNotario compra;
    // With joint ownership each person has a share, and the two shares of 50 add up to 100. The
    // second buyer has no surnames, so those optional fields must be left out.
    compra.copropiedad = true;
    compra.personas.append({t("ANA"), t("LOPEZ"), t("DIAZ"), t("LODA800101AB1"), std::nullopt, d("50")});
    compra.personas.append(
        {t("LUIS"), std::nullopt, std::nullopt, t("LUIS800101AB1"), std::nullopt, d("50")});
    n.adquirientes = compra;
    c.notariosPublicos = n;
    c.servicioParcial = cfdi::ServicioParcialConstruccion{
        t("1.0"),     t("PLA-123"), t("Juárez"), t("3"),  std::nullopt, t("Centro"),
        std::nullopt, std::nullopt, t("Toluca"), t("15"), t("50000")};
    return c;
}

Comprobante educacion()
{
    Comprobante c = base();
    // This complement hangs on the line and not on the document, so it is written inside the
    // concept. The double blank in the name is again there for the treatment of blanks.
    c.conceptos.first().iedu = cfdi::InstEducativas{t("1.0"),      t("MARIA  LOPEZ"), t("LODM100101MDFPZR09"),
                                                    t("Primaria"), t("RVOE-1"),       t("LODA800101AB1")};
    return c;
}

Comprobante liverpool()
{
    Comprobante c = base();
    // Keeps its uneven tabs, line breaks and blanks before closing brackets on purpose as input:
    // the case shows that such layout does not disturb the original string or the comparison with
    // the transformation.
    const QString fragmento = t(
        "\t\t<detallista:detallista  contentVersion=\"1.3.1\" documentStatus=\"ORIGINAL\" "
        "documentStructureVersion=\"AMC8.1\" type=\"SimpleInvoiceType\"\n"
        " xmlns:detallista=\"http://www.sat.gob.mx/detallista\" "
        "xsi:schemaLocation=\"http://www.sat.gob.mx/detallista "
        "http://www.sat.gob.mx/sitio_internet/cfd/detallista/detallista.xsd\" >\n"
        "\t\t<detallista:requestForPaymentIdentification> \n"
        "\t\t\t<detallista:entityType>INVOICE</detallista:entityType>\n"
        "\t\t</detallista:requestForPaymentIdentification>\n"
        "\t\t\t<detallista:orderIdentification>\n"
        "\t\t\t\t<detallista:referenceIdentification "
        "type=\"ON\">4500123</detallista:referenceIdentification>\n"
        "\t\t\t\t<detallista:ReferenceDate>2024-03-01</detallista:ReferenceDate>\n"
        "\t\t\t</detallista:orderIdentification>\n"
        "\t\t\t<detallista:AdditionalInformation>\n"
        "\t\t\t<detallista:referenceIdentification type=\"ON\">77</detallista:referenceIdentification>\n"
        "\t\t\t</detallista:AdditionalInformation>\n"
        "\t\t\t<detallista:buyer>\n"
        "\t\t\t\t<detallista:gln>7504000107903</detallista:gln>\n"
        "\t\t\t</detallista:buyer>\n"
        "\t\t\t<detallista:seller>\n"
        "\t\t\t\t<detallista:gln>0000001234567</detallista:gln>\n"
        "\t\t\t\t<detallista:alternatePartyIdentification type=\"SELLER_ASSIGNED_IDENTIFIER_FOR_A_PARTY\">998"
        "</detallista:alternatePartyIdentification>\n"
        "\t\t\t</detallista:seller>\n"
        "\t\t\t<detallista:totalAmount>\n"
        "\t\t\t\t<detallista:Amount>1000.00</detallista:Amount>\n"
        "\t\t\t</detallista:totalAmount>\n"
        "\t\t\t<detallista:TotalAllowanceCharge allowanceOrChargeType=\"ALLOWANCE\">\n"
        "\t\t\t\t<detallista:specialServicesType>AA</detallista:specialServicesType>\n"
        "\t\t\t\t<detallista:Amount>10.00</detallista:Amount>\n"
        "\t\t\t</detallista:TotalAllowanceCharge>\n"
        "\t\t</detallista:detallista>");
    // The fragment uses the prefix xsi without declaring it, so the binding is handed to the
    // parser; without it the prefix would be unbound. The prefix detallista is declared in the
    // fragment itself.
    auto nodos = platform::xml::parseFragment(fragmento, {{t("xmlns:xsi"), cfdi::ns::kXsi}});
    EXPECT_TRUE(nodos.ok()) << nodos.error().text().toStdString();
    // Takes the node only if the fragment has exactly one at the top. Otherwise the field stays
    // unset, and the case shows up as a difference from its golden file.
    if (nodos && nodos->size() == 1)
        c.detallista = nodos->first();
    return c;
}

// Holds a function instead of a finished document, so that each run builds its own copy and
// sealing one case cannot touch another.
struct CasoComprobante {
    const char *nombre;
    Comprobante (*construye)();
    const char *por;
};

// The name is also the stem of the two golden files, such as ingreso.xml and ingreso.txt, so
// renaming a case means renaming its files.
const CasoComprobante kCasos[] = {
    {"ingreso", base, "one line, IVA 16 %, property account"},
    {"varias_tasas", variasTasas, "16 %, 0 % and exempt, two withholdings, customs, discount, blanks"},
    {"global", global, "global invoice with periodicity 05"},
    {"relacionados_usd", relacionadosDolares, "two relation types, exchange rate, confirmation"},
    {"traslado", traslado, "transfer document: no payment fields, amounts 0"},
    {"locales_ine", localesIne, "local taxes and the electoral complement in one cfdi:Complemento"},
    {"comercio_exterior", exportacion, "foreign receiver with the foreign-trade complement"},
    {"notarios_spc", notariosSpc, "notaries and construction services"},
    {"iedu", educacion, "education complement on the line"},
    {"liverpool", liverpool, "retail-detail fragment for Liverpool"},
};

} // namespace

TEST(Comprobante40, theTransformationOfTheXmlGivesOurStringAndTheSealVerifies)
{
    for (const auto &caso : kCasos) {
        SCOPED_TRACE(caso.nombre);
        Comprobante c = caso.construye();
        // Must come before both writers: the certificate number is part of the original string,
        // and the XML carries the certificate and the seal. The seal itself is not part of that
        // string, so the one generated next is the one that was signed.
        pruebacfdi::sella(c);
        const QString cadena = GeneraCadena40(c);
        auto xml = GeneraXML40(c);
        // Fatal because the XML is dereferenced below; the cases after a failing one are then not
        // run.
        ASSERT_TRUE(xml.ok()) << xml.error().text().toStdString();
        const auto r = pruebacfdi::satCheckBytes(*xml, cadena);
        EXPECT_TRUE(r.ok) << caso.por << "\n" << r.salida.toStdString();
        // The file can be compared although it is sealed, because this kind of RSA signature gives
        // the same bytes for the same key and string. A changed test CSD would alter the golden
        // files of every case.
        pruebacfdi::comparaGolden(QString::fromLatin1(caso.nombre) + QStringLiteral(".xml"), *xml);
        pruebacfdi::comparaGolden(QString::fromLatin1(caso.nombre) + QStringLiteral(".txt"), cadena.toUtf8());
    }
}
