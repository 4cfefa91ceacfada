// The pre-stamp file of a saved lease receipt: from the database, through the stored original
// string and its seal, to a file that sat-check accepts.

#include "BaseCfdi40.h"
#include "TimbradoPrueba.h"
#include "cfdi/CadenaOriginal40.h"
#include "cfdi/EsquemaSat.h"
#include "cfdi/LeeComprobante.h"
#include "cfdi/Sello.h"
#include "cfdi/XmlComprobante40.h"

#include <QFile>

#include <functional>

using cfdi::GeneraXML40;
using pruebacfdi::dec;
using pruebacfdi::leeArchivo;
using pruebacfdi::t;

namespace {

// The fixture drives a document through the three steps in the order they depend on each other and
// keeps the questions the tests repeat: which string was stored, whether the checker accepts the
// file, and where a file should lie. The helpers are fixed to series "A", so a test about another
// series has to call GeneraXML40 itself.
class GeneraXml : public pruebacfdi::BaseCfdi40 {
public:
    // Original string, seal and file, as the capture form's dispatch runs them.
    std::optional<QString> genera(int folio, const QString &ruta = {})
    {
        // The string comes first because the seal and the file both work from what it stores:
        // GeneraXML40 refuses a document whose string is not there yet.
        const auto cadena = GeneraCadena40(db(), pruebacfdi::kSesion, QStringLiteral("A"), folio);
        EXPECT_TRUE(cadena.ok()) << (cadena.ok() ? "" : cadena.error().text().toStdString());
        // The sink collects what the sealing would tell the user. A result that is ok() can still
        // leave a message behind, so the two are checked separately.
        platform::RecordingSink sink;
        const auto sello = cfdi::GeneraSelloDocumento(db(), sink, QStringLiteral("A"), folio);
        EXPECT_TRUE(sello.ok());
        // The streamed text is evaluated only when the expectation fails, that is when the list
        // has an element, so first() is not called on an empty list.
        EXPECT_TRUE(sink.messages.isEmpty()) << sink.messages.first().text.toStdString();
        auto archivo = GeneraXML40(db(), QStringLiteral("A"), folio, ruta);
        EXPECT_TRUE(archivo.ok()) << (archivo.ok() ? "" : archivo.error().text().toStdString());
        // Two outcomes collapse into nullopt here: an error, already reported by the expectation
        // above, and an orderly stop where the writer returns ok() with no path. Callers therefore
        // assert has_value() before they dereference the result.
        return archivo.ok() ? *archivo : std::nullopt;
    }
    QString cadenaGuardada(int folio)
    {
        // Read back from the table and not taken from GeneraCadena40's result, so the tests
        // compare against the string that was really saved. The series is fixed in the SQL; only
        // the folio is bound.
        return valor(
                   QStringLiteral("SELECT CADENAORIG FROM DATOSELECTRONICA WHERE SERIE = 'A' AND FOLIO = ?"),
                   {folio})
            .toString();
    }
    // The written file checked as the tax authority checks it, against the string stored and sealed.
    void esperaSatCheck(const QString &archivo, int folio)
    {
        // The checker's own output is attached to the failure, since a bare false would not tell
        // which of its checks refused the file.
        const auto r = pruebacfdi::satCheck(archivo, cadenaGuardada(folio));
        EXPECT_TRUE(r.ok) << r.salida.toStdString();
    }
    // Builds a path inside the fixture's folder and creates nothing; a subfolder in the name must
    // be made by the caller.
    QString ruta(const QString &nombre) const { return carpeta.path() + QLatin1Char('/') + nombre; }
};
TELORINA_DB_TEST_SUITE(GeneraXml);

// One row of the table of documents: a label for the failure trace, the step that fills the
// database, and the pieces of text the finished file must contain.
struct Documento {
    const char *nombre;
    // Receives the fixture as an argument because the table is built in a free function, outside a
    // running test, where there is no "this" to insert rows with. The int is the folio the rows
    // must be saved under.
    std::function<void(GeneraXml &, int)> prepara;
    // Searched for byte by byte in the file, so attribute order, escaping and blanks inside a
    // fragment count. Fragments belong to the raw XML: a quote in a value must be written here as
    // &quot;.
    std::vector<const char *> enXml;
};

// The position in this list decides the folio: the test numbers the documents from 501 upwards, so
// the first is A501 and the last, the retail detail, A509. Each preparation must write under the
// folio it is given, or its rows would mix with another document's.
std::vector<Documento> documentos()
{
    using F = GeneraXml;
    return {
        {"several rates, withholdings, customs, property account, discount",
         [](F &f, int n) {
             // The header has to agree with the lines below. Withheld tax is 99 + 105.6 + 44.47 =
             // 249.07, transferred tax is 158.4 + 0, and the total is 2500 - 10 + 158.4 - 249.07 =
             // 2399.33. Changing a line's amount means redoing these figures.
             f.encabezado(n, {{QStringLiteral("SUBTOTAL"), dec("2500")},
                              {QStringLiteral("DESCUENTO"), dec("10")},
                              {QStringLiteral("TOTAL"), dec("2399.33")},
                              {QStringLiteral("TOTALIMPUESTOSTRASLADADOS"), dec("158.4")},
                              {QStringLiteral("TOTALIMPUESTOSRETENIDOS"), dec("249.07")},
                              {QStringLiteral("METODOPAGO"), t("PPD")},
                              {QStringLiteral("FORMAPAGO"), t("99")}});
             // The description holds a quote, an ampersand and both angle brackets, the characters
             // that would break an attribute if copied unescaped. The expected fragment shows them
             // as &quot;, &amp;, &lt; and &gt;.
             f.linea(n, 1,
                     {{QStringLiteral("DESCUENTOART"), dec("10")},
                      {QStringLiteral("CLAVEPREDIAL"), t("0123ABC")},
                      {QStringLiteral("DESCRIPCION"), t("Renta de \"La Bodega\" & patio <norte>")}});
             // The base is the line's amount after its discount, 1000 - 10 = 990, and 990 x 0.16 =
             // 158.4.
             f.impuesto(n, 1, "Traslado", "002", "Tasa", dec("990"), dec("0.16"), dec("158.4"));
             f.impuesto(n, 1, "Retencion", "001", "Tasa", dec("990"), dec("0.10"), dec("99"));
             // A rate that uses six decimals: 990 x 0.106667 = 105.60033, saved as 105.6. It
             // shares tax 002 with the transfer above, so the kind of tax, and not just its code,
             // has to keep the two apart.
             f.impuesto(n, 1, "Retencion", "002", "Tasa", dec("990"), dec("0.106667"), dec("105.6"));
             f.linea(n, 2,
                     {{QStringLiteral("PRECIO"), dec("1000")}, {QStringLiteral("ARTICULO"), t("MANT-01")}});
             f.impuesto(n, 2, "Traslado", "002", "Tasa", dec("1000"), dec("0"), dec("0"));
             f.impuesto(n, 2, "Retencion", "001", "Tasa", dec("444.7"), dec("0.10"), dec("44.47"));
             f.linea(n, 3, {{QStringLiteral("PRECIO"), dec("500")}, {QStringLiteral("IMPORTE"), dec("500")}});
             // Exempt: the rate and the amount are NULL, not 0.
             f.impuesto(n, 3, "Traslado", "002", "Exento", dec("500"), QVariant(), QVariant());
             // The customs number has two blanks between its groups, and the expected fragment
             // keeps them. Code that collapses repeated blanks in values would make this case
             // fail.
             f.inserta(QStringLiteral("DATOSADUANALES"),
                       {{QStringLiteral("SERIE"), t("A")},
                        {QStringLiteral("FOLIO"), n},
                        {QStringLiteral("CONTROL"), 2},
                        {QStringLiteral("NOPEDIMENTOCONCATENADO"), t("21  47  3807  8003832")}});
         },
         {"NumeroPedimento=\"21  47  3807  8003832\"", "&quot;La Bodega&quot; &amp; patio &lt;norte&gt;"}},
        {"global invoice",
         [](F &f, int n) {
             // The generic RFC and this name together make the receipt a global one. With the same
             // RFC and another name the InformacionGlobal element is left out, as the receiver
             // name test shows.
             f.documentoSencillo(n, {{QStringLiteral("RFC"), t("XAXX010101000")},
                                     {QStringLiteral("NOMBRE"), t("PUBLICO EN GENERAL")}});
             f.fila("INFORMACIONGLOBAL",
                    {{QStringLiteral("Periodicidad"), t("01")},
                     {QStringLiteral("Meses"), t("03")},
                     {QStringLiteral("Año"), t("2024")}},
                    n);
         },
         {"<cfdi:InformacionGlobal Periodicidad=\"01\" Meses=\"03\" Año=\"2024\"/>"}},
        {"related documents in dollars",
         [](F &f, int n) {
             // A rate with four decimals goes in and six come out: 17.1234 is written as
             // 17.123400.
             f.documentoSencillo(n, {{QStringLiteral("COMP_RELACIONADOS"), 1},
                                     {QStringLiteral("MONEDA"), t("USD")},
                                     {QStringLiteral("TIPOCAMBIO"), dec("17.1234")}});
             // Four rows: types 04 and 01, each with the same two UUIDs, inserted in descending
             // order on both levels. The string and the file must list them in one and the same
             // order, which shows when the file is checked against the stored string.
             for (const char *tipo : {"04", "01"})
                 for (const char *u :
                      {"0E2FD3F4-AAAA-4BBB-8CCC-000000000002", "0E2FD3F4-AAAA-4BBB-8CCC-000000000001"})
                     f.fila("COMP_RELACIONADOS",
                            {{QStringLiteral("TIPORELACION"), t(tipo)}, {QStringLiteral("UUID"), t(u)}}, n);
         },
         {"TipoCambio=\"17.123400\""}},
        {"transfer with local taxes",
         [](F &f, int n) {
             // The header asks for CPorte2.0 while a local tax row exists as well. The expected
             // fragments are those of the local taxes, which take precedence in the root element.
             f.documentoSencillo(n, {{QStringLiteral("TIPODECOMPROBANTE"), t("T")},
                                     {QStringLiteral("COMPLEMENTO"), t("CPorte2.0")}});
             // The transferred tax is 3 % of 1000 = 30, so this rate is stored as a percentage,
             // unlike the 0.16 style fractions of the federal taxes. The withheld side is zero,
             // and the quotes in the description must come out escaped.
             f.fila("IMPLOCALES",
                    {{QStringLiteral("VERSION"), t("1.0")},
                     {QStringLiteral("TOTALRETENCIONES"), 0},
                     {QStringLiteral("IMPORTERETENCIONES"), 0},
                     {QStringLiteral("TASARETENCIONES"), 0},
                     {QStringLiteral("DESCRETENCIONES"), QString()},
                     {QStringLiteral("TOTALTRASLADADOS"), dec("30")},
                     {QStringLiteral("IMPORTETRASLADADOS"), dec("30")},
                     {QStringLiteral("TASATRASLADADOS"), dec("3")},
                     {QStringLiteral("DESCTRASLADADOS"), t("ISH \"hospedaje\"")}},
                    n);
         },
         {"xmlns:implocal=\"http://www.sat.gob.mx/implocal\"",
          "ImpLocTrasladado=\"ISH &quot;hospedaje&quot;\""}},
        {"electoral and notaries in one cfdi:Complemento",
         [](F &f, int n) {
             // The header names INE alone, yet the notaries' rows must be written too. Both have
             // to share one cfdi:Complemento, which the test enforces by counting the opening
             // tags.
             f.documentoSencillo(n, {{QStringLiteral("COMPLEMENTO"), t("INE")}});
             f.electoral(n);
             // The two co-ownership flags choose the elements: "0" for the seller leads to
             // DatosUnEnajenante, and "1" for the buyers leads to the co-ownership form
             // DatosAdquirienteCopSC. They have to match the number of people inserted further
             // down.
             f.fila("NOTARIOSPUBLICOS",
                    {{QStringLiteral("VERSION"), t("1.0")},
                     {QStringLiteral("NUMINSTRUMENTONOTARIAL"), 1234},
                     {QStringLiteral("FECHAINSTNOTARIAL"), QDateTime(QDate(2024, 3, 1), QTime(0, 0))},
                     {QStringLiteral("MONTOOPERACION"), dec("1500000")},
                     {QStringLiteral("SUBTOTAL"), dec("1000")},
                     {QStringLiteral("IVA"), dec("160")},
                     {QStringLiteral("CURP"), t("AAAA800101HDFLRN09")},
                     {QStringLiteral("NUMNOTARIA"), 12},
                     {QStringLiteral("ENTIDADFEDERATIVA"), t("Ciudad de Mexico")},
                     {QStringLiteral("COPROPIEDADENAJENANTE"), t("0")},
                     {QStringLiteral("COPROPIEDADADQUIRIENTE"), t("1")}},
                    n);
             f.fila("DESCINMUEBLES",
                    {{QStringLiteral("PARTIDA"), 1},
                     {QStringLiteral("TIPOINMUEBLE"), t("Casa habitación")},
                     {QStringLiteral("CALLE"), t("Insurgentes")},
                     {QStringLiteral("NOEXTERIOR"), t("100")},
                     {QStringLiteral("MUNICIPIO"), t("Cuauhtémoc")},
                     {QStringLiteral("ESTADO"), t("CIUDAD DE MEXICO")},
                     {QStringLiteral("PAIS"), t("México")},
                     {QStringLiteral("CODIGOPOSTAL"), t("06700")}},
                    n);
             // Inserts one party to the deed. It captures the fixture and the folio by reference,
             // which holds because it is called only inside this preparation, while both are
             // alive.
             const auto persona = [&](int partida, const char *quien, const char *nombre, const char *rfc) {
                 f.fila("ENAJENANTESYADQUIRIENTES",
                        {{QStringLiteral("PARTIDA"), partida},
                         {QStringLiteral("ENAJENANTEOADQUIRIENTE"), t(quien)},
                         {QStringLiteral("NOMBRE"), t(nombre)},
                         {QStringLiteral("APELLIDOPATERNO"), t("PEREZ")},
                         {QStringLiteral("RFC"), t(rfc)},
                         {QStringLiteral("CURP"), t("PEPJ800101HDFRRN01")},
                         {QStringLiteral("PORCENTAJE"), dec("50")}},
                        n);
             };
             // PARTIDA counts within each kind of party, so the number 1 appears for the seller
             // and again for the first buyer. A lookup by number alone would mix them up. The two
             // buyers hold 50 + 50 = 100.
             persona(1, "Enajenante", "JUAN", "PEPJ800101AB1");
             persona(1, "Adquiriente", "ANA", "PEPA800101AB1");
             persona(2, "Adquiriente", "LUIS", "PEPL800101AB1");
         },
         {"<notariospublicos:DatosUnEnajenante", "<notariospublicos:DatosAdquirienteCopSC"}},
        {"foreign trade",
         [](F &f, int n) {
             f.documentoExtranjero(n);
             // The addresses are given as names, such as "juárez" in lower case with its accent,
             // while the fragments expect codes: Colonia="0001" and Estado="TX".
             f.comercioExterior(n, {{QStringLiteral("ECURP"), t("PEPJ800101HDFRRN01")},
                                    {QStringLiteral("ENUMEXTERIOR"), t("10")},
                                    {QStringLiteral("ECOLONIA"), t("juárez")},
                                    {QStringLiteral("ELOCALIDAD"), t("Ciudad")},
                                    {QStringLiteral("RNUMEROEXTERIOR"), t("5")},
                                    {QStringLiteral("RCOLONIA"), t("Downtown")},
                                    {QStringLiteral("RMUNICIPIO"), t("Austin")}});
             // Customs unit 99 changes what is written. The row has a tariff code and a unit value
             // of 3, but the expected element has no tariff attribute and a unit value of 0.00. It
             // also closes itself, since no specific description is saved for SIN-DESC.
             f.fila("COMERCIOEXTERIORMERCANCIA",
                    {{QStringLiteral("PARTIDA"), 2},
                     {QStringLiteral("NOIDENTIFICACION"), t("SIN-DESC")},
                     {QStringLiteral("UNIDADADUANA"), t("99")},
                     {QStringLiteral("FRACCIONARANCELARIA"), t("98010001")},
                     {QStringLiteral("VALORUNITARIOADUANA"), dec("3")},
                     {QStringLiteral("VALORDOLARES"), dec("0")}},
                    n);
             // The specific description names RENTA-01, not the SIN-DESC goods inserted just
             // before. If it were attached to the wrong goods, the self-closing element expected
             // for SIN-DESC would no longer be found.
             f.fila("DESCRIPCIONESESPECIFICAS",
                    {{QStringLiteral("PARTIDA"), 1},
                     {QStringLiteral("NOIDENTIFICACION"), t("RENTA-01")},
                     {QStringLiteral("MARCA"), t("ACME")},
                     {QStringLiteral("MODELO"), t("X1")}},
                    n);
         },
         {"ResidenciaFiscal=\"USA\"", "Colonia=\"0001\"", "Estado=\"TX\"",
          "<cce20:Mercancia NoIdentificacion=\"SIN-DESC\" UnidadAduana=\"99\" ValorUnitarioAduana=\"0.00\" "
          "ValorDolares=\"0.00\"/>"}},
        {"partial construction services",
         [](F &f, int n) {
             f.documentoSencillo(n, {{QStringLiteral("COMPLEMENTO"), t("SPCONSTRUCCION")}});
             // The state goes in by name, MEXICO, and is expected in the file as the code 15. The
             // permit number is not set here, so the 123456 expected in the file comes from what
             // the base fixture supplies.
             f.fila("REGSPCONSTRUCCION",
                    {{QStringLiteral("IMBCALLE"), t("Juárez")},
                     {QStringLiteral("IMBNUMEXTERIOR"), t("3")},
                     {QStringLiteral("IMBMUNICIPIO"), t("Toluca")},
                     {QStringLiteral("IMBESTADO"), t("MEXICO")},
                     {QStringLiteral("IMBCODIGOPOSTAL"), t("50000")}},
                    n);
         },
         {"NumPerLicoAut=\"123456\"", "Estado=\"15\""}},
        {"education on the last line",
         [](F &f, int n) {
             f.documentoSencillo(n, {{QStringLiteral("COMPLEMENTO"), t("IEDU")}});
             // A second line is added so that "the last line" differs from the first; with a
             // single line the two could not be told apart.
             f.linea(n, 2, {{QStringLiteral("OBJETOIMP"), t("01")}});
             f.fila("REGIEDU",
                    {{QStringLiteral("VERSION"), t("1.0")},
                     {QStringLiteral("NOMBREALUMNO"), t("MARIA LOPEZ")},
                     {QStringLiteral("CURP"), t("LODM100101MDFPZR09")},
                     {QStringLiteral("NIVELEDUCATIVO"), t("Primaria")},
                     {QStringLiteral("AUTRVOE"), t("RVOE-1")},
                     {QStringLiteral("RFCPAGO"), t("LODA800101AB1")}},
                    n);
         },
         {"<cfdi:ComplementoConcepto>"}},
        {"Liverpool retail detail",
         [](F &f, int n) {
             f.documentoSencillo(n);
             // The rows hold ready-made XML text, not values. The opening tag is split between the
             // first two rows and is malformed until they are joined, so the pieces only make
             // sense in sequence. The seller's gln begins with zeros that a conversion to a number
             // would lose; the expected fragment demands them.
             const QStringList lineas = {
                 t("\t\t<detallista:detallista  contentVersion=\"1.3.1\" documentStatus=\"ORIGINAL\" "
                   "documentStructureVersion=\"AMC8.1\" type=\"SimpleInvoiceType\""),
                 t(" xmlns:detallista=\"http://www.sat.gob.mx/detallista\" "
                   "xsi:schemaLocation=\"http://www.sat.gob.mx/"
                   "detallista http://www.sat.gob.mx/sitio_internet/cfd/detallista/detallista.xsd\" >"),
                 t("\t\t<detallista:requestForPaymentIdentification> "),
                 t("\t\t\t<detallista:entityType>INVOICE</detallista:entityType>"),
                 t("\t\t</detallista:requestForPaymentIdentification>"),
                 t("\t\t\t<detallista:orderIdentification>"),
                 t("\t\t\t\t<detallista:referenceIdentification "
                   "type=\"ON\">4500123</detallista:referenceIdentification>"),
                 t("\t\t\t\t<detallista:ReferenceDate>2024-03-01</detallista:ReferenceDate>"),
                 t("\t\t\t</detallista:orderIdentification>"),
                 t("\t\t\t<detallista:AdditionalInformation>"),
                 t("\t\t\t<detallista:referenceIdentification "
                   "type=\"ON\">77</detallista:referenceIdentification>"),
                 t("\t\t\t</detallista:AdditionalInformation>"),
                 t("\t\t\t<detallista:buyer>"),
                 t("\t\t\t\t<detallista:gln>7504000107903</detallista:gln>"),
                 t("\t\t\t</detallista:buyer>"),
                 t("\t\t\t<detallista:seller>"),
                 t("\t\t\t\t<detallista:gln>0000001234567</detallista:gln>"),
                 t("\t\t\t\t<detallista:alternatePartyIdentification "
                   "type=\"SELLER_ASSIGNED_IDENTIFIER_FOR_A_PARTY\">998"
                   "</detallista:alternatePartyIdentification>"),
                 t("\t\t\t</detallista:seller>"),
                 t("\t\t\t<detallista:totalAmount><detallista:Amount>1000.00</detallista:Amount></"
                   "detallista:totalAmount>"),
                 t("\t\t</detallista:detallista>")};
             // PARTIDA starts at 1 and records the position of each piece, which is what allows
             // the element to be put together again in the right order.
             for (int i = 0; i < lineas.size(); ++i)
                 f.fila("ADDENDA",
                        {{QStringLiteral("PARTIDA"), i + 1},
                         {QStringLiteral("NOMBREADDENDA"), t("LIVERPOOL")},
                         {QStringLiteral("NOMCAMPO"), QString()},
                         {QStringLiteral("VALORCAMPO"), lineas.at(i)}},
                        n);
         },
         {"<detallista:gln>0000001234567</detallista:gln>"}},
    };
}

// Runs each prepared document through string, seal and file, then looks at the bytes before
// handing the file to the checker. The fragments catch content that is lost or badly escaped
// although the file as a whole is still acceptable.
TEST_P(GeneraXml, everyKindOfDocumentPassesTheTaxAuthoritysChecks)
{
    int folio = 500;
    for (const auto &d : documentos()) {
        // Names the document in failures; without it a failing expectation inside the loop would
        // not say which one it was about.
        SCOPED_TRACE(d.nombre);
        // The folio is raised before use, so 500 itself is not taken and the first document is
        // 501.
        d.prepara(*this, ++folio);
        const auto archivo = genera(folio);
        // Fatal for the whole test, not just this document: the remaining ones are not tried once
        // a file is missing.
        ASSERT_TRUE(archivo.has_value());
        // With no path given, the name is the series followed by the folio, in the fixture's
        // folder: A501.xml for the first document.
        EXPECT_EQ(*archivo, ruta(QStringLiteral("A%1.xml").arg(folio)));
        const QByteArray xml = leeArchivo(*archivo);
        // The file opens with the three bytes of the UTF-8 byte order mark, and the declaration
        // ends in CR LF. The comparison is on raw bytes because an XML parser would hide both
        // details.
        EXPECT_TRUE(xml.startsWith("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
        // The closing bracket is part of the search text, so cfdi:ComplementoConcepto, which may
        // repeat per line, is not counted.
        EXPECT_LE(xml.count("<cfdi:Complemento>"), 1) << "the schema allows one";
        for (const char *parte : d.enXml)
            EXPECT_TRUE(xml.contains(parte)) << "falta: " << parte;
        // Called directly and not through esperaSatCheck because the output is needed afterwards:
        // besides the overall verdict, it must say that the seal was checked and matched.
        const auto r = pruebacfdi::satCheck(*archivo, cadenaGuardada(folio));
        EXPECT_TRUE(r.ok) << r.salida.toStdString();
        EXPECT_TRUE(r.salida.contains(QStringLiteral("seal: ok"))) << r.salida.toStdString();
    }
}

// Two formatting rules meet here: amounts take the decimals of their currency, while the exchange
// rate has six for each of them.
TEST_P(GeneraXml, theExchangeRateKeepsSixDecimalsWhateverTheCurrency)
{
    struct Caso {
        const char *moneda;
        const char *tasa;
        const char *escrito;
        const char *subTotal;
    };
    // The subtotal is 1000 throughout, written with two decimals for USD, none for JPY and three
    // for KWD. The rates vary in length: 17.5 needs five zeros to become 17.500000, 18.123456
    // needs none, and 0.05 must not be rounded to the currency's decimals.
    const Caso casos[] = {
        {"USD", "17.5", "17.500000", "1000.00"},     {"USD", "18.4567", "18.456700", "1000.00"},
        {"USD", "20.12345", "20.123450", "1000.00"}, {"USD", "18.123456", "18.123456", "1000.00"},
        {"JPY", "0.0456", "0.045600", "1000"},       {"JPY", "0.1", "0.100000", "1000"},
        {"KWD", "61.123", "61.123000", "1000.000"},  {"KWD", "0.05", "0.050000", "1000.000"},
    };
    int folio = 600;
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.moneda) + " " + c.tasa);
        documentoSencillo(
            ++folio, {{QStringLiteral("MONEDA"), t(c.moneda)}, {QStringLiteral("TIPOCAMBIO"), dec(c.tasa)}});
        const auto archivo = genera(folio);
        ASSERT_TRUE(archivo.has_value());
        // Parsed, unlike in the test above, so that the values are compared by attribute and their
        // place in the text does not matter.
        const auto raiz = pruebacfdi::raizDe(leeArchivo(*archivo));
        EXPECT_EQ(raiz.attributeValue(QStringLiteral("TipoCambio")), t(c.escrito));
        EXPECT_EQ(raiz.attributeValue(QStringLiteral("SubTotal")), t(c.subTotal));
        // In the original string the rate follows the currency directly, as in |USD|17.500000|.
        // The seal is computed over that text, so a rate formatted differently in string and file
        // would not verify.
        EXPECT_TRUE(cadenaGuardada(folio).contains(t("|%1|%2|").arg(t(c.moneda), t(c.escrito))))
            << cadenaGuardada(folio).toStdString();
        esperaSatCheck(*archivo, folio);
    }
}

