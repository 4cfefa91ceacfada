/*
 * Delays a callback until a window has been painted, using a child object of the window that
 * filters its events. The first show starts a fallback timer, each paint queues a run, and
 * whichever run comes first does the work. As the watcher belongs to the window, its pending
 * timers die with it.
 */
#include "platform/ui/AfterFirstPaint.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace platform::ui {

namespace {

class FirstPaintWatch : public QObject {
public:
    FirstPaintWatch(QWidget *window, std::function<void()> action, int waitMs)
        : QObject(window), m_window(window), m_action(std::move(action)), m_waitMs(waitMs)
    {
        window->installEventFilter(this);
        // A window already visible may send no further show, so the fallback starts here.
        if (window->isVisible())
            arm();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window) {
            if (event->type() == QEvent::Show)
                arm();
            else if (event->type() == QEvent::Paint)
                // The paint is flushed to the display after this event; the work comes after that.
                QTimer::singleShot(0, this, &FirstPaintWatch::run);
        }
        return false;
    }

private:
    void arm()
    {
        if (!m_armed) {
            m_armed = true;
            QTimer::singleShot(m_waitMs, this, &FirstPaintWatch::run);
        }
    }

    void run()
    {
        // Several paints and the fallback may each have queued a run.
        if (m_done)
            return;
        m_done = true;
        m_window->removeEventFilter(this);
        deleteLater();
        m_action();
    }

    QWidget *m_window;
    std::function<void()> m_action;
    int m_waitMs;
    bool m_armed = false;
    bool m_done = false;
};

} // namespace

void afterFirstPaint(QWidget *window, std::function<void()> action, int waitMs)
{
    new FirstPaintWatch(window, std::move(action), waitMs);
}

} // namespace platform::ui
