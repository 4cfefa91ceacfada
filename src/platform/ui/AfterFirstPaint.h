#pragma once

#include <functional>

class QWidget;

namespace platform::ui {

// Runs `action` once, on the event loop's pass after `window` was first painted, so that work the
// window does not need in order to be seen waits until it has been seen. A window that is not
// painted within `waitMs` of its show (a display that never exposes it) runs it then, so the work
// is never lost. Nothing runs if the window is destroyed first.
void afterFirstPaint(QWidget *window, std::function<void()> action, int waitMs = 1000);

} // namespace platform::ui
