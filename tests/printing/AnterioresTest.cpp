/*
 * Prints stored receipts and payments through the layouts for CFD 2.x, CFDI 3.2 and CFDI 3.3, then
 * checks controls, pages, PDF text, QR codes and the rows left in the database. A test usually
 * stores its rows, prepares a report, calls Show to run it, and reads the finished document, which
 * stays readable because the options keep the report open. Cases in one test share a database, so
 * they take successive folios. Checks on PDF text need outside tools and are skipped without them.
 * The last test does without stored documents and feeds the reports a single row made by hand.
 */
#include "printing/BaseImpresion.h"
#include "printing/VistaPrevia.h"
#include "printing/ui/ARFACTURA.h"
#include "printing/ui/ArFactura33.h"
#include "printing/ui/ArFactura40.h"
#include "printing/ui/ArPago33.h"
#include "printing/ui/ImprimeAnterior.h"
#include "printing/ui/ImprimeFactura.h"

#include "platform/report/Render.h"

#include <QFile>

#include <algorithm>

using printing::ui::ReporteDocumento;
using pruebaimpresion::elementos;
using pruebaimpresion::Recibo;
using pruebaimpresion::texto;

namespace {

// A CFDI 3.3 payment receipt: one payment, the documents it settles and the stamp.
struct Pago {
    QString serie = QStringLiteral("P");
    int folio = 15;
    // Null unless a test sets it, so the header is stored without a version text; the browser is
    // still expected to choose the 3.3 payment layout for it.
    QString version;
    // Decides whether guardaPago stores a UUID. Tests that preview or remove the payment need
    // false, because a document with a UUID is refused.
    bool timbrado = true;
    QString monto = QStringLiteral("1234.5");
    // This field or the foreign bank is enough to show the bank rows of the payment box; a blank
    // counts as empty.
    QString rfcOrdenante;
    QString bancoExtranjero;
    // Shows its own rows only when the bank rows show too.
    QString tipoCadena;
    // Number of settled documents, one PAGOS_DETDR row each; 0 makes the detail band and its
    // footer collapse.
    int documentos = 1;
    // Goes both into the header column COMP_RELACIONADOS and into the table of that name, as the
    // number of rows inserted there.
    int relacionados = 0;
};

// A reprint: the viewer keeps the report open; option 0 as on every reprint.
const printing::OpcionesImpresion kReimpresion{.opcion = 0, .mantenAbierto = true};

// Shared by the stored stamp, the QR text and the text expected in the PDF, so the three cannot
// drift apart.
const QString kUuidPago = QStringLiteral("0B1C2D3E-4F50-4A61-8B72-9C83D94EA5F6");

// Serves twice: guardaPago stores it with the stamp, and the PDF test compares it with what the
// printed QR decodes to.
QString textoQrPago()
{
    return QStringLiteral("https://verificacfdi.facturaelectronica.sat.gob.mx/default.aspx?id=") + kUuidPago +
           QStringLiteral("&re=EKU9003173C9&rr=CACX7605101P8&tt=0&fe=ABCDEFGH");
}

// Adds payment receipts to the common printing fixture: guardaPago stores one, imprime runs the
// report of a stored document, and pdfDe and filasDe look at what came out.
class AnterioresTest : public pruebaimpresion::BaseImpresion {
protected:
    void SetUp() override
    {
        BaseImpresion::SetUp();
        // A skip in the base SetUp only leaves that function. Without this check the insert below
        // would still run in a test already marked as skipped.
        if (IsSkipped())
            return;
        // Gives series P its output folder; the printed payment is later looked for there as
        // P15.PDF.
        inserta("CLAFIEL", {{"SERIE", QStringLiteral("P")}, {"RUTA", ruta()}});
    }

    // Stores a complete payment under one series and folio: header, a single line, the payment
    // data, the settled documents, the related CFDI and the stamp. The folio must be new to the
    // test's database if rows are counted or read back by it.
    void guardaPago(const Pago &p)
    {
        // COMP_RELACIONADOS is a header column here and holds the number of related documents; the
        // documents themselves go into the table with the same name further down.
        encabezadoPago(p.serie, p.folio, QDateTime(QDate(2022, 5, 2), QTime(12, 0, 1)),
                       {{"REGIMEN", QStringLiteral("General de Ley Personas Morales")},
                        {"USOCFDI", QStringLiteral("Por definir")},
                        {"METODOPAGO", QStringLiteral("Pago en parcialidades o diferido")},
                        {"COMP_RELACIONADOS", p.relacionados},
                        {"VERSIONCFDI", p.version}});
        inserta("DETPAGOS", {{"SERIE", p.serie},
                             {"FOLIO", p.folio},
                             {"PARTIDA", 1},
                             {"CONTROL", 1},
                             {"CANTIDAD", QStringLiteral("1")},
                             {"DESCRIPCION", QStringLiteral("Pago")}});
        // VERSION belongs to the payment data and is separate from VERSIONCFDI in the header. The
        // three optional texts are stored as given, blanks included, so the layout has to decide
        // what counts as empty.
        inserta("RECEPCION_PAGOS", {{"SERIE", p.serie},
                                    {"FOLIO", p.folio},
                                    {"VERSION", QStringLiteral("1.0")},
                                    {"FECHAPAGO", QDateTime(QDate(2022, 5, 1), QTime(9, 0))},
                                    {"FORMADEPAGOP", QStringLiteral("Transferencia electrónica de fondos")},
                                    {"MONEDAP", QStringLiteral("MXN")},
                                    {"MONTO", p.monto},
                                    {"NUMOPERACION", QStringLiteral("OP-778")},
                                    {"RFCEMISORCTAORD", p.rfcOrdenante},
                                    {"NOMBANEXTORD", p.bancoExtranjero},
                                    {"TIPOCADPAGO", p.tipoCadena}});
        // The k-th row settles invoice A 100+k as instalment k. The amounts agree with each other:
        // 11600 - 1234.5 = 10365.5.
        for (int k = 1; k <= p.documentos; ++k)
            inserta("PAGOS_DETDR", {{"SERIE", p.serie},
                                    {"FOLIO", p.folio},
                                    {"PARTIDA", k},
                                    {"IDDOCUMENTO", QStringLiteral("6A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D")},
                                    {"SERIEF", QStringLiteral("A")},
                                    {"FOLIOF", 100 + k},
                                    {"MONEDADR", QStringLiteral("MXN")},
                                    {"METODOPAGODR", QStringLiteral("PPD")},
                                    {"NUMPARCIALIDAD", k},
                                    {"IMPSALDOANT", QStringLiteral("11600")},
                                    {"IMPPAGADO", QStringLiteral("1234.5")},
                                    {"IMPSALDOINSOLUTO", QStringLiteral("10365.5")}});
        for (int k = 1; k <= p.relacionados; ++k)
            inserta("COMP_RELACIONADOS", {{"SERIE", p.serie},
                                          {"FOLIO", p.folio},
                                          {"TIPORELACION", QStringLiteral("Sustitución de los CFDI previos")},
                                          {"UUID", QStringLiteral("11111111-2222-4333-8444-555555555555")}});
        // An unstamped payment differs only in its null UUID; date, seals and QR text are stored
        // all the same. That leaves it a DATOSELECTRONICA row, which the removal tests count.
        timbrePago(p.serie, p.folio, p.timbrado ? QVariant(kUuidPago) : QVariant(),
                   QStringLiteral("2022-05-02T12:01:00"), QString(QStringLiteral("SELLOPAGO")).repeated(20),
                   QString(QStringLiteral("SATPAGO")).repeated(20), textoQrPago());
    }