// An exempt transfer has no amount, so a document with nothing else must leave the total out
// altogether instead of writing 0.00. As soon as one line has a rate, even 0 %, the total must
// appear.
TEST_P(GeneraXml, exemptOnlyTransfersCarryNoTransferredTotal)
{
    struct Caso {
        const char *por;
        // Tried both as 0 and as NULL, since either can be stored for an exempt tax and the file
        // must be the same.
        QVariant importeExento;
        QVariant totalTrasladados;
        const char *otraTasa; // a second line's IVA rate; nullptr: none
        const char *total;    // TotalImpuestosTrasladados; nullptr: not written
        int traslados;        // cfdi:Traslado of the summary
    };
    // The third case saves 160 in the header although the only line is exempt: the decision has to
    // come from the lines, not from the header. The fourth gives 0.00, which is a written total
    // and not a missing one.
    const Caso casos[] = {
        {"exempt only, amount 0", 0, 0, nullptr, nullptr, 1},
        {"exempt only, amount NULL", QVariant(), QVariant(), nullptr, nullptr, 1},
        {"exempt only, a stray header total", 0, dec("160"), nullptr, nullptr, 1},
        {"exempt and 0 %", 0, 0, "0", "0.00", 2},
        {"exempt and 16 %", QVariant(), dec("160"), "0.16", "160.00", 2},
    };
    int folio = 620;
    for (const auto &c : casos) {
        SCOPED_TRACE(c.por);
        const bool dos = c.otraTasa != nullptr;
        // The totals follow the lines: one exempt line gives 1000, two lines at 0 % give 2000, and
        // with 16 % on the second it is 2000 + 160 = 2160. The rate is wrapped in QByteArray so
        // that == compares the text and not two pointers.
        encabezado(++folio, {{QStringLiteral("SUBTOTAL"), dec(dos ? "2000" : "1000")},
                             {QStringLiteral("TOTAL"), dec(!dos                            ? "1000"
                                                           : QByteArray(c.otraTasa) == "0" ? "2000"
                                                                                           : "2160")},
                             {QStringLiteral("TOTALIMPUESTOSTRASLADADOS"), c.totalTrasladados}});
        linea(folio, 1, {{QStringLiteral("DESCRIPCION"), t("Renta de casa habitación")}});
        // The rate is NULL in each case; only the amount changes between 0 and NULL.
        impuesto(folio, 1, "Traslado", "002", "Exento", dec("1000"), QVariant(), c.importeExento);
        if (dos) {
            linea(folio, 2);
            const QByteArray tasa(c.otraTasa);
            impuesto(folio, 2, "Traslado", "002", "Tasa", dec("1000"), dec(c.otraTasa),
                     dec(tasa == "0" ? "0" : "160"));
        }
        const auto archivo = genera(folio);
        ASSERT_TRUE(archivo.has_value());
        const auto raiz = pruebacfdi::raizDe(leeArchivo(*archivo));
        const auto *impuestos = pruebacfdi::hijo(raiz, "cfdi:Impuestos");
        ASSERT_NE(impuestos, nullptr);
        // Tests presence apart from value, because attributeValue alone would not clearly separate
        // a missing attribute from an empty one.
        EXPECT_EQ(impuestos->hasAttribute(QStringLiteral("TotalImpuestosTrasladados")), c.total != nullptr);
        if (c.total) {
            EXPECT_EQ(impuestos->attributeValue(QStringLiteral("TotalImpuestosTrasladados")), t(c.total));
        }
        const auto *traslados = pruebacfdi::hijo(*impuestos, "cfdi:Traslados");
        ASSERT_NE(traslados, nullptr);
        // Fatal, so that front() below is not reached with an empty list. Exempt and rated
        // transfers of the same tax are summarised apart, hence two entries for two lines.
        ASSERT_EQ(int(traslados->children.size()), c.traslados);
        // The exempt entry is expected first, also when a rated one follows it.
        const auto &exento = traslados->children.front();
        EXPECT_EQ(exento.attributeValue(QStringLiteral("TipoFactor")), t("Exento"));
        EXPECT_EQ(exento.attributeValue(QStringLiteral("Base")), t("1000.00"));
        // Counting the attributes rules out a rate or an amount, even one written as zero, without
        // having to name them.
        EXPECT_EQ(exento.attributes.size(), 3) << "Base, Impuesto and TipoFactor only";
        esperaSatCheck(*archivo, folio);
    }
}

