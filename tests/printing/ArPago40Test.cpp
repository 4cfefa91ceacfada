/*
 * Checks the printed CFDI 4.0 payment receipt, both whole and one sub-report at a time. The
 * fixture writes header, payments, settled documents, taxes and totals as separate rows, tied
 * together by series P, the folio and the numbers of each payment. Whole receipts go through
 * ImprimePago, or through PreparaPago followed by Show(), and are read back from the PDF or the
 * rendered document. Layout rules are tested with corre(), which runs a single sub-report over its
 * query and leaves its controls open to inspection of text, visibility and position.
 */
#include "printing/ui/ArPago40.h"
#include "printing/BaseImpresion.h"
#include "printing/ConsultasPago40.h"
#include "printing/ui/ImprimePago.h"

#include "platform/report/Render.h"

#include <QFile>

using printing::ui::ReporteDocumento;
using pruebaimpresion::elementos;
using pruebaimpresion::texto;

namespace {

// The fiscal folio of the receipt itself; the two constants after it identify the documents
// settled by the first and the second payment.
const QString kUuid = QStringLiteral("7C8D9E0F-1A2B-4C3D-8E4F-5A6B7C8D9E0F");
const QString kFactura1 = QStringLiteral("6A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D");
const QString kFactura2 = QStringLiteral("5B2C3D4E-5F60-4B7C-8D9E-0F1A2B3C4D5E");

// encabezado() stores this text with the stamp and the print test expects it back from the QR, so
// both sides must take it from here. The total is 0 because a payment receipt has no amount of its
// own; the money is in the complement.
QString qrPago40()
{
    return QStringLiteral("https://verificacfdi.facturaelectronica.sat.gob.mx/default.aspx?id=") + kUuid +
           QStringLiteral("&re=EKU9003173C9&rr=CACX7605101P8&tt=0&fe=ABCDEFGH");
}

// One payment of a receipt: the bank data print only with the ordering account's RFC.
struct Pago {
    // The position of the payment within its receipt. The payment's own taxes point to it through
    // PARTIDA_RP.
    int partida;
    // The number that settled documents and their taxes refer to through CONTROL_RP. It need not
    // equal partida.
    int control;
    // Kept as text so that the decimals reach the database as written, with no binary rounding on
    // the way.
    const char *monto;
    const char *rfcOrdenante;
    const char *numOperacion;
};

class ArPago40Test : public pruebaimpresion::BaseImpresion {
protected:
    void SetUp() override
    {
        BaseImpresion::SetUp();
        // Without this check a test skipped by the base would go on to insert rows here.
        if (IsSkipped())
            return;
        // Gives series P the test folder as its path, which is where the tests look for files such
        // as P15.PDF.
        inserta("CLAFIEL", {{"SERIE", QStringLiteral("P")}, {"RUTA", ruta()}});
        // The catalog rows supply the descriptions printed beside the keys: "USD - Dolar
        // americano" here and "CP01 - Pagos" below.
        inserta("CAT_MONEDA",
                {{"C_MONEDA", QStringLiteral("USD")}, {"DESCRIPCION", QStringLiteral("Dolar americano")}});
        inserta("CAT_USOCFDI",
                {{"C_USOCFDI", QStringLiteral("CP01")}, {"DESCRIPCION", QStringLiteral("Pagos")}});
    }

