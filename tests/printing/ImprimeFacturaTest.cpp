/*
 * Prints stored receipts through the whole chain and checks what comes out. ImprimeFactura goes
 * all the way to the PDF; PreparaFactura stops with the report filled, so controls can be read
 * before Show or Muestra lays out the pages and opens the viewer. Tests store a Recibo of series A
 * first, change issuer or settings by SQL, and then look at the controls, the page document, the
 * viewer or the PDF. Reading a PDF or a QR takes external programs, and those tests skip where the
 * programs are missing.
 */
#include "printing/ui/ImprimeFactura.h"
#include "platform/ui/ReportViewer.h"
#include "printing/BaseImpresion.h"
#include "printing/ui/ArFactura40.h"
#include "printing/ui/frmDestinoExportar.h"

#include "platform/report/Render.h"

#include <QAction>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

using printing::ui::ImprimeFactura;
using printing::ui::PreparaFactura;
using pruebaimpresion::Linea;
using pruebaimpresion::Recibo;

// Adds nothing to the fixture; the separate type gives these tests a suite name of their own.
class ImprimeFacturaTest : public pruebaimpresion::BaseImpresion {};
TELORINA_DB_TEST_SUITE(ImprimeFacturaTest);

TEST_P(ImprimeFacturaTest, generateWritesThePdfOfTheStampedReceipt)
{
    Recibo r;
    guarda(r);
    const auto st = ImprimeFactura(entorno(), QStringLiteral("4.0"), QStringLiteral("A"), 125, {});
    ASSERT_TRUE(st.ok()) << st.error().text().toStdString();
    // The file is named after series and folio, A and 125, in the configured output folder.
    const QString pdf = ruta() + QStringLiteral("A125.PDF");
    ASSERT_TRUE(QFile::exists(pdf));
    // The skip comes after the check that the file exists, so that much is tested even without the
    // tool.
    if (herramienta("pdftotext").isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    QString t = corre(herramienta("pdftotext"), {pdf, QStringLiteral("-")});
    // A text that wraps on the page comes back with a line break inside; turned into a blank, it
    // can be found as one phrase.
    t.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // Keys such as 03 or G03 must print together with their description from the catalog. The list
    // is read as UTF-8 because some of those descriptions have accents.
    const char *const esperados[] = {
        "RECIBO DE ARRENDAMIENTO",
        "6A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D",
        "2024-01-15T10:30:05",
        "30001000000500003416",
        "30001000000400002495",
        "INMOBILIARIA DEL NORTE SA DE CV",
        "RFC: EKU-900317-3C9 C.P. 64000 TEL:(81) 83000000",
        "64000 - MONTERREY, NUEVO LEON",
        "601 - General de Ley Personas Morales",
        "G03 - Gastos en general",
        "E48 - Unidad de servicio",
        "80131500 - Alquiler de edificios",
        "03 - Transferencia electrónica de fondos",
        "PUE - Pago en una sola exhibición",
        "( ONCE MIL SEISCIENTOS PESOS 00/100 M.N.)",
        "$11,600.00",
        "$1,600.00",
        "SELLO DIGITAL DEL EMISOR",
        "CADENA ORIGINAL DEL COMPLEMENTO DE CERTIFICACION",
        "ESTE DOCUMENTO ES UNA REPRESENTACION IMPRESA DE UN CFDI",
        "Impuestos por Partida",
    };
    for (const char *e : esperados)
        EXPECT_TRUE(t.contains(QString::fromUtf8(e))) << e;
    // Blocks that do not apply must leave no title behind: this receipt has no retained taxes and
    // is not cancelled.
    EXPECT_FALSE(t.contains(QStringLiteral("IMPUESTOS RETENIDOS")));
    EXPECT_FALSE(t.contains(QStringLiteral("CANCELADA")));
}

namespace {

// Prepares folio 125 of series A, so the test must have stored that receipt before. A failure is
// reported here and comes back as a null pointer, because a fatal ASSERT cannot be used in a
// function that returns a value; callers therefore assert the pointer before using it.
std::unique_ptr<printing::ui::ReporteFactura> prepara(pruebaimpresion::BaseImpresion &b,
                                                      printing::ui::EntornoImpresion &e,
                                                      bool mantenAbierto = true,
                                                      const QString &version = QStringLiteral("4.0"))
{
    Q_UNUSED(b);
    auto r =
        PreparaFactura(e, version, QStringLiteral("A"), 125, {.opcion = 0, .mantenAbierto = mantenAbierto});
    EXPECT_TRUE(r.ok()) << (r ? "" : r.error().text().toStdString());
    return r ? std::move(*r) : nullptr;
}

} // namespace

TEST_P(ImprimeFacturaTest, theLauncherFillsTheLayout)
{
    Recibo r;
    // The text holds rate and term with a slash between them: 5 goes to LBLPORINT as 5% and 30 to
    // LBLPPLAZO. The due date in DIAPAGARE follows from it: 15 January 2024 plus 30 days is 14
    // February 2024.
    r.pagare = QStringLiteral("5/30");
    // Seventeen lines are enough to fill more than one page, which the checks on page count and
    // repeated lines below depend on.
    r.lineas = QList<Linea>(17, Linea());
    guarda(r);
    auto f = prepara(*this, entorno());
    ASSERT_TRUE(f);
    EXPECT_EQ(f->registros, 17);
    EXPECT_EQ(f->reporte().caption, QStringLiteral("A  125"));
    struct Esperado {
        const char *control;
        const char *texto;
    };
    // Blanks count in these comparisons: Label55 has three between series and folio, where the
    // caption above has two.
    const Esperado esperados[] = {
        {"Label15", "INMOBILIARIA DEL NORTE SA DE CV"},
        {"Label39", "INMOBILIARIA DEL NORTE"},
        {"Label16", "AV. CONSTITUCION 100 COL. CENTRO"},
        {"Label17", "MONTERREY,NUEVO LEON"}, // the borough is the city: no DELEG. part
        {"Label33", "RFC: EKU-900317-3C9 C.P. 64000 TEL:(81) 83000000"},
        {"lblLetra", "( ONCE MIL SEISCIENTOS PESOS 00/100 M.N.)"},
        {"LBLPORINT", "5%"},
        {"LBLPPLAZO", "30"},
        {"FECHAPAGA", "15 de ene"},
        {"DIAPAGARE", "14/02/2024"},
        {"ANIPAGA", "2024"},
        {"IMPAGARE", "$ 11,600.00"},
        {"IMPPAGARE", "$ 11,600.00"},
        {"Label55", "A   125"},
        {"Label43", "MONTERREY, NUEVO LEON"},
        {"Label54", "XOCHILT CASAS CHAVEZ"},
    };
    for (const Esperado &e : esperados)
        EXPECT_EQ(f->ctl(e.control).text, QString::fromUtf8(e.texto)) << e.control;
    // The promissory note has its own band, shown because the receipt has a pagare text; the next
    // test leaves that text out and expects the band hidden.
    EXPECT_TRUE(f->sec("GroupFooter4").visible);
    EXPECT_EQ(f->mostrarimg, 1);
    EXPECT_TRUE(f->reporte().watermark.isNull()); // not cancelled
    EXPECT_FALSE(f->ctl("Image2").picture.isNull());
    EXPECT_EQ(f->RUTA, ruta());

    // Up to here the checks read the filled controls. Show lays out the pages, so the page count,
    // the formatted lines and the document are read after it.
    ASSERT_TRUE(f->Show().ok());
    EXPECT_EQ(f->paginas, 2);
    EXPECT_EQ(f->partidasFormateadas(), 17);
    const auto doc = f->reporte().document();
    ASSERT_GE(doc->pages.size(), 2);
    // The total printed on the page has to agree with the number of pages the document really has.
    EXPECT_EQ(pruebaimpresion::texto(*doc, "Field24"), QString::number(doc->pages.size()));
    // Every line printed once; the promissory note prints with the words of the amount.
    EXPECT_EQ(pruebaimpresion::elementos(*doc, QStringLiteral("Field15")).size(), 17);
    EXPECT_EQ(pruebaimpresion::texto(*doc, "Label49"), QString()); // the lease query has no words in LETRA
    EXPECT_FALSE(pruebaimpresion::elementos(*doc, QStringLiteral("Label45")).isEmpty());
    // The seal's title prints with the totals on the last page even though earlier pages hid it.
    EXPECT_FALSE(pruebaimpresion::elementos(*doc, QStringLiteral("Label30")).isEmpty());
}

TEST_P(ImprimeFacturaTest, optionalBlocksFollowTheirTexts)
{
    Recibo r;
    // Sets a coupon but no pagare, so one optional block must appear while the promissory note
    // disappears.
    r.cupon = QStringLiteral("cupon.png");
    guarda(r);
    QImage cupon(30, 10, QImage::Format_RGB32);
    cupon.fill(Qt::green);
    // The picture has to be in the imagenes folder before the report is prepared, since a coupon
    // file that cannot be found makes the preparation fail.
    ASSERT_TRUE(cupon.save(carpetaPrograma() + QStringLiteral("/imagenes/cupon.png")));
    auto f = prepara(*this, entorno());
    ASSERT_TRUE(f);
    EXPECT_EQ(f->mostrarimg, 1);
    EXPECT_FALSE(f->sec("GroupFooter4").visible);
    // The controls of the note are hidden one by one as well, not just through their band.
    for (const char *n :
         {"ANIPAGA", "DIAPAGARE", "FECHAPAGA", "IMPPAGARE", "LBLPPLAZO", "IMPAGARE", "LBLPORINT",
          "Label46", "Label49",   "Label42",   "Label43",   "Label44",   "Label45",  "Label47",
          "Label73", "Label72",   "Label48",   "Label50",   "Label52",   "Label53",  "Label54",
          "Label55", "Label56",   "Label57",   "Label58",   "Label59",   "Shape4",   "Shape5",
          "Line3",   "Line4",     "Label60",   "Label61",   "Label62",   "Label51",  "Label63"})
        EXPECT_FALSE(f->ctl(n).visible) << n;
    EXPECT_TRUE(f->sec("GroupFooter6").visible);
    EXPECT_TRUE(f->ctl("IMGCUPON").visible);
    for (const char *s : {"GroupFooter5", "GroupFooter7", "GroupFooter8"})
        EXPECT_FALSE(f->sec(s).visible) << s;
    // The empty guarantee text also gives up its height, so it takes no room on the page.
    EXPECT_EQ(f->ctl("LBLGARANTIA").height, 0);
}

TEST_P(ImprimeFacturaTest, failuresOfTheLauncher)
{
    struct Caso {
        const char *por;
        // Changes the receipt or the database before the receipt is stored.
        std::function<void(BaseImpresion &, Recibo &)> prepara;
        bool falla;
        // Looks at the prepared report. It is left null where the preparation must fail, as there
        // is no report to look at.
        std::function<void(printing::ui::ReporteFactura &)> revisa;
    };
    const Caso casos[] = {
        {"a missing coupon picture ends the launcher",
         [](BaseImpresion &, Recibo &r) { r.cupon = QStringLiteral("no-existe.png"); }, true, nullptr},
        {"a coupon name cannot reach outside the pictures folder",
         [](BaseImpresion &b, Recibo &r) {
             // The picture is valid and really exists one level above imagenes, so the failure can
             // come only from the path and not from a missing or unreadable file.
             QImage i(4, 4, QImage::Format_RGB32);
             i.fill(Qt::red);
             ASSERT_TRUE(i.save(b.carpetaPrograma() + QStringLiteral("/fuera.png")));
             r.cupon = QStringLiteral("../fuera.png");
         },
         true, nullptr},
        {"without an issuer row nothing prints",
         [](BaseImpresion &b, Recibo &) { b.ejecuta(QStringLiteral("DELETE FROM VARSIS")); }, true, nullptr},
        {"without an output folder nothing prints",
         [](BaseImpresion &b, Recibo &) { b.ejecuta(QStringLiteral("UPDATE CLAFIEL SET RUTA=NULL")); }, true,
         nullptr},
        {"a missing logo hides the picture",
         [](BaseImpresion &b, Recibo &) {
             // Unlike the coupon, a logo file that is not there is no failure: the report is
             // prepared and the picture control hidden.
             b.ejecuta(QStringLiteral("UPDATE VARSIS SET LOGOTIPO='otro.png'"));
         },
         false, [](printing::ui::ReporteFactura &f) { EXPECT_FALSE(f.ctl("Image2").visible); }},
        {"the logo kept with the issuer prints with no file in the pictures folder",
         [](BaseImpresion &b, Recibo &) {
             // The name guardado.png has no file behind it, so size and colour can match only if
             // the picture came from the stored bytes. PNG keeps colours exactly, which allows the
             // pixel to be compared without tolerance.
             QImage logo(30, 10, QImage::Format_RGB32);
             logo.fill(QColor(200, 0, 0));
             QByteArray png;
             QBuffer buffer(&png);
             ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && logo.save(&buffer, "PNG"));
             b.ejecuta(QStringLiteral("UPDATE VARSIS SET LOGOTIPO='guardado.png', DATOSLOGOTIPO=?"), {png});
         },
         false,
         [](printing::ui::ReporteFactura &f) {
             EXPECT_TRUE(f.ctl("Image2").visible);
             EXPECT_EQ(f.ctl("Image2").picture.size(), QSize(30, 10));
             EXPECT_EQ(f.ctl("Image2").picture.pixelColor(0, 0), QColor(200, 0, 0));
         }},
        {"a kept logo that is no picture ends the launcher",
         [](BaseImpresion &b, Recibo &) {
             // Stored bytes that cannot be read as a picture end the launcher; it does not fall
             // back on the file named in LOGOTIPO.
             b.ejecuta(QStringLiteral("UPDATE VARSIS SET DATOSLOGOTIPO=?"), {QByteArray("no es imagen")});
         },
         true, nullptr},
        {"a currency code in lower case has no words",
         [](BaseImpresion &, Recibo &r) { r.moneda = QStringLiteral("mxn"); }, false,
         [](printing::ui::ReporteFactura &f) { EXPECT_EQ(f.ctl("lblLetra").text, QString()); }},
        {"dollars in words", [](BaseImpresion &, Recibo &r) { r.moneda = QStringLiteral("USD"); }, false,
         [](printing::ui::ReporteFactura &f) {
             // The dollar form starts with a blank and has no brackets, unlike the peso form,
             // which is wrapped in "( " and ")".
             EXPECT_EQ(f.ctl("lblLetra").text, QStringLiteral(" ONCE MIL SEISCIENTOS 00/100 DOLARES"));
         }},
        {"a cancelled document keeps the watermark", [](BaseImpresion &, Recibo &r) { r.cancelada = true; },
         false, [](printing::ui::ReporteFactura &f) { EXPECT_FALSE(f.reporte().watermark.isNull()); }},
        {"the taxpayer's name equal to the company's is not repeated",
         [](BaseImpresion &b, Recibo &) {
             b.ejecuta(QStringLiteral("UPDATE VARSIS SET CONTRIBUYENTE=EMPRESA"));
         },
         false, [](printing::ui::ReporteFactura &f) { EXPECT_EQ(f.ctl("Label39").text, QString()); }},
    };
    // Each case takes the next folio, 201 for the first, so that its receipt does not meet one
    // stored by an earlier case.
    int folio = 200;
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.por);
        Recibo r;
        r.folio = ++folio;
        // Has to run before guarda, because several cases change the Recibo itself and a later
        // change would not reach the database.
        c.prepara(*this, r);
        guarda(r);
        auto f = PreparaFactura(entorno(), QStringLiteral("4.0"), QStringLiteral("A"), folio,
                                {.opcion = 0, .mantenAbierto = true});
        EXPECT_EQ(!f.ok(), c.falla);
        // A failed result has no report to pass on, and calling an empty std::function would
        // throw.
        if (f && c.revisa)
            c.revisa(**f);
        // The cases share one database, so folder and issuer are put back after each of them. The
        // issuer is created again only when a case deleted it, and before the last UPDATE, which
        // needs a row to work on.
        ejecuta(QStringLiteral("UPDATE CLAFIEL SET RUTA=?"), {ruta()});
        if (cuenta(QStringLiteral("SELECT COUNT(*) FROM VARSIS")) == 0)
            emisor();
        ejecuta(QStringLiteral("UPDATE VARSIS SET LOGOTIPO='logo.png', DATOSLOGOTIPO=NULL, "
                               "CONTRIBUYENTE='INMOBILIARIA DEL NORTE'"));
    }
}

