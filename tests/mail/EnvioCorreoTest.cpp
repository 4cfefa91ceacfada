// Mail over SMTP against the loopback double: the dialogue, the message as the receiver parses
// it, and the failures of each step as the operator reads them.

#include "mail/EnvioCorreo.h"
#include "AnalizaCorreo.h"
#include "fakes/SmtpDouble.h"
#include "platform/mail/Mailer.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using mail::DatosCorreo;
using platform::mail::Security;

namespace {

const QString kPassword = QStringLiteral("s3cr3to-del-correo");

// What the program writes to its log while it lives.
class RegistroCapturado {
public:
    // The handler is installed first, which also yields the previous one, and then the lines of an
    // earlier capture are dropped. Because the list is shared by all instances, a second capture
    // alive at the same time would empty the first.
    RegistroCapturado() : m_anterior(qInstallMessageHandler(&RegistroCapturado::guarda)) { lineas().clear(); }
    ~RegistroCapturado() { qInstallMessageHandler(m_anterior); }
    QString texto() const { return lineas().join(QLatin1Char('\n')); }

private:
    // Qt takes a plain function pointer as message handler, with no room for an object, so the
    // lines live in a static that `guarda` can reach.
    static QStringList &lineas()
    {
        static QStringList l;
        return l;
    }
    static void guarda(QtMsgType, const QMessageLogContext &, const QString &m) { lineas() << m; }
    QtMessageHandler m_anterior;
};

class EnvioCorreoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(carpeta.isValid());
        pdf = carpeta.filePath(QStringLiteral("A15.PDF"));
        xml = carpeta.filePath(QStringLiteral("A15.XML"));
        // 3000 bytes run through the 256 byte values eleven times and then from 0 to 183, so NUL,
        // CR, LF and the high bytes must all survive the trip.
        for (int i = 0; i < 3000; ++i)
            bytesPdf.append(char(i % 256));
        // The text has a two-byte letter and a line holding a lone dot, which in SMTP would end
        // the message if it travelled unescaped.
        bytesXml =
            QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<cfdi:Comprobante Nombre=\"PEÑA "
                           "& HIJOS\"/>\r\n.\r\n")
                .toUtf8();
        escribe(pdf, bytesPdf);
        escribe(xml, bytesXml);
    }
    // The file is closed when `f` leaves scope, so the data is on disk before a test reads it. A
    // failed assertion returns from this helper alone, but GoogleTest then skips the test body.
    static void escribe(const QString &ruta, const QByteArray &datos)
    {
        QFile f(ruta);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(datos);
    }

    // Goes through the real `PreparaCorreo`, so the sending tests also cover how settings become
    // mail data. The host is loopback on purpose: the security cases further down expect an
    // authenticated sending to stay in clear there, whereas for another host it is raised to
    // STARTTLS.
    DatosCorreo datos(int puerto) const
    {
        mail::AjustesCorreo a;
        a.dominio = QStringLiteral("127.0.0.1");
        a.puerto = QString::number(puerto);
        a.remitente = QStringLiteral("facturas@emisor.mx");
        a.usuario = QStringLiteral("facturas");
        a.password = kPassword;
        a.requiereAutenticacion = true;
        a.asunto = QStringLiteral("Envío de Comprobante Fiscal Digital");
        a.mensaje = QStringLiteral("Adjuntamos su comprobante.");
        return PreparaCorreo(a, QStringLiteral("cliente@ejemplo.mx"),
                             QStringLiteral("HONORARIOS/A15 PEÑA Y ASOCIADOS"), {}, pdf, xml);
    }

    QTemporaryDir carpeta;
    QString pdf;
    QString xml;
    QByteArray bytesPdf;
    QByteArray bytesXml;
};

