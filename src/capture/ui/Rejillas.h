#pragma once

#include <QList>
#include <QStringList>

#include <initializer_list>
#include <utility>

class QTableWidget;
class QWidget;

namespace capture::ui {

// A grid of the capture: its headers and widths (twips; 0 hides a column), whole rows selected,
// never edited in place, one blank data row under the headers.
QTableWidget *rejilla(QWidget *padre, const char *nombre,
                      std::initializer_list<std::pair<const char *, int>> columnas);

// Writes the rows, keeping one blank data row when there is none and the current row when it is
// still there.
void llenaRejilla(QTableWidget *g, const QList<QStringList> &filas);

} // namespace capture::ui