// The name is put in upper case, trimmed and given plain apostrophes, but its accents stay unless
// the receiver is the general public. String and file must agree on the result.
TEST_P(GeneraXml, theReceiversNameIsWrittenAsTheTaxAuthorityReadsIt)
{
    struct Caso {
        const char *rfc;
        const char *nombre;
        bool global;
        const char *escrito;
    };
    // RFC and name decide together. The generic RFC with "Público en General" loses the accent and
    // is global; the same name under URE180429TM6 keeps its Ú and is not. Blanks and lower case in
    // the stored RFC do not prevent the match, and both ’ and ´ become a plain apostrophe.
    const Caso casos[] = {
        {"XAXX010101000", "Público en General", true, "PUBLICO EN GENERAL"},
        {"XAXX010101000", "público en general", true, "PUBLICO EN GENERAL"},
        {"xaxx010101000 ", "  PÚBLICO EN GENERAL ", true, "PUBLICO EN GENERAL"},
        {"XAXX010101000", "PUBLICO EN GENERAL", true, "PUBLICO EN GENERAL"},
        {"XAXX010101000", "Ventas de mostrador", false, "VENTAS DE MOSTRADOR"},
        {"URE180429TM6", "Público en General", false, "PÚBLICO EN GENERAL"},
        {"URE180429TM6", "D’ARCY", false, "D'ARCY"},
        {"URE180429TM6", "O´NEIL & HIJOS", false, "O'NEIL & HIJOS"},
    };
    int folio = 640;
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nombre);
        documentoSencillo(++folio,
                          {{QStringLiteral("RFC"), t(c.rfc)}, {QStringLiteral("NOMBRE"), t(c.nombre)}});
        // Inserted for each case, including those that are not global, so the receiver alone
        // decides whether the element is written.
        fila("INFORMACIONGLOBAL",
             {{QStringLiteral("Periodicidad"), t("04")},
              {QStringLiteral("Meses"), t("03")},
              {QStringLiteral("Año"), t("2024")}},
             folio);
        const auto archivo = genera(folio);
        ASSERT_TRUE(archivo.has_value());
        const auto raiz = pruebacfdi::raizDe(leeArchivo(*archivo));
        EXPECT_EQ(pruebacfdi::hijo(raiz, "cfdi:InformacionGlobal") != nullptr, c.global);
        const auto *receptor = pruebacfdi::hijo(raiz, "cfdi:Receptor");
        ASSERT_NE(receptor, nullptr);
        EXPECT_EQ(receptor->attributeValue(QStringLiteral("Nombre")), t(c.escrito));
        // A generic RFC goes out without fiscal effects, global or not.
        const bool generico = t(c.rfc).trimmed().toUpper() == QLatin1String("XAXX010101000");
        // S01 replaces the use saved with the document when the RFC is generic; other receivers
        // keep G03. "Ventas de mostrador" shows that this depends on the RFC and not on being
        // global.
        EXPECT_EQ(receptor->attributeValue(QStringLiteral("UsoCFDI")), generico ? t("S01") : t("G03"));
        // The bars on both sides make sure that the whole field matches, not a longer name that
        // merely contains this one.
        EXPECT_TRUE(cadenaGuardada(folio).contains(QLatin1Char('|') + t(c.escrito) + QLatin1Char('|')));
        esperaSatCheck(*archivo, folio);
    }
}

