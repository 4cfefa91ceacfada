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

const QString kNombre = QStringLiteral("ComportamientoControles");

class Controles : public QObject {
public:
    explicit Controles(QObject *parent) : QObject(parent) { setObjectName(kNombre); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!watched->isWidgetType())
            return false;
        auto *w = static_cast<QWidget *>(watched);
        if (event->type() == QEvent::Wheel)
            return rueda(w, static_cast<QWheelEvent *>(event));
        // Qt gives the focus to a box whose policy takes it from the wheel before any filter sees
        // a real wheel event, so the focus test below would let every box turn: the wheel must not
        // give it.
        if (event->type() == QEvent::Polish && esCaja(w) &&
            (w->focusPolicy() & Qt::WheelFocus) == Qt::WheelFocus)
            w->setFocusPolicy(Qt::StrongFocus);
        if (event->type() == QEvent::Show && w->isWindow())
            if (auto *combo = qobject_cast<QComboBox *>(w->parentWidget()))
                ensanchaLista(combo, w);
        return false;
    }

private:
    static bool esCaja(QWidget *w)
    {
        return qobject_cast<QComboBox *>(w) || qobject_cast<QAbstractSpinBox *>(w);
    }

    static bool rueda(QWidget *control, QWheelEvent *event)
    {
        if (!esCaja(control))
            return false;
        if (control->hasFocus())
            return false;
        // Handed to the panels around it, innermost first, until one of them scrolls; Qt does not
        // pass a synthetic wheel event up by itself, so this is done here for both kinds.
        for (QWidget *w = control->parentWidget(); w && !w->isWindow(); w = w->parentWidget()) {
            auto *panel = qobject_cast<QAbstractScrollArea *>(w);
            if (!panel)
                continue;
            QWheelEvent copia(panel->viewport()->mapFromGlobal(event->globalPosition()),
                              event->globalPosition(), event->pixelDelta(), event->angleDelta(),
                              event->buttons(), event->modifiers(), event->phase(), event->inverted(),
                              event->source());
            copia.ignore();
            QCoreApplication::sendEvent(panel->viewport(), &copia);
            if (copia.isAccepted())
                break;
        }
        event->accept();
        return true;
    }

    static void ensanchaLista(QComboBox *combo, QWidget *lista)
    {
        QAbstractItemView *vista = combo->view();
        const int barra = vista->verticalScrollBar()->isVisible() ? vista->verticalScrollBar()->width() : 0;
        const int necesita = vista->sizeHintForColumn(combo->modelColumn()) + 2 * vista->frameWidth() +
                             barra + (lista->width() - vista->width()) + 4;
        if (necesita <= lista->width())
            return;
        const QRect pantalla = lista->screen() ? lista->screen()->availableGeometry() : QRect();
        QRect r = lista->geometry();
        r.setWidth(pantalla.isEmpty() ? necesita : std::min(necesita, pantalla.width()));
        if (!pantalla.isEmpty() && r.right() > pantalla.right())
            r.moveRight(pantalla.right());
        lista->setGeometry(r);
    }
};

} // namespace

void installControlBehavior(QCoreApplication *app)
{
    if (!app || app->findChild<QObject *>(kNombre, Qt::FindDirectChildrenOnly))
        return;
    app->installEventFilter(new Controles(app));
}

} // namespace platform::ui