TEST_F(EnvioCorreoTest, theMessageReachesTheServerWithBothFilesByteForByte)
{
    // The double wants the same account that `datos` fills in, so the sending has to authenticate
    // to get through.
    fakes::SmtpDouble servidor({QStringLiteral("facturas"), kPassword, true, {}});
    QStringList pasos;
    const auto r = EnviaCorreo(datos(servidor.port()), [&](const QString &t) { pasos << t; });
    ASSERT_TRUE(r.enviado) << r.texto.toStdString();
    EXPECT_EQ(r.texto, QStringLiteral("Mensaje enviado"));
    // The whole list is compared, so a step that is added, lost or moved fails here. Attachments
    // are announced by file name, without their folder.
    EXPECT_EQ(pasos, (QStringList{QStringLiteral("Confirmando Conexión a Internet..."),
                                  QStringLiteral("Conectando con SMTP Server (127.0.0.1)..."),
                                  QStringLiteral("Preparando la Información a Enviar..."),
                                  QStringLiteral("Adjuntando Archivo,A15.PDF..."),
                                  QStringLiteral("Adjuntando Archivo,A15.XML..."),
                                  QStringLiteral("Enviando Correo...")}));

    QStringList verbos;
    // Keeps the command word alone: "MAIL FROM:<a@b>" is cut at the space to "MAIL", and the
    // second cut covers a word that ends in a colon. Blank lines are removed afterwards so they
    // can't take the first place.
    for (const QString &l : servidor.dialogo())
        verbos << l.section(QLatin1Char(' '), 0, 0).section(QLatin1Char(':'), 0, 0).toUpper();
    verbos.removeAll(QString());
    EXPECT_TRUE(verbos.startsWith(QStringLiteral("EHLO")));
    EXPECT_LT(verbos.indexOf(QStringLiteral("AUTH")), verbos.indexOf(QStringLiteral("MAIL")));
    EXPECT_LT(verbos.indexOf(QStringLiteral("MAIL")), verbos.indexOf(QStringLiteral("RCPT")));
    EXPECT_LT(verbos.indexOf(QStringLiteral("RCPT")), verbos.indexOf(QStringLiteral("DATA")));
    EXPECT_EQ(servidor.remitente(), QStringLiteral("facturas@emisor.mx"));
    EXPECT_EQ(servidor.destinatarios(), QStringList{QStringLiteral("cliente@ejemplo.mx")});

    const Correo c = analiza(servidor.mensaje());
    EXPECT_EQ(c.cabeceras.value("from"), QByteArray("<facturas@emisor.mx>"));
    EXPECT_EQ(c.cabeceras.value("to"), QByteArray("<cliente@ejemplo.mx>"));
    // The subject is the configured one, a space and then the document text given to
    // `PreparaCorreo`. It holds accents, so it has to be decoded before comparing.
    EXPECT_EQ(decodifica(c.cabeceras.value("subject")),
              QStringLiteral("Envío de Comprobante Fiscal Digital HONORARIOS/A15 PEÑA Y ASOCIADOS"));
    EXPECT_TRUE(c.cabeceras.contains("date"));
    // The identifier ends in the domain of the sender's address, not in the name of the server it
    // was sent through.
    EXPECT_TRUE(c.cabeceras.value("message-id").endsWith("@emisor.mx>"));
    // Fatal, because the lines below index the parts: the text first, then the PDF, then the XML.
    ASSERT_EQ(c.partes.size(), 3);
    EXPECT_TRUE(c.partes[0].cabeceras.value("content-type").startsWith("text/plain; charset=UTF-8"));
    // The space at the end is already in the mail data, as the `PreparaCorreo` test expects of
    // `VMensaje`. It is not added by the encoding.
    EXPECT_EQ(QString::fromUtf8(c.partes[0].cuerpo), QStringLiteral("Adjuntamos su comprobante. "));
    EXPECT_TRUE(c.partes[1].cabeceras.value("content-disposition").contains("filename=\"A15.PDF\""));
    // The type alone is compared, 15 characters, so parameters after it don't matter.
    EXPECT_EQ(c.partes[1].cabeceras.value("content-type").left(15), QByteArray("application/pdf"));
    EXPECT_EQ(c.partes[1].cuerpo, bytesPdf);
    EXPECT_TRUE(c.partes[2].cabeceras.value("content-disposition").contains("filename=\"A15.XML\""));
    EXPECT_EQ(c.partes[2].cuerpo, bytesXml);
}

