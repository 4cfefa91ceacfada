#pragma once

#include "platform/Progress.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QProgressDialog;
class QPushButton;
class QWidget;

namespace platform::ui {

// The program's progress: a modal QProgressDialog over `owner` with a "Detener" button. Work
// shorter than `showAfterMs` never shows it. The work runs on the GUI thread, so each report lets
// the window paint and the button be pressed, at most every `paintEveryMs` (the first report and
// the last step always do): a report costs nothing most of the time.
class ProgressWindow : public Progress {
public:
    ProgressWindow(QWidget *owner, const QString &title, int showAfterMs = 400, int paintEveryMs = 50);
    ~ProgressWindow() override;
    ProgressWindow(const ProgressWindow &) = delete;
    ProgressWindow &operator=(const ProgressWindow &) = delete;

    bool advance(qint64 done, qint64 total, const QString &what = {}) override;
    void beyondStopping() override;

    QProgressDialog *dialog() const;

private:
    void paint();

    QPointer<QProgressDialog> m_dialog;
    QPushButton *m_stop = nullptr;
    QElapsedTimer m_since;
    QElapsedTimer m_lastPaint;
    int m_showAfterMs;
    int m_paintEveryMs;
    bool m_stoppable = true;
    bool m_painted = false;
    qint64 m_done = 0;
    qint64 m_total = 0;
    QString m_what;
    bool m_whatChanged = false;
};

// How a form gets the progress of its long work: the program's makes a ProgressWindow; tests put
// in their own.
using ProgressFactory = std::function<std::unique_ptr<Progress>(QWidget *owner, const QString &title)>;
ProgressFactory progressWindows();

} // namespace platform::ui
