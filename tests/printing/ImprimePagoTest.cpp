/*
 * Drives the payment and note launchers against a test database and checks which layout they pick,
 * what they put into its controls and which file they leave. Small layouts built from JSON are
 * plugged into the factory slots of the environment, so a launcher calls a factory, gets a report
 * that knows its own name and fills it from the rows the fixture inserted. Rows and factories must
 * be in place before the launcher runs. The tests then inspect the returned report directly, or
 * show it first when they need the printed elements.
 */
#include "printing/ui/ImprimePago.h"
#include "printing/BaseImpresion.h"
#include "printing/ui/ImprimeNota.h"
#include "printing/ui/ReporteDocumento.h"

#include <QFile>

#include <algorithm>

using printing::ui::EntornoImpresion;
using printing::ui::ReporteDocumento;

namespace {

// A stand-in of the payment and note layouts with the controls the launchers set: the issuer
// block, the promissory note, the optional items of the report footer and a detail with the
// payment's amount and key.
QByteArray disenoPrueba()
{
    QString controles;
    // Adds one JSON object to the list, with a comma before each object except the first, so the
    // result can go straight between the brackets of a JSON array. The two-string arg fills %1 and
    // %2, and the second arg fills the remaining %3.
    auto control = [&controles](const char *nombre, const char *tipo, int top) {
        if (!controles.isEmpty())
            controles += QLatin1Char(',');
        controles +=
            QStringLiteral(
                R"({"name": "%1", "kind": "%2", "left": 0, "top": %3, "width": 3000, "height": 180})")
                .arg(QLatin1String(nombre), QLatin1String(tipo))
                .arg(top);
    };
    for (const char *n : {"Label15", "Label16", "Label17", "Label39", "Label33", "lblFactura", "lblLetra"})
        control(n, "Label", 0);
    control("Image2", "Image", 0);
    control("txtExpedidoEn", "Field", 0);
    const QString encabezado = controles;
    // The header list is already copied, so the buffer is emptied here. Otherwise the footer would
    // repeat the header's controls.
    controles.clear();
    for (const char *n :
         {"ANIPAGA", "DIAPAGARE", "FECHAPAGA", "IMPPAGARE",  "LBLPPLAZO", "IMPAGARE", "LBLPORINT",
          "Label46", "Label49",   "Label42",   "Label43",    "Label44",   "Label45",  "Label47",
          "Label73", "Label72",   "Label48",   "Label50",    "Label52",   "Label53",  "Label54",
          "Label55", "Label56",   "Label57",   "Label58",    "Label59",   "Label60",  "Label61",
          "Label62", "Label51",   "Label63",   "LBLSERVICIO"})
        control(n, "Label", 5000);
    // The guarantee needs its own top: the tests expect 6930 to stay with a promissory note and to
    // become 5670 without one.
    control("LBLGARANTIA", "Label", 6930);
    for (const char *n : {"Shape4", "Shape5"})
        control(n, "Shape", 5000);
    for (const char *n : {"Line3", "Line4"})
        control(n, "Line", 5000);
    for (const char *n : {"IMGCUPON", "ImgPromocion"})
        control(n, "Image", 7470);
    const QString pie = controles;
    // The footer height of 11010 differs from every height the launcher sets in these tests, so
    // finding it afterwards proves that the stored height was left alone.
    return QStringLiteral(R"({"caption": "Prueba", "sections": [
        {"name": "ReportHeader", "kind": "ReportHeader", "height": 300, "controls": [%1]},
        {"name": "Detail", "kind": "Detail", "height": 200, "controls": [
          {"name": "txtMonto", "kind": "Field", "field": "MONTO", "left": 0, "top": 0, "width": 2000, "height": 180},
          {"name": "txtControl", "kind": "Field", "field": "CONTROL_RP", "left": 2000, "top": 0, "width": 2000, "height": 180}]},
        {"name": "ReportFooter", "kind": "ReportFooter", "height": 11010, "controls": [%2]}]})")
        .arg(encabezado, pie)
        .toUtf8();
}

// A report that remembers the name of the factory that made it, so a test can tell which layout
// the launcher chose even though all of them share one design.
class DisenoPrueba : public ReporteDocumento {
public:
    DisenoPrueba(EntornoImpresion &e, std::unique_ptr<platform::report::Report> r, QString nombre)
        : ReporteDocumento(e, std::move(r)), m_nombre(std::move(nombre))
    {
    }
    QString m_nombre;
};

