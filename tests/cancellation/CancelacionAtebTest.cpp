/*
 * Runs cancellation::CancelaCFDIsAteb against a local server that gives prepared SOAP answers, and
 * checks what the call leaves behind: its result, the stored code and acknowledgement, the files
 * and the messages. The free functions build an answer from the inside out, an acknowledgement
 * escaped into a SOAP envelope, and the tests hand it to the server before cancela() makes the
 * call. Database, files and message list outlive a single call, so the table-driven tests put back
 * the state they depend on before calling again.
 */
#include "cancellation/CancelacionAteb.h"
#include "pac/CancelacionPrueba.h"

namespace {

// Both the prepared answer and the URL given to the call use this path; if they differed, the
// request would miss its answer.
const QByteArray kRuta = "/cancelaservices/CancelaCFDIs.asmx";

// The acknowledgement travels as text inside XmlAcuseSAT, not as child elements: "<UUID>" goes out
// as "&lt;UUID&gt;" and the reader of the SOAP answer gets the original back.
QByteArray escapa(const QByteArray &texto)
{
    return QString::fromUtf8(texto).toHtmlEscaped().toUtf8();
}

// The line break after the root tag matters: the first test checks that the stored acknowledgement
// has none.
QByteArray acuseSat(const QByteArray &estatus)
{
    return "<Acuse xmlns=\"http://cancelacfd.sat.gob.mx\" Fecha=\"2026-12-14T01:45:07\" "
           "RfcEmisor=\"EKU9003173C9\">\n<Folios><UUID>" +
           pruebapac::kUUID.toLatin1() + "</UUID><EstatusUUID>" + estatus + "</EstatusUUID></Folios></Acuse>";
}

// Only the acknowledgement is escaped here. The code and message go in as they are, so a caller
// must pass valid XML text: "&gt;" in the PAC error case is expected to be shown as ">".
QByteArray respuesta(const QByteArray &codigoError, const QByteArray &acuse, const QByteArray &mensaje = "")
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
           "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><CancelaCFDIsResponse "
           "xmlns=\"https://ateb.example/cancelaservices\"><CancelaCFDIsResult><CodigoError>" +
           codigoError + "</CodigoError><Mensaje>" + mensaje + "</Mensaje><XmlAcuseSAT>" + escapa(acuse) +
           "</XmlAcuseSAT></CancelaCFDIsResult></CancelaCFDIsResponse></soap:Body></soap:Envelope>";
}

class CancelacionAteb : public pruebapac::BaseCancelacion {
protected:
    // True means that an answer was processed, not that the document was cancelled: statuses 203
    // and 205 and the PAC's error 301 also give true. The SOAP action and the address called are
    // separate arguments, so the action keeps its public form while the request goes to the local
    // server.
    bool cancela()
    {
        return cancellation::CancelaCFDIsAteb(
            *entorno, solicitudFirmada, pruebapac::kSerie, pruebapac::kFolio,
            QStringLiteral("https://ateb.example/cancelaservices/CancelaCFDIs"),
            seguro->url(QString::fromLatin1(kRuta)));
    }
};