TEST_F(EnvioCorreoTest, eachFailureNamesItsStepAndNeverThePassword)
{
    // A double is created to obtain a port and destroyed at the end of the inner scope, which
    // leaves a port number with nobody listening for the first case.
    int cerrado = 0;
    {
        fakes::SmtpDouble efimero;
        cerrado = efimero.port();
    }
    // Each double is set up to fail at one step and let the earlier ones pass. `rechaza` accepts
    // the account and refuses the recipient, while `rechazaMensaje` goes as far as the message
    // itself.
    fakes::SmtpDouble conClave({QStringLiteral("facturas"), QStringLiteral("otra-clave"), true, {}});
    fakes::SmtpDouble rechaza(
        {QStringLiteral("facturas"), kPassword, true, {QStringLiteral("cliente@ejemplo.mx")}});
    fakes::SmtpDouble sinTls;
    fakes::SmtpDouble sinAutenticar({QStringLiteral("facturas"), kPassword, true, {}});
    fakes::SmtpCuenta cuentaRechazo{QStringLiteral("facturas"), kPassword, true, {}};
    cuentaRechazo.rechazaMensaje = true;
    fakes::SmtpDouble rechazaMensaje(cuentaRechazo);
    // `codigo` is the code of the sender's error, `contiene` a piece of the text the operator
    // reads, and `por` the reason printed when a check fails.
    const struct {
        int puerto;
        bool ssl;
        bool autentica;
        const char *codigo;
        const char *contiene;
        const char *por;
    } casos[] = {
        {cerrado, false, true, "smtp-conexion", "Falló la conexión con el servidor de correo 127.0.0.1",
         "nobody listens on the port"},
        {conClave.port(), false, true, "smtp-autenticacion", "Falló la autenticación del usuario facturas",
         "the server refuses the password"},
        {sinAutenticar.port(), false, false, "smtp-remitente", "", "the server wants authentication first"},
        {rechaza.port(), false, true, "smtp-destinatario", "rechazó al destinatario cliente@ejemplo.mx",
         "the server refuses the recipient"},
        {rechazaMensaje.port(), false, true, "smtp-envio", "", "the server refuses the message"},
        {sinTls.port(), true, true, "smtp-tls", "Falló la conexión segura (TLS)",
         "SSL asked of a server without STARTTLS"},
    };
    for (const auto &c : casos) {
        DatosCorreo d = datos(c.puerto);
        // Set on the prepared data and not in the settings, so a case changes just these switches.
        // The user and password stay filled in even when authentication is off, and the sending
        // must still go out without logging in.
        d.VSSL = c.ssl;
        if (!c.autentica)
            d.VAuthentication = 0;
        QString codigo;
        QString detalle;
        // Has to exist before the sending, and lives for one turn of the loop, so the log checked
        // below belongs to this case alone.
        RegistroCapturado registro;
        // The real sender still runs and its result is returned untouched. The wrapper only copies
        // the code and detail of the error for the checks below. If `EnviaCorreo` gave up before
        // calling it, `codigo` would stay empty and the code check would fail.
        const auto r = EnviaCorreo(d, {},
                                   [&](const platform::mail::Server &s, const platform::mail::Message &m,
                                       const std::function<void(platform::mail::Step)> &p) {
                                       auto st = platform::mail::send(s, m, p);
                                       if (!st) {
                                           codigo = st.error().code;
                                           detalle = st.error().detail;
                                       }
                                       return st;
                                   });
        const QString log = registro.texto();
        EXPECT_EQ(codigo, QString::fromLatin1(c.codigo)) << c.por;
        // The operator's text must appear in the log word for word, so a report from the operator
        // can be matched to its log line.
        EXPECT_TRUE(!r.texto.isEmpty() && log.contains(r.texto))
            << c.por << ": the failure is logged: " << log.toStdString();
        // The password is looked for in each place the failure is written: the log, the error's
        // detail, and the text and title shown.
        EXPECT_FALSE(log.contains(kPassword)) << c.por << ": " << log.toStdString();
        EXPECT_FALSE(detalle.contains(kPassword)) << c.por;
        EXPECT_FALSE(r.enviado) << c.por;
        EXPECT_TRUE(r.texto.contains(QString::fromUtf8(c.contiene)))
            << c.por << ": " << r.texto.toStdString();
        EXPECT_FALSE(r.texto.contains(kPassword)) << c.por;
        EXPECT_FALSE(r.titulo.contains(kPassword)) << c.por;
    }
    // A refused login or a refused recipient ends the dialogue before a message is taken.
    EXPECT_EQ(conClave.mensajes(), 0);
    EXPECT_EQ(rechaza.mensajes(), 0);
}

TEST_F(EnvioCorreoTest, aMissingAttachmentStopsBeforeTheServerIsReached)
{
    fakes::SmtpDouble servidor({QStringLiteral("facturas"), kPassword, true, {}});
    DatosCorreo d = datos(servidor.port());
    // Changed after the data is prepared, so the PDF is still there and only the second attachment
    // is missing.
    d.VArchivoXML = carpeta.filePath(QStringLiteral("NOEXISTE.XML"));
    QStringList pasos;
    const auto r = EnviaCorreo(d, [&](const QString &t) { pasos << t; });
    EXPECT_FALSE(r.enviado);
    EXPECT_EQ(r.titulo, QStringLiteral("Adjuntando Archivos"));
    EXPECT_EQ(r.texto,
              QStringLiteral("No se ha encontrado el archivo en la siguiente ruta: ") + d.VArchivoXML);
    // The last step is the PDF's: the XML is looked for before it is announced. The empty dialogue
    // below shows that attachments are checked before connecting.
    EXPECT_EQ(pasos.last(), QStringLiteral("Adjuntando Archivo,A15.PDF..."));
    EXPECT_TRUE(servidor.dialogo().isEmpty());
}

