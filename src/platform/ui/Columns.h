#pragma once

class QLineEdit;
class QString;
class QTableView;

namespace platform::ui {

// Sets a grid column to the given width in pixels, but never narrower than its header caption
// needs, so the caption always reads whole. The caption must be set before.
void setColumnWidth(QTableView *grid, int column, int width);

// Widens every shown column narrower than the values it holds now, so no amount is cut; a column
// already wide enough keeps its width.
void widenToContents(QTableView *grid);

// Makes a text box never narrower than `sample` needs in the box's own font (a value of the widest
// kind the box holds: an amount, an RFC), so the layout cannot squeeze a value it shows out of sight.
void fitToSample(QLineEdit *box, const QString &sample);

} // namespace platform::ui
