/*
 * Tests a PAC's cancellation client over SOAP: cancelling a document, listing pending requests,
 * accepting or rejecting them, finding related documents and reading status answers. The fixture's
 * handler records each request at the https server, answers acknowledgement requests itself,
 * refuses incomplete cancellations and otherwise returns the answer the test left in `canned`.
 * Tests set that answer, call the client and compare the request sent, the rows and files left
 * behind and the messages shown. Records last for a whole test, so counts are taken as differences
 * and cases reset the state they depend on.
 */
#include "cancellation/DfactureCancelacion.h"

#include "pac/CancelacionPrueba.h"

using platform::Icon;
using pruebapac::kFolio;
using pruebapac::kRutaServicio;
using pruebapac::kSerie;

namespace {

// Passed to the client as the SOAP action and expected back in the request header. Its ending is
// also what the handler and the request counter use to recognise a cancellation.
const QString kAccionCancelar = QStringLiteral("http://tempuri.org/IWSTimbradoSOAP/CancelarCFDI");

// Holds the scripted service and the helpers shared by the tests; the database, the signed request
// file and the servers come from the base fixture.
class DfactureCancelacionTest : public pruebapac::BaseCancelacion {
protected:
    void SetUp() override
    {
        BaseCancelacion::SetUp();
        // The handler below is installed through a pointer prepared by the base SetUp, so nothing
        // may go on after a skip or a fatal failure there.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Kept as plain XML: it is sent in base64 and the tests expect the decoded text in the
        // database.
        acuseXml = fakes::AcuseCancelacionFalso(pruebapac::kUUID);
        // The acknowledgement is asked at the service; every other operation gets `canned`.
        seguro->answerWith(kRutaServicio.toUtf8(), [this](const fakes::Recorded &r) {
            // Recording comes before any decision, so acknowledgement requests and refused
            // cancellations are counted too.
            registro.guarda(r);
            if (r.headers.value("soapaction").endsWith("IWSTimbradoSOAP/AcuseCancelacion"))
                return fakes::Canned{200, "text/xml", fakes::RespuestaAcuseDfacture(acuseXml.toBase64()), 0};
            // A complete cancellation yields no refusal and falls through to the canned answer; an
            // incomplete one gets the refusal whatever the test had prepared.
            if (r.headers.value("soapaction").endsWith("IWSTimbradoSOAP/CancelarCFDI"))
                if (auto refusal = fakes::RevisaCancelarDfacture(r.body))
                    return fakes::Canned{200, "text/xml", *refusal, 0};
            // Read when the request arrives, so a test can change the answer between calls without
            // installing the handler again.
            return canned;
        });
    }
    // With no address given, the request goes to the https server where the handler listens; the
    // plain-HTTP check passes its own address.
    bool cancela(const QString &direccion = {})
    {
        return cancellation::CancelaDfacture(*entorno, opciones, solicitudFirmada, kSerie, kFolio,
                                             QStringLiteral("HONORARIOS"), kAccionCancelar,
                                             direccion.isEmpty() ? seguro->url(kRutaServicio) : direccion);
    }
    // The slash put before the name makes it match a whole last segment of the action, not just
    // the tail of a longer operation name. The count runs from the start of the test, so callers
    // subtract an earlier reading.
    int peticiones(const char *operacion)
    {
        int n = 0;
        for (const auto &r : registro.de(kRutaServicio.toUtf8()))
            if (r.headers.value("soapaction").endsWith(QByteArray(QByteArray("/") + operacion)))
                ++n;
        return n;
    }
    // The table name is pasted into the statement, so it must be a literal from the test.
    int filas(const char *tabla)
    {
        return valor(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(tabla))).toInt();
    }

    // The acknowledgement the service hands out, and therefore the text expected in the database
    // after a 201 or 202.
    QByteArray acuseXml;
    // Answer for operations the handler does not settle itself; its last number is a delay in
    // milliseconds, used to provoke time-outs.
    fakes::Canned canned;
    // Sees the https server's requests alone; traffic to the plain-HTTP server has to be checked
    // through that server's own count.
    fakes::Registro registro;
};

