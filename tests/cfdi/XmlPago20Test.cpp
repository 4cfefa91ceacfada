// The final file of a stamped payment receipt with its Pagos 2.0 complement, rebuilt from the
// database with its stored seal and stamp, checked by sat-check.

#include "cfdi/XmlPago20.h"
#include "BaseCfdi40.h"
#include "TimbradoPrueba.h"
#include "cfdi/Pagos20.h"
#include "cfdi/Sello.h"
#include "support/Literales.h"

#include <QDir>

#include <functional>

using cfdi::DoctoRelacionado;
using cfdi::Pago20;
using cfdi::Pagos20;
using cfdi::TrasladoP;
using platform::Decimal;
using platform::xml::Element;
using pruebacfdi::hijo;
using pruebacfdi::leeArchivo;
using pruebacfdi::raizDe;
using pruebacfdi::t;

namespace {

using testsupport::d;

// Used both for the UUID column and inside the stamp, so the two agree.
const QString kUuid = QStringLiteral("9A1B2C3D-4E5F-4A6B-8C7D-0E1F2A3B4C5D");

// Two payments: one in pesos for two invoices with their taxes, one in dollars with the payment
// chain of an electronic transfer.
Pagos20 pagosDePrueba()
{
    Pagos20 p;
    // These stored totals differ on purpose from what the payments add up to: they put the 100
    // under the zero rate and leave out the withholding, where the payments say exempt and 258.62.
    // Tests can thus tell stored totals from computed ones. The grand total does agree: 15000 +
    // 100 x 17.5 = 16750.
    cfdi::TotalesPagos20 tot;
    tot.totalTrasladosBaseIVA16 = d("12931.04");
    tot.totalTrasladosImpuestoIVA16 = d("2068.96");
    tot.totalTrasladosBaseIVA0 = d("100");
    // A present zero, which is written as 0.00; leaving the field unset would drop the attribute.
    tot.totalTrasladosImpuestoIVA0 = Decimal();
    tot.montoTotalPagos = d("16750");
    p.totales = tot;

    Pago20 mxn;
    mxn.fechaPago = t("2024-03-04T17:18:19");
    mxn.formaDePagoP = t("03");
    mxn.monedaP = t("MXN");
    mxn.tipoCambioP = d("1");
    // Equals what its two documents are paid: 12000 + 3000.
    mxn.monto = d("15000");
    mxn.numOperacion = t("963852");
    mxn.rfcEmisorCtaOrd = t("BMI9704113PA");
    mxn.ctaOrdenante = t("0001970000");
    // The ampersand makes the written file depend on correct XML escaping.
    mxn.nomBancoOrdExt = t("BANCO & CIA");
    DoctoRelacionado a;
    a.idDocumento = t("00000000-1111-2222-3333-00000000000A");
    a.serie = t("A");
    a.folio = t("15");
    a.monedaDR = t("MXN");
    a.equivalenciaDR = t("1");
    a.numParcialidad = t("2");
    a.impSaldoAnt = d("12000");
    a.impPagado = d("12000");
    a.impSaldoInsoluto = Decimal();
    a.objetoImpDR = t("02");
    // Withheld taxes go in the first list and transferred ones in the second. 10344.83 x 0.16 =
    // 1655.1728, kept as 1655.17.
    a.impuestosDR = cfdi::ImpuestosDR{
        {}, {cfdi::TrasladoDR{d("10344.83"), t("002"), t("Tasa"), d("0.16"), d("1655.17")}}};
    // Starts as a copy, so series, currency, equivalence and tax object are those of the first
    // document; whatever differs must be set again below.
    DoctoRelacionado b = a;
    b.idDocumento = t("00000000-1111-2222-3333-00000000000B");
    b.folio = t("16");
    b.numParcialidad = t("1");
    // A part payment: 10000 - 3000 leaves 7000.
    b.impSaldoAnt = d("10000");
    b.impPagado = d("3000");
    b.impSaldoInsoluto = d("7000");
    // On a base of 2586.21 the withholding is 258.62 and the transfer 413.79. The exempt line has
    // only a base; its rate and amount stay unset.
    b.impuestosDR =
        cfdi::ImpuestosDR{{cfdi::RetencionDR{d("2586.21"), t("001"), t("Tasa"), d("0.10"), d("258.62")}},
                          {cfdi::TrasladoDR{d("2586.21"), t("002"), t("Tasa"), d("0.16"), d("413.79")},
                           cfdi::TrasladoDR{d("100"), t("002"), t("Exento"), {}, {}}}};
    mxn.doctos = {a, b};
    // The payment's taxes are the sums over its documents: 10344.83 + 2586.21 = 12931.04 and
    // 1655.17 + 413.79 = 2068.96.
    mxn.impuestosP = cfdi::ImpuestosP{{cfdi::RetencionP{t("001"), d("258.62")}},
                                      {TrasladoP{d("12931.04"), t("002"), t("Tasa"), d("0.16"), d("2068.96")},
                                       TrasladoP{d("100"), t("002"), t("Exento"), {}, {}}}};

    Pago20 usd;
    usd.fechaPago = t("2024-03-05T09:00:00");
    usd.formaDePagoP = t("03");
    usd.monedaP = t("USD");
    usd.tipoCambioP = d("17.5");
    usd.monto = d("100");
    // These four fields belong together; a test below removes one and expects all four to vanish.
    usd.tipoCadPago = t("01");
    usd.certPago = t("MIIBdGVzdA==");
    usd.cadPago = t("||1|20240305|cadena||");
    usd.selloPago = t("c2VsbG8=");
    DoctoRelacionado c;
    c.idDocumento = t("00000000-1111-2222-3333-00000000000C");
    c.monedaDR = t("MXN");
    // 100 dollars x 17.5 = 1750 pesos, the amount that settles this invoice.
    c.equivalenciaDR = t("17.5");
    c.numParcialidad = t("1");
    c.impSaldoAnt = d("1750");
    c.impPagado = d("1750");
    // With this tax object the document needs no taxes, and impuestosDR stays unset.
    c.objetoImpDR = t("01");
    usd.doctos = {c};
    p.pagos = {mxn, usd};
    return p;
}

// Fixture that takes a receipt through its life in a fixed order: recibo saves the rows, sella
// writes the unsealed file and signs its original string, timbra adds a stamp built on that seal,
// and escribe writes the final file. Skipping sella leaves timbra with an empty seal. The payments
// do not come from tables but from m_pagos, which a test may replace before the first step that
// reads them.
class XmlPago : public pruebacfdi::BaseCfdi40 {
public:
    void SetUp() override
    {
        BaseCfdi40::SetUp();
        // A skip or fatal failure in the base does not stop this function by itself, and the
        // statements below need its database and folder.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(QDir().mkpath(carpetaPagos()));
        // The folder is stored with blanks around it.
        ejecuta(
            QStringLiteral("INSERT INTO CLAFIEL (serie, TIPO_DOCUMENTO, SUCURSAL, CERTIFICADO, archivo, "
                           "archivocer, clave, ruta, DATOSLLAVE, DATOSCER) VALUES ('P', 'Pagos', 'MATRIZ', "
                           "'30001000000500003416', 'EKU9003173C9.key', 'EKU9003173C9.cer', ?, ?, ?, ?)"),
            {platform::text::CodificaBase64(pruebacfdi::kContrasenaPrueba),
             QString(QStringLiteral(" ") + carpetaPagos() + QStringLiteral("/ ")),
             pruebacfdi::contenidoPrueba(pruebacfdi::llavePrueba()),
             pruebacfdi::contenidoPrueba(pruebacfdi::certificadoPrueba())});
    }
    QString carpetaPagos() const { return carpeta.path() + QStringLiteral("/pagos"); }
    // The name a file gets when no destination is given: folio 7 becomes P7.xml in the series'
    // folder.
    QString archivo(int folio) const { return carpetaPagos() + QStringLiteral("/P%1.xml").arg(folio); }