TEST_P(CancelacionAteb, AnswersAreStoredAndFailuresKeepWhatWasThere)
{
    struct Caso {
        const char *nombre;
        QString codigoPrevio;
        QString acusePrevio;
        fakes::Canned canned;
        bool resultado;
        QString codigo;    // stored after
        bool acuseNuevo;   // the tax authority's acknowledgement stored (else the previous one kept)
        bool archivoAcuse; // "CancelXMLAcuse" file written
        QString mensaje;   // last message shown ("" none)
    };
    // An ordinary HTTP 200 answer, used for refusals and PAC errors as well as for acceptances.
    const auto ok = [](const QByteArray &body) {
        return fakes::Canned{200, "text/xml; charset=utf-8", body};
    };
    // The stored code is not always the one received: 201 is stored as 211. A 205 is stored when
    // nothing was there before, but after a 211 both the code and its acknowledgement stay, and a
    // 301 follows the same rule.
    const QList<Caso> casos{
        {"201 is in process",
         {},
         {},
         ok(respuesta("", acuseSat("201"))),
         true,
         QStringLiteral("211"),
         true,
         true,
         QStringLiteral("El Documento Electronico ha sido Cancelalado")},
        {"202 cancelled before",
         {},
         {},
         ok(respuesta("", acuseSat("202"))),
         true,
         QStringLiteral("202"),
         true,
         true,
         QStringLiteral("El UUID ha sido Previamente Cancelado")},
        {"203 not applicable",
         {},
         {},
         ok(respuesta("", acuseSat("203"))),
         true,
         QStringLiteral("203"),
         false,
         false,
         QStringLiteral("UUID No aplicable para cancelación")},
        {"205 unknown",
         {},
         {},
         ok(respuesta("", acuseSat("205"))),
         true,
         QStringLiteral("205"),
         false,
         false,
         QStringLiteral("UUID No existe")},
        {"205 after an accepted request", QStringLiteral("211"), QStringLiteral("<Acuse previo='1'/>"),
         ok(respuesta("", acuseSat("205"))), true, QStringLiteral("211"), false, false,
         QStringLiteral("UUID No existe")},
        {"PAC error code",
         {},
         {},
         ok(respuesta("301", "", "XML mal formado &gt; revise")),
         true,
         QStringLiteral("301"),
         false,
         false,
         QStringLiteral("Error al Procesar la Cancelacion: Detalles: 301 Mensaje: XML mal formado > revise")},
        {"PAC error after an accepted request", QStringLiteral("211"), QStringLiteral("<Acuse previo='1'/>"),
         ok(respuesta("301", "")), true, QStringLiteral("211"), false, false,
         QStringLiteral("Error al Procesar la Cancelacion: Detalles: 301 Mensaje: ")},
        {"other status", {}, {}, ok(respuesta("", acuseSat("999"))), true, QString(), false, false, {}},
        {"HTTP 500 fault",
         QStringLiteral("211"),
         QStringLiteral("<Acuse previo='1'/>"),
         {500, "text/xml",
          "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><soap:Fault>"
          "<faultstring>Server was unable</faultstring></soap:Fault></soap:Body></soap:Envelope>"},
         false,
         QStringLiteral("211"),
         false,
         false,
         {}},
        {"HTML page",
         QStringLiteral("211"),
         QStringLiteral("<Acuse previo='1'/>"),
         {200, "text/html", "<html><body>Proxy</body></html>"},
         false,
         QStringLiteral("211"),
         false,
         false,
         {}},
        {"malformed",
         {},
         {},
         {200, "text/xml", "<soap:Envelope><CodigoError>"},
         false,
         QString(),
         false,
         false,
         {}},
        {"time-out",
         QStringLiteral("211"),
         QStringLiteral("<Acuse previo='1'/>"),
         {200, "text/xml", respuesta("", acuseSat("205")), 2500},
         false,
         QStringLiteral("211"),
         false,
         false,
         {}},
    };
    // Shorter than the 2500 given to the time-out case, whose body is a valid 205: were that
    // answer waited for, the call would return true and the case would fail.
    config.soap.timeoutMs = 1000;
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nombre);
        // Previous code, acknowledgement file and signed request are all set again for each case,
        // because an earlier one may have stored a code, written the file or used up the request.
        guardaPrevio(c.codigoPrevio, c.acusePrevio);
        QFile::remove(archivoAcuse());
        escribeSolicitud();
        seguro->answer(kRuta, c.canned);
        // Messages pile up over the cases; without this count, last() could return one left by an
        // earlier case.
        const auto antes = sink.messages.size();
        EXPECT_EQ(cancela(), c.resultado);
        EXPECT_EQ(codigo(), c.codigo);
        if (c.acuseNuevo) {
            EXPECT_TRUE(acuse().contains(QStringLiteral("<EstatusUUID>")));
            // acuseSat() puts a line break in what is sent, so this shows it was removed before
            // storing.
            EXPECT_FALSE(acuse().contains(u'\n'));
        } else {
            EXPECT_EQ(acuse(), c.acusePrevio);
        }
        EXPECT_EQ(QFile::exists(archivoAcuse()), c.archivoAcuse);
        // The request goes once an answer was processed, and stays for another try otherwise.
        EXPECT_EQ(QFile::exists(solicitudFirmada), !c.resultado);
        if (!c.mensaje.isEmpty()) {
            ASSERT_GT(sink.messages.size(), antes);
            EXPECT_EQ(sink.messages.last().text, c.mensaje);
        } else if (c.resultado) {
            // An unknown status such as 999 counts as processed yet stores no code, so the
            // operator must at least get a critical message; its wording is left open.
            ASSERT_GT(sink.messages.size(), antes);
            EXPECT_EQ(sink.messages.last().icon, platform::Icon::Critical);
        }
        if (!c.resultado) {
            EXPECT_FALSE(estado.MensajeErrorPAC.isEmpty());
        }
    }
}

TEST_P(CancelacionAteb, SendsTheRequestWithTheAccount)
{
    seguro->answer(kRuta, {200, "text/xml", respuesta("", acuseSat("201"))});
    ASSERT_TRUE(cancela());
    const auto r = seguro->last();
    EXPECT_EQ(r.headers.value("soapaction"), "https://ateb.example/cancelaservices/CancelaCFDIs");
    // An apostrophe in XML text may be written escaped or plain, so either form of the password is
    // accepted.
    EXPECT_TRUE(r.body.contains("<AuthenticationHeader xmlns=\"https://ateb.example/cancelaservices\">"
                                "<UserName>usuario.ateb</UserName><Password>clave&apos;ateb</Password>") ||
                r.body.contains("<Password>clave'ateb</Password>"))
        << r.body.constData();
    // The request travels as Base64, so its own markup needs no escaping inside the envelope.
    EXPECT_TRUE(
        r.body.contains(QByteArray("<xmlBytes>" + QByteArray("<Cancelacion/>").toBase64() + "</xmlBytes>")));
}

TEST_P(CancelacionAteb, WithoutAccountNothingIsSent)
{
    struct Caso {
        const char *nombre;
        QString sql;
        QString mensaje;
    };
    const QList<Caso> casos{
        {"no VARSIS row", QStringLiteral("DELETE FROM VARSIS"), QString()},
        {"NULL password", QStringLiteral("UPDATE VARSIS SET PASSWORDPAC = NULL"),
         QStringLiteral("Debe especificar usuario y contraseña para timbrado")},
    };
    // A good answer is ready on purpose: if a request did go out, the call could succeed and the
    // checks below would notice.
    seguro->answer(kRuta, {200, "text/xml", respuesta("", acuseSat("201"))});
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nombre);
        // The change is not committed here: the second case updates the VARSIS row that the first
        // one deletes, so the deletion must not last beyond its own turn.
        platform::db::Transaction deshace(db());
        ejecuta(c.sql);
        // Cleared so that the empty text expected without a VARSIS row shows that this call set
        // none.
        estado.MensajeErrorPAC.clear();
        EXPECT_FALSE(cancela());
        EXPECT_EQ(estado.MensajeErrorPAC, c.mensaje);
    }
    // Checked after the loop, so one count covers both cases.
    EXPECT_EQ(seguro->count(), 0);
    EXPECT_TRUE(QFile::exists(solicitudFirmada));
}

TELORINA_DB_TEST_SUITE(CancelacionAteb);

} // namespace
