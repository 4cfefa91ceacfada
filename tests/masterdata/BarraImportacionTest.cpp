// The import form's own bar, shown while catalogs are imported, fits the form as it was laid out
// in the main window's work area: nothing of it is cut at the frame's edge.

#include "CatalogoFixture.h"
#include "masterdata/ui/frmImportaCatalogos40.h"
#include "support/ContextoForma.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressBar>

namespace {

class BarraImportacionTest : public catalogotest::CatalogoTest {};
TELORINA_DB_TEST_SUITE(BarraImportacionTest);

} // namespace

TEST_P(BarraImportacionTest, theBarShownDuringTheImportFitsTheFrame)
{
    testsupport::ContextoForma estacion(sink, scratch(), QStringLiteral("ADMIN"));
    QMdiArea area;
    area.resize(1200, 700);
    auto *forma = new masterdata::ui::frmImportaCatalogos40(*estacion.ctx);
    QMdiSubWindow *marco = area.addSubWindow(forma);
    area.show();
    marco->show();
    QCoreApplication::processEvents();
    auto *barra = forma->findChild<QProgressBar *>(QStringLiteral("PBStatus"));
    ASSERT_NE(barra, nullptr);
    // As the import does while it runs.
    barra->setVisible(true);
    QCoreApplication::processEvents();
    const QRect visible = marco->contentsRect();
    const QRect enMarco(forma->mapTo(marco, QPoint(0, 0)), forma->size());
    EXPECT_TRUE(visible.contains(enMarco))
        << "the form outgrew its frame: " << enMarco.width() << "x" << enMarco.height() << " in "
        << visible.width() << "x" << visible.height();
    const QRect barraEnMarco(barra->mapTo(marco, QPoint(0, 0)), barra->size());
    EXPECT_TRUE(visible.contains(barraEnMarco));
}
