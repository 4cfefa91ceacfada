#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

namespace fakes {

// What the SMTP double accepts.
struct SmtpCuenta {
    QString usuario;
    QString password;
    bool exigeAutenticacion = false;     // MAIL FROM before AUTH is refused with 530
    QStringList destinatariosRechazados; // RCPT TO these gets the refusal below
    QByteArray rechazo = "550 5.1.1 Mailbox unavailable";
    bool ofreceAutenticacion = true; // false: EHLO lists no AUTH and AUTH is refused, as on a relay
    bool rechazaMensaje = false;     // the message after DATA gets 554 instead of being queued
};

// An SMTP server on 127.0.0.1 and a free port, in a thread of its own, speaking the plain
// dialogue (EHLO, AUTH PLAIN and LOGIN, MAIL, RCPT, DATA, QUIT; no STARTTLS). It keeps the
// commands it received and the last message, dot-unstuffed, for the test to check.
class SmtpDouble {
public:
    explicit SmtpDouble(SmtpCuenta cuenta = {});
    ~SmtpDouble();
    SmtpDouble(const SmtpDouble &) = delete;
    SmtpDouble &operator=(const SmtpDouble &) = delete;

    int port() const;
    QStringList dialogo() const;       // every command line received, in order
    QByteArray mensaje() const;        // the content of the last DATA
    QString remitente() const;         // the last MAIL FROM address
    QStringList destinatarios() const; // the accepted RCPT TO addresses of the last message
    int mensajes() const;              // messages accepted

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace fakes