// Covers both sides of one rule: over https the request carries the private key and its password,
// and over plain HTTP nothing leaves.
TEST_P(DfactureCancelacionTest, requestCarriesItsFieldsToTheHttpsAddress)
{
    canned = {200, "text/xml", fakes::RespuestaCancelarDfacture(QStringLiteral("211")), 0};
    ASSERT_TRUE(cancela());
    const auto req = registro.de(kRutaServicio.toUtf8()).first();
    EXPECT_EQ(req.headers.value("soapaction"), kAccionCancelar.toUtf8());
    // One long fragment pins the order of the fields as well as their values. It also shows the
    // ampersand in the password arriving escaped and the total going as 1160.5, without padding to
    // two decimals.
    EXPECT_TRUE(
        req.body.contains(QByteArray("<CancelarCFDI xmlns=\"http://tempuri.org/\"><user>DIS010101AB1</user>"
                                     "<password>secreto&amp;12</password><rfcEmisor>EKU9003173C9</rfcEmisor>"
                                     "<rfcReceptor>XAXX010101000</rfcReceptor><uuid>" +
                                     pruebapac::kUUID.toUtf8() +
                                     "</uuid><total>1160.5</total><motivo>02</motivo>"
                                     "<certificado>")))
        << req.body.constData();
    // The key travels as the base64 of the file's bytes, whereas its password is sent as plain
    // text in its own field.
    QFile key(pruebapki::keyEku());
    ASSERT_TRUE(key.open(QIODevice::ReadOnly));
    EXPECT_EQ(fakes::ValorEnSolicitud(req.body, QStringLiteral("llave")),
              QString::fromLatin1(key.readAll().toBase64()));
    EXPECT_EQ(fakes::ValorEnSolicitud(req.body, QStringLiteral("password_llave")),
              QString::fromLatin1(pruebapki::kPasswordEku));
    EXPECT_FALSE(req.body.contains("folioSustitucion")) << "only motive 01 names a substitute";
    // An answered request uses up the signed file, which is why it is written again before the
    // next call.
    EXPECT_FALSE(QFile::exists(solicitudFirmada));

    // A plain-HTTP address never receives the key.
    const int antes = server.count();
    escribeSolicitud();
    EXPECT_FALSE(cancela(server.url(kRutaServicio)));
    EXPECT_EQ(server.count(), antes);
    EXPECT_EQ(estado.MensajeErrorPAC, u"La llave privada y su contraseña sólo se envían a direcciones https");
    // Nothing was sent, so the signed file must survive for another attempt.
    EXPECT_TRUE(QFile::exists(solicitudFirmada));
}

// The motive and, for 01, the substitute reach the service as the operator recorded them; a
// request without a motive is never sent.
TEST_P(DfactureCancelacionTest, theMotiveAndTheSubstituteTravelWithTheRequest)
{
    const QString sustituto = QStringLiteral("5FB2822E-396D-4725-8521-CDC4BDD20CCF");
    struct Caso {
        const char *motivo;
        QString uuidSustituye;
        const char *enviado;       // the motive the service received; nullptr: nothing sent
        QString sustitutoRecibido; // folioSustitucion as received ("" when absent)
    };
    // Blanks around the motive and the substitute are trimmed before sending. A substitute
    // recorded with motive 02 stays out of the request, and an empty motive stops the call even
    // though a substitute is present.
    const Caso casos[] = {
        {"01", QStringLiteral(" ") + sustituto + QStringLiteral(" "), "01", sustituto},
        {"02", sustituto, "02", {}},
        {"03", {}, "03", {}},
        {"04", {}, "04", {}},
        {" 04 ", {}, "04", {}},
        {"", sustituto, nullptr, {}},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string("motive \"") + c.motivo + "\"");
        ejecuta(QStringLiteral(
                    "UPDATE CANCELACION SET MOTIVO = ?, UUIDSUSTITUYE = ? WHERE SERIE = ? AND FOLIO = ?"),
                {QString::fromLatin1(c.motivo), c.uuidSustituye, kSerie, kFolio});
        // Clears the code left by the previous case; otherwise the 211 checked at the end could be
        // an old one.
        guardaPrevio(QString(), QString());
        escribeSolicitud();
        sink.messages.clear();
        canned = {200, "text/xml", fakes::RespuestaCancelarDfacture(QStringLiteral("211")), 0};
        const int antes = peticiones("CancelarCFDI");
        // The refusal happens before any traffic: the request count stays put, the reason is both
        // stored and shown, and the signed file remains.
        if (!c.enviado) {
            EXPECT_FALSE(cancela());
            EXPECT_EQ(peticiones("CancelarCFDI"), antes);
            EXPECT_EQ(estado.MensajeErrorPAC,
                      u"El documento no tiene una solicitud de cancelación con Folio Fiscal y Motivo");
            ASSERT_EQ(sink.messages.size(), 1);
            EXPECT_EQ(sink.messages.first().text, estado.MensajeErrorPAC);
            EXPECT_TRUE(QFile::exists(solicitudFirmada));
            continue;
        }
        EXPECT_TRUE(cancela());
        // Fatal on purpose: if no new request had been made, the next line would read the fields
        // of an earlier case.
        ASSERT_EQ(peticiones("CancelarCFDI"), antes + 1);
        const auto req = registro.de(kRutaServicio.toUtf8()).last();
        EXPECT_EQ(fakes::ValorEnSolicitud(req.body, QStringLiteral("motivo")),
                  QString::fromLatin1(c.enviado));
        EXPECT_EQ(fakes::ValorEnSolicitud(req.body, QStringLiteral("folioSustitucion")), c.sustitutoRecibido);
        EXPECT_EQ(codigo(), u"211") << "the service accepted the request";
    }
}