    // The default payment method is in lower case on purpose: the tests expect PUE in print, so
    // the report has to raise it to capitals.
    void encabezado(int folio, const QString &metodo = QStringLiteral("pue"), bool timbrado = true)
    {
        encabezadoPago(QStringLiteral("P"), folio, QDateTime(QDate(2024, 5, 2), QTime(12, 0, 1)),
                       {{"REGIMEN", QStringLiteral("601")},
                        {"REGIMENFISCALRECEPTOR", QStringLiteral("612")},
                        {"USOCFDI", QStringLiteral("CP01")},
                        {"METODOPAGO", metodo},
                        {"COMP_RELACIONADOS", 0},
                        {"VERSIONCFDI", QStringLiteral("4.0")}});
        // The single concept of the receipt, with price and amount zero. Its product key has a
        // catalog description, expected in print as "80131500 - Alquiler de edificios"; the last
        // test swaps it for another key.
        inserta("DETPAGOS", {{"SERIE", QStringLiteral("P")},
                             {"FOLIO", folio},
                             {"PARTIDA", 1},
                             {"CONTROL", 1},
                             {"CANTIDAD", QStringLiteral("1")},
                             {"PRECIO", QStringLiteral("0")},
                             {"IMPORTE", QStringLiteral("0")},
                             {"UNIDAD", QStringLiteral("ACT")},
                             {"CLAVEUNIDAD", QStringLiteral("E48")},
                             {"CLAVEPRODSERV", QStringLiteral("80131500")},
                             {"OBJETOIMP", QStringLiteral("01")},
                             {"DESCRIPCION", QStringLiteral("Pago")}});
        // An unstamped receipt gets a null UUID but keeps the other stamp values. The seals are
        // one word repeated 20 times, 220 and 180 characters long, so the tests search for two
        // repeats in a row and not for the whole seal.
        timbrePago(QStringLiteral("P"), folio, timbrado ? QVariant(kUuid) : QVariant(),
                   QStringLiteral("2024-05-02T12:01:00"), QString(QStringLiteral("SELLOPAGO40")).repeated(20),
                   QString(QStringLiteral("SATPAGO40")).repeated(20), qrPago40());
    }

    void pago(int folio, const Pago &p)
    {
        // Date, form, currency and exchange rate are the same for all payments; only position,
        // control number, amount and bank data vary. The time 13:20 is expected in print with its
        // seconds, as 2024-05-01T13:20:00.
        inserta("RECEPCION_PAGOS", {{"SERIE", QStringLiteral("P")},
                                    {"FOLIO", folio},
                                    {"PARTIDA", p.partida},
                                    {"CONTROL_RP", p.control},
                                    {"VERSION", QStringLiteral("2.0")},
                                    {"FECHAPAGO", QDateTime(QDate(2024, 5, 1), QTime(13, 20))},
                                    {"FORMADEPAGOP", QStringLiteral("03")},
                                    {"MONEDAP", QStringLiteral("MXN")},
                                    {"TIPOCAMBIOP", QStringLiteral("1")},
                                    {"MONTO", QString::fromLatin1(p.monto)},
                                    {"NUMOPERACION", QString::fromLatin1(p.numOperacion)},
                                    {"RFCEMISORCTAORD", QString::fromLatin1(p.rfcOrdenante)}});
    }

    // A document the payment of control number `control` settles, with one tax of each kind given.
    void documento(int folio, int control, int partida, const QString &uuid, const char *pagado,
                   const QList<QStringList> &impuestos)
    {
        // FOLIOF is derived from the control number, so the payment with control 7 settles invoice
        // A 107. The equivalence 0.05 is expected with six decimals, as 0.050000.
        inserta("PAGOS_DETDR", {{"SERIE", QStringLiteral("P")},
                                {"FOLIO", folio},
                                {"PARTIDA", partida},
                                {"CONTROL_RP", control},
                                {"IDDOCUMENTO", uuid},
                                {"SERIEF", QStringLiteral("A")},
                                {"FOLIOF", 100 + control},
                                {"MONEDADR", QStringLiteral("USD")},
                                {"EQUIVALENCIA_DR", QStringLiteral("0.05")},
                                {"NUMPARCIALIDAD", 2},
                                {"IMPSALDOANT", QStringLiteral("11600")},
                                {"IMPPAGADO", QString::fromLatin1(pagado)},
                                {"IMPSALDOINSOLUTO", QStringLiteral("0")},
                                {"OBJETO_IMP_DR", QStringLiteral("02")}});
        int k = 0;
        // Each list holds, in this order, the kind of tax, base, tax key, rate and amount, and
        // must have all five. CONTROL_RP and PARTIDA_DR together name the document; PARTIDA_DR
        // alone would not, since documents of different payments can share it. The taxes are
        // numbered from 1.
        for (const QStringList &i : impuestos)
            inserta("IMPUESTOS_PAGOS_DR", {{"SERIE", QStringLiteral("P")},
                                           {"FOLIO", folio},
                                           {"TIPO_IMPUESTO", i.at(0)},
                                           {"BASE", i.at(1)},
                                           {"IMPUESTO", i.at(2)},
                                           {"TIPO_FACTOR", QStringLiteral("Tasa")},
                                           {"TASA_OCUOTA", i.at(3)},
                                           {"IMPORTE", i.at(4)},
                                           {"CONTROL_RP", control},
                                           {"PARTIDA_DR", partida},
                                           {"PARTIDA_IMPUESTO", ++k}});
    }

