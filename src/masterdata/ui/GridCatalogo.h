#pragma once

#include <QEvent>
#include <QList>
#include <QMdiSubWindow>
#include <QStringList>
#include <QTableView>

#include <optional>
#include <span>

class QStandardItemModel;

namespace masterdata::ui {

// A column of a catalogue list.
struct ColumnaGrid {
    const char *encabezado;
    int ancho;            // twips; 0 hides the column, which still carries its value
    bool derecha = false; // amounts read right-aligned
};

// The read-only model of a catalogue list with the columns' headings, set on the grid, which
// selects whole rows, one at a time.
QStandardItemModel *modeloGrid(QTableView *grid, std::span<const ColumnaGrid> columnas);

// Replaces the list's rows (one text per column), the first row chosen.
void llenaGrid(QTableView *grid, QStandardItemModel *modelo, std::span<const ColumnaGrid> columnas,
               const QList<QStringList> &filas);

// Shows the columns in their widths; those of width 0 are hidden.
void ajustaColumnas(QTableView *grid, std::span<const ColumnaGrid> columnas);

// The record of the grid's current row; nothing when the grid is empty.
template <typename Registro>
std::optional<Registro> registroActual(const QTableView *grid, const QList<Registro> &registros)
{
    const int fila = grid->currentIndex().row();
    if (fila < 0 || fila >= registros.size())
        return std::nullopt;
    return registros.at(fila);
}

// Reads the list again (`recarga`) whenever its window becomes active; inside the main window's
// work area the sub-window is what becomes active. Called from the list's event().
template <typename Lista> void recargaAlActivar(Lista *lista, QEvent *e, void (Lista::*recarga)())
{
    if (e->type() == QEvent::WindowActivate && lista->isWindow())
        (lista->*recarga)();
    if (e->type() == QEvent::ParentChange) {
        if (auto *sub = qobject_cast<QMdiSubWindow *>(lista->parentWidget()))
            QObject::connect(sub, &QMdiSubWindow::aboutToActivate, lista, recarga, Qt::UniqueConnection);
    }
}

} // namespace masterdata::ui