    // Prepares and shows a stored document, returning null if it cannot be prepared, so callers
    // must assert the pointer before use. With abierto true the report's controls and pages can be
    // examined afterwards; the PDF test passes false and looks for the file instead.
    std::unique_ptr<ReporteDocumento> imprime(const QString &serie, int folio, bool abierto = true)
    {
        auto r = printing::ui::PreparaDocumentoGuardado(entorno(), serie, folio,
                                                        {.opcion = 0, .mantenAbierto = abierto});
        // A non-fatal check, since the fatal assertions return without a value and cannot be used
        // in a function that returns one. The null return below stops the use of a missing report.
        EXPECT_TRUE(r.ok()) << (r ? "" : r.error().text().toStdString());
        if (!r)
            return nullptr;
        // A failed Show marks the test as failed, yet the report is still handed back.
        const auto st = (*r)->Show();
        EXPECT_TRUE(st.ok()) << (st ? "" : st.error().text().toStdString());
        return std::move(*r);
    }

    // Exports the pages already rendered instead of running the report again. The file name is
    // fixed, so a second call in the same test overwrites the first PDF; read it before calling
    // again.
    QString pdfDe(ReporteDocumento &r)
    {
        const QString pdf = m_dir.filePath(QStringLiteral("vista.pdf"));
        const auto st = platform::report::writePdf(*r.reporte().document(), pdf);
        EXPECT_TRUE(st.ok());
        return pdf;
    }

    // A table name cannot be a bound parameter, so it is put into the statement text and must be a
    // constant from the test; series and folio are bound.
    qint64 filasDe(const char *tabla, const QString &serie, int folio)
    {
        return cuenta(
            QStringLiteral("SELECT COUNT(*) FROM %1 WHERE SERIE=? AND FOLIO=?").arg(QLatin1String(tabla)),
            {serie, folio});
    }
};

} // namespace

TELORINA_DB_TEST_SUITE(AnterioresTest);

TEST_P(AnterioresTest, theStoredPaymentReceiptPrintsToPdfWithItsStampAndQr)
{
    Pago p;
    p.rfcOrdenante = QStringLiteral("BBA830831LJ2");
    p.tipoCadena = QStringLiteral("SPEI");
    p.relacionados = 1;
    guardaPago(p);
    // Not kept open, so this run follows the ordinary printing path and has to leave its PDF in
    // the folder of the series.
    auto r = imprime(QStringLiteral("P"), 15, false);
    ASSERT_TRUE(r);
    EXPECT_NE(dynamic_cast<printing::ui::ArPago33 *>(r.get()), nullptr);
    const QString pdf = ruta() + QStringLiteral("P15.PDF");
    ASSERT_TRUE(QFile::exists(pdf));
    // Checked only after the file's existence, so that a machine without the tools still tests
    // that the PDF is written.
    if (!herramientasPdf())
        GTEST_SKIP() << "poppler-utils or zbar-tools are not installed";
    const QString t = textoPdf(pdf);
    // Stored values appear in their printed form: 1234.5 becomes $1,234.50 and the payment method
    // comes out in capitals. The text starting with ||1.1| joins the stamp's UUID and date, which
    // shows that both reach the certification string.
    const char *const esperados[] = {
        "RECEPCION DE PAGO",
        "DATOS DE RECEPCION DE PAGO",
        "0B1C2D3E-4F50-4A61-8B72-9C83D94EA5F6",
        "$1,234.50",
        "OP-778",
        "BBA830831LJ2",
        "SPEI",
        "DOCUMENTOS RELACIONADOS",
        "$11,600.00",
        "$10,365.50",
        "CFDI Relacionados:",
        "11111111-2222-4333-8444-555555555555",
        "PAGO EN PARCIALIDADES O DIFERIDO",
        "SELLO DIGITAL DEL EMISOR",
        "SELLOPAGOSELLOPAGO",
        "SELLO DIGITAL DEL SAT",
        "||1.1|0B1C2D3E-4F50-4A61-8B72-9C83D94EA5F6|2022-05-02T12:01:00|SPR190613I52|",
        "ESTE DOCUMENTO ES UNA REPRESENTACION IMPRESA DE UN CFDI",
        "MONTERREY, NUEVO LEON",
    };
    for (const char *e : esperados)
        EXPECT_TRUE(t.contains(QString::fromUtf8(e))) << e << "\n" << t.toStdString();
    EXPECT_FALSE(t.contains(QStringLiteral("VISTA PREVIA")));
    // Read back from the printed picture, so it covers the drawing of the code as well as its
    // text.
    EXPECT_EQ(qrDelPdf(pdf), textoQrPago());
}

// Two conditions shape the box: the bank rows need an ordering RFC or a foreign bank name, and the
// chain rows need a chain type in addition to the bank rows.
TEST_P(AnterioresTest, thePaymentBoxDropsTheRowsItHasNoDataFor)
{
    struct Caso {
        const char *rfcOrdenante;
        const char *bancoExtranjero;
        const char *tipoCadena;
        int altura;
        bool banco;
        bool cadena;
    };
    // The heights add up by group: 1230 with neither, 1230 + 855 = 2085 with the bank rows, and
    // 2085 + 990 = 3075 with the chain rows as well. The RFC of one space must give the same 1230
    // as an empty one.
    const Caso casos[] = {
        {"", "", "", 1230, false, false},
        {"BBA830831LJ2", "", "", 2085, true, false},
        {"", "", "SPEI", 1230, false, false}, // a chain without bank rows goes too
        {"", "BANK OF TEXAS", "", 2085, true, false},
        {" ", "", "SPEI", 1230, false, false},
        {"BBA830831LJ2", "", "SPEI", 3075, true, true},
    };
    // Raised before use, so the six cases are stored as folios 21 to 26 and do not disturb each
    // other.
    int folio = 20;
    for (const Caso &c : casos) {
        Pago p;
        p.folio = ++folio;
        p.rfcOrdenante = QString::fromLatin1(c.rfcOrdenante);
        p.bancoExtranjero = QString::fromLatin1(c.bancoExtranjero);
        p.tipoCadena = QString::fromLatin1(c.tipoCadena);
        guardaPago(p);
        auto r = imprime(QStringLiteral("P"), p.folio);
        ASSERT_TRUE(r);
        const auto &doc = *r->reporte().document();
        EXPECT_EQ(r->sec("GroupHeader1").height, c.altura) << folio;
        // The frame keeps its stored length (3120) when every row shows.
        EXPECT_EQ(r->ctl("Line22").bottom(), c.altura == 3075 ? 3120 : c.altura) << folio;
        // A control that did not print yields no elements, so presence on the page is compared
        // with the expected flag. Labels 110 and 109 go with the bank rows, 119 and 122 with the
        // chain rows.
        EXPECT_EQ(!elementos(doc, QStringLiteral("Label110")).isEmpty(), c.banco) << folio;
        EXPECT_EQ(!elementos(doc, QStringLiteral("Label109")).isEmpty(), c.banco) << folio;
        EXPECT_EQ(!elementos(doc, QStringLiteral("Label119")).isEmpty(), c.cadena) << folio;
        EXPECT_EQ(!elementos(doc, QStringLiteral("Label122")).isEmpty(), c.cadena) << folio;
        // This label belongs to the part of the box that remains in all the cases, so the rows
        // above it may go but the box itself may not.
        EXPECT_FALSE(elementos(doc, QStringLiteral("Label113")).isEmpty()) << folio;
    }
}