    // Values are matched to the columns by position, so there may be at most eleven. A shorter
    // list leaves the remaining columns out of the insert.
    void totales(int folio, const QList<QVariant> &valores)
    {
        // The order here is what the grid test calls the rank of a total: 0 is the retained IVA
        // and 10 the total of the payments. Moving a column means reordering the names in that
        // test too.
        const char *const columnas[] = {"Total_retenciones_iva",  "Total_retenciones_isr",
                                        "Total_retenciones_ieps", "Total_traslado_base_iva16",
                                        "Total_traslado_iva16",   "Total_traslado_base_iva8",
                                        "Total_traslado_iva8",    "Total_traslado_base_iva0",
                                        "Total_traslado_iva0",    "Total_traslado_base_iva_exento",
                                        "Monto_total_pagos"};
        testsupport::Columnas v = {{"SERIE", QStringLiteral("P")}, {"FOLIO", folio}};
        for (int i = 0; i < valores.size(); ++i)
            v.append({columnas[i], valores.at(i)});
        inserta("TOTALES_PAGOS", v);
    }

    // The stamped receipt of the printed tests: two payments, the first through a bank, each
    // settling one document numbered 1 within its payment and carrying its own taxes.
    void reciboCompleto(int folio, bool timbrado = true)
    {
        encabezado(folio, QStringLiteral("pue"), timbrado);
        // The control numbers 7 and 9 differ from the positions 1 and 2, so a sub-report that
        // joined on the wrong one would find no rows. The amounts 1160 and 500.5 add up to the
        // 1660.5 stored as the total.
        pago(folio, {1, 7, "1160", "BBA830831LJ2", "OP-778"});
        pago(folio, {2, 9, "500.5", "", "OP-SIN-BANCO"});
        // Both documents are number 1 of their payment, so only the control number keeps their
        // taxes apart. This one carries a transfer of 1000 x 0.16 = 160.
        documento(folio, 7, 1, kFactura1, "1160",
                  {{QStringLiteral("Traslado"), QStringLiteral("1000"), QStringLiteral("002"),
                    QStringLiteral("0.16"), QStringLiteral("160")}});
        // A retention of 431.47 x 0.10 = 43.147, whose third decimal shows that the report keeps
        // more than two; it is expected as 43.147000.
        documento(folio, 9, 1, kFactura2, "500.5",
                  {{QStringLiteral("Retencion"), QStringLiteral("431.47"), QStringLiteral("001"),
                    QStringLiteral("0.10"), QStringLiteral("43.147")}});
        // A tax of the payment itself and not of a document. It is tied by the payment's position,
        // 1, and not by its control number, 7; the second payment gets no such row.
        inserta("IMPUESTOS_TRASLADOSP", {{"SERIE", QStringLiteral("P")},
                                         {"FOLIO", folio},
                                         {"PARTIDA_RP", 1},
                                         {"PARTIDA", 1},
                                         {"BASEP", QStringLiteral("1000")},
                                         {"TIPOFACTORP", QStringLiteral("Tasa")},
                                         {"IMPUESTOP", QStringLiteral("002")},
                                         {"TASAOCUOTAP", QStringLiteral("0.16")},
                                         {"IMPORTEP", QStringLiteral("160")}});
        // Only ranks 3, 4 and 10 are above zero: the IVA 16 base, its tax and the total of the
        // payments.
        totales(folio, {0, 0, 0, QStringLiteral("1000"), QStringLiteral("160"), 0, 0, 0, 0, 0,
                        QStringLiteral("1660.5")});
    }

