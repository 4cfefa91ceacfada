#pragma once

class QWidget;

namespace shell::ui {

// Shows a window opened by an action from `desde` in front and active. A window of its own opens
// over the work area of `desde` (the main window's area of forms when `desde` is in it, else its
// window), no larger than that area and the screen leave, centred on it, its title bar in sight. A
// modal window without a parent takes `desde` as its parent.
void muestraAlFrente(QWidget *ventana, QWidget *desde);

} // namespace shell::ui
