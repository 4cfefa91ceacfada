// Documents stamped as CFDI 3.3, written again from the database: the lease receipt with each
// complement and an addendum, the payment receipt with Pagos 1.0, the pre-stamp writers, the
// choice of writer by the stored version. Every file goes through sat-check with the 3.3 schemas.

#include "cfdi33/XmlTimbrado33.h"
#include "cfdi/CadenaOriginal40.h"
#include "cfdi/LeeComprobante.h"
#include "cfdi/Pagos20.h"
#include "cfdi/Sello.h"
#include "cfdi33/Cfdi33Prueba.h"
#include "cfdi33/Comprobante33.h"

#include <QFile>

#include <functional>

using cfdi::GeneraXMLTimbrado33;
using cfdi::leeComprobante33;
using cfdi::OptText;
using cfdi::Timbrador;
using platform::xml::Element;
using pruebacfdi::dec;
using pruebacfdi::hijo;
using pruebacfdi::leeArchivo;
using pruebacfdi::raizDe;
using pruebacfdi33::t;

namespace {

// Documents are built as database rows, sealed and stamped by sellaYTimbra, and written again by
// escribe or by the writer under test. The original string returned at sealing is the yardstick:
// the file read back must still pass the check against it. Tests that look at how stored values
// turn into attributes stop earlier, at the readers or at NodoComprobante33, and need no seal. The
// looped tests move to a new folio for each document they create, so rows added for one case do
// not mix with the next.
class Cfdi33 : public pruebacfdi33::BaseCfdi33 {};
TELORINA_DB_TEST_SUITE(Cfdi33);

// Lists the direct children by name in document order, repeats included, so one comparison checks
// presence, order and that nothing else is there.
std::vector<QString> hijos(const Element &e)
{
    std::vector<QString> out;
    for (const auto &h : e.children)
        out.push_back(h.name);
    return out;
}

// Both the sealed string and the file are held against the handwritten text rather than against
// each other, so a mistake common to the two would still show.
TEST_P(Cfdi33, aPlainDocumentGivesBackTheOriginalStringItWasSealedOver)
{
    documento33(1);
    // Written by hand from the stored values, in the order of the published transformation.
    const QString esperada =
        t("||3.3|A|1|2024-03-05T10:20:30|03|30001000000500003416|CONTADO|1000.00|MXN|1160.00|"
          "I|PUE|06600|EKU9003173C9|ESCUELA KEMPER URGATE SA DE CV|601|URE180429TM6|"
          "UNIVERSIDAD ROBOTICA ESPAÑOLA|G03|80131500|RENTA-01|1.000000|E48|Servicio|"
          "Renta del local 5|1000.000000|1000.000000|1000.000000|002|Tasa|0.160000|"
          "160.000000|002|Tasa|0.160000|160.00|160.00||");
    // Line values carry six decimals, the header and summary two: 1000.000000 at 0.160000 gives
    // 160.000000, the summary repeats it as 160.00, and the header total is 1000.00 + 160.00 =
    // 1160.00.
    EXPECT_EQ(sellaYTimbra(1, documento()), esperada);
    const auto hecho = escribe(documento(), 1);
    ASSERT_TRUE(hecho.has_value());
    EXPECT_TRUE(hecho->timbrado);
    EXPECT_EQ(hecho->ruta, archivo(1));
    const auto check = pruebacfdi::satCheck(archivo(1), esperada);
    EXPECT_TRUE(check.ok) << check.salida.toStdString();
    const Element raiz = raizDe(leeArchivo(archivo(1)));
    EXPECT_EQ(raiz.attributeValue(QStringLiteral("xmlns:cfdi")), cfdi::ns::kCfdi33);
    const Element *comp = hijo(raiz, "cfdi:Complemento");
    ASSERT_NE(comp, nullptr);
    // With no complement rows stored, the stamp must be the single child of the node.
    EXPECT_EQ(hijos(*comp), std::vector<QString>{QStringLiteral("tfd:TimbreFiscalDigital")});
}

// One complement to try: the rows to store before sealing, the nodes expected beside the stamp,
// and further checks on the parsed root.
struct Complemento33 {
    const char *nombre;
    std::function<void(Cfdi33 &, int)> prepara;
    std::vector<const char *> enComplemento; // before the stamp
    // The empty default lets a case without further checks leave the field out. An ASSERT_ inside
    // it leaves this function, not the test that calls it.
    std::function<void(const Element &)> revisa = [](const Element &) {};
};

// The caller passes the folio, so each prepara must store its rows under the number it receives
// and create the document itself through documento33.
std::vector<Complemento33> complementos()
{
    using F = Cfdi33;
    return {
        {"local taxes",
         [](F &f, int n) {
             // The local withholding lowers the total: 1000 + 160 - 40 = 1120, where 40 is 4
             // percent of the subtotal. No COMPLEMENTO marker is set; the IMPLOCALES row is what
             // brings the node in.
             f.documento33(n, {{QStringLiteral("TOTAL"), dec("1120")}});
             f.fila("IMPLOCALES",
                    {{QStringLiteral("VERSION"), t("1.0")},
                     {QStringLiteral("TOTALRETENCIONES"), dec("40")},
                     {QStringLiteral("IMPORTERETENCIONES"), dec("40")},
                     {QStringLiteral("TASARETENCIONES"), dec("4")},
                     {QStringLiteral("DESCRETENCIONES"), t("Cedular & otros")},
                     {QStringLiteral("TOTALTRASLADADOS"), 0},
                     {QStringLiteral("IMPORTETRASLADADOS"), 0},
                     {QStringLiteral("TASATRASLADADOS"), 0},
                     {QStringLiteral("DESCTRASLADADOS"), QString()}},
                    n);
         },
         {"implocal:ImpuestosLocales"}},
        {"electoral",
         [](F &f, int n) {
             // The marker is stored with a trailing blank and the node is still expected, so
             // comparing it must not depend on that blank.
             f.documento33(n, {{QStringLiteral("COMPLEMENTO"), t("INE ")}});
             f.electoral(n);
         },
         {"ine:INE"}},
        {"foreign trade",
         [](F &f, int n) {
             // Residence is stored as a catalog description and written as its code: "Estados
             // Unidos (los)" must come out as USA, which revisa checks. The tax registration
             // number goes through unchanged.
             f.documento33(n, {{QStringLiteral("RFC"), t("XEXX010101000")},
                               {QStringLiteral("NOMBRE"), t("ACME INC")},
                               {QStringLiteral("COMPLEMENTO"), t("CExterior")},
                               {QStringLiteral("RESIDENCIAFISCAL"), t("Estados Unidos (los)")},
                               {QStringLiteral("NUMREGIDTRIB"), t("123456789")},
                               {QStringLiteral("USOCFDI"), t("Por definir")}});
             f.comercioExterior(n);
         },
         {"cce11:ComercioExterior"},
         [](const Element &raiz) {
             const Element *r = hijo(raiz, "cfdi:Receptor");
             ASSERT_NE(r, nullptr);
             EXPECT_EQ(r->attributeValue(QStringLiteral("ResidenciaFiscal")), t("USA"));
             EXPECT_EQ(r->attributeValue(QStringLiteral("NumRegIdTrib")), t("123456789"));
         }},
        {"notaries",
         [](F &f, int n) {
             // Like the local taxes, this complement needs no marker on the document: its own rows
             // are enough.
             f.documento33(n);
             f.fila("NOTARIOSPUBLICOS",
                    {{QStringLiteral("VERSION"), t("1.0")},
                     {QStringLiteral("NUMINSTRUMENTONOTARIAL"), 77},
                     {QStringLiteral("FECHAINSTNOTARIAL"), QDateTime(QDate(2019, 7, 1), QTime(0, 0))},
                     {QStringLiteral("MONTOOPERACION"), dec("900000")},
                     {QStringLiteral("SUBTOTAL"), dec("1000")},
                     {QStringLiteral("IVA"), dec("160")},
                     {QStringLiteral("CURP"), t("AAAA800101HDFLRN09")},
                     {QStringLiteral("NUMNOTARIA"), 3},
                     {QStringLiteral("ENTIDADFEDERATIVA"), t("CIUDAD DE MEXICO")},
                     {QStringLiteral("COPROPIEDADENAJENANTE"), t("0")},
                     {QStringLiteral("COPROPIEDADADQUIRIENTE"), t("0")}},
                    n);
             f.fila("DESCINMUEBLES",
                    {{QStringLiteral("PARTIDA"), 1},
                     {QStringLiteral("TIPOINMUEBLE"), t("Casa habitación")},
                     {QStringLiteral("CALLE"), t("Insurgentes")},
                     {QStringLiteral("MUNICIPIO"), t("Cuauhtémoc")},
                     {QStringLiteral("ESTADO"), t("CIUDAD DE MEXICO")},
                     {QStringLiteral("PAIS"), t("México")},
                     {QStringLiteral("CODIGOPOSTAL"), t("06700")}},
                    n);
             // Both parties are stored with PARTIDA 1 in the same table; ENAJENANTEOADQUIRIENTE is
             // what tells seller from buyer.
             for (const char *quien : {"Enajenante", "Adquiriente"})
                 f.fila("ENAJENANTESYADQUIRIENTES",
                        {{QStringLiteral("PARTIDA"), 1},
                         {QStringLiteral("ENAJENANTEOADQUIRIENTE"), t(quien)},
                         {QStringLiteral("NOMBRE"), t("ANA")},
                         {QStringLiteral("APELLIDOPATERNO"), t("LOPEZ")},
                         {QStringLiteral("RFC"), t("LOAA800101AB1")},
                         {QStringLiteral("CURP"), t("LOAA800101MDFPNN01")}},
                        n);
         },
         {"notariospublicos:NotariosPublicos"}},
        {"construction services",
         [](F &f, int n) {
             f.documento33(n, {{QStringLiteral("COMPLEMENTO"), t("SPCONSTRUCCION")}});
             f.fila("REGSPCONSTRUCCION",
                    {{QStringLiteral("VERSION"), t("1.0")},
                     {QStringLiteral("NUMPERLICOAUT"), t("LIC-2019-7")},
                     {QStringLiteral("IMBCALLE"), t("Insurgentes")},
                     {QStringLiteral("IMBMUNICIPIO"), t("Cuauhtémoc")},
                     {QStringLiteral("IMBESTADO"), t("CIUDAD DE MEXICO")},
                     {QStringLiteral("IMBCODIGOPOSTAL"), t("06700")}},
                    n);
         },
         {"servicioparcial:parcialesconstruccion"}},
        {"education, on every concept",
         [](F &f, int n) {
             // A second line of 1000 with its 160 of tax doubles the document, so the stored
             // header has to follow: 2000 + 320 = 2320.
             f.documento33(n, {{QStringLiteral("COMPLEMENTO"), t("IEDU")},
                               {QStringLiteral("SUBTOTAL"), dec("2000")},
                               {QStringLiteral("TOTAL"), dec("2320")},
                               {QStringLiteral("TOTALIMPUESTOSTRASLADADOS"), dec("320")}});
             f.linea(n, 2,
                     {{QStringLiteral("CLAVEPRODSERV"), pruebacfdi33::kRenta},
                      {QStringLiteral("CLAVEUNIDAD"), pruebacfdi33::kUnidadServicio}});
             f.impuesto(n, 2, "Traslado", "IVA", "Tasa", dec("1000"), dec("0.16"), dec("160"));
             // A single row for the document, which the writer must repeat under both concepts.
             // That is why the list of nodes expected in cfdi:Complemento is empty for this case
             // and the check looks inside the concepts instead.
             f.fila("REGIEDU",
                    {{QStringLiteral("VERSION"), t("1.0")},
                     {QStringLiteral("NOMBREALUMNO"), t("LUIS PEREZ")},
                     {QStringLiteral("CURP"), t("PEPL100101HDFRRS01")},
                     {QStringLiteral("NIVELEDUCATIVO"), t("Primaria")},
                     {QStringLiteral("AUTRVOE"), t("1234")}},
                    n);
         },
         {},
         [](const Element &raiz) {
             const auto conceptos =
                 hijo(raiz, "cfdi:Conceptos")->childrenNamed(QStringLiteral("cfdi:Concepto"));
             // Two concepts are needed to tell "on every concept" from "on the first one".
             ASSERT_EQ(conceptos.size(), 2u);
             for (const Element *c : conceptos) {
                 const Element *cc = hijo(*c, "cfdi:ComplementoConcepto");
                 ASSERT_NE(cc, nullptr);
                 EXPECT_EQ(hijo(*cc, "iedu:instEducativas")->attributeValue(QStringLiteral("CURP")),
                           t("PEPL100101HDFRRS01"));
             }
         }},
        {"Liverpool retail detail",
         [](F &f, int n) {
             f.documento33(n);
             // The rows hold pieces of one XML node: the first opens it, the eighth closes it, and
             // it is well formed only when all are joined in order. The first piece declares its
             // own namespace, yet the test later looks for that declaration on the root.
             const char *lineas[] = {
                 "<detallista:detallista contentVersion=\"1.3.1\" documentStatus=\"ORIGINAL\" "
                 "documentStructureVersion=\"AMC8.1\" type=\"SimpleInvoiceType\" "
                 "xmlns:detallista=\"http://www.sat.gob.mx/detallista\" "
                 "xsi:schemaLocation=\"http://www.sat.gob.mx/"
                 "detallista http://www.sat.gob.mx/sitio_internet/cfd/detallista/detallista.xsd\">",
                 "<detallista:requestForPaymentIdentification><detallista:entityType>INVOICE"
                 "</detallista:entityType></detallista:requestForPaymentIdentification>",
                 "<detallista:orderIdentification><detallista:referenceIdentification type=\"ON\">4500123"
                 "</detallista:referenceIdentification><detallista:ReferenceDate>2019-07-01"
                 "</detallista:ReferenceDate></detallista:orderIdentification>",
                 "<detallista:AdditionalInformation><detallista:referenceIdentification type=\"ON\">77"
                 "</detallista:referenceIdentification></detallista:AdditionalInformation>",
                 "<detallista:buyer><detallista:gln>7504000107903</detallista:gln></detallista:buyer>",
                 "<detallista:seller><detallista:gln>0000001234567</detallista:gln>"
                 "<detallista:alternatePartyIdentification "
                 "type=\"SELLER_ASSIGNED_IDENTIFIER_FOR_A_PARTY\">998"
                 "</detallista:alternatePartyIdentification></detallista:seller>",
                 "<detallista:totalAmount><detallista:Amount>1000.00</detallista:Amount></"
                 "detallista:totalAmount>",
                 "</detallista:detallista>"};
             int partida = 0;
             // PARTIDA runs from 1 to 8 and gives the order for joining. The rows sit in ADDENDA,
             // but under this addendum name the content must land in cfdi:Complemento, before the
             // stamp, and not in cfdi:Addenda as a free addendum does.
             for (const char *l : lineas)
                 f.fila("ADDENDA",
                        {{QStringLiteral("PARTIDA"), ++partida},
                         {QStringLiteral("NOMBREADDENDA"), t("LIVERPOOL")},
                         {QStringLiteral("NOMCAMPO"), QString()},
                         {QStringLiteral("VALORCAMPO"), t(l)}},
                        n);
         },
         {"detallista:detallista"}},
    };
}

TEST_P(Cfdi33, everyComplementPassesTheSchemaTheTransformationAndTheSeal)
{
    // The seven complements take folios 11 to 17.
    int folio = 10;
    for (const auto &caso : complementos()) {
        SCOPED_TRACE(caso.nombre);
        ++folio;
        caso.prepara(*this, folio);
        // Sealing has to follow prepara: the original string covers the complement rows, so a row
        // added later would not be in it.
        const QString cadena = sellaYTimbra(folio, documento());
        const auto hecho = escribe(documento(), folio);
        ASSERT_TRUE(hecho.has_value());
        const auto check = pruebacfdi::satCheck(archivo(folio), cadena);
        EXPECT_TRUE(check.ok) << check.salida.toStdString();
        const Element raiz = raizDe(leeArchivo(archivo(folio)));
        const Element *comp = hijo(raiz, "cfdi:Complemento");
        ASSERT_NE(comp, nullptr);
        std::vector<QString> esperados;
        for (const char *n : caso.enComplemento)
            esperados.push_back(t(n));
        // The stamp goes last, after the document's own complements, and the comparison is exact.
        // For the education case it is the only name left.
        esperados.push_back(QStringLiteral("tfd:TimbreFiscalDigital"));
        EXPECT_EQ(hijos(*comp), esperados);
        // The complements' declarations stand on the root, as the tidy-up leaves them.
        for (const char *n : caso.enComplemento) {
            // Takes the part before the colon: "ine:INE" gives "ine", so the root must have
            // xmlns:ine.
            const QString prefijo = t(n).section(QLatin1Char(':'), 0, 0);
            EXPECT_TRUE(raiz.hasAttribute(QStringLiteral("xmlns:") + prefijo)) << n;
        }
        caso.revisa(raiz);
    }
}

// Each case overrides a few columns of the usual document, reads it and builds the node in memory.
// Nothing is sealed, written or checked against the schemas, so a case may hold values a valid
// document could not, such as a currency the catalog does not know.
TEST_P(Cfdi33, headerRulesFollowTheStoredDescriptions)
{
    const struct {
        const char *por;
        QVariantMap cambios;
        // A null pointer asks for the attribute to be absent, while an empty string compares its
        // value with empty text; the two must not be swapped.
        std::vector<std::pair<const char *, const char *>> atributos; // nullptr: not written
    } casos[] = {
        {"a payment form missing from the catalog leaves FormaPago out",
         {{QStringLiteral("FORMAPAGO"), t("Trueque")}},
         {{"FormaPago", nullptr}, {"CondicionesDePago", "CONTADO"}}},
        {"payment in instalments is on credit",
         {{QStringLiteral("METODOPAGO"), pruebacfdi33::kParcialidades}},
         {{"MetodoPago", "PPD"}, {"CondicionesDePago", "CREDITO"}}},
        {"a global sale has no payment conditions",
         {{QStringLiteral("INGRESOPOR"), t("VENTA GLOBAL")}},
         {{"CondicionesDePago", nullptr}}},
        {"a global sale in other letter case is none",
         {{QStringLiteral("INGRESOPOR"), t("Venta Global")}},
         {{"CondicionesDePago", "CONTADO"}}},
        {"a foreign currency carries its rate in six decimals",
         {{QStringLiteral("MONEDA"), t("Dolar americano")}, {QStringLiteral("TIPOCAMBIO"), dec("17.5")}},
         {{"Moneda", "USD"}, {"TipoCambio", "17.500000"}, {"Total", "1160.00"}}},
        {"a currency without decimals",
         {{QStringLiteral("MONEDA"), t("Yen")}, {QStringLiteral("TIPOCAMBIO"), dec("0.12")}},
         {{"SubTotal", "1000"}, {"Total", "1160"}}},
        {"a currency missing from the catalog writes plain amounts",
         {{QStringLiteral("MONEDA"), t("Doblones")},
          {QStringLiteral("TOTAL"), dec("1160.5")},
          {QStringLiteral("TIPOCAMBIO"), dec("2")}},
         {{"Moneda", ""}, {"Total", "1160.5"}, {"TipoCambio", "2.000000"}}},
        {"a transfer voucher carries no amounts, form, conditions or method",
         {{QStringLiteral("TIPODECOMPROBANTE"), t("Traslado")}},
         {{"SubTotal", "0.00"},
          {"Total", "0.00"},
          {"FormaPago", nullptr},
          {"MetodoPago", nullptr},
          {"CondicionesDePago", nullptr}}},
        {"a discount above zero", {{QStringLiteral("DESCUENTO"), dec("10")}}, {{"Descuento", "10.00"}}},
        {"descriptions compare as the original database did",
         {{QStringLiteral("FORMAPAGO"), t("EFECTIVO  ")}},
         {{"FormaPago", "01"}}},
    };
    // Folios 41 to 50. Two rules of comparison stand side by side in the cases: catalog
    // descriptions ignore letter case and trailing blanks, so "EFECTIVO  " gives 01, but
    // INGRESOPOR is compared exactly, so "Venta Global" is not taken for "VENTA GLOBAL".
    int folio = 40;
    for (const auto &c : casos) {
        SCOPED_TRACE(c.por);
        documento33(++folio, c.cambios);
        auto leido = leeComprobante33(db(), QStringLiteral("A"), folio);
        ASSERT_TRUE(leido.ok()) << leido.error().text().toStdString();
        // Decimals follow the currency: a total of 1160 is written 1160.00 in dollars and 1160 in
        // yen, and with an unknown currency 1160.5 stays 1160.5. The exchange rate has six
        // decimals even then, so 2 becomes 2.000000.
        const Element raiz = NodoComprobante33(*leido);
        for (const auto &[nombre, valor] : c.atributos) {
            if (valor)
                EXPECT_EQ(raiz.attributeValue(t(nombre)), t(valor)) << nombre;
            else
                EXPECT_FALSE(raiz.hasAttribute(t(nombre))) << nombre;
        }
    }
}

TEST_P(Cfdi33, issuerReceiverAndConceptsAreCleanedAsTheyWereStamped)
{
    // The receiver's RFC must come out trimmed and in capitals, while the name keeps its single
    // apostrophe and its ampersand.
    documento33(51, {{QStringLiteral("RFC"), t(" ure180429tm6 ")},
                     {QStringLiteral("NOMBRE"), t("O'HARA & HIJOS")},
                     {QStringLiteral("COMP_RELACIONADOS"), 1}});
    // In SQL the doubled quote stores one apostrophe, KEMPER'S. The issuer's name is expected back
    // with two, unlike the receiver's name above; making both alike would change text that was
    // already sealed.
    ejecuta(QStringLiteral("UPDATE VARSIS SET CONTRIBUYENTE = 'KEMPER''S URGATE'"));
    // The article follows the issuer's rule: R'01 is stored and R''01 is written. A unit made of
    // blanks counts as empty, so its attribute is left out.
    ejecuta(QStringLiteral("UPDATE DETHONORARIOS SET ARTICULO = 'R''01', UNIDAD = '  ' WHERE FOLIO = 51"));
    // An exempt transfer has a base but null rate and amount. It must stay on the concept and drop
    // out of the summary.
    impuesto(51, 1, "Traslado", "IVA", "Exento", dec("50"), QVariant(), QVariant(), 2);
    impuesto(51, 1, "Retencion", "ISR", "Tasa", dec("1000"), dec("0.1"), dec("100"), 3);
    // The outer blanks must go and the double blanks between the groups must stay, since they
    // belong to the customs number. A cleaner that collapses runs, as NormalizaValorXML does,
    // would spoil it.
    fila("DATOSADUANALES",
         {{QStringLiteral("CONTROL"), 1},
          {QStringLiteral("NOPEDIMENTOCONCATENADO"), t(" 19  47  3807  9001234 ")}},
         51);
    // Three relation types are stored for one document. The two that the catalog knows end up in a
    // single node.
    for (const auto &[tipo, uuid] :
         {std::pair{"Nota de crédito de los documentos relacionados", "AAAAAAAA-1111-2222-3333-444444444444"},
          std::pair{"Sustitución de los CFDI previos", "BBBBBBBB-1111-2222-3333-444444444444"},
          std::pair{"Relación que ya no existe", "CCCCCCCC-1111-2222-3333-444444444444"}})
        fila("COMP_RELACIONADOS",
             {{QStringLiteral("TIPORELACION"), t(tipo)}, {QStringLiteral("UUID"), t(uuid)}}, 51);

    auto leido = leeComprobante33(db(), QStringLiteral("A"), 51);
    ASSERT_TRUE(leido.ok()) << leido.error().text().toStdString();
    const Element raiz = NodoComprobante33(*leido);
    const Element *emisor = hijo(raiz, "cfdi:Emisor");
    ASSERT_NE(emisor, nullptr);
    EXPECT_EQ(emisor->attributeValue(QStringLiteral("Nombre")), t("KEMPER''S URGATE"));
    const Element *receptor = hijo(raiz, "cfdi:Receptor");
    ASSERT_NE(receptor, nullptr);
    EXPECT_EQ(receptor->attributeValue(QStringLiteral("Rfc")), t("URE180429TM6"));
    EXPECT_EQ(receptor->attributeValue(QStringLiteral("Nombre")), t("O'HARA & HIJOS"));

    const Element *rel = hijo(raiz, "cfdi:CfdiRelacionados");
    ASSERT_NE(rel, nullptr);
    // The code is that of the first row, the credit note; the second known type adds its UUID
    // under the same node without a code of its own.
    EXPECT_EQ(rel->attributeValue(QStringLiteral("TipoRelacion")), t("01"));
    EXPECT_EQ(rel->children.size(), 2u) << "a relation type missing from the catalog is left out";

    const Element *concepto = hijo(*hijo(raiz, "cfdi:Conceptos"), "cfdi:Concepto");
    ASSERT_NE(concepto, nullptr);
    EXPECT_EQ(concepto->attributeValue(QStringLiteral("NoIdentificacion")), t("R''01"));
    EXPECT_FALSE(concepto->hasAttribute(QStringLiteral("Unidad")));
    // ObjetoImp belongs to CFDI 4.0; a 3.3 concept must not have it.
    EXPECT_FALSE(concepto->hasAttribute(QStringLiteral("ObjetoImp")));
    const Element *impuestos = hijo(*concepto, "cfdi:Impuestos");
    ASSERT_NE(impuestos, nullptr);
    const auto traslados = hijo(*impuestos, "cfdi:Traslados")->children;
    ASSERT_EQ(traslados.size(), 2u);
    EXPECT_EQ(traslados[1].attributeValue(QStringLiteral("TipoFactor")), t("Exento"));
    // For an exempt tax the rate is left out altogether instead of being written as zero.
    EXPECT_FALSE(traslados[1].hasAttribute(QStringLiteral("TasaOCuota")));
    EXPECT_EQ(hijo(*impuestos, "cfdi:Retenciones")->children.at(0).attributeValue(QStringLiteral("Impuesto")),
              t("001"));
    EXPECT_EQ(hijo(*concepto, "cfdi:InformacionAduanera")->attributeValue(QStringLiteral("NumeroPedimento")),
              t("19  47  3807  9001234"));

    // The summary: retentions by tax, non-exempt transfers grouped; the totals are the header's.
    const Element *resumen = hijo(raiz, "cfdi:Impuestos");
    ASSERT_NE(resumen, nullptr);
    // The withholding of 100 added above does not reach this total. It is copied from the header
    // row, which this test left alone, so it remains 0.00 even with a cfdi:Retenciones node
    // beneath it.
    EXPECT_EQ(resumen->attributeValue(QStringLiteral("TotalImpuestosRetenidos")), t("0.00"));
    EXPECT_EQ(resumen->attributeValue(QStringLiteral("TotalImpuestosTrasladados")), t("160.00"));
    // In the summary retentions come before transfers, and the comparison holds the writer to that
    // order.
    EXPECT_EQ(hijos(*resumen),
              (std::vector<QString>{QStringLiteral("cfdi:Retenciones"), QStringLiteral("cfdi:Traslados")}));
    // The concept has two transfers, but the exempt one is not grouped, so the summary has one.
    EXPECT_EQ(hijo(*resumen, "cfdi:Traslados")->children.size(), 1u);
    // A base in the summary is a 4.0 attribute as well.
    EXPECT_FALSE(hijo(*resumen, "cfdi:Traslados")->children.at(0).hasAttribute(QStringLiteral("Base")));
}

TEST_P(Cfdi33, aStampedFileWithAFreeAddendumPassesWithoutIt)
{
    documento33(61);
    // This addendum is stored before sealing, yet it must not alter the original string. The
    // ampersand makes the value need escaping in the file.
    fila("ADDENDA",
         {{QStringLiteral("PARTIDA"), 1},
          {QStringLiteral("NOMBREADDENDA"), t("PEDIDO")},
          {QStringLiteral("NOMCAMPO"), t("Orden")},
          {QStringLiteral("VALORCAMPO"), t("4500 & 7")}},
         61);
    const QString cadena = sellaYTimbra(61, documento());
    const auto hecho = escribe(documento(), 61);
    ASSERT_TRUE(hecho.has_value());
    EXPECT_TRUE(hecho->avisos.isEmpty());
    const QByteArray xml = leeArchivo(archivo(61));
    const Element raiz = raizDe(xml);
    // The addendum follows the complement that holds the stamp, as the last child of the root.
    EXPECT_EQ(hijos(raiz).back(), QStringLiteral("cfdi:Addenda"));
    // Parsing undoes the escaping, so the value must equal the stored text; escaping it twice
    // would show here as "&amp;".
    EXPECT_EQ(hijo(raiz, "cfdi:Addenda")->stringValue(), t("4500 & 7"));
    const auto check = pruebacfdi::satCheckSinAddenda(xml, cadena);
    EXPECT_TRUE(check.ok) << check.salida.toStdString();
}

// A 3.3 payment receipt with one payment of 1500 USD for one paid document.
void recibo(Cfdi33 &f, int folio, const char *complemento)
{
    // The receipt itself amounts to nothing: zero totals in "Sin moneda", with the money stated in
    // the payment rows below. The complemento argument fills the marker that decides whether those
    // rows are written at all.
    f.inserta(QStringLiteral("PAGOS"),
              {{QStringLiteral("SUCURSAL"), t("MATRIZ")},
               {QStringLiteral("SERIE"), t("P")},
               {QStringLiteral("FOLIO"), folio},
               {QStringLiteral("FECHA"), QDateTime(QDate(2019, 7, 4), QTime(15, 3, 9))},
               {QStringLiteral("MONEDA"), t("Sin moneda")},
               {QStringLiteral("SUBTOTAL"), 0},
               {QStringLiteral("TOTAL"), 0},
               {QStringLiteral("RFC"), t("URE180429TM6")},
               {QStringLiteral("NOMBRE"), t("UNIVERSIDAD ROBOTICA ESPAÑOLA")},
               {QStringLiteral("TIPODECOMPROBANTE"), t("Pago")},
               {QStringLiteral("METODOPAGO"), pruebacfdi33::kParcialidades},
               {QStringLiteral("REGIMEN"), t("General de Ley Personas Morales")},
               {QStringLiteral("USOCFDI"), t("Por definir")},
               {QStringLiteral("LUGAREXPEDICION"), t("06600")},
               {QStringLiteral("COMP_RELACIONADOS"), 0},
               {QStringLiteral("COMPLEMENTO"), t(complemento)}});
    // The payment of 1500 dollars at 19.1234 is worth 28685.10 pesos, which is exactly what the
    // paid document receives below.
    f.fila("RECEPCION_PAGOS",
           {{QStringLiteral("VERSION"), t("1.0")},
            {QStringLiteral("FECHAPAGO"), QDateTime(QDate(2019, 7, 3), QTime(12, 0, 0))},
            {QStringLiteral("FORMADEPAGOP"), pruebacfdi33::kFormaTransferencia},
            {QStringLiteral("MONEDAP"), t("Dolar americano")},
            {QStringLiteral("TIPOCAMBIOP"), dec("19.1234")},
            {QStringLiteral("MONTO"), dec("1500")},
            {QStringLiteral("NUMOPERACION"), t("OP-77")},
            {QStringLiteral("NOMBANEXTORD"), t("Bank & Trust")}},
           folio, "P");
    // The balances agree: 30000 - 28685.1 = 1314.9. TIPOCAMBIODR goes the other way from
    // TIPOCAMBIOP, dollars for one peso, about 1 / 19.1234.
    f.fila("PAGOS_DETDR",
           {{QStringLiteral("PARTIDA"), 1},
            {QStringLiteral("IDDOCUMENTO"), t("6F35D3B5-3651-4370-BC2C-000000000001")},
            {QStringLiteral("SERIEF"), t("A")},
            {QStringLiteral("FOLIOF"), 1},
            {QStringLiteral("MONEDADR"), pruebacfdi33::kPesoMexicano},
            {QStringLiteral("TIPOCAMBIODR"), dec("0.052291")},
            {QStringLiteral("METODOPAGODR"), pruebacfdi33::kParcialidades},
            {QStringLiteral("NUMPARCIALIDAD"), 2},
            {QStringLiteral("IMPSALDOANT"), dec("30000")},
            {QStringLiteral("IMPPAGADO"), dec("28685.1")},
            {QStringLiteral("IMPSALDOINSOLUTO"), dec("1314.9")}},
           folio, "P");
}

TEST_P(Cfdi33, aPaymentReceiptWithPagos10PassesEveryCheck)
{
    recibo(*this, 1, "CRPagos");
    const QString cadena = sellaYTimbra(1, pago(), "P");
    // The original string holds the plain ampersand of "Bank & Trust", not its entity; rates have
    // six decimals and amounts two, so 19.1234 reads 19.123400.
    EXPECT_TRUE(cadena.contains(t("|1.0|2019-07-03T12:00:00|03|USD|19.123400|1500.00|OP-77|Bank & Trust|")))
        << cadena.toStdString();
    EXPECT_TRUE(cadena.contains(t("|MXN|0.052291|PPD|2|30000.00|28685.10|1314.90|"))) << cadena.toStdString();
    const auto hecho = escribe(pago(), 1);
    ASSERT_TRUE(hecho.has_value());
    const auto check = pruebacfdi::satCheck(archivo(1, "P"), cadena);
    EXPECT_TRUE(check.ok) << check.salida.toStdString();
    const Element raiz = raizDe(leeArchivo(archivo(1, "P")));
    // A receipt in the currency XXX writes its subtotal as a bare 0, without decimals.
    EXPECT_EQ(raiz.attributeValue(QStringLiteral("SubTotal")), t("0"));
    EXPECT_EQ(raiz.attributeValue(QStringLiteral("Moneda")), t("XXX"));
    // A payment method is stored in PAGOS, but the receipt's header must not carry it; it appears
    // on the related document instead.
    EXPECT_FALSE(raiz.hasAttribute(QStringLiteral("MetodoPago")));
    EXPECT_EQ(
        hijos(*hijo(raiz, "cfdi:Complemento")),
        (std::vector<QString>{QStringLiteral("pago10:Pagos"), QStringLiteral("tfd:TimbreFiscalDigital")}));
}

// Rows of PAGOS_DETDR that leave out folio, currency or payment method take them from the row
// before; the exchange rate is stated only against another currency, the instalment only for a
// deferred payment, and the payment chain's type by its catalog code.
TEST_P(Cfdi33, relatedDocumentsCarryOverWhatARowLeavesOut)
{
    recibo(*this, 3, "CRPagos");
    // The three texts are treated differently: the certificate is encoded in Base64, so "abc"
    // becomes "YWJj", the chain "cadena" stays as it is, and the type "SPEI" turns into the code
    // 01.
    ejecuta(QStringLiteral("UPDATE RECEPCION_PAGOS SET TIPOCADPAGO = 'SPEI', CERTPAGO = 'abc', "
                           "CADPAGO = 'cadena', SELLOPAGO = 'sello' WHERE FOLIO = 3"));
    // This row leaves out SERIEF, FOLIOF, MONEDADR and METODOPAGODR. The last three come from the
    // row before, but the series does not carry over and stays empty.
    fila("PAGOS_DETDR",
         {{QStringLiteral("PARTIDA"), 2},
          {QStringLiteral("IDDOCUMENTO"), t("6F35D3B5-3651-4370-BC2C-000000000002")},
          {QStringLiteral("TIPOCAMBIODR"), dec("0.052291")},
          {QStringLiteral("NUMPARCIALIDAD"), 1},
          {QStringLiteral("IMPSALDOANT"), dec("500")},
          {QStringLiteral("IMPPAGADO"), dec("500")},
          {QStringLiteral("IMPSALDOINSOLUTO"), dec("0")}},
         3, "P");
    // This row states its own folio, currency and method, so nothing may be carried into it. It is
    // also paid in the payment's currency and in one exhibition, and lacks a previous balance.
    fila("PAGOS_DETDR",
         {{QStringLiteral("PARTIDA"), 3},
          {QStringLiteral("IDDOCUMENTO"), t("6F35D3B5-3651-4370-BC2C-000000000003")},
          {QStringLiteral("FOLIOF"), 9},
          {QStringLiteral("MONEDADR"), t("Dolar americano")},
          {QStringLiteral("TIPOCAMBIODR"), dec("1")},
          {QStringLiteral("METODOPAGODR"), pruebacfdi33::kUnaExhibicion},
          {QStringLiteral("NUMPARCIALIDAD"), 1},
          {QStringLiteral("IMPPAGADO"), dec("12.5")},
          {QStringLiteral("IMPSALDOINSOLUTO"), dec("-1")}},
         3, "P");

    auto leido = cfdi::leeComprobantePago33(db(), QStringLiteral("P"), 3);
    ASSERT_TRUE(leido.ok()) << leido.error().text().toStdString();
    ASSERT_TRUE(leido->pagos.has_value());
    const cfdi::Pago10 &p = leido->pagos->pago;
    EXPECT_EQ(p.monedaP, t("USD"));
    EXPECT_EQ(p.tipoCambioP, OptText(t("19.123400")));
    EXPECT_EQ(p.tipoCadPago, OptText(t("01")));
    EXPECT_EQ(p.certPago, OptText(t("YWJj")));
    EXPECT_EQ(p.cadPago, OptText(t("cadena")));
    // The expectations below go by position, so the rows must arrive in PARTIDA order.
    ASSERT_EQ(p.doctos.size(), 3);

    const cfdi::DoctoRelacionado10 &arrastrado = p.doctos[1];
    EXPECT_EQ(arrastrado.serie, std::nullopt);
    EXPECT_EQ(arrastrado.folio, t("1"));
    EXPECT_EQ(arrastrado.monedaDR, t("MXN"));
    EXPECT_EQ(arrastrado.tipoCambioDR, OptText(t("0.052291")));
    EXPECT_EQ(arrastrado.metodoDePagoDR, t("PPD"));
    // The method carried over is PPD, and that is what keeps the instalment here: deciding before
    // the carry-over would lose it.
    EXPECT_EQ(arrastrado.numParcialidad, OptText(t("1")));
    EXPECT_EQ(arrastrado.impSaldoAnt, OptText(t("500.00")));
    EXPECT_EQ(arrastrado.impSaldoInsoluto, OptText(t("0.00")));

    const cfdi::DoctoRelacionado10 &enDolares = p.doctos[2];
    EXPECT_EQ(enDolares.folio, t("9"));
    EXPECT_EQ(enDolares.monedaDR, t("USD"));
    // A rate of 1 is stored, but the document and the payment are both in dollars, so none is
    // given.
    EXPECT_EQ(enDolares.tipoCambioDR, std::nullopt);
    EXPECT_EQ(enDolares.metodoDePagoDR, t("PUE"));
    // An instalment of 1 is stored too and is dropped because the method is PUE.
    EXPECT_EQ(enDolares.numParcialidad, std::nullopt);
    EXPECT_EQ(enDolares.impSaldoAnt, std::nullopt);
    EXPECT_EQ(enDolares.impPagado, OptText(t("12.50")));
    // A stored balance of -1 is left out, whereas the 0 of the row before is written as 0.00; zero
    // is a value, a negative balance is not.
    EXPECT_EQ(enDolares.impSaldoInsoluto, std::nullopt);
}

// The four readers of stored documents refuse one they cannot find or that has no date, naming it
// by its kind, series and folio, each in its own family of codes.
TEST_P(Cfdi33, theReadersNameTheDocumentTheyRefuse)
{
    // A5 and P6 exist and lack only their date, which separates the "vacio" cases from those where
    // folio 99 has no row.
    documento33(5, {{QStringLiteral("FECHA"), QVariant()}});
    recibo(*this, 6, "CRPagos");
    ejecuta(QStringLiteral("UPDATE PAGOS SET FECHA = NULL WHERE FOLIO = 6"));
    // Generic because the four readers return different result types. A reader that wrongly
    // succeeds yields a default Error, which then fails the comparisons of code and text.
    const auto fallo = [](const auto &r) { return r.ok() ? platform::Error{} : r.error(); };
    struct Caso {
        const char *por;
        std::function<platform::Error()> lee;
        const char *codigo, *mensaje;
    };
    const QString a = QStringLiteral("A"), p = QStringLiteral("P");
    // The 4.0 readers answer with "cfdi." codes and call a payment a "recibo de pago"; the 3.3
    // readers answer with "cfdi33." and call both kinds "documento". P6 is read by both receipt
    // readers, and each reports the missing date in its own words.
    const Caso casos[] = {
        {"4.0 invoice without row", [&] { return fallo(cfdi::leeComprobante40(db(), a, 99)); },
         "cfdi.documento", "No existe el documento A99"},
        {"4.0 receipt without row", [&] { return fallo(cfdi::leeComprobantePago20(db(), p, 99)); },
         "cfdi.documento", "No existe el recibo de pago P99"},
        {"3.3 invoice without row", [&] { return fallo(leeComprobante33(db(), a, 99)); }, "cfdi33.documento",
         "No existe el documento A99"},
        {"3.3 receipt without row", [&] { return fallo(cfdi::leeComprobantePago33(db(), p, 99)); },
         "cfdi33.documento", "No existe el documento P99"},
        {"3.3 invoice without date", [&] { return fallo(leeComprobante33(db(), a, 5)); }, "cfdi33.vacio",
         "El documento A5 no tiene FECHA"},
        {"4.0 receipt without date", [&] { return fallo(cfdi::leeComprobantePago20(db(), p, 6)); },
         "cfdi.vacio", "El recibo de pago P6 no tiene FECHA"},
        {"3.3 receipt without date", [&] { return fallo(cfdi::leeComprobantePago33(db(), p, 6)); },
         "cfdi33.vacio", "El documento P6 no tiene FECHA"},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.por);
        const platform::Error e = caso.lee();
        EXPECT_EQ(e.kind, platform::ErrorKind::Validation);
        EXPECT_EQ(e.code, t(caso.codigo));
        EXPECT_EQ(e.message, t(caso.mensaje));
    }
}

