/*
 * Checks the table of help texts and the panel that shows them beside a form. One test asks
 * TextoAyuda for entries directly; the others share a fixture that puts a form into an MDI area
 * and drive ModAyuda from there. ActivaAyuda opens the panel, MuestraTextoAyuda puts the text of a
 * key into it, and DesactivaAyuda takes it away. The last key is held by ModAyuda and not by the
 * panel, so it outlives a panel that is closed and opened again.
 */
#include "shell/TextosAyuda.h"
#include "shell/ui/frmAyuda.h"

#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

using shell::ui::ModAyuda;

namespace {

// What a new panel says before a key has been shown; finding it again later proves that nothing
// replaced it.
const QString kInicial =
    QStringLiteral("Seleccione un componente del formulario para obtener información acerca de él.");

TEST(TextosAyuda, tableHoldsItsEntriesAndMapsThePaymentForm)
{
    // Adding or removing an entry of the table means changing this number too.
    EXPECT_EQ(shell::numeroTextosAyuda(), 150);
    // The payment form's own text first; the capture form's where it has none.
    EXPECT_EQ(shell::TextoAyuda(QStringLiteral("FRMFACTURAR_PAGOS_TXTRFC")),
              QStringLiteral("Ingrese el RFC del cliente."));
    EXPECT_EQ(shell::TextoAyuda(QStringLiteral("FRMFACTURAR_TXTRFC")),
              QStringLiteral("Seleccione el RFC del cliente al que se le generará este documento."));
    EXPECT_EQ(shell::TextoAyuda(QStringLiteral("FRMFACTURAR_PAGOS_TDBMONTOP")),
              QStringLiteral(
                  "Monto total del pago. Debe ser mayor o igual a la sumatoria del Importe Pagado de los "
                  "documentos agregados."));
    EXPECT_EQ(shell::TextoAyuda(QStringLiteral("FRMFACTURAR_CMDELIMINARELACIONADO")),
              shell::TextoAyuda(QStringLiteral("FRMFACTURAR_CMDELIMINARPARTIDADR")));
    const auto documento = shell::TextoAyuda(QStringLiteral("FRMFACTURAR_CMBDOCUMENTO"));
    // An assertion that ends the test, because the next line dereferences the result.
    ASSERT_TRUE(documento);
    // Seven pieces mean six CR LF breaks; with bare line feeds the split would give one piece.
    EXPECT_EQ(documento->split(QStringLiteral("\r\n")).size(), 7);
    EXPECT_FALSE(shell::TextoAyuda(QStringLiteral("FRMFACTURAR_CMDBUSCARRELACIONADO")));
    EXPECT_FALSE(shell::TextoAyuda(QStringLiteral("frmfacturar_txtrfc"))) << "keys are upper case";
}

class AyudaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        area.resize(1000, 700);
        forma = new QWidget;
        forma->setObjectName(QStringLiteral("frmFacturar"));
        forma->resize(500, 400);
        // The area wraps the form in a subwindow and owns both from here on, so the fixture
        // deletes neither.
        marco = area.addSubWindow(forma);
        // Offsets other than zero, so that the position test can tell the form's x, which counts,
        // from its y, which does not.
        marco->move(20, 30);
        area.show();
    }
    QMdiArea area;
    QWidget *forma = nullptr;
    QMdiSubWindow *marco = nullptr;
    ModAyuda ayuda;
};

TEST_F(AyudaTest, offChangesNothing)
{
    // Help was never switched on, so the key is neither shown nor remembered.
    ayuda.MuestraTextoAyuda(QStringLiteral("FRMFACTURAR_TXTRFC"));
    EXPECT_TRUE(ayuda.UltimaClaveAyuda().isEmpty());
    EXPECT_EQ(ayuda.FormaAyuda(), nullptr);
}

TEST_F(AyudaTest, panelStandsBesideTheFormAndFollowsTheKeys)
{
    ayuda.ActivaAyuda(forma);
    ASSERT_TRUE(ayuda.AyudaActiva());
    auto *panel = ayuda.FormaAyuda();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->texto(), kInicial);
    auto *marcoPanel = qobject_cast<QMdiSubWindow *>(panel->parentWidget());
    ASSERT_NE(marcoPanel, nullptr) << "a child of the main window's work area";
    // The panel goes 10 pixels to the right of the form's frame and to the top of the area, not to
    // the form's own y of 30.
    EXPECT_EQ(marcoPanel->pos(), QPoint(marco->x() + marco->width() + 10, 0));

    ayuda.MuestraTextoAyuda(QStringLiteral("FRMFACTURAR_PAGOS_TXTRFC"));
    EXPECT_EQ(panel->texto(), u"Ingrese el RFC del cliente.") << "the payment form's own text";
    // Changes the text without ModAyuda knowing, so that a second look-up of the same key would
    // show by bringing the old text back.
    panel->MostrarMensaje(QStringLiteral("cambiado"));
    ayuda.MuestraTextoAyuda(QStringLiteral("FRMFACTURAR_PAGOS_TXTRFC"));
    EXPECT_EQ(panel->texto(), u"cambiado") << "a repeated key is dropped";

    ayuda.MuestraTextoAyuda(QStringLiteral("FRMFACTURAR_MSFGIMPUESTOS"));
    EXPECT_EQ(panel->texto(), u"cambiado") << "a key without text keeps the panel's text";
    EXPECT_EQ(ayuda.UltimaClaveAyuda(), u"FRMFACTURAR_MSFGIMPUESTOS") << "but becomes the last key";
}

TEST_F(AyudaTest, switchingOffAndOnGivesAFreshPanel)
{
    ayuda.ActivaAyuda(forma);
    ayuda.MuestraTextoAyuda(QStringLiteral("FRMFACTURAR_TXTRFC"));
    ayuda.DesactivaAyuda();
    EXPECT_FALSE(ayuda.AyudaActiva());
    EXPECT_EQ(ayuda.FormaAyuda(), nullptr);
    EXPECT_EQ(ayuda.UltimaClaveAyuda(), u"FRMFACTURAR_TXTRFC");

    ayuda.ActivaAyuda(forma);
    EXPECT_EQ(ayuda.FormaAyuda()->texto(), kInicial);
    ayuda.MuestraTextoAyuda(QStringLiteral("FRMFACTURAR_TXTRFC"));
    EXPECT_EQ(ayuda.FormaAyuda()->texto(), kInicial) << "the last key shows nothing new";

    // Closing the subwindow by hand must leave the same state as DesactivaAyuda, with no pointer
    // left to the closed panel.
    qobject_cast<QMdiSubWindow *>(ayuda.FormaAyuda()->parentWidget())->close(); // its close box
    EXPECT_FALSE(ayuda.AyudaActiva());
    EXPECT_EQ(ayuda.FormaAyuda(), nullptr);
    ayuda.ActivaAyuda(forma);
    EXPECT_TRUE(ayuda.AyudaActiva());
}

TEST_F(AyudaTest, scrollingSlidesTheText)
{
    ayuda.ActivaAyuda(forma);
    auto *barra = ayuda.FormaAyuda()->findChild<QScrollBar *>(QStringLiteral("FlatScrollBar1"));
    auto *etiqueta = ayuda.FormaAyuda()->findChild<QLabel *>(QStringLiteral("lblTextoAyuda"));
    ASSERT_TRUE(barra && etiqueta);
    barra->setValue(40);
    EXPECT_EQ(etiqueta->y(), -40);
    ayuda.FormaAyuda()->MostrarMensaje(QStringLiteral("otro"));
    EXPECT_EQ(barra->value(), 40) << "a new text keeps the scroll position";
}

} // namespace