    // A saved receipt with its electronic record, before its seal.
    void recibo(int folio, const QVariantMap &cambios = {})
    {
        // Several values are set so that the writer has to override or omit them: the name is in
        // lower case, the place of issue 52000 differs from the branch's postal code, and payment
        // method and form are filled although the receipt must not show them.
        QVariantMap h{{QStringLiteral("SUCURSAL"), t("MATRIZ")},
                      {QStringLiteral("SERIE"), t("P")},
                      {QStringLiteral("FOLIO"), folio},
                      {QStringLiteral("FECHA"), QDateTime(QDate(2024, 3, 5), QTime(11, 0, 0))},
                      {QStringLiteral("MONEDA"), t("XXX")},
                      {QStringLiteral("SUBTOTAL"), 0},
                      {QStringLiteral("DESCUENTO"), 0},
                      {QStringLiteral("TOTAL"), 0},
                      {QStringLiteral("RFC"), t("URE180429TM6")},
                      {QStringLiteral("NOMBRE"), t("universidad robotica española & cía")},
                      {QStringLiteral("CP"), t("86991")},
                      {QStringLiteral("METODOPAGO"), t("PPD")},
                      {QStringLiteral("LUGAREXPEDICION"), t("52000")},
                      {QStringLiteral("REGIMEN"), t("601")},
                      {QStringLiteral("FORMAPAGO"), t("03")},
                      {QStringLiteral("TIPODECOMPROBANTE"), t("P")},
                      {QStringLiteral("COMP_RELACIONADOS"), 0},
                      {QStringLiteral("USOCFDI"), t("CP01")},
                      {QStringLiteral("RegimenFiscalReceptor"), t("601")},
                      {QStringLiteral("Exportacion"), t("01")},
                      {QStringLiteral("PLAZO"), 0},
                      {QStringLiteral("COMPLEMENTO"), t("CRPagos2.0")}};
        // insert replaces the value of a key already there, so a test lists only what differs from
        // the defaults.
        for (auto it = cambios.begin(); it != cambios.end(); ++it)
            h.insert(it.key(), it.value());
        inserta(QStringLiteral("PAGOS"), h);
        // Seal, UUID, stamp and original string start empty; the later steps fill them in.
        ejecuta(
            QStringLiteral("INSERT INTO DATOSELECTRONICA (FOLIO, SERIE, CADENAORIG, SELLO, NOCERTIFICADO, "
                           "UUID, TIMBRADO) VALUES (?, 'P', '', '', '30001000000500003416', '', '')"),
            {folio});
    }
    // The save's last step: the original string of the rows as they stand, stored before the
    // seal. A writer refuses a receipt whose rows no longer give it.
    void guardaCadena(int folio)
    {
        auto p = cfdi::leeComprobantePago20(db(), QStringLiteral("P"), folio);
        ASSERT_TRUE(p.ok()) << p.error().text().toStdString();
        // Set by hand to the same number that recibo stores and the series row holds, so that the
        // string matches the one the writer builds.
        p->comprobante.noCertificado = QStringLiteral("30001000000500003416");
        // Without the complement's name the string must not contain payments. They are taken from
        // m_pagos directly, not through m_lector, so m_lecturas counts only the writer's own
        // reads.
        if (p->complemento == cfdi::kRecepcionPagos20)
            p->pagos = m_pagos();
        ejecuta(QStringLiteral("UPDATE DATOSELECTRONICA SET CADENAORIG = ? WHERE SERIE = 'P' AND FOLIO = ?"),
                {cfdi::GeneraCadena40Pagos20(*p), folio});
    }
    std::optional<cfdi::ArchivoTimbrado> escribe(int folio, const QString &destino = {})
    {
        // Stores a string only when there is none. One that a test or sella has already put there
        // stays, which the test of the earlier use relies on.
        if (valor(QStringLiteral("SELECT CADENAORIG FROM DATOSELECTRONICA WHERE SERIE = 'P' AND FOLIO = ?"),
                  {folio})
                .toString()
                .isEmpty())
            guardaCadena(folio);
        auto r = GeneraXMLTimbrado40Pagos20(db(), m_lector, QStringLiteral("P"), folio, destino);
        EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error().text().toStdString());
        // An error and an orderly stop both come back empty, but only the error also fails the
        // test. Tests that expect an error call the writer directly.
        return r.ok() ? *r : std::nullopt;
    }
    // The seal: the original string the published transformation derives from the receipt's
    // file, signed with the test key, stored as the sealing step stores them.
    QString sella(int folio)
    {
        // The first write produces the file without a seal, from which the original string is
        // derived.
        const auto previo = escribe(folio);
        EXPECT_TRUE(previo.has_value());
        if (!previo)
            return {};
        // Comes from the published transformation and not from the program's own generator, so the
        // final check does not simply compare the code with itself.
        const QString cadena = pruebacfdi::cadenaPublicada(previo->ruta);
        platform::RecordingSink sink;
        const QString sello =
            cfdi::FirmaCadenaArchivo(sink, cadena, pruebacfdi::kContrasenaPrueba, pruebacfdi::llavePrueba());
        EXPECT_FALSE(sello.isEmpty());
        // Replaces the string saved by guardaCadena together with the seal, so the two stored
        // values belong to each other.
        ejecuta(QStringLiteral("UPDATE DATOSELECTRONICA SET CADENAORIG = ?, SELLO = ? WHERE SERIE = 'P' AND "
                               "FOLIO = ?"),
                {cadena, sello, folio});
        return cadena;
    }
    void timbra(int folio)
    {
        // Reads back the stored seal because the stamp must contain the same one; a stamp with
        // another seal is refused by the writer. Call sella first, or store a seal by hand.
        const QString sello =
            valor(QStringLiteral("SELECT SELLO FROM DATOSELECTRONICA WHERE SERIE = 'P' AND FOLIO = ?"),
                  {folio})
                .toString();
        ejecuta(QStringLiteral(
                    "UPDATE DATOSELECTRONICA SET UUID = ?, TIMBRADO = ? WHERE SERIE = 'P' AND FOLIO = ?"),
                {kUuid, pruebacfdi::timbreFiscal(kUuid, sello), folio});
    }
    void fila(const char *tabla, const QVariantMap &valores, int folio)
    {
        // Fixes the series to "P", so rows of the other tables belong to the receipts of this
        // fixture.
        BaseCfdi40::fila(tabla, valores, folio, "P");
    }