TEST_P(Cfdi33, aReceiptWithoutThePaymentsMarkerGetsItsStampInAWholeNode)
{
    // The payment rows are stored as usual, but the marker is empty, so no pago10:Pagos node is
    // written. The stamp then finds no complement to join and needs a cfdi:Complemento of its own.
    recibo(*this, 2, "");
    const QString cadena = sellaYTimbra(2, pago(), "P");
    ASSERT_TRUE(escribe(pago(), 2).has_value());
    const auto check = pruebacfdi::satCheck(archivo(2, "P"), cadena);
    EXPECT_TRUE(check.ok) << check.salida.toStdString();
    const Element raiz = raizDe(leeArchivo(archivo(2, "P")));
    EXPECT_EQ(hijos(*hijo(raiz, "cfdi:Complemento")),
              std::vector<QString>{QStringLiteral("tfd:TimbreFiscalDigital")});
}

TEST_P(Cfdi33, aDuplicateCarriesTheCertificateThatSealedTheDocument)
{
    documento33(71);
    const QString cadena = sellaYTimbra(71, documento());
    // The series has since moved to another certificate file.
    ejecuta(QStringLiteral(
                "UPDATE CLAFIEL SET archivocer = 'CSD09_AAA010101AAA.cer', DATOSCER = ? WHERE SERIE = 'A'"),
            {pruebacfdi::contenidoPrueba(testsupport::satDir() +
                                         QStringLiteral("/certs/CSD09_AAA010101AAA.cer"))});
    // An explicit target writes the duplicate there, away from the series' folder.
    const QString destino = ruta(QStringLiteral("ADuplicado71.XML"));
    auto r = GeneraXMLTimbrado33(db(), QStringLiteral("A"), 71, destino);
    ASSERT_TRUE(r.ok() && r->has_value()) << (r ? "" : r.error().text().toStdString());
    // The check against the seal passes only with the sealing certificate, so it shows that the
    // one stored with the document was used and not the series' new file.
    const auto check = pruebacfdi::satCheck(destino, cadena);
    EXPECT_TRUE(check.ok) << check.salida.toStdString();

    // Without a stored certificate the series' file must be the one the number names.
    ejecuta(QStringLiteral("UPDATE DATOSELECTRONICA SET CERTIFICADO = NULL WHERE FOLIO = 71"));
    // With the stored copy gone, the writer falls back on the series' file. That is now another
    // certificate than the one the document's number names, and the seal would not match it, so
    // the call must fail instead of writing.
    auto otro = GeneraXMLTimbrado33(db(), QStringLiteral("A"), 71, destino);
    ASSERT_FALSE(otro.ok());
    EXPECT_EQ(otro.error().code, QStringLiteral("cfdi.timbrado.certificado"));
}

