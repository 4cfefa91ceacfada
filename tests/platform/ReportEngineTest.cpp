/*
 * Runs small JSON layouts through the report engine and checks the resulting pages, pictures and
 * exported files. A layout becomes a Report, its data source supplies the rows, section handlers
 * fill controls while run() paginates, and document() gives the pages with their positioned items.
 * Positions are in twips, 1440 to the inch, measured from the top left corner of the paper. The
 * larger tests share the payments list, whose row counts and heights are chosen to fill exactly
 * known pages, so changing a height or a row there moves the expected values in several tests.
 */
#include "platform/report/Export.h"
#include "platform/report/Render.h"
#include "platform/report/Report.h"
#include "platform/text/Cp1252.h"
#include "platform/workbook/Workbook.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using platform::report::DataSet;
using platform::report::Page;
using platform::report::PageItem;
using platform::report::Report;

namespace {

// A list of payments grouped by customer. Page body: 15840 - 720 - 720 - 400 (page footer) =
// 14000 twips; the report and page headers take 2000 on the first page, the page header 1000 on
// the others. Every detail is 1000 high unless its parts sub-report needs more than the 500 of
// its placeholder.
const char *const kLista = R"({
  "name": "Lista", "caption": "Lista de prueba",
  "page": {"paperWidth": 12240, "paperHeight": 15840, "marginLeft": 720, "marginRight": 720,
           "marginTop": 720, "marginBottom": 720, "printWidth": 10800},
  "sections": [
    {"name": "Encabezado", "kind": "ReportHeader", "height": 1000, "controls": [
      {"name": "lblTitulo", "kind": "Label", "left": 0, "top": 0, "width": 10800, "height": 400,
       "text": "LISTA DE PRUEBA", "style": "14 b C"},
      {"name": "Linea", "kind": "Line", "x1": 0, "y1": 900, "x2": 10800, "y2": 900, "weight": 3}]},
    {"name": "EncabezadoPagina", "kind": "PageHeader", "height": 1000, "controls": [
      {"name": "lblBanda", "kind": "Label", "left": 0, "top": 0, "width": 10800, "height": 300,
       "text": "NUMERO", "style": "8 b inv"}]},
    {"name": "EncCliente", "kind": "GroupHeader", "height": 1000, "groupField": "CLIENTE",
     "footer": "PieCliente", "controls": [
      {"name": "txtCliente", "kind": "Field", "field": "CLIENTE", "left": 0, "top": 0, "width": 5000,
       "height": 300, "style": "9 b"}]},
    {"name": "Detalle", "kind": "Detail", "height": 1000, "controls": [
      {"name": "txtNumero", "kind": "Field", "field": "numero", "left": 0, "top": 0, "width": 3000, "height": 300},
      {"name": "txtImporte", "kind": "Field", "field": "IMPORTE", "mask": "$#,##0.00", "left": 3000, "top": 0,
       "width": 2000, "height": 300, "style": "R"},
      {"name": "subPartes", "kind": "SubReport", "left": 500, "top": 500, "width": 6000, "height": 500}]},
    {"name": "PieCliente", "kind": "GroupFooter", "height": 1000, "controls": [
      {"name": "txtTotalCliente", "kind": "Field", "left": 0, "top": 0, "width": 6000, "height": 300}]},
    {"name": "PiePagina", "kind": "PageFooter", "height": 400, "controls": [
      {"name": "lblPagina", "kind": "Label", "text": "Página", "left": 7000, "top": 0, "width": 800, "height": 300},
      {"name": "txtPagina", "kind": "Field", "summary": "pageNumber", "left": 7800, "top": 0, "width": 400,
       "height": 300, "style": "R"},
      {"name": "lblDe", "kind": "Label", "text": "de", "left": 8300, "top": 0, "width": 300, "height": 300},
      {"name": "txtPaginas", "kind": "Field", "summary": "pageCount", "left": 8600, "top": 0, "width": 400,
       "height": 300}]},
    {"name": "Pie", "kind": "ReportFooter", "height": 500, "controls": [
      {"name": "lblFin", "kind": "Label", "text": "FIN DEL REPORTE", "left": 0, "top": 0, "width": 5000,
       "height": 300}]}
  ]})";

// The parts of one payment: a title printed once above its rows.
const char *const kPartes = R"({
  "name": "Partes",
  "sections": [
    {"name": "Titulo", "kind": "GroupHeader", "height": 250, "controls": [
      {"name": "lblPartes", "kind": "Label", "text": "Partes:", "left": 0, "top": 0, "width": 2000, "height": 250,
       "style": "7 b"}]},
    {"name": "DetallePartes", "kind": "Detail", "height": 250, "controls": [
      {"name": "txtParte", "kind": "Field", "field": "PARTE", "left": 0, "top": 0, "width": 4000, "height": 250,
       "style": "7"}]},
    {"name": "CierrePartes", "kind": "GroupFooter", "height": 0}
  ]})";

