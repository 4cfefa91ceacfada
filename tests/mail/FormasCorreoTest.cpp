// The two other mail windows over the same sender: the plain port-25 window ("Enviar Mails") and
// the component window ("Enviando Mail..."), against the loopback SMTP double.

#include "AnalizaCorreo.h"
#include "fakes/SmtpDouble.h"
#include "mail/ComponenteCorreo.h"
#include "mail/CorreoDirecto.h"
#include "mail/ui/Mail.h"
#include "mail/ui/frmMail.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using platform::mail::Security;

namespace {

const QString kPassword = QStringLiteral("s3cr3to-del-correo");

// Runs what a window queues when it is shown, without waiting for new events. Several rounds leave
// room for work that queues more work, so the tests can check the outcome right afterwards.
void asienta()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

class FormasCorreoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(carpeta.isValid());
        pdf = carpeta.filePath(QStringLiteral("B7.PDF"));
        xml = carpeta.filePath(QStringLiteral("B7.XML"));
        // 7 and 256 share no factor, so each run of 256 bytes holds every value once, but out of
        // order: after 252 comes 259 % 256 = 3. The pattern differs from a plain count, and 2000
        // bytes cover it more than seven times.
        for (int i = 0; i < 2000; ++i)
            bytesPdf.append(char((i * 7) % 256));
        // The lone dot on the last line would end an SMTP message if it travelled unescaped.
        bytesXml = QByteArray("<?xml version=\"1.0\"?>\r\n<a/>\r\n.\r\n");
        escribe(pdf, bytesPdf);
        escribe(xml, bytesXml);
    }
    static void escribe(const QString &ruta, const QByteArray &datos)
    {
        QFile f(ruta);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(datos);
    }
    // The sender, sent to the double's port whatever port the window asked for; the server the
    // window asked for is kept.
    mail::Enviador alDoble(int puerto)
    {
        // `pedido` is filled before the port is replaced, so a test can check the port the window
        // chose, 25 or 587, although the double listens on another. The port is captured by value,
        // but the fixture by pointer, so the sender must not outlive the test.
        return [this, puerto](const platform::mail::Server &s, const platform::mail::Message &m,
                              const std::function<void(platform::mail::Step)> &p) {
            pedido = s;
            platform::mail::Server local = s;
            local.port = puerto;
            return platform::mail::send(local, m, p);
        };
    }

    // The component window's members for a sending from the issuer to one customer over `puerto`,
    // the PDF and the XML attached.
    mail::DatosCorreo aLaVentana(const char *puerto) const
    {
        // The port is text, as the window takes it, so a case can pass one that is no number or is
        // out of range. Subject, message and account are left at their defaults for the tests that
        // need them to fill in.
        mail::DatosCorreo d;
        d.VServer = QStringLiteral("127.0.0.1");
        d.VPort = QString::fromLatin1(puerto);
        d.VFrom = QStringLiteral("facturas@emisor.mx");
        d.VAddress = QStringLiteral("cliente@ejemplo.mx");
        d.VArchivoPDF = pdf;
        d.VArchivoXML = xml;
        return d;
    }

    // The socket window set for a sending from the issuer to one customer, both files attached.
    void aLaVentana(mail::ui::Mail &forma) const
    {
        // No port is set here. The test that sends through this window expects it to ask for 25 by
        // itself.
        forma.VServer = QStringLiteral("127.0.0.1");
        forma.VFrom = QStringLiteral("facturas@emisor.mx");
        forma.VAddress = QStringLiteral("cliente@ejemplo.mx");
        forma.VArchivoPDF = pdf;
        forma.VArchivoXML = xml;
    }

    QTemporaryDir carpeta;
    QString pdf;
    QString xml;
    QByteArray bytesPdf;
    QByteArray bytesXml;
    // The server of the last sending as the window asked for it. It is written by the sender from
    // `alDoble`, so it means nothing until a sending has reached that sender.
    platform::mail::Server pedido;
    // Collects the boxes a window would show. It keeps them for the whole test, so loops over
    // cases clear it at the start of each turn.
    platform::RecordingSink sink;
};

