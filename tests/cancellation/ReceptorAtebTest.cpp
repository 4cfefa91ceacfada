/*
 * Exercises the receiver side of cancellation against a local web service double and a test
 * database: building the signed requests, sending them and storing what comes back. Most tests are
 * tables of cases run in a loop, where each round resets the rows and files it will look at, sets
 * one canned answer, makes the call, and then compares the return value, the error text in the
 * shared state, the messages shown, the acknowledgement file and the table contents. The final
 * test goes through the general dispatcher instead of calling the Ateb functions directly, so it
 * covers building, sending and recording as one path.
 */
#include "cancellation/ReceptorAteb.h"
#include "cancellation/SolicitudOperador.h"
#include "cancellation/SolicitudReceptor.h"
#include "pac/CancelacionPrueba.h"
#include "pac/Intercambio.h"

namespace {

using pruebapac::kUUID;

const QByteArray kRuta = "/CancelacionServices/CancelacionServices.asmx";
const QString kPadre = QStringLiteral("0A1B2C3D-4E5F-4061-8273-94A5B6C7D8E9");
const QString kHijo = QStringLiteral("1B2C3D4E-5F60-4172-8384-A5B6C7D8E9F0");
const QString kOtro = QStringLiteral("2C3D4E5F-6071-4283-9495-B6C7D8E9F0A1");

// Wraps a body as an immediate HTTP 200 answer. The last field is the delay before answering, in
// milliseconds, so 0 means no wait.
fakes::Canned ok(const QByteArray &body)
{
    return {200, "text/xml; charset=utf-8", body, 0};
}

// The fault text matters: the tests expect "Server was unable" to come through unchanged in
// MensajeErrorPAC.
const fakes::Canned kFalla500{
    500, "text/xml",
    "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
    "<soap:Fault><faultstring>Server was unable</faultstring></soap:Fault></soap:Body>"
    "</soap:Envelope>",
    0};
// The unclosed br tag makes this page invalid as XML, so it cannot be read as a SOAP answer even
// by accident.
const fakes::Canned kHtml{502, "text/html", "<html><body><h1>Bad gateway</h1><br></body></html>", 0};
// Status 200 with a body cut off inside a tag: a good HTTP status alone must not count as success.
const fakes::Canned kMalFormado{200, "text/xml", "<soap:Envelope><soap:Body><Resp", 0};
// The double waits 1500 ms while SetUp allows the client 700 ms, so the client gives up first and
// sees no answer at all.
const fakes::Canned kSinRespuesta{200, "text/xml", "", 1500};

// Adds to the shared cancellation fixture the Ateb address, the relaying RFC and a short timeout,
// so that each test starts from a configuration that works and breaks only what it wants to break.
class ReceptorAteb : public pruebapac::BaseCancelacion {
protected:
    void SetUp() override
    {
        BaseCancelacion::SetUp();
        // A skip or a fatal failure inside the base SetUp only leaves that function, so it has to
        // be checked again here before the double it prepares is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        config.direccionCancelacionAteb = seguro->url(QString::fromLatin1(kRuta));
        config.rfcPacAteb = QStringLiteral("PAC070101AB1");
        config.soap.timeoutMs = 700; // the silent double waits longer than this
        QFile::remove(solicitudFirmada);
    }
    // Reads a single value as a number. A value that does not convert gives 0, so an expected
    // count of 0 is weaker evidence than a positive one.
    int cuenta(const QString &sql, const QVariantList &params = {}) { return valor(sql, params).toInt(); }
    QString carpetaAcuses() const { return carpeta.path(); }
    // A signed request file for `uuid`, as the dispatcher's clients build it.
    QString solicitud(const QString &nombre)
    {
        const QString r = carpeta.filePath(nombre);
        // The file is closed when f goes out of scope on return, so the content is on disk before
        // the caller passes the path on.
        QFile f(r);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // The content is fixed and carries no signature, since the sending functions are tested
        // apart from the building ones. The related documents test compares these same bytes with
        // what the service received.
        f.write("<SolicitudAceptacionRechazo/>");
        return r;
    }
    // The one-digit hour and second show that the date is zero padded: this moment must be written
    // as 2026-12-14T01:45:07.
    const QDateTime kAhora = QDateTime(QDate(2026, 12, 14), QTime(1, 45, 7));
};

// Builds both kinds of request, checks the exact text of their opening part, and then proves that
// the signature covers the content by changing the content and verifying again.
TEST_P(ReceptorAteb, SignedRequestsHaveTheirShapeAndVerify)
{
    // The ampersand in the RFC forces XML escaping: the stored M&A010101AB1 must appear in the
    // file as M&amp;A010101AB1.
    ejecuta(QStringLiteral("UPDATE VARSIS SET RFC = ?"), {QStringLiteral("M&A010101AB1")});
    // A kept request for kPadre with its own date. The answer to it must carry this date,
    // 2026-11-30T17:05:09, and not the current time given by the caller.
    ejecuta(QStringLiteral("INSERT INTO PPENDIENTES (UUID, RESPUESTA, STATUS, FECHA) VALUES (?, '', "
                           "'Pendientes', ?)"),
            {kPadre, QDateTime(QDate(2026, 11, 30), QTime(17, 5, 9))});
    struct Caso {
        const char *nombre;
        // The builders are held as functions so that they run inside the loop, twice per case, and
        // not while the table is being filled.
        std::function<std::optional<QString>()> crea;
        QString archivo;
        QList<QByteArray> contiene;
    };
    const QList<Caso> casos{
        {"related documents",
         [&] { return cancellation::CreaXMLConsultaRelacionados(*entorno, opciones, kUUID); },
         QStringLiteral("RelCR") + kUUID + QStringLiteral(".xml"),
         {"<PeticionConsultaRelacionados xmlns=\"http://cancelacfd.sat.gob.mx\" "
          "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
          "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" RfcPacEnviaSolicitud=\"PAC070101AB1\" "
          "RfcReceptor=\"M&amp;A010101AB1\" Uuid=\"5FB2822E-396D-4725-8521-CDC4BDD20CCF\"><Signature ",
          "</Signature></PeticionConsultaRelacionados>"}},
        {"answer to a kept request",
         [&] {
             // kAhora is passed here too, but the expected Fecha is that of the stored row: the
             // row wins over the argument.
             return cancellation::CreaXMLAceptacionRechazo(*entorno, opciones, kPadre,
                                                           QStringLiteral("Rechazo"), kAhora);
         },
         QStringLiteral("ARecAR") + kPadre + QStringLiteral(".xml"),
         {"<SolicitudAceptacionRechazo xmlns=\"http://cancelacfd.sat.gob.mx\" "
          "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
          "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" Fecha=\"2026-11-30T17:05:09\" "
          "RfcPacEnviaSolicitud=\"PAC070101AB1\" RfcReceptor=\"M&amp;A010101AB1\"><Folios><UUID>" +
          kPadre.toLatin1() + "</UUID><Respuesta>Rechazo</Respuesta></Folios><Signature "}},
        {"answer without a kept request is dated now",
         [&] {
             // PPENDIENTES has no row for kUUID, so the date falls back to kAhora.
             return cancellation::CreaXMLAceptacionRechazo(*entorno, opciones, kUUID,
                                                           QStringLiteral("Aceptacion"), kAhora);
         },
         QStringLiteral("ARecAR") + kUUID + QStringLiteral(".xml"),
         {"Fecha=\"2026-12-14T01:45:07\"", "<Respuesta>Aceptacion</Respuesta></Folios><Signature "}},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nombre);
        for (int vez = 0; vez < 2; ++vez) { // a second build replaces the first
            const auto escrita = c.crea();
            ASSERT_TRUE(escrita.has_value()) << estado.MensajeErrorPAC.toStdString();
            EXPECT_EQ(*escrita, carpeta.filePath(c.archivo));
        }
        const QByteArray firmado = pruebapac::LeeArchivo(carpeta.filePath(c.archivo));
        for (const auto &parte : c.contiene)
            EXPECT_TRUE(firmado.contains(parte)) << parte.constData() << "\n" << firmado.constData();
        EXPECT_TRUE(firmado.contains("<X509Certificate>"));
        EXPECT_TRUE(pruebapac::VerificaFirma(carpeta.filePath(c.archivo)));

        // Replaces the receiver's RFC after signing. If the RFC were missing from the file,
        // nothing would change, the signature would still verify and the expectation below would
        // fail, so this also guards the RFC's presence.
        QByteArray alterado = firmado;
        alterado.replace("M&amp;A010101AB1", "EKU9003173C9");
        const QString otro = carpeta.filePath(QStringLiteral("alterado.xml"));
        QFile f(otro);
        // All cases reuse the same altered file, so the old content has to be cut off first.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(alterado);
        // Closing flushes the bytes; the verification opens the file by its path.
        f.close();
        EXPECT_FALSE(pruebapac::VerificaFirma(otro));
    }
}