// Returns null after recording a failure when the layout does not load, so a test that builds its
// own report asserts the pointer before using it.
std::unique_ptr<Report> layout(const char *json)
{
    auto r = Report::fromJson(QByteArray(json), QStringLiteral("prueba"));
    EXPECT_TRUE(r.ok()) << (r ? "" : r.error().text().toStdString());
    return r ? std::move(*r) : nullptr;
}

// Customer A has five payments (A3 with three parts), customer B fifteen (one part each).
DataSet pagos()
{
    // The column is NUMERO while the layout binds the field "numero", so the list also shows that
    // field names ignore letter case.
    DataSet d({QStringLiteral("CLIENTE"), QStringLiteral("NUMERO"), QStringLiteral("IMPORTE")}, {});
    // Amounts are 1000.5, 2000.5 and so on up to 5000.5, which add up to 15002.5. Those of
    // customer B, 1 to 15, add up to 120.
    for (int i = 1; i <= 5; ++i)
        d.append({QStringLiteral("A"), QStringLiteral("A%1").arg(i), QStringLiteral("%1.5").arg(i * 1000)});
    for (int i = 1; i <= 15; ++i)
        d.append({QStringLiteral("B"), QStringLiteral("B%1").arg(i), QString::number(i)});
    return d;
}

// The payments report wired to its parts sub-report, with a log of the events in the order they
// fire. The handlers capture this, so the object has to stay where it was built. It owns both
// reports, and the list only borrows a pointer to the parts.
struct ListaReport {
    std::unique_ptr<Report> report = layout(kLista);
    std::unique_ptr<Report> partes = layout(kPartes);
    QStringList eventos;
    // Running total of the current group: the detail handler adds to it, and the group footer
    // prints it and sets it back to zero.
    platform::Decimal total;

    ListaReport()
    {
        // The source builds its rows anew each time it is called, so a second run sees the same
        // data.
        report->setDataSource([] { return platform::Result<DataSet>(pagos()); });
        // Adding to the total here works because the engine raises this event once per row, even
        // for a row that turns out not to fit and moves to the next page. B4 is such a row, and
        // the total of B still comes to 120.
        report->section(QStringLiteral("Detalle"))->onFormat = [this] {
            const QString numero = report->fields().text(QStringLiteral("NUMERO"));
            eventos << numero;
            total += report->fields().decimal(QStringLiteral("IMPORTE"));
            const int n = numero == QLatin1String("A3") ? 3 : 1;
            // The number and the count are captured by value because the engine calls this source
            // after the handler has returned, when its local variables are gone. One parts report
            // serves all the payments, so its source is replaced for each row.
            partes->setDataSource([numero, n] {
                DataSet d({QStringLiteral("PARTE")}, {});
                for (int k = 1; k <= n; ++k)
                    d.append({QStringLiteral("Parte %1-%2").arg(numero).arg(k)});
                return platform::Result<DataSet>(d);
            });
            // The sub-report is attached during the event, before the detail is measured, so that
            // its height can make the band grow.
            report->control(QStringLiteral("subPartes"))->subReport = partes.get();
        };
        // By the time a group header is formatted, the fields already show the first row of the
        // new group.
        report->section(QStringLiteral("EncCliente"))->onFormat = [this] {
            eventos << QStringLiteral("encabezado ") + report->fields().text(QStringLiteral("CLIENTE"));
        };
        report->section(QStringLiteral("PieCliente"))->onFormat = [this] {
            // The footer is bound to the last row of its group.
            const QString cliente = report->fields().text(QStringLiteral("CLIENTE"));
            eventos << QStringLiteral("pie ") + cliente;
            report->control(QStringLiteral("txtTotalCliente"))->text =
                QStringLiteral("Total ") + cliente + QStringLiteral(": ") +
                total.format(QStringLiteral("$#,##0.00"));
            // Without this reset the total of B would include that of A and print $15,122.50.
            total = platform::Decimal(0);
        };
        // The page number is already in the control when the footer event fires, so the log can
        // tell the pages apart.
        report->section(QStringLiteral("PiePagina"))->onFormat = [this] {
            eventos << QStringLiteral("pagina ") + report->control(QStringLiteral("txtPagina"))->text;
        };
    }
};

QStringList sl(std::initializer_list<const char *> l)
{
    QStringList out;
    for (const char *s : l)
        out << QString::fromUtf8(s);
    return out;
}