TEST(CorreoDirecto, copyAndAttachmentsFollowTheBoxes)
{
    // `copias` is the copy list expected and `adjuntos` the number of files. The indicator in
    // `archivo` decides on both files together: "Ninguno..." drops them even though their paths
    // are filled in.
    const struct {
        const char *cc;
        const char *archivo;
        QStringList copias;
        int adjuntos;
        const char *por;
    } casos[] = {
        {"-", "", {}, 2, "a dash means no copy"},
        {"", "", {}, 2, "an empty copy box is no copy, not an empty recipient"},
        {"conta@ejemplo.mx", "", {QStringLiteral("conta@ejemplo.mx")}, 2, "a copy address"},
        {"-", "Ninguno...", {}, 0, "no files when the indicator says none"},
    };
    for (const auto &c : casos) {
        mail::DatosMail d;
        // The spaces around the host are there to be trimmed, as the check of `s.host` below
        // expects.
        d.Servidor = QStringLiteral(" smtp.ejemplo.mx ");
        d.MiMail = QStringLiteral("facturas@emisor.mx");
        d.ParaMail = QStringLiteral("cliente@ejemplo.mx");
        d.CCMail = QString::fromLatin1(c.cc);
        d.Archivo = QString::fromLatin1(c.archivo);
        // The test creates no such files, so composing the message can't depend on their being
        // there.
        d.VArchivoPDF = QStringLiteral("/x/B7.PDF");
        d.VArchivoXML = QStringLiteral("/x/B7.XML");
        const auto m = mensajeMail(d);
        EXPECT_EQ(m.to, QStringList{QStringLiteral("cliente@ejemplo.mx")}) << c.por;
        EXPECT_EQ(m.cc, c.copias) << c.por;
        // Fatal, because the checks below index the attachments. The PDF goes before the XML.
        ASSERT_EQ(m.attachments.size(), c.adjuntos) << c.por;
        if (c.adjuntos == 2) {
            EXPECT_EQ(m.attachments[0].path, d.VArchivoPDF) << c.por;
            EXPECT_EQ(m.attachments[1].path, d.VArchivoXML) << c.por;
        }
        const auto s = servidorMail(d);
        EXPECT_EQ(s.host, QStringLiteral("smtp.ejemplo.mx"));
        // Port 25, no TLS and no login are what this window uses in all the cases.
        EXPECT_EQ(s.port, 25);
        EXPECT_EQ(s.security, Security::None);
        EXPECT_FALSE(s.authenticate);
    }
}

TEST(CorreoDirecto, eachFailureHasItsBox)
{
    using platform::Icon;
    // The code alone doesn't choose the box. The connection failures share one code and are told
    // apart by the words of the detail: "No route to host" and "Connection refused" both come as
    // curl 7 and get different boxes. A refused recipient gets the account text when the reply
    // says "Relay access denied", while another 550 reply does not. What isn't recognised falls
    // back to the error's own message, without an icon.
    const struct {
        const char *codigo;
        const char *mensaje;
        const char *detalle;
        const char *titulo;
        const char *texto;
        Icon icono;
    } casos[] = {
        {"smtp-destinatario",
         "El servidor rechazó al destinatario a@b.mx (respuesta: 550 Relay access denied)",
         "curl 55: RCPT failed", "Error", "Ese Servidor no permite enviar mails sin cuenta", Icon::Critical},
        {"smtp-conexion", "Falló la conexión", "curl 6: Could not resolve host: nohay", "Error",
         "No existe el Servidor", Icon::Warning},
        {"smtp-conexion", "Falló la conexión", "curl 28: Connection timed out after 10001 milliseconds",
         "Error", "Tiempo agotado para conexion", Icon::Warning},
        {"smtp-conexion", "Falló la conexión", "curl 7: Failed to connect: No route to host", "Error",
         "Sin ruta al Servidor", Icon::Warning},
        {"smtp-conexion", "Falló la conexión", "curl 7: Failed to connect: Connection refused", "TELORINA",
         "Falló la conexión", Icon::None},
        {"smtp-destinatario",
         "El servidor rechazó al destinatario a@b.mx (respuesta: 550 5.1.1 Mailbox unavailable)",
         "curl 55: RCPT failed", "TELORINA",
         "El servidor rechazó al destinatario a@b.mx (respuesta: 550 5.1.1 Mailbox unavailable)", Icon::None},
    };
    for (const auto &c : casos) {
        const platform::Error e{platform::ErrorKind::Network, QString::fromLatin1(c.codigo),
                                QString::fromUtf8(c.mensaje), QString::fromLatin1(c.detalle)};
        const auto m = mail::avisoFallaMail(e);
        EXPECT_EQ(m.title, QString::fromLatin1(c.titulo)) << c.detalle;
        EXPECT_EQ(m.text, QString::fromUtf8(c.texto)) << c.detalle;
        EXPECT_EQ(m.icon, c.icono) << c.detalle;
    }
}

