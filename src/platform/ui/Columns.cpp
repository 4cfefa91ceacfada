#include "platform/ui/Columns.h"

#include <QHeaderView>
#include <QTableView>

#include <algorithm>

namespace platform::ui {

void setColumnWidth(QTableView *grid, int columna, int ancho)
{
    grid->setColumnWidth(columna, std::max(ancho, grid->horizontalHeader()->sectionSizeHint(columna)));
}

void widenToContents(QTableView *grid)
{
    // The table view keeps this measure to itself; the item view shows it.
    const QAbstractItemView *vista = grid;
    const int columnas = grid->model() ? grid->model()->columnCount() : 0;
    for (int c = 0; c < columnas; ++c)
        if (!grid->isColumnHidden(c) && grid->columnWidth(c) > 0)
            grid->setColumnWidth(c, std::max(grid->columnWidth(c), vista->sizeHintForColumn(c)));
}

} // namespace platform::ui
