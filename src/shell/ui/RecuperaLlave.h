#pragma once

#include "platform/MessageSink.h"

#include <QObject>

namespace shell {
struct Contexto;
}

namespace shell::ui {

// The program's messages on their way to the screen (`destino`). One that says this workstation
// holds a company key renewed away (companykey::kLlaveRenovada), or that the database was restored
// at another workstation (kRestauradaEnOtra), asks besides whether an
// administrator signs in here now. On Yes, once the refused action has ended (its transaction
// closed), the sign-in opens for an administrator (frmSplash::Modo::Administrador): the
// workstation takes the current key as it does at the start, while the operator's session and
// every open form, with what was typed in it, stay as they are; the action can then be tried again.
class RecuperaLlave : public platform::MessageSink {
public:
    explicit RecuperaLlave(platform::MessageSink &destino) : m_destino(destino) {}
    // The session whose database and key store the sign-in uses; none offers nothing.
    void conecta(Contexto *ctx) { m_ctx = ctx; }
    platform::Answer show(const platform::Message &m) override;

private:
    void iniciaAdministrador();

    platform::MessageSink &m_destino;
    Contexto *m_ctx = nullptr;
    QObject m_guarda; // what the sign-in's deferred call is tied to
    bool m_pendiente = false;
    bool m_enCurso = false;
    bool m_trasRestaurar = false; // the message was of a restore at another workstation
};

// What the offer adds to the message.
extern const QString kOfertaAdministrador;

} // namespace shell::ui