    // Lets a test see whether the writer asked for the payments at all; it has to be reset when
    // earlier steps may have counted.
    int m_lecturas = 0;
    // Stands in for the database reader. It calls m_pagos at each read, so replacing m_pagos takes
    // effect without building a new reader.
    cfdi::LectorPagos20 m_lector = [this](platform::db::Db &, const QString &serie,
                                          int) -> platform::Result<Pagos20> {
        EXPECT_EQ(serie, t("P"));
        ++m_lecturas;
        return m_pagos();
    };
    std::function<Pagos20()> m_pagos = pagosDePrueba;
};
TELORINA_DB_TEST_SUITE(XmlPago);

TEST_P(XmlPago, aStampedReceiptPassesTheTaxAuthoritysChecks)
{
    recibo(7);
    // Kept for satCheck below, which compares the finished file with the string that was signed.
    const QString cadena = sella(7);
    // The last value shown is 06600, the branch's postal code, and not the 52000 stored in the
    // receipt's row.
    EXPECT_TRUE(
        cadena.startsWith(t("||4.0|P|7|2024-03-05T11:00:00|30001000000500003416|0|XXX|0|P|01|06600|")))
        << cadena.toStdString();
    EXPECT_TRUE(cadena.contains(t("|84111506|1|ACT|Pago|0|0|01|2.0|"))) << cadena.toStdString();
    timbra(7);
    // The second write of this receipt; unlike the one inside sella it finds seal and stamp in
    // place.
    const auto escrito = escribe(7);
    ASSERT_TRUE(escrito.has_value());
    EXPECT_EQ(escrito->ruta, archivo(7));
    EXPECT_TRUE(escrito->timbrado);
    const QByteArray xml = leeArchivo(escrito->ruta);
    // The golden comparison catches a change in the bytes that the checks on single attributes
    // would miss.
    pruebacfdi::comparaGolden(QStringLiteral("timbrado/P7.xml"), xml);
    const auto r = pruebacfdi::satCheck(escrito->ruta, cadena);
    EXPECT_TRUE(r.ok) << r.salida.toStdString();
    EXPECT_TRUE(r.salida.contains(QStringLiteral("seal: ok"))) << r.salida.toStdString();

    const Element raiz = raizDe(xml);
    struct Atributo {
        const char *nombre;
        const char *valor; // nullptr: not written
    };
    // The entries with nullptr matter as much as the others: payment method and form are filled in
    // the row, yet a payment receipt must not have them.
    const Atributo atributos[] = {
        {"xmlns:pago20", "http://www.sat.gob.mx/Pagos20"},
        {"SubTotal", "0"},
        {"Total", "0"},
        {"Moneda", "XXX"},
        {"TipoDeComprobante", "P"},
        {"Exportacion", "01"},
        {"LugarExpedicion", "06600"},
        {"CondicionesDePago", nullptr},
        {"MetodoPago", nullptr},
        {"FormaPago", nullptr},
        {"Descuento", nullptr},
        {"TipoCambio", nullptr},
    };
    for (const auto &a : atributos) {
        EXPECT_EQ(raiz.hasAttribute(t(a.nombre)), a.valor != nullptr) << a.nombre;
        if (a.valor) {
            EXPECT_EQ(raiz.attributeValue(t(a.nombre)), t(a.valor)) << a.nombre;
        }
    }
    // Stored in lower case and expected in upper case, accents included.
    EXPECT_EQ(hijo(raiz, "cfdi:Receptor")->attributeValue(QStringLiteral("Nombre")),
              t("UNIVERSIDAD ROBOTICA ESPAÑOLA & CÍA"));
    const Element &concepto = hijo(raiz, "cfdi:Conceptos")->children.at(0);
    EXPECT_EQ(concepto.attributes.size(), 7);
    EXPECT_EQ(hijo(raiz, "cfdi:Impuestos"), nullptr);
    const Element *comp = hijo(raiz, "cfdi:Complemento");
    ASSERT_NE(comp, nullptr);
    // The payments come before the stamp, and nothing else is in the complement.
    ASSERT_EQ(comp->children.size(), 2u);
    EXPECT_EQ(comp->children.at(0).name, t("pago20:Pagos"));
    EXPECT_EQ(comp->children.at(1).name, t("tfd:TimbreFiscalDigital"));
    EXPECT_EQ(hijo(raiz, "cfdi:Addenda"), nullptr);
}

