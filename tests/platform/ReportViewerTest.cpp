#include "platform/ui/ReportViewer.h"
#include "platform/report/Report.h"

#include <QAction>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

using platform::ui::ReportViewer;

namespace {

// Three pages: one detail band per page, each naming its row.
std::shared_ptr<const platform::report::Document> tresPaginas()
{
    auto r = platform::report::Report::fromJson(QByteArray(R"({"caption": "Tres", "sections": [
      {"name": "Detalle", "kind": "Detail", "height": 12000, "controls": [
        {"name": "txtN", "kind": "Field", "field": "N", "left": 0, "top": 0, "width": 3000, "height": 300}]}]})"));
    EXPECT_TRUE(r.ok());
    (*r)->setDataSource([] {
        return platform::Result<platform::report::DataSet>(platform::report::DataSet(
            {QStringLiteral("N")},
            {{QStringLiteral("uno")}, {QStringLiteral("dos")}, {QStringLiteral("tres")}}));
    });
    EXPECT_TRUE((*r)->run().ok());
    return (*r)->document();
}

} // namespace

TEST(ReportViewer, toolbarOrderAndOwnTools)
{
    ReportViewer v;
    v.setDocument(tresPaginas());
    EXPECT_EQ(v.windowTitle(), QStringLiteral("Tres"));
    ASSERT_EQ(v.pageCount(), 3);

    // Tools by position, separators counted: what a report's owner relies on when it inserts its own.
    const auto acciones = v.toolBar()->actions();
    ASSERT_EQ(acciones.size(), 21);
    struct Posicion {
        int indice;
        int id; // 0: a separator
    };
    const Posicion posiciones[] = {
        {0, ReportViewer::kContents},
        {1, 0},
        {2, ReportViewer::kPrint},
        {3, 0},
        {4, ReportViewer::kCopy},
        {5, 0},
        {6, ReportViewer::kFind},
        {7, 0},
        {8, ReportViewer::kSinglePage},
        {9, ReportViewer::kMultiplePages},
        {10, 0},
        {11, ReportViewer::kZoomOut},
        {12, ReportViewer::kZoomIn},
        {13, ReportViewer::kZoomBox},
        {14, 0},
        {15, ReportViewer::kPreviousPage},
        {16, ReportViewer::kNextPage},
        {17, ReportViewer::kGoToPage},
        {18, 0},
        {19, ReportViewer::kBack},
        {20, ReportViewer::kForward},
    };
    for (const Posicion &p : posiciones) {
        if (p.id == 0)
            EXPECT_TRUE(acciones.at(p.indice)->isSeparator()) << p.indice;
        else
            EXPECT_EQ(acciones.at(p.indice)->data().toInt(), p.id) << p.indice;
    }

    QSignalSpy pulsadas(&v, &ReportViewer::toolTriggered);
    v.tool(ReportViewer::kNextPage)->trigger();
    v.tool(ReportViewer::kNextPage)->trigger();
    EXPECT_EQ(v.currentPage(), 2);
    v.tool(ReportViewer::kNextPage)->trigger(); // past the last page: stays
    EXPECT_EQ(v.currentPage(), 2);
    v.tool(ReportViewer::kBack)->trigger();
    EXPECT_EQ(v.currentPage(), 1);
    v.tool(ReportViewer::kForward)->trigger();
    EXPECT_EQ(v.currentPage(), 2);
    v.tool(ReportViewer::kPreviousPage)->trigger();
    EXPECT_EQ(v.currentPage(), 1);
    EXPECT_EQ(pulsadas.count(), 6);
    EXPECT_EQ(pulsadas.last().at(0).toInt(), int(ReportViewer::kPreviousPage));

    v.tool(ReportViewer::kZoomIn)->trigger();
    EXPECT_DOUBLE_EQ(v.zoom(), 1.25);
    v.tool(ReportViewer::kMultiplePages)->trigger();
    EXPECT_TRUE(v.multiplePages());
    v.tool(ReportViewer::kContents)->trigger();
    EXPECT_TRUE(v.contentsVisible());

    EXPECT_TRUE(v.find(QStringLiteral("UNO")));
    EXPECT_EQ(v.currentPage(), 0);
    EXPECT_FALSE(v.find(QStringLiteral("cuatro")));
    EXPECT_EQ(v.currentPage(), 0);
}