// The returned function keeps the pointer, not a copy of the text, so nombre must outlive the
// factory. String literals do. The design is parsed anew on each call, so changes made to one
// report do not reach the next.
printing::ui::FabricaReporte fabrica(const char *nombre)
{
    return [nombre](EntornoImpresion &e) -> platform::Result<std::unique_ptr<ReporteDocumento>> {
        auto r = platform::report::Report::fromJson(disenoPrueba());
        if (!r)
            return r.error();
        // The stamp is present from the start. A null watermark after preparation therefore means
        // that the launcher removed it, and a remaining one that it kept it.
        QImage marca(4, 4, QImage::Format_RGB32);
        marca.fill(Qt::red);
        (*r)->watermark = marca; // the layouts' CANCELADA stamp
        return std::unique_ptr<ReporteDocumento>(
            new DisenoPrueba(e, std::move(*r), QString::fromLatin1(nombre)));
    };
}

// Only for reports made by fabrica: the static_cast is not checked at run time, and another
// subclass here would be undefined behaviour.
QString nombreDe(const ReporteDocumento &r)
{
    return static_cast<const DisenoPrueba &>(r).m_nombre;
}

class ImprimePagoTest : public pruebaimpresion::BaseImpresion {
protected:
    void SetUp() override
    {
        BaseImpresion::SetUp();
        // A skip in the base SetUp only returns to this method, so without this check the SQL
        // below would still run.
        if (IsSkipped())
            return;
        ejecuta(QStringLiteral("UPDATE VARSIS SET Denominacion='INMOBILIARIA DEL NORTE'"));
        // The folder for series P. The PDF of payment 12 is later looked for there as P12.PDF.
        inserta("CLAFIEL", {{"SERIE", QStringLiteral("P")}, {"RUTA", ruta()}});
        entorno().ArPago40 = fabrica("ArPago40");
        entorno().ArPago33 = fabrica("ArPago33");
        entorno().ArNotas33 = fabrica("ArNotas33");
    }

    // Stores a complete payment: header, one detail line, its electronic data, two received
    // amounts and as many related documents as asked for. Entries in extra add columns or replace
    // the defaults.
    void recibo(int folio, const testsupport::Columnas &extra = {}, int documentos = 0)
    {
        testsupport::Columnas valores = {{"SUCURSAL", QStringLiteral("1")},
                                         {"SERIE", QStringLiteral("P")},
                                         {"FOLIO", folio},
                                         {"TOTAL", QStringLiteral("0")},
                                         {"FECHA", QDateTime(QDate(2024, 3, 1), QTime(9, 0))},
                                         {"PLAZO", 10}};
        for (const auto &[columna, valor] : extra) {
            // Column names are compared by content, as equal literals may have different
            // addresses. The default is erased before the new value is appended, so a column
            // appears once in the INSERT: for payment 9, TOTAL goes from 0 to 500.
            auto igual = [c = columna](const auto &v) { return qstrcmp(v.first, c) == 0; };
            valores.erase(std::remove_if(valores.begin(), valores.end(), igual), valores.end());
            valores.append({columna, valor});
        }
        inserta("PAGOS", valores);
        inserta("DETPAGOS", {{"SERIE", QStringLiteral("P")}, {"FOLIO", folio}, {"PARTIDA", 1}});
        inserta("DATOSELECTRONICA",
                {{"SERIE", QStringLiteral("P")}, {"FOLIO", folio}, {"UUID", QStringLiteral("U")}});
        // Two rows, of 100 and 200, let a test tell a query that returns one received amount from
        // one that returns both.
        for (int k = 1; k <= 2; ++k)
            inserta("RECEPCION_PAGOS", {{"SERIE", QStringLiteral("P")},
                                        {"FOLIO", folio},
                                        {"CONTROL_RP", k},
                                        {"MONTO", QString::number(k * 100)}});
        for (int k = 1; k <= documentos; ++k)
            inserta("PAGOS_DETDR", {{"SERIE", QStringLiteral("P")}, {"FOLIO", folio}, {"PARTIDA", k}});
    }

    // Returns null after recording a failure, so callers must check the pointer before using it.
    // It uses EXPECT because the fatal ASSERT macros cannot be used in a function that returns a
    // value.
    std::unique_ptr<ReporteDocumento> prepara(int folio, const QString &version = QStringLiteral("4.0"),
                                              const printing::Consulta &consulta = {})
    {
        auto r = printing::ui::PreparaPago(entorno(), consulta, version, QStringLiteral("P"), folio,
                                           {.opcion = 0, .mantenAbierto = true});
        EXPECT_TRUE(r.ok()) << (r ? "" : r.error().text().toStdString());
        return r ? std::move(*r) : nullptr;
    }
};

} // namespace

