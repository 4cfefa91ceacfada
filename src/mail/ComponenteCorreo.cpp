/*
 * Sends one mail through a set-then-send component and puts its English failure texts into
 * Spanish. componenteDe fills the component from a window's DatosCorreo; Send validates those
 * fields, builds a server with servidorDe and a message, and calls the injected Enviador. Progress
 * and outcome travel back through the callbacks in eventos, which have to be set before Send
 * because it reports while it runs. Send raises its texts untranslated, so TraduceFallaCorreo is a
 * separate step for whoever shows them.
 */
#include "mail/ComponenteCorreo.h"

#include "shell/TextoUtil.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace mail {

using platform::mail::Step;

namespace {

// The lookup compares the whole text, so a failure literal changed in Send has to be changed here
// too, or the operator reads it in English.
const struct {
    const char *ingles;
    const char *espanol;
} kTraducciones[] = {
    {"Invalid or Missing SMTP Host Name", "host name SMTP No valido o falta el nombre de host SMTP"},
    {"Invalid or Missing POP3 Host Name", "host name POP3 No valido o falta el nombre de host POP3"},
    {"Invalid Remote Port", "Puerto Remoto No Valido"},
    {"Missing or Invalid Recipient E-mail Address",
     "Falta Receptor o dirección de correo electrónico no valido"},
    {"No Recipient E-mail Address Specified", "Receptor de E-mail No especificado"},
    {"Invalid Cc: Recipient E-mail Address", "Inválida Cc: Dirección de correo electrónico"},
    {"Invalid Bcc: Recipient E-mail Address", "Inválida Bcc: Dirección de correo electrónico"},
    {"Missing or Invalid Sender E-mail Address",
     "Del remitente falta o no válido dirección de correo electrónico"},
    {"Timeout occurred: The SMTP Host did not respond to the request",
     "Se Agoto Tiempo de espera: The Host SMTP no ha respondido a la solicitud"},
    {"The file you tried to attach does not exist", "El Archivo que trata de Adjuntar No Existe"},
    {"Too many recipients", "Hay demasiados destinatarios"},
    {"Sending HTML requires MIME encoding", "El envío de HTML requiere la codificación MIME"},
};

bool direccionValida(const QString &a)
{
    static const QRegularExpression forma(QStringLiteral("^[^@\\s<>]+@[^@\\s<>]+$"));
    return forma.match(a.trimmed()).hasMatch();
}

// Data leaves the switch and takes the closing text. With no default case, compilers can warn when
// Step gains a value.
QString textoPaso(Step paso, const platform::mail::Server &s)
{
    switch (paso) {
    case Step::Connection: return QStringLiteral("Conectando con %1:%2").arg(s.host).arg(s.port);
    case Step::Tls: return QStringLiteral("Estableciendo la conexión segura");
    case Step::Authentication: return QStringLiteral("Autenticando al usuario %1").arg(s.user);
    case Step::Sender: return QStringLiteral("Enviando el remitente");
    case Step::Recipient: return QStringLiteral("Enviando los destinatarios");
    case Step::Data: break;
    }
    return QStringLiteral("Enviando el mensaje");
}

// Fixed marks per step, not a measure of bytes sent. Send adds 0 before the first step and 100
// after success, so a failed sending stays at the last mark reached.
int porcentaje(Step paso)
{
    switch (paso) {
    case Step::Connection: return 10;
    case Step::Tls: return 20;
    case Step::Authentication: return 30;
    case Step::Sender: return 40;
    case Step::Recipient: return 50;
    case Step::Data: break;
    }
    return 60;
}

} // namespace