// Finds the first item with that name, and with that text when one is given. An empty text matches
// whatever the item holds, so this cannot search for an empty item. The pointer leads into the
// page and is valid as long as the page's document lives.
const PageItem *item(const Page &p, const QString &name, const QString &text = {})
{
    for (const PageItem &i : p.items)
        if (i.name == name && (text.isEmpty() || i.text == text))
            return &i;
    return nullptr;
}

// Keeps the order of the items on the page, which lets tests compare rows by position.
QStringList namedTexts(const Page &p, const QString &name)
{
    QStringList out;
    for (const PageItem &i : p.items)
        if (i.name == name)
            out << i.text;
    return out;
}

// Gives an empty string when the program is not on the PATH, which the PDF test uses to skip
// itself.
QString tool(const char *name)
{
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

// Returns what the program wrote to standard output, waiting at most 30 seconds. A program that
// cannot start gives an empty text, and the exit code is not looked at, so the caller's check on
// the text is what reports a failure.
QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

// Page 1 has 12000 twips left after its headers. Group A takes 7500: header 1000, five details
// with 500 extra for A3, and footer 1000. The header of B and three rows take 4000 more, so 500
// remain and B4 moves on. Page 2 offers 13000, filled exactly by twelve rows and the footer of B.
// The report footer therefore lands alone on page 3.
TEST(ReportEngine, groupsAndSubReportsPaginate)
{
    ListaReport l;
    ASSERT_TRUE(l.report && l.partes);
    ASSERT_TRUE(l.report->run().ok());
    const auto doc = l.report->document();
    ASSERT_TRUE(doc);
    // Fatal, because the checks below index the three pages directly.
    ASSERT_EQ(doc->pages.size(), 3);

    // Page 1: A1..A5 (A3 grows by the two extra parts), the total of A, B's header and B1..B3.
    QStringList primera = namedTexts(doc->pages[0], QStringLiteral("txtNumero"));
    EXPECT_EQ(primera, sl({"A1", "A2", "A3", "A4", "A5", "B1", "B2", "B3"}));
    EXPECT_EQ(namedTexts(doc->pages[1], QStringLiteral("txtNumero")).size(), 12);
    EXPECT_EQ(namedTexts(doc->pages[1], QStringLiteral("txtNumero")).first(), QStringLiteral("B4"));
    EXPECT_TRUE(namedTexts(doc->pages[2], QStringLiteral("txtNumero")).isEmpty());
    EXPECT_TRUE(item(doc->pages[2], QStringLiteral("lblFin")));
    EXPECT_TRUE(item(doc->pages[0], QStringLiteral("lblTitulo")));
    EXPECT_FALSE(item(doc->pages[1], QStringLiteral("lblTitulo")));

    // The report header comes before the page header on page 1; the page header heads the others.
    EXPECT_LT(item(doc->pages[0], QStringLiteral("lblTitulo"))->rect.top(),
              item(doc->pages[0], QStringLiteral("lblBanda"))->rect.top());
    // With no report header above it, the page header of page 2 starts right at the top margin.
    EXPECT_DOUBLE_EQ(item(doc->pages[1], QStringLiteral("lblBanda"))->rect.top(), 720);

    // Group footers carry the totals of their group, bound to its last row.
    EXPECT_TRUE(
        item(doc->pages[0], QStringLiteral("txtTotalCliente"), QStringLiteral("Total A: $15,002.50")));
    EXPECT_TRUE(item(doc->pages[1], QStringLiteral("txtTotalCliente"), QStringLiteral("Total B: $120.00")));

    // The parts of A3 print under it, and the payment after it moves down by what they added.
    const Page &p1 = doc->pages[0];
    // A1 and A2 print one part each, so the three parts of A3 begin at index 2.
    EXPECT_EQ(namedTexts(p1, QStringLiteral("txtParte")).mid(2, 3),
              sl({"Parte A3-1", "Parte A3-2", "Parte A3-3"}));
    const double a3 = item(p1, QStringLiteral("txtNumero"), QStringLiteral("A3"))->rect.top();
    const double a4 = item(p1, QStringLiteral("txtNumero"), QStringLiteral("A4"))->rect.top();
    // The sub-report of A3 needs 250 for its title and 3 x 250 for its rows, 1000 in all. Its
    // placeholder has 500, so the detail grows from 1000 to 1500. The other payments need 250 +
    // 250 and fit as they are.
    EXPECT_DOUBLE_EQ(a4 - a3, 1500);
    // The mask gives the thousands separator and two decimals, 3000.5 becoming $3,000.50, and the
    // style letter R sets the alignment.
    EXPECT_EQ(item(p1, QStringLiteral("txtImporte"), QStringLiteral("$3,000.50"))->align, Qt::AlignRight);

    // Event order: headers before their rows, footers after, a page footer at the end of each page.
    const QStringList esperado = sl({"encabezado A", "A1", "A2", "A3", "A4", "A5", "pie A", "encabezado B",
                                     "B1", "B2", "B3", "B4", "pagina 1"});
    // B4 is logged before "pagina 1" although it prints on page 2: the engine formats a detail to
    // learn its height, finds that it does not fit, and then closes the page.
    EXPECT_EQ(l.eventos.mid(0, esperado.size()), esperado);
    EXPECT_TRUE(l.eventos.contains(QStringLiteral("pagina 3")));

    // Page N of M on every page, and nothing of the body reaches into the page footer.
    for (int i = 0; i < doc->pages.size(); ++i) {
        EXPECT_EQ(item(doc->pages[i], QStringLiteral("txtPagina"))->text, QString::number(i + 1));
        // The total can be known only once the last page is laid out, so the engine has to fill it
        // into the earlier pages afterwards.
        EXPECT_EQ(item(doc->pages[i], QStringLiteral("txtPaginas"))->text, QStringLiteral("3"));
        for (const PageItem &it : doc->pages[i].items) {
            // The page footer's own controls lie below this limit by design. Its labels share the
            // lbl prefix with those of the body, so labels are left out altogether; the prefix
            // txtPagina covers txtPaginas too.
            if (!it.name.startsWith(QLatin1String("txtPagina")) &&
                !it.name.startsWith(QLatin1String("lbl"))) {
                EXPECT_LE(it.rect.bottom(), 15840 - 720 - 400 + 0.5) << it.name.toStdString();
            }
        }
    }

    // A second run starts afresh.
    l.eventos.clear();
    // Only the log is cleared by hand: the footer of B has already left the total at zero.
    ASSERT_TRUE(l.report->run().ok());
    EXPECT_EQ(l.report->document()->pages.size(), 3);
    EXPECT_EQ(l.eventos.first(), QStringLiteral("encabezado A"));
}

TEST(ReportEngine, pdfTextAndPageCount)
{
    // The tools come from outside the program, so a machine without them skips the test instead of
    // failing it.
    if (tool("pdftotext").isEmpty() || tool("pdfinfo").isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    ListaReport l;
    ASSERT_TRUE(l.report->run().ok());
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("lista.pdf"));
    ASSERT_TRUE(writePdf(*l.report->document(), pdf).ok());
    // The word boundary keeps a count such as 30 from passing as 3.
    EXPECT_TRUE(run(tool("pdfinfo"), {pdf}).contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\b"))));
    // The caption of the layout reaches the PDF's metadata, which pdfinfo prints.
    EXPECT_TRUE(run(tool("pdfinfo"), {pdf}).contains(QStringLiteral("Lista de prueba")));
    // The options limit the output to page 2, and -layout keeps texts of the same height on one
    // line. Without that, the four separate controls of "Página 2 de 3" might not come out
    // together.
    const QString page2 =
        run(tool("pdftotext"), {QStringLiteral("-f"), QStringLiteral("2"), QStringLiteral("-l"),
                                QStringLiteral("2"), QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(page2.contains(QRegularExpression(QStringLiteral("Página\\s+2\\s+de\\s+3"))))
        << page2.toStdString();
    EXPECT_TRUE(page2.contains(QStringLiteral("Total B: $120.00")));
    EXPECT_TRUE(page2.contains(QStringLiteral("B15")));
    const QString all = run(tool("pdftotext"), {pdf, QStringLiteral("-")});
    EXPECT_TRUE(all.contains(QStringLiteral("LISTA DE PRUEBA")));
    EXPECT_TRUE(all.contains(QStringLiteral("Parte A3-3")));
    EXPECT_TRUE(all.contains(QStringLiteral("FIN DEL REPORTE")));

    platform::report::Document vacio;
    // A document without pages is refused, and no empty file may be left behind.
    EXPECT_FALSE(writePdf(vacio, dir.filePath(QStringLiteral("vacio.pdf"))).ok());
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("vacio.pdf"))));
}

// Growing, shrinking and clipping of one detail band, table of cases.
TEST(ReportEngine, textGrowsShrinksAndClips)
{
    // The two note fields have the same text and box, but only txtNota may grow and shrink, so
    // txtFija serves as the reference. The field txtFuera starts at 1000, exactly where the band
    // ends.
    const char *json = R"({
      "page": {"paperWidth": 12240, "paperHeight": 15840, "marginLeft": 0, "marginRight": 0,
               "marginTop": 0, "marginBottom": 0},
      "sections": [{"name": "Detalle", "kind": "Detail", "height": 1000, "controls": [
        {"name": "txtNota", "kind": "Field", "field": "NOTA", "left": 0, "top": 0, "width": 1500, "height": 300,
         "canGrow": true, "canShrink": true, "style": "10"},
        {"name": "txtFija", "kind": "Field", "field": "NOTA", "left": 5000, "top": 0, "width": 1500, "height": 300,
         "style": "10"},
        {"name": "txtDebajo", "kind": "Field", "text": "debajo", "left": 3000, "top": 400, "width": 1000,
         "height": 300},
        {"name": "marco", "kind": "Shape", "left": 0, "top": 0, "width": 4500, "height": 900},
        {"name": "txtFuera", "kind": "Field", "text": "fuera", "left": 0, "top": 1000, "width": 1000,
         "height": 300}]}]})";
    struct Caso {
        const char *nota;
        bool crece;
        bool encoge;
        const char *por;
    };
    const Caso casos[] = {
        {"Uno", false, true, "a short text needs less than its box"},
        {"Una nota larga que ocupa varias líneas dentro de su caja angosta", true, false,
         "a long text wraps"},
    };
    for (const Caso &c : casos) {
        auto r = layout(json);
        ASSERT_TRUE(r);
        // Capturing the case by reference is enough because the source runs inside run(), within
        // the same turn of the loop.
        r->setDataSource([&c] {
            return platform::Result<DataSet>(
                DataSet({QStringLiteral("NOTA")}, {{QString::fromUtf8(c.nota)}}));
        });
        ASSERT_TRUE(r->run().ok());
        const Page &p = r->document()->pages.at(0);
        const PageItem *nota = item(p, QStringLiteral("txtNota"));
        const PageItem *fija = item(p, QStringLiteral("txtFija"));
        const PageItem *debajo = item(p, QStringLiteral("txtDebajo"));
        const PageItem *marco = item(p, QStringLiteral("marco"));
        ASSERT_TRUE(nota && fija && debajo && marco) << c.por;
        EXPECT_EQ(nota->rect.height() > 300, c.crece) << c.por;
        EXPECT_EQ(nota->rect.height() < 300, c.encoge) << c.por;
        // Without canGrow and canShrink the box keeps its height whatever the text needs.
        EXPECT_DOUBLE_EQ(fija->rect.height(), 300) << c.por;
        // The fixed box still wraps its text into as many lines as the growing one; only its
        // height is held, and what exceeds it is clipped.
        EXPECT_EQ(fija->lines.size(), nota->lines.size()) << c.por;
        // What lies below the note moves with it; the frame around them keeps them inside.
        EXPECT_DOUBLE_EQ(debajo->rect.top(), 400 + nota->rect.height() - 300) << c.por;
        // For example, a note that grows from 300 to 700 pushes the field below it from 400 to
        // 800, so its bottom lies at 1100. The frame ended at 900 and must stretch to keep it
        // inside.
        EXPECT_GE(marco->rect.bottom(), debajo->rect.bottom()) << c.por;
        // A control that starts at or below the designed height of the band is not printed, in the
        // long case as in the short one.
        EXPECT_FALSE(item(p, QStringLiteral("txtFuera"))) << c.por;
        if (c.crece) {
            EXPECT_GT(nota->lines.size(), 2) << c.por;
        }
    }
}