TEST_F(FormasCorreoTest, theSocketWindowSendsBothFilesOnPort25AndCloses)
{
    fakes::SmtpDouble servidor;
    mail::ui::Mail forma(sink, nullptr, alDoble(servidor.port()));
    aLaVentana(forma);
    forma.VSubject = QStringLiteral("Comprobante B7");
    // CRLF line ends and a lone dot are put in on purpose. The body is compared further down with
    // LF ends and the dot still on its line.
    forma.VMensaje = QStringLiteral("Primera línea\r\n.\r\nÚltima");
    forma.show();
    // Showing the window is enough to send: no button is pressed, and the event rounds carry the
    // sending through.
    asienta();

    EXPECT_TRUE(forma.enviado());
    EXPECT_FALSE(forma.isVisible()) << "the window closes once the message went out";
    // Success is silent in this window, unlike in the component window, which shows a box.
    EXPECT_TRUE(sink.messages.isEmpty());
    EXPECT_EQ(pedido.port, 25);
    EXPECT_FALSE(pedido.authenticate);
    // The label can still be read after closing because `forma` is a local object, which closing
    // hides but doesn't destroy.
    EXPECT_EQ(forma.findChild<QLabel *>(QStringLiteral("Estado"))->text(), QStringLiteral("Cerrado"));
    EXPECT_EQ(servidor.destinatarios(), QStringList{QStringLiteral("cliente@ejemplo.mx")})
        << "the empty copy box adds no recipient";

    const Correo c = analiza(servidor.mensaje());
    EXPECT_EQ(c.cabeceras.value("to"), QByteArray("<cliente@ejemplo.mx>"));
    EXPECT_FALSE(c.cabeceras.contains("cc"));
    EXPECT_EQ(decodifica(c.cabeceras.value("subject")), QStringLiteral("Comprobante B7"));
    ASSERT_EQ(c.partes.size(), 3);
    // The body as its multi-line box holds it: lines end in LF, a lone dot stays a line.
    EXPECT_EQ(QString::fromUtf8(c.partes[0].cuerpo), QStringLiteral("Primera línea\n.\nÚltima"));
    EXPECT_EQ(c.partes[1].cuerpo, bytesPdf);
    EXPECT_EQ(c.partes[2].cuerpo, bytesXml);
}

TEST_F(FormasCorreoTest, theSocketWindowSaysWhyAndStaysOpen)
{
    // The double is gone at the end of the inner scope, so its port number has nobody behind it.
    int cerrado = 0;
    {
        fakes::SmtpDouble efimero;
        cerrado = efimero.port();
    }
    // The last value is the reply given to the refused recipient. Its words matter, since they are
    // what selects the box about servers that need an account.
    fakes::SmtpDouble relay(
        {{}, {}, false, {QStringLiteral("cliente@ejemplo.mx")}, "550 Relay access denied"});
    const struct {
        int puerto;
        const char *titulo;
        const char *texto;
    } casos[] = {
        {relay.port(), "Error", "Ese Servidor no permite enviar mails sin cuenta"},
        {cerrado, "TELORINA", "Falló la conexión con el servidor de correo 127.0.0.1:"},
    };
    for (const auto &c : casos) {
        // The sink belongs to the fixture, so without this the second case would find two boxes
        // and fail the count.
        sink.messages.clear();
        mail::ui::Mail forma(sink, nullptr, alDoble(c.puerto));
        aLaVentana(forma);
        forma.show();
        asienta();
        EXPECT_FALSE(forma.enviado()) << c.texto;
        EXPECT_TRUE(forma.isVisible()) << c.texto;
        ASSERT_EQ(sink.messages.size(), 1) << c.texto;
        EXPECT_EQ(sink.messages[0].title, QString::fromLatin1(c.titulo));
        // Only the start is compared: for the closed port the text goes on after the colon with
        // the cause.
        EXPECT_TRUE(sink.messages[0].text.startsWith(QString::fromUtf8(c.texto)))
            << sink.messages[0].text.toStdString();
    }
    EXPECT_EQ(relay.mensajes(), 0);
}

TEST(ComponenteCorreo, failureTextsAreCleanedAndPutInSpanish)
{
    // White space is trimmed and runs of it become one space, and capitals don't matter for
    // finding the translation. The whole text has to match: with ", please" at the end the known
    // phrase isn't translated. A text without a translation comes back cleaned.
    const struct {
        const char *del;
        const char *mostrado;
    } casos[] = {
        {"  invalid remote port  ", "Puerto Remoto No Valido"},
        {"INVALID OR MISSING SMTP HOST NAME", "host name SMTP No valido o falta el nombre de host SMTP"},
        {"The file you tried to attach does not exist", "El Archivo que trata de Adjuntar No Existe"},
        {"Timeout occurred: The SMTP Host did not respond to the request",
         "Se Agoto Tiempo de espera: The Host SMTP no ha respondido a la solicitud"},
        {"Server   said no\r\n", "Server said no"},
        {"Invalid remote port, please", "Invalid remote port, please"},
    };
    for (const auto &c : casos)
        EXPECT_EQ(mail::TraduceFallaCorreo(QString::fromLatin1(c.del)), QString::fromUtf8(c.mostrado))
            << c.del;
}

