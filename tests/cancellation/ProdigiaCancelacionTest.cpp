/*
 * Drives the Prodigia cancellation client against local fake servers and checks what it sends,
 * stores, files and shows. A test loads a canned answer at kRuta, calls cancela with the address
 * of the https server or of the plain one, and then reads the captured request, the database
 * columns, the acknowledgement file and the messages in sink. The signed request file is part of
 * the state under test: a cancellation can consume it, so a test that cancels repeatedly has to
 * write it again.
 */
#include "cancellation/ProdigiaCancelacion.h"

#include "cancellation/CancelacionPac.h"
#include "fakes/PacProdigia.h"
#include "pac/CancelacionPrueba.h"

namespace {

const QByteArray kRuta = "/prodigia/cancelacion";

// Adds the Prodigia account to the common cancellation fixture, which supplies the environment,
// the servers, the database and the signed request.
class ProdigiaCancelacionTest : public pruebapac::BaseCancelacion {
protected:
    pac::ConfiguracionProdigia cuenta(const QString &ambiente = pac::kProduccionProdigia)
    {
        pac::ConfiguracionProdigia c;
        c.ambiente = ambiente;
        c.usuario = QStringLiteral("usuario.prodigia");
        // The angle brackets are deliberate: they must be escaped in the SOAP body and read back
        // unchanged from the request.
        c.password = QStringLiteral("clave<prodigia>");
        c.contrato = QStringLiteral("contrato-1");
        return c;
    }
    // The address is left to the caller so that the same account can be tried over https and over
    // plain http.
    bool cancela(const QString &direccion, const QString &ambiente = pac::kProduccionProdigia)
    {
        return cancellation::CancelaProdigia(*entorno, cuenta(ambiente), opciones, solicitudFirmada,
                                             pruebapac::kSerie, pruebapac::kFolio, direccion);
    }
};

TEST_P(ProdigiaCancelacionTest, arregloUUIDJoinsTheRequestFields)
{
    struct Caso {
        const char *motivo;
        const char *total;
        const char *sustituye;
        const char *esperado;
    };
    // The total is written with two decimals, so 1500 becomes 1500.00 and 0.005 rounds up to 0.01.
    // The replacing UUID is appended for motive 01; with motive 03 it is left out although the
    // data carries one.
    const Caso casos[] = {
        {"02", "1500", "", "U|XAXX010101000|EKU9003173C9|1500.00|02"},
        {"01", "0.005", "S", "U|XAXX010101000|EKU9003173C9|0.01|01|S"},
        {"03", "12.3", "S", "U|XAXX010101000|EKU9003173C9|12.30|03"},
    };
    for (const auto &c : casos) {
        cancellation::DatosCancelacion d{QStringLiteral("U"), QStringLiteral("XAXX010101000"),
                                         QString::fromLatin1(c.sustituye), QString::fromLatin1(c.motivo),
                                         *platform::Decimal::parse(QString::fromLatin1(c.total))};
        EXPECT_EQ(cancellation::ArmaArregloUUID(d, QStringLiteral("EKU9003173C9")),
                  QString::fromLatin1(c.esperado))
            << c.motivo;
    }
    // No request recorded: empty fields and a zero total.
    const auto vacio = cancellation::TraeDatosCancelacion(db(), pruebapac::kSerie, 99);
    // A folio without a request is not an error: the read succeeds, and the joined text keeps its
    // separators around the empty fields.
    ASSERT_TRUE(vacio.ok());
    EXPECT_EQ(cancellation::ArmaArregloUUID(*vacio, QStringLiteral("EKU9003173C9")), u"||EKU9003173C9|0.00|");
}

TEST_P(ProdigiaCancelacionTest, acceptedRequestStoresCodeAndFilesTheAcknowledgement)
{
    // The acknowledgement travels in base64 inside the SOAP answer, so the client has to decode it
    // before storing or filing it.
    const QByteArray acuseXml = fakes::AcuseCancelacionFalso(pruebapac::kUUID);
    seguro->answer(kRuta, {200, "text/xml",
                           fakes::RespuestaProdigia(QStringLiteral("cancelar"),
                                                    fakes::ServicioCancelProdigia(
                                                        QStringLiteral("true"), QStringLiteral("201"),
                                                        QStringLiteral("Cancelado"), acuseXml.toBase64())),
                           0});
    ASSERT_TRUE(cancela(seguro->url(QString::fromLatin1(kRuta)))) << estado.MensajeErrorPAC.toStdString();

    const auto req = seguro->last();
    EXPECT_EQ(req.headers.value("soapaction"), "");
    EXPECT_TRUE(req.body.contains("<tim:cancelar>"));
    EXPECT_EQ(fakes::ValorEnSolicitud(req.body, QStringLiteral("rfcEmisor")), u"EKU9003173C9");
    EXPECT_EQ(fakes::ValorEnSolicitud(req.body, QStringLiteral("arregloUUID")),
              pruebapac::kUUID + u"|XAXX010101000|EKU9003173C9|1160.50|02");
    // The certificate and key must arrive as the exact bytes of the files, in base64, which is why
    // the expected values are built from the files themselves.
    QFile cer(pruebapki::cerEku()), key(pruebapki::keyEku());
    ASSERT_TRUE(cer.open(QIODevice::ReadOnly) && key.open(QIODevice::ReadOnly));
    EXPECT_EQ(fakes::ValorEnSolicitud(req.body, QStringLiteral("cert")),
              QString::fromLatin1(cer.readAll().toBase64()));
    EXPECT_EQ(fakes::ValorEnSolicitud(req.body, QStringLiteral("key")),
              QString::fromLatin1(key.readAll().toBase64()));
    EXPECT_EQ(fakes::ValorEnSolicitud(req.body, QStringLiteral("keyPass")),
              QString::fromLatin1(pruebapki::kPasswordEku));
    EXPECT_EQ(fakes::ValorEnSolicitud(req.body, QStringLiteral("passwd")), u"clave<prodigia>");

    // 201 is kept as 211 (under way), in both tables; the acknowledgement on one line there and
    // laid out in the file; the quote inside arrives as one quote.
    EXPECT_EQ(codigo(), u"211");
    EXPECT_EQ(columna("CANCELACION", "CODIGOCANCELACION"), u"211");
    EXPECT_TRUE(acuse().contains(u"<Nota>D'Leon</Nota>"));
    EXPECT_FALSE(acuse().contains(u"\n"));
    EXPECT_EQ(columna("CANCELACION", "ACUSECANCELACION"), acuse());
    QFile archivo(archivoAcuse());
    ASSERT_TRUE(archivo.open(QIODevice::ReadOnly));
    const QByteArray contenido = archivo.readAll();
    EXPECT_TRUE(contenido.contains(
        QByteArray("\r\n  <Folios>\r\n    <UUID>" + pruebapac::kUUID.toUtf8() + "</UUID>")))
        << contenido.constData();
    // Once the PAC has accepted, the signed request has served its purpose and is gone from disk.
    EXPECT_FALSE(QFile::exists(solicitudFirmada));
    EXPECT_TRUE(sink.messages.isEmpty());
}

TEST_P(ProdigiaCancelacionTest, testEnvironmentFilesItsOwnAcknowledgement)
{
    // This answer carries no acknowledgement, so the one checked below has to be put together by
    // the client from the code and the message.
    seguro->answer(kRuta, {200, "text/xml",
                           fakes::RespuestaProdigia(
                               QStringLiteral("cancelarConOpciones"),
                               fakes::ServicioCancelProdigia(QStringLiteral("true"), QStringLiteral("202"),
                                                             QStringLiteral("Previamente cancelado"))),
                           0});
    ASSERT_TRUE(cancela(seguro->url(QString::fromLatin1(kRuta)), pac::kPruebaProdigia));
    // The environment chooses the operation: production calls cancelar, while the test environment
    // calls cancelarConOpciones and adds the opciones field.
    EXPECT_TRUE(seguro->last().body.contains("<tim:cancelarConOpciones>"));
    EXPECT_EQ(fakes::ValorEnSolicitud(seguro->last().body, QStringLiteral("opciones")), u"MODO_PRUEBA:3");
    // Unlike 201, which is stored as 211, a 202 is stored as it came.
    EXPECT_EQ(codigo(), u"202");
    EXPECT_TRUE(acuse().endsWith(u"<Cancelaciondeprueba><Codigo>202</Codigo><Mensaje>Previamente "
                                 u"cancelado</Mensaje></Cancelaciondeprueba>"))
        << acuse().toStdString();
}

// Every failure: what is stored over a document without an earlier answer and over one the PAC
// accepted before (which keeps its code and acknowledgement), and what the operator sees.
TEST_P(ProdigiaCancelacionTest, failuresNeverReplaceAnAcceptedRequest)
{
    // codigoGuardado applies to a document without an earlier answer; over an accepted one 211
    // must remain. inicioMensaje is compared as a prefix, and enviada tells whether the https
    // server should receive one request.
    struct Caso {
        const char *nombre;
        fakes::Canned respuesta;
        bool https;
        const char *codigoGuardado;
        platform::Icon icono;
        const char *inicioMensaje;
        bool enviada;
    };
    const QByteArray rechazo =
        fakes::RespuestaProdigia(QStringLiteral("cancelar"),
                                 fakes::ServicioCancelProdigia(QStringLiteral("false"), QStringLiteral("301"),
                                                               QStringLiteral("XML mal formado")));
    // A refusal stores the PAC's own code, here 301, and the other rows store a fixed text. The
    // icon follows how far the exchange got: Critical when a 200 answer was read and was a refusal
    // or unusable, Warning when there was no such answer.
    const Caso casos[] = {
        {"refusal",
         {200, "text/xml", rechazo, 0},
         true,
         "301",
         platform::Icon::Critical,
         "Error al cancelar\r\nCódigo de respuesta: 301.\r\n Mensaje de respuesta: XML mal formado",
         true},
        {"HTTP 500",
         {500, "text/html", "<html><body>Error</body></html>", 0},
         true,
         "No se pudo cancelar",
         platform::Icon::Warning,
         "No se pudo Cancelar: Error Codigo de Estado Web Service Status: 500",
         true},
        {"time-out",
         {200, "text/xml", rechazo, 3000},
         true,
         "No se pudo cancelar",
         platform::Icon::Warning,
         "No se pudo Cancelar: Error: 12002",
         true},
        {"HTML page",
         {200, "text/html", "<html><body><p>Mantenimiento<br></p></body></html>", 0},
         true,
         "No se pudo cancelar",
         platform::Icon::Critical,
         "Ocurrio un error al procesar la respuesta XML del Web Service Error Code: ",
         true},
        {"no return",
         {200, "text/xml", "<soap:Envelope xmlns:soap=\"urn:s\"><soap:Body/></soap:Envelope>", 0},
         true,
         "No se pudo cancelar",
         platform::Icon::Critical,
         "Ocurrio un error al procesar la respuesta XML del Web Service Error: No se encontró el nodo Return",
         true},
        {"plain http",
         {200, "text/xml", rechazo, 0},
         false,
         "No se pudo cancelar",
         platform::Icon::Warning,
         "No se pudo Cancelar: La llave privada y su contraseña sólo se envían a direcciones https",
         false},
    };
    // Must stay well under the 3000 ms delay of the time-out row, or that row would receive its
    // refusal and store 301.
    config.soap.timeoutMs = 500;
    // The plain server has an answer ready too, so a request sent there by mistake would complete
    // and show up in its count.
    server.answer(kRuta, {200, "text/xml", rechazo, 0});
    for (const auto &c : casos) {
        for (const bool aceptadaAntes : {false, true}) {
            SCOPED_TRACE(std::string(c.nombre) + (aceptadaAntes ? " over an accepted request" : ""));
            // Sets the stored code and acknowledgement anew for each of the twelve runs, because
            // the run before may have written its own failure code.
            guardaPrevio(aceptadaAntes ? QStringLiteral("211") : QString(),
                         aceptadaAntes ? QStringLiteral("<Acuse/>") : QString());
            // The previous run removed the signed request, so without a new one the next run would
            // have nothing to send.
            escribeSolicitud();
            sink.messages.clear();
            seguro->answer(kRuta, c.respuesta);
            // The servers count over the whole loop, hence the comparison with the figures taken
            // just before the call.
            const int antesSeguro = seguro->count();
            const int antesPlano = server.count();
            EXPECT_FALSE(cancela(c.https ? seguro->url(QString::fromLatin1(kRuta))
                                         : server.url(QString::fromLatin1(kRuta))));
            EXPECT_EQ(seguro->count() - antesSeguro, c.enviada ? 1 : 0);
            EXPECT_EQ(server.count(), antesPlano) << "the key went to a plain-HTTP address";
            EXPECT_EQ(codigo(), aceptadaAntes ? QStringLiteral("211") : QString::fromUtf8(c.codigoGuardado));
            // Both tables must agree after a failure as they do after a success.
            EXPECT_EQ(columna("CANCELACION", "CODIGOCANCELACION"), codigo());
            EXPECT_EQ(acuse(), aceptadaAntes ? QStringLiteral("<Acuse/>") : QString());
            ASSERT_EQ(sink.messages.size(), 1);
            EXPECT_EQ(sink.messages.first().title, u"Error al Cancelar");
            EXPECT_EQ(sink.messages.first().icon, c.icono);
            EXPECT_TRUE(sink.messages.first().text.startsWith(QString::fromUtf8(c.inicioMensaje)))
                << sink.messages.first().text.toStdString();
            EXPECT_FALSE(QFile::exists(solicitudFirmada));
            // No file is written even when an earlier acknowledgement is kept in the database.
            EXPECT_FALSE(QFile::exists(archivoAcuse()));
        }
    }
}

TEST_P(ProdigiaCancelacionTest, missingKeyFileSendsNothing)
{
    // The key is read before anything goes out, so its absence stops the call with no request
    // made, no code stored and the missing file named in the error.
    ASSERT_TRUE(QFile::remove(carpeta.filePath(QStringLiteral("EKU9003173C9.key"))));
    EXPECT_FALSE(cancela(seguro->url(QString::fromLatin1(kRuta))));
    EXPECT_EQ(seguro->count(), 0);
    EXPECT_TRUE(estado.MensajeErrorPAC.contains(u"EKU9003173C9.key"));
    EXPECT_TRUE(codigo().isEmpty());
    EXPECT_TRUE(QFile::exists(solicitudFirmada)) << "nothing was sent, the request stays";
}

// TEST_P bodies are only patterns until the suite is instantiated, which is done here.
TELORINA_DB_TEST_SUITE(ProdigiaCancelacionTest);

} // namespace
