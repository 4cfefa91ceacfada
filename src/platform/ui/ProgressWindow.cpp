#include "platform/ui/ProgressWindow.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QProgressDialog>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>

#include <limits>

namespace platform::ui {

namespace {

// Esc stops the work as "Detener" does (a plain dialog would only hide); once the work is past
// stopping, neither Esc nor the window's close button may stop it.
class Dialog : public QProgressDialog {
public:
    using QProgressDialog::QProgressDialog;
    bool stoppable = true;

protected:
    void closeEvent(QCloseEvent *e) override
    {
        if (!stoppable) {
            e->ignore();
            return;
        }
        QProgressDialog::closeEvent(e);
    }
    void reject() override
    {
        if (stoppable)
            cancel();
    }
};

// The bar counts in int; long counts are scaled down alike.
int scaled(qint64 v, qint64 total)
{
    constexpr qint64 kMax = std::numeric_limits<int>::max();
    if (total <= kMax)
        return int(v);
    return int(v / (total / kMax + 1));
}

} // namespace

ProgressWindow::ProgressWindow(QWidget *owner, const QString &title, int showAfterMs, int paintEveryMs)
    : m_showAfterMs(showAfterMs), m_paintEveryMs(paintEveryMs)
{
    auto *d = new Dialog(owner);
    d->setObjectName(QStringLiteral("frmAvance"));
    d->setWindowTitle(title);
    d->setWindowModality(Qt::ApplicationModal);
    d->setAutoClose(false);
    d->setAutoReset(false);
    // Shown by this class, which knows when the work has lasted; the dialog's own timer would
    // need an event loop the work does not give it.
    d->setMinimumDuration(std::numeric_limits<int>::max());
    // The dialog started its own four-second show timer when it was made, which the line above
    // does not stop; it would bring the window up inside a question's event loop, over the
    // question. Resetting stops it (and hides nothing, as the dialog does not close itself).
    d->reset();
    m_stop = new QPushButton(QStringLiteral("Detener"), d);
    m_stop->setObjectName(QStringLiteral("cmdDetener"));
    d->setCancelButton(m_stop);
    d->setRange(0, 0);
    d->setLabelText(title);
    // A window manager draws the title in a bold face beside the window's icon and its buttons;
    // a dialog as narrow as its bar would show the title cut ("Importa…CFDI 4.0").
    QFont negrita = d->font();
    negrita.setBold(true);
    const int barra = d->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, d);
    d->setMinimumWidth(
        qMax(d->sizeHint().width(), QFontMetrics(negrita).horizontalAdvance(title) + 5 * barra));
    d->hide();
    m_dialog = d;
    m_since.start();
}

ProgressWindow::~ProgressWindow()
{
    delete m_dialog.data();
}

QProgressDialog *ProgressWindow::dialog() const
{
    return m_dialog.data();
}

bool ProgressWindow::advance(qint64 done, qint64 total, const QString &what)
{
    m_done = done;
    m_total = total;
    if (!what.isEmpty() && what != m_what) {
        m_what = what;
        m_whatChanged = true;
    }
    if (!m_dialog)
        return !m_stoppable; // its owner closed it: as good as a stop
    const bool due = !m_painted || (total > 0 && done >= total) || m_lastPaint.elapsed() >= m_paintEveryMs;
    if (due && (m_dialog->isVisible() || m_since.elapsed() >= m_showAfterMs))
        paint();
    return !m_stoppable || !m_dialog->wasCanceled();
}

void ProgressWindow::paint()
{
    const qint64 total = qMax<qint64>(m_total, 0);
    m_dialog->setRange(0, scaled(total, total));
    m_dialog->setValue(scaled(qBound<qint64>(0, m_done, total > 0 ? total : m_done), total));
    if (m_whatChanged) {
        m_dialog->setLabelText(m_what);
        m_whatChanged = false;
    }
    if (!m_dialog->isVisible())
        m_dialog->show();
    m_painted = true;
    m_lastPaint.start();
    // The window paints and the stop button can be pressed; other windows take no input meanwhile.
    QCoreApplication::processEvents();
}

void ProgressWindow::beyondStopping()
{
    m_stoppable = false;
    if (!m_dialog)
        return;
    static_cast<Dialog *>(m_dialog.data())->stoppable = false;
    m_stop->setEnabled(false);
    // The dialog's own Esc shortcut cancels without asking reject().
    for (auto *atajo : m_dialog->findChildren<QShortcut *>())
        atajo->setEnabled(false);
    m_stop->setToolTip(QStringLiteral("Ya no se puede detener sin dejar el trabajo a medias"));
    if (m_dialog->isVisible())
        paint();
}

ProgressFactory progressWindows()
{
    return [](QWidget *owner, const QString &title) -> std::unique_ptr<Progress> {
        return std::make_unique<ProgressWindow>(owner, title);
    };
}

} // namespace platform::ui