    qint64 filas(const char *tabla, int folio)
    {
        return cuenta(
            QStringLiteral("SELECT COUNT(*) FROM %1 WHERE SERIE='P' AND FOLIO=?").arg(QLatin1String(tabla)),
            {folio});
    }

    // A sub-report of the complement run by itself over the rows of `consulta`.
    template <class T> std::unique_ptr<T> corre(const char *nombre, const printing::Consulta &consulta)
    {
        auto diseno = printing::ui::CargaDiseno(QString::fromLatin1(nombre));
        EXPECT_TRUE(diseno.ok());
        if (!diseno)
            return nullptr;
        auto s = std::make_unique<T>(db(), std::move(*diseno));
        s->conecta();
        // Set before the run so that an error reported by the sub-report's own handlers fails the
        // test with its text.
        s->alFallar = [](const platform::Error &e) { ADD_FAILURE() << e.text().toStdString(); };
        // The query has to be assigned before run(), which goes through its rows.
        s->asigna(consulta);
        EXPECT_TRUE(s->reporte().run().ok());
        return s;
    }
};

} // namespace

TELORINA_DB_TEST_SUITE(ArPago40Test);

TEST_P(ArPago40Test, theStampedReceiptPrintsItsPaymentsDocumentsTaxesSealsAndQr)
{
    reciboCompleto(15);
    // Prepares and prints in one call, with default options, which is expected to leave the PDF in
    // the folder of series P.
    const auto st =
        printing::ui::ImprimePago(entorno(), {}, QStringLiteral("4.0"), QStringLiteral("P"), 15, {});
    ASSERT_TRUE(st.ok()) << st.error().text().toStdString();
    const QString pdf = ruta() + QStringLiteral("P15.PDF");
    ASSERT_TRUE(QFile::exists(pdf));
    // Reached only once the print has succeeded and the file exists, so those two checks hold
    // without the tools as well.
    if (!herramientasPdf())
        GTEST_SKIP() << "poppler-utils or zbar-tools are not installed";
    const QString t = textoPdf(pdf);
    // The formats differ by field: amounts have two decimals and no thousands separator ($1000.00,
    // and 500.5 as $500.50), while the exchange rate, the equivalence and the document taxes have
    // six.
    const char *const esperados[] = {
        "RECEPCION DE PAGO",
        "7C8D9E0F-1A2B-4C3D-8E4F-5A6B7C8D9E0F",
        "601 - General de Ley Personas Morales",
        "CP01 - Pagos",
        "MONTERREY, NUEVO LEON",
        "80131500 - Alquiler de edificios",
        "01 - No objeto de impuesto.",
        "TotalTrasladosBaseIVA16",
        "$1000.00",
        "MontoTotalPagos",
        "$1660.50",
        "2024-05-01T13:20:00",
        "03 - Transferencia electrónica de fondos",
        "$1160.00",
        "$500.50",
        "$1.000000",
        "OP-778",
        "BBA830831LJ2",
        "IMPUESTOS DE TRASLADOS PAGO",
        "6A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D",
        "5B2C3D4E-5F60-4B7C-8D9E-0F1A2B3C4D5E",
        "USD - Dolar americano",
        "0.050000",
        "02 - Sí objeto de impuesto.",
        "IMP. DOC. REL. DE TRASLADOS PAGO",
        "IMP. DOC. REL. DE RETENCIONES PAGO",
        "160.000000",
        "43.147000",
        "PUE",
        "SELLO DIGITAL DEL EMISOR",
        "SELLOPAGO40SELLOPAGO40",
        "SELLO DIGITAL DEL SAT",
        "SATPAGO40SATPAGO40",
        "||1.1|7C8D9E0F-1A2B-4C3D-8E4F-5A6B7C8D9E0F|2024-05-02T12:01:00|SPR190613I52|",
        "ESTE DOCUMENTO ES UNA REPRESENTACION IMPRESA DE UN CFDI",
    };
    for (const char *e : esperados)
        EXPECT_TRUE(t.contains(QString::fromUtf8(e))) << e << "\n" << t.toStdString();
    // The second payment has no ordering account's RFC: its operation number does not print.
    EXPECT_FALSE(t.contains(QStringLiteral("OP-SIN-BANCO")));
    EXPECT_FALSE(t.contains(QStringLiteral("VISTA PREVIA")));
    // The seals and the QR stand in the report footer, on the second page of this receipt.
    EXPECT_EQ(qrDelPdf(pdf, 2), qrPago40());
}