TELORINA_DB_TEST_SUITE(ImprimePagoTest);

TEST_P(ImprimePagoTest, theCfdi40LayoutGetsOneRowOfItsOwnQuery)
{
    recibo(7, {}, 3);
    // The query passed in has neither MONTO nor CONTROL_RP, so the filled txtControl below cannot
    // come from it.
    auto r = prepara(7, QStringLiteral("4.0"), {QStringLiteral("SELECT 1"), {}});
    ASSERT_TRUE(r);
    EXPECT_EQ(nombreDe(*r), QStringLiteral("ArPago40"));
    // Counts the three PAGOS_DETDR rows, not the two received amounts.
    EXPECT_EQ(r->registros, 3);
    EXPECT_EQ(r->reporte().caption, QStringLiteral("P  7"));
    EXPECT_EQ(r->ctl("Label39").text, QStringLiteral("INMOBILIARIA DEL NORTE"));
    EXPECT_EQ(r->ctl("Label15").text, QStringLiteral("INMOBILIARIA DEL NORTE SA DE CV"));
    EXPECT_EQ(r->ctl("txtExpedidoEn").text, QStringLiteral("MONTERREY, NUEVO LEON"));
    EXPECT_TRUE(r->reporte().watermark.isNull()); // not cancelled
    EXPECT_EQ(r->sec("ReportFooter").height, 3570);
    EXPECT_FALSE(r->ctl("Label45").visible);
    ASSERT_TRUE(r->Show().ok());
    const auto doc = r->reporte().document();
    // Two amounts are stored for this payment, yet only one detail row is printed.
    EXPECT_EQ(pruebaimpresion::elementos(*doc, QStringLiteral("txtMonto")).size(), 1);
    EXPECT_FALSE(pruebaimpresion::texto(*doc, "txtControl").isEmpty());

    // The CFDI 3.3 layout takes the caller's query as it is.
    auto r33 = prepara(7, QString(),
                       {QStringLiteral("SELECT MONTO, CONTROL_RP FROM RECEPCION_PAGOS WHERE FOLIO=?"), {7}});
    ASSERT_TRUE(r33);
    // An empty version text selects the 3.3 layout.
    EXPECT_EQ(nombreDe(*r33), QStringLiteral("ArPago33"));
    ASSERT_TRUE(r33->Show().ok());
    // The query filters by folio alone, so both received amounts print, one detail row each.
    EXPECT_EQ(pruebaimpresion::elementos(*r33->reporte().document(), QStringLiteral("txtMonto")).size(), 2);
}

TEST_P(ImprimePagoTest, promissoryNoteAndItemsOfTheReportFooter)
{
    QImage cupon(8, 8, QImage::Format_RGB32);
    cupon.fill(Qt::yellow);
    // The payment row holds just the file name; the picture has to exist in the program's imagenes
    // folder before the report is prepared.
    ASSERT_TRUE(cupon.save(carpetaPrograma() + QStringLiteral("/imagenes/cupon.png")));
    recibo(8, {{"GARANTIA", QStringLiteral("Garantía de un año")}});
    auto r = prepara(8);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->ctl("LBLGARANTIA").top, 5670); // without a promissory note the guarantee moves up
    EXPECT_EQ(r->ctl("LBLGARANTIA").text, QStringLiteral("Garantía de un año"));
    EXPECT_EQ(r->sec("ReportFooter").height, 7500);
    EXPECT_EQ(r->mostrarimg, 1);

    recibo(9, {{"PAGARE", QStringLiteral("3/15")},
               {"GARANTIA", QStringLiteral("G")},
               {"CUPON", QStringLiteral("cupon.png")},
               {"TOTAL", QStringLiteral("500")}});
    r = prepara(9);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->ctl("LBLGARANTIA").top, 6930);
    // Note, guarantee and coupon together take the coupon's height, 8925, rather than the 7500 of
    // a guarantee alone.
    EXPECT_EQ(r->sec("ReportFooter").height, 8925);
    EXPECT_EQ(r->ctl("LBLPORINT").text, QStringLiteral("3%"));
    // The due date uses the PLAZO column, not the 15 in the note's text: 1 March plus 10 days is
    // 11 March.
    EXPECT_EQ(r->ctl("DIAPAGARE").text, QStringLiteral("11/03/2024"));
    EXPECT_EQ(r->ctl("IMPAGARE").text, QStringLiteral("$ 500.00"));
    EXPECT_FALSE(r->ctl("IMGCUPON").picture.isNull());

    // Two items without a promissory note keep the stored height.
    recibo(10, {{"GARANTIA", QStringLiteral("G")}, {"SERVICIO", QStringLiteral("S")}});
    r = prepara(10);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->sec("ReportFooter").height, 11010);

    recibo(11, {{"PROMOCION", QStringLiteral("no-existe.png")}});
    // Calls the launcher directly because prepara would record the expected error as a test
    // failure. A promotion whose picture does not exist stops the preparation.
    EXPECT_FALSE(printing::ui::PreparaPago(entorno(), {}, QStringLiteral("4.0"), QStringLiteral("P"), 11,
                                           {.opcion = 0, .mantenAbierto = true})
                     .ok());
}