TEST_P(Cfdi33, aFailureIsReportedAndLeavesThePreviousFileAsItWas)
{
    // Each preparation damages one stored value after the document was stamped, and the code tells
    // which check caught it: the catalogs, the stamp or the certificate.
    const struct {
        const char *por;
        std::function<void(Cfdi33 &, int)> prepara;
        const char *codigo;
    } casos[] = {
        {"a product description no longer in the catalog",
         [](Cfdi33 &f, int n) {
             f.ejecuta(
                 QStringLiteral("UPDATE DETHONORARIOS SET CLAVEPRODSERV = 'Ya no existe' WHERE FOLIO = ?"),
                 {n});
         },
         "cfdi33.catalogo"},
        {"a tax description no longer in the catalog",
         [](Cfdi33 &f, int n) {
             f.ejecuta(QStringLiteral("UPDATE IMPUESTOS SET IMPUESTO = 'IVA 16' WHERE FOLIO = ?"), {n});
         },
         "cfdi33.catalogo"},
        {"a stored stamp of another document",
         [](Cfdi33 &f, int n) {
             // The UUID column now names the next folio while the stored stamp still holds this
             // one's, so the two disagree.
             f.ejecuta(QStringLiteral("UPDATE DATOSELECTRONICA SET UUID = ? WHERE FOLIO = ?"),
                       {pruebacfdi33::uuidDe(n + 1), n});
         },
         "cfdi.timbre"},
        {"a stored certificate that is not the sealing one",
         [](Cfdi33 &f, int n) {
             // Only the number changes; the certificate kept beside it is still the sealing one,
             // and the mismatch between them must be noticed.
             f.ejecuta(QStringLiteral("UPDATE DATOSELECTRONICA SET NOCERTIFICADO = '30001000000400002434' "
                                      "WHERE FOLIO = ?"),
                       {n});
         },
         "cfdi.timbrado.certificado"},
    };
    int folio = 80;
    for (const auto &c : casos) {
        SCOPED_TRACE(c.por);
        documento33(++folio);
        sellaYTimbra(folio, documento());
        // sellaYTimbra already leaves a file in the series' folder, which gives the comparison
        // below something to protect.
        const QByteArray antes = leeArchivo(archivo(folio));
        ASSERT_FALSE(antes.isEmpty());
        c.prepara(*this, folio);
        auto r = GeneraXMLTimbrado33(db(), QStringLiteral("A"), folio);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error().code, t(c.codigo)) << r.error().text().toStdString();
        EXPECT_EQ(leeArchivo(archivo(folio)), antes);
    }
    // A series of another kind, or none, is no 3.3 lease receipt: no file and no error.
    auto pagoComoDocumento = GeneraXMLTimbrado33(db(), QStringLiteral("P"), 81);
    // Three outcomes have to be told apart by callers: an error, a written file, and success with
    // an empty optional, which means the series is not this writer's business.
    ASSERT_TRUE(pagoComoDocumento.ok());
    EXPECT_FALSE(pagoComoDocumento->has_value());
    auto sinSerie = GeneraXMLTimbrado33(db(), QStringLiteral("Z"), 81);
    ASSERT_TRUE(sinSerie.ok());
    EXPECT_FALSE(sinSerie->has_value());
}