// The same schema check runs at two moments, on the document as read before it is sealed and again
// when the file is written. Both must refuse with the same message, and the second must leave no
// file.
TEST_P(GeneraXml, aValueTheSchemaRefusesWritesNoFile)
{
    struct Caso {
        const char *por;
        QVariantMap linea;
        const char *mensaje;
    };
    // The message names the attribute, the element and the offending value. Two of the cases
    // contain the bar that separates fields in the original string, where it could not be told
    // from a separator.
    const Caso casos[] = {
        {"a property account as printed on the tax bill",
         {{QStringLiteral("CLAVEPREDIAL"), t("12-345-678-9")}},
         "El atributo Numero de cfdi:CuentaPredial no es válido: el valor \"12-345-678-9\" tiene caracteres "
         "o una "
         "forma que el esquema del SAT no admite"},
        {"a description with the separator",
         {{QStringLiteral("DESCRIPCION"), t("Renta | mayo")}},
         "El atributo Descripcion de cfdi:Concepto no es válido: el valor \"Renta | mayo\" tiene caracteres "
         "o una "
         "forma que el esquema del SAT no admite"},
        {"a unit with the separator",
         {{QStringLiteral("UNIDAD"), t("Mes|Servicio")}},
         "El atributo Unidad de cfdi:Concepto no es válido: el valor \"Mes|Servicio\" tiene caracteres o una "
         "forma que el esquema del SAT no admite"},
    };
    int folio = 660;
    // A control with ordinary values: it shows that the refusals below are caused by the spoiled
    // column and not by the seal that is still missing.
    documentoSencillo(folio);
    const auto sano = cfdi::leeComprobante40(db(), QStringLiteral("A"), folio);
    ASSERT_TRUE(sano.ok());
    EXPECT_TRUE(ValidaEsquemaComprobante40(*sano).ok()) << "an unsealed document is schema-valid";
    for (const auto &c : casos) {
        SCOPED_TRACE(c.por);
        encabezado(++folio);
        linea(folio, 1, c.linea);
        impuesto(folio, 1, "Traslado", "002", "Tasa", dec("1000"), dec("0.16"), dec("160"));
        // What a save checks before its commit, with no seal yet.
        const auto leido = cfdi::leeComprobante40(db(), QStringLiteral("A"), folio);
        // Reading must succeed, which places the refusal in the schema check and not in the
        // loading of the document.
        ASSERT_TRUE(leido.ok());
        const auto previo = ValidaEsquemaComprobante40(*leido);
        ASSERT_FALSE(previo.ok());
        EXPECT_EQ(previo.error().message.toStdString(), std::string(c.mensaje));

        // Creating the string does not refuse these values. It has to be there, or GeneraXML40
        // would stop earlier with its message about the missing string.
        ASSERT_TRUE(GeneraCadena40(db(), pruebacfdi::kSesion, QStringLiteral("A"), folio).ok());
        auto archivo = GeneraXML40(db(), QStringLiteral("A"), folio);
        ASSERT_FALSE(archivo.ok());
        EXPECT_EQ(archivo.error().kind, platform::ErrorKind::Validation);
        EXPECT_EQ(archivo.error().message.toStdString(), std::string(c.mensaje));
        EXPECT_FALSE(QFile::exists(ruta(QStringLiteral("A%1.xml").arg(folio))));
    }
}

