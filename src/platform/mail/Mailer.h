#pragma once

#include "platform/Result.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace platform::mail {

// How the conversation with the server is protected: none, STARTTLS required after the greeting,
// or TLS from the first byte (smtps, usually port 465). Certificates and host names are always
// verified.
enum class Security { None, StartTls, Implicit };

struct Server {
    QString host;
    int port = 25;
    Security security = Security::StartTls;
    bool authenticate = false;
    QString user;
    QString password;
    int connectTimeoutSeconds = 10;
    int timeoutSeconds = 120;
    QString caFile; // an added trust anchor; never turns verification off
};

struct Attachment {
    QString path;        // the file sent, byte for byte
    QByteArray mimeType; // application/octet-stream when empty
};

struct Message {
    QString from;
    QStringList to; // one address each
    QStringList cc; // copies: a Cc header, and each one a recipient of the conversation
    QString subject;
    QString body; // plain text
    QList<Attachment> attachments;
};

// The steps a sending goes through; a failure names the one that failed.
enum class Step { Connection, Tls, Authentication, Sender, Recipient, Data };
QString stepName(Step s); // "conexión", "TLS", ...

// The protection actually used: authentication never travels in clear, so a server without TLS
// that asks for a password gets STARTTLS required, unless it is this very machine.
Security effectiveSecurity(const Server &server);

// The message as sent: MIME with a UTF-8 plain-text body and each attachment in Base64, headers
// encoded so that no value can add a header line. Fails with kind Validation when an address
// holds a control character (NUL, a line break...) or angle brackets, or the subject or an
// attachment's file name holds a control character; with kind Io, naming the path, when an
// attachment cannot be read.
Result<QByteArray> composeMessage(const Message &m, const QDateTime &date = QDateTime::currentDateTime());

// Sends the message. A failure is an Error whose code is "smtp-<step>" (see stepName) and whose
// message says in Spanish which step failed; neither names the password. `progress` hears each
// step as it starts.
Status send(const Server &server, const Message &message, const std::function<void(Step)> &progress = {});

} // namespace platform::mail