TEST_P(ImprimePagoTest, generateWritesThePdfAndMissingLayoutsFail)
{
    recibo(12);
    const auto st =
        printing::ui::ImprimePago(entorno(), {}, QStringLiteral("4.0"), QStringLiteral("P"), 12, {});
    ASSERT_TRUE(st.ok()) << st.error().text().toStdString();
    EXPECT_TRUE(QFile::exists(ruta() + QStringLiteral("P12.PDF")));

    // The same payment has just been printed, so the empty factory slot is the only thing that can
    // make this call fail.
    entorno().ArPago40 = nullptr;
    EXPECT_FALSE(
        printing::ui::ImprimePago(entorno(), {}, QStringLiteral("4.0"), QStringLiteral("P"), 12, {}).ok());
}

TEST_P(ImprimePagoTest, notesReadTheirOwnTables)
{
    // This edition's schema has no note tables: the launcher fails without printing.
    EXPECT_FALSE(printing::ui::PreparaNota(entorno(), {}, QStringLiteral("N"), 1, 1, 1).ok());

    ejecuta(QStringLiteral("CREATE TABLE NOTASCARGO (SERIE VARCHAR(10), FOLIO INT, Cancelada INT, TOTAL "
                           "DECIMAL(18,2), Moneda VARCHAR(20), Comp_Relacionados INT)"));
    ejecuta(QStringLiteral("CREATE TABLE DETNCARGO (SERIE VARCHAR(10), FOLIO INT)"));
    inserta("CLAFIEL", {{"SERIE", QStringLiteral("N")}, {"RUTA", ruta()}});
    inserta("NOTASCARGO", {{"SERIE", QStringLiteral("N")},
                           {"FOLIO", 5},
                           {"Cancelada", 1},
                           {"TOTAL", QStringLiteral("100")},
                           {"Moneda", QStringLiteral(" mxn ")},
                           {"Comp_Relacionados", 1}});
    inserta("DETNCARGO", {{"SERIE", QStringLiteral("N")}, {"FOLIO", 5}});
    inserta("DETNCARGO", {{"SERIE", QStringLiteral("N")}, {"FOLIO", 5}});
    // The series is passed with blanks around it and still finds the rows stored under N, while
    // sSerie below keeps the text as it was given.
    auto r = printing::ui::PreparaNota(entorno(), {QStringLiteral("SELECT 1 AS MONTO"), {}},
                                       QStringLiteral(" N "), 5, 1, 2);
    ASSERT_TRUE(r.ok()) << r.error().text().toStdString();
    EXPECT_EQ((*r)->ctl("lblFactura").text, QStringLiteral("NOTA CARGO"));
    // The note's currency is stored as " mxn " and still gives PESOS, so blanks and case do not
    // matter here.
    EXPECT_EQ((*r)->ctl("lblLetra").text, QStringLiteral("( CIEN PESOS 00/100 M.N.)"));
    EXPECT_EQ((*r)->registros, 2);
    EXPECT_EQ((*r)->DRelacionados, 1);
    EXPECT_EQ((*r)->sSerie, QStringLiteral(" N "));
    EXPECT_FALSE((*r)->reporte().watermark.isNull()); // a cancelled note keeps the stamp
    EXPECT_EQ((*r)->ctl("txtExpedidoEn").text, QStringLiteral("MONTERREY, NUEVO LEON"));
    // The tables and the note exist by now, so this failure is not the missing-table one from the
    // start of the test.
    EXPECT_FALSE(printing::ui::PreparaNota(entorno(), {}, QStringLiteral("N"), 5, 1, 4).ok());
}
