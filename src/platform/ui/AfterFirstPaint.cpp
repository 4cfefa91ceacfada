#include "platform/ui/TrasPintar.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace platform::ui {

namespace {

class TrasPintar : public QObject {
public:
    TrasPintar(QWidget *ventana, std::function<void()> accion, int esperaMs)
        : QObject(ventana), m_ventana(ventana), m_accion(std::move(accion)), m_esperaMs(esperaMs)
    {
        ventana->installEventFilter(this);
        if (ventana->isVisible())
            arma();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_ventana) {
            if (event->type() == QEvent::Show)
                arma();
            else if (event->type() == QEvent::Paint)
                // The paint is flushed to the display after this event; the work comes after that.
                QTimer::singleShot(0, this, &TrasPintar::corre);
        }
        return false;
    }

private:
    void arma()
    {
        if (!m_armado) {
            m_armado = true;
            QTimer::singleShot(m_esperaMs, this, &TrasPintar::corre);
        }
    }

    void corre()
    {
        if (m_hecho)
            return;
        m_hecho = true;
        m_ventana->removeEventFilter(this);
        deleteLater();
        m_accion();
    }

    QWidget *m_ventana;
    std::function<void()> m_accion;
    int m_esperaMs;
    bool m_armado = false;
    bool m_hecho = false;
};

} // namespace

void trasPrimerPintado(QWidget *ventana, std::function<void()> accion, int esperaMs)
{
    new TrasPintar(ventana, std::move(accion), esperaMs);
}

} // namespace platform::ui
