/*
 * Turns the fields of the plain mail window into what the sender needs, and the sender's answers
 * into text for the operator. servidorMail and mensajeMail prepare the call, estadoMail labels its
 * steps, and avisoFallaMail chooses the box when it fails. The functions keep no state.
 */
#include "mail/CorreoDirecto.h"

#include "mail/EnvioCorreo.h"

namespace mail {

using platform::mail::Step;

namespace {

// The curl code the sender puts at the head of an error's detail ("curl 6: ..."); -1 when none.
int codigoCurl(const platform::Error &e)
{
    if (!e.detail.startsWith(QStringLiteral("curl ")))
        return -1;
    bool ok = false;
    // For "curl 28: timed out", mid(5) leaves "28: timed out" and the section before the colon is
    // 28.
    const int n = e.detail.mid(5).section(QLatin1Char(':'), 0, 0).toInt(&ok);
    return ok ? n : -1;
}

} // namespace

platform::mail::Server servidorMail(const DatosMail &d)
{
    platform::mail::Server s;
    s.host = d.Servidor.trimmed();
    s.port = 25;
    s.security = platform::mail::Security::None;
    s.authenticate = false;
    return s;
}

platform::mail::Message mensajeMail(const DatosMail &d)
{
    platform::mail::Message m;
    m.from = d.MiMail.trimmed();
    m.to << d.ParaMail.trimmed();
    // An empty copy box would be an empty recipient that every server refuses.
    if (d.CCMail.trimmed() != QStringLiteral("-") && !d.CCMail.trimmed().isEmpty())
        m.cc << d.CCMail.trimmed();
    m.subject = d.Titulo;
    m.body = d.Mensaje;
    // Only the exact marker drops the files; an empty Archivo still attaches them.
    if (d.Archivo != kSinArchivo)
        for (const QString &ruta : {d.VArchivoPDF, d.VArchivoXML})
            if (!ruta.isEmpty())
                m.attachments.append(adjunto(ruta));
    return m;
}

// Steps after Connection are reported over an open connection, so they share one label.
QString estadoMail(Step paso)
{
    return paso == Step::Connection ? QStringLiteral("Conectando...") : QStringLiteral("Conectado");
}

platform::Message avisoFallaMail(const platform::Error &e)
{
    const auto error = [](const QString &texto, platform::Icon icono) {
        return platform::Message{QStringLiteral("Error"), texto, icono, platform::Buttons::Ok};
    };
    // A server may refuse relaying at the sender or at the recipient, so both codes count. The
    // match depends on the wording of the sender's message.
    if ((e.code == QStringLiteral("smtp-destinatario") || e.code == QStringLiteral("smtp-remitente")) &&
        e.message.contains(QStringLiteral("respuesta: 550 Relay"), Qt::CaseInsensitive))
        return error(QStringLiteral("Ese Servidor no permite enviar mails sin cuenta"),
                     platform::Icon::Critical);
    if (e.code == QStringLiteral("smtp-conexion")) {
        // In curl, 6 is an unresolved host, 28 a time-out and 7 a failed connection. Code 7 also
        // covers a refused connection, so without "No route" in the detail it falls through to the
        // general box.
        switch (codigoCurl(e)) {
        case 6: return error(QStringLiteral("No existe el Servidor"), platform::Icon::Warning);
        case 28: return error(QStringLiteral("Tiempo agotado para conexion"), platform::Icon::Warning);
        case 7:
            if (e.detail.contains(QStringLiteral("No route"), Qt::CaseInsensitive))
                return error(QStringLiteral("Sin ruta al Servidor"), platform::Icon::Warning);
            break;
        default: break;
        }
    }
    return {QStringLiteral("TELORINA"), e.message, platform::Icon::None, platform::Buttons::Ok};
}

} // namespace mail
