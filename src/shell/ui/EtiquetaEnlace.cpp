/*
 * Styles a label as a link and reports a left click on it through clicked().
 */
#include "shell/ui/EtiquetaEnlace.h"

#include <QMouseEvent>

namespace shell::ui {

EtiquetaEnlace::EtiquetaEnlace(const QString &texto, QWidget *parent) : QLabel(texto, parent)
{
    QFont f = font();
    f.setBold(true);
    f.setUnderline(true);
    setFont(f);
    QPalette p = palette();
    p.setColor(QPalette::WindowText, QColor(0, 0, 128));
    setPalette(p);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setAlignment(Qt::AlignCenter);
}

void EtiquetaEnlace::mouseReleaseEvent(QMouseEvent *event)
{
    // Qt sends the release to the label that was pressed even if the pointer has left it, so
    // dragging away cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QLabel::mouseReleaseEvent(event);
}

} // namespace shell::ui