TEST_P(ImprimeFacturaTest, previewRemovesItsTemporaryDocument)
{
    Recibo r;
    r.relacionados = 1;
    guarda(r);
    // Rows are added to the side tables by hand so that the zero counts below prove a deletion and
    // not just an empty table.
    inserta("COMP_RELACIONADOS",
            {{"SERIE", QStringLiteral("A")}, {"FOLIO", 125}, {"UUID", QStringLiteral("X")}});
    inserta("TEMP_ADDENDA",
            {{"SERIE", QStringLiteral("A")}, {"FOLIO", 125}, {"QUIEN", QStringLiteral("ADMIN")}});
    inserta("INFORMACIONGLOBAL",
            {{"Serie", QStringLiteral("A")}, {"Folio", 125}, {"Periodicidad", QStringLiteral("04")}});
    // Another document of the series stays.
    Recibo otro;
    otro.folio = 126;
    guarda(otro);

    auto f = PreparaFactura(entorno(), QStringLiteral("4.0"), QStringLiteral("A"), 125,
                            {.vistaPrevia = true, .mantenAbierto = true});
    ASSERT_TRUE(f.ok());
    // Muestra takes the report over and leaves f without one, so the plain pointer is fetched
    // first. It is good only as long as the viewer keeps the report alive.
    printing::ui::ReporteFactura *reporte = f->get();
    ASSERT_TRUE(printing::ui::Muestra(std::move(*f), entorno()).ok());
    for (const char *t : {"HONORARIOS", "DETHONORARIOS", "DATOSELECTRONICA", "IMPUESTOS", "COMP_RELACIONADOS",
                          "INFORMACIONGLOBAL"})
        EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE SERIE='A' AND FOLIO=125")
                             .arg(QString::fromLatin1(t))),
                  0)
            << t;
    EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM HONORARIOS WHERE SERIE='A' AND FOLIO=126")), 1);
    // The addenda row is not removed but blanked to an empty series and folio 0, so it is counted
    // under those values.
    EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM TEMP_ADDENDA WHERE SERIE='' AND FOLIO=0")), 1);
    // A preview leaves no PDF in the output folder.
    EXPECT_FALSE(QFile::exists(ruta() + QStringLiteral("A125.PDF")));

    // The pages stay in the open viewer; Esc closes it with its report.
    QPointer<platform::ui::ReportViewer> visor = reporte->visor();
    ASSERT_TRUE(visor);
    EXPECT_TRUE(visor->isVisible());
    // The page is still there although the rows it was made from are gone: it was laid out before
    // the clean-up.
    EXPECT_EQ(visor->pageCount(), 1);
    EXPECT_EQ(visor->windowTitle(), QStringLiteral("A  125"));
    QTest::keyClick(visor, Qt::Key_Escape);
    // Closing only schedules the deletion, and no event loop runs here to carry it out. Without
    // this call the viewer would still exist at the next check. The reporte pointer must not be
    // used after it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(visor);
}

