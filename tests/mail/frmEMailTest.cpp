// The mail window the document browser opens for one document, offscreen, against the loopback
// SMTP double: a message that goes out, a recipient the server refuses, a server that never answers.

#include "mail/ui/frmEMail.h"
#include "AnalizaCorreo.h"
#include "fakes/SmtpDouble.h"

#include <QApplication>
#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Five passes rather than one, so that an event posted while another is being handled still gets
// its turn before the caller looks at the window.
void asienta()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

// A port on 127.0.0.1 that takes the connection and never says a word.
class PuertoMudo {
public:
    PuertoMudo()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        // The zeroed sin_port asks the kernel for any free port, which getsockname reads back
        // below, so parallel runs do not fight over a fixed number.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t largo = sizeof a;
        // The chain stops at the first failure and leaves m_puerto at 0, which the test checks
        // before using it. Nothing calls accept: once listen succeeds the kernel completes the
        // handshake by itself, so the client is connected and then waits for a greeting that does
        // not come.
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 ||
            ::listen(m_fd, 4) != 0 || ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&a), &largo) != 0)
            return;
        m_puerto = ntohs(a.sin_port);
    }
    ~PuertoMudo()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // The destructor closes m_fd, so a copy would close the same descriptor twice.
    PuertoMudo(const PuertoMudo &) = delete;
    PuertoMudo &operator=(const PuertoMudo &) = delete;
    int puerto() const { return m_puerto; }

private:
    int m_fd = -1;
    int m_puerto = 0;
};

// Gives each test two small attachments on disk, mail data that differ only in the port, and a
// sink that records what the operator is told.
class frmEMailTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(carpeta.isValid());
        pdf = carpeta.filePath(QStringLiteral("A15.PDF"));
        xml = carpeta.filePath(QStringLiteral("A15.xml"));
        for (const auto &[ruta, datos] :
             {std::pair{pdf, QByteArray("%PDF-1.4\n%\xe2\xe3\n")},
              std::pair{xml, QByteArray("<?xml version=\"1.0\"?>\r\n<a/>\r\n")}}) {
            QFile f(ruta);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(datos);
        }
    }
    mail::DatosCorreo datos(int puerto) const
    {
        mail::DatosCorreo d;
        d.VServer = QStringLiteral("127.0.0.1");
        d.VPort = QString::number(puerto);
        d.VFrom = QStringLiteral("facturas@emisor.mx");
        d.VAddress = QStringLiteral("cliente@ejemplo.mx");
        d.VSubject = QStringLiteral("Recibo A15");
        d.VMensaje = QStringLiteral("Adjuntamos su recibo.");
        d.VArchivoPDF = pdf;
        d.VArchivoXML = xml;
        return d;
    }
    // The window as the browser opens it: shown, it sends at once and closes.
    bool envia(mail::ui::frmEMail &forma, const mail::DatosCorreo &d)
    {
        // The data go in before show(), because showing the window is what starts the send. The
        // visibility check is an EXPECT, so enviado() is still returned when it fails.
        forma.datos = d;
        forma.show();
        asienta();
        EXPECT_FALSE(forma.isVisible());
        return forma.enviado();
    }
    QStringList estados(const mail::ui::frmEMail &forma) const
    {
        QStringList out;
        // The list is found by its object name. If there is no such child the result is an empty
        // list, which fails the comparison instead of dereferencing null.
        const auto *lista = forma.findChild<QListWidget *>(QStringLiteral("lstStatus"));
        for (int i = 0; lista && i < lista->count(); ++i)
            out << lista->item(i)->text();
        return out;
    }

    QTemporaryDir carpeta;
    QString pdf;
    QString xml;
    platform::RecordingSink sink;
};