TEST(ComposicionCorreo, noValueAddsAHeaderLine)
{
    platform::mail::Message m;
    m.from = QStringLiteral("facturas@emisor.mx");
    m.to = {QStringLiteral("cliente@ejemplo.mx")};
    m.subject = QStringLiteral("Factura A15 — renta de mayo");
    // A well-formed message must pass first. Otherwise the refusals below could come from
    // something the cases have in common, such as the sender.
    auto texto = platform::mail::composeMessage(m);
    ASSERT_TRUE(texto.ok());
    EXPECT_TRUE(texto->contains("To: <cliente@ejemplo.mx>\r\n"));

    // Every control character, wherever it stands in an address or a header value, is refused.
    const struct {
        // In the escape case the literal is cut after \x1B because a hexadecimal escape takes all
        // the hex digits that follow, and the "e" of "ente" is one of them.
        const char *por;
        QString to, cc, subject;
    } malos[] = {
        {"a line break in the address", QStringLiteral("cliente@ejemplo.mx\r\nBcc: x@y.mx"), {}, {}},
        {"NUL in the address",
         QStringLiteral("cliente@ejemplo.mx") + QChar(0) + QStringLiteral("x@y.mx"),
         {},
         {}},
        {"an escape in the address",
         QStringLiteral("cli\x1B"
                        "ente@ejemplo.mx"),
         {},
         {}},
        {"DEL in the address", QStringLiteral("cliente\x7F@ejemplo.mx"), {}, {}},
        {"a C1 control in the address", QStringLiteral("cliente@ejemplo.mx") + QChar(0x85), {}, {}},
        {"a tab in the copy", QStringLiteral("cliente@ejemplo.mx"), QStringLiteral("otro@\tejemplo.mx"), {}},
        {"angle brackets", QStringLiteral("<cliente@ejemplo.mx>"), {}, {}},
        {"no at sign", QStringLiteral("sin-arroba"), {}, {}},
        {"empty", QString(), {}, {}},
        {"a line break in the subject",
         QStringLiteral("cliente@ejemplo.mx"),
         {},
         QStringLiteral("A15\r\nBcc: intruso@otro.mx")},
        {"NUL in the subject", QStringLiteral("cliente@ejemplo.mx"), {}, QStringLiteral("A15") + QChar(0)},
        {"a lone line feed in the subject", QStringLiteral("cliente@ejemplo.mx"), {}, QStringLiteral("A\nB")},
    };
    for (const auto &c : malos) {
        // All three fields are set anew in each turn, so nothing from the previous case is left to
        // cause the refusal.
        m.to = {c.to};
        // An empty string here means no copy at all. A list holding an empty string would be a
        // copy to an empty address.
        m.cc = c.cc.isEmpty() ? QStringList() : QStringList{c.cc};
        m.subject = c.subject;
        const auto r = platform::mail::composeMessage(m);
        EXPECT_FALSE(r.ok()) << c.por;
        // The error is read only when there is one. Its message must not carry the NUL of the
        // refused value along.
        if (!r.ok()) {
            EXPECT_FALSE(r.error().message.contains(QChar(0))) << c.por;
        }
    }
}