TEST_P(ArPago40Test, eachDocumentShowsOnlyTheTaxesOfItsOwnPayment)
{
    reciboCompleto(16);
    // PreparaPago hands back the report unprinted, so the test can call Show() itself and then
    // read the rendered items by name.
    auto r = printing::ui::PreparaPago(entorno(), {}, QStringLiteral("4.0"), QStringLiteral("P"), 16,
                                       {.opcion = 0, .mantenAbierto = true});
    ASSERT_TRUE(r.ok()) << r.error().text().toStdString();
    ASSERT_TRUE((*r)->Show().ok());
    const auto &doc = *(*r)->reporte().document();
    // Both documents are number 1 of their payment; the transfer belongs to the first payment's
    // document, the retention to the second's.
    ASSERT_EQ(elementos(doc, QStringLiteral("txtIdDocumento")).size(), 2);
    const auto importes = elementos(doc, QStringLiteral("txtImporteDR"));
    // A tax matched only by document number would appear under both documents and give four items
    // instead of two.
    ASSERT_EQ(importes.size(), 2);
    EXPECT_EQ(importes.at(0)->text, QStringLiteral("160.000000"));
    EXPECT_EQ(importes.at(1)->text, QStringLiteral("43.147000"));
    // The payment taxes: transfers of the first payment only; the second has none of either kind.
    EXPECT_EQ(elementos(doc, QStringLiteral("txtBaseP")).size(), 1);
    EXPECT_EQ(texto(doc, "txtBaseP"), QStringLiteral("1000.000000"));
    EXPECT_EQ(texto(doc, "txtTasaoCuotaP"), QStringLiteral("0.160000"));
    EXPECT_EQ(elementos(doc, QStringLiteral("lblmpuestosP")).size(), 2);
    EXPECT_EQ(texto(doc, "Field43"), QStringLiteral("PUE"));
    EXPECT_EQ(texto(doc, "lblComplementoPagos"),
              QStringLiteral("C O M P L E M E N T O     D E      P A G O S"));
    // The heading of the complement prints once for the receipt, not once per payment.
    EXPECT_EQ(elementos(doc, QStringLiteral("lblComplementoPagos")).size(), 1);
    EXPECT_EQ(elementos(doc, QStringLiteral("lblUbicaciones")).size(), 2);
    // The header was stored with COMP_RELACIONADOS at 0, so the block of related documents must
    // not be placed at all.
    EXPECT_TRUE(elementos(doc, QStringLiteral("SubReportRelacionados")).isEmpty());
}

