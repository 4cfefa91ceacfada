#include "platform/ui/Controls.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QScreen>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

namespace platform::ui {

namespace {

const QString kName = QStringLiteral("ComportamientoControles");

class ControlBehavior : public QObject {
public:
    explicit ControlBehavior(QObject *parent) : QObject(parent) { setObjectName(kName); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!watched->isWidgetType())
            return false;
        auto *w = static_cast<QWidget *>(watched);
        if (event->type() == QEvent::Wheel)
            return wheel(w, static_cast<QWheelEvent *>(event));
        // Qt gives the focus to a box whose policy takes it from the wheel before any filter sees
        // a real wheel event, so the focus test below would let every box turn: the wheel must not
        // give it.
        if (event->type() == QEvent::Polish && isBox(w) &&
            (w->focusPolicy() & Qt::WheelFocus) == Qt::WheelFocus)
            w->setFocusPolicy(Qt::StrongFocus);
        if (event->type() == QEvent::Show && w->isWindow())
            if (auto *combo = qobject_cast<QComboBox *>(w->parentWidget()))
                widenPopup(combo, w);
        return false;
    }

private:
    static bool isBox(QWidget *w)
    {
        return qobject_cast<QComboBox *>(w) || qobject_cast<QAbstractSpinBox *>(w);
    }

    static bool wheel(QWidget *control, QWheelEvent *event)
    {
        if (!isBox(control))
            return false;
        if (control->hasFocus())
            return false;
        // Handed to the panels around it, innermost first, until one of them scrolls; Qt does not
        // pass a synthetic wheel event up by itself, so this is done here for both kinds.
        for (QWidget *w = control->parentWidget(); w && !w->isWindow(); w = w->parentWidget()) {
            auto *panel = qobject_cast<QAbstractScrollArea *>(w);
            if (!panel)
                continue;
            QWheelEvent copy(panel->viewport()->mapFromGlobal(event->globalPosition()),
                             event->globalPosition(), event->pixelDelta(), event->angleDelta(),
                             event->buttons(), event->modifiers(), event->phase(), event->inverted(),
                             event->source());
            copy.ignore();
            QCoreApplication::sendEvent(panel->viewport(), &copy);
            if (copy.isAccepted())
                break;
        }
        event->accept();
        return true;
    }

    static void widenPopup(QComboBox *combo, QWidget *popup)
    {
        QAbstractItemView *view = combo->view();
        const int scrollBar = view->verticalScrollBar()->isVisible() ? view->verticalScrollBar()->width() : 0;
        const int needed = view->sizeHintForColumn(combo->modelColumn()) + 2 * view->frameWidth() +
                           scrollBar + (popup->width() - view->width()) + 4;
        if (needed <= popup->width())
            return;
        const QRect available = popup->screen() ? popup->screen()->availableGeometry() : QRect();
        QRect r = popup->geometry();
        r.setWidth(available.isEmpty() ? needed : std::min(needed, available.width()));
        if (!available.isEmpty() && r.right() > available.right())
            r.moveRight(available.right());
        popup->setGeometry(r);
    }
};

} // namespace

void installControlBehavior(QCoreApplication *app)
{
    if (!app || app->findChild<QObject *>(kName, Qt::FindDirectChildrenOnly))
        return;
    app->installEventFilter(new ControlBehavior(app));
}

} // namespace platform::ui
