/*
 * Mails a document's PDF and XML using the issuer's settings. PreparaCorreo merges AjustesCorreo
 * with the caller's texts into a DatosCorreo; EnviaCorreo makes a server and a message from it,
 * calls the injected Enviador and wraps the outcome in a ResultadoCorreo for the closing box.
 * Nothing is kept between calls.
 */
#include "mail/EnvioCorreo.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace mail {

using platform::mail::Step;

bool AjustesCorreo::configurado() const
{
    // Many office relays take no login: the account is needed only when the server asks for one.
    const bool cuenta = !requiereAutenticacion || (!usuario.isEmpty() && !password.isEmpty());
    return !dominio.isEmpty() && !remitente.isEmpty() && cuenta && !puerto.isEmpty();
}

namespace {

// The number a text begins with, as the port box read it: "587abc" gives 587, "abc" 0.
int numeroInicial(const QString &texto)
{
    const QString t = texto.trimmed();
    // A sign is not a digit, so "-25" gives 0. A run of digits too long for an int gives 0 as
    // well, because toInt fails.
    qsizetype n = 0;
    while (n < t.size() && t.at(n).isDigit())
        ++n;
    return n == 0 ? 0 : t.left(n).toInt();
}

} // namespace

// Looks at the name, not the content: "A.PDF" is typed as PDF because the extension is lowered
// first. Other extensions leave the type empty.
platform::mail::Attachment adjunto(const QString &ruta)
{
    const QString ext = QFileInfo(ruta).suffix().toLower();
    if (ext == QStringLiteral("pdf"))
        return {ruta, "application/pdf"};
    if (ext == QStringLiteral("xml"))
        return {ruta, "application/xml"};
    return {ruta, {}};
}

DatosCorreo PreparaCorreo(const AjustesCorreo &a, const QString &direccion, const QString &asunto,
                          const QString &mensaje, const QString &pdf, const QString &xml)
{
    DatosCorreo d;
    d.VServer = a.dominio;
    d.VPort = QString::number(numeroInicial(a.puerto));
    d.VFrom = a.remitente;
    // The blank is added even when one side is empty: with no configured subject, "A12" becomes "
    // A12".
    d.VSubject = a.asunto + QLatin1Char(' ') + asunto;
    d.VAddress = direccion;
    d.VMensaje = a.mensaje + QLatin1Char(' ') + mensaje;
    d.VAuthentication = a.requiereAutenticacion ? 1 : 0;
    d.VSSL = a.ssl;
    d.VUsuarioCorreo = a.usuario;
    d.VPasswordCorreo = a.password;
    d.VArchivoPDF = pdf;
    d.VArchivoXML = xml;
    return d;
}

platform::mail::Server servidorDe(const DatosCorreo &d)
{
    platform::mail::Server s;
    s.host = d.VServer.trimmed();
    s.port = d.VPort.toInt();
    // With VSSL set, 465 gives Implicit and 587 gives StartTls; without it the port does not
    // matter and the result is None.
    s.security = !d.VSSL         ? platform::mail::Security::None
                 : s.port == 465 ? platform::mail::Security::Implicit
                                 : platform::mail::Security::StartTls;
    s.authenticate = d.VAuthentication != 0;
    // An account that is configured but not required stays out of the server data.
    if (s.authenticate) {
        s.user = d.VUsuarioCorreo;
        s.password = d.VPasswordCorreo;
    }
    s.connectTimeoutSeconds = 10;
    return s;
}

ResultadoCorreo EnviaCorreo(const DatosCorreo &d, const std::function<void(const QString &)> &estado,
                            const Enviador &enviador)
{
    const auto dice = [&](const QString &t) {
        if (estado)
            estado(t);
    };
    dice(QStringLiteral("Confirmando Conexión a Internet..."));
    bool numerico = false;
    d.VPort.trimmed().toInt(&numerico);
    // toInt also returns 0 on failure, so the flag is what tells a missing port from a number.
    if (!numerico)
        return {false, QStringLiteral("0"), QStringLiteral("No se ha indicado el puerto del servidor")};
    dice(QStringLiteral("Conectando con SMTP Server (%1)...").arg(d.VServer));
    dice(QStringLiteral("Preparando la Información a Enviar..."));
    platform::mail::Message m;
    m.from = d.VFrom;
    for (const QString &a : d.VAddress.split(QRegularExpression(QStringLiteral("[;,]")), Qt::SkipEmptyParts))
        if (!a.trimmed().isEmpty())
            m.to << a.trimmed();
    m.subject = d.VSubject;
    m.body = d.VMensaje;
    // An empty path means there is no such file and is skipped; a path that leads to no file ends
    // the sending before the server is contacted.
    for (const QString &ruta : {d.VArchivoPDF, d.VArchivoXML}) {
        if (ruta.isEmpty())
            continue;
        if (!QFileInfo(ruta).isFile())
            return {false, QStringLiteral("Adjuntando Archivos"),
                    QStringLiteral("No se ha encontrado el archivo en la siguiente ruta: ") + ruta};
        dice(QStringLiteral("Adjuntando Archivo,%1...").arg(QFileInfo(ruta).fileName()));
        m.attachments.append(adjunto(ruta));
    }
    dice(QStringLiteral("Enviando Correo..."));
    // No step callback is passed; progress here is the texts given to estado. The connection
    // itself is made inside this call, after "Conectando" was already told.
    const auto s = enviador(servidorDe(d), m, {});
    if (!s) {
        // The log gets the error's full text, while the closing box gets its message alone.
        qWarning("mail: %s", qUtf8Printable(s.error().text()));
        return {false, QStringLiteral("Error en el envío del correo"), s.error().message};
    }
    return {true, {}, QStringLiteral("Mensaje enviado")};
}

} // namespace mail