TEST(ReportEngine, hiddenSectionsPageBreaksAndEmptyData)
{
    const char *json = R"({
      "page": {"paperWidth": 12240, "paperHeight": 15840, "marginLeft": 0, "marginRight": 0,
               "marginTop": 0, "marginBottom": 0},
      "sections": [
        {"name": "Oculta", "kind": "ReportHeader", "height": 2000, "visible": false, "controls": [
          {"name": "lblOculta", "kind": "Label", "text": "oculta", "left": 0, "top": 0, "width": 1000, "height": 300}]},
        {"name": "Detalle", "kind": "Detail", "height": 1000, "controls": [
          {"name": "txtAntes", "kind": "Field", "field": "N", "left": 0, "top": 0, "width": 1000, "height": 300},
          {"name": "salto", "kind": "PageBreak", "left": 0, "top": 400, "width": 100, "height": 50},
          {"name": "txtDespues", "kind": "Field", "field": "N", "left": 0, "top": 500, "width": 1000, "height": 300}]},
        {"name": "Pie", "kind": "ReportFooter", "height": 300, "controls": [
          {"name": "lblPie", "kind": "Label", "text": "pie", "left": 0, "top": 0, "width": 1000, "height": 300}]}]})";
    auto r = layout(json);
    ASSERT_TRUE(r);
    r->setDataSource([] {
        return platform::Result<DataSet>(
            DataSet({QStringLiteral("N")}, {{QStringLiteral("1")}, {QStringLiteral("2")}}));
    });
    ASSERT_TRUE(r->run().ok());
    // The layout leaves the page break without an "enabled" entry and it has no effect yet, so
    // both details and the footer fit on one page.
    EXPECT_EQ(r->document()->pages.size(), 1);
    // The hidden header would have pushed this field down to 2000; at 0 it shows that an invisible
    // section takes no room.
    EXPECT_DOUBLE_EQ(item(r->document()->pages[0], QStringLiteral("txtAntes"))->rect.top(), 0);

    // An enabled page break sends the rest of its section to a new page; a section that hides
    // itself in its event takes no room.
    r->control(QStringLiteral("salto"))->enabled = true;
    // The event comes before the section is placed, so a handler can still withdraw its own
    // section.
    r->section(QStringLiteral("Pie"))->onFormat = [&r] {
        r->section(QStringLiteral("Pie"))->visible = false;
    };
    ASSERT_TRUE(r->run().ok());
    const auto &pages = r->document()->pages;
    // Each of the two rows breaks once, which makes three pages. Page 2 holds the end of row 1
    // followed by the start of row 2.
    ASSERT_EQ(pages.size(), 3);
    EXPECT_TRUE(item(pages[0], QStringLiteral("txtAntes"), QStringLiteral("1")));
    // The break is at 400 and the field at 500, so it keeps its distance of 100 from the break on
    // the new page.
    EXPECT_DOUBLE_EQ(item(pages[1], QStringLiteral("txtDespues"), QStringLiteral("1"))->rect.top(), 100);
    EXPECT_TRUE(item(pages[1], QStringLiteral("txtAntes"), QStringLiteral("2")));
    EXPECT_FALSE(item(pages[2], QStringLiteral("lblPie")));

    // No rows: the report and page sections still print, the detail never.
    r->setDataSource([] { return platform::Result<DataSet>(DataSet()); });
    // Visibility set by a handler outlasts the run. The handler has to go and the flag has to be
    // restored, or the footer would stay hidden in the next run as well.
    r->section(QStringLiteral("Pie"))->onFormat = nullptr;
    r->section(QStringLiteral("Pie"))->visible = true;
    ASSERT_TRUE(r->run().ok());
    ASSERT_EQ(r->document()->pages.size(), 1);
    EXPECT_TRUE(item(r->document()->pages[0], QStringLiteral("lblPie")));
    EXPECT_FALSE(item(r->document()->pages[0], QStringLiteral("txtAntes")));

    // A failing data source fails the run.
    r->setDataSource([] {
        // The source reports its failure as a Result holding an Error, and run() must pass that on
        // rather than print a report without rows.
        return platform::Result<DataSet>(
            platform::Error{platform::ErrorKind::Database, {}, QStringLiteral("sin datos"), {}});
    });
    EXPECT_FALSE(r->run().ok());
}

