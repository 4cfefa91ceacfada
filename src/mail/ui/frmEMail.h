#pragma once

#include "mail/ui/VentanaEnvio.h"

namespace shell {
struct Contexto;
}

namespace mail::ui {

// "Enviando Correo Electrónico": sends the message as soon as it is shown, lists each progress
// text, tells the outcome in one message box and closes.
class frmEMail : public VentanaEnvio {
    Q_OBJECT
public:
    frmEMail(platform::MessageSink &sink, QWidget *parent = nullptr,
             Enviador enviador = platform::mail::send);

    DatosCorreo datos; // the members the opener sets before showing the form

    // The sending itself, run once the window is shown; true when the message went out.
    bool EnviaCorreo();

protected:
    bool envia() override { return EnviaCorreo(); }
};

// Opens the mail window for one document with the issuer's settings and waits until it closes.
// True when the message went out. Refused, nothing sent, when the operator does not hold "Envíar
// Documentos" as the database holds him now (shell::CompruebaPermiso's words).
bool EnviaCorreoDocumento(shell::Contexto &ctx, const QString &direccion, const QString &asunto,
                          const QString &mensaje, const QString &pdf, const QString &xml, QWidget *parent,
                          const Enviador &enviador = platform::mail::send);

} // namespace mail::ui