TEST_F(frmEMailTest, sendsTheDocumentWithItsTwoFilesAndSaysSo)
{
    fakes::SmtpDouble servidor;
    mail::ui::frmEMail forma(sink);
    EXPECT_TRUE(envia(forma, datos(servidor.port())));
    ASSERT_EQ(sink.messages.size(), 1);
    EXPECT_EQ(sink.messages[0].title, QStringLiteral("TELORINA"));
    EXPECT_EQ(sink.messages[0].text, QStringLiteral("Mensaje enviado"));
    EXPECT_EQ(servidor.mensajes(), 1);
    EXPECT_EQ(servidor.remitente(), QStringLiteral("facturas@emisor.mx"));
    EXPECT_EQ(servidor.destinatarios(), QStringList{QStringLiteral("cliente@ejemplo.mx")});
    const Correo c = analiza(servidor.mensaje());
    // One part for the text and one for each file, so the attachments are parts 1 and 2, the PDF
    // first.
    ASSERT_EQ(c.partes.size(), 3);
    EXPECT_TRUE(c.partes[1].cabeceras.value("content-disposition").contains("filename=\"A15.PDF\""));
    EXPECT_TRUE(c.partes[2].cabeceras.value("content-disposition").contains("filename=\"A15.xml\""));
    // The whole list is compared, so a missing, extra or reordered step fails too.
    EXPECT_EQ(estados(forma), (QStringList{QStringLiteral("Confirmando Conexión a Internet..."),
                                           QStringLiteral("Conectando con SMTP Server (127.0.0.1)..."),
                                           QStringLiteral("Preparando la Información a Enviar..."),
                                           QStringLiteral("Adjuntando Archivo,A15.PDF..."),
                                           QStringLiteral("Adjuntando Archivo,A15.xml..."),
                                           QStringLiteral("Enviando Correo...")}));
}

TEST_F(frmEMailTest, aRefusedRecipientOrASilentServerReachesTheOperator)
{
    // The refused address is the one datos() puts in VAddress, the only recipient of the mail.
    fakes::SmtpDouble rechaza({{}, {}, false, {QStringLiteral("cliente@ejemplo.mx")}});
    PuertoMudo mudo;
    ASSERT_GT(mudo.puerto(), 0);
    struct Caso {
        const char *que;
        int puerto;
        QString inicio; // what the operator reads first
    };
    const Caso casos[] = {
        {"the server refuses the recipient", rechaza.port(),
         QStringLiteral("El servidor de correo 127.0.0.1:%1 rechazó al destinatario cliente@ejemplo.mx")
             .arg(rechaza.port())},
        {"the server never answers", mudo.puerto(),
         QStringLiteral("Falló la conexión con el servidor de correo 127.0.0.1:%1").arg(mudo.puerto())},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.que);
        // The sink belongs to the fixture and keeps its messages between cases, so without this
        // the second case would find two.
        sink.messages.clear();
        // The silent server is given up after a second, not the window's two minutes.
        mail::ui::frmEMail forma(sink, nullptr,
                                 [](const platform::mail::Server &s, const platform::mail::Message &m,
                                    const std::function<void(platform::mail::Step)> &p) {
                                     // The server settings arrive const, so the limits are lowered
                                     // on a copy; the message and the progress callback go on
                                     // unchanged to the real send.
                                     platform::mail::Server corto = s;
                                     corto.connectTimeoutSeconds = 1;
                                     corto.timeoutSeconds = 1;
                                     return platform::mail::send(corto, m, p);
                                 });
        EXPECT_FALSE(envia(forma, datos(c.puerto)));
        ASSERT_EQ(sink.messages.size(), 1);
        EXPECT_EQ(sink.messages[0].title, QStringLiteral("Error en el envío del correo"));
        EXPECT_EQ(sink.messages[0].icon, platform::Icon::Critical);
        EXPECT_TRUE(sink.messages[0].text.startsWith(c.inicio)) << sink.messages[0].text.toStdString();
    }
    // With its only recipient refused the mail has nobody to go to, so the double must not have
    // counted a message.
    EXPECT_EQ(rechaza.mensajes(), 0);
}

} // namespace