// The double refuses what the service refuses, so that a request missing either is seen.
TEST(DobleCancelacionDfacture, refusesARequestWithoutMotiveOrSubstitute)
{
    // Inserts the fields unescaped, so each case can pass whole elements, or none.
    const auto sobre = [](const char *campos) -> QByteArray {
        return QByteArray("<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>"
                          "<CancelarCFDI xmlns=\"http://tempuri.org/\"><uuid>U</uuid>") +
               campos + "</CancelarCFDI></s:Body></s:Envelope>";
    };
    // Code 310 answers a missing motive or one the double does not accept, such as 05; 311 answers
    // motive 01 without its substitute. Motive 02 passes without one.
    const struct {
        const char *campos;
        const char *codigo; // nullptr: accepted
    } casos[] = {
        {"", "310"},
        {"<motivo>05</motivo>", "310"},
        {"<motivo>01</motivo>", "311"},
        {"<motivo>01</motivo><folioSustitucion>S</folioSustitucion>", nullptr},
        {"<motivo>02</motivo>", nullptr},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.campos);
        const auto r = fakes::RevisaCancelarDfacture(sobre(c.campos));
        // Checks both directions: a refusal where one is expected and none where the request is
        // complete.
        ASSERT_EQ(r.has_value(), c.codigo != nullptr);
        if (r) {
            const QByteArray codigo = QByteArray("<a:codigo>") + c.codigo + "</a:codigo>";
            EXPECT_TRUE(r->contains(codigo)) << r->constData();
        }
    }
}

// Every answer code, over a document with no earlier answer and over one whose request the PAC
// had accepted (211 with an acknowledgement), which a refusal or an unknown code never replaces.
TEST_P(DfactureCancelacionTest, everyCodeOfTheTable)
{
    struct Caso {
        const char *codigo;
        QByteArray cuerpo; // empty: the standard answer with the code
        int status;
        const char *mensaje;
        Icon icono;
        const char *titulo;
        // Matters only when an accepted request is already stored. Over a document without an
        // earlier answer every code is saved, refusals and the empty code included.
        bool reemplaza; // the code replaces an accepted request's
        // True for 201 and 202, the codes that mean the document is cancelled. A 211 or 214
        // replaces the code but leaves any earlier acknowledgement alone.
        bool acuse;     // the acknowledgement is stored and filed
    };
    // What counts is whether the body can be read, not the HTTP status: 205 arrives under a 500
    // and is handled like the rest. The last row is a web page that happens to be well-formed XML,
    // so it passes as an answer with an empty code and is reported as an error, yet the call still
    // returns true.
    const Caso casos[] = {
        {"201", {}, 200, "El Documento Electronico ha sido Cancelalado", Icon::None, "TELORINA", true, true},
        {"202", {}, 200, "El UUID ha sido Previamente Cancelado", Icon::None, "TELORINA", true, true},
        {"203", {}, 200, "UUID No aplicable para cancelación", Icon::None, "TELORINA", false, false},
        {"205", {}, 500, "UUID No existe", Icon::None, "TELORINA", false, false},
        {"402",
         {},
         200,
         "El UUID enviado no tiene un formato correcto",
         Icon::None,
         "TELORINA",
         false,
         false},
        {"602", {}, 200, "Comprobante no encontrado.", Icon::Critical, "TELORINA", false, false},
        {"211",
         {},
         200,
         "Comprobante enviado a Cancelar, Pendiente de respuesta.",
         Icon::Warning,
         "TELORINA",
         true,
         false},
        {"214", {}, 200, "Comprobante en Proceso de cancelación.", Icon::Warning, "TELORINA", true, false},
        {"305",
         fakes::RespuestaCancelarDfacture(QStringLiteral("305"), QStringLiteral("Certificado revocado")), 200,
         "Error al Procesar la Cancelacion.\r\nDetalles:\r\nCódigo 305: Certificado revocado", Icon::Critical,
         "VARNEL", false, false},
        {"", "<html><body><p>Servicio en mantenimiento</p></body></html>", 200,
         "Error al Procesar la Cancelacion.\r\nDetalles:\r\nCódigo : ", Icon::Critical, "VARNEL", false,
         false},
    };
    for (const auto &c : casos) {
        for (const bool aceptadaAntes : {false, true}) {
            SCOPED_TRACE(std::string("code ") + c.codigo +
                         (aceptadaAntes ? " over an accepted request" : ""));
            // Sets the starting point of this pass: either no code and no acknowledgement, or 211
            // with a marker text that reveals whether it was overwritten.
            guardaPrevio(aceptadaAntes ? QStringLiteral("211") : QString(),
                         aceptadaAntes ? QStringLiteral("<Acuse/>") : QString());
            // A file left by an earlier 201 or 202 would make the existence check below
            // meaningless.
            QFile::remove(archivoAcuse());
            escribeSolicitud();
            sink.messages.clear();
            const QString codigoEsperado = QString::fromLatin1(c.codigo);
            canned = {c.status, "text/xml",
                      c.cuerpo.isEmpty() ? fakes::RespuestaCancelarDfacture(codigoEsperado) : c.cuerpo, 0};

            EXPECT_TRUE(cancela()) << estado.MensajeErrorPAC.toStdString();
            ASSERT_EQ(sink.messages.size(), 1);
            EXPECT_EQ(sink.messages.first().text, QString::fromUtf8(c.mensaje));
            EXPECT_EQ(sink.messages.first().icon, c.icono);
            EXPECT_EQ(sink.messages.first().title, QString::fromLatin1(c.titulo));
            // For 203 over an accepted request this gives !true || false, so 211 stays; over a
            // clean document it gives true and 203 is stored. For 214 it is true in both passes.
            const bool guarda = !aceptadaAntes || c.reemplaza;
            EXPECT_EQ(codigo(), guarda ? codigoEsperado : QStringLiteral("211"));
            // Three outcomes: the service's acknowledgement after a cancellation, the marker kept
            // when there was one, or nothing at all.
            if (c.acuse)
                EXPECT_EQ(acuse(), QString::fromUtf8(acuseXml));
            else if (aceptadaAntes)
                EXPECT_EQ(acuse(), u"<Acuse/>");
            else
                EXPECT_TRUE(acuse().isEmpty());
            EXPECT_EQ(QFile::exists(archivoAcuse()), c.acuse);
            // Any readable answer, refusals included, uses up the signed file.
            EXPECT_FALSE(QFile::exists(solicitudFirmada));
        }
    }
    QFile archivo(archivoAcuse());
    EXPECT_FALSE(archivo.exists());
}