TEST(ReportEngine, picturesOfPages)
{
    ListaReport l;
    QImage marca(40, 20, QImage::Format_RGB32);
    marca.fill(QColor(255, 0, 0));
    // The watermark is set on the report before run(), and the resulting document carries it to
    // the renderer.
    l.report->watermark = marca;
    ASSERT_TRUE(l.report->run().ok());
    const auto doc = l.report->document();
    const double dpi = 144;
    // Pixels per twip, 0.1 at 144 dpi, so the page of 12240 x 15840 twips becomes 1224 x 1584
    // pixels.
    const double s = dpi / 1440;
    const QImage img = renderPage(*doc, 0, dpi);
    ASSERT_EQ(img.width(), int(12240 * s));
    ASSERT_EQ(img.height(), int(15840 * s));
    // Takes a position in twips, as the items give it, and reads the colour of the matching pixel.
    auto at = [&](double x, double y) { return QColor(img.pixel(int(x * s), int(y * s))); };
    // The page header band (inv: white on grey 128), right of its caption.
    const PageItem *banda = item(doc->pages[0], QStringLiteral("lblBanda"));
    // The sample lies 200 twips inside the right end of the band, far from the short caption at
    // its left.
    EXPECT_EQ(at(banda->rect.right() - 200, banda->rect.center().y()), QColor(128, 128, 128));
    // The heavy line under the title.
    const double lineaY = 720 + 900;
    // The line is at 900 within the report header, which starts at the top margin of 720. The
    // limit of 60 leaves room for smoothed edges instead of asking for pure black.
    EXPECT_LT(at(5000, lineaY).lightness(), 60);
    EXPECT_EQ(at(5000, lineaY - 100), QColor(Qt::white));
    // The watermark (40 x 20 pixels of a 96-dpi screen) lies in the middle of the page.
    EXPECT_EQ(at(12240 / 2.0, 15840 / 2.0), QColor(255, 0, 0));
    // At 96 dpi a pixel is 15 twips, so the mark is 600 wide and reaches 300 to each side of the
    // centre. A point 400 away is already outside it.
    EXPECT_EQ(at(12240 / 2.0 + 400, 15840 / 2.0), QColor(Qt::white));
    // Text is drawn in black inside its box.
    const PageItem *titulo = item(doc->pages[0], QStringLiteral("lblTitulo"));
    // Counting dark pixels proves that text was drawn without depending on the exact shape of the
    // letters, which varies with the installed fonts.
    int oscuros = 0;
    for (int y = int(titulo->rect.top() * s); y < int(titulo->rect.bottom() * s); ++y)
        for (int x = int(titulo->rect.left() * s); x < int(titulo->rect.right() * s); ++x)
            oscuros += QColor(img.pixel(x, y)).lightness() < 100;
    EXPECT_GT(oscuros, 200);
}

