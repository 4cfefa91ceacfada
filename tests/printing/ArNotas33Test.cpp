/*
 * Exercises the CFDI 3.3 note report against a test database and checks what it leaves behind: the
 * PDF, the rendered pages and the stored rows. A test stores a note with nota(), builds the report
 * through prepara() or directly with crea(), sets any remaining fields and only then calls Show().
 * One test reads text and QR back from the PDF, which needs external tools; the others look up
 * items by control name in the rendered document. Cases within a test use consecutive folios so
 * that their rows do not mix.
 */
#include "printing/ui/ArNotas33.h"
#include "printing/BaseImpresion.h"
#include "printing/ConsultaImpresion.h"
#include "printing/ui/ImprimeNota.h"

#include "platform/report/Render.h"

#include <QFile>

#include <algorithm>

using printing::ui::ReporteDocumento;
using pruebaimpresion::elementos;

namespace {

// This edition keeps its notes with the lease receipts; the note tables that the launcher reads
// for the note's total and currency are made by the test, as an earlier edition kept them.
class ArNotas33Test : public pruebaimpresion::BaseImpresion {
protected:
    void SetUp() override
    {
        BaseImpresion::SetUp();
        // A skip raised in the base only ends the base's own SetUp, so it has to be tested again
        // here before any statement is run.
        if (IsSkipped())
            return;
        ejecuta(QStringLiteral("CREATE TABLE NOTASCRED (SERIE VARCHAR(10), FOLIO INT, Cancelada INT, TOTAL "
                               "DECIMAL(18,2), Moneda VARCHAR(20), Comp_Relacionados INT)"));
        ejecuta(QStringLiteral("CREATE TABLE DETNCRED (SERIE VARCHAR(10), FOLIO INT)"));
    }

    // A CFDI 3.3 note of `lineas` lines; the first line carries IVA, the second customs data.
    pruebaimpresion::Recibo nota(int folio, int lineas, bool timbrada = true)
    {
        // The sample receipt supplies everything that is not overridden here. The type E is the
        // CFDI egress type, and relacionados = 1 goes with the COMP_RELACIONADOS row inserted
        // below.
        pruebaimpresion::Recibo r = recibo33(folio);
        r.tipo = QStringLiteral("E");
        r.timbrado = timbrada;
        r.relacionados = 1;
        // All lines are copies of the sample's first line, and the total is not recomputed here: a
        // note of 2 lines still expects $11,600.00, and one of 60 lines starts from the same
        // figure.
        r.lineas.clear();
        for (int i = 0; i < lineas; ++i) {
            pruebaimpresion::Linea l = recibo33(folio).lineas.first();
            if (i > 0)
                l.impuestos.clear();
            l.descripcion = QStringLiteral("DEVOLUCION %1").arg(i + 1);
            r.lineas << l;
        }
        guarda33(r);
        inserta("NOTASCRED", {{"SERIE", r.serie},
                              {"FOLIO", folio},
                              {"Cancelada", 0},
                              {"TOTAL", r.total},
                              {"Moneda", QStringLiteral("MXN")},
                              {"Comp_Relacionados", 1}});
        // One detail row per line, so a one-line note counts exactly 1 in DETNCRED before a
        // preview removes it.
        for (int i = 0; i < lineas; ++i)
            inserta("DETNCRED", {{"SERIE", r.serie}, {"FOLIO", folio}});
        // CONTROL 2 ties this row to the second line. The date, 5 March 2021, is expected in print
        // with the month first, as 03/05/2021.
        inserta("DATOSADUANALES", {{"SERIE", r.serie},
                                   {"FOLIO", folio},
                                   {"CONTROL", 2},
                                   {"FECHAPEDIMENTO", QDateTime(QDate(2021, 3, 5), QTime())},
                                   {"NOPEDIMENTOCONCATENADO", QStringLiteral("21  47  3807  1000123")}});
        inserta("COMP_RELACIONADOS", {{"SERIE", r.serie},
                                      {"FOLIO", folio},
                                      {"TIPORELACION", QStringLiteral("01")},
                                      {"UUID", QStringLiteral("11111111-2222-4333-8444-555555555555")}});
        return r;
    }

