/*
 * Stores CFDI 3.3 receipts in the test database, prints them and checks the result against fixed
 * texts, section heights and the distances between controls. Tests save their rows first, then
 * either call corre, which hands back the finished report with its document still readable, or
 * ImprimeFactura, whose output is checked as a PDF on disk. Folios tie the steps together: each
 * test stores under numbers of its own and looks up rows, reports and file names by them. A
 * setting changed on entorno() stays in force for the later runs of the same test.
 */
#include "printing/ui/ArFactura33.h"
#include "printing/BaseImpresion.h"
#include "printing/ui/ImprimeFactura.h"

#include <QFile>

using printing::ui::PreparaFactura;
using pruebaimpresion::texto;

namespace {

class ArFactura33Test : public pruebaimpresion::BaseImpresion {
protected:
    // A failed preparation gives a null pointer, so callers assert on the result before they use
    // it. A failed Show is recorded as a test failure but still returns the report. The two
    // outcomes differ because only the first leaves nothing to inspect.
    std::unique_ptr<printing::ui::ReporteFactura> corre(int folio, bool vistaPrevia = false)
    {
        auto f = PreparaFactura(entorno(), QString(), QStringLiteral("A"), folio,
                                {.opcion = 0, .vistaPrevia = vistaPrevia, .mantenAbierto = true});
        EXPECT_TRUE(f.ok()) << (f ? "" : f.error().text().toStdString());
        if (!f)
            return nullptr;
        const auto st = (*f)->Show();
        EXPECT_TRUE(st.ok()) << (st ? "" : st.error().text().toStdString());
        // The report is moved out of the local result, so the caller becomes its sole owner and
        // must keep it alive while it holds references to its document or controls.
        return std::move(*f);
    }
};

} // namespace

TELORINA_DB_TEST_SUITE(ArFactura33Test);

TEST_P(ArFactura33Test, printsStoredNamesWithoutLookUps)
{
    pruebaimpresion::Recibo r = recibo33(40);
    r.rfc = QStringLiteral("XAXX010101000");
    r.nombre = QStringLiteral("PUBLICO EN GENERAL");
    guarda33(r);
    auto f = corre(40);
    ASSERT_TRUE(f);
    // corre returns the base report type, so the cast is what proves that the 3.3 class was
    // chosen.
    EXPECT_NE(dynamic_cast<printing::ui::ArFactura33 *>(f.get()), nullptr);
    const auto &doc = *f->reporte().document();
    EXPECT_EQ(texto(doc, "lblFactura"), QStringLiteral("RECIBO DE ARRENDAMIENTO"));
    EXPECT_EQ(texto(doc, "txtExpedidoEn"), QStringLiteral("MONTERREY, NUEVO LEON"));
    EXPECT_EQ(texto(doc, "Label79"), QStringLiteral("DATOS DEL GENERALES"));
    EXPECT_EQ(texto(doc, "Field53"), QStringLiteral("Gastos en general"));
    EXPECT_EQ(texto(doc, "Field42"), QStringLiteral("Unidad de servicio"));
    EXPECT_EQ(texto(doc, "txtMetodoPago"), QStringLiteral("Transferencia electrónica de fondos"));
    EXPECT_EQ(texto(doc, "Field54"), QStringLiteral("Pago en una sola exhibición"));
    EXPECT_EQ(texto(doc, "Field36"), QStringLiteral("Peso Mexicano"));
    EXPECT_EQ(texto(doc, "txtIvaTras"), QStringLiteral("$1,600.00"));
    EXPECT_EQ(f->sec("ReportHeader").height, 4500);
    // Without the detail of taxes no line prints its taxes.
    EXPECT_TRUE(pruebaimpresion::elementos(doc, QStringLiteral("txtImporteImpuesto")).isEmpty());
    // The hidden local-tax rows only move: the total stands 50 below the retention slot's top,
    // the payment method 90 below the total when there are no observations.
    EXPECT_EQ(f->ctl("Field28").top, f->ctl("txtDescRetenciones").top + 50);
    EXPECT_EQ(f->ctl("Label78").top, f->ctl("Field28").bottom() + 90);
    EXPECT_EQ(f->ctl("Shape6").height, f->ctl("Field16").bottom() + 200);

    // The receipt of folio 40 is printed again unchanged, so this setting alone accounts for the
    // difference between the two runs. The tax of a line carries no currency sign, 1,600.00, while
    // the totals above show $1,600.00.
    entorno().DetalleImpuestosPDF = 1;
    auto conDetalle = corre(40);
    ASSERT_TRUE(conDetalle);
    EXPECT_EQ(texto(*conDetalle->reporte().document(), "txtImporteImpuesto"), QStringLiteral("1,600.00"));
}

TEST_P(ArFactura33Test, taxesAreReadByTheirNames)
{
    pruebaimpresion::Recibo r = recibo33(41);
    // Each entry holds type, tax, factor, rate and amount, in that order. The transferred tax is
    // given by its code and the withheld one by its name, so the 1600 finds no place in the IVA
    // total while the ISR does reach its own.
    r.lineas[0].impuestos = {{QStringLiteral("Traslado"), QStringLiteral("002"), QStringLiteral("Tasa"),
                              QStringLiteral("0.160000"), QStringLiteral("1600")},
                             {QStringLiteral("Retencion"), QStringLiteral("ISR"), QStringLiteral("Tasa"),
                              QStringLiteral("0.100000"), QStringLiteral("0")}};
    guarda33(r);
    auto f = corre(41);
    ASSERT_TRUE(f);
    const auto &doc = *f->reporte().document();
    EXPECT_TRUE(pruebaimpresion::elementos(doc, QStringLiteral("lblTituloIvaTras"))
                    .isEmpty()); // a code is not a name
    // The withheld amount is zero, yet it prints as $0.00 with its heading: having the tax on a
    // line is enough, whatever its amount.
    EXPECT_EQ(texto(doc, "txtIsrRet"), QStringLiteral("$0.00"));
    EXPECT_FALSE(pruebaimpresion::elementos(doc, QStringLiteral("lblImpuestosRetenidos")).isEmpty());
}