// Each case spoils one precondition. Both builders must then return nothing, explain why in
// MensajeErrorPAC, show exactly one message each and leave no request file behind.
TEST_P(ReceptorAteb, RequestsThatCannotBeMadeWriteNothing)
{
    struct Caso {
        const char *nombre;
        QString uuid;
        QString respuesta;
        // Runs after the transaction has begun, so its changes to the tables vanish with the
        // rollback.
        std::function<void()> prepara;
    };
    const QList<Caso> casos{
        {"a path in the UUID", QStringLiteral("../../etc/passwd"), QStringLiteral("Aceptacion"), [] {}},
        {"no relaying RFC", kUUID, QStringLiteral("Rechazo"), [&] { config.rfcPacAteb.clear(); }},
        {"certificate of another key", kUUID, QStringLiteral("Rechazo"),
         [&] {
             // An ASSERT here only leaves the lambda, not the test. The copied file stays in the
             // folder after the case, but no row points to it once the transaction is undone.
             ASSERT_TRUE(QFile::copy(pruebapki::certs() + QStringLiteral("/CSD09_AAA010101AAA.cer"),
                                     carpeta.filePath(QStringLiteral("otro.cer"))));
             ejecuta(QStringLiteral("UPDATE CLAFIEL SET ARCHIVOCER = 'otro.cer', DATOSCER = NULL"));
         }},
        {"no branch series", kUUID, QStringLiteral("Rechazo"),
         [&] { ejecuta(QStringLiteral("DELETE FROM SUCURSALES")); }},
    };
    // Lists files directly in the folder, without descending. The third pattern matches the last
    // part of the UUID that holds a path, in case a file were named after it.
    const auto sinArchivos = [&] {
        return QDir(carpeta.path())
            .entryList({QStringLiteral("ARecAR*"), QStringLiteral("RelCR*"), QStringLiteral("*passwd*")},
                       QDir::Files);
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nombre);
        platform::db::Transaction deshace(db()); // rolled back at the end of the case
        ASSERT_TRUE(deshace.begun().ok());
        // The configuration lives in memory and the rollback does not restore it, so the case that
        // clears the RFC needs it put back by hand at the end of the loop.
        const QString rfcPac = config.rfcPacAteb;
        c.prepara();
        // Counted before the calls, so the later check of two more messages means one for each
        // builder.
        const auto mensajes = sink.messages.size();
        estado.MensajeErrorPAC.clear();
        EXPECT_FALSE(
            cancellation::CreaXMLAceptacionRechazo(*entorno, opciones, c.uuid, c.respuesta).has_value());
        EXPECT_FALSE(estado.MensajeErrorPAC.isEmpty());
        // Cleared between the two calls; otherwise the text left by the first would satisfy the
        // check on the second.
        estado.MensajeErrorPAC.clear();
        EXPECT_FALSE(cancellation::CreaXMLConsultaRelacionados(*entorno, opciones, c.uuid).has_value());
        EXPECT_FALSE(estado.MensajeErrorPAC.isEmpty());
        EXPECT_EQ(sink.messages.size(), mensajes + 2);
        EXPECT_EQ(sinArchivos(), QStringList());
        config.rfcPacAteb = rfcPac;
    }
    // An answer other than the two is not signed.
    EXPECT_FALSE(cancellation::CreaXMLAceptacionRechazo(*entorno, opciones, kUUID, QStringLiteral("Quizas"))
                     .has_value());
    // By now the configuration and the rows are back to normal, so the unknown answer word is the
    // only reason for the refusal.
    EXPECT_EQ(sinArchivos(), QStringList());
}