TEST_P(ImprimeFacturaTest, viewerTools)
{
    Recibo r;
    // Forty lines make sure there is more than one page, without which going to the last and back
    // to the first would show nothing.
    r.lineas = QList<Linea>(40, Linea());
    guarda(r);
    auto f = prepara(*this, entorno());
    ASSERT_TRUE(f);
    ASSERT_TRUE(f->Show().ok());
    platform::ui::ReportViewer *v = f->visor();
    ASSERT_TRUE(v);
    const auto tools = v->toolBar()->actions();
    // The tools are addressed by position below, up to 23, so a shorter bar has to stop the test
    // here.
    ASSERT_GT(tools.size(), 24);
    EXPECT_EQ(tools.at(5)->text(), QStringLiteral("Exportar"));
    EXPECT_EQ(tools.at(7)->toolTip(), QStringLiteral("Buscar"));
    // For these tools the number kept in data() equals the position in the bar, and the loop below
    // uses it to name a tool that fails.
    EXPECT_EQ(tools.at(17)->data().toInt(), 17);
    EXPECT_EQ(tools.at(20)->data().toInt(), 20);
    EXPECT_EQ(tools.at(23)->toolTip(), QStringLiteral("Atrás"));
    // Every tool reads: a caption beside its picture and a tip; the boxes a tip.
    for (QAction *a : tools) {
        if (a->isSeparator())
            continue;
        const std::string que = std::to_string(a->data().toInt());
        EXPECT_FALSE(a->toolTip().isEmpty()) << que;
        // The cast gives null for the boxes, which need just the tip checked above; real buttons
        // must also have a text, an icon and both shown side by side.
        if (auto *b = qobject_cast<QToolButton *>(v->toolBar()->widgetForAction(a))) {
            EXPECT_FALSE(a->text().isEmpty()) << que;
            EXPECT_EQ(b->toolButtonStyle(), Qt::ToolButtonTextBesideIcon) << que;
            EXPECT_FALSE(a->icon().isNull()) << que;
        }
    }
    ASSERT_GT(v->pageCount(), 1);
    tools.at(20)->trigger();
    // Pages count from 0, so with two pages the last one is 1.
    EXPECT_EQ(v->currentPage(), v->pageCount() - 1);
    tools.at(17)->trigger();
    EXPECT_EQ(v->currentPage(), 0);
    tools.at(8)->trigger();
    EXPECT_TRUE(v->rulerVisible());
    // The tool has to change the report's own setting as well as the viewer, so both are read.
    EXPECT_TRUE(f->reporte().rulerVisible);
    tools.at(8)->trigger();
    EXPECT_FALSE(v->rulerVisible());
    tools.at(5)->trigger();
    // The test goes on after the trigger while the dialog is open, so the dialog must not block.
    // It is found through abierto because the tool hands back nothing.
    auto *dialogo = printing::ui::frmDestinoExportar::abierto();
    ASSERT_TRUE(dialogo);
    EXPECT_EQ(dialogo->Reporte, f->reporte().document());
    // Closed here so that it does not stay open for the tests that follow.
    dialogo->close();
}