// A path from the caller replaces the default name; without one, the series' folder and name are
// used.
TEST_P(GeneraXml, writesTheFileWhereTheSeriesOrTheCallerSays)
{
    documentoSencillo(25);
    const QString dada = ruta(QStringLiteral("otra/B7.xml"));
    // The folder is made beforehand, so the test does not depend on the writer creating it.
    QDir().mkpath(ruta(QStringLiteral("otra")));
    // Blanks around the path are dropped: the result must equal the bare path.
    const auto archivo = genera(25, QStringLiteral("  ") + dada + QStringLiteral(" "));
    ASSERT_TRUE(archivo.has_value());
    EXPECT_EQ(*archivo, dada);
    EXPECT_FALSE(QFile::exists(ruta(QStringLiteral("A25.xml"))));
    EXPECT_EQ(QDir(ruta(QStringLiteral("otra"))).entryList(QDir::Files),
              QStringList{QStringLiteral("B7.xml")})
        << "no temporary file is left behind";

    // A second writing of the same document replaces its file.
    auto otra = GeneraXML40(db(), QStringLiteral("A"), 25);
    ASSERT_TRUE(otra.ok() && otra->has_value());
    // The first star opens the result and the second the optional inside it; both were checked
    // just above.
    EXPECT_EQ(**otra, ruta(QStringLiteral("A25.xml")));
    // Writing over the document's own file is allowed, in contrast to a file that belongs to
    // another document.
    ASSERT_TRUE(GeneraXML40(db(), QStringLiteral("A"), 25).ok());
    // Two writings of one sealed document are identical byte for byte, so nothing that changes
    // between runs may go into the file.
    EXPECT_EQ(leeArchivo(**otra), leeArchivo(dada));
}