TEST_P(ArPago40Test, totalsAboveZeroArePackedIntoTheGridAndTheSectionFollowsTheirRows)
{
    struct Caso {
        QList<int> noCero; // ranks of the totals above zero
        int altura;
        const char *why;
    };
    // The height follows the count of totals above zero divided by three, without remainder: 0 to
    // 2 give 560, 3 gives 860, 6 gives 1175, and 9 or 11 give 1520. A row that is exactly full
    // therefore already makes room for the next.
    const Caso casos[] = {
        {{}, 560, "no total"},
        {{10}, 560, "only MontoTotalPagos takes the first slot"},
        {{1, 3}, 560, "ISR retained and the IVA 16 base close up to the left"},
        {{0, 1, 2}, 860, "a full first row leaves the next one empty"},
        {{0, 1, 2, 3, 4, 5}, 1175, "two rows"},
        {{0, 1, 2, 3, 4, 5, 6, 7, 8}, 1520, "three rows"},
        {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 1520, "every total at its own slot"},
    };
    // Left edges of the three columns, with the tops of the four rows below. Eleven totals fill
    // all slots but the last.
    const int lefts[] = {0, 3975, 7890};
    const int tops[] = {225, 525, 840, 1185};
    // In the same order as the columns in totales(). The index gives both the text control's name
    // and, plus one, the number of its frame.
    const char *const nombres[] = {"TotalRetencionesIVA",
                                   "TotalRetencionesISR",
                                   "TotalRetencionesIEPS",
                                   "TotalTrasladosBaseIVA16",
                                   "TotalTrasladosImpuestoIVA16",
                                   "TotalTrasladosBaseIVA8",
                                   "TotalTrasladosImpuestoIVA8",
                                   "TotalTrasladosBaseIVA0",
                                   "TotalTrasladosImpuestoIVA0",
                                   "TotalTrasladosBaseIVAExento",
                                   "MontoTotalPagos"};
    int folio = 40;
    for (const Caso &c : casos) {
        // A folio of its own for each case, 41 to 47, so the query finds a single totals row.
        // Folio 99, used at the end, stays without one.
        ++folio;
        QList<QVariant> valores;
        for (int i = 0; i < 11; ++i)
            // A negative total counts as none.
            valores << (c.noCero.contains(i) ? QVariant(QStringLiteral("12.5")) : QVariant(i == 5 ? -3 : 0));
        totales(folio, valores);
        auto s = corre<printing::ui::ArSubTotalesPagos>(
            "ArSubTotalesPagos", printing::ConsultaTotalesPagosRecibo(QStringLiteral("P"), folio));
        ASSERT_TRUE(s);
        EXPECT_EQ(s->reporte().section(QStringLiteral("Detail"))->height, c.altura) << c.why;
        for (int i = 0; i < 11; ++i) {
            const auto *v = s->reporte().control(QStringLiteral("txt") + QLatin1String(nombres[i]));
            ASSERT_NE(v, nullptr);
            // The place of this total among those shown, or -1 if it must be hidden. This works as
            // a slot number because the lists in the cases are in ascending order.
            const int rango = int(c.noCero.indexOf(i));
            EXPECT_EQ(v->visible, rango >= 0) << c.why << " / " << nombres[i];
            if (rango < 0)
                continue;
            EXPECT_EQ(v->text, QStringLiteral("$12.50")) << c.why;
            const auto *marco = s->reporte().control(QStringLiteral("frm%1").arg(i + 1));
            // Slots fill from left to right and then down. With totals 1 and 3 shown, total 3 has
            // place 1 and stands at left 3975, top 225; with all eleven shown, total 10 stands at
            // column 10 % 3 = 1 and row 10 / 3 = 3, that is 3975 and 1185.
            EXPECT_EQ(marco->left, lefts[rango % 3]) << c.why << " / " << nombres[i];
            EXPECT_EQ(marco->top, tops[rango / 3]) << c.why << " / " << nombres[i];
        }
    }
    // A receipt without a totals row keeps the layout's height and shows nothing.
    auto s = corre<printing::ui::ArSubTotalesPagos>(
        "ArSubTotalesPagos", printing::ConsultaTotalesPagosRecibo(QStringLiteral("P"), 99));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->reporte().section(QStringLiteral("Detail"))->height, 1530);
}