    // The tests expect a PDF with opcion 1 and none with opcion 0. A failed preparation is
    // recorded and gives null, so callers assert the pointer before using it.
    std::unique_ptr<ReporteDocumento> prepara(int folio, int opcion)
    {
        const auto consulta = printing::ConsultaImpresion(
            db(), QStringLiteral("A"), folio, QStringLiteral("HONORARIOS"), QStringLiteral("DETHONORARIOS"));
        auto r = printing::ui::PreparaNota(entorno(), consulta, QStringLiteral("A"), folio, opcion, 1);
        // EXPECT and not ASSERT, because the fatal macros return without a value and cannot be
        // used in a function that returns one.
        EXPECT_TRUE(r.ok()) << (r ? "" : r.error().text().toStdString());
        return r ? std::move(*r) : nullptr;
    }

    // The table name is pasted into the statement because a placeholder cannot stand for an
    // identifier; the folio is bound as a value.
    qint64 filas(const char *tabla, int folio)
    {
        return cuenta(
            QStringLiteral("SELECT COUNT(*) FROM %1 WHERE SERIE='A' AND FOLIO=?").arg(QLatin1String(tabla)),
            {folio});
    }
};

} // namespace

TELORINA_DB_TEST_SUITE(ArNotas33Test);

TEST_P(ArNotas33Test, aStampedNotePrintsToPdfWithItsTotalsSealsLegendAndQr)
{
    entorno().DetalleImpuestosPDF = 1;
    const pruebaimpresion::Recibo r = nota(301, 2);
    auto f = prepara(301, 1);
    ASSERT_TRUE(f);
    ASSERT_TRUE(f->Show().ok());
    const QString pdf = ruta() + QStringLiteral("A301.PDF");
    ASSERT_TRUE(QFile::exists(pdf));
    // The skip comes after the check that the PDF exists, so that much is verified even on a
    // machine without the tools.
    if (!herramientasPdf())
        GTEST_SKIP() << "poppler-utils or zbar-tools are not installed";
    const QString t = textoPdf(pdf);
    const char *const esperados[] = {
        "NOTA CREDITO",
        "6A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D",
        "MONTERREY, NUEVO LEON",
        "DEVOLUCION 1",
        "DEVOLUCION 2",
        "Impuestos por Partida",
        "Datos Aduanales",
        "03/05/2021",
        "11111111-2222-4333-8444-555555555555",
        "IMPORTE CON LETRA",
        "( ONCE MIL SEISCIENTOS PESOS 00/100 M.N.)",
        "SUBTOTAL:",
        "$10,000.00",
        "$11,600.00",
        "SELLO DIGITAL DEL EMISOR",
        "SELLOEMISORSELLOEMISOR",
        "SELLO DIGITAL DEL SAT",
        "SELLOSATSELLOSAT",
        "||1.1|6A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D|2024-01-15T10:31:00|SPR190613I52|",
        "ESTE DOCUMENTO ES UNA REPRESENTACION IMPRESA DE UN CFDI",
    };
    for (const char *e : esperados)
        EXPECT_TRUE(t.contains(QString::fromUtf8(e))) << e << "\n" << t.toStdString();
    EXPECT_FALSE(t.contains(QStringLiteral("VISTA PREVIA")));
    EXPECT_EQ(qrDelPdf(pdf), textoQr(r));
}

TEST_P(ArNotas33Test, lineTaxesAndCustomsDataFollowTheTaxDetailFlagAndTheirOwnRows)
{
    struct Caso {
        int detalle;
        int aduanales;
        int filasImpuestos;
        int filasAduanales;
        const char *why;
    };
    const Caso casos[] = {
        {0, 1, 0, 0, "no tax detail: neither taxes nor customs data"},
        {1, 0, 1, 0, "taxes of the first line only; customs data not asked for"},
        {1, 1, 1, 1, "the first line's taxes, the second line's customs data"},
    };
    int folio = 310;
    for (const Caso &c : casos) {
        nota(++folio, 2);
        entorno().DetalleImpuestosPDF = c.detalle;
        auto f = prepara(folio, 0);
        ASSERT_TRUE(f);
        // Overrides what the preparation left in the field, so it must stand between prepara() and
        // Show().
        f->DAduanales = c.aduanales;
        ASSERT_TRUE(f->Show().ok()) << c.why;
        const auto &doc = *f->reporte().document();
        EXPECT_EQ(elementos(doc, QStringLiteral("txtImporteImpuesto")).size(), c.filasImpuestos) << c.why;
        EXPECT_EQ(elementos(doc, QStringLiteral("txtNoPedimento")).size(), c.filasAduanales) << c.why;
        // Viewer kept open: no PDF.
        EXPECT_FALSE(QFile::exists(ruta() + QStringLiteral("A%1.PDF").arg(folio))) << c.why;
    }
}