TEST_P(XmlPago, theReceiverAndThePlaceOfIssueFollowTheGenericRfcs)
{
    struct Caso {
        const char *por;
        QVariantMap cambios;
        const char *cpSucursal;
        bool global;
        const char *lugar, *domicilio, *regimen, *uso;
    };
    // Generic RFCs get regime 616 and the place of issue as their address, although the row says
    // 601 and 86991. A branch code of "0" counts as none, so the stored 52000 is used for both.
    // The global information needs the generic RFC and the name PUBLICO EN GENERAL together.
    const Caso casos[] = {
        {"the general public with its period",
         {{QStringLiteral("RFC"), t("XAXX010101000")}, {QStringLiteral("NOMBRE"), t("PUBLICO EN GENERAL")}},
         "06600",
         true,
         "06600",
         "06600",
         "616",
         "CP01"},
        {"the generic RFC under another name",
         {{QStringLiteral("RFC"), t("XAXX010101000")}, {QStringLiteral("NOMBRE"), t("VENTAS DE MOSTRADOR")}},
         "06600",
         false,
         "06600",
         "06600",
         "616",
         "CP01"},
        {"a foreign receiver",
         {{QStringLiteral("RFC"), t("XEXX010101000")}},
         "06600",
         false,
         "06600",
         "06600",
         "616",
         "CP01"},
        {"a branch without postal code: the stored place of issue",
         {{QStringLiteral("RFC"), t("XEXX010101000")}},
         "0",
         false,
         "52000",
         "52000",
         "616",
         "CP01"},
        {"an ordinary receiver", {}, "06600", false, "06600", "86991", "601", "CP01"},
    };
    // Incremented before use, so the receipts are 21 to 25 and none meets the rows of another
    // case.
    int folio = 20;
    for (const auto &c : casos) {
        SCOPED_TRACE(c.por);
        ejecuta(QStringLiteral("UPDATE SUCURSALES SET CP = ? WHERE SUCURSAL = 'MATRIZ'"), {t(c.cpSucursal)});
        recibo(++folio, c.cambios);
        // Added for all the cases, so a missing InformacionGlobal element shows a decision of the
        // writer and not a lack of data.
        fila("INFORMACIONGLOBAL",
             {{QStringLiteral("Periodicidad"), t("05")},
              {QStringLiteral("Meses"), t("13")},
              {QStringLiteral("Año"), t("2024")}},
             folio);
        const auto escrito = escribe(folio);
        ASSERT_TRUE(escrito.has_value());
        // These receipts are written without sella or timbra, so the result must report them as
        // not stamped.
        EXPECT_FALSE(escrito->timbrado);
        const Element raiz = raizDe(leeArchivo(escrito->ruta));
        EXPECT_EQ(hijo(raiz, "cfdi:InformacionGlobal") != nullptr, c.global);
        EXPECT_EQ(raiz.attributeValue(QStringLiteral("LugarExpedicion")), t(c.lugar));
        const Element &receptor = *hijo(raiz, "cfdi:Receptor");
        EXPECT_EQ(receptor.attributeValue(QStringLiteral("DomicilioFiscalReceptor")), t(c.domicilio));
        EXPECT_EQ(receptor.attributeValue(QStringLiteral("RegimenFiscalReceptor")), t(c.regimen));
        EXPECT_EQ(receptor.attributeValue(QStringLiteral("UsoCFDI")), t(c.uso));
        EXPECT_EQ(hijo(raiz, "cfdi:Emisor")->attributeValue(QStringLiteral("RegimenFiscal")), t("601"))
            << "a bimonthly period does not change the issuer's regime on a receipt";
    }
}

TEST_P(XmlPago, aReceiptToThePublicSealedWithTheEarlierUseIsWrittenWithIt)
{
    // The earlier writer gave the public in general the use S01 on a payment receipt too; one it
    // sealed is written again with it, so that the file still verifies against its seal.
    recibo(40, {{QStringLiteral("RFC"), t("XAXX010101000")},
                {QStringLiteral("NOMBRE"), t("PUBLICO EN GENERAL")}});
    // Builds the current string first, so the earlier one differs from it in nothing but the use.
    guardaCadena(40);
    const QString vigente =
        valor(QStringLiteral("SELECT CADENAORIG FROM DATOSELECTRONICA WHERE SERIE = 'P' AND FOLIO = 40"))
            .toString();
    // Makes sure the replacement below has something to replace; otherwise the test would go on
    // with an unchanged string and prove nothing.
    ASSERT_EQ(vigente.count(t("|XAXX010101000|PUBLICO EN GENERAL|06600|616|CP01|")), 1)
        << vigente.toStdString();
    QString antes = vigente;
    antes.replace(t("|616|CP01|"), t("|616|S01|"));
    ejecuta(QStringLiteral("UPDATE DATOSELECTRONICA SET CADENAORIG = ? WHERE SERIE = 'P' AND FOLIO = 40"),
            {antes});
    // escribe finds a string already stored and leaves it, so the writer has to reconcile S01 in
    // the string with CP01 in the row.
    const auto escrito = escribe(40);
    ASSERT_TRUE(escrito.has_value());
    const Element raiz = raizDe(leeArchivo(escrito->ruta));
    EXPECT_EQ(hijo(raiz, "cfdi:Receptor")->attributeValue(QStringLiteral("UsoCFDI")), t("S01"));
    // Deriving the string again from the new file must give the stored one exactly, since the seal
    // signs those characters.
    EXPECT_EQ(pruebacfdi::cadenaPublicada(escrito->ruta), antes);
}

