// A lease receipt captured with each complement: the staged rows reach the document at the save,
// its stamped file passes the tax authority's checks with the complement inside, and a preview
// before the generation leaves the complement's rows once.

#include "capture/BaseRecibo.h"
#include "complements/ImpLocales.h"
#include "complements/Notarios.h"
#include "complements/OtrosComplementos.h"
#include "support/Literales.h"

#include <QApplication>
#include <QFile>
#include <QWidget>

using capture::DocumentoCaptura;
using complements::ClaveCaptura;

namespace {

using testsupport::d;

using testsupport::t;

using pruebarecibo::kSesion;
// Every environment that entorno() builds asks for this same UUID, so the value cannot tell one
// receipt of a test from another.
const QString kUuid = QStringLiteral("7B1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D");

// Keeps one staged line ready for each test. clave() and documento() both read partidas, so
// complement rows saved under clave() belong to the same capture as the lines that the document
// points to.
class ComplementosReciboTest : public pruebarecibo::BaseGeneracion {
protected:
    void SetUp() override
    {
        BaseGeneracion::SetUp();
        // GTEST_SKIP or a fatal failure in the base SetUp() returns only from that function.
        // Without this check the line would be staged on a fixture that was not fully prepared.
        if (IsSkipped() || HasFatalFailure())
            return;
        agregaLinea();
    }

    // One line of 1000 with no taxes.
    void agregaLinea()
    {
        capture::EdicionPartida e;
        e.linea.articulo = QStringLiteral("RENTA");
        e.linea.descripcion = QStringLiteral("Renta del local 5");
        e.linea.unidad = QStringLiteral("SERV");
        e.linea.cantidad = d("1");
        e.linea.precio = d("1000");
        e.linea.claveProdServ = QStringLiteral("80131500");
        e.linea.claveUnidad = QStringLiteral("E48");
        // In the tax authority's catalog 01 means not subject to tax, which agrees with the empty
        // e.impuestos.
        e.linea.objetoImp = QStringLiteral("01");
        // Runs before acepta(), so the line is staged with its amounts worked out: 1 x 1000 and no
        // taxes give the 1000 that documento() writes in the header.
        CalcularValores(e.linea, e.impuestos);
        auto r = partidas->acepta(e, capture::ParametrosTotales{});
        ASSERT_TRUE(r.ok()) << r.error().text().toStdString();
    }

    // Built at each call instead of being kept, so it follows the capture that partidas holds at
    // that moment, also after descarta() in the loop below.
    ClaveCaptura clave() const { return {kSesion.usuario, partidas->captura()}; }

    // Subtotal and total are fixed at 1000 to match the line of agregaLinea(); a test whose local
    // taxes change the total must overwrite it. The document holds a plain pointer to partidas, so
    // it must not outlive the fixture.
    DocumentoCaptura documento(const QString &complemento)
    {
        capture::EncabezadoDocumento e = testsupport::encabezadoRecibo();
        e.subtotal = d("1000");
        e.total = d("1000");
        e.complementos = complemento;
        return DocumentoCaptura{e, partidas.get(), false, {}};
    }

    // This declaration hides the base's entorno(), hence the qualified call.
    capture::EntornoDeForma entorno() { return BaseGeneracion::entorno(responde(kUuid)); }
};
TELORINA_DB_TEST_SUITE(ComplementosReciboTest);

// A sale of one property by one seller to two buyers in co-ownership. The nested lists are
// positional: an empty pair of braces leaves that field blank, and dropping one would shift the
// values after it.
complements::CapturaNotarios notarios()
{
    complements::CapturaNotarios c;
    c.inmuebles = {{t("Casa habitación"),
                    t("Insurgentes"),
                    t("100"),
                    {},
                    {},
                    {},
                    {},
                    t("Cuauhtémoc"),
                    t("06700"),
                    t("CIUDAD DE MEXICO"),
                    t("México")}};
    c.numInstNotarial = t("1234");
    c.fechaInstNotarial = QDate(2024, 3, 5);
    c.montoOperacion = d("1500000");
    // The notary data repeats the receipt's subtotal of 1000 and gives 160, its 16 %, as VAT,
    // although the receipt's own line carries no tax.
    c.subtotal = d("1000");
    c.iva = d("160");
    c.notario = {t("AAAA800101HDFLRN09"), t("12"), t("CIUDAD DE MEXICO"), {}};
    c.enajenantes.personas = {{t("JUAN"), t("PEREZ"), {}, t("PEPJ800101AB1"), t("PEPJ800101HDFRRN01"), {}}};
    // The flag goes with a share for each buyer, 50 + 50 = 100. The co-ownership element that the
    // notary case looks for in the XML depends on these buyers; the single seller has no share.
    c.adquirientes.copropiedad = true;
    c.adquirientes.personas = {
        {t("ANA"), t("PEREZ"), {}, t("PEPA800101AB1"), t("PEPA800101MDFRRN01"), d("50")},
        {t("LUIS"), t("PEREZ"), {}, t("PEPL800101AB1"), t("PEPL800101HDFRRN01"), d("50")}};
    return c;
}

} // namespace