TEST_P(ImprimeFacturaTest, theQrOfTheStampPrintsReadably)
{
    if (herramienta("zbarimg").isEmpty())
        GTEST_SKIP() << "zbarimg is not installed";
    Recibo r;
    guarda(r);
    auto f = prepara(*this, entorno());
    ASSERT_TRUE(f);
    ASSERT_TRUE(f->Show().ok());
    // Renders the first page to a picture and has it read back from there, so the check covers the
    // printed size and sharpness of the code and not just its text.
    const QImage pagina = platform::report::renderPage(*f->reporte().document(), 0, 200);
    const QString png = m_dir.filePath(QStringLiteral("pagina.png"));
    ASSERT_TRUE(pagina.save(png));
    // With --raw the program prints just the content, without the name of the code type in front;
    // trimmed takes off the line end.
    const QString leido =
        corre(herramienta("zbarimg"), {QStringLiteral("-q"), QStringLiteral("--raw"), png}).trimmed();
    EXPECT_EQ(leido, textoQr(r));
}

// A short receipt (three lines) prints on one page, and an issuer without a phone prints no bare
// phone label.
TEST_P(ImprimeFacturaTest, aThreeLineReceiptFitsOnePageWithoutEmptyLabels)
{
    Recibo r;
    Linea mantenimiento;
    mantenimiento.descripcion = QStringLiteral("CUOTA DE MANTENIMIENTO");
    Linea estacionamiento;
    estacionamiento.descripcion = QStringLiteral("ESTACIONAMIENTO");
    // The plain Linea() carries the default text ARRENDAMIENTO DE LOCAL COMERCIAL, which is looked
    // for below with the two texts set here.
    r.lineas = {Linea(), mantenimiento, estacionamiento};
    guarda(r);
    // Area code and number are empty strings, not NULL, and the TEL: label must go with them.
    ejecuta(QStringLiteral("UPDATE VARSIS SET LADA='', TELEFONO=''"));
    const auto st = ImprimeFactura(entorno(), QStringLiteral("4.0"), QStringLiteral("A"), 125, {});
    ASSERT_TRUE(st.ok()) << st.error().text().toStdString();
    const QString pdf = ruta() + QStringLiteral("A125.PDF");
    ASSERT_TRUE(QFile::exists(pdf));
    if (herramienta("pdftotext").isEmpty() || herramienta("pdfinfo").isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    const QString info = corre(herramienta("pdfinfo"), {pdf});
    // The word boundary after the 1 keeps counts such as 10 or 12 from passing as one page.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\b")))) << info.toStdString();
    const QString t = textoPdf(pdf);
    for (const char *linea :
         {"ARRENDAMIENTO DE LOCAL COMERCIAL", "CUOTA DE MANTENIMIENTO", "ESTACIONAMIENTO"})
        EXPECT_TRUE(t.contains(QString::fromLatin1(linea))) << linea;
    // The rest of that line has to stay when the phone part is dropped.
    EXPECT_TRUE(t.contains(QStringLiteral("RFC: EKU-900317-3C9 C.P. 64000"))) << t.toStdString();
    EXPECT_FALSE(t.contains(QStringLiteral("TEL:"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("SELLO DIGITAL DEL EMISOR")));
}

// The discount line under the subtotal: labelled and with its amount when the receipt has a
// discount (its XML carries one), and not printed at all when it has none.
TEST_P(ImprimeFacturaTest, theDiscountLinePrintsLabelledOrNotAtAll)
{
    // Skips before doing any work, because the checks that matter here read the text of the PDF.
    if (herramienta("pdftotext").isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    // Zero and no value at all must look the same on paper, and 150 must print. Each case has its
    // own folio and therefore its own file, such as A301.PDF.
    const struct {
        int folio;
        const char *descuento;
        bool impresa;
    } casos[] = {{301, "0", false}, {302, nullptr, false}, {303, "150", true}};
    for (const auto &c : casos) {
        // Building a std::string from a null pointer is undefined, so the case without a value
        // gets a name of its own.
        const std::string que = c.descuento ? c.descuento : "null";
        Recibo r;
        r.folio = c.folio;
        guarda(r);
        // guarda has to write the row first. An invalid QVariant is bound as NULL, which gives the
        // case without a discount value.
        ejecuta(QStringLiteral("UPDATE HONORARIOS SET DESCUENTO=? WHERE FOLIO=?"),
                {c.descuento ? QVariant(QString::fromLatin1(c.descuento)) : QVariant(), c.folio});
        const auto st = ImprimeFactura(entorno(), QStringLiteral("4.0"), QStringLiteral("A"), c.folio, {});
        ASSERT_TRUE(st.ok()) << que << ": " << st.error().text().toStdString();
        const QString t = textoPdf(ruta() + QStringLiteral("A%1.PDF").arg(c.folio));
        EXPECT_TRUE(t.contains(QStringLiteral("SUBTOTAL:"))) << que;
        // Label and amount are each compared with the same flag, so one printed without the other
        // fails in both directions.
        EXPECT_EQ(t.contains(QStringLiteral("DESCUENTO:")), c.impresa) << que << "\n" << t.toStdString();
        EXPECT_EQ(t.contains(QStringLiteral("$ 150.00")), c.impresa) << que;
        EXPECT_FALSE(t.contains(QStringLiteral("$ 0.00"))) << que << ": an amount without its label";
    }
}