TEST(ReportEngine, loaderRefusesBrokenLayouts)
{
    struct Caso {
        const char *json;
        const char *por;
    };
    // Each layout is meant to fail for one reason. The missing "page" entry is not that reason,
    // since kPartes has none and loads.
    const Caso casos[] = {
        {"{", "not JSON"},
        {R"({"sections": [{"name": "A", "kind": "Nada"}]})", "unknown section kind"},
        {R"({"sections": [{"name": "A", "kind": "Detail", "controls": [{"name": "x", "kind": "Boton"}]}]})",
         "unknown control kind"},
        {R"({"sections": [{"name": "A", "kind": "Detail", "controls": [{"name": "x", "kind": "Label"},
            {"name": "X", "kind": "Field"}]}]})",
         "names repeat (letter case ignored)"},
        {R"({"sections": [{"name": "A", "kind": "Detail", "controls": [{"name": "x", "kind": "Label",
            "style": "10 azul"}]}]})",
         "unknown style word"},
        {R"({"watermark": "no-existe.png", "sections": []})", "missing watermark picture"},
    };
    for (const Caso &c : casos)
        EXPECT_FALSE(Report::fromJson(QByteArray(c.json)).ok()) << c.por;
    EXPECT_FALSE(Report::load(QStringLiteral("/no/existe.json")).ok());
}