TEST(ReportViewer, insertedToolsAndKeysAreAnnounced)
{
    ReportViewer v;
    v.setDocument(tresPaginas());
    // An owner's tool with identifier 17 and no picture gets one; its click is announced.
    auto *inicio = new QAction(QString(), v.toolBar());
    inicio->setData(17);
    v.toolBar()->insertAction(v.toolBar()->actions().at(17), inicio);
    EXPECT_FALSE(inicio->icon().isNull());
    QSignalSpy pulsadas(&v, &ReportViewer::toolTriggered);
    QSignalSpy teclas(&v, &ReportViewer::keyPressed);
    inicio->trigger();
    ASSERT_EQ(pulsadas.count(), 1);
    EXPECT_EQ(pulsadas.first().at(0).toInt(), 17);

    v.show();
    QTest::keyClick(&v, Qt::Key_Escape);
    ASSERT_EQ(teclas.count(), 1);
    EXPECT_EQ(teclas.first().at(0).toInt(), int(Qt::Key_Escape));
    EXPECT_TRUE(v.isVisible()); // closing is the owner's decision

    v.setRulerVisible(true);
    EXPECT_TRUE(v.rulerVisible());
}

// Printed as on the operator's printer, whose margins the report does not use: each page's text
// sits at the report's own margins, 1440 twips (72 points) from the paper's edge. A PDF writer
// stands in for the printer, since only the print module links Qt Print Support.
TEST(ReportViewer, printsAPageRange)
{
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    ReportViewer v;
    v.setDocument(tresPaginas());
    struct Caso {
        int desde;
        int hasta;
        QStringList paginas; // the word on each page printed
    };
    const Caso casos[] = {
        {-1, -1, {QStringLiteral("uno"), QStringLiteral("dos"), QStringLiteral("tres")}},
        {2, 3, {QStringLiteral("dos"), QStringLiteral("tres")}},
        {3, 9, {QStringLiteral("tres")}}, // past the last page: up to the last
    };
    const QRegularExpression palabra(
        QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"[^>]*>([^<]*)</word>"));
    for (const Caso &c : casos) {
        SCOPED_TRACE(testing::Message() << c.desde << ".." << c.hasta);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("impreso.pdf"));
        {
            QPdfWriter impresora(pdf);
            impresora.setResolution(1200);
            impresora.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
            EXPECT_TRUE(v.print(impresora, c.desde, c.hasta));
        }
        QProcess p;
        p.start(pdftotext, {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
        ASSERT_TRUE(p.waitForFinished());
        const QStringList paginas = QString::fromUtf8(p.readAllStandardOutput())
                                        .split(QStringLiteral("<page "), Qt::SkipEmptyParts)
                                        .mid(1);
        QStringList impresas;
        for (const QString &pagina : paginas) {
            const QRegularExpressionMatch m = palabra.match(pagina);
            ASSERT_TRUE(m.hasMatch()) << qPrintable(pagina);
            impresas << m.captured(3);
            EXPECT_NEAR(m.captured(1).toDouble(), 72.0, 0.5) << qPrintable(m.captured(3));
            EXPECT_NEAR(m.captured(2).toDouble(), 72.0, 0.5) << qPrintable(m.captured(3));
        }
        EXPECT_EQ(impresas, c.paginas);
    }
}

// A printer that does not take the job (here a file in a folder that does not exist) is told to
// the caller, who tells the operator, instead of passing for a print.
TEST(ReportViewer, aPrinterThatRefusesTheJobIsReported)
{
    ReportViewer v;
    v.setDocument(tresPaginas());
    QTemporaryDir dir;
    QPdfWriter impresora(dir.filePath(QStringLiteral("no/existe/impreso.pdf")));
    EXPECT_FALSE(v.print(impresora));
}