TEST_P(AnterioresTest, sectionsWithoutRelatedDocumentsTakeNoRoom)
{
    Pago p;
    // No PAGOS_DETDR rows are stored, which is what must bring the two sections below to height 0.
    p.documentos = 0;
    p.monto = QStringLiteral("0");
    guardaPago(p);
    auto r = imprime(QStringLiteral("P"), 15);
    ASSERT_TRUE(r);
    const auto &doc = *r->reporte().document();
    EXPECT_EQ(r->sec("Detail").height, 0);
    EXPECT_EQ(r->sec("GroupFooter1").height, 0);
    EXPECT_TRUE(elementos(doc, QStringLiteral("Label107")).isEmpty());
    // A zero amount prints as $0.00 and is not left blank.
    EXPECT_EQ(texto(doc, "Field74"), QStringLiteral("$0.00"));
    EXPECT_EQ(r->sec("ReportFooter").height, 2620);
    // The seal block keeps its caption on the page it prints on.
    EXPECT_EQ(texto(doc, "Label30"), QStringLiteral("SELLO DIGITAL DEL EMISOR"));
    EXPECT_EQ(doc.pages.size(), 1);
}

// Runs a payment and an invoice as previews. Each must print and then take its rows out of the
// tables it was stored in.
TEST_P(AnterioresTest, previewsShowTheirTitleAndLeaveNoDocumentBehind)
{
    if (!herramientasPdf())
        GTEST_SKIP() << "poppler-utils or zbar-tools are not installed";
    Pago p;
    // Needed for the preview to go through: a document with a UUID is refused, as
    // aStampedDocumentIsNeverRemovedAsAPreview shows.
    p.timbrado = false;
    p.serie = QStringLiteral("P");
    p.folio = 90;
    // Puts a row in COMP_RELACIONADOS; without it the zero count for that table would prove
    // nothing.
    p.relacionados = 1;
    guardaPago(p);
    ASSERT_TRUE(printing::ui::VistaPreviaPago33(entorno(), QStringLiteral("P"), 90, 1).ok());
    for (const char *tabla :
         {"PAGOS", "DETPAGOS", "DATOSELECTRONICA", "RECEPCION_PAGOS", "PAGOS_DETDR", "COMP_RELACIONADOS"})
        EXPECT_EQ(filasDe(tabla, QStringLiteral("P"), 90), 0) << tabla;

    Recibo r = recibo33(91);
    r.timbrado = false;
    guarda33(r);
    ASSERT_TRUE(printing::ui::VistaPreviaFactura33(entorno(), QStringLiteral("A"), 91, 1).ok());
    for (const char *tabla : {"HONORARIOS", "DETHONORARIOS", "DATOSELECTRONICA", "IMPUESTOS"})
        EXPECT_EQ(filasDe(tabla, QStringLiteral("A"), 91), 0) << tabla;
}

TEST_P(AnterioresTest, thePreviewTwinsPrintUnderTheirTitle)
{
    if (!herramientasPdf())
        GTEST_SKIP() << "poppler-utils or zbar-tools are not installed";
    Recibo r = recibo33(92);
    guarda33(r);
    // The last argument picks the preview design, while the vistaPrevia option is not given. Title
    // and removal are thus separate matters: this print carries the preview title, but its rows
    // must survive.
    auto f = printing::ui::PreparaFactura(entorno(), QString(), QStringLiteral("A"), 92,
                                          {.opcion = 0, .mantenAbierto = true}, QStringLiteral("preview"));
    ASSERT_TRUE(f.ok()) << f.error().text().toStdString();
    ASSERT_TRUE((*f)->Show().ok());
    const QString pdf = pdfDe(**f);
    const QString t = textoPdf(pdf);
    for (const char *e :
         {"VISTA PREVIA", "$11,600.00", "6A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D", "SELLO DIGITAL DEL EMISOR",
          "ESTE DOCUMENTO ES UNA REPRESENTACION IMPRESA DE UN CFDI"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(e))) << e << "\n" << t.toStdString();
    // The preview title takes the place of the ordinary one; the two must not appear together.
    EXPECT_FALSE(t.contains(QStringLiteral("RECIBO DE ARRENDAMIENTO")));
    EXPECT_EQ(qrDelPdf(pdf), textoQr(r));
    // Not a preview run: the document stays.
    EXPECT_EQ(filasDe("HONORARIOS", QStringLiteral("A"), 92), 1);
}

TEST_P(AnterioresTest, aStampedDocumentIsNeverRemovedAsAPreview)
{
    guarda33(recibo33(93)); // stamped: it has a UUID
    const auto st = printing::ui::VistaPreviaFactura33(entorno(), QStringLiteral("A"), 93, 1);
    ASSERT_FALSE(st.ok());
    EXPECT_TRUE(st.error().message.contains(QStringLiteral("timbrado")));
    // One row must remain in each table, so the refusal comes before anything is deleted and not
    // after a part of it.
    for (const char *tabla : {"HONORARIOS", "DETHONORARIOS", "DATOSELECTRONICA", "IMPUESTOS"})
        EXPECT_EQ(filasDe(tabla, QStringLiteral("A"), 93), 1) << tabla;

    Pago p;
    p.folio = 94;
    guardaPago(p);
    // Called directly, without a preview run, so the refusal is shown to hold in the removal
    // itself.
    EXPECT_FALSE(
        printing::BorraVistaPrevia(db(), QStringLiteral("P"), 94, printing::TablasVistaPrevia::Pagos).ok());
    EXPECT_EQ(filasDe("PAGOS", QStringLiteral("P"), 94), 1);
    EXPECT_EQ(filasDe("PAGOS_DETDR", QStringLiteral("P"), 94), 1);
}

TEST_P(AnterioresTest, aRemovalThatFailsHalfWayRemovesNothing)
{
    Pago p;
    p.folio = 95;
    // Unstamped, so that the removal gets past the UUID check and fails on the missing table
    // instead.
    p.timbrado = false;
    guardaPago(p);
    // The last table of the removal is gone: everything before it must come back.
    ejecuta(QStringLiteral("DROP TABLE PAGOS_DETDR"));
    EXPECT_FALSE(
        printing::BorraVistaPrevia(db(), QStringLiteral("P"), 95, printing::TablasVistaPrevia::Pagos).ok());
    // PAGOS_DETDR no longer exists and cannot be counted. The other four tables held one row each
    // and must hold it again, which requires the removal to be a single transaction.
    for (const char *tabla : {"PAGOS", "DETPAGOS", "DATOSELECTRONICA", "RECEPCION_PAGOS"})
        EXPECT_EQ(filasDe(tabla, QStringLiteral("P"), 95), 1) << tabla;
}

