/*
 * Installs one object as event filter on a form and its named children, and turns pointer and
 * focus events into text requests to the help object. The child list is taken once, so widgets
 * created later go unwatched.
 */
#include "payments/ui/AyudaContextual.h"

#include "shell/ui/frmAyuda.h"

#include <QEvent>
#include <QWidget>

namespace payments::ui {

AyudaContextual::AyudaContextual(QWidget *forma, shell::ui::ModAyuda *ayuda)
    : QObject(forma), m_forma(forma), m_ayuda(ayuda)
{
    for (QWidget *w : forma->findChildren<QWidget *>())
        if (!w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_")))
            w->installEventFilter(this);
    // The pointer over the background itself reaches the form only while it tracks it.
    forma->installEventFilter(this);
    forma->setMouseTracking(true);
}

bool AyudaContextual::eventFilter(QObject *objeto, QEvent *evento)
{
    const auto tipo = evento->type();
    if (!m_ayuda)
        return false;
    if (objeto == m_forma) {
        if (tipo == QEvent::Enter || tipo == QEvent::MouseMove)
            m_ayuda->MuestraTextoAyuda(m_forma->objectName().toUpper() + QStringLiteral("_FORM"));
        return false;
    }
    if (tipo == QEvent::FocusIn || tipo == QEvent::Enter) {
        // "lblFramePagoSPEI" loses "lbl" and gives FRAMEPAGOSPEI, the key part its panel
        // "framePagoSPEI" gives.
        QString nombre = objeto->objectName();
        // A panel's title label speaks for its panel.
        if (nombre.startsWith(QLatin1String("lblFrame")))
            nombre = nombre.mid(3);
        m_ayuda->MuestraTextoAyuda(m_forma->objectName().toUpper() + QLatin1Char('_') + nombre.toUpper());
    }
    // Returning false lets the event continue to its widget; true would swallow focus and pointer
    // handling.
    return false;
}

} // namespace payments::ui
