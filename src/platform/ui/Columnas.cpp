/*
 * Widens a requested column width to the header's size hint when the request is smaller.
 */
#include "platform/ui/Columnas.h"

#include <QHeaderView>
#include <QTableView>

#include <algorithm>

namespace platform::ui {

void anchoColumna(QTableView *grid, int columna, int ancho)
{
    grid->setColumnWidth(columna, std::max(ancho, grid->horizontalHeader()->sectionSizeHint(columna)));
}

} // namespace platform::ui