TEST_P(XmlPago, relatedDocumentsGoByTypeThenByUuid)
{
    recibo(30, {{QStringLiteral("COMP_RELACIONADOS"), 1}});
    // Inserted backwards on both levels, 04 before 01 and ...2 before ...1, so insertion order
    // cannot produce the expected result by chance.
    for (const char *tipo : {"04", "01"})
        for (const char *u : {"0E2FD3F4-AAAA-4BBB-8CCC-000000000002", "0E2FD3F4-AAAA-4BBB-8CCC-000000000001"})
            fila("COMP_RELACIONADOS",
                 {{QStringLiteral("TIPORELACION"), t(tipo)}, {QStringLiteral("UUID"), t(u)}}, 30);
    const auto escrito = escribe(30);
    ASSERT_TRUE(escrito.has_value());
    const Element raiz = raizDe(leeArchivo(escrito->ruta));
    QStringList vistos;
    for (const Element *g : raiz.childrenNamed(QStringLiteral("cfdi:CfdiRelacionados"))) {
        vistos << g->attributeValue(QStringLiteral("TipoRelacion"));
        // The last digit is enough to tell the two UUIDs apart; the list then reads type, 1, 2,
        // type, 1, 2.
        for (const auto &u : g->children)
            vistos << u.attributeValue(QStringLiteral("UUID")).right(1);
    }
    EXPECT_EQ(vistos, (QStringList{t("01"), t("1"), t("2"), t("04"), t("1"), t("2")}));
}

TEST_P(XmlPago, theComplementGoesWithTheComplementNameAndTheStampWithTheUuid)
{
    struct Caso {
        const char *por;
        const char *complemento;
        bool timbrado;
        std::vector<const char *> hijos; // of cfdi:Complemento; empty for none
        const char *condiciones;         // nullptr: not written
    };
    // Two independent switches: the complement's name brings in the payments, also when it has
    // blanks around it, and the stamp brings in its own element. With neither there is no
    // Complemento at all. CondicionesDePago appears only without the complement's name.
    const Caso casos[] = {
        {"stamped", "CRPagos2.0", true, {"pago20:Pagos", "tfd:TimbreFiscalDigital"}, nullptr},
        {"not stamped yet", "CRPagos2.0", false, {"pago20:Pagos"}, nullptr},
        {"the name kept with blanks", " CRPagos2.0 ", false, {"pago20:Pagos"}, nullptr},
        {"no complement name, not stamped", "", false, {}, "CONTADO"},
        {"no complement name, stamped", "", true, {"tfd:TimbreFiscalDigital"}, "CONTADO"},
    };
    int folio = 40;
    for (const auto &c : casos) {
        SCOPED_TRACE(c.por);
        recibo(++folio, {{QStringLiteral("COMPLEMENTO"), t(c.complemento)}});
        if (c.timbrado) {
            // A seal set by hand is enough here, because nothing verifies the signature; timbra
            // copies it into the stamp so that the two match.
            ejecuta(QStringLiteral(
                        "UPDATE DATOSELECTRONICA SET SELLO = 'c2VsbG8=' WHERE SERIE = 'P' AND FOLIO = ?"),
                    {folio});
            timbra(folio);
        }
        // The count is compared for each case, so it starts again just before the write.
        m_lecturas = 0;
        const auto escrito = escribe(folio);
        ASSERT_TRUE(escrito.has_value());
        EXPECT_EQ(escrito->timbrado, c.timbrado);
        // One read when the first child expected is the payments element, none otherwise: the
        // payments are not even asked for when they will not be written.
        EXPECT_EQ(m_lecturas, c.hijos.empty() || !QByteArray(c.hijos.front()).startsWith("pago20") ? 0 : 1);
        const Element raiz = raizDe(leeArchivo(escrito->ruta));
        const Element *comp = hijo(raiz, "cfdi:Complemento");
        std::vector<QString> hijos;
        if (comp)
            for (const auto &h : comp->children)
                hijos.push_back(h.name);
        std::vector<QString> esperados;
        for (const char *h : c.hijos)
            esperados.push_back(t(h));
        EXPECT_EQ(hijos, esperados);
        EXPECT_EQ(raiz.hasAttribute(QStringLiteral("CondicionesDePago")), c.condiciones != nullptr);
        if (c.condiciones) {
            EXPECT_EQ(raiz.attributeValue(QStringLiteral("CondicionesDePago")), t(c.condiciones));
        }
    }
}

TEST_P(XmlPago, aMabeAddendumOfAReceiptReachesItsFile)
{
    recibo(50);
    sella(50);
    timbra(50);
    // No line but the second is XML by itself. The rows must be joined in the order of PARTIDA
    // before they can be parsed, giving one MabeFactura element.
    const char *lineas[] = {"<MabeFactura version=\"1.0\">", "<Pedido>PO-1</Pedido>", "</MabeFactura>"};
    int partida = 0;
    for (const char *l : lineas)
        fila("ADDENDA",
             {{QStringLiteral("PARTIDA"), ++partida},
              {QStringLiteral("NOMBREADDENDA"), t("MABE")},
              {QStringLiteral("NOMCAMPO"), QString()},
              {QStringLiteral("VALORCAMPO"), t(l)}},
             50);
    const auto escrito = escribe(50);
    ASSERT_TRUE(escrito.has_value());
    EXPECT_TRUE(escrito->avisos.isEmpty());
    const QByteArray xml = leeArchivo(escrito->ruta);
    const Element raiz = raizDe(xml);
    ASSERT_NE(hijo(raiz, "cfdi:Addenda"), nullptr);
    EXPECT_EQ(hijo(raiz, "cfdi:Addenda")->children.at(0).name, t("MabeFactura"));
    const QString cadena =
        valor(QStringLiteral("SELECT CADENAORIG FROM DATOSELECTRONICA WHERE SERIE = 'P' AND FOLIO = 50"))
            .toString();
    // The addendum is left out of this check, which shows that adding it did not disturb the
    // sealed part of the file.
    const auto r = pruebacfdi::satCheckSinAddenda(xml, cadena);
    EXPECT_TRUE(r.ok) << r.salida.toStdString();
}

