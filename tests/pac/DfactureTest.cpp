/*
 * Drives the Dfacture client against a loopback server: stamping a document, and fetching the
 * acknowledgement of a cancellation. Each test registers a canned SOAP answer, makes the call and
 * then looks at three places, namely the request the server received, the status and message left
 * in estado, and the columns written to the database. The server keeps its answer until another is
 * registered for the same path, and its request count shows how often the client tried.
 */
#include "pac/Dfacture.h"

#include "PacPrueba.h"

using pruebapac::kFolio;
using pruebapac::kSerie;
using pruebapac::kUUID;

namespace {

// Used both for registering answers and for building the called address. The two must agree, or
// the request would miss the canned answer.
const QByteArray kRuta = "/WSTimbradoSOAP.svc";
const QString kAccion = QStringLiteral("http://tempuri.org/IWSTimbradoSOAP/TimbrarCFDI33");

class DfactureTest : public pruebapac::BasePac {
protected:
    // The PAC's own address from PACS.
    bool timbra()
    {
        return pac::TimbraDfacture(*entorno, solicitud(server.url(QString::fromLatin1(kRuta)), kAccion));
    }
    // Replaces the answer for the one path these tests use, so a loop can change it before each
    // call.
    void responde(const QByteArray &cuerpo, int status = 200)
    {
        server.answer(kRuta, {status, "text/xml; charset=utf-8", cuerpo, 0});
    }
};

// Code 100 returns the stamp as separate values, and the client assembles the TimbreFiscalDigital
// element from them. The test follows one exchange from the request through estado to the stored
// columns.
TEST_P(DfactureTest, code100StoresTheRebuiltStamp)
{
    const fakes::DatosTimbre t;
    responde(fakes::RespuestaDfacture(QStringLiteral("100"), QStringLiteral("Timbrado"), {}, &t));
    ASSERT_TRUE(timbra()) << estado.MensajeErrorPAC.toStdString();
    EXPECT_EQ(estado.EstatusHttpPAC, u"200");
    EXPECT_TRUE(estado.TimbradoExitoso);
    EXPECT_TRUE(estado.MensajeErrorPAC.isEmpty());

    const auto req = server.last();
    EXPECT_EQ(req.path, kRuta);
    EXPECT_EQ(req.headers.value("soapaction"), kAccion.toUtf8());
    EXPECT_TRUE(req.body.contains("<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>"
                                  "<TimbrarCFDI33 xmlns=\"http://tempuri.org/\">"));
    // The envelope goes straight to the Body, and this guards against a SOAP header slipping in.
    EXPECT_FALSE(req.body.contains("Header"));
    EXPECT_EQ(fakes::ValorEnSolicitud(req.body, QStringLiteral("user")), u"DIS010101AB1");
    // The ampersand has special meaning in XML, so this value shows that the password reaches the
    // service unchanged.
    EXPECT_EQ(fakes::ValorEnSolicitud(req.body, QStringLiteral("password")), u"secreto&12");
    // The document is sent as Base64 with its CRLF pairs removed and without the closing '='
    // signs. The expected value is built in the same order, since removing the breaks after
    // encoding would give a different text.
    QByteArray sinSaltos = pruebapac::kXmlPrevio;
    sinSaltos.replace("\r\n", "");
    EXPECT_EQ(fakes::ValorEnSolicitud(req.body, QStringLiteral("xml")),
              QString::fromLatin1(sinSaltos.toBase64(QByteArray::OmitTrailingEquals)));

    const QString timbrado = columna("DATOSELECTRONICA", "TIMBRADO");
    EXPECT_TRUE(timbrado.startsWith(
        u"<tfd:TimbreFiscalDigital xmlns:tfd=\"http://www.sat.gob.mx/TimbreFiscalDigital\" "
        "xmlns:xsi="));
    EXPECT_TRUE(
        timbrado.contains(u" Version=\"1.1\" UUID=\"" + kUUID + u"\" FechaTimbrado=\"2024-03-01T10:15:30\""));
    // The two blanks before '/>' are part of the stored text, so the comparison is exact down to
    // the spacing.
    EXPECT_TRUE(timbrado.endsWith(u"SelloSAT=\"" + fakes::SelloFalso('s') + u"\"  />"));
    EXPECT_FALSE(timbrado.contains(u"Leyenda"));
    EXPECT_EQ(columna("DATOSELECTRONICA", "UUID"), kUUID);
    EXPECT_EQ(columna("DATOSELECTRONICA", "CERTIFICADOSAT"), u"30001000000500003456");
    EXPECT_EQ(columna("DATOSELECTRONICA", "SELLOSAT"), fakes::SelloFalso('s'));
    EXPECT_EQ(qrGuardado(), pruebapac::VerificacionEsperada());
    EXPECT_TRUE(columna("DATOS_RESPONSE", "TRACKID").isEmpty()) << "Dfacture writes no answer header";
}

// With code 506 the answer carries the document stamped earlier instead of separate stamp values.
// Its UUID differs from the usual one, so finding it in the database proves that the stamp was
// taken from that document.
TEST_P(DfactureTest, code506TakesTheStampOfTheReturnedDocument)
{
    const QString otro = QStringLiteral("0A1B2C3D-4E5F-4061-8273-94A5B6C7D8E9");
    fakes::DatosTimbre previo;
    previo.uuid = otro;
    // The byte-order mark sits inside the encoded document, so the client has to cope with it
    // after decoding and before parsing.
    const QByteArray documento = "\xEF\xBB\xBF" + pruebapac::DocumentoTimbrado(previo);
    responde(fakes::RespuestaDfacture(QStringLiteral("506"), QStringLiteral("Previamente timbrado"), {},
                                      nullptr, documento.toBase64()));
    ASSERT_TRUE(timbra()) << estado.MensajeErrorPAC.toStdString();
    EXPECT_EQ(server.count(), 1) << "no second request";
    EXPECT_EQ(columna("DATOSELECTRONICA", "UUID"), otro);
    EXPECT_EQ(columna("DATOSELECTRONICA", "SELLOSAT"), fakes::SelloFalso('s'));
    EXPECT_TRUE(columna("DATOSELECTRONICA", "TIMBRADO").endsWith(u"\"  />"));
    EXPECT_EQ(qrGuardado(), pruebapac::VerificacionEsperada(otro));
}

// Every failing answer must return false, leave a message in estado and store no UUID. Messages
// that the test knows in full are compared exactly, and the others only by their beginning because
// the rest is not fixed here. The 'A12' in them is the document's series and folio joined
// together.
TEST_P(DfactureTest, failuresLeaveTheirTextAndNoStamp)
{
    struct Caso {
        const char *why;
        int status;
        QByteArray cuerpo;
        const char *estatus;
        QString mensaje; // a prefix
        bool exacto;
    };
    const Caso casos[] = {
        {"refusal", 200,
         fakes::RespuestaDfacture(QStringLiteral("301"), QStringLiteral("XML mal formado"),
                                  QStringLiteral("Falta el atributo Sello")),
         "200",
         QStringLiteral("Problema: \r\nDocumento: A12\r\n Código: 301\r\n Mensaje: XML mal formado\r\n "
                        "Detalle: Falta el "
                        "atributo Sello"),
         true},
        {"code 100 without a:Timbre", 200, fakes::RespuestaDfacture(QStringLiteral("100")), "200",
         QStringLiteral("Error al obtener los datos del timbre"), true},
        {"code 506 with a document that holds no stamp", 200,
         fakes::RespuestaDfacture(QStringLiteral("506"), {}, {}, nullptr,
                                  QByteArray("<cfdi:Comprobante/>").toBase64()),
         "200", QStringLiteral("Error al obtener los datos del timbre"), true},
        {"no a:codigo", 200, fakes::RespuestaAteb(QStringLiteral("TimbrarCFDI33"), QStringLiteral("x")),
         "200", QStringLiteral(" Error: 91\r\nDescripción"), false},
        {"HTTP 500", 500, "<s:Envelope/>", "500",
         QStringLiteral("Error Codigo de Estado Web Service Status: 500: Internal Server Error Al Timbrar la "
                        "Factura: A12"),
         true},
        {"malformed", 200, "<s:Envelope><s:Body>", "200",
         QStringLiteral("Ocurrio un error al procesar la respuesta XML del Web Service Error Code: "), false},
    };
    for (const auto &c : casos) {
        // Clears the status and message of the previous case, which could otherwise satisfy the
        // checks of this one.
        estado = {};
        responde(c.cuerpo, c.status);
        EXPECT_FALSE(timbra()) << c.why;
        EXPECT_EQ(estado.EstatusHttpPAC, QString::fromLatin1(c.estatus)) << c.why;
        if (c.exacto) {
            EXPECT_EQ(estado.MensajeErrorPAC, c.mensaje) << c.why;
        } else {
            EXPECT_TRUE(estado.MensajeErrorPAC.startsWith(c.mensaje))
                << c.why << estado.MensajeErrorPAC.toStdString();
        }
        EXPECT_FALSE(estado.TimbradoExitoso) << c.why;
        EXPECT_TRUE(columna("DATOSELECTRONICA", "UUID").isEmpty()) << c.why;
    }
}

TEST_P(DfactureTest, acknowledgementOfACancellation)
{
    // The acknowledgement is requested by UUID, and the client looks it up from series and folio,
    // so the row needs one before the call.
    ejecuta(QStringLiteral("UPDATE DATOSELECTRONICA SET UUID = ? WHERE SERIE = ? AND FOLIO = ?"),
            {kUUID, kSerie, kFolio});
    const QByteArray acuse = "<?xml version=\"1.0\" encoding=\"utf-8\"?><Acuse RfcEmisor=\"PEÑ010101AAA\"/>";
    // The outer QByteArray forces the sum into a real byte array. When Qt's string builder is
    // enabled, operator+ yields a helper type that has no toBase64.
    responde(fakes::RespuestaAcuseDfacture(QByteArray(QByteArray("\xEF\xBB\xBF") + acuse).toBase64()));
    QString texto;
    ASSERT_TRUE(pac::ArmaSolicitudAcuseCancelacionDfacture(*entorno, kSerie, kFolio, texto));
    EXPECT_EQ(texto, QString::fromUtf8(acuse)) << "without the byte-order mark, UTF-8 read as such";
    const auto req = server.last();
    EXPECT_EQ(req.headers.value("soapaction"), "http://tempuri.org/IWSTimbradoSOAP/AcuseCancelacion");
    EXPECT_EQ(fakes::ValorEnSolicitud(req.body, QStringLiteral("uuid")), kUUID);
    EXPECT_EQ(fakes::ValorEnSolicitud(req.body, QStringLiteral("user")), u"DIS010101AB1");

    // An error page ends the exchanges: True, and the text stays as it came.
    responde("<html>Internal error</html>", 500);
    texto.clear();
    // The counts below are relative to this point: the error page adds 1, the failing exchange
    // adds 3, and the missing record adds none, which leaves antes + 4 at the end.
    const int antes = server.count();
    EXPECT_TRUE(pac::ArmaSolicitudAcuseCancelacionDfacture(*entorno, kSerie, kFolio, texto));
    EXPECT_TRUE(texto.isEmpty());
    EXPECT_EQ(server.count(), antes + 1);

    // A failing exchange is repeated, but not without end.
    config.soap.timeoutMs = 300;
    // With the timeout lowered to 300, the 3000 in the last field of this answer makes the
    // exchange fail although its status is 200. The client gives up after three requests and
    // returns false, unlike the error page above, which ended after one with true.
    server.answer(kRuta, {200, "text/xml", fakes::RespuestaAcuseDfacture("PEE+"), 3000});
    EXPECT_FALSE(pac::ArmaSolicitudAcuseCancelacionDfacture(*entorno, kSerie, kFolio, texto));
    EXPECT_EQ(server.count(), antes + 1 + 3);

    // No electronic record: no request.
    EXPECT_FALSE(pac::ArmaSolicitudAcuseCancelacionDfacture(*entorno, kSerie, 99, texto));
    EXPECT_EQ(server.count(), antes + 4);
}

TELORINA_DB_TEST_SUITE(DfactureTest);

} // namespace
