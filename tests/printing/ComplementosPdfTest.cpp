/*
 * Checks that the complements stored in their own tables come out on the printed CFDI 4.0 receipt.
 * Each test stores a receipt with guarda and adds complement rows under series A and a folio. Some
 * tests then generate the PDF through pdf() and search its text, which needs pdftotext. The others
 * prepare the print, run Show and compare the places of the items in the report document, with no
 * external tool. All rows have to be stored before the print, as nothing added later can show in
 * it.
 */
#include "printing/BaseImpresion.h"
#include "printing/ui/ArFactura40.h"
#include "printing/ui/ImprimeFactura.h"

#include <QFile>

#include <algorithm>
#include <functional>

using printing::ui::ImprimeFactura;
using printing::ui::PreparaFactura;
using pruebaimpresion::Recibo;

namespace {

// The complements a CFDI 4.0 lease receipt carries, printed after its lines.
class ComplementosPdfTest : public pruebaimpresion::BaseImpresion {
public:
    // Stores two electoral rows with partida 2 ahead of partida 1. The test expects NLE before
    // JAL, so a print that followed the order of insertion would fail.
    void ine(int folio)
    {
        const struct {
            int partida;
            const char *entidad;
            const char *ambito;
            const char *id;
        } filas[] = {{2, "JAL", "Federal", "777"}, {1, "NLE", "Local", "555"}};
        for (const auto &f : filas)
            inserta("REGINE", {{"SERIE", QStringLiteral("A")},
                               {"FOLIO", folio},
                               {"PARTIDA", f.partida},
                               {"TIPOPROCESO", QStringLiteral("Precampaña")},
                               {"TIPOCOMITE", QString()},
                               {"CONTABILIDAD", QString()},
                               {"CLAVEENTIDAD", QString::fromLatin1(f.entidad)},
                               {"AMBITO", QString::fromLatin1(f.ambito)},
                               {"IDCONTABILIDAD", QString::fromLatin1(f.id)}});
    }

    // One row of construction data. The texts the test looks for, such as LIC-4471 and 66220,
    // appear nowhere else in the receipt. CENTRO would prove nothing, since it is also the
    // issuer's colony.
    void construccion(int folio)
    {
        inserta("REGSPCONSTRUCCION", {{"SERIE", QStringLiteral("A")},
                                      {"FOLIO", folio},
                                      {"VERSION", QStringLiteral("1.0")},
                                      {"NUMPERLICOAUT", QStringLiteral("LIC-4471")},
                                      {"IMBCALLE", QStringLiteral("AV. HIDALGO")},
                                      {"IMBNUMEXTERIOR", QStringLiteral("310")},
                                      {"IMBCOLONIA", QStringLiteral("CENTRO")},
                                      {"IMBMUNICIPIO", QStringLiteral("SAN PEDRO")},
                                      {"IMBESTADO", QStringLiteral("NUEVO LEON")},
                                      {"IMBCODIGOPOSTAL", QStringLiteral("66220")}});
    }

    // The reason for the transfer is a parameter because the tests that look for the owner's data
    // pass 05, while the one about version 2.0 passes 01. The owner's columns are filled in both
    // cases.
    void comercioExterior(int folio, const char *motivo)
    {
        inserta("COMERCIOEXTERIOR", {{"SERIE", QStringLiteral("A")},
                                     {"FOLIO", folio},
                                     {"VERSION", QStringLiteral("2.0")},
                                     {"MOTIVOTRASLADO", QString::fromLatin1(motivo)},
                                     {"CLAVEDEPEDIMENTO", QStringLiteral("A1")},
                                     {"INCOTERM", QStringLiteral("FOB")},
                                     {"PNUMREGIDTRIB", QStringLiteral("PROP-99812")},
                                     {"PRESIDENCIAFISCAL", QStringLiteral("USA")},
                                     {"DNOMBRE", QStringLiteral("ACME TRADING LLC")}});
        // The goods hang from the same series and folio. The amounts agree: 3 units at 100 make
        // 300 dollars.
        inserta("COMERCIOEXTERIORMERCANCIA", {{"SERIE", QStringLiteral("A")},
                                              {"FOLIO", folio},
                                              {"PARTIDA", 1},
                                              {"NOIDENTIFICACION", QStringLiteral("MERC-0042")},
                                              {"FRACCIONARANCELARIA", QStringLiteral("8471300100")},
                                              {"CANTIDADADUANA", QStringLiteral("3")},
                                              {"UNIDADADUANA", QStringLiteral("06")},
                                              {"VALORUNITARIOADUANA", QStringLiteral("100")},
                                              {"VALORDOLARES", QStringLiteral("300")}});
    }

