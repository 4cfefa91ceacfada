#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

namespace shell::ui {
class ModAyuda;
}

namespace payments::ui {

// The help mode's text for the control the operator enters or points at: the key is the form's
// name and the control's, upper-cased, joined by "_"; a fold-out panel's title label ("lblFrame…")
// passes its panel's key, and the form's own background the key part FORM. Watches every named
// control the form holds when it is made; does nothing while the help mode is off or without one.
class AyudaContextual : public QObject {
public:
    AyudaContextual(QWidget *forma, shell::ui::ModAyuda *ayuda);

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    QWidget *m_forma;
    QPointer<shell::ui::ModAyuda> m_ayuda;
};

} // namespace payments::ui
