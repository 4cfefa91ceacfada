#pragma once

#include <QWidget>

#include <functional>

class QPushButton;

namespace setup::ui {

// The guide to the picture formats and sizes the layouts expect. One window at a time: show()
// brings the open one forward. It closes with its button or when it loses the focus.
class frmFormatoImagenes : public QWidget {
    Q_OBJECT
public:
    explicit frmFormatoImagenes(QWidget *parent = nullptr);

    // The open guide, or a new one shown through `muestraVentana` (plain show() when empty).
    static frmFormatoImagenes *muestra(const std::function<void(QWidget *)> &muestraVentana);
    static frmFormatoImagenes *abierta();

    void cmdCerrar_Click();

    QPushButton *cmdCerrar;

protected:
    void focusOutEvent(QFocusEvent *e) override;
};

} // namespace setup::ui
