/*
 * Checks the Prodigia client from the request it builds to the columns it leaves behind. One plain
 * test compares operation names and envelopes without a database. The others put an answer on the
 * loopback server, stamp the fixture's receipt and compare the request received, the reported
 * state, the message boxes and the DATOSELECTRONICA row. The answer has to be set before the call,
 * and loops that reuse the fixture clear the row, `estado` and `sink` first, or one case's
 * leftovers would pass for the next one's result. The last test reaches the client through the
 * dispatch instead of calling it directly.
 */
#include "pac/Prodigia.h"
#include "pac/Timbrado.h"

#include "PacPrueba.h"
#include "fakes/PacProdigia.h"

using pruebapac::kUUID;

namespace {

// Used both to register the answer and to build the address the client is given, so the two cannot
// drift apart.
const QByteArray kRuta = "/prodigia/timbrado";

class ProdigiaTest : public pruebapac::BasePac {
protected:
    // The SOAP action passed here is a marker word: the stamping test expects the header to be
    // empty all the same.
    bool timbra(const pac::ConfiguracionProdigia &c)
    {
        return pac::TimbraProdigia(
            *entorno, c, solicitud(server.url(QString::fromLatin1(kRuta)), QStringLiteral("ignorada")));
    }
    // Without an environment argument the configuration is the production one, as the request
    // checked in the first stamping test shows.
    bool timbra() { return timbra(pac::LeeConfiguracionProdigia(nullptr, nullptr)); }
    // `demoraMs` holds the answer back; a delay longer than config.soap.timeoutMs turns any answer
    // into a time-out.
    void responde(const QByteArray &cuerpo, int status = 200, int demoraMs = 0)
    {
        server.answer(kRuta, {status, "text/xml; charset=utf-8", cuerpo, demoraMs});
    }
    // `servicio` is the PAC's inner document, wrapped here as the answer to timbrado. The same
    // wrapper also serves the test that sends timbradoPrueba.
    void respondeServicio(const QString &servicio, int status = 200)
    {
        responde(fakes::RespuestaProdigia(QStringLiteral("timbrado"), servicio), status);
    }
};

// A plain TEST: it works on strings alone and needs neither the fixture nor a database.
TEST(ProdigiaSolicitud, operationsAndAccountFollowTheEnvironment)
{
    struct Caso {
        const char *tipo;
        const char *produccion;
        const char *prueba;
    };
    // Stamping and cancelling change their operation with the environment, the retention and the
    // pending-requests query keep theirs, and an unknown type gives an empty name instead of a
    // default.
    const Caso casos[] = {
        {"TIMBRADO", "tim:timbrado", "tim:timbradoPrueba"},
        {"CANCELACION", "tim:cancelar", "tim:cancelarConOpciones"},
        {"TIMBRADORETENCION", "timret:timbradoRet", "timret:timbradoRet"},
        {"CONSULTAPETICIONESPENDIENTES", "tim:consultarPeticionesPendientes",
         "tim:consultarPeticionesPendientes"},
        {"OTRA", "", ""},
    };
    for (const auto &c : casos) {
        const QString tipo = QString::fromLatin1(c.tipo);
        EXPECT_EQ(pac::TraeOperacionProdigia(tipo, pac::kProduccionProdigia),
                  QString::fromLatin1(c.produccion));
        EXPECT_EQ(pac::TraeOperacionProdigia(tipo, pac::kPruebaProdigia), QString::fromLatin1(c.prueba));
    }
    const auto prueba = pac::LeeConfiguracionProdigia(nullptr, nullptr, pac::kPruebaProdigia);
    EXPECT_EQ(prueba.password, u"Q975318642#");
    EXPECT_EQ(prueba.contrato, u"3b8e1a6c-7d24-4f9b-a1c3-5e07f9b2d6e8");
    // With no operation name there is no envelope either, so a caller can recognise an unknown
    // type by the empty result.
    EXPECT_TRUE(pac::ArmaSolicitudProdigia(prueba, QStringLiteral("OTRA")).isEmpty());

    // Extra fields go in as name and value pairs. The value holds an angle bracket, which has to
    // come out escaped, and the options element has to follow the extra fields.
    const QByteArray cancelacion = pac::ArmaSolicitudProdigia(
        prueba, QStringLiteral("CANCELACION"), {{QStringLiteral("keyPass"), QStringLiteral("a<b")}});
    EXPECT_TRUE(
        cancelacion.contains("<tim:cancelarConOpciones><contrato>3b8e1a6c-7d24-4f9b-a1c3-5e07f9b2d6e8"
                             "</contrato><usuario>telorina.pruebas</usuario><passwd>Q975318642#</passwd>"
                             "<rfcEmisor></rfcEmisor>"))
        << cancelacion.toStdString();
    EXPECT_TRUE(cancelacion.contains("<keyPass>a&lt;b</keyPass><opciones>MODO_PRUEBA:3</opciones>"));
    const QByteArray retencion = pac::ArmaSolicitudProdigia(prueba, QStringLiteral("TIMBRADORETENCION"));
    // The retention envelope differs from the others: its password element has another name, and
    // since its operation is the same in both environments, modoPrueba is what marks a test
    // request.
    EXPECT_TRUE(retencion.contains("<password>Q975318642#</password>"));
    EXPECT_TRUE(retencion.contains("<modoPrueba>true</modoPrueba>"));
    EXPECT_TRUE(retencion.contains("xmlns:timret="));
}

// Code 307 arrives with a false success flag and still counts as a stamp: the answer carries the
// document stamped earlier, and the client stores it just as it stores a new one. The option
// checked in the request asks the PAC to send that document.
TEST_P(ProdigiaTest, stampedOrStampedBeforeStoresTheStampAndItsImage)
{
    struct Caso {
        const char *why;
        const char *ok;
        const char *codigo;
    };
    const Caso casos[] = {{"stamped now", "true", "0"}, {"stamped before (307)", "false", "307"}};
    for (const auto &c : casos) {
        // Takes the row back to unstamped; without this the second case would find the first one's
        // values and pass with nothing stored.
        ejecuta(QStringLiteral("UPDATE DATOSELECTRONICA SET TIMBRADO = NULL, UUID = NULL, IMGCBBPAC = NULL"));
        estado = {};
        sink.messages.clear();
        respondeServicio(fakes::ServicioTimbradoProdigia(QString::fromLatin1(c.ok),
                                                         QString::fromLatin1(c.codigo), QStringLiteral("ok"),
                                                         fakes::DocumentoTimbradoProdigia()));
        // A fatal check, because the request and column checks that follow mean nothing after a
        // failed call.
        ASSERT_TRUE(timbra()) << c.why << estado.MensajeErrorPAC.toStdString();
        EXPECT_TRUE(estado.TimbradoExitoso) << c.why;
        EXPECT_EQ(estado.EstatusHttpPAC, u"200") << c.why;
        EXPECT_TRUE(sink.messages.isEmpty()) << c.why;

        const auto req = server.last();
        EXPECT_EQ(req.headers.value("soapaction"), QByteArray()) << c.why;
        EXPECT_TRUE(req.headers.value("content-type").startsWith("text/xml; charset=utf-8"));
        EXPECT_FALSE(req.body.startsWith("<?xml")) << "no declaration";
        // One contiguous text, so the order of contract, user and password is checked along with
        // their values. The file travels in a CDATA section, which lets its markup go unescaped.
        EXPECT_TRUE(req.body.contains("<soapenv:Header/><soapenv:Body><tim:timbrado><contrato>"
                                      "a7e0b3c9-4f1d-4e62-9b7a-0c58d2e6a3f4</contrato>"
                                      "<usuario>telorina.produccion</usuario><passwd>M901827365#</passwd>"
                                      "<cfdiXml><![CDATA["))
            << req.body.toStdString();
        EXPECT_TRUE(req.body.contains("<opciones>REGRESAR_CON_ERROR_307_XML</opciones>"));
        // The Ñ takes two bytes in the file; reading it back as one letter shows that the content
        // was not encoded a second time.
        const QString cfdi = fakes::ValorEnSolicitud(req.body, QStringLiteral("cfdiXml"));
        EXPECT_TRUE(cfdi.contains(u"Nombre=\"PEÑA\"")) << cfdi.toStdString();

        EXPECT_EQ(columna("DATOSELECTRONICA", "UUID"), kUUID) << c.why;
        EXPECT_EQ(columna("DATOSELECTRONICA", "CERTIFICADOSAT"), u"30001000000500003456");
        EXPECT_EQ(columna("DATOSELECTRONICA", "SELLOSAT"), fakes::SelloFalso('s'));
        EXPECT_EQ(columna("DATOSELECTRONICA", "FECHATIMBRADO"), u"2024-03-01T10:15:30");
        // The column takes the stamp element alone, not the whole document the PAC returned.
        EXPECT_TRUE(columna("DATOSELECTRONICA", "TIMBRADO").startsWith(u"<tfd:TimbreFiscalDigital "));
        // The picture is decoded and its text compared, so the test does not depend on how the
        // symbol is drawn.
        EXPECT_EQ(qrGuardado(), pruebapac::VerificacionEsperada()) << c.why;
    }
}

// A test stamp is a success that also warns: the call returns true and still leaves one critical
// box. The notice has blanks and asterisks around its words, so recognising it cannot rest on an
// exact comparison with the bare phrase.
TEST_P(ProdigiaTest, testEnvironmentSendsTheTestOperationAndWarnsOfATestStamp)
{
    respondeServicio(fakes::ServicioTimbradoProdigia(
        QStringLiteral("true"), QStringLiteral("0"),
        QStringLiteral("  *** generado en modo de pruebas ***  "), fakes::DocumentoTimbradoProdigia()));
    ASSERT_TRUE(timbra(pac::LeeConfiguracionProdigia(nullptr, nullptr, pac::kPruebaProdigia)));
    const auto req = server.last();
    EXPECT_TRUE(
        req.body.contains("<tim:timbradoPrueba><contrato>3b8e1a6c-7d24-4f9b-a1c3-5e07f9b2d6e8</contrato>"));
    EXPECT_TRUE(req.body.contains("<passwd>Q975318642#</passwd>"));
    ASSERT_EQ(sink.messages.size(), 1);
    EXPECT_EQ(sink.messages.first().title, u"Alerta De Timbrado");
    EXPECT_EQ(sink.messages.first().icon, platform::Icon::Critical);
}

TEST_P(ProdigiaTest, failuresLeaveTheirTextAndNoStamp)
{
    // The apostrophes must reach TIMBRADO unchanged. The dispatch treats its own column
    // differently and stores double quotes in ERRORTIMBRADO.
    const QString rechazo = fakes::ServicioTimbradoProdigia(QStringLiteral("false"), QStringLiteral("301"),
                                                            QStringLiteral("El sello 'no' es válido"));
    // A stamp complete but for its UUID, which has a quote and SQL text in it. The client has to
    // turn it down before storing anything, although the PAC reports success.
    const fakes::DatosTimbre uuidMalo{QStringLiteral("5FB2822E'; DROP TABLE X;--"),
                                      QStringLiteral("2024-03-01T10:15:30"),
                                      QStringLiteral("SPR190613I52"),
                                      {},
                                      QStringLiteral("30001000000500003456"),
                                      {},
                                      {}};
    struct Caso {
        const char *why;
        int status;
        QByteArray cuerpo;
        // Any value above zero also lowers the client's limit to 1000 ms in the loop, so an answer
        // held for 3000 ms is sure to come too late.
        int demoraMs;
        // The HTTP status as text, or 12002 when no answer came within the limit.
        const char *estatus;
        QString texto;      // a prefix of the stored and reported text
        const char *titulo; // the box shown, or nullptr
        // Whether the failure text is also written to TIMBRADO. It is false for the two cases
        // where the PAC reported success but the stamp could not be used.
        bool guardaTexto;
    };
    // A box is expected when an answer with status 200 arrives and cannot be used. HTTP 500 and
    // the time-out show none and leave their text in the state and the column; the 200 of the
    // time-out case never reaches the client in time.
    const Caso casos[] = {
        {"refused by the PAC", 200, fakes::RespuestaProdigia(QStringLiteral("timbrado"), rechazo), 0, "200",
         QStringLiteral(
             "Error al timbrar\r\nCódigo de respuesta: 301.\r\n Mensaje de respuesta: El sello 'no' es "
             "válido"),
         "Error al Timbrar", true},
        {"HTTP 500", 500, "<fallo/>", 0, "500",
         QStringLiteral("Error Codigo de Estado Web Service Status: 500: Internal Server Error , Respuesta "
                        "recibida: <fallo/>"),
         nullptr, true},
        {"HTTP 500 with a 5 MB page", 500, QByteArray(5 * 1024 * 1024, 'x').prepend("<html>"), 0, "500",
         QStringLiteral("Error Codigo de Estado Web Service Status: 500: Internal Server Error , Respuesta "
                        "recibida: <html>xxx"),
         nullptr, true},
        {"malformed", 200, "<soap:Envelope><soap:Body>", 0, "200",
         QStringLiteral("Ocurrio un error al procesar la respuesta XML del Web Service Error Code: "),
         "Error al Timbrar", true},
        {"no return", 200,
         "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body/>"
         "</soap:Envelope>",
         0, "200",
         QStringLiteral(
             "Ocurrio un error al procesar la respuesta XML del Web Service Error: No se encontró el "
             "nodo Return en la respuesta"),
         "Error al Timbrar", true},
        {"time-out", 200, "<x/>", 3000, "12002", QStringLiteral("Error: 12002: "), nullptr, true},
        {"stamp missing from the answer", 200,
         fakes::RespuestaProdigia(
             QStringLiteral("timbrado"),
             fakes::ServicioTimbradoProdigia(QStringLiteral("true"), QStringLiteral("0"), {})),
         0, "200", QStringLiteral("Ha ocurrido un error inesperado: "), "Error al Timbrar", false},
        {"stamp whose UUID is not one", 200,
         fakes::RespuestaProdigia(
             QStringLiteral("timbrado"),
             fakes::ServicioTimbradoProdigia(QStringLiteral("true"), QStringLiteral("0"), {},
                                             fakes::DocumentoTimbradoProdigia(uuidMalo), uuidMalo)),
         0, "200", QStringLiteral("Ha ocurrido un error inesperado: "), "Error al Timbrar", false},
    };
    for (const auto &c : casos) {
        // Only the time-out case races the clock; the others get room for a loaded machine.
        config.soap.timeoutMs = c.demoraMs > 0 ? 1000 : 20000;
        // Some cases expect TIMBRADO to stay empty, so the text of the case before has to go.
        ejecuta(QStringLiteral("UPDATE DATOSELECTRONICA SET TIMBRADO = NULL, UUID = NULL"));
        estado = {};
        sink.messages.clear();
        responde(c.cuerpo, c.status, c.demoraMs);
        EXPECT_FALSE(timbra()) << c.why;
        EXPECT_FALSE(estado.TimbradoExitoso) << c.why;
        EXPECT_EQ(estado.EstatusHttpPAC, QString::fromLatin1(c.estatus)) << c.why;
        EXPECT_TRUE(estado.MensajeErrorPAC.startsWith(c.texto))
            << c.why << estado.MensajeErrorPAC.toStdString();
        // This bound matters for the 5 MB page: the text keeps the start of the body, enough to
        // recognise it, and drops the rest.
        EXPECT_LT(estado.MensajeErrorPAC.size(), 4300) << c.why << ": only an excerpt of a failed answer";
        const QString timbrado = columna("DATOSELECTRONICA", "TIMBRADO");
        // TIMBRADO holds either a stamp or the text of a failure, so a filled TIMBRADO does not
        // prove a stamp; the empty UUID checked next does tell them apart.
        if (c.guardaTexto)
            EXPECT_EQ(timbrado, estado.MensajeErrorPAC) << c.why;
        else
            EXPECT_TRUE(timbrado.isEmpty()) << c.why;
        EXPECT_TRUE(columna("DATOSELECTRONICA", "UUID").isEmpty()) << c.why;
        if (c.titulo) {
            // Fatal, because first() must not be called on an empty list.
            ASSERT_EQ(sink.messages.size(), 1) << c.why;
            EXPECT_EQ(sink.messages.first().title, QString::fromUtf8(c.titulo)) << c.why;
            EXPECT_EQ(sink.messages.first().text, estado.MensajeErrorPAC) << c.why;
        } else {
            EXPECT_TRUE(sink.messages.isEmpty()) << c.why;
        }
    }
}

// Failure texts go to the same column as the stamp, so a second request that fails could wipe out
// a stamp already paid for by an earlier one. The row starts stamped, the server answers 500, and
// both columns must come out as they were.
TEST_P(ProdigiaTest, aFailureNeverOverwritesAStoredStamp)
{
    ejecuta(QStringLiteral("UPDATE DATOSELECTRONICA SET TIMBRADO = ?, UUID = ?"),
            {fakes::TimbreFalso(), kUUID});
    responde("<x/>", 500);
    EXPECT_FALSE(timbra());
    EXPECT_EQ(columna("DATOSELECTRONICA", "UUID"), kUUID);
    EXPECT_EQ(columna("DATOSELECTRONICA", "TIMBRADO"), fakes::TimbreFalso());
}

TEST_P(ProdigiaTest, theDispatchOffersTheDocumentToProdigia)
{
    // The current server time makes the list fresh, so the dispatch does not consult the directory
    // first. serverNow gives an SQL expression, which is why it is joined into the statement and
    // not bound. The name is in mixed case here and in capitals in PACS.
    ejecuta(QStringLiteral("INSERT INTO ZEV_MULTIPAC (ID, PAC, ACTIVO, PRINCIPAL, FECHA, HORAACTUALIZACION) "
                           "VALUES (1, ?, 1, 1, ") +
                db().serverNow() + QStringLiteral(", 24)"),
            {QStringLiteral("Prodigia")});
    // The request has to go to URLPOST; URLSOAP holds a word that is no address.
    ejecuta(QStringLiteral(
                "INSERT INTO PACS (ID, PAC, PARTIDA, PRINCIPAL, URLSOAP, URLPOST) VALUES (?, ?, ?, ?, ?, ?)"),
            {1, QStringLiteral("PRODIGIA"), 1, 1, QStringLiteral("ignorada"),
             server.url(QString::fromLatin1(kRuta))});
    respondeServicio(fakes::ServicioTimbradoProdigia(QStringLiteral("true"), QStringLiteral("0"),
                                                     QStringLiteral("ok"),
                                                     fakes::DocumentoTimbradoProdigia()));
    // Keeps the program's own Prodigia client and empties the other two, so a stamp can come from
    // no other PAC.
    pac::ClientesTimbrado clientes = pac::ClientesPrograma();
    clientes.ateb = nullptr;
    clientes.dfacture = nullptr;
    EXPECT_TRUE(pac::TimbraDocumento(*entorno, ruta, pruebapac::kSerie, pruebapac::kFolio, clientes))
        << estado.MensajeErrorPAC.toStdString();
    EXPECT_EQ(columna("DATOSELECTRONICA", "UUID"), kUUID);
    EXPECT_EQ(columna("DATOS_RESPONSE", "PROVEEDORTIMBRADO"), u"PRODIGIA");
}

// TEST_P merely defines its tests; they run once the suite is instantiated.
TELORINA_DB_TEST_SUITE(ProdigiaTest);

} // namespace