TEST_P(ArNotas33Test, aLongNotePrintsTheLegendOnEveryPageAndItsFooterWholeOnTheLast)
{
    nota(320, 60);
    auto f = prepara(320, 0);
    ASSERT_TRUE(f);
    ASSERT_TRUE(f->Show().ok());
    const auto &doc = *f->reporte().document();
    // Three pages guarantee at least one that is neither first nor last, which the legend check
    // needs to mean anything.
    ASSERT_GE(doc.pages.size(), 3);
    EXPECT_EQ(elementos(doc, QStringLiteral("Label34")).size(), doc.pages.size());
    const auto &ultima = doc.pages.last().items;
    for (const char *n :
         {"Label28", "lblLetra", "Label18", "Field18", "Label20", "Field28", "Label30", "Field9"}) {
        // A count of one in the whole document plus a match on the last page shows that the footer
        // is neither repeated nor split across pages.
        EXPECT_EQ(elementos(doc, QString::fromLatin1(n)).size(), 1) << n;
        EXPECT_TRUE(std::any_of(ultima.begin(), ultima.end(), [n](const auto &i) {
            return i.name == QLatin1String(n);
        })) << n;
    }
}

TEST_P(ArNotas33Test, thePreviewPrintsUnderItsTitleAndRemovesTheNoteAllOrNothing)
{
    struct Caso {
        int tabla;
        bool borra;
        const char *why;
    };
    const Caso casos[] = {
        {1, true, "credit note: its own tables and every dependent row go"},
        {0, true, "no kind: only the dependent rows go"},
        {2, false, "charge note without its tables here: nothing goes"},
    };
    int folio = 330;
    for (const Caso &c : casos) {
        nota(++folio, 1, false);
        // The report is created directly and not through prepara(), so the query, series, folio,
        // folder and kind must all be assigned by hand before Show().
        auto creado = printing::ui::ArNotas33::crea(entorno(), QStringLiteral("preview"));
        ASSERT_TRUE(creado.ok());
        auto &f = **creado;
        f.setConsulta(printing::ConsultaImpresion(
            db(), QStringLiteral("A"), folio, QStringLiteral("HONORARIOS"), QStringLiteral("DETHONORARIOS")));
        f.sSerie = QStringLiteral("A");
        f.lFolio = folio;
        f.RUTA = ruta();
        f.Tabla = c.tabla;
        // The status is kept and not asserted, since the charge note case expects a failure and
        // its rows still have to be checked afterwards.
        const auto st = f.Show();
        EXPECT_EQ(st.ok(), c.borra) << c.why;
        // The title is expected even when the removal fails, so the page is rendered whether or
        // not the rows can go.
        EXPECT_EQ(pruebaimpresion::texto(*f.reporte().document(), "lblFactura"),
                  QStringLiteral("VISTA PREVIA"))
            << c.why;
        // In the failing case all three dependent counts must stay at 1; a single 0 would mean
        // that part of the removal was kept.
        EXPECT_EQ(filas("DATOSELECTRONICA", folio), c.borra ? 0 : 1) << c.why;
        EXPECT_EQ(filas("IMPUESTOS", folio), c.borra ? 0 : 1) << c.why;
        EXPECT_EQ(filas("COMP_RELACIONADOS", folio), c.borra ? 0 : 1) << c.why;
        EXPECT_EQ(filas("NOTASCRED", folio), c.tabla == 1 ? 0 : 1) << c.why;
        EXPECT_EQ(filas("DETNCRED", folio), c.tabla == 1 ? 0 : 1) << c.why;
        // The HONORARIOS row survives in each case, whatever the kind of note.
        EXPECT_EQ(filas("HONORARIOS", folio), 1) << c.why;
        EXPECT_FALSE(QFile::exists(ruta() + QStringLiteral("A%1.PDF").arg(folio))) << c.why;
    }
}
