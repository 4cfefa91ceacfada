#include "platform/ui/PanelDesplazable.h"

#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

namespace platform::ui {

namespace {

class PanelDesplazable : public QScrollArea {
public:
    explicit PanelDesplazable(QWidget *contenido)
    {
        setObjectName(contenido->objectName() + QStringLiteral("Desplazable"));
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setWidget(contenido);
    }

    QSize sizeHint() const override
    {
        const QWidget *w = widget();
        return w ? w->sizeHint().expandedTo(w->minimumSizeHint()) +
                       QSize(barra() + 2 * frameWidth(), 2 * frameWidth())
                 : QScrollArea::sizeHint();
    }

    // Only a few lines high and narrow: the form gets what its frame can give it (the panel asks
    // for its whole size above), and on a screen too small for the fields they scroll, down and,
    // past their narrowest, sideways, rather than the form overflowing the screen.
    QSize minimumSizeHint() const override
    {
        const QWidget *w = widget();
        if (!w)
            return QScrollArea::minimumSizeHint();
        const int alto = std::min(w->minimumSizeHint().height(), 6 * fontMetrics().height());
        return {QScrollArea::minimumSizeHint().width(), alto + 2 * frameWidth()};
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The fields grew or shrank (a page shown, rows added): the form is told the panel's new size.
        if (watched == widget() && event->type() == QEvent::LayoutRequest)
            updateGeometry();
        return QScrollArea::eventFilter(watched, event);
    }

private:
    int barra() const { return verticalScrollBar()->sizeHint().width(); }
};

} // namespace

QScrollArea *panelDesplazable(QWidget *contenido)
{
    return new PanelDesplazable(contenido);
}

} // namespace platform::ui