// Answers that cannot be read: sent again up to the bound, nothing stored, False.
TEST_P(DfactureCancelacionTest, unreadableAnswersStoreNothing)
{
    // The expected message is a prefix, because the text may go on with details of the failure.
    struct Caso {
        const char *nombre;
        fakes::Canned respuesta;
        const char *mensaje;
    };
    // The HTML page here has an unclosed br, so it is not well-formed XML and counts as
    // unreadable, unlike the page in the code table. The plain-text 500 is reported with its
    // status and body.
    const Caso casos[] = {
        {"malformed XML", {200, "text/xml", "<s:Envelope><s:Body>", 0}, "Sin conexión a internet"},
        {"HTML page",
         {200, "text/html", "<html><body>Error<br></body></html>", 0},
         "Sin conexión a internet"},
        {"HTTP 500",
         {500, "text/plain", "Servicio detenido", 0},
         "Error Codigo de Estado Web Service Status: 500: Internal Server Error Servicio detenido"},
        {"time-out",
         {200, "text/xml", fakes::RespuestaCancelarDfacture(QStringLiteral("201")), 2000},
         "Error: 12002"},
    };
    // Shorter than the 2000 ms delay of the time-out case, so every attempt of that case expires.
    config.soap.timeoutMs = 400;
    // Set once, outside the loop, because no case may alter it; a change made by one case would
    // also show in the following ones.
    guardaPrevio(QStringLiteral("211"), QStringLiteral("<Acuse/>"));
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nombre);
        canned = c.respuesta;
        sink.messages.clear();
        const int antes = peticiones("CancelarCFDI");
        EXPECT_FALSE(cancela());
        // Each failed attempt is repeated until the configured bound, and the total includes the
        // first one.
        EXPECT_EQ(peticiones("CancelarCFDI") - antes, config.intentosAcuse);
        EXPECT_TRUE(estado.MensajeErrorPAC.startsWith(QString::fromUtf8(c.mensaje)))
            << estado.MensajeErrorPAC.toStdString();
        EXPECT_EQ(codigo(), u"211");
        EXPECT_EQ(acuse(), u"<Acuse/>");
        EXPECT_TRUE(sink.messages.isEmpty());
        // The file is not written again between cases, so each case depends on the previous
        // failure having left it in place.
        EXPECT_TRUE(QFile::exists(solicitudFirmada));
    }
}

// Removes first the source of the certificate and later the stamped document's row; each loss must
// stop the cancellation before anything is sent.
TEST_P(DfactureCancelacionTest, noCertificateOrNoStampSendsNothing)
{
    ejecuta(QStringLiteral("DELETE FROM CLAFIEL"));
    EXPECT_FALSE(cancela());
    ASSERT_EQ(sink.messages.size(), 1);
    EXPECT_EQ(sink.messages.first().text, u"Ocurrió un error al obtener los sellos digitales");
    EXPECT_EQ(sink.messages.first().icon, Icon::Critical);
    // Counts every operation, so it also rules out a request for the acknowledgement.
    EXPECT_EQ(registro.total(), 0);

    // The active approval row of the series is used when there is one.
    ejecuta(QStringLiteral(
                "INSERT INTO APROBACION (SERIE, ANIOAPROB, NOAPROB, SELLO, ARCHCERTIFCADO, CONTRAS, ACTIVO) "
                "VALUES (?, 2024, '1', 'EKU9003173C9.key', 'EKU9003173C9.cer', ?, 1)"),
            {kSerie, QString::fromLatin1(QByteArray(pruebapki::kPasswordEku).toBase64())});
    // CLAFIEL is still empty, so this cancellation can get its certificate and key from the
    // approval row alone. That row holds the key's password in base64, which the client has to
    // decode.
    canned = {200, "text/xml", fakes::RespuestaCancelarDfacture(QStringLiteral("214")), 0};
    EXPECT_TRUE(cancela());
    EXPECT_EQ(codigo(), u"214");

    // Without this row the document has no stamp to cancel, even though the certificate can be
    // found again.
    ejecuta(QStringLiteral("DELETE FROM DATOSELECTRONICA"));
    const int antes = registro.total();
    EXPECT_FALSE(cancela());
    EXPECT_EQ(registro.total(), antes);
}

