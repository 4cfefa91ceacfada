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
}

bool AyudaContextual::eventFilter(QObject *objeto, QEvent *evento)
{
    const auto tipo = evento->type();
    if (m_ayuda && (tipo == QEvent::FocusIn || tipo == QEvent::Enter))
        m_ayuda->MuestraTextoAyuda(m_forma->objectName().toUpper() + QLatin1Char('_') +
                                   objeto->objectName().toUpper());
    return false;
}

} // namespace payments::ui
