/*
 * Runs the stamping client pac::TimbraAteb against a loopback server and a test database, then
 * compares three things: the request sent, the fields of `estado`, and what was stored (stamp
 * columns, response header columns and QR image). A test registers the provider's answer first and
 * calls timbra() after it, because the call is synchronous and reads the answer at once. Database
 * rows, server and `estado` live as long as one test, so steps inside a test build on each other
 * and their order matters. Failure paths end by checking that no stamp was left behind.
 */
#include "pac/Ateb.h"

#include "PacPrueba.h"

#include "platform/settings/SecretStore.h"

namespace {

const QByteArray kRuta = "/timbradov2/wsTimbrado.asmx";
// The action is the request's namespace, a slash and the operation name; the same namespace is
// expected in the body's xmlns.
const QString kAccion = QStringLiteral("https://ateb.example/timbradov2/GeneraTimbre");

// The file as the PAC must receive it: no CR LF, Base64 without padding.
QString cfdiBytesEsperado()
{
    QByteArray sinSaltos = pruebapac::kXmlPrevio;
    sinSaltos.replace("\r\n", "");
    // Padding is dropped for the stamping request only. The recovery request carries the same
    // bytes with padding, so that test computes its own expected value.
    return QString::fromLatin1(sinSaltos.toBase64(QByteArray::OmitTrailingEquals));
}

class AtebTest : public pruebapac::BasePac {
protected:
    bool timbra()
    {
        return pac::TimbraAteb(*entorno, solicitud(server.url(QString::fromLatin1(kRuta)), kAccion));
    }
    void responde(const QByteArray &cuerpo, int status = 200)
    {
        server.answer(kRuta, {status, "text/xml; charset=utf-8", cuerpo, 0});
    }
    // Looks at UUID, stamp and image separately, so a stamp stored only in part also fails. It
    // means something only if the row held no stamp before the call.
    void esperaSinTimbre()
    {
        EXPECT_TRUE(columna("DATOSELECTRONICA", "UUID").isEmpty());
        EXPECT_TRUE(columna("DATOSELECTRONICA", "TIMBRADO").isEmpty());
        EXPECT_TRUE(qrGuardado().isEmpty());
    }
};

TEST_P(AtebTest, stampsAndStoresStampHeaderAndImage)
{
    // Base64 adds "=" only when the byte count is no multiple of three: 10 bytes give 16
    // characters ending in "==", 12 bytes give 16 with none. With a multiple of three, padded and
    // unpadded texts would be equal and the cfdiBytes check would prove nothing.
    ASSERT_NE((pruebapac::kXmlPrevio.size() - 8) % 3, 0)
        << "the payload must need padding for the check to mean anything";
    const QString timbre = fakes::TimbreFalso();
    responde(fakes::RespuestaAteb(QStringLiteral("GeneraTimbre"), timbre, true));
    // Left-over text that a successful stamping has to clear.
    estado.MensajeErrorPAC = QStringLiteral("previo");

    ASSERT_TRUE(timbra()) << estado.MensajeErrorPAC.toStdString();
    EXPECT_EQ(estado.EstatusHttpPAC, u"200");
    EXPECT_TRUE(estado.TimbradoExitoso);
    EXPECT_TRUE(estado.MensajeErrorPAC.isEmpty());
    EXPECT_TRUE(sink.messages.isEmpty());

    const auto req = server.last();
    EXPECT_EQ(req.headers.value("soapaction"), kAccion.toUtf8());
    EXPECT_EQ(req.headers.value("content-type"), "text/xml; charset=utf-8");
    EXPECT_TRUE(req.body.startsWith("<?xml version=\"1.0\""));
    EXPECT_EQ(fakes::ValorEnSolicitud(req.body, QStringLiteral("UserName")), u"usuario.ateb");
    EXPECT_EQ(fakes::ValorEnSolicitud(req.body, QStringLiteral("Password")), u"clave'ateb");
    EXPECT_EQ(fakes::ValorEnSolicitud(req.body, QStringLiteral("cfdiBytes")), cfdiBytesEsperado());
    // Checked on the raw body, because reading single values would not show which namespace the
    // operation element declares.
    EXPECT_TRUE(req.body.contains("<GeneraTimbre xmlns=\"https://ateb.example/timbradov2\">"));

    // Compared as a whole, so parsing the stamp and writing it out again, with other spacing or
    // attribute order, would fail here.
    EXPECT_EQ(columna("DATOSELECTRONICA", "TIMBRADO"), timbre) << "the stamp as received";
    EXPECT_EQ(columna("DATOSELECTRONICA", "UUID"), pruebapac::kUUID);
    EXPECT_EQ(columna("DATOSELECTRONICA", "FECHATIMBRADO"), u"2024-03-01T10:15:30");
    EXPECT_EQ(columna("DATOSELECTRONICA", "CERTIFICADOSAT"), u"30001000000500003456");
    EXPECT_EQ(columna("DATOSELECTRONICA", "SELLOSAT"), fakes::SelloFalso('s')) << "cut whole before \" />\"";
    EXPECT_EQ(qrGuardado(), pruebapac::VerificacionEsperada());

    EXPECT_EQ(columna("DATOS_RESPONSE", "TRACKID"), u"TRK-0091");
    EXPECT_EQ(columna("DATOS_RESPONSE", "REQUESTDATETIME"), u"2024-03-01T10:15:29");
    EXPECT_EQ(columna("DATOS_RESPONSE", "IPCALLER"), u"127.0.0.1");
    EXPECT_EQ(columna("DATOS_RESPONSE", "CLIENTEID"), u"4471");
    EXPECT_EQ(columna("DATOS_RESPONSE", "ESTATUS"), u"O'K") << "an apostrophe no longer loses the stamp";
    EXPECT_EQ(columna("DATOS_RESPONSE", "ID"), u"77");
    EXPECT_EQ(columna("DATOS_RESPONSE", "DETAIL"), u"Timbrado");
    EXPECT_EQ(columna("DATOS_RESPONSE", "AMBIENTE"), u"Pruebas");
    EXPECT_EQ(columna("DATOS_RESPONSE", "XMLNS"), u"https://ateb.example/timbradov2");
    EXPECT_EQ(columna("DATOS_RESPONSE", "CFDIID"), u"C-1");
    EXPECT_EQ(columna("DATOS_RESPONSE", "FECHAHORA"), u"2024-03-01T10:15:30");
    EXPECT_EQ(columna("DATOS_RESPONSE", "RFCEMISOR"), u"EKU9003173C9");
    EXPECT_EQ(columna("DATOS_RESPONSE", "RFCRECEPTOR"), u"XAXX010101000");
    // The header element as the double sent it, through its closing tag and the three characters
    // after it that the provider's client has always kept.
    EXPECT_EQ(columna("DATOS_RESPONSE", "ENCABEZADO").toStdString(),
              "<soap:Header><ResponseHeader trackId=\"TRK-0091\" RequestDateTime=\"2024-03-01T10:15:29\" "
              "IPCaller=\"127.0.0.1\" ClienteId=\"4471\" Estatus=\"O'K\" ID=\"77\" Detail=\"Timbrado\" "
              "Ambiente=\"Pruebas\" xmlns=\"https://ateb.example/timbradov2\"><CFDI Id=\"C-1\" "
              "FechaHora=\"2024-03-01T10:15:30\" RFCEmisor=\"EKU9003173C9\" RFCReceptor=\"XAXX010101000\" />"
              "</ResponseHeader></soap:Header><so");
}

// One failed exchange. `estatus` is the text expected in EstatusHttpPAC: the HTTP status if an
// answer came, a network error number if none did, and empty if the request was never sent.
struct Desenlace {
    const char *why;
    int status;
    const char *cuerpo; // "" with status 0: see `modo`
    // Normal answers at once, Lento answers later than the client waits, Cerrado uses the address
    // of a destroyed server, and SinHttp forbids plain HTTP, which is what the loopback address
    // uses.
    enum Modo { Normal, Lento, Cerrado, SinHttp } modo;
    const char *estatus;
    const char *mensaje; // exact, or a prefix when it ends in "*"
};

const Desenlace kDesenlaces[] = {
    {"HTTP 500", 500, "<soap:Envelope/>", Desenlace::Normal, "500",
     "Error Codigo de Estado Web Service Status: 500: Internal Server Error Al Timbrar la Factura: A12"},
    {"malformed XML", 200, "<soap:Envelope><soap:Body>", Desenlace::Normal, "200",
     "Ocurrio un error al procesar la respuesta XML del Web Service Error Code: xml Razon:  *"},
    {"HTML page", 200, "<html><body><p>Servicio en mantenimiento<br></body></html>", Desenlace::Normal, "200",
     "Ocurrio un error al procesar la respuesta XML del Web Service Error Code: *"},
    {"SOAP answer without the result", 200,
     "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><Otra/></soap:Body>"
     "</soap:Envelope>",
     Desenlace::Normal, "200", " Error: 91\r\nDescripción*"},
    {"time-out", 200, "", Desenlace::Lento, "12002",
     "Error: 12002: * Hubo un problema al Recuperar los datos XML enviados "},
    {"nobody listening", 0, "", Desenlace::Cerrado, "12029",
     "Error: 12029: * ERROR_INTERNET_CANNOT_CONNECT: El intento de Conectar con el Servidor ha fallado"},
    {"plain HTTP not allowed", 0, "", Desenlace::SinHttp, "",
     "La dirección del servicio web no usa una conexión segura (https): *"},
};

// Splits the pattern at each "*" and looks for the pieces in order, each one after the end of the
// piece before. The first must start the text and the last must end it, unless the pattern closes
// with "*". For "ab*cd" and "ab12cd": "ab" is found at 0, "cd" at 4, and the end, 6, is the
// length, so it matches. Without a "*" the text must be equal to the pattern.
bool coincide(const QString &texto, const char *patron)
{
    // "*" stands for any text.
    const QStringList partes = QString::fromUtf8(patron).split(QLatin1Char('*'));
    qsizetype desde = 0;
    for (int i = 0; i < partes.size(); ++i) {
        const qsizetype p = texto.indexOf(partes.at(i), desde);
        // Only the first piece is tied to position 0; later pieces may be found anywhere after
        // `desde`.
        if (p < 0 || (i == 0 && p != 0))
            return false;
        desde = p + partes.at(i).size();
    }
    // A trailing "*" leaves an empty last piece, which accepts whatever text remains.
    return partes.last().isEmpty() || desde == texto.size();
}

TEST_P(AtebTest, everyFailedExchangeLeavesItsTextAndNoStamp)
{
    for (const auto &c : kDesenlaces) {
        // All rows run in one test on one fixture, so the state is cleared and both settings below
        // are set on each pass. Otherwise the short time-out or the HTTP ban would carry over into
        // the next row.
        estado = {};
        config.permiteHttp = c.modo != Desenlace::SinHttp;
        config.soap.timeoutMs = c.modo == Desenlace::Lento ? 400 : 5000;
        responde(QByteArray(c.cuerpo), c.status);
        // Replaces the answer registered just above with a valid stamp delayed 5000 ms. A client
        // that waited long enough would succeed, so the failure can only come from the 400 ms
        // limit.
        if (c.modo == Desenlace::Lento)
            server.answer(kRuta,
                          {200, "text/xml",
                           fakes::RespuestaAteb(QStringLiteral("GeneraTimbre"), fakes::TimbreFalso()), 5000});
        QString direccion = server.url(QString::fromLatin1(kRuta));
        if (c.modo == Desenlace::Cerrado) {
            fakes::LoopbackServer cerrado;
            direccion = cerrado.url(QStringLiteral("/x"));
        } // destroyed: nobody listens there now
        // The server's count keeps growing from row to row, so "nothing sent" is judged by the
        // difference and not by zero.
        const int antes = server.count();
        EXPECT_FALSE(pac::TimbraAteb(*entorno, solicitud(direccion, kAccion))) << c.why;
        EXPECT_EQ(estado.EstatusHttpPAC, QString::fromLatin1(c.estatus)) << c.why;
        EXPECT_TRUE(coincide(estado.MensajeErrorPAC, c.mensaje))
            << c.why << ": " << estado.MensajeErrorPAC.toStdString();
        EXPECT_FALSE(estado.TimbradoExitoso) << c.why;
        if (c.modo == Desenlace::SinHttp) {
            EXPECT_EQ(server.count(), antes) << "nothing is sent to a plain-HTTP address";
        }
        esperaSinTimbre();
    }
}

// A refusal arrives as a normal HTTP 200, so the status alone says nothing about success. Each
// description is put in quotes after its own CR LF, with a space behind the closing quote.
TEST_P(AtebTest, refusalListsEachDescriptionOnItsOwnLine)
{
    responde(fakes::RespuestaAteb(QStringLiteral("GeneraTimbre"),
                                  fakes::RechazoAteb({QStringLiteral("El sello no corresponde"),
                                                      QStringLiteral("RFC del receptor no válido")})));
    EXPECT_FALSE(timbra());
    EXPECT_EQ(estado.EstatusHttpPAC, u"200");
    EXPECT_FALSE(estado.TimbradoExitoso);
    EXPECT_EQ(estado.MensajeErrorPAC,
              QStringLiteral("Problema: \r\nDocumento: A12\r\n\"El sello no corresponde\" "
                             "\r\n\"RFC del receptor no válido\" "));
    esperaSinTimbre();
}

// The steps share one database and one server, so the request counts run on: 0 after the null
// user, 1 after the empty texts, still 1 after the password that could not be opened, and 2 at the
// end. Moving or adding a step changes the counts that follow.
TEST_P(AtebTest, credentials)
{
    // Null user: nothing is sent.
    ejecuta(QStringLiteral("UPDATE VARSIS SET USUARIOPAC = NULL"));
    EXPECT_FALSE(timbra());
    EXPECT_EQ(estado.MensajeErrorPAC, u"Debe especificar usuario y contraseña para timbrado, VARNEL");
    EXPECT_EQ(server.count(), 0);

    // Empty texts pass as they are.
    responde(fakes::RespuestaAteb(QStringLiteral("GeneraTimbre"), fakes::TimbreFalso()));
    // Unlike NULL, which stops the call, an empty string in both columns goes out as it stands.
    ejecuta(QStringLiteral("UPDATE VARSIS SET USUARIOPAC = '', PASSWORDPAC = ''"));
    EXPECT_TRUE(timbra()) << estado.MensajeErrorPAC.toStdString();
    EXPECT_EQ(server.count(), 1);
    EXPECT_TRUE(fakes::ValorEnSolicitud(server.last().body, QStringLiteral("UserName")).isEmpty());

    // A password kept sealed is opened for the request only.
    auto store = platform::settings::SecretStore::open(carpeta.filePath(QStringLiteral("llaves")));
    ASSERT_TRUE(store.ok());
    const auto sellada = store->encrypt(QStringLiteral("Ateb#2024"));
    ASSERT_TRUE(sellada.ok());
    // Bound as a parameter, so the sealed text reaches the column whatever characters it holds.
    ejecuta(QStringLiteral("UPDATE VARSIS SET USUARIOPAC = 'u', PASSWORDPAC = ?"), {*sellada});
    EXPECT_FALSE(timbra()) << "without the secret store it cannot be opened";
    // The count has not moved: a password that cannot be opened stops the call before the request
    // goes out, instead of being sent in its sealed form.
    EXPECT_EQ(server.count(), 1);
    // `entorno` gets only a pointer to the local store, so `store` has to outlive the timbra()
    // calls below.
    entorno->secretos = &*store;
    EXPECT_TRUE(timbra()) << estado.MensajeErrorPAC.toStdString();
    EXPECT_EQ(fakes::ValorEnSolicitud(server.last().body, QStringLiteral("Password")), u"Ateb#2024");

    // No issuer row: nothing is sent and the last text stays.
    ejecuta(QStringLiteral("DELETE FROM VARSIS"));
    estado.MensajeErrorPAC = QStringLiteral("anterior");
    EXPECT_FALSE(timbra());
    // Here the failure is silent: the earlier text is neither cleared nor replaced, in contrast
    // with the null user, which gets a message of its own.
    EXPECT_EQ(estado.MensajeErrorPAC, u"anterior");
    EXPECT_EQ(server.count(), 2);
}

// Follows the two-step path: the stamping service refuses because the document already has a
// stamp, the client then asks the receipts service, and what that returns is stored as if it were
// new. The caller sees plain success.
TEST_P(AtebTest, stampedAlreadyFetchesTheExistingStamp)
{
    // Keeps the requests of both services by path; server.last() would show only the latest one.
    fakes::Registro registro;
    // Differs from the fixture's usual UUID, so finding it in the database proves that the stored
    // stamp came from the recovery answer.
    const QString otro = QStringLiteral("0A1B2C3D-4E5F-4061-8273-94A5B6C7D8E9");
    fakes::DatosTimbre previo;
    previo.uuid = otro;
    server.answerWith(kRuta, [&](const fakes::Recorded &r) {
        registro.guarda(r);
        return fakes::Canned{
            200, "text/xml",
            fakes::RespuestaAteb(QStringLiteral("GeneraTimbre"),
                                 fakes::RechazoAteb({QStringLiteral("El documento ya fue timbrado.")})),
            0};
    });
    server.answerWith("/wsTimbradoRec.asmx", [&](const fakes::Recorded &r) {
        registro.guarda(r);
        return fakes::Canned{
            200, "text/xml",
            fakes::RespuestaAteb(QStringLiteral("GeneraTimbreRec"), fakes::TimbreFalso(previo)), 0};
    });
    ASSERT_TRUE(timbra()) << estado.MensajeErrorPAC.toStdString();
    // The first service's refusal must not remain in the text once the recovery has worked.
    EXPECT_TRUE(estado.MensajeErrorPAC.isEmpty());
    EXPECT_TRUE(estado.TimbradoExitoso);
    EXPECT_EQ(columna("DATOSELECTRONICA", "UUID"), otro);
    EXPECT_EQ(qrGuardado(), pruebapac::VerificacionEsperada(otro));

    const auto rec = registro.de("/wsTimbradoRec.asmx");
    // Fatal, because the lines below take first() of this list. It also holds the client to a
    // single recovery request.
    ASSERT_EQ(rec.size(), 1);
    EXPECT_EQ(rec.first().headers.value("soapaction"), "https://ateb.example/timbradov2/GeneraTimbreRec");
    EXPECT_TRUE(rec.first().body.contains("<GeneraTimbreRec xmlns=\"https://ateb.example/timbradov2\">"));
    // The recovery sends the document's own bytes ("Ñ" whole), padded.
    QByteArray sinSaltos = pruebapac::kXmlPrevio;
    sinSaltos.replace("\r\n", "");
    // The same bytes as in the stamping request, but with the "=" padding left on.
    EXPECT_EQ(fakes::ValorEnSolicitud(rec.first().body, QStringLiteral("cfdiBytes")),
              QString::fromLatin1(sinSaltos.toBase64()));
    EXPECT_EQ(fakes::ValorEnSolicitud(rec.first().body, QStringLiteral("UserName")), u"usuario.ateb");
}

TEST_P(AtebTest, failedRecoveryIsReportedAsSuch)
{
    // Stays registered through the whole loop, so each pass is refused first and then goes on to
    // the receipts service, whose answer is the only one that changes.
    responde(fakes::RespuestaAteb(QStringLiteral("GeneraTimbre"),
                                  fakes::RechazoAteb({QStringLiteral("El documento ya fue timbrado.")})));
    // Owns its texts as QByteArray and QString, since some rows are built at run time by the
    // answer helpers.
    struct Caso {
        const char *why;
        int status;
        QByteArray cuerpo;
        QString mensaje;
    };
    // The "ProblemaRec" heading tells a failed recovery from a refused stamping, which says
    // "Problema". An HTTP error leaves the heading alone, a refusal adds its quoted descriptions,
    // and an empty result gets the general text about stamp data.
    const Caso casos[] = {
        {"receipts service answers 404", 404, "Not Found", QStringLiteral("ProblemaRec: \r\nDocumento: A12")},
        {"receipts service refuses", 200,
         fakes::RespuestaAteb(QStringLiteral("GeneraTimbreRec"),
                              fakes::RechazoAteb({QStringLiteral("No existe el comprobante")})),
         QStringLiteral("ProblemaRec: \r\nDocumento: A12\r\n\"No existe el comprobante\" ")},
        {"empty result: no stamp to cut", 200, fakes::RespuestaAteb(QStringLiteral("GeneraTimbreRec"), {}),
         QStringLiteral("Error al obtener los datos del timbre")},
    };
    for (const auto &c : casos) {
        server.answer("/wsTimbradoRec.asmx", {c.status, "text/xml", c.cuerpo, 0});
        EXPECT_FALSE(timbra()) << c.why;
        EXPECT_EQ(estado.MensajeErrorPAC, c.mensaje) << c.why;
        EXPECT_FALSE(estado.TimbradoExitoso) << c.why;
        esperaSinTimbre();
    }
}

TEST_P(AtebTest, stampAsChildElementIsTakenFromTheRawAnswer)
{
    const QString timbre = fakes::TimbreFalso();
    // Built by hand because the stamp sits here as markup inside the result element, not as its
    // text. Reading that element's own text would yield no stamp, so it has to be cut from the
    // answer as received.
    const QByteArray cuerpo =
        "<?xml version=\"1.0\"?><soap:Envelope "
        "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
        "<GeneraTimbreResponse xmlns=\"https://ateb.example/timbradov2\"><GeneraTimbreResult>" +
        timbre.toUtf8() + "</GeneraTimbreResult></GeneraTimbreResponse></soap:Body></soap:Envelope>";
    responde(cuerpo);
    ASSERT_TRUE(timbra()) << estado.MensajeErrorPAC.toStdString();
    EXPECT_EQ(columna("DATOSELECTRONICA", "TIMBRADO"), timbre);
}

TEST_P(AtebTest, stampsThatLookOddAreJudgedByTheirContent)
{
    // A seal may hold the letters "Error": still a stamp.
    fakes::DatosTimbre conError;
    // Puts "Error" over the five characters at positions 100 to 104 and resumes at 105, so the
    // seal keeps its length and differs only in those letters. A plain search for the word in the
    // answer would wrongly reject this stamp.
    conError.selloSAT =
        fakes::SelloFalso('s').left(100) + QStringLiteral("Error") + fakes::SelloFalso('s').mid(105);
    responde(fakes::RespuestaAteb(QStringLiteral("GeneraTimbre"), fakes::TimbreFalso(conError)));
    EXPECT_TRUE(timbra()) << estado.MensajeErrorPAC.toStdString();
    EXPECT_EQ(columna("DATOSELECTRONICA", "SELLOSAT"), conError.selloSAT);

    // A "UUID" that is no UUID never reaches the database.
    ejecuta(QStringLiteral("UPDATE DATOSELECTRONICA SET UUID = NULL, TIMBRADO = NULL"));
    fakes::DatosTimbre malo;
    // Only this field differs from a normal answer, so the refusal below has to come from checking
    // the form of the UUID.
    malo.uuid = QStringLiteral("../../x'; DROP TABLE PACS");
    responde(fakes::RespuestaAteb(QStringLiteral("GeneraTimbre"), fakes::TimbreFalso(malo)));
    EXPECT_FALSE(timbra());
    EXPECT_EQ(estado.MensajeErrorPAC, u"Error al obtener los datos del timbre");
    EXPECT_FALSE(estado.TimbradoExitoso);
    // This can fail only because the UPDATE above emptied the row; the first step had stored a
    // good stamp there.
    EXPECT_TRUE(columna("DATOSELECTRONICA", "TIMBRADO").isEmpty());

    // A test stamp is stored and the operator warned.
    fakes::DatosTimbre prueba;
    prueba.leyenda = QStringLiteral("Timbre de prueba");
    responde(fakes::RespuestaAteb(QStringLiteral("GeneraTimbre"), fakes::TimbreFalso(prueba)));
    EXPECT_TRUE(timbra());
    // Fatal, so that first() is never taken from an empty list. The warning goes to the operator's
    // messages while the call itself still returns true.
    ASSERT_EQ(sink.messages.size(), 1);
    EXPECT_EQ(sink.messages.first().title, u"Alerta De Timbrado");
}

TEST_P(AtebTest, stampStoredWithoutItsImage)
{
    // The header row is gone: the verification text cannot be made.
    ejecuta(QStringLiteral("DELETE FROM HONORARIOS"));
    responde(fakes::RespuestaAteb(QStringLiteral("GeneraTimbre"), fakes::TimbreFalso()));
    // The return value covers the whole job, image included, while TimbradoExitoso speaks for the
    // stamp alone. So false together with a set flag means the stamp is stored and the image is
    // missing, and a caller must not take it as unstamped.
    EXPECT_FALSE(timbra());
    EXPECT_EQ(estado.EstatusHttpPAC, u"200");
    EXPECT_TRUE(estado.TimbradoExitoso) << "the stamp itself is kept";
    EXPECT_EQ(columna("DATOSELECTRONICA", "UUID"), pruebapac::kUUID);
}

// GoogleTest runs TEST_P bodies only for an instantiated suite, and this line does that for the
// tests above.
TELORINA_DB_TEST_SUITE(AtebTest);

} // namespace
