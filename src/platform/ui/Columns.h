#pragma once

class QTableView;

namespace platform::ui {

// Sets a grid column to the given width in pixels, but never narrower than its header caption
// needs, so the caption always reads whole. The caption must be set before.
void setColumnWidth(QTableView *grid, int column, int width);

// Widens every shown column narrower than the values it holds now, so no amount is cut; a column
// already wide enough keeps its width.
void widenToContents(QTableView *grid);

} // namespace platform::ui