// One entry point serves all versions: it reads the stored document and chooses the layout. Stored
// here are a 3.3, a 4.0, a 3.2 and a 2.1 receipt and a payment; folio 64 is deliberately never
// stored.
TEST_P(AnterioresTest, theBrowserPrintsEachDocumentWithItsOwnVersionsLayout)
{
    guarda33(recibo33(60));
    // Keeps the default version, for which the layout ArFactura40 is expected at the end of the
    // test.
    Recibo r40;
    r40.folio = 61;
    guarda(r40);
    Recibo r32;
    r32.version = QStringLiteral("3.2");
    r32.folio = 62;
    guarda(r32);
    Pago p;
    p.folio = 63;
    guardaPago(p);

    Recibo r21;
    // A version without a layout: the document exists, but preparing it must fail with a message
    // that names the version.
    r21.version = QStringLiteral("2.1");
    r21.folio = 65;
    guarda(r21);

    struct Caso {
        const char *serie;
        int folio;
        // Control holding the title. It differs between layouts, being lblFactura in the newer
        // ones and Label6 in the 3.2 one.
        const char *control;
        const char *titulo; // nullptr: refused
        const char *falla;
    };
    // The two refusals need different messages: folio 65 is stored but has no layout, while folio
    // 64 does not exist.
    const Caso casos[] = {
        {"A", 60, "lblFactura", "RECIBO DE ARRENDAMIENTO", nullptr},
        {"A", 61, "lblFactura", "RECIBO DE ARRENDAMIENTO", nullptr},
        {"P", 63, "lblFactura", "RECEPCION DE PAGO", nullptr},
        {"A", 62, "Label6", "ARRENDAMIENTO", nullptr},
        {"A", 65, nullptr, nullptr, "No hay formato de impresión para la versión 2.1 del documento A 65"},
        {"A", 64, nullptr, nullptr, "No existe el documento A 64"},
    };
    for (const Caso &c : casos) {
        auto r = printing::ui::PreparaDocumentoGuardado(entorno(), QString::fromLatin1(c.serie), c.folio,
                                                        kReimpresion);
        if (!c.titulo) {
            ASSERT_FALSE(r.ok()) << c.folio;
            EXPECT_EQ(r.error().message, QString::fromUtf8(c.falla));
            continue;
        }
        ASSERT_TRUE(r.ok()) << c.folio << " " << r.error().text().toStdString();
        ASSERT_TRUE((*r)->Show().ok()) << c.folio;
        EXPECT_EQ(texto(*(*r)->reporte().document(), c.control), QString::fromUtf8(c.titulo)) << c.folio;
    }
    // Folios 60 and 61 print the same title in the same control, so the table above cannot tell
    // their layouts apart; the class of the report can.
    auto v33 = printing::ui::PreparaDocumentoGuardado(entorno(), QStringLiteral("A"), 60, kReimpresion);
    auto v40 = printing::ui::PreparaDocumentoGuardado(entorno(), QStringLiteral("A"), 61, kReimpresion);
    ASSERT_TRUE(v33.ok() && v40.ok());
    EXPECT_NE(dynamic_cast<printing::ui::ArFactura33 *>(v33->get()), nullptr);
    EXPECT_NE(dynamic_cast<printing::ui::ArFactura40 *>(v40->get()), nullptr);
}

