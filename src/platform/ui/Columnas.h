#pragma once

class QTableView;

namespace platform::ui {

// Sets a grid column to the given width in pixels, but never narrower than its header caption
// needs, so the caption always reads whole. The caption must be set before.
void anchoColumna(QTableView *grid, int columna, int ancho);

} // namespace platform::ui