// One document is taken through a chain of states, and each step starts from what the previous one
// left in the database and in the folder. Moving a step changes which refusal comes first.
TEST_P(GeneraXml, writesNothingItCannotStandBehind)
{
    documentoSencillo(11);
    // Before the original string exists there is nothing sealed to write.
    auto sinCadena = GeneraXML40(db(), QStringLiteral("A"), 11);
    ASSERT_FALSE(sinCadena.ok());
    EXPECT_EQ(sinCadena.error().message, t("Aun no se genera la Cadena Original del documento"));

    ASSERT_TRUE(GeneraCadena40(db(), pruebacfdi::kSesion, QStringLiteral("A"), 11).ok());
    // An empty seal still gives a file; the stamping refuses it, not the writer.
    auto sinSello = GeneraXML40(db(), QStringLiteral("A"), 11);
    ASSERT_TRUE(sinSello.ok() && sinSello->has_value())
        << (sinSello.ok() ? "" : sinSello.error().text().toStdString());
    EXPECT_TRUE(leeArchivo(**sinSello).contains("Sello=\"\""));
    // Removed so that the later check that A11.xml does not exist speaks about the refused writing
    // and not about this file.
    QFile::remove(**sinSello);

    // The values changed since the string was sealed: the file could never verify.
    ejecuta(QStringLiteral("UPDATE HONORARIOS SET NOMBRE = 'OTRO NOMBRE' WHERE FOLIO = 11"));
    auto cambiado = GeneraXML40(db(), QStringLiteral("A"), 11);
    // The string was stored with the old name, so the values read now no longer reproduce it. The
    // writer compares before writing and names the path where the sealed file is kept.
    ASSERT_FALSE(cambiado.ok());
    EXPECT_EQ(cambiado.error().message,
              t("Esta versión del programa no escribe el documento A11 como se selló: el archivo no "
                "coincidiría con su sello, así que no se escribió el XML. El archivo sellado se guarda en ") +
                  ruta(QStringLiteral("A11.xml")));
    EXPECT_FALSE(QFile::exists(ruta(QStringLiteral("A11.xml"))));
    // Puts the name back so that the values match the stored string again; otherwise the next step
    // would stop at that mismatch and not reach the question of who owns the file.
    ejecuta(
        QStringLiteral("UPDATE HONORARIOS SET NOMBRE = 'UNIVERSIDAD ROBOTICA ESPAÑOLA' WHERE FOLIO = 11"));

    // Series "A" folio 11 and series "A1" folio 1 meet on one name in a shared folder.
    {
        // The inner block matters: closing the QFile at its end flushes the text to disk before
        // GeneraXML40 looks at the file. "A" + "11" and "A1" + "1" both give A11.xml, so only the
        // root's Serie and Folio tell the owners apart.
        QFile otro(ruta(QStringLiteral("A11.xml")));
        ASSERT_TRUE(otro.open(QIODevice::WriteOnly));
        otro.write("<cfdi:Comprobante Serie=\"A1\" Folio=\"1\"/>");
    }
    auto ocupado = GeneraXML40(db(), QStringLiteral("A"), 11);
    ASSERT_FALSE(ocupado.ok());
    EXPECT_EQ(ocupado.error().message.toStdString(),
              QString(t("El archivo ") + ruta(QStringLiteral("A11.xml")) + t(" pertenece al documento A11"))
                  .toStdString());
    // The refusal must also leave the other document's file exactly as it was.
    EXPECT_EQ(leeArchivo(ruta(QStringLiteral("A11.xml"))),
              QByteArray("<cfdi:Comprobante Serie=\"A1\" Folio=\"1\"/>"));

    // A series that would lead out of its folder.
    ejecuta(QStringLiteral(
                "INSERT INTO CLAFIEL (serie, TIPO_DOCUMENTO, archivocer, ruta, DATOSCER) VALUES ('../X', "
                "'Arrendamientos', 'EKU9003173C9.cer', ?, ?)"),
            {QString(carpeta.path() + QLatin1Char('/')),
             pruebacfdi::contenidoPrueba(pruebacfdi::certificadoPrueba())});
    // No document is saved under this series, yet the error is about the name, so the series is
    // checked before the document's string is looked for.
    auto fuera = GeneraXML40(db(), QStringLiteral("../X"), 1);
    ASSERT_FALSE(fuera.ok());
    EXPECT_EQ(fuera.error().message, t("La serie ../X no puede formar el nombre de un archivo"));

    // Orderly stops that write nothing: another kind of series, an unreadable certificate.
    ejecuta(
        QStringLiteral("UPDATE CLAFIEL SET archivocer = 'no-existe.cer', DATOSCER = NULL WHERE serie = 'A'"));
    auto sinCertificado = GeneraXML40(db(), QStringLiteral("A"), 11);
    // ok() with an empty optional is the orderly stop, as opposed to an error. A11.xml still
    // belongs to the other document here, so the certificate is found missing before the file's
    // owner is considered.
    ASSERT_TRUE(sinCertificado.ok());
    EXPECT_FALSE(sinCertificado->has_value());
    ejecuta(QStringLiteral("UPDATE CLAFIEL SET TIPO_DOCUMENTO = 'Pagos' WHERE serie = 'A'"));
    auto pagos = GeneraXML40(db(), QStringLiteral("A"), 11);
    ASSERT_TRUE(pagos.ok());
    EXPECT_FALSE(pagos->has_value());
}