    // Fills three tables: the deed, the property and the parties. Unlike the other complements
    // here, its test leaves the receipt's code empty, so the rows themselves are what make it
    // print.
    void notarios(int folio)
    {
        // The values show the print's formats: 2500000 is expected as $2,500,000.00 and March 5 as
        // 05/03/2024, day first. The co-ownership marks agree with the parties below: 1 for the
        // two sellers, 0 for the single buyer.
        inserta("NOTARIOSPUBLICOS", {{"SERIE", QStringLiteral("A")},
                                     {"FOLIO", folio},
                                     {"VERSION", QStringLiteral("1.0")},
                                     {"NUMINSTRUMENTONOTARIAL", 4512},
                                     {"FECHAINSTNOTARIAL", QDateTime(QDate(2024, 3, 5), QTime(0, 0))},
                                     {"MONTOOPERACION", QStringLiteral("2500000")},
                                     {"SUBTOTAL", QStringLiteral("10000")},
                                     {"IVA", QStringLiteral("1600")},
                                     {"CURP", QStringLiteral("GOMA700101HNLMRR01")},
                                     {"NUMNOTARIA", 62},
                                     {"ENTIDADFEDERATIVA", QStringLiteral("Nuevo León")},
                                     {"ADSCRIPCION", QStringLiteral("PRIMER DISTRITO")},
                                     {"COPROPIEDADENAJENANTE", QStringLiteral("1")},
                                     {"COPROPIEDADADQUIRIENTE", QStringLiteral("0")}});
        inserta("DESCINMUEBLES", {{"SERIE", QStringLiteral("A")},
                                  {"FOLIO", folio},
                                  {"PARTIDA", 1},
                                  {"TIPOINMUEBLE", QStringLiteral("Casa habitación")},
                                  {"CALLE", QStringLiteral("RIO MISSISSIPPI")},
                                  {"NOEXTERIOR", QStringLiteral("415")},
                                  {"MUNICIPIO", QStringLiteral("GARCIA")},
                                  {"ESTADO", QStringLiteral("Nuevo León")},
                                  {"PAIS", QStringLiteral("México")},
                                  {"CODIGOPOSTAL", QStringLiteral("66220")}});
        // Inserted in the reverse of the expected order, which is RAMON, PEDRO, LUCIA: sellers
        // before buyers, and by partida within them. The sellers' shares add up to 60 + 40 = 100,
        // and the buyer has 100.
        const struct {
            const char *quien;
            int partida;
            const char *nombre;
            const char *rfc;
            const char *porcentaje;
        } personas[] = {
            {"Adquiriente", 1, "LUCIA", "FAMA800101AB1", "100"},
            {"Enajenante", 2, "PEDRO", "PEPE700101CD2", "40"},
            {"Enajenante", 1, "RAMON", "RARA650101EF3", "60"},
        };
        for (const auto &p : personas)
            inserta("ENAJENANTESYADQUIRIENTES", {{"SERIE", QStringLiteral("A")},
                                                 {"FOLIO", folio},
                                                 {"PARTIDA", p.partida},
                                                 {"ENAJENANTEOADQUIRIENTE", QString::fromLatin1(p.quien)},
                                                 {"NOMBRE", QString::fromLatin1(p.nombre)},
                                                 {"APELLIDOPATERNO", QStringLiteral("GARZA")},
                                                 {"RFC", QString::fromLatin1(p.rfc)},
                                                 {"PORCENTAJE", QString::fromLatin1(p.porcentaje)}});
    }

protected:
    // The text of the PDF that a generate writes for the receipt, lines joined by blanks.
    QString pdf(const Recibo &r)
    {
        // Goes through the whole generate step, from the stored rows to the file. Failures here
        // are not fatal, so the function still returns a text, and the caller's searches then
        // report what is absent from it.
        const auto st = ImprimeFactura(entorno(), QStringLiteral("4.0"), r.serie, r.folio, {});
        EXPECT_TRUE(st.ok()) << (st ? "" : st.error().text().toStdString());
        // The file is named by series and folio in the output folder, for example A501.PDF. The
        // extension is in capitals, which counts on file systems that tell case apart.
        const QString archivo = ruta() + r.serie + QString::number(r.folio) + QStringLiteral(".PDF");
        EXPECT_TRUE(QFile::exists(archivo)) << archivo.toStdString();
        QString t = corre(herramienta("pdftotext"), {archivo, QStringLiteral("-")});
        return t.replace(QLatin1Char('\n'), QLatin1Char(' '));
    }
};

// Every complement's title: a receipt shows its own and no other.
const char *const kTitulos[] = {
    "COMPLEMENTO INE",
    "DATOS COMPLEMENTO SERVICIOS PARCIALES DE CONSTRUCCION",
    "DATOS COMPLEMENTO COMERCIO EXTERIOR",
    "DATOS COMPLEMENTO NOTARIOS PÚBLICOS",
};

// One complement to try: how to store it and what its print must hold. `filas` is a std::function
// so that it can take a method of the fixture directly, or a lambda when the method needs another
// argument.
struct Caso {
    // Names the case in the failure messages.
    const char *que;
    // The code stored in the receipt's header; empty for notaries.
    const char *complemento;
    std::function<void(ComplementosPdfTest &, int folio)> filas;
    const char *titulo;
    // Texts that have to appear somewhere, in any order.
    QStringList esperados;
    // Texts that print in this order (rows in their stored order).
    QStringList orden;
};

} // namespace