TEST_P(Cfdi33, theStoredVersionChoosesTheWriter)
{
    documento33(91);
    sellaYTimbra(91, documento());
    // A 4.0 lease receipt, sealed as the capture seals it.
    documentoSencillo(92);
    const cfdi::Sesion sesion{QStringLiteral("ADMIN"), QStringLiteral("CAJA1")};
    // The original string has to exist before it can be sealed, so GeneraCadena40 goes first.
    // Document 92 gets no stamp here; the choice of writer rests on its version.
    ASSERT_TRUE(GeneraCadena40(db(), sesion, QStringLiteral("A"), 92).ok());
    platform::RecordingSink sink;
    ASSERT_TRUE(cfdi::GeneraSelloDocumento(db(), sink, QStringLiteral("A"), 92).ok());
    // This row exists and is complete but for a version that has no writer, so the refusal is due
    // to the version alone.
    documento33(93, {{QStringLiteral("VersionCFDI"), t("3.2")}});

    // None of the documents below is a 4.0 payment receipt, so a default-constructed reader will
    // do.
    const cfdi::LectorPagos20 sinPagos20;
    const struct {
        int folio;
        const char *version; // of the file written; nullptr: refused
    } casos[] = {{91, "3.3"}, {92, "4.0"}, {93, nullptr}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.folio);
        // A target for each folio, so the refused case can check that no file appeared under its
        // name.
        const QString destino = ruta(QStringLiteral("Duplicado%1.XML").arg(c.folio));
        auto r = GuardaXMLTimbrado(db(), sinPagos20, cfdi::TablaDocumento::Honorarios, QStringLiteral("A"),
                                   c.folio, destino);
        if (!c.version) {
            EXPECT_FALSE(r.ok());
            EXPECT_FALSE(QFile::exists(destino));
            continue;
        }
        ASSERT_TRUE(r.ok() && r->has_value()) << (r ? "" : r.error().text().toStdString());
        EXPECT_EQ(raizDe(leeArchivo(destino)).attributeValue(QStringLiteral("Version")), t(c.version));
    }
    // This test stores no payment receipt, and without a row there is no version to choose by.
    // That must be an error, unlike the empty result GeneraXMLTimbrado33 gives for a series it
    // does not handle.
    auto ninguno = GuardaXMLTimbrado(db(), sinPagos20, cfdi::TablaDocumento::Pagos, QStringLiteral("P"), 99);
    EXPECT_FALSE(ninguno.ok());
}