// Result code 2000 is the only one that returns true and replaces the stored relatives. The other
// answers must leave the table as it was, whether they come from the service or from a failed
// exchange.
TEST_P(ReceptorAteb, RelatedDocumentsByResultCode)
{
    struct Caso {
        const char *nombre;
        fakes::Canned canned;
        bool resultado;
        QStringList filas;  // UUIDREL:TIPO:RFCEMISOR of CRELACIONADO after ("" left as it was)
        QString mensajeErr; // MensajeErrorPAC after
        QString mostrado;   // last message shown ("" none)
        bool archivoAcuse;
    };
    // Builds an answer whose general message is "ok" around an acknowledgement with the given
    // code. Where a case expects "ok" in MensajeErrorPAC, the service's own message was kept;
    // codes 2001, 2002 and 1101 replace it with a specific text.
    const auto rel = [](const QString &clave, const QList<QPair<QString, QString>> &hijos,
                        const QList<QPair<QString, QString>> &padres) {
        return ok(fakes::RespuestaReceptorAteb(QStringLiteral("ConsultaRelacionados"), {},
                                               QStringLiteral("ok"),
                                               fakes::AcuseRelacionadosAteb(clave, hijos, padres)));
    };
    // The row inserted before each call. A case that expects this list requires an untouched
    // table, while the empty list under "2000 without relatives" requires that the old row was
    // deleted and nothing put in its place.
    const QStringList previas{kOtro + QStringLiteral(":HIJO:AAA010101AAA")};
    // The acknowledgement file does not follow the return value: 2001, 2002, 1101 and 2005 return
    // false yet still leave a file, because an acknowledgement did arrive. It is absent when the
    // answer carried none or could not be read.
    const QList<Caso> casos{
        {"2000 children and parents",
         rel(QStringLiteral("2000"), {{kHijo, QStringLiteral("M&A010101AB1")}},
             {{kPadre, QStringLiteral("AAA010101AAA")}}),
         true,
         {kHijo + QStringLiteral(":HIJO:M&A010101AB1"), kPadre + QStringLiteral(":PADRE:AAA010101AAA")},
         QStringLiteral("ok"),
         {},
         true},
        {"2000 parents only",
         rel(QStringLiteral("2000"), {}, {{kPadre, QStringLiteral("AAA010101AAA")}}),
         true,
         {kPadre + QStringLiteral(":PADRE:AAA010101AAA")},
         QStringLiteral("ok"),
         {},
         true},
        {"2000 without relatives",
         rel(QStringLiteral("2000"), {}, {}),
         true,
         {},
         QStringLiteral("ok"),
         {},
         true},
        {"2001 none related", rel(QStringLiteral("2001"), {}, {}), false, previas,
         QStringLiteral("No existen documentos relacionados al Folio Fiscal '") + kUUID + u'\'',
         QStringLiteral("No existen documentos relacionados al Folio Fiscal '") + kUUID + u'\'', true},
        {"2002 not the receiver's", rel(QStringLiteral("2002"), {}, {}), false, previas,
         QStringLiteral("El Folio Fiscal '") + kUUID + QStringLiteral("' no pertenece al receptor"),
         QStringLiteral("El Folio Fiscal '") + kUUID + QStringLiteral("' no pertenece al receptor"), true},
        {"1101 no requests", rel(QStringLiteral("1101"), {}, {}), false, previas,
         QStringLiteral("No existen peticiones para el RFC receptor"),
         QStringLiteral("No existen peticiones para el RFC receptor"), true},
        {"another result",
         rel(QStringLiteral("2005"), {}, {}),
         false,
         previas,
         QStringLiteral("ok"),
         {},
         true},
        {"PAC error code",
         ok(fakes::RespuestaReceptorAteb(QStringLiteral("ConsultaRelacionados"), QStringLiteral("305"),
                                         QStringLiteral("Certificado revocado"), {})),
         false,
         previas,
         QStringLiteral("Error al Procesar la Petición: Detalles: 305\r\n Mensaje: Certificado revocado"),
         {},
         false},
        {"HTTP 500 fault", kFalla500, false, previas, QStringLiteral("Server was unable"), {}, false},
        {"HTML page", kHtml, false, previas, QStringLiteral("Sin conexión a internet"), {}, false},
        {"malformed", kMalFormado, false, previas, QStringLiteral("Sin conexión a internet"), {}, false},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nombre);
        ejecuta(QStringLiteral("DELETE FROM CRELACIONADO"));
        ejecuta(QStringLiteral("INSERT INTO CRELACIONADO (RELACIONADOS, UUID, UUIDREL, RFCEMISOR, STATUS, "
                               "TIPORELACIONADO) VALUES (2000, ?, ?, 'AAA010101AAA', '2000', 'HIJO')"),
                {kUUID, kOtro});
        const QString acuse = carpeta.filePath(QStringLiteral("RelAcuse") + kUUID + QStringLiteral(".xml"));
        // Removed so that a file found after the call can only come from this case.
        QFile::remove(acuse);
        seguro->answer(kRuta, c.canned);
        sink.messages.clear();
        // Written anew each round because the call deletes the request file, on failure as well as
        // on success.
        const QString peticion = solicitud(QStringLiteral("RelCR") + kUUID + QStringLiteral(".xml"));

        EXPECT_EQ(cancellation::ConsultaRelacionadosAteb(*entorno, peticion, kUUID), c.resultado);
        EXPECT_EQ(estado.MensajeErrorPAC, c.mensajeErr);
        // The HTTP status is kept as text in every case, for example "502" for the HTML page.
        EXPECT_EQ(estado.EstatusHttpPAC, QString::number(c.canned.status));
        EXPECT_FALSE(QFile::exists(peticion)) << "the request is consumed";
        EXPECT_EQ(QFile::exists(acuse), c.archivoAcuse);
        if (c.archivoAcuse) {
            EXPECT_FALSE(pruebapac::LeeArchivo(acuse).contains('\n'));
        }
        EXPECT_EQ(sink.messages.isEmpty() ? QString() : sink.messages.last().text, c.mostrado);

        QStringList filas;
        auto r = db().query(QStringLiteral("SELECT UUIDREL, TIPORELACIONADO, RFCEMISOR, UUID, STATUS FROM "
                                           "CRELACIONADO"));
        // Must stop here on failure, since the result is dereferenced in the loop that follows.
        ASSERT_TRUE(r.ok());
        for (const auto &f : *r) {
            filas << f.text(QStringLiteral("UUIDREL")) + u':' + f.text(QStringLiteral("TIPORELACIONADO")) +
                         u':' + f.text(QStringLiteral("RFCEMISOR"));
            // Holds in both outcomes: the row inserted beforehand has STATUS 2000, and so do the
            // rows stored from a 2000 answer.
            EXPECT_EQ(f.text(QStringLiteral("STATUS")), u"2000");
        }
        // The query has no ORDER BY, so both lists are sorted before they are compared.
        filas.sort();
        QStringList esperadas = c.filas;
        esperadas.sort();
        EXPECT_EQ(filas, esperadas);
    }
    // What was sent: the account, the signed file in Base64 and the operation's action.
    const auto enviado = seguro->last();
    EXPECT_EQ(enviado.headers.value("soapaction"),
              QByteArray("https://ateb.example/cancelaservices/ConsultaRelacionados"));
    EXPECT_TRUE(enviado.body.contains("<UserName>usuario.ateb</UserName>"));
    EXPECT_TRUE(enviado.body.contains(
        QByteArray("<xmlBytes>" + QByteArray("<SolicitudAceptacionRechazo/>").toBase64() + "</xmlBytes>")));
}