TEST_P(ComplementosReciboTest, eachComplementReachesTheStampedFile)
{
    struct Caso {
        const char *complemento; // the capture's complement box
        // Stages the complement's rows under the capture's key; it runs before the receipt is
        // generated.
        std::function<platform::Status(platform::db::Db &, const ClaveCaptura &)> captura;
        // Searched byte for byte in the stamped file, so attribute order, spacing and number
        // format all count.
        const char *enXml;
        const char *tabla; // its final table, one document's rows
        // Changes the header before generation. It stays empty for the cases that use the ordinary
        // customer, and the loop tests it before the call.
        std::function<void(capture::EncabezadoDocumento &)> receptor = {};
    };
    const Caso casos[] = {
        {"IMPLOCALES",
         [](platform::db::Db &db, const ClaveCaptura &c) {
             // A local tax of 3 % on the line's 1000 is 30. The values go in as 3 and 30 and must
             // come out with two decimals, 3.00 and 30.00.
             return GuardaTempImpLocales(db, c, t("1.0"), {{true, t("ISH"), d("3"), d("30")}});
         },
         "<implocal:TrasladosLocales ImpLocTrasladado=\"ISH\" TasadeTraslado=\"3.00\" Importe=\"30.00\"/>",
         "IMPLOCALES"},
        {"NOTARIOS PUBLICOS",
         [](platform::db::Db &db, const ClaveCaptura &c) {
             // GuardaTempNotarios() returns a result that carries more than a Status, so it is
             // reduced to one to fit the signature of captura.
             auto f = GuardaTempNotarios(db, c, notarios());
             return f ? platform::Status() : platform::Status(f.error());
         },
         "<notariospublicos:DatosAdquirientesCopSC>", "ENAJENANTESYADQUIRIENTES"},
        {"SER. PAR. CONSTRUCCION",
         [](platform::db::Db &db, const ClaveCaptura &c) {
             // The state is staged by name, MEXICO, and the expected fragment holds its code, 15,
             // so this case also covers that translation.
             complements::DatosSPConstruccion s;
             s.numPerLicoAut = t("LIC-77");
             s.calle = t("JUAREZ");
             s.municipio = t("TOLUCA");
             s.estado = t("MEXICO");
             s.codigoPostal = t("50000");
             return GuardaTempSPConstruccion(db, c, s);
         },
         "Estado=\"15\"", "REGSPCONSTRUCCION"},
        {"IEDU",
         [](platform::db::Db &db, const ClaveCaptura &c) {
             return GuardaTempIEDU(
                 db, c,
                 {t("1.0"), t("MARIA LOPEZ"), t("LODM100101MDFPZR09"), t("Primaria"), t("RVOE-1"), {}});
         },
         "nivelEducativo=\"Primaria\"", "REGIEDU"},
        {"INE",
         [](platform::db::Db &db, const ClaveCaptura &c) {
             // The expected Entidad tag ends with a plain closing bracket, not a self-closing one,
             // because the accounting key 12 goes inside it as a child element.
             return GuardaTempINE(db, c, {t("Campaña"), {}, {}, {{t("JAL"), t("Local"), t("12")}}});
         },
         "<ine:Entidad ClaveEntidad=\"JAL\" Ambito=\"Local\">", "REGINE"},
        {"COMERCIO EXTERIOR",
         [](platform::db::Db &db, const ClaveCaptura &c) {
             complements::DatosCE ce;
             // Name and value pairs. The address given here is not the one that the expected
             // fragment checks: that one is the customer's, set in the header by receptor below.
             ce.encabezado = {{t("VERSION"), t("2.0")},
                              {t("CLAVEDEPEDIMENTO"), t("A1")},
                              {t("CERTIFICADOORIGEN"), t("0")},
                              {t("INCOTERM"), t("FOB")},
                              {t("ECALLE"), t("Av. Reforma")},
                              {t("ENUMEXTERIOR"), t("10")},
                              {t("ECOLONIA"), t("Juárez")},
                              {t("EMUNICIPIO"), t("Cuauhtémoc")},
                              {t("EESTADO"), t("Ciudad de México")},
                              {t("EPAIS"), t("México")},
                              {t("ECODIGOPOSTAL"), t("06600")}};
             // The dollar total follows from the rate: 1000 / 17.5 = 57.142..., rounded to 57.14.
             // The single item repeats it as 1 x 57.14, and its first value is the article of the
             // receipt's line.
             ce.tipoCambioUSD = d("17.5");
             ce.totalUSD = d("57.14");
             ce.mercancias = {{t("RENTA"), t("8471300101"), d("1"), t("06"), d("57.14"), d("57.14")}};
             return GuardaTempCE(db, c, ce);
         },
         "<cce20:Domicilio Calle=\"Main St\" Colonia=\"Downtown\" Municipio=\"Austin\" Estado=\"TX\"",
         "COMERCIOEXTERIOR",
         [](capture::EncabezadoDocumento &e) {
             // XEXX010101000 is the generic taxpayer code for foreign customers, so the header
             // also names the country of tax residence and the foreign tax number.
             e.rfc = t("XEXX010101000");
             e.nombre = t("ACME INC");
             e.exportacion = t("02");
             e.residenciaFiscal = t("USA");
             e.numRegIdTrib = t("123456789");
             e.usoCfdi = t("G01");
             e.direccion = t("Main St");
             e.colonia = t("Downtown");
             e.delegacion = t("Austin");
             // Given as a name; the expected address shows it as TX.
             e.estado = t("Texas");
             e.pais = t("Estados Unidos (los)");
             e.cp = t("73301");
         }},
    };
    // The cases share one database and each saves one receipt in the same series, so the folios
    // must run 1, 2, 3 and so on in the order of the table.
    int folio = 0;
    for (const auto &c : casos) {
        SCOPED_TRACE(c.complemento);
        ASSERT_TRUE(c.captura(db(), clave()).ok());
        auto e = entorno();
        DocumentoCaptura doc = documento(t(c.complemento));
        if (c.receptor)
            c.receptor(doc.encabezado);
        auto r = capture::GeneraRecibo(e, doc);
        ASSERT_TRUE(r.ok()) << r.error().text().toStdString();
        ++folio;
        EXPECT_EQ(r->folio, folio);
        // An ok result does not yet mean a stamped receipt: the flag is tested apart, and aviso
        // tells why it is not set.
        ASSERT_TRUE(r->timbrado) << r->aviso.toStdString();
        const auto check = pruebacfdi::satCheck(r->xml, cadena(folio));
        EXPECT_TRUE(check.ok) << check.salida.toStdString();
        const QByteArray xml = pruebacfdi::leeArchivo(r->xml);
        EXPECT_TRUE(xml.contains(QByteArray(c.enXml))) << xml.toStdString();
        EXPECT_EQ(xml.count("<cfdi:Complemento>"), 1) << "every complement and the stamp under one element";
        // More than zero rather than an exact number, as the rows depend on the complement. The
        // table name is put into the text because SQL cannot bind it; the folio is bound.
        EXPECT_GT(
            valor(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE SERIE = 'A' AND FOLIO = ?").arg(t(c.tabla)),
                  {folio})
                .toLongLong(),
            0);
        // The capture's reset after a generated receipt: the next one starts with nothing staged.
        ASSERT_TRUE(partidas->descarta().ok());
        // descarta() took the line away with the rest of the capture, so the next case needs a new
        // one.
        agregaLinea();
    }
    // Closes windows still open after the receipts, so that they do not stay on into the next test
    // of this process.
    for (QWidget *w : QApplication::topLevelWidgets())
        w->close();
}