TEST_F(FormasCorreoTest, theComponentWindowRefusesWhatItCannotSend)
{
    // Each case spoils one field and leaves the others fit to send, so the reason shown can only
    // come from that field. 70000 is a number, but above 65535, the highest TCP port.
    const struct {
        const char *servidor;
        const char *puerto;
        const char *para;
        const char *de;
        bool sinXml;
        const char *razon;
    } casos[] = {
        {"", "25", "cliente@ejemplo.mx", "facturas@emisor.mx", false,
         "host name SMTP No valido o falta el nombre de host SMTP"},
        {"127.0.0.1", "veinticinco", "cliente@ejemplo.mx", "facturas@emisor.mx", false,
         "Puerto Remoto No Valido"},
        {"127.0.0.1", "70000", "cliente@ejemplo.mx", "facturas@emisor.mx", false, "Puerto Remoto No Valido"},
        {"127.0.0.1", "25", "", "facturas@emisor.mx", false, "Receptor de E-mail No especificado"},
        {"127.0.0.1", "25", "cliente\r\nBcc: x@y.mx", "facturas@emisor.mx", false,
         "Falta Receptor o dirección de correo electrónico no valido"},
        {"127.0.0.1", "25", "cliente@ejemplo.mx", "facturas", false,
         "Del remitente falta o no válido dirección de correo electrónico"},
        {"127.0.0.1", "25", "cliente@ejemplo.mx", "facturas@emisor.mx", true,
         "El Archivo que trata de Adjuntar No Existe"},
    };
    for (const auto &c : casos) {
        sink.messages.clear();
        bool llamado = false;
        // This sender touches no network and just notes that it was called. `llamado` must stay
        // false, which shows that the checks come before any sending.
        mail::ui::frmMail forma(sink, nullptr,
                                [&](const platform::mail::Server &, const platform::mail::Message &,
                                    const std::function<void(platform::mail::Step)> &) {
                                    llamado = true;
                                    return platform::Status{};
                                });
        // The usual data goes in first and the fields of the case over it. In the other order the
        // defaults would undo the case.
        forma.datos = aLaVentana(c.puerto);
        forma.datos.VServer = QString::fromLatin1(c.servidor);
        forma.datos.VAddress = QString::fromLatin1(c.para);
        forma.datos.VFrom = QString::fromLatin1(c.de);
        if (c.sinXml)
            forma.datos.VArchivoXML = carpeta.filePath(QStringLiteral("NOESTA.XML"));
        // The button's handler is called directly, without showing the window, and its result says
        // whether the mail was sent.
        EXPECT_FALSE(forma.Command1_Click()) << c.razon;
        EXPECT_FALSE(llamado) << c.razon;
        // One box per attempt, made of a fixed opening line and the reason under it. The count is
        // fatal because the checks below read the first box.
        ASSERT_EQ(sink.messages.size(), 1) << c.razon;
        EXPECT_EQ(sink.messages[0].text,
                  QStringLiteral("No se pudo enviar el correo por las siguiente(s) razon(es): \r\n") +
                      QString::fromUtf8(c.razon));
        EXPECT_EQ(sink.messages[0].icon, platform::Icon::None);
    }
}