// The call returns true for any answer it could read, including the suspended account; false is
// kept for a missing RFC or an unreadable answer.
TEST_P(DfactureCancelacionTest, pendingRequests)
{
    struct Caso {
        const char *codigo;
        const char *mensaje;
        QStringList uuids;
        int filas;
        const char *aviso; // nullptr: nothing shown
        Icon icono;
    };
    // The service's own text replaces the default one, as the two 1101 rows show. The 1100 row
    // lists three UUIDs, one of them null, and expects two rows: the empty entry is skipped.
    const Caso casos[] = {
        {"1101", "", {}, 0, "No hay documentos pendientes", Icon::Information},
        {"1101", "Sin peticiones", {}, 0, "Sin peticiones", Icon::Information},
        {"1100", "", {QStringLiteral("U-1"), QString(), QStringLiteral("U-2")}, 2, nullptr, Icon::None},
        {"1200",
         "Cuenta suspendida",
         {},
         0,
         "Ocurrieron problemas al consultar los documentos pendientes: Cuenta suspendida",
         Icon::Critical},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.codigo);
        // Starts each case from an empty table, so that the row count belongs to this answer.
        ejecuta(QStringLiteral("DELETE FROM PPENDIENTES"));
        sink.messages.clear();
        canned = {200, "text/xml",
                  fakes::RespuestaPendientesDfacture(QString::fromLatin1(c.codigo),
                                                     QString::fromUtf8(c.mensaje), c.uuids),
                  0};
        EXPECT_TRUE(cancellation::ConsultaPendientesDfacture(*entorno, QStringLiteral("EKU9003173C9")));
        EXPECT_EQ(filas("PPENDIENTES"), c.filas);
        if (c.filas > 0) {
            // Checks the content as well as the count: the rows start as pending, with an empty
            // answer and a date.
            EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM PPENDIENTES WHERE STATUS = 'Pendientes' AND "
                                           "RESPUESTA = '' AND UUID IN ('U-1', 'U-2') AND FECHA IS NOT NULL"))
                          .toInt(),
                      c.filas);
        }
        if (c.aviso) {
            ASSERT_EQ(sink.messages.size(), 1);
            EXPECT_EQ(sink.messages.first().text, QString::fromUtf8(c.aviso));
            EXPECT_EQ(sink.messages.first().icon, c.icono);
        } else {
            EXPECT_TRUE(sink.messages.isEmpty());
        }
    }
    const auto req = registro.de(kRutaServicio.toUtf8()).last();
    // The RFC passed in is sent as the receiver, the party that has to answer the pending
    // requests.
    EXPECT_EQ(fakes::ValorEnSolicitud(req.body, QStringLiteral("rfcReceptor")), u"EKU9003173C9");

    // No RFC: nothing sent; an answer that cannot be read: sent again, then False.
    const int antes = peticiones("ConsultarPendientesCFDI");
    EXPECT_FALSE(cancellation::ConsultaPendientesDfacture(*entorno, QString()));
    canned = {200, "text/xml", "no es xml", 0};
    EXPECT_FALSE(cancellation::ConsultaPendientesDfacture(*entorno, QStringLiteral("EKU9003173C9")));
    // The difference covers both calls: the one without an RFC adds nothing, so all the attempts
    // belong to the unreadable answer.
    EXPECT_EQ(peticiones("ConsultarPendientesCFDI") - antes, config.intentosAcuse);
    EXPECT_EQ(estado.MensajeErrorPAC, u"Sin conexión a internet");
}

