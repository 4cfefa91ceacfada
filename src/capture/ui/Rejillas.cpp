/*
 * Creates the capture's read-only tables and refills them from lists of strings; both functions
 * leave at least one data row, blank when there is nothing to show.
 */
#include "capture/ui/Rejillas.h"

#include <QHeaderView>
#include <QTableWidget>

#include <algorithm>

namespace capture::ui {

namespace {
constexpr int kTwipsPorPixel = 15;
}

QTableWidget *rejilla(QWidget *padre, const char *nombre,
                      std::initializer_list<std::pair<const char *, int>> columnas)
{
    auto *g = new QTableWidget(padre);
    g->setObjectName(QLatin1String(nombre));
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->verticalHeader()->setVisible(false);
    g->setColumnCount(int(columnas.size()));
    int i = 0;
    for (const auto &[encabezado, ancho] : columnas) {
        g->setHorizontalHeaderItem(i, new QTableWidgetItem(QString::fromUtf8(encabezado)));
        // 1215 twips become 81 pixels; a hidden column still gets a width of 1.
        g->setColumnWidth(i, std::max(ancho / kTwipsPorPixel, 1));
        g->setColumnHidden(i, ancho == 0);
        ++i;
    }
    g->setRowCount(1);
    return g;
}

void llenaRejilla(QTableWidget *g, const QList<QStringList> &filas)
{
    // Taken before the resize, which may move the current row. With row 4 current and two rows
    // left, the clamp selects row 1; with none current (-1) it selects row 0.
    const int actual = g->currentRow();
    g->setRowCount(std::max<int>(1, int(filas.size())));
    for (int r = 0; r < g->rowCount(); ++r)
        for (int c = 0; c < g->columnCount(); ++c)
            g->setItem(r, c, new QTableWidgetItem(r < filas.size() ? filas.at(r).value(c) : QString()));
    g->setCurrentCell(std::clamp(actual, 0, g->rowCount() - 1), 0);
}

} // namespace capture::ui