// The answer is recorded in ARECHAZO, and the pending request removed, only if the service reports
// no error code.
TEST_P(ReceptorAteb, AnswerIsRecordedOnlyWhenTheServiceTookIt)
{
    struct Caso {
        const char *nombre;
        fakes::Canned canned;
        bool pendiente; // a kept request of the UUID before
        bool resultado;
        QString mensajeErr;
    };
    // An empty error code means the request was taken. The acknowledgement always says 1000, even
    // beside an error code, so the case with 1003 shows that the error code decides. On success
    // that 1000 is what lands in ARECHAZO.RESPUESTA.
    const auto acepta = [](const QString &codigoError, const QString &mensaje) {
        return ok(
            fakes::RespuestaReceptorAteb(QStringLiteral("AceptacionRechazo"), codigoError, mensaje,
                                         "<Acuse><Folios><EstatusUUID>1000</EstatusUUID></Folios></Acuse>"));
    };
    const QList<Caso> casos{
        {"taken, request kept", acepta({}, QStringLiteral("Solicitud recibida")), true, true,
         QStringLiteral("Solicitud recibida")},
        {"taken, no request kept", acepta({}, {}), false, true, {}},
        {"PAC error code", acepta(QStringLiteral("1003"), QStringLiteral("Sello no corresponde")), true,
         false, QStringLiteral("Sello no corresponde")},
        {"HTTP 500 fault", kFalla500, true, false, QStringLiteral("Server was unable")},
        {"HTML page", kHtml, true, false, QStringLiteral("Sin conexión a internet")},
        {"no answer", kSinRespuesta, true, false, {}},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nombre);
        ejecuta(QStringLiteral("DELETE FROM ARECHAZO"));
        ejecuta(QStringLiteral("DELETE FROM PPENDIENTES"));
        // Without a kept request for kPadre the row belongs to kOtro, which shows that the removal
        // goes by UUID and does not empty the table.
        ejecuta(QStringLiteral("INSERT INTO PPENDIENTES (UUID, RESPUESTA, STATUS) VALUES (?, '1100', "
                               "'Pendientes')"),
                {c.pendiente ? kPadre : kOtro});
        const QString acuse = carpeta.filePath(QStringLiteral("ARecAcuse") + kPadre + QStringLiteral(".xml"));
        QFile::remove(acuse);
        seguro->answer(kRuta, c.canned);
        sink.messages.clear();
        const QString peticion = solicitud(QStringLiteral("ARecAR") + kPadre + QStringLiteral(".xml"));

        EXPECT_EQ(cancellation::AceptacionRechazoAteb(*entorno, peticion, kPadre, QStringLiteral("Rechazo")),
                  c.resultado);
        EXPECT_FALSE(QFile::exists(peticion));
        // The case without an answer leaves mensajeErr empty and returns false: there the exact
        // text is left open and only some text is required. A success with an empty message must
        // give exactly an empty one.
        if (!c.mensajeErr.isEmpty() || c.resultado)
            EXPECT_EQ(estado.MensajeErrorPAC, c.mensajeErr);
        else
            EXPECT_FALSE(estado.MensajeErrorPAC.isEmpty()) << "a silent service is reported";
        EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM ARECHAZO WHERE UUID = ? AND RESPUESTA = '1000' "
                                        "AND STATUS = 'Rechazo'"),
                         {kPadre}),
                  c.resultado ? 1 : 0);
        // The total count as well, so that a second row with other values would not go unnoticed.
        EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM ARECHAZO")), c.resultado ? 1 : 0);
        // The decided request leaves; another one stays.
        EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM PPENDIENTES")),
                  c.resultado && c.pendiente ? 0 : 1);
        EXPECT_EQ(QFile::exists(acuse), c.resultado);
        // The emptiness check comes first because last() must not be called on an empty list.
        EXPECT_EQ(!sink.messages.isEmpty() && sink.messages.last().text == u"Respuesta Enviada Exitosamente",
                  c.resultado);
    }
}