TEST_P(AnterioresTest, aCfdi32ReceiptPrintsItsTotalsSealsAndAddendaPage)
{
    Recibo r;
    r.version = QStringLiteral("3.2");
    r.folio = 70;
    // Asks for the promissory note, which is recognised in the PDF by BUENO POR.
    r.pagare = QStringLiteral("S");
    guarda(r);
    // Only these two columns change after storing. The stored total keeps its value, so $11,600.00
    // is still expected although $1,000.00 of ISR is now withheld.
    ejecuta(QStringLiteral("UPDATE HONORARIOS SET RETISR=?, IEPS=NULL WHERE FOLIO=70"),
            {QStringLiteral("1000")});
    ASSERT_TRUE(printing::ui::ImprimeDocumentoGuardado(entorno(), QStringLiteral("A"), 70, {}).ok());
    const QString pdf = ruta() + QStringLiteral("A70.PDF");
    ASSERT_TRUE(QFile::exists(pdf));
    if (!herramientasPdf())
        GTEST_SKIP() << "poppler-utils or zbar-tools are not installed";
    const QString t = textoPdf(pdf);
    for (const char *e :
         {"ARRENDAMIENTO", "Folio Fiscal", "6A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D", "SUBTOTAL:", "$10,000.00",
          "RET. ISR:", "$1,000.00", "TOTAL:", "$11,600.00", "IMPUESTO", "SELLO DIGITAL DEL EMISOR",
          "SELLO DIGITAL DEL SAT", "CADENA ORIGINAL DEL COMPLEMENTO DE CERTIFICACION", "BUENO POR",
          "ESTE DOCUMENTO ES UNA REPRESENTACION IMPRESA DE UN CFDI"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(e))) << e << "\n" << t.toStdString();
    // The CFDI use came with version 3.3, so a 3.2 receipt must not show a caption for it.
    EXPECT_FALSE(t.contains(QStringLiteral("USO CFDI")));
    EXPECT_EQ(qrDelPdf(pdf), textoQr(r));
    // The print query gives no addenda text, so no page break: the promissory note follows the
    // seals on the same page, and nothing is left for a second one.
    EXPECT_LT(t.indexOf(QStringLiteral("CADENA ORIGINAL DEL COMPLEMENTO")),
              t.indexOf(QStringLiteral("BUENO POR")));
    // Extracts page 2 alone and writes it to standard output. The result is trimmed because
    // pdftotext ends a page with a form feed even when the page has no text.
    const QString pagina2 =
        corre(herramienta("pdftotext"), {QStringLiteral("-f"), QStringLiteral("2"), QStringLiteral("-l"),
                                         QStringLiteral("2"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(pagina2.trimmed().isEmpty()) << pagina2.toStdString();
}

TEST_P(AnterioresTest, theCfdi32TotalSitsUnderTheLastRowThatShows)
{
    // This edition's lease receipts keep no further withholdings: the print query gives them as 0
    // with no caption, so IEPS alone decides whether the second withholding and IEPS rows show.
    struct Caso {
        const char *ieps; // nullptr: NULL
        const char *moneda;
        const char *rfc;
        // Whether taxes are broken down. It matters for the generic receiver, whose amounts print
        // as zero when this is 0.
        int desgloce;
        const char *filaSobreTotal; // the last row above TOTAL
        bool segundaVisible;
        const char *subtotal;
    };
    // NULL and 0 for IEPS both end the rows at Field30; 5 adds rows down to Field32. The euro sign
    // comes with EUROS or a trimmed E, but not with EUR. The generic RFC is matched in capitals
    // only: xaxx010101000 keeps its $10,000.00.
    const Caso casos[] = {
        {nullptr, "MXN", "CACX7605101P8", 0, "Field30", false, "$10,000.00"},
        {"0", "MXN", "CACX7605101P8", 0, "Field30", false, "$10,000.00"},
        {"5", "MXN", "CACX7605101P8", 0, "Field32", true, "$10,000.00"},
        {nullptr, "EUROS", "CACX7605101P8", 0, "Field30", false, "€10,000.00"},
        {nullptr, " E ", "CACX7605101P8", 0, "Field30", false, "€10,000.00"},
        {nullptr, "EUR", "CACX7605101P8", 0, "Field30", false, "$10,000.00"},
        {nullptr, "MXN", "XAXX010101000", 0, "Field30", false, "$0.00"},
        {nullptr, "MXN", "XAXX010101000", 1, "Field30", false, "$10,000.00"},
        {nullptr, "MXN", "xaxx010101000", 0, "Field30", false, "$10,000.00"},
    };
    int folio = 70;
    for (const Caso &c : casos) {
        Recibo r;
        r.version = QStringLiteral("3.2");
        r.folio = ++folio;
        r.moneda = QString::fromLatin1(c.moneda);
        r.rfc = QString::fromLatin1(c.rfc);
        guarda(r);
        // A null pointer in the table becomes an SQL NULL, which keeps the missing amount distinct
        // from the stored 0 of the second case.
        ejecuta(QStringLiteral("UPDATE HONORARIOS SET IEPS=? WHERE FOLIO=?"),
                {c.ieps ? QVariant(QString::fromLatin1(c.ieps)) : QVariant(), r.folio});
        // Prepared through the 3.2 function itself because the breakdown option varies from case
        // to case.
        auto f = printing::ui::PreparaFactura32(entorno(), QStringLiteral("A"), r.folio,
                                                {.opcion = 0, .desglose = c.desgloce, .mantenAbierto = true});
        ASSERT_TRUE(f.ok()) << f.error().text().toStdString();
        ASSERT_TRUE((*f)->Show().ok()) << folio;
        const auto &doc = *(*f)->reporte().document();
        // The total has no fixed place: its top must be 90 below the bottom of whichever row is
        // the last to show. When IEPS brings in Field32, the total has to move down with it.
        EXPECT_EQ((*f)->ctl("Field28").top, (*f)->ctl(c.filaSobreTotal).bottom() + 90) << folio;
        EXPECT_EQ((*f)->ctl("Field31").visible, c.segundaVisible) << folio;
        EXPECT_EQ(texto(doc, "Field18"), QString::fromUtf8(c.subtotal)) << folio;
        EXPECT_EQ(texto(doc, "Label30"), QStringLiteral("SELLO DIGITAL DEL EMISOR")) << folio;
    }
}

TEST_P(AnterioresTest, aLongCfdi32ReceiptKeepsItsTotalsAndSealCaptionsOnItsRealLastPage)
{
    // 40 lines reckon 3 pages at 16 a page; they print on 2.
    Recibo r;
    r.version = QStringLiteral("3.2");
    r.folio = 80;
    r.rfc = QStringLiteral("XAXX010101000");
    r.lineas.clear();
    // Forty lines of 250 keep the sum at 10,000, in step with the receipt's usual subtotal. Their
    // tax lists are emptied, so the lines bring no tax rows of their own.
    for (int i = 0; i < 40; ++i) {
        pruebaimpresion::Linea l;
        l.importe = QStringLiteral("250");
        l.precio = QStringLiteral("250");
        l.impuestos.clear();
        r.lineas << l;
    }
    guarda(r);
    auto f = printing::ui::PreparaFactura32(entorno(), QStringLiteral("A"), 80,
                                            {.opcion = 0, .desglose = 0, .mantenAbierto = true});
    ASSERT_TRUE(f.ok()) << f.error().text().toStdString();
    ASSERT_TRUE((*f)->Show().ok());
    const auto &doc = *(*f)->reporte().document();
    // Fatal on purpose: the checks below take the last page to be the second one. An estimate of
    // three pages must not hold the totals back for a page that never comes.
    ASSERT_EQ(doc.pages.size(), 2);
    // Found exactly once in the whole document, so the captions are neither repeated on the first
    // page nor lost with the wrong estimate.
    for (const char *n : {"Label30", "Label35", "Label18", "Label20", "Label28"})
        ASSERT_EQ(elementos(doc, QString::fromLatin1(n)).size(), 1) << n;
    EXPECT_EQ(texto(doc, "Label30"), QStringLiteral("SELLO DIGITAL DEL EMISOR"));
    const auto &ultima = doc.pages.last().items;
    EXPECT_TRUE(std::any_of(ultima.begin(), ultima.end(),
                            [](const auto &i) { return i.name == QLatin1String("Label30"); }));
    // The generic receiver without breakdown gets its amounts zeroed where the totals print.
    EXPECT_EQ(texto(doc, "Field18"), QStringLiteral("$0.00"));
    EXPECT_EQ(elementos(doc, QStringLiteral("Label34")).size(), 2); // the legend on every page
}

// The opposite error to the 3.2 test: here the estimate is too low. Totals tied to it would print
// on the first page, before the lines are finished.
TEST_P(AnterioresTest, aCfdInvoicePrintsItsTotalsAndSealOnThePageOfItsLastLineWhateverTheEstimate)
{
    // 20 lines reckon one page at 24 a page; their long descriptions fill two.
    Recibo r;
    r.version = QStringLiteral("2.2");
    r.folio = 90;
    r.lineas.clear();
    for (int i = 0; i < 20; ++i) {
        pruebaimpresion::Linea l;
        // The phrase has 42 characters, so each description runs to 252 and wraps over several
        // rows; that is what pushes 20 lines past one page.
        l.descripcion = QStringLiteral("ARRENDAMIENTO DE LOCAL COMERCIAL EN PLAZA ").repeated(6);
        l.impuestos.clear();
        r.lineas << l;
    }
    guarda(r);
    auto f = printing::ui::PreparaDocumentoGuardado(entorno(), QStringLiteral("A"), 90, kReimpresion);
    ASSERT_TRUE(f.ok()) << f.error().text().toStdString();
    ASSERT_NE(dynamic_cast<printing::ui::ARFACTURA *>(f->get()), nullptr);
    ASSERT_TRUE((*f)->Show().ok());
    const auto &doc = *(*f)->reporte().document();
    // Only a lower bound, since the exact number of pages depends on how the descriptions wrap.
    ASSERT_GE(doc.pages.size(), 2);
    // Field15 belongs to the line band. Pages are visited in ascending order, so the value left is
    // the last page with a line on it; this may come before the last page of the document.
    int ultimaPartida = 0;
    for (int k = 0; k < doc.pages.size(); ++k)
        for (const auto &i : doc.pages.at(k).items)
            if (i.name == QLatin1String("Field15"))
                ultimaPartida = k;
    // Both conditions are needed: a single appearance rules out repeats on earlier pages, and the
    // search rules out that this one appearance is on the wrong page.
    for (const char *n : {"Label18", "Field18", "Field28", "Label30", "Label35", "Field16", "lblLetra"}) {
        const auto e = elementos(doc, QString::fromLatin1(n));
        ASSERT_EQ(e.size(), 1) << n;
        const auto &items = doc.pages.at(ultimaPartida).items;
        EXPECT_TRUE(std::any_of(items.begin(), items.end(),
                                [n](const auto &i) { return i.name == QLatin1String(n); }))
            << n << " is not on the page of the last line";
    }
    EXPECT_EQ(texto(doc, "Label6"), QStringLiteral("FACTURA"));
    EXPECT_EQ(texto(doc, "Field18"), QStringLiteral("$10,000.00"));
    EXPECT_EQ(elementos(doc, QStringLiteral("Label34")).size(), doc.pages.size()); // the legend on every page
}

TEST_P(AnterioresTest, aCfdOriginalStringBeyondEightHundredCharactersContinuesOnTheNextPage)
{
    struct Caso {
        int largo;
        bool partida; // the rest in the report footer, after a page break
    };
    // The cut falls after 800 characters: 800 fit whole without a break, 801 leave one for the
    // next page, and 1500 leave 700.
    const Caso casos[] = {{800, false}, {801, true}, {1500, true}};
    int folio = 100;
    for (const Caso &c : casos) {
        Recibo r;
        r.version = QStringLiteral("2.0");
        r.folio = ++folio;
        guarda(r);
        // The closing Z marks the very end of the string. With 801 characters the first 800 are
        // all bars and the continuation is just Z, so losing or repeating one character at the cut
        // shows up.
        const QString cadena = QStringLiteral("|").repeated(c.largo - 1) + QStringLiteral("Z");
        ejecuta(QStringLiteral("UPDATE DATOSELECTRONICA SET CADENAORIG=? WHERE FOLIO=?"), {cadena, r.folio});
        auto f = printing::ui::PreparaFacturaCfd(entorno(), QStringLiteral("A"), r.folio, kReimpresion);
        ASSERT_TRUE(f.ok()) << f.error().text().toStdString();
        ASSERT_TRUE((*f)->Show().ok());
        const auto &doc = *(*f)->reporte().document();
        const auto pie = elementos(doc, QStringLiteral("Field16"));
        ASSERT_EQ(pie.size(), 1) << c.largo;
        EXPECT_EQ(pie.first()->text, cadena.left(800)) << c.largo;
        // The break must be off when nothing is left over, or the short string would be followed
        // by an empty page.
        EXPECT_EQ((*f)->ctl("PageBreak1").enabled, c.partida) << c.largo;
        if (c.partida) {
            EXPECT_EQ(texto(doc, "Field34"), cadena.mid(800)) << c.largo;
            EXPECT_EQ(doc.pages.size(), 2) << c.largo;
        } else {
            EXPECT_TRUE(elementos(doc, QStringLiteral("Field34")).isEmpty()) << c.largo;
        }
    }
}

TEST_P(AnterioresTest, theFeeReceiptLayoutPrintsLineTaxesRelatedDocumentsAndEuroAmounts)
{
    struct Caso {
        const char *moneda;
        const char *subtotal;
    };
    // The spaces around EUROS are there to be ignored; the single letter E stands for euros as
    // well.
    const Caso casos[] = {{"MXN", "$10,000.00"}, {" EUROS ", "€10,000.00"}, {"E", "€10,000.00"}};
    int folio = 110;
    for (const Caso &c : casos) {
        Recibo r;
        r.version = QStringLiteral("3.3");
        r.folio = ++folio;
        r.moneda = QString::fromUtf8(c.moneda);
        // Announces one related document in the header; its row is inserted separately below,
        // after the receipt.
        r.relacionados = 1;
        guarda(r);
        // The date is 4 March 2021 and is expected in the PDF as 03/04/2021, month first.
        inserta("COMP_RELACIONADOS", {{"SERIE", r.serie},
                                      {"FOLIO", r.folio},
                                      {"TIPORELACION", QStringLiteral("04")},
                                      {"UUID", QStringLiteral("11111111-2222-4333-8444-555555555555")},
                                      {"FECHA", QDateTime(QDate(2021, 3, 4), QTime(10, 0))}});
        auto f =
            printing::ui::PreparaFacturaHonorarios(entorno(), QStringLiteral("A"), r.folio, kReimpresion);
        ASSERT_TRUE(f.ok()) << f.error().text().toStdString();
        ASSERT_TRUE((*f)->Show().ok());
        const QString t = textoPdf(pdfDe(**f));
        // Empty text is taken to mean that the extraction tool is missing, so the test is skipped
        // and not failed.
        if (t.isEmpty())
            GTEST_SKIP() << "poppler-utils is not installed";
        for (const char *e : {"RECIBO DE HONORARIOS", "CLAVE PROD SERV", "80131500",
                              "DOCUMENTOS RELACIONADOS", "11111111-2222-4333-8444-555555555555", "03/04/2021",
                              "TOTAL IMPUESTOS TRASLADADOS:", "SELLO DIGITAL DEL SAT"})
            EXPECT_TRUE(t.contains(QString::fromUtf8(e))) << e << " / " << c.moneda << "\n"
                                                          << t.toStdString();
        EXPECT_TRUE(t.contains(QString::fromUtf8(c.subtotal))) << c.moneda << "\n" << t.toStdString();
        // The PDF search would accept the amount anywhere on the page; this pins it to the
        // subtotal control.
        EXPECT_EQ(texto(*(*f)->reporte().document(), "Field18"), QString::fromUtf8(c.subtotal)) << c.moneda;
        // Without a promissory note or pictures the footer ends under the seals: no empty page.
        EXPECT_EQ((*f)->reporte().document()->pages.size(), 1) << c.moneda;
    }
}

TEST_P(AnterioresTest, aCfdi32NoteShowsItsTotalsOnThePageOfItsLastLineAndItsLegendOnEveryPage)
{
    struct Caso {
        int lineas;
        int paginas;
    };
    // The single line covers the case where first and last page are the same; 40 lines force a
    // second page.
    const Caso casos[] = {{1, 1}, {40, 2}};
    int folio = 120;
    for (const Caso &c : casos) {
        Recibo r;
        r.version = QStringLiteral("3.2");
        r.folio = ++folio;
        r.lineas.clear();
        for (int i = 0; i < c.lineas; ++i) {
            pruebaimpresion::Linea l;
            l.impuestos.clear();
            r.lineas << l;
        }
        guarda(r);
        // The note's function does not look the document up by itself: it takes the print query
        // ready made, here built over the header and line tables of the receipts.
        const auto consulta =
            printing::ConsultaImpresion(db(), QStringLiteral("A"), r.folio, QStringLiteral("HONORARIOS"),
                                        QStringLiteral("DETHONORARIOS"));
        auto f = printing::ui::PreparaNota32(entorno(), consulta, QStringLiteral("A"), r.folio, 0, ruta());
        ASSERT_TRUE(f.ok()) << f.error().text().toStdString();
        ASSERT_TRUE((*f)->Show().ok());
        const auto &doc = *(*f)->reporte().document();
        ASSERT_EQ(doc.pages.size(), c.paginas) << c.lineas;
        // The legend is counted against the pages, while the totals in the loop below must appear
        // once and on the last page.
        EXPECT_EQ(elementos(doc, QStringLiteral("Label34")).size(), c.paginas) << c.lineas;
        const auto &ultima = doc.pages.last().items;
        for (const char *n : {"Label18", "Field18", "Label20", "Field24", "Label30", "lblLetra"}) {
            EXPECT_EQ(elementos(doc, QString::fromLatin1(n)).size(), 1) << n << " / " << c.lineas;
            EXPECT_TRUE(std::any_of(ultima.begin(), ultima.end(),
                                    [n](const auto &i) { return i.name == QLatin1String(n); }))
                << n << " / " << c.lineas;
        }
        EXPECT_EQ(texto(doc, "Label6"), QStringLiteral("FACTURA"));
        // The subtotal is the same for 1 and for 40 identical lines, so it is not a sum of the
        // lines printed.
        EXPECT_EQ(texto(doc, "Field18"), QStringLiteral("$10,000.00"));
    }
}

TEST_P(AnterioresTest, anElectoralReceiptPrintsItsComplementBlockUnderItsOwnTitle)
{
    Recibo r = recibo33(130);
    r.complemento = QStringLiteral("INE");
    guarda33(r);
    // Mixes the three kinds of value a column can have: filled, zero-length and NULL. The checks
    // below expect a different result for each.
    inserta("REGINE", {{"SERIE", QStringLiteral("A")},
                       {"FOLIO", 130},
                       {"PARTIDA", 1},
                       {"TIPOPROCESO", QStringLiteral("Ordinario")},
                       {"TIPOCOMITE", QStringLiteral("")},
                       {"CONTABILIDAD", QStringLiteral("")},
                       {"IDCONTABILIDAD", QStringLiteral("123456")},
                       {"CLAVEENTIDAD", QStringLiteral("")},
                       {"AMBITO", QVariant()}});
    auto f = printing::ui::PreparaDocumentoGuardado(entorno(), QStringLiteral("A"), 130, kReimpresion);
    ASSERT_TRUE(f.ok()) << f.error().text().toStdString();
    ASSERT_TRUE((*f)->Show().ok());
    const auto &doc = *(*f)->reporte().document();
    struct Caso {
        const char *control;
        const char *texto;
    };
    // Filled columns print as stored and zero-length ones print a dash. The title becomes FACTURA,
    // where a receipt without a complement says RECIBO DE ARRENDAMIENTO.
    const Caso casos[] = {{"Label101", "COMPLEMENTO INE"}, {"lblFactura", "FACTURA"},
                          {"Field55", "Ordinario"},        {"Field57", "-"},
                          {"Field45", "123456"},           {"Field56", "-"}};
    for (const Caso &c : casos)
        EXPECT_EQ(texto(doc, c.control), QString::fromUtf8(c.texto)) << c.control;
    // A NULL scope prints nothing at all.
    const auto ambito = elementos(doc, QStringLiteral("Field44"));
    // Either outcome is accepted, no element at all or one with empty text; a dash, as for a
    // zero-length value, would fail.
    EXPECT_TRUE(ambito.isEmpty() || ambito.first()->text.isEmpty());
}

TEST_P(AnterioresTest, aConstructionServicesPreviewPrintsEachPropertyAndLeavesOnlyOtherDocumentsStaged)
{
    Recibo r = recibo33(131);
    r.complemento = QStringLiteral("SPCONSTRUCCION");
    r.timbrado = false;
    guarda33(r);
    for (int k = 1; k <= 2; ++k)
        inserta("REGSPCONSTRUCCION", {{"SERIE", QStringLiteral("A")},
                                      {"FOLIO", 131},
                                      {"NUMPERLICOAUT", QStringLiteral("LIC-%1").arg(k)},
                                      {"IMBCALLE", QStringLiteral("AV. JUAREZ")},
                                      {"IMBNUMINTERIOR", QStringLiteral("")},
                                      {"IMBESTADO", QStringLiteral("Nuevo León")}});
    // Two staged rows, one for the document being previewed and one for B 7, which the preview has
    // nothing to do with.
    for (const auto &[serie, folio] :
         {std::pair{QStringLiteral("A"), 131}, std::pair{QStringLiteral("B"), 7}})
        inserta("TEMP_REGSPCONSTRUCCION",
                {{"SERIE", serie}, {"FOLIO", folio}, {"NUMPERLICOAUT", QStringLiteral("TEMP")}});
    // Unlike the test of the preview titles, this one sets vistaPrevia, so the run also removes
    // the document once shown. The rendered pages remain readable because the report is kept open.
    auto f = printing::ui::PreparaFactura(entorno(), QString(), QStringLiteral("A"), 131,
                                          {.opcion = 0, .vistaPrevia = true, .mantenAbierto = true},
                                          QStringLiteral("preview"));
    ASSERT_TRUE(f.ok()) << f.error().text().toStdString();
    ASSERT_TRUE((*f)->Show().ok());
    const auto &doc = *(*f)->reporte().document();
    EXPECT_EQ(texto(doc, "lblFactura"), QStringLiteral("VISTA PREVIA"));
    // The block title prints once for the document, whereas the labels inside the block, such as
    // Label7, repeat for each of the two properties.
    EXPECT_EQ(elementos(doc, QStringLiteral("Label101")).size(), 1);
    QStringList permisos;
    for (const auto *i : elementos(doc, QStringLiteral("Field55")))
        permisos << i->text;
    // Compared as a whole list, which fixes both the order of the properties and their number.
    EXPECT_EQ(permisos, (QStringList{QStringLiteral("LIC-1"), QStringLiteral("LIC-2")}));
    EXPECT_EQ(elementos(doc, QStringLiteral("Label7")).size(), 2);
    EXPECT_EQ(elementos(doc, QStringLiteral("Label104")).size(), 2); // "No. Int:" with an empty value
    // The preview leaves nothing of its document, and frees only its own staged rows.
    for (const char *tabla : {"HONORARIOS", "DETHONORARIOS", "REGSPCONSTRUCCION", "TEMP_REGSPCONSTRUCCION"})
        EXPECT_EQ(filasDe(tabla, QStringLiteral("A"), 131), 0) << tabla;
    // The staged row of A 131 is not deleted: it is given back with an empty series and folio 0,
    // which is where it is counted now. The row of B 7 keeps its own key.
    EXPECT_EQ(filasDe("TEMP_REGSPCONSTRUCCION", QStringLiteral(""), 0), 1);
    EXPECT_EQ(filasDe("TEMP_REGSPCONSTRUCCION", QStringLiteral("B"), 7), 1);
}

TEST_P(AnterioresTest, anEducationReceiptPrintsItsStudentAfterTheLines)
{
    Recibo r = recibo33(132);
    r.complemento = QStringLiteral("IEDU");
    guarda33(r);
    inserta("REGIEDU", {{"SERIE", QStringLiteral("A")},
                        {"FOLIO", 132},
                        {"NOMBREALUMNO", QStringLiteral("ANA PEREZ LUNA")},
                        {"CURP", QStringLiteral("PELA050505MNLRNN09")},
                        {"NIVELEDUCATIVO", QStringLiteral("Secundaria")}});
    auto f = printing::ui::PreparaDocumentoGuardado(entorno(), QStringLiteral("A"), 132, kReimpresion);
    ASSERT_TRUE(f.ok()) << f.error().text().toStdString();
    ASSERT_TRUE((*f)->Show().ok());
    const auto &doc = *(*f)->reporte().document();
    // A receipt with this complement is titled as an invoice, like the electoral one.
    EXPECT_EQ(texto(doc, "lblFactura"), QStringLiteral("FACTURA"));
    EXPECT_EQ(texto(doc, "Label101"), QStringLiteral("DATOS COMPLEMENTO IEDU"));
    EXPECT_EQ(texto(doc, "Field56"), QStringLiteral("ANA PEREZ LUNA"));
    EXPECT_EQ(texto(doc, "Field59"), QStringLiteral("Secundaria"));
    // After the last line: the student follows the line band on its page.
    const auto linea = elementos(doc, QStringLiteral("Field15"));
    const auto alumno = elementos(doc, QStringLiteral("Field56"));
    ASSERT_FALSE(linea.isEmpty());
    ASSERT_FALSE(alumno.isEmpty());
    // A larger top lies lower on the page, so the student's name must come below the last line
    // printed.
    EXPECT_GT(alumno.first()->rect.top(), linea.last()->rect.top());
}

// Each case stores a 3.3 receipt with the foreign trade complement and states which of five blocks
// must print, judged by their exact titles.
TEST_P(AnterioresTest, aForeignTradeReceiptShowsItsComplementBlocksByOperationReasonAndDocumentType)
{
    struct Caso {
        const char *tipoOperacion;
        const char *motivo;
        const char *tipoComprobante;
        bool descripciones;
        bool general, propietario, destinatario, mercancias, especificas;
    };
    // Operation 2 brings the general block; A does not, and suppresses the specific descriptions
    // even when they are stored. Owner and recipient appear only in the case with exactly 05 and
    // T; neither 5 with Traslado nor a padded 05 with a small t is accepted. The goods print in
    // all four.
    const Caso casos[] = {
        {"2", "01", "I", true, true, false, false, true, true},
        {"2", "05", "T", false, true, true, true, true, false},
        {"A", "5", "Traslado", true, false, false, true, false, false},
        {"2", " 05", "t", true, true, false, false, true, true},
    };
    int folio = 140;
    for (const Caso &c : casos) {
        // Names the folio that the next line is about to take, so 141 for the first case. The
        // checks below then need no label of their own.
        SCOPED_TRACE(folio + 1);
        Recibo r = recibo33(++folio);
        r.complemento = QStringLiteral("CExterior");
        guarda33(r);
        // The document type is set after storing, because the case needs odd spellings such as a
        // small t in the column.
        ejecuta(QStringLiteral("UPDATE HONORARIOS SET TIPODECOMPROBANTE=? WHERE FOLIO=?"),
                {QString::fromLatin1(c.tipoComprobante), folio});
        inserta("COMERCIOEXTERIOR", {{"SERIE", QStringLiteral("A")},
                                     {"FOLIO", folio},
                                     {"TIPOOPERACION", QString::fromLatin1(c.tipoOperacion)},
                                     {"MOTIVOTRASLADO", QString::fromLatin1(c.motivo)},
                                     {"TOTALUSD", QStringLiteral("1234.5")},
                                     {"PNUMREGIDTRIB", QStringLiteral("0012345")},
                                     {"DNOMBRE", QStringLiteral("ACME CORP")}});
        // Inserted in descending order, so that rows read back in the order of insertion would
        // come out wrong; the same is done with the descriptions below.
        for (int k = 2; k >= 1; --k)
            inserta("COMERCIOEXTERIORMERCANCIA", {{"SERIE", QStringLiteral("A")},
                                                  {"FOLIO", folio},
                                                  {"PARTIDA", k},
                                                  {"NOIDENTIFICACION", QStringLiteral("MERC-%1").arg(k)}});
        if (c.descripciones)
            for (int k = 2; k >= 1; --k)
                inserta("DESCRIPCIONESESPECIFICAS", {{"SERIE", QStringLiteral("A")},
                                                     {"FOLIO", folio},
                                                     {"PARTIDA", k},
                                                     {"MARCA", QStringLiteral("MARCA-%1").arg(k)}});
        auto f = printing::ui::PreparaDocumentoGuardado(entorno(), QStringLiteral("A"), folio, kReimpresion);
        ASSERT_TRUE(f.ok()) << f.error().text().toStdString();
        ASSERT_TRUE((*f)->Show().ok());
        const auto &doc = *(*f)->reporte().document();
        // Compares the whole text of an element on any page. A title that is only part of a longer
        // text does not count, so DATOS DESTINATARIO cannot be found by accident.
        const auto hay = [&doc](const char *titulo) {
            for (const auto &p : doc.pages)
                for (const auto &i : p.items)
                    if (i.text == QString::fromUtf8(titulo))
                        return true;
            return false;
        };
        EXPECT_EQ(hay("DATOS COMPLEMENTO COMERCIO EXTERIOR"), c.general);
        EXPECT_EQ(hay("Datos Propietario"), c.propietario);
        EXPECT_EQ(hay("DATOS DESTINATARIO"), c.destinatario);
        EXPECT_EQ(hay("MERCANCIAS"), c.mercancias);
        EXPECT_EQ(hay("DESCRIPCIONES ESPECIFICAS"), c.especificas);
        if (c.general) {
            // This complement prints a space after the currency sign, unlike the totals of the
            // receipt.
            EXPECT_TRUE(hay("$ 1,234.50"));
            EXPECT_TRUE(hay("T. OPERACION:")) << "a 3.3 receipt carries foreign trade 1.1";
            EXPECT_TRUE(hay("SUBDIVISION:"));
        }
        if (c.propietario) {
            // The stored leading zeros must survive, which they would not if the value were
            // formatted as a number.
            EXPECT_TRUE(hay("0012345")); // digits print as stored
        }
        if (c.especificas) {
            QStringList marcas;
            for (const auto &p : doc.pages)
                for (const auto &i : p.items)
                    if (i.text.startsWith(QLatin1String("MARCA-")))
                        marcas << i.text;
            // Ascending although stored as 2 then 1, so the print has to sort by PARTIDA.
            EXPECT_EQ(marcas, (QStringList{QStringLiteral("MARCA-1"), QStringLiteral("MARCA-2")}));
        }
    }
}

TEST_P(AnterioresTest, theAddendaBreakFollowsEachSelfSealedLayoutsRule)
{
    // A zero-length addenda is not a missing one; only the invoice breaks for its pictures too.
    enum Diseno { Factura, Honorarios, Nota32 };
    struct Caso {
        Diseno diseno;
        QVariant addenda;
        int mostrarimg;
        bool salto;
        bool campo;
        const char *why;
    };
    // A variant of string type without a value, as a NULL column gives. The empty text declared
    // next to it is a real value of length zero, and the layouts must tell the two apart.
    const QVariant nula{QMetaType::fromType<QString>()};
    const QString vacia = QStringLiteral("");
    const QString texto = QStringLiteral("<addenda/>");
    // A missing addenda counts like a filled one in all three layouts: break and field both on. A
    // zero-length one turns both off, except that the invoice still breaks when mostrarimg is 1,
    // and then without showing the field.
    const Caso casos[] = {
        {Factura, texto, 0, true, true, "invoice with addenda"},
        {Factura, vacia, 0, false, false, "invoice, zero-length addenda"},
        {Factura, vacia, 1, true, false, "invoice, pictures to print"},
        {Factura, nula, 0, true, true, "invoice, missing addenda"},
        {Honorarios, texto, 0, true, true, "fee receipt with addenda"},
        {Honorarios, vacia, 1, false, false, "fee receipt: the pictures do not break"},
        {Honorarios, nula, 0, true, true, "fee receipt, missing addenda"},
        {Nota32, vacia, 0, false, false, "note, zero-length addenda"},
        {Nota32, nula, 0, true, true, "note keeps its own break"},
    };
    for (const Caso &c : casos) {
        // The three layouts are different classes, so the report is held through their common base
        // and the checks below are written once.
        std::unique_ptr<ReporteDocumento> r;
        if (c.diseno == Factura) {
            auto f = printing::ui::ARFACTURA::crea(entorno());
            ASSERT_TRUE(f.ok());
            r = std::move(*f);
        } else if (c.diseno == Honorarios) {
            auto f = printing::ui::ARFACTURAMODBDR::crea(entorno());
            ASSERT_TRUE(f.ok());
            r = std::move(*f);
        } else {
            auto f = printing::ui::ArNotas32::crea(entorno());
            ASSERT_TRUE(f.ok());
            r = std::move(*f);
        }
        // No preparing function runs here, so the picture flag and the number of records are set
        // by hand; the latter matches the single row supplied below.
        r->mostrarimg = c.mostrarimg;
        r->registros = 1;
        // Takes the place of the database query. The addenda is captured by value, so the function
        // does not depend on the loop variable. The row has only the two columns given here.
        r->setDatos([a = c.addenda]() -> platform::Result<platform::report::DataSet> {
            return platform::report::DataSet({QStringLiteral("ADDENDA"), QStringLiteral("CANTIDAD")},
                                             {{a, QStringLiteral("1")}});
        });
        // Runs the report directly and not through Show; the break and the field are then read in
        // the state the run left them.
        ASSERT_TRUE(r->reporte().run().ok()) << c.why;
        EXPECT_EQ(r->ctl("PageBreak1").enabled, c.salto) << c.why;
        EXPECT_EQ(r->ctl("Field19").visible, c.campo) << c.why;
    }
}
