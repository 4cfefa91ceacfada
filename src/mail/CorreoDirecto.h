#pragma once

#include "platform/MessageSink.h"
#include "platform/Result.h"
#include "platform/mail/Mailer.h"

#include <QString>

namespace mail {

// The fields of the plain port-25 mail window ("Enviar Mails") as its opener and its load fill
// them.
struct DatosMail {
    QString Servidor;
    QString Nombre;
    QString MiMail;
    QString ParaMail;
    QString CCMail; // "-" or empty: no copy
    QString Titulo;
    QString Archivo; // "Ninguno..." sends no files
    QString Mensaje;
    QString VArchivoPDF;
    QString VArchivoXML;
};

inline const QString kSinArchivo = QStringLiteral("Ninguno...");

// Port 25, no authentication: this window never holds a password, so nothing secret travels in
// clear.
platform::mail::Server servidorMail(const DatosMail &d);

// The message: to ParaMail, a copy to CCMail unless it is "-" or empty, the PDF then the XML
// attached unless Archivo says "Ninguno...".
platform::mail::Message mensajeMail(const DatosMail &d);

// The text of the state label at each step of the sending.
QString estadoMail(platform::mail::Step paso);

// The box a failed sending shows: a relay refusal, an unknown host, a time-out and a host out of
// reach have their own texts; anything else shows the sender's message, which names the step.
platform::Message avisoFallaMail(const platform::Error &e);

} // namespace mail