// Only status 1100 replaces the stored pending requests. Other statuses keep them and tell the
// user that none were found, while a failed exchange keeps them and shows no message.
TEST_P(ReceptorAteb, PendingRequestsByStatusCode)
{
    struct Caso {
        const char *nombre;
        fakes::Canned canned;
        bool resultado;
        QStringList pendientes; // PPENDIENTES after, each UUID:RESPUESTA
        QString mostrado;
    };
    const auto pend = [](const QString &cod, const QStringList &uuids) {
        return ok(fakes::RespuestaReceptorAteb(QStringLiteral("PeticionesPendientes"), {}, {},
                                               fakes::AcusePendientesAteb(cod, uuids)));
    };
    // The colon is followed by nothing because the row inserted before each call has an empty
    // RESPUESTA.
    const QStringList previas{kOtro + QStringLiteral(":")};
    // The 1100 case does not list kOtro, so its row must disappear: the answer replaces the table
    // and is not merged into it. The 1300 case does carry a UUID, which must not be stored.
    const QList<Caso> casos{
        {"1100 three waiting",
         pend(QStringLiteral("1100"), {kHijo, kPadre, kUUID}),
         true,
         {kHijo + QStringLiteral(":1100"), kPadre + QStringLiteral(":1100"), kUUID + QStringLiteral(":1100")},
         {}},
        {"1101 none waiting", pend(QStringLiteral("1101"), {}), false, previas,
         QStringLiteral("No se encontraron peticiones pendientes")},
        {"another status", pend(QStringLiteral("1300"), {kHijo}), false, previas,
         QStringLiteral("No se encontraron peticiones pendientes")},
        {"no acknowledgement",
         ok(fakes::RespuestaReceptorAteb(QStringLiteral("PeticionesPendientes"), {}, {}, {})), false, previas,
         QStringLiteral("No se encontraron peticiones pendientes")},
        {"PAC error code",
         ok(fakes::RespuestaReceptorAteb(QStringLiteral("PeticionesPendientes"), QStringLiteral("300"),
                                         QStringLiteral("Usuario no válido"), {})),
         false, previas,
         QStringLiteral("Error al Procesar la Petición: Detalles: 300\r\n Mensaje: Usuario no válido")},
        {"HTTP 500 fault", kFalla500, false, previas, {}},
        {"HTML page", kHtml, false, previas, {}},
        {"malformed", kMalFormado, false, previas, {}},
        {"no answer", kSinRespuesta, false, previas, {}},
    };
    // The name depends on no UUID, so every case would find the file of the one before if it were
    // not removed in the loop.
    const QString acuse = carpeta.filePath(QStringLiteral("PPendAcusePP0.xml"));
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nombre);
        ejecuta(QStringLiteral("DELETE FROM PPENDIENTES"));
        ejecuta(
            QStringLiteral("INSERT INTO PPENDIENTES (UUID, RESPUESTA, STATUS) VALUES (?, '', 'Pendientes')"),
            {kOtro});
        QFile::remove(acuse);
        seguro->answer(kRuta, c.canned);
        sink.messages.clear();

        EXPECT_EQ(cancellation::PeticionesPendientesAteb(*entorno, QStringLiteral("EKU9003173C9")),
                  c.resultado);
        EXPECT_EQ(sink.messages.isEmpty() ? QString() : sink.messages.last().text, c.mostrado);
        EXPECT_EQ(QFile::exists(acuse), c.resultado);
        QStringList filas;
        auto r = db().query(QStringLiteral("SELECT UUID, RESPUESTA, STATUS FROM PPENDIENTES"));
        ASSERT_TRUE(r.ok());
        for (const auto &f : *r) {
            filas << f.text(QStringLiteral("UUID")) + u':' + f.text(QStringLiteral("RESPUESTA"));
            EXPECT_EQ(f.text(QStringLiteral("STATUS")), u"Pendientes");
        }
        filas.sort();
        QStringList esperadas = c.pendientes;
        esperadas.sort();
        EXPECT_EQ(filas, esperadas);
    }
    // The last request recorded is that of the final case; the RFC sent is the same in all of
    // them.
    const auto enviado = seguro->last();
    EXPECT_TRUE(enviado.body.contains("<PeticionesPendientes xmlns=\"https://ateb.example/cancelaservices\">"
                                      "<rfcReceptor>EKU9003173C9</rfcReceptor>"));
}

