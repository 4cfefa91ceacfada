#include "shell/ui/ConfiguraVisorReporte.h"

#include <QAction>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

// The preview's own 21 tools (separators included), before the four of the program.
QToolBar *barraDeVista(QWidget *padre)
{
    // The parent owns the bar, so it goes with the widget at the end of each pass.
    auto *barra = new QToolBar(padre);
    for (int i = 0; i < 21; ++i)
        barra->addAction(QStringLiteral("t%1").arg(i));
    return barra;
}

TEST(ConfiguraVisorReporte, insertsTheFourToolsAtTheirIdentifiers)
{
    // A new bar for each value, since a second call on the same one would start from 25 actions
    // instead of 21.
    for (bool regla : {false, true}) {
        QWidget w;
        QToolBar *barra = barraDeVista(&w);
        shell::ui::ConfiguraVisorReporte(barra, regla);
        const auto a = barra->actions();
        // Stops here on a wrong count, because the checks below index up to 24.
        ASSERT_EQ(a.size(), 25);
        // Positions count the inserted tools: with the order kept, t20 ends at 20 + 4 = 24.
        const struct {
            int posicion;
            const char *ayuda;
        } esperadas[] = {
            {0, "Tabla de Contenido"},
            {2, "Imprimir el Reporte"},
            {4, "Copiar al Portapapeles"},
            {5, "Exportar a Excel, PDF, RTF, HTML, TIFF o Texto"},
            {7, "Buscar"},
            {8, "Ver/Ocultar la regla"},
            {10, "Una Página"},
            {11, "Múltiples Páginas"},
            {13, "Alejar"},
            {14, "Acercar"},
            {15, "Tamaño"},
            {17, "Ir al Inicio del Reporte"},
            {18, "Página Anterior"},
            {19, "Página Siguiente"},
            {20, "Ir al Final del Reporte"},
            {21, "Ir a la página"},
            {23, "Atrás"},
            {24, "Adelante"},
        };
        // An action without a tooltip of its own returns its caption, so an untouched one would
        // give "t2" and fail.
        for (const auto &e : esperadas)
            EXPECT_EQ(a[e.posicion]->toolTip(), QString::fromUtf8(e.ayuda)) << e.posicion;
        // Missing data would read as 0, which is none of these numbers.
        for (int id : {5, 8, 17, 20})
            EXPECT_EQ(a[id]->data().toInt(), id);
        EXPECT_EQ(a[5]->text(), u"Exportar");
        // Captions stay: a tool whose caption was emptied showed a bare picture nobody could read.
        EXPECT_EQ(a[2]->text(), u"t2");
        EXPECT_EQ(a[8]->text(), u"Regla");
        EXPECT_EQ(a[17]->text(), u"Inicio");
        EXPECT_EQ(a[20]->text(), u"Fin");
        EXPECT_EQ(a[23]->text(), u"Atrás");
        EXPECT_TRUE(a[8]->isCheckable());
        EXPECT_EQ(a[8]->isChecked(), regla);
    }
}

} // namespace