TEST_P(XmlPago, writesWhereToldOrNothingAtAll)
{
    recibo(60);
    sella(60);
    timbra(60);
    // The bytes of the file before anything is tried; the last line compares them again after the
    // failures.
    const QByteArray previo = leeArchivo(archivo(60));
    ASSERT_FALSE(previo.isEmpty());

    const QString duplicado = carpeta.path() + QStringLiteral("/DuplicadoP60.XML");
    // The blanks at the end are to be dropped, as the path compared below has none.
    const auto copia = escribe(60, duplicado + QStringLiteral("  "));
    ASSERT_TRUE(copia.has_value());
    EXPECT_EQ(copia->ruta, duplicado);
    EXPECT_EQ(leeArchivo(archivo(60)), previo) << "the series' folder is not touched";
    EXPECT_EQ(QDir(carpetaPagos()).entryList(QDir::Files), QStringList{t("P60.xml")});

    // Orderly stops: another kind of series, a certificate that cannot be read.
    for (const char *sql :
         {"UPDATE CLAFIEL SET TIPO_DOCUMENTO = 'Arrendamientos' WHERE serie = 'P'",
          "UPDATE CLAFIEL SET archivocer = 'no-existe.cer', DATOSCER = NULL WHERE serie = 'P'"}) {
        SCOPED_TRACE(sql);
        // Each change to the series is undone by the rollback, so the second statement and the
        // rest of the test start from the original row.
        platform::db::Transaction tx(db());
        ASSERT_TRUE(tx.begun().ok());
        ejecuta(t(sql));
        auto r = GeneraXMLTimbrado40Pagos20(db(), m_lector, QStringLiteral("P"), 60);
        // An orderly stop is a success without a value, as opposed to the failures further down,
        // which are errors with a message.
        ASSERT_TRUE(r.ok());
        EXPECT_FALSE(r->has_value());
        tx.rollback();
    }
    // A lease-receipt series is not the payment writer's.
    auto arrendamiento = GeneraXMLTimbrado40Pagos20(db(), m_lector, QStringLiteral("A"), 60);
    ASSERT_TRUE(arrendamiento.ok());
    EXPECT_FALSE(arrendamiento->has_value());

    // Failures write nothing.
    const cfdi::LectorPagos20 falla = [](platform::db::Db &, const QString &,
                                         int) -> platform::Result<Pagos20> {
        return platform::Error{platform::ErrorKind::Database, t("42S02"), t("No existe la tabla"), {}};
    };
    auto sinPagos = GeneraXMLTimbrado40Pagos20(db(), falla, QStringLiteral("P"), 60);
    ASSERT_FALSE(sinPagos.ok());
    EXPECT_EQ(sinPagos.error().message, t("No existe la tabla"));
    // The stamp is well formed but built on another seal than the one stored, so it does not
    // belong to this receipt. It is stored after the reader's failure has been tested, so that the
    // two causes do not mix.
    ejecuta(QStringLiteral("UPDATE DATOSELECTRONICA SET TIMBRADO = ? WHERE SERIE = 'P' AND FOLIO = 60"),
            {pruebacfdi::timbreFiscal(kUuid, t("b3Rybw=="))});
    auto ajeno = GeneraXMLTimbrado40Pagos20(db(), m_lector, QStringLiteral("P"), 60);
    ASSERT_FALSE(ajeno.ok());
    EXPECT_EQ(ajeno.error().message, t("El timbre guardado no corresponde al documento"));
    EXPECT_EQ(leeArchivo(archivo(60)), previo);
}

TEST_P(XmlPago, receiptsOfEveryShapePassTheTaxAuthoritysChecks)
{
    struct Caso {
        const char *por;
        std::function<void(Pagos20 &)> cambia;
        std::vector<const char *> enXml;
    };
    // Each case changes a fresh copy of the test payments and names the fragments that must appear
    // in the file. Without stored totals the expected ones are those computed from the payments:
    // they show the withholding and the exempt base, which the stored totals lack.
    const Caso casos[] = {
        {"a payment in a currency without decimals",
         [](Pagos20 &p) {
             // Only the second payment changes. Its equivalence stays at 17.5, yet "1" is
             // expected, because payment and document are now in the same currency.
             Pago20 &jpy = p.pagos[1];
             jpy.monedaP = t("JPY");
             jpy.decimalesP = 0;
             jpy.tipoCambioP = d("0.1234");
             jpy.monto = d("1500");
             DoctoRelacionado &c = jpy.doctos[0];
             c.monedaDR = t("JPY");
             c.decimalesDR = 0;
             c.impSaldoAnt = d("1500");
             c.impPagado = d("1500");
         },
         {"MonedaP=\"JPY\" TipoCambioP=\"0.123400\" Monto=\"1500\"",
          "MonedaDR=\"JPY\" EquivalenciaDR=\"1\" NumParcialidad=\"1\" ImpSaldoAnt=\"1500\" "
          "ImpPagado=\"1500\" "
          "ImpSaldoInsoluto=\"0\""}},
        {"a missing totals row",
         [](Pagos20 &p) { p.totales.reset(); },
         {"<pago20:Totales TotalRetencionesISR=\"258.62\" TotalTrasladosBaseIVA16=\"12931.04\" "
          "TotalTrasladosImpuestoIVA16=\"2068.96\" TotalTrasladosBaseIVAExento=\"100.00\" "
          "MontoTotalPagos=\"16750.00\"/>"}},
        {"an equivalence with ten decimals",
         [](Pagos20 &p) { p.pagos[1].doctos[0].equivalenciaDR = t("17.1234567891"); },
         {"EquivalenciaDR=\"17.1234567891\""}},
    };
    int folio = 70;
    for (const auto &c : casos) {
        SCOPED_TRACE(c.por);
        // Must be set before sella, since the string, the seal and the final write all have to see
        // the same payments. The capture by reference holds because the case outlives the loop
        // step.
        m_pagos = [&c] {
            Pagos20 p = pagosDePrueba();
            c.cambia(p);
            return p;
        };
        recibo(++folio);
        const QString cadena = sella(folio);
        timbra(folio);
        const auto escrito = escribe(folio);
        ASSERT_TRUE(escrito.has_value());
        const QByteArray xml = leeArchivo(escrito->ruta);
        for (const char *parte : c.enXml)
            EXPECT_TRUE(xml.contains(parte)) << "falta: " << parte << "\n" << xml.toStdString();
        const auto r = pruebacfdi::satCheck(escrito->ruta, cadena);
        EXPECT_TRUE(r.ok) << r.salida.toStdString();
    }
}

