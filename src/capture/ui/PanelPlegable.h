#pragma once

#include <QWidget>

class QHBoxLayout;
class QToolButton;
class QVBoxLayout;

namespace capture::ui {

// A section of a long form that folds to its title row: the title (a label or a check box),
// an optional "(opcional)" note and a "v" toggle; folded, only that row shows, and the sections
// below it in the form's column close up. Unfolded inside a scrolled frame, the frame scrolls
// to show it.
class PanelPlegable : public QWidget {
    Q_OBJECT
public:
    // `titulo` is shown in the title row; the panel takes ownership of it.
    PanelPlegable(const QString &nombre, QWidget *titulo, bool opcional, QWidget *parent = nullptr);

    QWidget *contenido() const { return m_contenido; }
    QToolButton *alternador() const { return m_alternador; }
    bool plegado() const;
    void pliega(bool plegar);
    // The toggle: unfolds a folded panel, folds an unfolded one.
    void alterna() { pliega(!plegado()); }

signals:
    void plegadoCambiado(bool plegado);

private:
    // Scrolls the nearest scrolled frame holding the panel so that the unfolded panel shows.
    void muestraEnPanel();

    QWidget *m_contenido;
    QToolButton *m_alternador;
};

} // namespace capture::ui
