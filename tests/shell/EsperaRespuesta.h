#pragma once

#include "shell/ui/frmSplash.h"

#include <QEventLoop>

namespace pruebas {

// The sign-in checks the password on a worker: after Enter, runs the events until the form has
// acted on the answer (at once when no check was started, as for a refused login).
inline void esperaRespuesta(shell::ui::frmSplash &splash)
{
    if (!splash.comprobando())
        return;
    QEventLoop bucle;
    QObject::connect(&splash, &shell::ui::frmSplash::comprobacionTerminada, &bucle, &QEventLoop::quit);
    bucle.exec();
}

} // namespace pruebas