// The root has room for one of the two declarations: local taxes win when both apply, and Carta
// Porte is declared when there are none.
TEST_P(GeneraXml, theRootDeclaresLocalTaxesBeforeCartaPorte)
{
    struct Caso {
        const char *complemento;
        bool locales;
        const char *declara;
        const char *noDeclara;
    };
    // The first two cases differ only in the local tax row, which shows that the row, not the
    // header, swaps the declaration. The last has neither, so the schema location lists just the
    // base schema and the word Complemento is absent.
    const Caso casos[] = {
        {"CPorte2.0", true, "xmlns:implocal=", "cartaporte20"},
        {"CPorte2.0", false, "xmlns:cartaporte20=\"http://www.sat.gob.mx/CartaPorte20\"", "implocal"},
        {"", false,
         "xsi:schemaLocation=\"http://www.sat.gob.mx/cfd/4 "
         "http://www.sat.gob.mx/sitio_internet/cfd/4/cfdv40.xsd\"",
         "Complemento"},
    };
    int folio = 40;
    for (const auto &c : casos) {
        SCOPED_TRACE(c.complemento);
        documentoSencillo(++folio, {{QStringLiteral("COMPLEMENTO"), t(c.complemento)}});
        if (c.locales)
            fila("IMPLOCALES",
                 {{QStringLiteral("TOTALRETENCIONES"), 0},
                  {QStringLiteral("IMPORTERETENCIONES"), 0},
                  {QStringLiteral("TOTALTRASLADADOS"), dec("30")},
                  {QStringLiteral("IMPORTETRASLADADOS"), dec("30")},
                  {QStringLiteral("TASATRASLADADOS"), dec("3")},
                  {QStringLiteral("DESCTRASLADADOS"), t("ISH")}},
                 folio);
        const auto archivo = genera(folio);
        ASSERT_TRUE(archivo.has_value());
        const QByteArray xml = leeArchivo(*archivo);
        const qsizetype inicio = xml.indexOf("<cfdi:Comprobante");
        // Cuts out the root's opening tag, up to its first '>'. This works because a '>' inside a
        // value is written as &gt; and cannot end the tag early.
        const QByteArray raiz = xml.mid(inicio, xml.indexOf('>', inicio) - inicio);
        EXPECT_TRUE(raiz.contains(c.declara)) << raiz.toStdString();
        // Searched in the whole file, not just in the root, so an element using the undeclared
        // prefix would be noticed too.
        EXPECT_FALSE(xml.contains(c.noDeclara));
    }
}

} // namespace