// The checks stop at the first failure, so SendFailed is raised at most once per call, and the
// sender is not called until all of them pass.
bool ComponenteCorreo::Send()
{
    // Returning false lets a check report and leave in one statement. The callbacks are tested
    // first because calling an empty std::function throws.
    const auto falla = [this](const QString &texto) {
        if (eventos.SendFailed)
            eventos.SendFailed(texto);
        return false;
    };
    const auto estado = [this](const QString &texto) {
        if (eventos.Status)
            eventos.Status(texto);
    };
    const auto avance = [this](int n) {
        if (eventos.Progress)
            eventos.Progress(n);
    };

    if (servidor.trimmed().isEmpty())
        return falla(QStringLiteral("Invalid or Missing SMTP Host Name"));
    if (puerto < 1 || puerto > 65535)
        return falla(QStringLiteral("Invalid Remote Port"));
    QStringList para;
    for (const QString &a :
         destinatario.split(QRegularExpression(QStringLiteral("[;,]")), Qt::SkipEmptyParts))
        if (!a.trimmed().isEmpty())
            para << a.trimmed();
    if (para.isEmpty())
        return falla(QStringLiteral("No Recipient E-mail Address Specified"));
    // One malformed address refuses the whole message, not just that recipient.
    for (const QString &a : para)
        if (!direccionValida(a))
            return falla(QStringLiteral("Missing or Invalid Recipient E-mail Address"));
    if (!direccionValida(remitente))
        return falla(QStringLiteral("Missing or Invalid Sender E-mail Address"));

    platform::mail::Message m;
    m.from = remitente.trimmed();
    m.to = para;
    m.subject = asunto;
    m.body = mensaje;
    // Empty pieces are skipped, so ";b.xml" attaches one file. isFile also refuses a folder.
    for (const QString &ruta : adjuntos.split(separador, Qt::SkipEmptyParts)) {
        if (!QFileInfo(ruta).isFile())
            return falla(QStringLiteral("The file you tried to attach does not exist"));
        m.attachments.append(adjunto(ruta));
    }

    // Carries just the fields servidorDe reads; addresses, texts and files are already in m.
    DatosCorreo d;
    d.VServer = servidor;
    d.VPort = QString::number(puerto);
    d.VSSL = puerto == 465; // the smtps port speaks TLS from the first byte
    d.VAuthentication = autenticacion ? 1 : 0;
    d.VUsuarioCorreo = usuario;
    d.VPasswordCorreo = password;
    const platform::mail::Server s = servidorDe(d);

    avance(0);
    const auto st = m_enviador(s, m, [&](Step paso) {
        estado(textoPaso(paso, s));
        avance(porcentaje(paso));
    });
    if (!st) {
        // curl's code 28 is a time-out. It gets the component's own text, which TraduceFallaCorreo
        // can find in its table; other failures keep the sender's message.
        if (st.error().code == QStringLiteral("smtp-conexion") &&
            st.error().detail.startsWith(QStringLiteral("curl 28:")))
            return falla(QStringLiteral("Timeout occurred: The SMTP Host did not respond to the request"));
        return falla(st.error().message);
    }
    avance(100);
    estado(QStringLiteral("Mensaje enviado"));
    if (eventos.SendSuccesful)
        eventos.SendSuccesful();
    return true;
}

ComponenteCorreo componenteDe(const DatosCorreo &d, Enviador enviador)
{
    ComponenteCorreo c(std::move(enviador));
    // Has to be the same character that joins the two paths below, since Send splits the list by
    // it.
    c.separador = QStringLiteral(";");
    c.servidor = d.VServer;
    c.remitente = d.VFrom;
    c.destinatario = d.VAddress;
    c.asunto = d.VSubject;
    c.mensaje = d.VMensaje;
    c.adjuntos = d.VArchivoPDF + QStringLiteral(";") + d.VArchivoXML;
    c.autenticacion = d.VAuthentication != 0;
    if (c.autenticacion) {
        c.usuario = d.VUsuarioCorreo;
        c.password = d.VPasswordCorreo;
    }
    bool numero = false;
    const int puerto = d.VPort.trimmed().toInt(&numero);
    // "587" gives 587 and "abc" gives -1, which Send's range check turns into "Invalid Remote
    // Port".
    c.puerto = numero ? puerto : -1;
    return c;
}

// Blanks are trimmed for the comparison alone. A text with no match, such as a server's message,
// comes back cleaned but untranslated.
QString TraduceFallaCorreo(const QString &explicacion)
{
    const QString limpio = shell::LimpiaTexto(explicacion);
    for (const auto &t : kTraducciones)
        if (limpio.trimmed().compare(QString::fromUtf8(t.ingles), Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(t.espanol);
    return limpio;
}

} // namespace mail