TEST_P(ComplementosReciboTest, aPreviewThenAGenerationGivesTheComplementsRowsOnce)
{
    // One tax charged and one withheld, so that the total must add the first and subtract the
    // second: 1000 + 30 - 10 = 1020.
    ASSERT_TRUE(
        GuardaTempImpLocales(db(), clave(), t("1.0"),
                             {{true, t("ISH"), d("3"), d("30")}, {false, t("Estatal"), d("1"), d("10")}})
            .ok());
    auto e = entorno();
    DocumentoCaptura doc = documento(t("IMPLOCALES"));
    doc.encabezado.total = d("1020");
    ASSERT_TRUE(capture::VistaPreviaRecibo(e, doc).ok());
    // The preview must leave nothing in the final table, or the generation below would add its two
    // rows to those.
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM IMPLOCALES")).toLongLong(), 0);
    // Uses the same environment and document as the preview, so it also shows that the staged rows
    // were still there to be read.
    auto r = capture::GeneraRecibo(e, doc);
    ASSERT_TRUE(r.ok()) << r.error().text().toStdString();
    EXPECT_EQ(
        valor(QStringLiteral("SELECT COUNT(*) FROM IMPLOCALES WHERE SERIE = 'A' AND FOLIO = ?"), {r->folio})
            .toLongLong(),
        2);
    // Counts without the series and folio, to catch rows left under any other key.
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM IMPLOCALES")).toLongLong(), 2);
    const auto check = pruebacfdi::satCheck(r->xml, cadena(r->folio));
    EXPECT_TRUE(check.ok) << check.salida.toStdString();
    EXPECT_TRUE(pruebacfdi::leeArchivo(r->xml).contains("Total=\"1020.00\""));
    for (QWidget *w : QApplication::topLevelWidgets())
        w->close();
}