// Goes through the dispatcher from the choice of PAC to the stored answer, with the real builder,
// so the request the service receives is a signed one.
TEST_P(ReceptorAteb, IssuerAtAtebIsServedByAteb)
{
    ejecuta(QStringLiteral("INSERT INTO ZEV_MULTIPAC (ID, PAC, ACTIVO, PRINCIPAL) VALUES (1, 'ATEB', 1, 1)"));
    // Without an address of its own the receiver side uses Ateb's cancellation address.
    config.direccionCancelacionAteb.clear();
    // Only URLPOSTCAN points at the double. If the other address were used, no request would
    // arrive and the count below would stay at 0.
    ejecuta(
        QStringLiteral("INSERT INTO PACS (ID, PAC, URLSOAPCAN, URLPOSTCAN) VALUES (1, 'ATEB', 'urn:a', ?)"),
        {seguro->url(QString::fromLatin1(kRuta))});
    ejecuta(
        QStringLiteral("INSERT INTO PPENDIENTES (UUID, RESPUESTA, STATUS) VALUES (?, '1100', 'Pendientes')"),
        {kPadre});
    QByteArray solicitudRecibida;
    // Captures the request while answering, since the signed file no longer exists once the call
    // returns.
    seguro->answerWith(kRuta, [&](const fakes::Recorded &r) {
        // Takes the text between the xmlBytes tags and undoes the Base64, which gives back the
        // file as it was signed.
        solicitudRecibida =
            QByteArray::fromBase64(pac::TextoEntre(QString::fromUtf8(r.body), QStringLiteral("<xmlBytes>"),
                                                   QStringLiteral("</xmlBytes>"))
                                       .toLatin1());
        return ok(fakes::RespuestaReceptorAteb(QStringLiteral("AceptacionRechazo"), {}, {}, "<Acuse/>"));
    });
    const auto clientes = cancellation::ClientesCancelacion(opciones, {});
    // The call returns a result that may hold an error; valueOr(false) makes such an error fail
    // the check like a plain refusal.
    EXPECT_TRUE(pac::EnviaAceptacionRechazo(*entorno, QStringLiteral("ADMIN"), QStringLiteral("EKU9003173C9"),
                                            kPadre, QStringLiteral("Aceptacion"), clientes)
                    .valueOr(false));
    EXPECT_EQ(seguro->count(), 1);
    EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM ARECHAZO WHERE STATUS = 'Aceptacion'")), 1);
    EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM PPENDIENTES")), 0);
    // The request that reached the service is the signed one, and it verifies.
    const QString recibido = carpeta.filePath(QStringLiteral("recibido.xml"));
    QFile f(recibido);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(solicitudRecibida);
    f.close();
    EXPECT_TRUE(solicitudRecibida.contains("<Respuesta>Aceptacion</Respuesta>"));
    EXPECT_TRUE(pruebapac::VerificaFirma(recibido));
    EXPECT_FALSE(QFile::exists(carpeta.filePath(QStringLiteral("ARecAR") + kPadre + QStringLiteral(".xml"))));

    // A request that cannot be made is told once and sends nothing.
    sink.messages.clear();
    EXPECT_FALSE(pac::ConsultaDocumentosRelacionados(*entorno, QStringLiteral("EKU9003173C9"),
                                                     QStringLiteral("no-es-un-uuid"), clientes));
    // One message in total: the failure to build the request must not be reported a second time on
    // its way back through the dispatcher.
    EXPECT_EQ(sink.messages.size(), 1);
    // Still the single request from the first half, so nothing was sent for the invalid UUID.
    EXPECT_EQ(seguro->count(), 1);
}

// TEST_P bodies run only for an instantiated suite, so this line has to stay for the tests above
// to run.
TELORINA_DB_TEST_SUITE(ReceptorAteb);

} // namespace