TEST_P(XmlPago, aTaxableDocumentWithoutTaxesIsRefusedBeforeWriting)
{
    // Taxes present but empty and taxes not present at all must be refused alike.
    const std::function<void(DoctoRelacionado &)> casos[] = {
        [](DoctoRelacionado &b) { b.impuestosDR = cfdi::ImpuestosDR{}; },
        [](DoctoRelacionado &b) { b.impuestosDR.reset(); },
    };
    int folio = 80;
    for (const auto &cambia : casos) {
        m_pagos = [&cambia] {
            Pagos20 p = pagosDePrueba();
            // The second document of the first payment, folio 16 of series A, which is the one the
            // message names.
            cambia(p.pagos[0].doctos[1]);
            return p;
        };
        recibo(++folio);
        // Called directly, and not through escribe, because escribe would report the expected
        // error as a test failure.
        guardaCadena(folio);
        auto r = GeneraXMLTimbrado40Pagos20(db(), m_lector, QStringLiteral("P"), folio);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error().kind, platform::ErrorKind::Validation);
        EXPECT_EQ(r.error().message,
                  t("El documento relacionado A16 (00000000-1111-2222-3333-00000000000B) es "
                    "objeto de impuesto (02) y no tiene impuestos: capture sus impuestos o "
                    "cambie su objeto de impuesto"));
        // The refusal must come before the file is created, not leave a partial one behind.
        EXPECT_FALSE(QFile::exists(archivo(folio)));
    }
    // The same document with an object of tax 01 needs none.
    m_pagos = [] {
        // Shows that the tax object, and not the missing taxes, causes the refusal.
        Pagos20 p = pagosDePrueba();
        p.pagos[0].doctos[1].objetoImpDR = t("01");
        p.pagos[0].doctos[1].impuestosDR.reset();
        return p;
    };
    recibo(++folio);
    EXPECT_TRUE(escribe(folio).has_value());
}

TEST(NodoPagos20, writesEachAttributeByItsRule)
{
    // Needs no database. The children stand in a fixed order used by the indexes below: totals at
    // 0, the peso payment at 1 and the dollar payment at 2.
    const Element pagos = NodoPagos20(pagosDePrueba());
    EXPECT_EQ(pagos.attributeValue(QStringLiteral("Version")), t("2.0"));
    const Element &tot = pagos.children.at(0);
    QStringList nombres;
    // Name and value are joined to compare content and order in one go. The stored totals are
    // written as given, with two decimals and the zero tax included.
    for (const auto &a : tot.attributes)
        nombres << a.name + QLatin1Char('=') + a.value;
    EXPECT_EQ(nombres,
              (QStringList{t("TotalTrasladosBaseIVA16=12931.04"), t("TotalTrasladosImpuestoIVA16=2068.96"),
                           t("TotalTrasladosBaseIVA0=100.00"), t("TotalTrasladosImpuestoIVA0=0.00"),
                           t("MontoTotalPagos=16750.00")}));

    const Element &mxn = pagos.children.at(1);
    EXPECT_EQ(mxn.attributeValue(QStringLiteral("Monto")), t("15000.00"));
    EXPECT_EQ(mxn.attributeValue(QStringLiteral("TipoCambioP")), t("1"));
    EXPECT_FALSE(mxn.hasAttribute(QStringLiteral("TipoCadPago")));
    // Within a payment the documents come first and its taxes last, so the two documents are at 0
    // and 1 and ImpuestosP is at 2.
    const Element &b = mxn.children.at(1);
    EXPECT_EQ(b.attributeValue(QStringLiteral("ImpSaldoInsoluto")), t("7000.00"));
    const Element &impDr = b.children.at(0);
    ASSERT_EQ(impDr.children.size(), 2u);
    EXPECT_EQ(impDr.children.at(0).name, t("pago20:RetencionesDR")) << "withheld before transferred";
    const Element &exento = impDr.children.at(1).children.at(1);
    EXPECT_EQ(exento.attributes.size(), 3) << "an exempt tax has neither rate nor amount";
    // Rates have six decimals, and so does the payment's base below, while the document balances
    // follow their currency.
    EXPECT_EQ(impDr.children.at(1).children.at(0).attributeValue(QStringLiteral("TasaOCuotaDR")),
              t("0.160000"));
    const Element &impP = mxn.children.at(2);
    EXPECT_EQ(impP.name, t("pago20:ImpuestosP"));
    EXPECT_EQ(impP.children.at(1).children.at(0).attributeValue(QStringLiteral("BaseP")), t("12931.040000"));

    const Element &usd = pagos.children.at(2);
    EXPECT_EQ(usd.attributeValue(QStringLiteral("CadPago")), t("||1|20240305|cadena||"));
    const Element &c = usd.children.at(0);
    EXPECT_FALSE(c.hasAttribute(QStringLiteral("Serie")));
    EXPECT_TRUE(c.children.empty()) << "an object of tax other than 02 has no taxes";

    // The payment chain goes whole or not at all; without a totals row the totals are computed;
    // a payment without taxes has none.
    Pagos20 p = pagosDePrueba();
    p.totales.reset();
    // One of the four chain fields is removed; the other three are still set and must not be
    // written alone.
    p.pagos[1].selloPago.reset();
    // Present but empty, so it must give no element. With no taxes left in either payment, the
    // computed totals come down to the amount.
    p.pagos[0].impuestosP = cfdi::ImpuestosP{};
    const Element otro = NodoPagos20(p);
    ASSERT_EQ(otro.children.at(0).name, t("pago20:Totales")) << "always written";
    EXPECT_EQ(otro.children.at(0).attributes,
              (QList<platform::xml::Attribute>{{t("MontoTotalPagos"), t("16750.00")}}));
    for (const char *a : {"TipoCadPago", "CertPago", "CadPago", "SelloPago"})
        EXPECT_FALSE(otro.children.at(2).hasAttribute(t(a))) << a;
    EXPECT_EQ(otro.children.at(1).children.size(), 2u) << "two documents and no taxes element";
}