TEST_P(ArPago40Test, theBankFrameShowsOnlyWithTheOrderingAccountsRfcAndTheFramesCloseUp)
{
    encabezado(20);
    pago(20, {1, 1, "100", "", "OP-1"});
    pago(20, {2, 2, "200", "BBA830831LJ2", "OP-2"});
    // After the payment's position and whether its bank data show come the expected tops of the
    // tax frame and the documents frame, and the height of the section.
    struct Caso {
        int partida;
        bool banco;
        int impuestos;
        int documentos;
        int altura;
    };
    // Hiding the bank frame lifts everything below it by the same 1860: 2535 to 675, 3430 to 1570,
    // and the height from 3865 to 2005. The first payment is run again after the second to show
    // that the order of runs does not matter.
    const Caso casos[] = {
        {1, false, 675, 1570, 2005}, {2, true, 2535, 3430, 3865}, {1, false, 675, 1570, 2005}};
    for (const Caso &c : casos) {
        auto s = corre<printing::ui::ArSubRecepcionPagos>(
            "ArSubRecepcionPagos", printing::ConsultaRecepcionPago(QStringLiteral("P"), 20, c.partida));
        ASSERT_TRUE(s);
        const auto &rep = s->reporte();
        EXPECT_EQ(rep.control(QStringLiteral("frmBanco"))->visible, c.banco) << c.partida;
        // The operation number is hidden with its frame, although both payments have one stored.
        EXPECT_EQ(rep.control(QStringLiteral("txtNumOperacion"))->visible, c.banco) << c.partida;
        EXPECT_EQ(rep.control(QStringLiteral("frmImpP"))->top, c.impuestos) << c.partida;
        // The tax sub-report must move together with its frame, staying 225 below the frame's top.
        EXPECT_EQ(rep.control(QStringLiteral("SubImpP"))->top, c.impuestos + 225) << c.partida;
        EXPECT_EQ(rep.control(QStringLiteral("frmDoctosPagadosRel"))->top, c.documentos) << c.partida;
        EXPECT_EQ(rep.section(QStringLiteral("Detail"))->height, c.altura) << c.partida;
        EXPECT_EQ(rep.control(QStringLiteral("txtFechaPago"))->text, QStringLiteral("2024-05-01T13:20:00"));
        EXPECT_EQ(rep.control(QStringLiteral("txtFormaDePagoP"))->text,
                  QStringLiteral("03 - Transferencia electrónica de fondos"));
    }
}

TEST_P(ArPago40Test, missingValuesPrintTheirDefaults)
{
    encabezado(21);
    // Date, currency, exchange rate and amount are left out, so they are read as missing. The
    // payment form is given, but with a key that is expected to print as blank and not as the bare
    // key.
    inserta("RECEPCION_PAGOS", {{"SERIE", QStringLiteral("P")},
                                {"FOLIO", 21},
                                {"PARTIDA", 1},
                                {"CONTROL_RP", 1},
                                {"FORMADEPAGOP", QStringLiteral("99X")}});
    inserta("PAGOS_DETDR",
            {{"SERIE", QStringLiteral("P")}, {"FOLIO", 21}, {"PARTIDA", 1}, {"CONTROL_RP", 1}});
    auto s = corre<printing::ui::ArSubRecepcionPagos>(
        "ArSubRecepcionPagos", printing::ConsultaRecepcionPago(QStringLiteral("P"), 21, 1));
    ASSERT_TRUE(s);
    struct Caso {
        const char *control;
        const char *texto;
    };
    // Missing numbers of a payment print as a plain 0, unlike the balances of a document below,
    // which print as $0.00.
    const Caso pagoCasos[] = {
        {"txtFechaPago", ""}, {"txtFormaDePagoP", ""}, {"txtTipoCambioP", "0"}, {"txtMonto", "0"}};
    for (const Caso &c : pagoCasos)
        EXPECT_EQ(s->reporte().control(QString::fromLatin1(c.control))->text, QString::fromLatin1(c.texto))
            << c.control;
    auto d = corre<printing::ui::ArDocRelPagos40>(
        "ArDocRelPagos40", printing::ConsultaDocumentosPago(QStringLiteral("P"), 21, 1));
    ASSERT_TRUE(d);
    // A missing equivalence does not print as zero but as 0.000001, and in exponent form: 1E-06.
    const Caso docCasos[] = {{"txtEquivalenciaDR", "1E-06"}, {"txtFolioF", "0"},
                             {"txtNumparcialidad", "0"},     {"txtImpSaldoAnt", "$0.00"},
                             {"txtImpPagado", "$0.00"},      {"txtIdDocumento", ""}};
    for (const Caso &c : docCasos)
        EXPECT_EQ(d->reporte().control(QString::fromLatin1(c.control))->text, QString::fromLatin1(c.texto))
            << c.control;
}