TEST(VersionTimbrable, onlyCfdi40MayStillBeStamped)
{
    // Blanks around the version are ignored, but an empty version is refused like the old ones.
    const struct {
        const char *version;
        bool permitido;
    } casos[] = {{"4.0", true}, {" 4.0 ", true}, {"", false}, {"3.3", false}, {"3.2", false}};
    for (const auto &c : casos) {
        const auto s = cfdi::VersionTimbrable(t(c.version));
        EXPECT_EQ(s.ok(), c.permitido) << c.version;
        if (!c.permitido) {
            // The text is fixed: it speaks of 3.3 even when the version given is 3.2 or empty.
            EXPECT_EQ(s.error().message, t("Ya no es Posible Timbrar Documentos Versión 3.3"));
        }
    }
}

TEST_P(Cfdi33, thePreStampWritersHandTheirFileToStampingAndThenWriteTheStampedOne)
{
    // Two complements are stored so that their separate nodes can be checked before stamping. The
    // total takes off the local withholding again: 1000 + 160 - 40 = 1120.
    documento33(101, {{QStringLiteral("COMPLEMENTO"), t("INE")}, {QStringLiteral("TOTAL"), dec("1120")}});
    fila("REGINE",
         {{QStringLiteral("PARTIDA"), 1},
          {QStringLiteral("TIPOPROCESO"), t("Ordinario")},
          {QStringLiteral("TIPOCOMITE"), t("Ejecutivo Estatal")},
          {QStringLiteral("CLAVEENTIDAD"), t("AGU")}},
         101);
    fila("IMPLOCALES",
         {{QStringLiteral("VERSION"), t("1.0")},
          {QStringLiteral("TOTALRETENCIONES"), dec("40")},
          {QStringLiteral("IMPORTERETENCIONES"), dec("40")},
          {QStringLiteral("TASARETENCIONES"), dec("4")},
          {QStringLiteral("DESCRETENCIONES"), t("Cedular")},
          {QStringLiteral("TOTALTRASLADADOS"), 0},
          {QStringLiteral("IMPORTETRASLADADOS"), 0},
          {QStringLiteral("TASATRASLADADOS"), 0},
          {QStringLiteral("DESCTRASLADADOS"), QString()}},
         101);
    const QString cadena = sellaYTimbra(101, documento());
    // Clearing the UUID and the stamp takes the document back to sealed but not stamped. The seal
    // and its string stay, so cadena is still valid for every file written below.
    ejecuta(QStringLiteral("UPDATE DATOSELECTRONICA SET UUID = NULL, TIMBRADO = NULL WHERE FOLIO = 101"));
    recibo(*this, 3, "CRPagos");
    const QString cadenaPago = sellaYTimbra(3, pago(), "P");
    ejecuta(QStringLiteral("UPDATE DATOSELECTRONICA SET UUID = NULL, TIMBRADO = NULL WHERE SERIE = 'P'"));

    struct Caso {
        const char *por;
        // Both writers are wrapped behind one signature so that the lease and the payment receipt
        // go through the same loop.
        std::function<platform::Result<std::optional<cfdi::ArchivoPrevio>>(const Timbrador &)> escribe;
        QString archivo, cadena, serie;
        int folio;
        // The order counts: the local taxes come before the electoral node.
        std::vector<QString> complementosPrevios;
    };
    const Caso casos[] = {
        {"lease receipt",
         [this](const Timbrador &tm) { return cfdi::GeneraXML33(db(), QStringLiteral("A"), 101, tm); },
         archivo(101),
         cadena,
         QStringLiteral("A"),
         101,
         {QStringLiteral("implocal:ImpuestosLocales"), QStringLiteral("ine:INE")}},
        {"payment receipt",
         [this](const Timbrador &tm) { return cfdi::GeneraXML33Pagos10(db(), QStringLiteral("P"), 3, tm); },
         archivo(3, "P"),
         cadenaPago,
         QStringLiteral("P"),
         3,
         {QStringLiteral("pago10:Pagos")}},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.por);
        // The refusal must run first. An accepted pass stores a UUID and a stamp, after which the
        // document would no longer be waiting to be stamped.
        for (const bool acepta : {false, true}) {
            QByteArray enviado;
            const Timbrador timbra = [&](const QString &archivo, const QString &serie, int folio) {
                // Copied during the call, while the file is still the one handed over; afterwards
                // the writer goes on to its final version.
                enviado = leeArchivo(archivo);
                if (!acepta)
                    return false;
                // The stamp repeats the document's seal, so it is built from the one stored for
                // this series and folio.
                const QString sello =
                    valor(QStringLiteral("SELECT SELLO FROM DATOSELECTRONICA WHERE SERIE = ? AND FOLIO = ?"),
                          {serie, folio})
                        .toString();
                // Acceptance means two things here: the columns are filled and true is returned.
                // The writer is expected to take the stamp from the database, since the callback
                // hands back nothing else.
                ejecuta(
                    QStringLiteral(
                        "UPDATE DATOSELECTRONICA SET UUID = ?, TIMBRADO = ? WHERE SERIE = ? AND FOLIO = ?"),
                    {pruebacfdi33::uuidDe(folio),
                     pruebacfdi::timbreFiscal(pruebacfdi33::uuidDe(folio), sello), serie, folio});
                return true;
            };
            auto r = c.escribe(timbra);
            // A refused stamping is still a success with a file; only the timbrado flag tells the
            // two apart.
            ASSERT_TRUE(r.ok() && r->has_value()) << (r ? "" : r.error().text().toStdString());
            EXPECT_EQ((*r)->timbrado, acepta);
            // What went to stamping: the complements each in its own node, no stamp.
            const Element previo = raizDe(enviado);
            std::vector<QString> nodos;
            for (const auto *comp : previo.childrenNamed(QStringLiteral("cfdi:Complemento"))) {
                // Before stamping each complement has a cfdi:Complemento to itself, whereas a
                // rewritten stamped file gathers them in one together with the stamp.
                ASSERT_EQ(comp->children.size(), 1u);
                nodos.push_back(comp->children.front().name);
            }
            EXPECT_EQ(nodos, c.complementosPrevios);
            // The stamp is no part of the original string, so the same cadena serves for the file
            // sent and for the final one.
            const auto checkPrevio = pruebacfdi::satCheckBytes(enviado, c.cadena);
            EXPECT_TRUE(checkPrevio.ok) << checkPrevio.salida.toStdString();
            const Element final = raizDe(leeArchivo(c.archivo));
            const auto ultimos = final.childrenNamed(QStringLiteral("cfdi:Complemento"));
            ASSERT_FALSE(ultimos.empty());
            // Looks at the last child of the last node, where the stamp must stand if it was
            // accepted; after a refusal that place belongs to a complement.
            EXPECT_EQ(ultimos.back()->children.back().name == QLatin1String("tfd:TimbreFiscalDigital"),
                      acepta);
            // Whether stamped or not, the file left in the folder must be valid and match its
            // seal.
            const auto check = pruebacfdi::satCheck(c.archivo, c.cadena);
            EXPECT_TRUE(check.ok) << check.salida.toStdString();
        }
    }
}

} // namespace
