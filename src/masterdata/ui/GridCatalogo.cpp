/*
 * Builds, fills and sizes the tables of the catalogue lists from a span of column descriptions.
 * modeloGrid() comes first, since llenaGrid() writes into the model it returns. Columns are
 * matched by position, so all three functions need the same span.
 */
#include "masterdata/ui/GridCatalogo.h"

#include "platform/Twips.h"
#include "platform/ui/Columns.h"

#include <QStandardItemModel>

namespace masterdata::ui {

QStandardItemModel *modeloGrid(QTableView *grid, std::span<const ColumnaGrid> columnas)
{
    auto *modelo = new QStandardItemModel(0, int(columnas.size()), grid);
    for (int i = 0; i < int(columnas.size()); ++i)
        modelo->setHorizontalHeaderItem(i, new QStandardItem(QLatin1String(columnas[i].encabezado)));
    grid->setModel(modelo);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    return modelo;
}

void llenaGrid(QTableView *grid, QStandardItemModel *modelo, std::span<const ColumnaGrid> columnas,
               const QList<QStringList> &filas)
{
    modelo->removeRows(0, modelo->rowCount());
    for (const QStringList &textos : filas) {
        QList<QStandardItem *> fila;
        for (int i = 0; i < textos.size(); ++i) {
            auto *celda = new QStandardItem(textos.at(i));
            // A row may carry more texts than there are descriptions; the extra cells keep the
            // default alignment.
            if (i < int(columnas.size()) && columnas[i].derecha)
                celda->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            fila << celda;
        }
        modelo->appendRow(fila);
    }
    // With a current row registroActual() finds a record at once; an empty list leaves none to
    // choose.
    if (!filas.isEmpty())
        grid->setCurrentIndex(modelo->index(0, 0));
    platform::ui::widenToContents(grid);
}

void ajustaColumnas(QTableView *grid, std::span<const ColumnaGrid> columnas)
{
    for (int i = 0; i < int(columnas.size()); ++i) {
        // Also brings back a column hidden earlier. A negative width shows the column but sets no
        // width here.
        grid->setColumnHidden(i, columnas[i].ancho == 0);
        if (columnas[i].ancho > 0)
            platform::ui::setColumnWidth(grid, i, columnas[i].ancho / platform::kTwipsPerPixel);
    }
    platform::ui::widenToContents(grid);
}

} // namespace masterdata::ui