TEST(ReportEngine, exportsCarryTheTexts)
{
    ListaReport l;
    ASSERT_TRUE(l.report->run().ok());
    const platform::report::Document &doc = *l.report->document();
    QTemporaryDir dir;
    // A file that is missing or unreadable gives empty bytes, so the content checks after it fail.
    auto read = [&dir](const char *name) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };

    ASSERT_TRUE(writeRtf(doc, dir.filePath(QStringLiteral("l.rtf"))).ok());
    const QByteArray rtf = read("l.rtf");
    EXPECT_TRUE(rtf.startsWith("{\\rtf1"));
    EXPECT_TRUE(rtf.contains("LISTA DE PRUEBA"));
    // RTF writes á as its decimal code 225, followed by a question mark for readers that do not
    // know Unicode.
    EXPECT_TRUE(rtf.contains("P\\u225?gina")); // "Página"
    // Breaks stand between pages, so three pages have two of them. In the HTML, by contrast, each
    // page is a block of its own and the count is three.
    EXPECT_EQ(rtf.count("\\page\n"), 2);

    ASSERT_TRUE(writeHtml(doc, dir.filePath(QStringLiteral("l.html"))).ok());
    const QString html = QString::fromUtf8(read("l.html"));
    EXPECT_TRUE(html.contains(QStringLiteral("Total A: $15,002.50")));
    EXPECT_EQ(html.count(QStringLiteral("class=\"pagina\"")), 3);

    platform::report::TextOptions to;
    // Items on the same line of the page become one line of text joined by this mark, as in
    // A3;$3,000.50.
    to.delimiter = QStringLiteral(";");
    to.suppressEmptyLines = true;
    ASSERT_TRUE(writeText(doc, dir.filePath(QStringLiteral("l.txt")), to).ok());
    // Without the unicode option the text is written in Windows-1252, so it has to be decoded that
    // way before looking for accented letters.
    const QString txt = platform::text::fromCp1252(read("l.txt"));
    EXPECT_TRUE(txt.contains(QStringLiteral("A3;$3,000.50\r\n")));
    EXPECT_TRUE(txt.contains(QStringLiteral("Página;1;de;3\r\n")));
    // Two line ends in a row would be an empty line, which suppressEmptyLines must prevent.
    EXPECT_FALSE(txt.contains(QStringLiteral("\r\n\r\n")));
    to.unicode = true;
    ASSERT_TRUE(writeText(doc, dir.filePath(QStringLiteral("u.txt")), to).ok());
    // FF FE is the byte order mark of little-endian UTF-16.
    EXPECT_TRUE(read("u.txt").startsWith("\xFF\xFE"));

    ASSERT_TRUE(writeTiff(doc, dir.filePath(QStringLiteral("l.tif")), 100).ok());
    QImageReader tif(dir.filePath(QStringLiteral("l.tif")));
    // One file holds all the pages, one image for each.
    EXPECT_EQ(tif.imageCount(), 3);
    const QImage first = tif.read();
    ASSERT_FALSE(first.isNull()) << tif.errorString().toStdString();
    // At 100 dpi the paper width is 12240 x 100 / 1440 = 850 pixels.
    EXPECT_EQ(first.width(), 850);
    // The heavy line under the title is black, the paper above it white.
    EXPECT_EQ(QColor(first.pixel(400, (720 + 900) * 100 / 1440)).lightness(), 0);
    // This row is 105 and the line's is 112, both rounded down. The values must be exactly 255 and
    // 0, stricter than for the rendered picture above.
    EXPECT_EQ(QColor(first.pixel(400, (720 + 800) * 100 / 1440)).lightness(), 255);

    platform::report::WorkbookOptions wo;
    ASSERT_TRUE(writeWorkbook(doc, dir.filePath(QStringLiteral("l.xlsx")), wo).ok());
    auto book = platform::workbook::Workbook::open(dir.filePath(QStringLiteral("l.xlsx")),
                                                   platform::workbook::Workbook::Format::Xlsx);
    ASSERT_TRUE(book.ok());
    // Each page of the document becomes a sheet.
    EXPECT_EQ((*book)->sheetNames().size(), 3);
    // The reader takes the first row of a sheet as its headers, and on page 1 that row is the
    // title.
    auto headers = (*book)->headers(0);
    ASSERT_TRUE(headers.ok());
    EXPECT_TRUE(headers->contains(QStringLiteral("LISTA DE PRUEBA")));
    QStringList textos;
    ASSERT_TRUE((*book)
                    ->readRows(0,
                               [&textos](const QList<platform::workbook::Cell> &cells) {
                                   for (const auto &c : cells)
                                       textos << c.toText();
                                   // The empty Status means success and lets the reader go on to
                                   // the next row.
                                   return platform::Status{};
                               })
                    .ok());
    // The reader gives the columns of the header row (the title's): the first column.
    EXPECT_TRUE(textos.contains(QStringLiteral("A3")));
    EXPECT_TRUE(textos.contains(QStringLiteral("Total A: $15,002.50")));

    platform::report::Document vacio;
    // Like the PDF writer, these two refuse a document without pages.
    EXPECT_FALSE(writeRtf(vacio, dir.filePath(QStringLiteral("v.rtf"))).ok());
    EXPECT_FALSE(writeTiff(vacio, dir.filePath(QStringLiteral("v.tif"))).ok());
}