TEST(NodoPagos20, amountsFollowTheirCurrencysDecimals)
{
    struct Caso {
        const char *moneda;
        int decimales;
        const char *monto;
        const char *saldo;
    };
    const Caso casos[] = {
        {"JPY", 0, "1500", "1500"}, {"MXN", 2, "1500.00", "1500.00"}, {"KWD", 3, "1500.000", "1500.000"}};
    // The same 1500 is written with 0, 2 or 3 decimals. The document still has an equivalence of
    // 17.5, which is ignored because both currencies are equal.
    for (const auto &c : casos) {
        Pagos20 p = pagosDePrueba();
        Pago20 &pago = p.pagos[1];
        pago.monedaP = t(c.moneda);
        pago.decimalesP = c.decimales;
        pago.monto = d("1500");
        pago.doctos[0].monedaDR = t(c.moneda);
        pago.doctos[0].decimalesDR = c.decimales;
        pago.doctos[0].impSaldoAnt = d("1500");
        // Copied, because the tree it comes from is a temporary that is gone at the end of the
        // statement.
        const Element e = NodoPagos20(p).children.at(2);
        EXPECT_EQ(e.attributeValue(QStringLiteral("Monto")), t(c.monto)) << c.moneda;
        EXPECT_EQ(e.children.at(0).attributeValue(QStringLiteral("ImpSaldoAnt")), t(c.saldo)) << c.moneda;
        EXPECT_EQ(e.children.at(0).attributeValue(QStringLiteral("EquivalenciaDR")), t("1"))
            << "same currency";
    }
}

TEST(NodoPagos20, totalsComputedFromThePaymentsInPesos)
{
    Pagos20 p = pagosDePrueba();
    p.totales.reset();
    // Without taxes in dollars yet, the tax totals are just those of the peso payment.
    const cfdi::TotalesPagos20 tot = calculaTotalesPagos20(p.pagos);
    EXPECT_EQ(tot.montoTotalPagos, d("16750")) << "15000 + 100 dollars at 17.5";
    EXPECT_EQ(tot.totalTrasladosBaseIVA16, d("12931.04"));
    EXPECT_EQ(tot.totalTrasladosImpuestoIVA16, d("2068.96"));
    EXPECT_EQ(tot.totalRetencionesISR, d("258.62"));
    EXPECT_EQ(tot.totalTrasladosBaseIVAExento, d("100"));
    // A tax that does not occur stays unset, which is not the same as zero: an unset total is not
    // written.
    EXPECT_FALSE(tot.totalRetencionesIVA.has_value());
    EXPECT_FALSE(tot.totalTrasladosBaseIVA0.has_value());
    EXPECT_FALSE(tot.totalTrasladosImpuestoIVA0.has_value()) << "goes with its base";

    // A payment in dollars with its taxes counts at its rate.
    p.pagos[1].impuestosP =
        cfdi::ImpuestosP{{},
                         {TrasladoP{d("86.21"), t("002"), t("Tasa"), d("0.16"), d("13.79")},
                          TrasladoP{d("10"), t("002"), t("Tasa"), d("0"), d("0")}}};
    // The second call takes the dollar taxes at 17.5: the zero-rate base becomes 10 x 17.5 = 175,
    // and its tax total is now present with value 0.
    const cfdi::TotalesPagos20 usd = calculaTotalesPagos20(p.pagos);
    // The sum is 14439.715, which goes up to 14439.72.
    EXPECT_EQ(usd.totalTrasladosBaseIVA16, d("14439.72")) << "12931.04 + 86.21 x 17.5 = 1508.675";
    // 2068.96 + 13.79 x 17.5 = 2310.285: the authority's rounding rule for the payment totals
    // takes half a cent away from zero (2310.29), where ties to even would give 2310.28.
    EXPECT_EQ(usd.totalTrasladosImpuestoIVA16, d("2310.29"));
    EXPECT_EQ(usd.totalTrasladosBaseIVA0, d("175"));
    EXPECT_EQ(usd.totalTrasladosImpuestoIVA0, Decimal());
}

TEST(FormatoEquivalencia, keepsUpToTenDecimals)
{
    struct Caso {
        const char *texto;
        const char *escrito; // nullptr: refused
    };
    // At least six decimals are written and at most ten. 17.123456789149 rounds down at the tenth,
    // and 9.99999999995 carries all the way to 10.000000. 0.00000000004 rounds to zero and is
    // refused like a plain zero. Outer blanks are accepted, but an exponent is not.
    const Caso casos[] = {
        {"17.5", "17.500000"},
        {"1.0465711361", "1.0465711361"},
        {"0.0000000001", "0.0000000001"},
        {"17.123456789149", "17.1234567891"},
        {"17.123456789150", "17.1234567892"},
        {"9.99999999995", "10.000000"},
        {" 0.05 ", "0.050000"},
        {"18.1234567", "18.1234567"},
        {"0.00000000004", nullptr},
        {"0", nullptr},
        {"-1", nullptr},
        {"", nullptr},
        {"1e-3", nullptr},
        {"abc", nullptr},
    };
    for (const auto &c : casos) {
        const auto r = cfdi::formatoEquivalencia(t(c.texto));
        EXPECT_EQ(r.has_value(), c.escrito != nullptr) << c.texto;
        if (r && c.escrito) {
            EXPECT_EQ(*r, t(c.escrito)) << c.texto;
        }
    }
}

} // namespace