TELORINA_DB_TEST_SUITE(ComplementosPdfTest);

TEST_P(ComplementosPdfTest, eachComplementPrintsItsDataAfterTheLines)
{
    // Without the tool pdf() would return an empty text and all the searches would fail, so the
    // test is skipped before it stores anything.
    if (herramienta("pdftotext").isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    // Each case expects one title from kTitulos and texts that come from its own rows, not from
    // the default receipt.
    const Caso casos[] = {
        {"electoral",
         "INE",
         &ComplementosPdfTest::ine,
         kTitulos[0],
         {QStringLiteral("Precampaña"), QStringLiteral("ENTIDAD FEDERATIVA"), QStringLiteral("Local"),
          QStringLiteral("555"), QStringLiteral("Federal"), QStringLiteral("777")},
         {QStringLiteral("NLE"), QStringLiteral("JAL")}},
        {"construction services",
         "SPCONSTRUCCION",
         &ComplementosPdfTest::construccion,
         kTitulos[1],
         {QStringLiteral("LIC-4471"), QStringLiteral("AV. HIDALGO"), QStringLiteral("66220")},
         {}},
        {"foreign trade",
         "CExterior",
         [](ComplementosPdfTest &t, int folio) { t.comercioExterior(folio, "05"); },
         kTitulos[2],
         {QStringLiteral("FOB"), QStringLiteral("MERCANCIAS"), QStringLiteral("MERC-0042"),
          QStringLiteral("8471300100"), QStringLiteral("PROP-99812")},
         {}},
        {"notaries",
         "",
         &ComplementosPdfTest::notarios,
         kTitulos[3],
         {QStringLiteral("4512"), QStringLiteral("05/03/2024"), QStringLiteral("$2,500,000.00"),
          QStringLiteral("GOMA700101HNLMRR01"), QStringLiteral("PRIMER DISTRITO"),
          QStringLiteral("Casa habitación"), QStringLiteral("RIO MISSISSIPPI"), QStringLiteral("Enajenante"),
          QStringLiteral("Adquiriente"), QStringLiteral("FAMA800101AB1"), QStringLiteral("60.00")},
         {QStringLiteral("RAMON"), QStringLiteral("PEDRO"), QStringLiteral("LUCIA")}},
    };
    // Raised before use, so the four cases take folios 501 to 504. They share one database, and
    // separate folios keep the rows of one case out of the next one's receipt.
    int folio = 500;
    for (const Caso &c : casos) {
        Recibo r;
        r.folio = ++folio;
        r.complemento = QString::fromLatin1(c.complemento);
        // The header carries the complement's code, and the next call adds its rows under the same
        // folio. Both have to be there before pdf() prints.
        guarda(r);
        c.filas(*this, r.folio);
        const QString t = pdf(r);
        // The lines still print, and the totals after the complement.
        EXPECT_TRUE(t.contains(QStringLiteral("ARRENDAMIENTO DE LOCAL COMERCIAL"))) << c.que;
        // The stored total 11600 as the footer formats it.
        EXPECT_TRUE(t.contains(QStringLiteral("$11,600.00"))) << c.que;
        // Compares two truth values, so one check covers both sides: the case's own title must be
        // there and the other three must not.
        for (const char *titulo : kTitulos)
            EXPECT_EQ(t.contains(QString::fromUtf8(titulo)),
                      QString::fromUtf8(titulo) == QString::fromUtf8(c.titulo))
                << c.que << ": " << titulo;
        for (const QString &e : c.esperados)
            EXPECT_TRUE(t.contains(e)) << c.que << ": " << e.toStdString() << "\n" << t.toStdString();
        // Starting at -1 lets a text at position 0 pass, and makes a missing first one fail:
        // indexOf then gives -1, which is not greater than -1.
        qsizetype antes = -1;
        for (const QString &o : c.orden) {
            // Finds the first occurrence, so a text in `orden` must not also appear earlier on the
            // page for another reason.
            const qsizetype aqui = t.indexOf(o);
            EXPECT_GT(aqui, antes) << c.que << ": " << o.toStdString() << " out of order\n"
                                   << t.toStdString();
            antes = aqui;
        }
    }
}

TEST_P(ComplementosPdfTest, foreignTrade20PrintsNeitherOperationTypeNorSubdivision)
{
    if (herramienta("pdftotext").isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    // A row captured for 1.1 with operation type "A": a 4.0 receipt carries 2.0, which always has
    // the customs data and the goods and neither of those fields.
    Recibo r;
    // Stores the receipt and its foreign trade rows first, because the updates below change rows
    // that must already exist.
    r.folio = 630;
    r.complemento = QStringLiteral("CExterior");
    guarda(r);
    comercioExterior(r.folio, "01");
    // comercioExterior leaves these two columns out. They are filled here so that the checks at
    // the end show they are ignored, and not merely empty.
    ejecuta(
        QStringLiteral("UPDATE COMERCIOEXTERIOR SET TIPOOPERACION = 'A', SUBDIVISION = '1' WHERE FOLIO = ?"),
        {r.folio});
    // Replaces the 300 with an amount whose four decimals all count: rounding to two would print
    // 1,234.57 and fail the check.
    ejecuta(QStringLiteral("UPDATE COMERCIOEXTERIORMERCANCIA SET VALORDOLARES = 1234.5678 WHERE FOLIO = ?"),
            {r.folio});
    const QString t = pdf(r);
    EXPECT_TRUE(t.contains(QStringLiteral("1,234.5678"))) << "the dollars with the four decimals 2.0 takes";
    // These three show that the block did print with its customs data and goods. Without them, the
    // two absences that follow would also hold for a receipt with no complement at all.
    EXPECT_TRUE(t.contains(QStringLiteral("DATOS COMPLEMENTO COMERCIO EXTERIOR"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("CLAV. PEDIMENTO:"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("MERC-0042"))) << t.toStdString();
    EXPECT_FALSE(t.contains(QStringLiteral("T. OPERACION"))) << t.toStdString();
    EXPECT_FALSE(t.contains(QStringLiteral("SUBDIVISION"))) << t.toStdString();
}

TEST_P(ComplementosPdfTest, complementRowsOfAnotherCodeOrDocumentDoNotPrint)
{
    // An empty text would satisfy these checks, which all look for absence, so without the tool
    // the test would pass and prove nothing.
    if (herramienta("pdftotext").isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    // Electoral rows under a receipt whose code is not INE print nothing (its XML carries none);
    // nor do another folio's notaries rows.
    Recibo r;
    r.folio = 610;
    guarda(r);
    // These rows belong to the printed receipt by series and folio; its empty complement code is
    // what has to keep them out.
    ine(r.folio);
    // Notaries print without a code, as the first test shows, so here the folio is the one thing
    // that separates these rows from receipt 610.
    notarios(611);
    const QString t = pdf(r);
    for (const char *titulo : kTitulos)
        EXPECT_FALSE(t.contains(QString::fromUtf8(titulo))) << titulo;
    // Looks for a datum as well as the titles, in case the rows printed without their heading.
    EXPECT_FALSE(t.contains(QStringLiteral("GOMA700101HNLMRR01")));
}

TEST_P(ComplementosPdfTest, blocksStackUnderTheRelatedDocumentsWithoutOverlapping)
{
    // Foreign trade of a transfer with the owner's data, and notaries, on a receipt with related
    // documents: every block starts below the one before it.
    Recibo r;
    // The receipt carries two complements at once: foreign trade through its code and notaries
    // through their rows.
    r.folio = 620;
    r.relacionados = 1;
    r.complemento = QStringLiteral("CExterior");
    guarda(r);
    // The header's count and this row go together: one says that there are related documents, the
    // other supplies the UUID whose place is measured below.
    inserta("COMP_RELACIONADOS", {{"SERIE", QStringLiteral("A")},
                                  {"FOLIO", r.folio},
                                  {"TIPORELACION", QStringLiteral("04")},
                                  {"UUID", QStringLiteral("11111111-2222-3333-4444-555555555555")}});
    comercioExterior(r.folio, "05");
    notarios(r.folio);
    // Prepares the print without going through pdf(), because the test needs the items with their
    // places and not the text.
    auto f = PreparaFactura(entorno(), QStringLiteral("4.0"), r.serie, r.folio,
                            {.opcion = 0, .mantenAbierto = true});
    // Fatal, since the next line uses the prepared object. Show has to run before document() is
    // read, as it is the step that prints the items.
    ASSERT_TRUE(f.ok()) << f.error().text().toStdString();
    ASSERT_TRUE((*f)->Show().ok());
    const auto doc = (*f)->reporte().document();
    // Places as page and height on it, so that a block carried to the next page still counts
    // as below.
    const double kPagina = 1e6;
    // Looks for the control and its text together, because blocks share control names: Label101 is
    // the title of both complements and Label81 heads three sections. Returns the first match. An
    // item at height 100 on the second page gives 1 x 1000000 + 100 = 1000100. A missing item is
    // reported and gives -1, as ASSERT cannot be used in a lambda that returns a value.
    const auto arriba = [&](const char *control, const char *texto) -> double {
        for (int p = 0; p < doc->pages.size(); ++p)
            for (const auto &i : doc->pages.at(p).items)
                if (i.name == QLatin1String(control) && i.text == QString::fromUtf8(texto))
                    return p * kPagina + i.rect.top();
        ADD_FAILURE() << control << " \"" << texto << "\" did not print";
        return -1;
    };
    // Takes the lowest edge among all the items of that name, so with several related documents it
    // would be the end of the last one. Returns -1 when none printed, without reporting a failure.
    const auto abajo = [&](const char *control) -> double {
        double b = -1;
        for (int p = 0; p < doc->pages.size(); ++p)
            for (const auto &i : doc->pages.at(p).items)
                if (i.name == QLatin1String(control))
                    b = std::max(b, p * kPagina + i.rect.bottom());
        return b;
    };
    const double relacionados = abajo("fldUUID");
    const double ce = arriba("Label101", "DATOS COMPLEMENTO COMERCIO EXTERIOR");
    const double propietario = arriba("Label7", "Datos Propietario");
    const double mercancias = arriba("Label81", "MERCANCIAS");
    const double notario = arriba("Label101", "DATOS COMPLEMENTO NOTARIOS PÚBLICOS");
    const double inmuebles = arriba("Label81", "INMUEBLES");
    const double partes = arriba("Label81", "ENAJENANTES Y ADQUIRIENTES");
    // abajo gives -1 for a control that did not print, and any block would then pass as being
    // below it.
    EXPECT_GT(relacionados, 0);
    // Measured against the bottom of the related documents. The checks that follow compare the
    // tops of successive headings, in the order in which the blocks should stack.
    EXPECT_GT(ce, relacionados);
    EXPECT_GT(propietario, ce);
    EXPECT_GT(mercancias, propietario);
    EXPECT_GT(notario, mercancias);
    EXPECT_GT(inmuebles, notario);
    EXPECT_GT(partes, inmuebles);
    // The totals footer comes after all of them.
    EXPECT_GT(abajo("Field28"), partes);
}

TEST_P(ComplementosPdfTest, theEducationBlockGoesUnderTheRelatedDocumentsWhenBothPrint)
{
    // Tries the receipt with and without related documents, under folios 631 and 630 so that the
    // two passes do not mix their rows.
    for (const int relacionados : {1, 0}) {
        SCOPED_TRACE(relacionados);
        Recibo r;
        r.folio = 630 + relacionados;
        r.relacionados = relacionados;
        r.complemento = QStringLiteral("IEDU");
        guarda(r);
        // Inserted in both passes. The difference lies in the header's count: with 0 the block
        // must stay out even though its row exists.
        inserta("COMP_RELACIONADOS", {{"SERIE", QStringLiteral("A")},
                                      {"FOLIO", r.folio},
                                      {"TIPORELACION", QStringLiteral("04")},
                                      {"UUID", QStringLiteral("11111111-2222-3333-4444-555555555555")}});
        // The education data, joined to the receipt by series and folio; the IEDU code in the
        // header is its counterpart.
        inserta("REGIEDU", {{"SERIE", QStringLiteral("A")},
                            {"FOLIO", r.folio},
                            {"NOMBREALUMNO", QStringLiteral("ANA LOPEZ")},
                            {"CURP", QStringLiteral("LOPA000101MNLPRN09")}});
        auto f = PreparaFactura(entorno(), QStringLiteral("4.0"), r.serie, r.folio,
                                {.opcion = 0, .mantenAbierto = true});
        ASSERT_TRUE(f.ok()) << f.error().text().toStdString();
        ASSERT_TRUE((*f)->Show().ok());
        const auto doc = (*f)->reporte().document();
        const auto titulo = pruebaimpresion::elementos(*doc, QStringLiteral("Label101"));
        // One title means that the block printed once and that no other complement printed, since
        // they share this control. It is fatal because first() needs an item.
        ASSERT_EQ(titulo.size(), 1);
        EXPECT_EQ(titulo.first()->text, QStringLiteral("DATOS COMPLEMENTO IEDU"));
        const auto uuids = pruebaimpresion::elementos(*doc, QStringLiteral("fldUUID"));
        if (relacionados) {
            // Fatal, as last() may not be called on an empty list.
            ASSERT_FALSE(uuids.isEmpty());
            // Compares heights alone, without the page, so it relies on both blocks being on the
            // same page. Touching edges are allowed.
            EXPECT_GE(titulo.first()->rect.top(), uuids.last()->rect.bottom());
        } else {
            EXPECT_TRUE(uuids.isEmpty());
        }
    }
}
