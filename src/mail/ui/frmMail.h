#pragma once

#include "mail/ComponenteCorreo.h"
#include "mail/ui/VentanaEnvio.h"

class QPushButton;

namespace mail::ui {

// "Enviando Mail...": hands the message to the sender component as soon as it is shown, lists
// the component's status lines and progress, tells success or the failure in Spanish, and
// closes whatever the outcome.
class frmMail : public VentanaEnvio {
    Q_OBJECT
public:
    explicit frmMail(platform::MessageSink &sink, QWidget *parent = nullptr,
                     Enviador enviador = platform::mail::send);

    DatosCorreo datos; // the members the opener sets before showing the form

    // The sending; true when the message went out.
    bool Command1_Click();

protected:
    bool envia() override { return Command1_Click(); }

private:
    void CORREO_Status(const QString &texto);

    QPushButton *Command1;
};

} // namespace mail::ui
