#include "platform/ui/ScrollPanel.h"

#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

namespace platform::ui {

namespace {

class ScrollPanel : public QScrollArea {
public:
    explicit ScrollPanel(QWidget *content)
    {
        setObjectName(content->objectName() + QStringLiteral("Desplazable"));
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setWidget(content);
    }

    QSize sizeHint() const override
    {
        const QWidget *w = widget();
        return w ? w->sizeHint().expandedTo(w->minimumSizeHint()) +
                       QSize(scrollBarWidth() + 2 * frameWidth(), 2 * frameWidth())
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
        const int minHeight = std::min(w->minimumSizeHint().height(), 6 * fontMetrics().height());
        return {QScrollArea::minimumSizeHint().width(), minHeight + 2 * frameWidth()};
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
    int scrollBarWidth() const { return verticalScrollBar()->sizeHint().width(); }
};

} // namespace

QScrollArea *scrollPanel(QWidget *content)
{
    return new ScrollPanel(content);
}

} // namespace platform::ui