// First come the codes that leave the answer unregistered, then a 1000 with a result for each
// document, and finally the conditions that prevent sending.
TEST_P(DfactureCancelacionTest, acceptanceOrRejection)
{
    struct Caso {
        const char *codigo;
        const char *mensaje;
        const char *aviso;
        Icon icono;
    };
    // For 1101 the service's own text changes the icon too, from a warning to plain information. A
    // code without a fixed text, such as 1300, gets the general error followed by the service's
    // message.
    const Caso casos[] = {
        {"1101", "", "No existen peticiones de cancelación en espera de respuesta para el UUID.",
         Icon::Warning},
        {"1101", "Nada que responder", "Nada que responder", Icon::Information},
        {"1002", "", "Ya se recibió una respuesta para la petición de cancelación del UUID.", Icon::Warning},
        {"1003", "", "Sello No Corresponde al RFC Receptor.", Icon::Warning},
        {"1004", "", "Existe más de una petición de cancelación para el mismo UUID.", Icon::Warning},
        {"1005", "", "El UUID es nulo no posee el formato correcto.", Icon::Warning},
        {"1006", "", "Se rebaso el número máximo de solicitudes permitidas.", Icon::Warning},
        {"1300", "Falla", "Ocurrieron problemas al consultar los documentos pendientes: Falla",
         Icon::Critical},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.codigo) + c.mensaje);
        sink.messages.clear();
        canned = {200, "text/xml",
                  fakes::RespuestaAceptacionRechazoDfacture(QString::fromLatin1(c.codigo),
                                                            QString::fromUtf8(c.mensaje)),
                  0};
        EXPECT_TRUE(
            cancellation::RespondeCancelacionDfacture(*entorno, opciones, QStringLiteral("EKU9003173C9"),
                                                      QStringLiteral("U-1"), QStringLiteral("Aceptacion")));
        ASSERT_EQ(sink.messages.size(), 1);
        EXPECT_EQ(sink.messages.first().text, QString::fromUtf8(c.aviso));
        EXPECT_EQ(sink.messages.first().icon, c.icono);
        // None of these codes means that the answer was taken, so nothing is filed.
        EXPECT_EQ(filas("ARECHAZO"), 0);
    }
    auto req = registro.de(kRutaServicio.toUtf8()).last();
    // The choice is expressed by which field carries the UUID; the other one must stay empty, or
    // the service would receive both answers.
    EXPECT_EQ(fakes::ValorEnSolicitud(req.body, QStringLiteral("aceptacion")), u"U-1");
    EXPECT_TRUE(fakes::ValorEnSolicitud(req.body, QStringLiteral("rechazo")).isEmpty());

    // 1000 with two entries, answered in lower case: each UUID as received, leaving the pending list.
    const QDateTime ahora = QDateTime::currentDateTime();
    // The first UUID has lower case and a trailing blank to prove that it is sent, filed and
    // removed exactly as received, without trimming. U-3 is left out of the answer, to show that
    // the rest of the list is untouched.
    for (const char *u : {"u-1 ", "U-2", "U-3"})
        ejecuta(
            QStringLiteral(
                "INSERT INTO PPENDIENTES (UUID, RESPUESTA, STATUS, FECHA) VALUES (?, '', 'Pendientes', ?)"),
            {QString::fromLatin1(u), ahora});
    sink.messages.clear();
    // The outer 1000 means that the request was processed; each entry has its own code, here one
    // success and one refusal.
    canned = {200, "text/xml",
              fakes::RespuestaAceptacionRechazoDfacture(QStringLiteral("1000"), {},
                                                        {{QStringLiteral("1000"), QStringLiteral("u-1 ")},
                                                         {QStringLiteral("1003"), QStringLiteral("U-2")}}),
              0};
    EXPECT_TRUE(cancellation::RespondeCancelacionDfacture(*entorno, opciones, QStringLiteral("EKU9003173C9"),
                                                          QStringLiteral("u-1 "), QStringLiteral("rechazo")));
    EXPECT_TRUE(sink.messages.isEmpty());
    req = registro.de(kRutaServicio.toUtf8()).last();
    EXPECT_EQ(fakes::ValorEnSolicitud(req.body, QStringLiteral("rechazo")), u"u-1 ");
    EXPECT_TRUE(fakes::ValorEnSolicitud(req.body, QStringLiteral("aceptacion")).isEmpty());
    // A successful entry is filed with the answer given, written as "Rechazo" although the caller
    // passed it in lower case.
    EXPECT_EQ(valor(QStringLiteral("SELECT STATUS FROM ARECHAZO WHERE UUID = 'u-1 ' AND RESPUESTA = '1000'"))
                  .toString(),
              u"Rechazo");
    // A refused entry is filed with the text of its code instead, so the status column tells why
    // it failed.
    EXPECT_EQ(valor(QStringLiteral("SELECT STATUS FROM ARECHAZO WHERE UUID = 'U-2' AND RESPUESTA = '1003'"))
                  .toString(),
              u"Sello No Corresponde al RFC Receptor.");
    // Both answered UUIDs leave the pending list, including the one that got 1003; U-3 stays
    // because the service said nothing about it.
    EXPECT_EQ(valor(QStringLiteral("SELECT UUID FROM PPENDIENTES")).toString(), u"U-3");

    // The key goes only to https, and an empty RFC sends nothing.
    const int antes = registro.total();
    EXPECT_FALSE(cancellation::RespondeCancelacionDfacture(
        *entorno, opciones, QString(), QStringLiteral("U-3"), QStringLiteral("Aceptacion")));
    // The address is taken from the configuration here, so pointing that at the plain-HTTP server
    // is enough to trigger the refusal.
    config.direccionDfacture = server.url(kRutaServicio);
    EXPECT_FALSE(cancellation::RespondeCancelacionDfacture(*entorno, opciones, QStringLiteral("EKU9003173C9"),
                                                           QStringLiteral("U-3"),
                                                           QStringLiteral("Aceptacion")));
    EXPECT_EQ(registro.total(), antes);
    // Needed besides the line above: the record covers the https server, and a request sent to
    // this one would not appear in it.
    EXPECT_EQ(server.count(), 0);
}