TEST(ReportFont, layoutFamiliesTakeTheirMetricTwinsWhenInstalled)
{
    struct Caso {
        const char *familia;
        const char *gemela; // null: the family stays
    };
    // The table covers a name in lower case, families without a twin, and a twin asked for by its
    // own name, which must stay as it is.
    const Caso casos[] = {{"Arial", "Liberation Sans"},       {"arial", "Liberation Sans"},
                          {"Helvetica", "Liberation Sans"},   {"Times New Roman", "Liberation Serif"},
                          {"Courier New", "Liberation Mono"}, {"Tahoma", "DejaVu Sans"},
                          {"MS Sans Serif", "DejaVu Sans"},   {"Verdana", nullptr},
                          {"Liberation Sans", nullptr}};
    // Twice over: the second answer comes from what the first one learnt.
    for (int vuelta = 0; vuelta < 2; ++vuelta)
        for (const auto &c : casos) {
            SCOPED_TRACE(c.familia);
            platform::report::Style s;
            s.family = QString::fromLatin1(c.familia);
            s.size = 9;
            s.bold = true;
            const QFont f = reportFont(s);
            const QString gemela = QString::fromLatin1(c.gemela ? c.gemela : c.familia);
            // The expected family depends on the machine: where the twin is not installed, the
            // requested name must come back unchanged, so the test passes with or without those
            // fonts.
            EXPECT_EQ(f.family(), c.gemela && QFontDatabase::hasFamily(gemela) ? gemela : s.family);
            // Fonts are sized in the twips of the layout, 20 to the point, so 9 points become 180.
            EXPECT_EQ(f.pixelSize(), 180);
            EXPECT_TRUE(f.bold());
        }
}