TEST_P(ArFactura33Test, generateAndPreview)
{
    guarda33(recibo33(42));
    const auto st = printing::ui::ImprimeFactura(entorno(), QString(), QStringLiteral("A"), 42, {});
    ASSERT_TRUE(st.ok()) << st.error().text().toStdString();
    // The file is named after series and folio, so A and 42 give A42.PDF.
    EXPECT_TRUE(QFile::exists(ruta() + QStringLiteral("A42.PDF")));

    guarda33(recibo33(43));
    inserta("INFORMACIONGLOBAL", {{"Serie", QStringLiteral("A")}, {"Folio", 43}});
    auto f = corre(43, true);
    ASSERT_TRUE(f);
    // A preview must leave no rows of its folio in these two tables. The checks come after corre
    // has returned, when the report has already been prepared and shown.
    EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM HONORARIOS WHERE FOLIO=43")), 0);
    EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM DATOSELECTRONICA WHERE FOLIO=43")), 0);
    // The CFDI 3.3 preview leaves the global information alone.
    EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM INFORMACIONGLOBAL WHERE FOLIO=43")), 1);
    EXPECT_EQ(f->reporte().document()->pages.size(), 1);
}

TEST_P(ArFactura33Test, theLocalTaxesPrintInTheTotalsOfEveryLayoutOfTheFamily)
{
    // The check comes before any row is stored, as the whole test reads its results from the text
    // of the PDF.
    if (herramienta("pdftotext").isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    // One row per local tax, as the capture stores them; a row of another document never prints.
    const auto impuesto = [this](int folio, const char *desc, const char *tasa, const char *importe,
                                 bool retencion) {
        const QString d = QString::fromLatin1(desc);
        const QString t = QString::fromLatin1(tasa);
        const QString i = QString::fromLatin1(importe);
        const QString cero = QStringLiteral("0");
        // One row describes one tax of one kind. The other kind gets zero amounts and a null
        // description, so a withheld 150 at 1.5 also stores transferred amounts of 0.
        inserta("IMPLOCALES", {{"SERIE", QStringLiteral("A")},
                               {"FOLIO", folio},
                               {"VERSION", QStringLiteral("1.0")},
                               {"TOTALTRASLADADOS", retencion ? cero : i},
                               {"IMPORTETRASLADADOS", retencion ? cero : i},
                               {"TASATRASLADADOS", retencion ? cero : t},
                               {"DESCTRASLADADOS", retencion ? QString() : d},
                               {"TOTALRETENCIONES", retencion ? i : cero},
                               {"IMPORTERETENCIONES", retencion ? i : cero},
                               {"TASARETENCIONES", retencion ? t : cero},
                               {"DESCRETENCIONES", retencion ? d : QString()}});
    };
    // The two flags serve twice: they decide which rows are stored and then which texts must be
    // present or absent.
    struct Caso {
        const char *que;
        const char *complemento;
        bool traslado;
        bool retencion;
    };
    const Caso casos[] = {
        {"no complement, both kinds", "", true, true},
        {"construction services, both kinds", "SPCONSTRUCCION", true, true},
        {"education, only a withheld tax", "IEDU", false, true},
        {"foreign trade, only a transferred tax", "CExterior", true, false},
        {"no local tax", "SPCONSTRUCCION", false, false},
    };
    // The counter is raised before use, so the five cases take folios 61 to 65 and their foreign
    // rows 161 to 165, with no overlap.
    int folio = 60;
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.que);
        pruebaimpresion::Recibo r = recibo33(++folio);
        r.complemento = QString::fromLatin1(c.complemento);
        guarda33(r);
        if (c.traslado)
            impuesto(folio, "HOSPEDAJE ESTATAL", "3", "300", false);
        if (c.retencion)
            impuesto(folio, "CEDULAR LOCAL", "1.5", "150", true);
        impuesto(folio + 100, "OTRO DOCUMENTO", "9", "900", false);
        const auto st = printing::ui::ImprimeFactura(entorno(), QString(), QStringLiteral("A"), folio, {});
        ASSERT_TRUE(st.ok()) << st.error().text().toStdString();
        const QString t = textoPdf(ruta() + QStringLiteral("A%1.PDF").arg(folio));
        // An empty text would satisfy each check that something is absent, so the case stops here.
        ASSERT_FALSE(t.isEmpty());
        EXPECT_EQ(t.contains(QStringLiteral("HOSPEDAJE ESTATAL")), c.traslado) << t.toStdString();
        EXPECT_EQ(t.contains(QStringLiteral("$300.00")), c.traslado);
        EXPECT_EQ(t.contains(QStringLiteral("CEDULAR LOCAL")), c.retencion);
        EXPECT_EQ(t.contains(QStringLiteral("1.50")), c.retencion);
        EXPECT_EQ(t.contains(QStringLiteral("$150.00")), c.retencion);
        EXPECT_FALSE(t.contains(QStringLiteral("OTRO DOCUMENTO")));
    }
}