// A subject travels in seven bits whatever it holds: text beyond ASCII as RFC 2047 encoded words on
// folded lines of at most 76 characters, as that RFC asks of lines with encoded words, and it reads
// back as it was written.
TEST(ComposicionCorreo, aSubjectTravelsInSevenBitsAndReadsBackWhole)
{
    // In the emoji case 44 one-byte letters put the four bytes of the emoji at places 45 to 48, so
    // a word that ended after 45 bytes would end inside it.
    const struct {
        const char *por;
        QString asunto;
        bool llano; // travels as written
    } casos[] = {
        {"plain ASCII", QStringLiteral("Recibo A15 ACME"), true},
        {"accents and an eñe", QStringLiteral("Envío de Comprobante Fiscal Digital HONORARIOS/A15 PEÑA"),
         false},
        {"an emoji where a word ends",
         QString(44, QLatin1Char('a')) + QString::fromUtf8("\xF0\x9F\x8F\xA0") + QStringLiteral(" renta"),
         false},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.por);
        platform::mail::Message m;
        m.from = QStringLiteral("facturas@emisor.mx");
        m.to = {QStringLiteral("cliente@ejemplo.mx")};
        m.subject = c.asunto;
        const auto texto = platform::mail::composeMessage(m);
        ASSERT_TRUE(texto.ok()) << texto.error().text().toStdString();
        const QByteArray cabeceras = texto->left(texto->indexOf("\r\n\r\n"));
        // The cast matters where `char` is signed: the byte 0xC3 would be -61 there and pass as
        // less than 128.
        for (const char b : cabeceras)
            ASSERT_LT(static_cast<unsigned char>(b), 128u) << "an eight-bit byte in the headers";
        for (const QByteArray &linea : cabeceras.split('\n')) {
            if (linea.contains("=?")) {
                EXPECT_LE(linea.size(), 77) << linea.toStdString(); // 76 and the CR
            }
        }
        // `analiza` unfolds the header, so a subject written over several lines arrives as one
        // value.
        const QByteArray asunto = analiza(*texto).cabeceras.value("subject");
        EXPECT_EQ(decodifica(asunto), c.asunto);
        // Works both ways: plain ASCII must travel exactly as written, and the other subjects must
        // not.
        EXPECT_EQ(asunto == c.asunto.toUtf8(), c.llano) << asunto.toStdString();
    }
}

TEST(ComposicionCorreo, passwordsNeverTravelInClearToAnotherMachine)
{
    // `pedida` is what the settings ask for and `usada` what is really used. No security is raised
    // to STARTTLS when a password would go to another host. Without a password, or towards
    // loopback, it stays as asked, and implicit TLS is kept.
    const struct {
        const char *host;
        Security pedida;
        bool autentica;
        Security usada;
    } casos[] = {
        {"smtp.emisor.mx", Security::None, true, Security::StartTls},
        {"smtp.emisor.mx", Security::None, false, Security::None},
        {"smtp.emisor.mx", Security::Implicit, true, Security::Implicit},
        {"127.0.0.1", Security::None, true, Security::None},
        {"localhost", Security::None, true, Security::None},
    };
    for (const auto &c : casos) {
        platform::mail::Server s;
        s.host = QString::fromLatin1(c.host);
        s.security = c.pedida;
        s.authenticate = c.autentica;
        EXPECT_EQ(platform::mail::effectiveSecurity(s), c.usada) << c.host;
    }
}

TEST(PreparaCorreo, portSubjectAndServerFollowTheIssuersSettings)
{
    mail::AjustesCorreo a;
    a.dominio = QStringLiteral("smtp.emisor.mx");
    a.asunto = QStringLiteral("Asunto");
    a.mensaje = QStringLiteral("Cuerpo");
    a.usuario = QStringLiteral("u");
    a.password = QStringLiteral("p");
    // The port is read from its leading digits: "587abc" gives 587 and "abc" gives 0. With SSL on,
    // 465 means TLS from the start and 587 means STARTTLS. The first case has SSL off and still
    // expects STARTTLS, because it authenticates against a host that isn't loopback.
    const struct {
        const char *puerto;
        bool ssl;
        bool autentica;
        const char *vport;
        Security seguridad;
    } casos[] = {
        {"587", false, true, "587", Security::StartTls},
        {"587abc", true, true, "587", Security::StartTls},
        {"465", true, false, "465", Security::Implicit},
        {"abc", false, false, "0", Security::None},
    };
    for (const auto &c : casos) {
        a.puerto = QString::fromLatin1(c.puerto);
        a.ssl = c.ssl;
        a.requiereAutenticacion = c.autentica;
        const DatosCorreo d =
            PreparaCorreo(a, QStringLiteral("x@y.mx"), QStringLiteral("HONORARIOS/A15 ACME"), {}, {}, {});
        EXPECT_EQ(d.VPort, QString::fromLatin1(c.vport)) << c.puerto;
        EXPECT_EQ(d.VSubject, QStringLiteral("Asunto HONORARIOS/A15 ACME"));
        EXPECT_EQ(d.VMensaje, QStringLiteral("Cuerpo "));
        const auto s = servidorDe(d);
        EXPECT_EQ(platform::mail::effectiveSecurity(s), c.seguridad) << c.puerto;
        // The user is set in the settings of all the cases, so it is `servidorDe` that must leave
        // it out when authentication is off.
        EXPECT_EQ(s.user.isEmpty(), !c.autentica) << "credentials only with authentication";
    }
}

} // namespace