TEST_P(ArPago40Test, aPreviewLeavesNoReceiptBehindAndWritesNoPdf)
{
    // Stored without a UUID, but otherwise with the same rows as a stamped receipt, so that the
    // removal has something to delete in each of the tables checked below.
    reciboCompleto(30, false);
    auto r = printing::ui::PreparaPago(entorno(), {}, QStringLiteral("4.0"), QStringLiteral("P"), 30,
                                       {.opcion = 0, .vistaPrevia = true, .mantenAbierto = true});
    ASSERT_TRUE(r.ok()) << r.error().text().toStdString();
    ASSERT_TRUE((*r)->Show().ok());
    // These are the tables that reciboCompleto() fills. If the fixture starts writing to another
    // one, it belongs in this list, or rows left there would go unnoticed.
    for (const char *t : {"PAGOS", "DETPAGOS", "DATOSELECTRONICA", "RECEPCION_PAGOS", "PAGOS_DETDR",
                          "IMPUESTOS_PAGOS_DR", "TOTALES_PAGOS", "IMPUESTOS_TRASLADOSP"})
        EXPECT_EQ(filas(t, 30), 0) << t;
    EXPECT_FALSE(QFile::exists(ruta() + QStringLiteral("P30.PDF")));
    // The previewed receipt printed before it went.
    EXPECT_EQ(elementos(*(*r)->reporte().document(), QStringLiteral("txtIdDocumento")).size(), 2);
}

// The payment's concept prints what the XML holds even when the catalog does not describe its key,
// and the branch that issued it prints beside its label.
TEST_P(ArPago40Test, theConceptsKeyDescriptionAndTheBranchPrint)
{
    reciboCompleto(17);
    // Has to run between storing the receipt and printing it. The new product key is one whose
    // description the catalog lacks, unlike the 80131500 of the first test, so the key itself must
    // still appear.
    ejecuta(QStringLiteral("UPDATE DETPAGOS SET CLAVEPRODSERV='84111506', CLAVEUNIDAD='ACT', "
                           "DESCRIPCION='Pago' WHERE SERIE='P' AND FOLIO=17"));
    const auto st =
        printing::ui::ImprimePago(entorno(), {}, QStringLiteral("4.0"), QStringLiteral("P"), 17, {});
    ASSERT_TRUE(st.ok()) << st.error().text().toStdString();
    // The print status has already been asserted; only the reading of the text depends on the
    // tools.
    if (!herramientasPdf())
        GTEST_SKIP() << "poppler-utils or zbar-tools are not installed";
    const QString t = textoPdf(ruta() + QStringLiteral("P17.PDF"));
    // The label and the product key are searched for separately, so the test does not depend on
    // how the extracted text places them next to each other.
    for (const char *e : {"Clave Prod. Serv:", "84111506", "Clave Unidad: ACT", "Pago", "Sucursal: 1"})
        EXPECT_TRUE(t.contains(QString::fromLatin1(e))) << e << "\n" << t.toStdString();
}
