#pragma once

#include <functional>

class QWidget;

namespace platform::ui {

// Runs `accion` once, on the event loop's pass after `ventana` was first painted, so that work the
// window does not need in order to be seen waits until it has been seen. A window that is not
// painted within `esperaMs` of its show (a display that never exposes it) runs it then, so the work
// is never lost. Nothing runs if the window is destroyed first.
void trasPrimerPintado(QWidget *ventana, std::function<void()> accion, int esperaMs = 1000);

} // namespace platform::ui