// The table holds the last good answer and nothing else: refusals leave it alone, while a new
// answer replaces it completely, even for another document.
TEST_P(DfactureCancelacionTest, relatedDocuments)
{
    const QDateTime ahora = QDateTime::currentDateTime();
    ejecuta(QStringLiteral(
                "INSERT INTO CRELACIONADO (RELACIONADOS, UUID, UUIDREL, RFCEMISOR, STATUS, TIPORELACIONADO, "
                "FECHA) VALUES (2000, 'OLD', 'OLD-REL', 'AAA010101AAA', '2000', 'HIJO', ?)"),
            {ahora});
    struct Caso {
        const char *codigo;
        int status;
        const char *razon;
    };
    // Three codes have a text that is both stored and shown, two of them naming the document asked
    // about. The last has none, so it fails silently.
    const Caso rechazos[] = {
        {"2001", 200, "No existen documentos relacionados al Folio Fiscal 'U-9'"},
        {"2002", 200, "El Folio Fiscal 'U-9' no pertenece al receptor"},
        {"1101", 200, "No existen peticiones para el RFC receptor"},
        {"2100", 200, ""},
    };
    for (const auto &c : rechazos) {
        SCOPED_TRACE(c.codigo);
        sink.messages.clear();
        // Without this the reason of the preceding case would still be there when the row without
        // a text expects an empty one.
        estado.MensajeErrorPAC.clear();
        canned = {c.status, "text/xml", fakes::RespuestaRelacionadosDfacture(QString::fromLatin1(c.codigo)),
                  0};
        EXPECT_FALSE(cancellation::ConsultaRelacionadosDfacture(
            *entorno, opciones, QStringLiteral("EKU9003173C9"), QStringLiteral("U-9")));
        EXPECT_EQ(estado.MensajeErrorPAC, QString::fromUtf8(c.razon));
        EXPECT_EQ(sink.messages.size(), *c.razon ? 1 : 0);
        EXPECT_EQ(filas("CRELACIONADO"), 1) << "a refusal keeps the last answer";
    }

    // 2000 under HTTP 500: stored all the same, and the dispatcher stops at once.
    canned = {500, "text/xml",
              fakes::RespuestaRelacionadosDfacture(QStringLiteral("2000"), {},
                                                   {{QStringLiteral("P-1"), QStringLiteral("AAA010101AAA")},
                                                    {QStringLiteral("P-2"), QStringLiteral("BBB010101BBB")}}),
              0};
    const int antes = peticiones("ConsultarRelacionadosCFDI");
    // Goes through the general dispatcher, not the client directly, to see how it reacts to an
    // answer under HTTP 500. The blanks around the UUID must be gone by the time the rows are
    // stored.
    EXPECT_TRUE(pac::ConsultaDocumentosRelacionados(*entorno, QStringLiteral("EKU9003173C9"),
                                                    QStringLiteral(" U-9 "),
                                                    cancellation::ClientesCancelacionPac(opciones)));
    EXPECT_EQ(peticiones("ConsultarRelacionadosCFDI") - antes, 1);
    // The HTTP status is still recorded, although the content was accepted.
    EXPECT_EQ(estado.EstatusHttpPAC, u"500");
    // One old row plus two new ones would make three; two shows that the old answer was removed,
    // although it belonged to another UUID.
    EXPECT_EQ(filas("CRELACIONADO"), 2);
    EXPECT_EQ(valor(QStringLiteral(
                        "SELECT COUNT(*) FROM CRELACIONADO WHERE UUID = 'U-9' AND TIPORELACIONADO = 'PADRE' "
                        "AND RELACIONADOS = 2000 AND STATUS = '2000' AND UUIDREL IN ('P-1', 'P-2')"))
                  .toInt(),
              2);
    EXPECT_EQ(valor(QStringLiteral("SELECT RFCEMISOR FROM CRELACIONADO WHERE UUIDREL = 'P-2'")).toString(),
              u"BBB010101BBB");

    // The related documents now go in the other list of the answer, and they are stored as HIJO
    // where the earlier ones were PADRE.
    canned = {200, "text/xml",
              fakes::RespuestaRelacionadosDfacture(QStringLiteral("2000"),
                                                   {{QStringLiteral("H-1"), QStringLiteral("CCC010101CCC")}}),
              0};
    EXPECT_TRUE(cancellation::ConsultaRelacionadosDfacture(*entorno, opciones, QStringLiteral("EKU9003173C9"),
                                                           QStringLiteral("U-8")));
    EXPECT_EQ(valor(QStringLiteral("SELECT TIPORELACIONADO FROM CRELACIONADO WHERE UUID = 'U-8'")).toString(),
              u"HIJO");
    // The two rows of U-9 are gone, replaced by the single one of U-8.
    EXPECT_EQ(filas("CRELACIONADO"), 1);

    // No answer: the dispatcher tries four times.
    config.soap.timeoutMs = 300;
    // Changes the delay alone, so the answer would be valid if it arrived within the 300 ms limit.
    canned.delayMs = 2000;
    const int antesTiempo = peticiones("ConsultarRelacionadosCFDI");
    EXPECT_FALSE(pac::ConsultaDocumentosRelacionados(*entorno, QStringLiteral("EKU9003173C9"),
                                                     QStringLiteral("U-8"),
                                                     cancellation::ClientesCancelacionPac(opciones)));
    // Silence is retried, in contrast with the 500 above, where a readable answer ended the
    // attempts after one request.
    EXPECT_EQ(peticiones("ConsultarRelacionadosCFDI") - antesTiempo, 4);
    EXPECT_EQ(estado.EstatusHttpPAC, u"12002");
}

