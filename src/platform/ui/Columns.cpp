#include "platform/ui/Columns.h"

#include <QHeaderView>
#include <QTableView>

#include <algorithm>

namespace platform::ui {

void setColumnWidth(QTableView *grid, int column, int width)
{
    grid->setColumnWidth(column, std::max(width, grid->horizontalHeader()->sectionSizeHint(column)));
}

void widenToContents(QTableView *grid)
{
    // The table view keeps this measure to itself; the item view shows it.
    const QAbstractItemView *view = grid;
    const int columnCount = grid->model() ? grid->model()->columnCount() : 0;
    for (int c = 0; c < columnCount; ++c)
        if (!grid->isColumnHidden(c) && grid->columnWidth(c) > 0)
            grid->setColumnWidth(c, std::max(grid->columnWidth(c), view->sizeHintForColumn(c)));
}

} // namespace platform::ui
