/*
 * Builds a MIME message and delivers it over SMTP with libcurl, turning a failure into the step
 * where it happened and a text for the operator. send() composes and checks the message first, so
 * bad input fails before libcurl is touched. One Conversation is then shared with two callbacks
 * during the transfer: onRead() feeds the payload from it and onDebug() records the last SMTP verb
 * and reply in it. If the transfer fails, failedStep() combines that record with the curl code,
 * and the error's code and message follow from the step.
 */
#include "platform/mail/Mailer.h"

#include "platform/net/Curl.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QUuid>

#include <algorithm>

namespace platform::mail {

namespace {

// Each output line is 76 base64 characters plus CRLF, the last one possibly shorter. 100 bytes
// give 136 characters, so lines of 76 and 60, 140 bytes in all, just what is reserved. Empty data
// gives no line.
QByteArray base64Lines(const QByteArray &data)
{
    const QByteArray b = data.toBase64();
    QByteArray out;
    out.reserve(b.size() + b.size() / 76 * 2 + 2);
    for (qsizetype i = 0; i < b.size(); i += 76)
        out += b.mid(i, 76) + "\r\n";
    return out;
}

// Printable ASCII only, 32 to 126: a tab, a line break or DEL makes it false, an empty string
// true.
bool isAscii(const QString &s)
{
    for (const QChar c : s)
        if (c.unicode() > 126 || c.unicode() < 32)
            return false;
    return true;
}

// RFC 2047 encoded words of at most 39 bytes of text each, on folded lines: the first line with its
// "Subject: " stays within the 76 characters that RFC allows a line with encoded words. A value never ends a
// header line early, whatever it holds.
QByteArray encodedWords(const QString &text)
{
    // This text goes out unfolded on one header line, so the limit of 900 keeps it under the 998
    // characters a mail line may hold. Empty text also returns here.
    if (isAscii(text) && text.size() < 900)
        return text.toUtf8();
    QByteArray out;
    QByteArray chunk;
    const auto flush = [&] {
        if (chunk.isEmpty())
            return;
        // Decoders drop the blanks between adjacent encoded words, so the folded pieces join again
        // without a gap.
        if (!out.isEmpty())
            out += "\r\n ";
        out += "=?UTF-8?B?" + chunk.toBase64() + "?=";
        chunk.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        QString ch(text.at(i));
        // Both halves of a surrogate pair must be converted together, since one half alone has no
        // UTF-8 form.
        if (text.at(i).isHighSurrogate() && i + 1 < text.size())
            ch += text.at(++i);
        const QByteArray bytes = ch.toUtf8();
        // The word is closed before a character that would pass 39 bytes, so no character is
        // split. 39 bytes become 52 base64 characters, 64 with the markers and 73 after "Subject:
        // ". Twenty "ñ" (40 bytes) give words of 38 and 2 bytes.
        if (chunk.size() + bytes.size() > 39)
            flush();
        chunk += bytes;
    }
    flush();
    return out;
}

// NUL, line breaks and every other control character: a header value never carries one, encoded
// or not, since a reader would decode it back into the header.
bool hasControl(const QString &s)
{
    return std::any_of(s.cbegin(), s.cend(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

// The value as the operator may be shown it, each control character a blank.
QString printable(QString s)
{
    for (QChar &c : s)
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char(' ');
    return s;
}

Status checkAddress(const QString &a)
{
    // Angle brackets are refused because composeMessage() and send() put the address between a
    // pair of them, and one inside would end it early.
    if (a.trimmed().isEmpty() || !a.contains(QLatin1Char('@')) || hasControl(a) ||
        a.contains(QLatin1Char('<')) || a.contains(QLatin1Char('>')))
        return Error{ErrorKind::Validation,
                     QStringLiteral("smtp-direccion"),
                     QStringLiteral("La dirección de correo no es válida: %1").arg(printable(a)),
                     {}};
    return {};
}

// The text in what opens the operator's sentence, so it is passed as a Spanish subject such as "El
// asunto".
Status checkHeaderValue(const QString &what, const QString &value)
{
    if (hasControl(value))
        return Error{
            ErrorKind::Validation,
            QStringLiteral("smtp-encabezado"),
            QStringLiteral("%1 del correo tiene caracteres de control: %2").arg(what, printable(value)),
            {}};
    return {};
}

QByteArray rfc2822Date(const QDateTime &d)
{
    // The sign comes from the whole offset and the digits from its absolute value: -12600 seconds
    // are -210 minutes, written "-0330".
    const int offset = d.offsetFromUtc() / 60;
    const QChar sign = offset < 0 ? QLatin1Char('-') : QLatin1Char('+');
    // The C locale keeps day and month names in English, as mail headers require, whatever the
    // operator's language.
    return (QLocale::c().toString(d, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss")) + QLatin1Char(' ') + sign +
            QStringLiteral("%1%2")
                .arg(std::abs(offset) / 60, 2, 10, QLatin1Char('0'))
                .arg(std::abs(offset) % 60, 2, 10, QLatin1Char('0')))
        .toLatin1();
}

// State of one send, reached by the libcurl callbacks through a plain pointer: it must stay alive
// and in place until curl_easy_perform() returns.
struct Conversation {
    const std::function<void(Step)> *progress = nullptr;
    QByteArray lastCommand;
    QByteArray lastReply;
    bool quitting = false; // after QUIT, the step that failed and its reply are already known
    QByteArray payload;
    // Bytes of payload already handed to libcurl, from 0 up to payload.size().
    qsizetype sent = 0;
};

// Receives libcurl's trace piece by piece and keeps only the server's latest reply and the latest
// known verb. It must return 0, as libcurl requires.
int onDebug(CURL *, curl_infotype type, char *data, size_t size, void *user)
{
    auto *c = static_cast<Conversation *>(user);
    const QByteArray line = QByteArray(data, qsizetype(size)).trimmed();
    if (type == CURLINFO_HEADER_IN) {
        if (!c->quitting)
            c->lastReply = line.left(200);
        return 0;
    }
    if (type != CURLINFO_HEADER_OUT)
        return 0;
    // Only the verb is kept: the lines after AUTH carry the credentials.
    const QByteArray verb = line.left(line.indexOf(' ') < 0 ? line.size() : line.indexOf(' ')).toUpper();
    // The list also drops the lines that follow AUTH: they are not verbs, so they are not stored
    // and lastCommand stays "AUTH" until the next command.
    static const QList<QByteArray> known{"EHLO", "HELO", "STARTTLS", "AUTH", "MAIL", "RCPT", "DATA", "QUIT"};
    if (!known.contains(verb))
        return 0;
    // Returns before lastCommand is set: after a refused RCPT, the closing QUIT and its reply
    // leave "RCPT" and the refusal in place.
    if (verb == "QUIT") {
        c->quitting = true;
        return 0;
    }
    c->lastCommand = verb;
    // The pointer may lead to an empty std::function, and calling one throws. EHLO and HELO report
    // nothing, since send() announces the connection itself.
    if (c->progress && *c->progress) {
        if (verb == "STARTTLS")
            (*c->progress)(Step::Tls);
        else if (verb == "AUTH")
            (*c->progress)(Step::Authentication);
        else if (verb == "MAIL")
            (*c->progress)(Step::Sender);
        else if (verb == "RCPT")
            (*c->progress)(Step::Recipient);
        else if (verb == "DATA")
            (*c->progress)(Step::Data);
    }
    return 0;
}

// Copies the next piece, at most size * count bytes. With a payload of 100000 and room for 65536,
// the calls return 65536, 34464 and then 0, which tells libcurl the upload is over.
size_t onRead(char *buffer, size_t size, size_t count, void *user)
{
    auto *c = static_cast<Conversation *>(user);
    const qsizetype n = std::min<qsizetype>(qsizetype(size * count), c->payload.size() - c->sent);
    if (n <= 0)
        return 0;
    memcpy(buffer, c->payload.constData() + c->sent, size_t(n));
    c->sent += n;
    return size_t(n);
}

bool isTlsFailure(CURLcode rc)
{
    switch (rc) {
    // This is the code for a server that does not offer the STARTTLS that send() demanded.
    case CURLE_USE_SSL_FAILED:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_SHUTDOWN_FAILED: return true;
    default: return false;
    }
}

// The order matters. TLS codes come first because an implicit TLS handshake fails before any
// command is sent, and the empty lastCommand would then read as a connection failure. Other curl
// codes do not tell which command was refused, so the last verb decides.
Step failedStep(CURLcode rc, const Conversation &c)
{
    if (isTlsFailure(rc))
        return Step::Tls;
    if (rc == CURLE_LOGIN_DENIED || c.lastCommand == "AUTH")
        return Step::Authentication;
    if (c.lastCommand.isEmpty() || c.lastCommand == "EHLO" || c.lastCommand == "HELO")
        return Step::Connection;
    if (c.lastCommand == "STARTTLS")
        return Step::Tls;
    if (c.lastCommand == "MAIL")
        return Step::Sender;
    if (c.lastCommand == "RCPT")
        return Step::Recipient;
    return Step::Data;
}

QString failureMessage(Step step, const Server &s, const Message &m, const QString &reply)
{
    const QString where = QStringLiteral("%1:%2").arg(s.host).arg(s.port);
    const QString answer = reply.isEmpty() ? QString() : QStringLiteral(" (respuesta: %1)").arg(reply);
    switch (step) {
    case Step::Connection:
        return QStringLiteral("Falló la conexión con el servidor de correo %1. Posible error : nombre del "
                              "Servidor incorrecto o número de puerto incorrecto")
            .arg(where);
    case Step::Tls:
        return QStringLiteral(
                   "Falló la conexión segura (TLS) con el servidor de correo %1: el servidor no la "
                   "ofrece o su certificado no es válido")
            .arg(where);
    case Step::Authentication:
        return QStringLiteral("Falló la autenticación del usuario %1 en el servidor de correo %2. Posible "
                              "error : error en la el nombre de usuario, o en el password")
                   .arg(s.user, where) +
               answer;
    case Step::Sender:
        return QStringLiteral("El servidor de correo %1 rechazó al remitente %2").arg(where, m.from) + answer;
    case Step::Recipient:
        // All recipients are named, because only the verb RCPT was recorded and not the address it
        // carried.
        return QStringLiteral("El servidor de correo %1 rechazó al destinatario %2")
                   .arg(where, (m.to + m.cc).join(QStringLiteral(", "))) +
               answer;
    case Step::Data: break;
    }
    return QStringLiteral("El servidor de correo %1 no aceptó el mensaje").arg(where) + answer;
}

QString stepCode(Step s)
{
    switch (s) {
    case Step::Connection: return QStringLiteral("smtp-conexion");
    case Step::Tls: return QStringLiteral("smtp-tls");
    case Step::Authentication: return QStringLiteral("smtp-autenticacion");
    case Step::Sender: return QStringLiteral("smtp-remitente");
    case Step::Recipient: return QStringLiteral("smtp-destinatario");
    case Step::Data: break;
    }
    return QStringLiteral("smtp-envio");
}

} // namespace

QString stepName(Step s)
{
    switch (s) {
    case Step::Connection: return QStringLiteral("conexión");
    case Step::Tls: return QStringLiteral("TLS");
    case Step::Authentication: return QStringLiteral("autenticación");
    case Step::Sender: return QStringLiteral("remitente");
    case Step::Recipient: return QStringLiteral("destinatario");
    case Step::Data: break;
    }
    return QStringLiteral("envío");
}

Security effectiveSecurity(const Server &server)
{
    // Only a login with Security::None can be changed below; a chosen TLS mode, or a session
    // without credentials, stays as set.
    if (server.security != Security::None || !server.authenticate)
        return server.security;
    const QString host = server.host.trimmed().toLower();
    const bool local = host == QStringLiteral("localhost") || host == QStringLiteral("::1") ||
                       host.startsWith(QStringLiteral("127."));
    return local ? Security::None : Security::StartTls;
}

// Checks every address, the subject and the attachment names before building anything, so those
// errors come back before a file is read.
Result<QByteArray> composeMessage(const Message &m, const QDateTime &date)
{
    if (auto s = checkAddress(m.from); !s)
        return s.error();
    if (m.to.isEmpty())
        return Error{ErrorKind::Validation,
                     QStringLiteral("smtp-direccion"),
                     QStringLiteral("El correo no tiene destinatario"),
                     {}};
    for (const auto &a : m.to + m.cc)
        if (auto s = checkAddress(a); !s)
            return s.error();
    if (auto s = checkHeaderValue(QStringLiteral("El asunto"), m.subject); !s)
        return s.error();
    for (const auto &a : m.attachments)
        if (auto s =
                checkHeaderValue(QStringLiteral("El nombre de un adjunto"), QFileInfo(a.path).fileName());
            !s)
            return s.error();

    // Base64 has no "_", so the "=_" in the boundary cannot occur inside an encoded part, and no
    // content can be taken for a separator.
    const QByteArray boundary = "=_telorina_" + QUuid::createUuid().toByteArray(QUuid::Id128);
    const QString domain = m.from.section(QLatin1Char('@'), 1).trimmed();
    QByteArray out;
    out += "Date: " + rfc2822Date(date) + "\r\n";
    out += "From: <" + m.from.trimmed().toUtf8() + ">\r\n";
    QByteArrayList to;
    for (const auto &a : m.to)
        to << "<" + a.trimmed().toUtf8() + ">";
    out += "To: " + to.join(", ") + "\r\n";
    QByteArrayList cc;
    for (const auto &a : m.cc)
        cc << "<" + a.trimmed().toUtf8() + ">";
    if (!cc.isEmpty())
        out += "Cc: " + cc.join(", ") + "\r\n";
    out += "Subject: " + encodedWords(m.subject) + "\r\n";
    out += "Message-ID: <" + QUuid::createUuid().toByteArray(QUuid::WithoutBraces) + "@" + domain.toUtf8() +
           ">\r\n";
    out += "MIME-Version: 1.0\r\n";
    // The second CRLF is the blank line that ends the headers; a header added after it would
    // become body text.
    out += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
    out += "--" + boundary + "\r\n";
    out += "Content-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: base64\r\n\r\n";
    // Base64 keeps lines short whatever the body holds, and none can begin with a dot, which has a
    // meaning of its own in SMTP.
    out += base64Lines(m.body.toUtf8());
    for (const auto &a : m.attachments) {
        QFile f(a.path);
        // One attachment that cannot be opened fails the whole message; nothing is sent without
        // it.
        if (!f.open(QIODevice::ReadOnly))
            return Error{
                ErrorKind::Io, QStringLiteral("smtp-adjunto"),
                QStringLiteral("No se ha encontrado el archivo en la siguiente ruta: %1").arg(a.path),
                f.errorString()};
        const QByteArray data = f.readAll();
        // The name stands between double quotes in both headers, so a quote inside it becomes an
        // apostrophe: a"b.pdf goes out as a'b.pdf.
        const QByteArray name = encodedWords(QFileInfo(a.path).fileName()).replace('"', "'");
        const QByteArray type = a.mimeType.isEmpty() ? QByteArray("application/octet-stream") : a.mimeType;
        out += "--" + boundary + "\r\n";
        out += "Content-Type: " + type + "; name=\"" + name + "\"\r\n";
        out += "Content-Disposition: attachment; filename=\"" + name + "\"\r\n";
        out += "Content-Transfer-Encoding: base64\r\n\r\n";
        out += base64Lines(data);
    }
    // The two dashes after the boundary mark the end of the last part.
    out += "--" + boundary + "--\r\n";
    return out;
}

Status send(const Server &server, const Message &message, const std::function<void(Step)> &progress)
{
    auto payload = composeMessage(message);
    if (!payload)
        return payload.error();

    // The libcurl functions are reached through this table, so a failure to obtain it is an
    // ordinary error for the caller.
    const Result<net::Curl> &loaded = net::curl();
    if (!loaded)
        return loaded.error();
    const net::Curl &api = *loaded;
    CURL *h = api.curl_easy_init();
    if (!h)
        return Error{ErrorKind::Internal,
                     QStringLiteral("curl-init"),
                     QStringLiteral("No se pudo preparar el envío del correo"),
                     {}};
    Conversation c;
    c.progress = &progress;
    c.payload = std::move(*payload);
    const Security security = effectiveSecurity(server);
    const QByteArray url = (security == Security::Implicit ? QByteArray("smtps://") : QByteArray("smtp://")) +
                           server.host.toUtf8() + ":" + QByteArray::number(server.port);
    const QByteArray from = "<" + message.from.trimmed().toUtf8() + ">";
    const QByteArray user = server.user.toUtf8();
    QByteArray password = server.password.toUtf8();
    const QByteArray ca = server.caFile.toUtf8();
    curl_slist *rcpt = nullptr;
    // Cc recipients need their own RCPT, since the server delivers by this list and not by the
    // headers. curl_slist_append() copies the text, so the temporary may go.
    for (const auto &a : message.to + message.cc)
        rcpt = api.curl_slist_append(rcpt, QByteArray("<" + a.trimmed().toUtf8() + ">").constData());
    char errbuf[CURL_ERROR_SIZE] = {};

    api.curl_easy_setopt(h, CURLOPT_URL, url.constData());
    // CURLUSESSL_ALL makes the transfer fail when the upgrade cannot be had, instead of going on
    // in clear.
    api.curl_easy_setopt(h, CURLOPT_USE_SSL,
                         long(security == Security::StartTls ? CURLUSESSL_ALL : CURLUSESSL_NONE));
    api.curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    api.curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!ca.isEmpty())
        api.curl_easy_setopt(h, CURLOPT_CAINFO, ca.constData());
    if (server.authenticate) {
        api.curl_easy_setopt(h, CURLOPT_USERNAME, user.constData());
        api.curl_easy_setopt(h, CURLOPT_PASSWORD, password.constData());
    }
    api.curl_easy_setopt(h, CURLOPT_MAIL_FROM, from.constData());
    api.curl_easy_setopt(h, CURLOPT_MAIL_RCPT, rcpt);
    api.curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
    api.curl_easy_setopt(h, CURLOPT_READFUNCTION, onRead);
    api.curl_easy_setopt(h, CURLOPT_READDATA, &c);
    api.curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, curl_off_t(c.payload.size()));
    api.curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, long(server.connectTimeoutSeconds));
    // This limit covers the whole transfer, connecting included, so large attachments on a slow
    // line must fit in it.
    api.curl_easy_setopt(h, CURLOPT_TIMEOUT, long(server.timeoutSeconds));
    // Keeps libcurl from using signals for its timeouts, which would disturb a program with
    // several threads.
    api.curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    api.curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errbuf);
    // libcurl calls onDebug() only while verbose is on. Without it lastCommand would stay empty,
    // and a refused recipient would be reported as a connection failure.
    api.curl_easy_setopt(h, CURLOPT_VERBOSE, 1L);
    api.curl_easy_setopt(h, CURLOPT_DEBUGFUNCTION, onDebug);
    api.curl_easy_setopt(h, CURLOPT_DEBUGDATA, &c);

    if (progress)
        progress(Step::Connection);
    // Blocks until the transfer ends; both callbacks, and through onDebug() the caller's progress,
    // run on this thread meanwhile.
    const CURLcode rc = api.curl_easy_perform(h);
    // libcurl does not copy the recipient list, so it can be freed only once the transfer is over.
    api.curl_slist_free_all(rcpt);
    api.curl_easy_cleanup(h);
    password.fill('\0');
    if (rc == CURLE_OK)
        return {};
    const Step step = failedStep(rc, c);
    // The server's last reply helps the operator; an AUTH reply carries no credentials.
    const QString reply =
        step == Step::Connection || step == Step::Tls ? QString() : QString::fromUtf8(c.lastReply);
    // The detail keeps curl's number and text beside the operator's message; errbuf starts zeroed,
    // so it reads as empty if libcurl wrote nothing.
    return Error{ErrorKind::Network, stepCode(step), failureMessage(step, server, message, reply),
                 QStringLiteral("curl %1: %2").arg(int(rc)).arg(QString::fromUtf8(errbuf))};
}

} // namespace platform::mail