// Passes the body straight to the function that reads it, so no status request is made; the server
// is needed just for the acknowledgement that a new cancellation asks for.
TEST_P(DfactureCancelacionTest, statusAnswers)
{
    struct Caso {
        const char *previo;
        QByteArray respuesta;
        const char *modo;
        const char *codigoFinal;
        bool acuse;
        const char *aviso; // nullptr: nothing shown
    };
    // Fills in the parts that vary between cases. The process text is read as UTF-8 because it may
    // carry accents.
    const auto estatus = [](const char *codigo, const char *situacion, const char *proceso) {
        return fakes::RespuestaEstatusDfacture(
            QString::fromLatin1(codigo), {}, QString::fromLatin1(situacion),
            QStringLiteral("Cancelable sin aceptación"), QString::fromUtf8(proceso));
    };
    // A cancelled answer moves 211 or 214 to 201 and fetches the acknowledgement, but leaves 202
    // alone and fetches nothing. In force without a process empties the code. A document not found
    // is mentioned in PASIVA and passed over in MASIVO, while an unknown code such as 300 is shown
    // even in MASIVO.
    const Caso casos[] = {
        {"214", estatus("100", "Cancelado", "Cancelado sin aceptación"), "MASIVO", "201", true, nullptr},
        {"211", estatus("100", "Cancelado", ""), "MASIVO", "201", true, nullptr},
        {"202", estatus("100", "Cancelado", ""), "MASIVO", "202", false, nullptr},
        {"211", estatus("100", "Vigente", ""), "MASIVO", "", false, nullptr},
        {"211", estatus("100", "Vigente", "En proceso"), "PASIVA", "211", false,
         "Comprobante: A12\r\nEstado: Vigente.\r\nEstado de cancelación: En proceso.\r\nInformacion del "
         "comprobante: "
         "Cancelable sin aceptación."},
        {"211", estatus("602", "", ""), "PASIVA", "211", false, "Comprobante no encontrado"},
        {"211", estatus("602", "", ""), "MASIVO", "211", false, nullptr},
        {"211", estatus("300", "", ""), "MASIVO", "211", false,
         "Ocurrieron problemas al consultar los documentos pendientes: "},
    };
    for (const auto &c : casos) {
        // Labels the case with the three digits that follow the opening a:codigo&gt; tag, which is
        // nine characters long.
        SCOPED_TRACE(std::string(c.previo) + " " + c.modo + " " +
                     c.respuesta.mid(c.respuesta.indexOf("a:codigo>") + 9, 3).constData());
        // Starts without an acknowledgement, so one found afterwards was obtained by this case.
        guardaPrevio(QString::fromLatin1(c.previo), QString());
        QFile::remove(archivoAcuse());
        sink.messages.clear();
        EXPECT_TRUE(cancellation::LeeRespuestaEstatusDfacture(*entorno, c.respuesta, QStringLiteral("A12"),
                                                              kSerie, kFolio, QString::fromLatin1(c.modo)));
        EXPECT_EQ(codigo(), QString::fromLatin1(c.codigoFinal));
        EXPECT_EQ(QFile::exists(archivoAcuse()), c.acuse);
        EXPECT_EQ(acuse(), c.acuse ? QString::fromUtf8(acuseXml) : QString());
        if (c.aviso) {
            ASSERT_EQ(sink.messages.size(), 1);
            EXPECT_EQ(sink.messages.first().text, QString::fromUtf8(c.aviso));
        } else {
            EXPECT_TRUE(sink.messages.isEmpty());
        }
    }
    // A body that is not XML is the one input here that gives false, with the reason left in the
    // shared state.
    EXPECT_FALSE(cancellation::LeeRespuestaEstatusDfacture(*entorno, "<a", QStringLiteral("A12"), kSerie,
                                                           kFolio, QStringLiteral("PASIVA")));
    EXPECT_EQ(estado.MensajeErrorPAC, u"Sin conexión a internet");
}

TELORINA_DB_TEST_SUITE(DfactureCancelacionTest);

} // namespace
