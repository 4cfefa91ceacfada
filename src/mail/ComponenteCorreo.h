#pragma once

#include "mail/EnvioCorreo.h"

#include <QString>

#include <functional>

namespace mail {

// What the sender component tells its window while it sends.
struct EventosCorreo {
    std::function<void(int)> Progress;               // percentage done
    std::function<void(const QString &)> Status;     // one status line
    std::function<void()> SendSuccesful;             // the message went out
    std::function<void(const QString &)> SendFailed; // why it did not, in the component's words
};

// The sender component behind the "Enviando Mail..." window: set, then Send. It checks what it is
// given with its own English failure texts (host, port, recipient, sender, attachments) and then
// hands the message to the program's one SMTP sender; a server's failure arrives as the sender's
// own message, which names the step. Send raises its events while it runs and returns whether the
// message went out.
class ComponenteCorreo {
public:
    explicit ComponenteCorreo(Enviador enviador = platform::mail::send) : m_enviador(std::move(enviador)) {}

    QString separador = QStringLiteral(";"); // between the attachments of the list
    QString servidor;
    QString remitente;
    QString destinatario; // one or more, separated by ";" or ","
    QString asunto;
    QString mensaje;
    QString adjuntos; // paths separated by `separador`
    bool autenticacion = false;
    QString usuario;
    QString password;
    int puerto = 25; // below 1 or above 65535: "Invalid Remote Port"

    EventosCorreo eventos;

    bool Send();

private:
    Enviador m_enviador;
};

// The component set from a mail window's members: the PDF then the XML attached, the account only
// when authenticating, the port as its text reads (-1, refused, when it is no number).
ComponenteCorreo componenteDe(const DatosCorreo &d, Enviador enviador = platform::mail::send);

// A failure text of the component as the operator reads it: cleaned with LimpiaTexto and, when it
// is one of the component's English texts (letter case and outer blanks aside), put in Spanish.
QString TraduceFallaCorreo(const QString &explicacion);

} // namespace mail