TEST_F(FormasCorreoTest, theComponentWindowSendsShowsItsProgressAndCloses)
{
    fakes::SmtpDouble servidor({QStringLiteral("facturas"), kPassword, true, {}});
    mail::ui::frmMail forma(sink, nullptr, alDoble(servidor.port()));
    // The window is told 587 while the double listens elsewhere. That is why both the status list
    // and `pedido` are checked for 587 further down.
    forma.datos = aLaVentana("587");
    // Two recipients in one field, separated by a semicolon and a space. The server must receive
    // them as two addresses, in this order and without the space.
    forma.datos.VAddress = QStringLiteral("cliente@ejemplo.mx; conta@ejemplo.mx");
    forma.datos.VSubject = QStringLiteral("Comprobante B7");
    forma.datos.VMensaje = QStringLiteral("Adjunto");
    forma.datos.VUsuarioCorreo = QStringLiteral("facturas");
    forma.datos.VPasswordCorreo = kPassword;
    forma.datos.VAuthentication = 1;
    forma.show();
    asienta();

    EXPECT_TRUE(forma.enviado());
    EXPECT_FALSE(forma.isVisible());
    ASSERT_EQ(sink.messages.size(), 1);
    EXPECT_EQ(sink.messages[0].text, QStringLiteral("Correo Enviado con Exito!"));
    EXPECT_EQ(sink.messages[0].icon, platform::Icon::None);
    EXPECT_EQ(pedido.port, 587);
    EXPECT_TRUE(pedido.authenticate);
    auto *lista = forma.findChild<QListWidget *>(QStringLiteral("lstStatus"));
    // Fatal, because the first and last lines are read next. What stands between them is left
    // open, so intermediate steps may change their wording.
    ASSERT_GE(lista->count(), 4);
    EXPECT_EQ(lista->item(0)->text(), QStringLiteral("Conectando con 127.0.0.1:587"));
    EXPECT_EQ(lista->item(lista->count() - 1)->text(), QStringLiteral("Mensaje enviado"));
    // The progress text is cleared once the sending is over.
    EXPECT_TRUE(forma.findChild<QLabel *>(QStringLiteral("lblProgress"))->text().isEmpty());
    // The list is visible to whoever uses the machine, so none of its lines may show the password.
    for (int i = 0; i < lista->count(); ++i)
        EXPECT_FALSE(lista->item(i)->text().contains(kPassword));

    EXPECT_EQ(servidor.destinatarios(),
              (QStringList{QStringLiteral("cliente@ejemplo.mx"), QStringLiteral("conta@ejemplo.mx")}));
    const Correo c = analiza(servidor.mensaje());
    ASSERT_EQ(c.partes.size(), 3);
    EXPECT_TRUE(c.partes[1].cabeceras.value("content-disposition").contains("filename=\"B7.PDF\""));
    EXPECT_EQ(c.partes[1].cuerpo, bytesPdf);
    EXPECT_EQ(c.partes[2].cuerpo, bytesXml);
}

TEST_F(FormasCorreoTest, theComponentWindowLeavesTheAccountOutWhenNotAuthenticating)
{
    fakes::SmtpDouble servidor;
    mail::ui::frmMail forma(sink, nullptr, alDoble(servidor.port()));
    forma.datos = aLaVentana("25");
    // User and password are filled in although authentication is off. The window must drop them
    // before the sender sees them, as the checks on `pedido` show, and the dialogue must hold no
    // AUTH command.
    forma.datos.VUsuarioCorreo = QStringLiteral("facturas");
    forma.datos.VPasswordCorreo = kPassword;
    forma.datos.VAuthentication = 0;
    EXPECT_TRUE(forma.Command1_Click());
    EXPECT_FALSE(pedido.authenticate);
    EXPECT_TRUE(pedido.user.isEmpty());
    EXPECT_TRUE(pedido.password.isEmpty());
    for (const QString &l : servidor.dialogo())
        EXPECT_FALSE(l.startsWith(QStringLiteral("AUTH"), Qt::CaseInsensitive)) << l.toStdString();
}

TEST_F(FormasCorreoTest, aServerFailureReachesTheOperatorWithItsStep)
{
    // The same user with another password, so the connection succeeds and the login is the step
    // that fails.
    fakes::SmtpDouble servidor({QStringLiteral("facturas"), QStringLiteral("otra"), true, {}});
    mail::ui::frmMail forma(sink, nullptr, alDoble(servidor.port()));
    forma.datos = aLaVentana("25");
    // Without attachments the window still sends, so the only failure left is the one the server
    // gives.
    forma.datos.VArchivoPDF.clear();
    forma.datos.VArchivoXML.clear();
    forma.datos.VUsuarioCorreo = QStringLiteral("facturas");
    forma.datos.VPasswordCorreo = kPassword;
    forma.datos.VAuthentication = 1;
    EXPECT_FALSE(forma.Command1_Click());
    ASSERT_EQ(sink.messages.size(), 1);
    // The operator reads which step failed and for which user, but the password that was tried
    // must not appear in the box.
    EXPECT_TRUE(sink.messages[0].text.contains(QStringLiteral("Falló la autenticación del usuario facturas")))
        << sink.messages[0].text.toStdString();
    EXPECT_FALSE(sink.messages[0].text.contains(kPassword));
    EXPECT_EQ(servidor.mensajes(), 0);
}

} // namespace
