/*
 * Runs the status query against a test server that hands back a canned SOAP answer, then compares
 * the returned bool, the stored columns and the messages shown with what each case expects. The
 * fixture aims the query at that server; its helpers put the document's rows in a known state and
 * read them back as one string. A canned answer stays in force until another replaces it, so a
 * case sets state and answer first and queries afterwards. The settings test stands apart and
 * needs neither server nor database.
 */
#include "cancellation/ConsultaSAT.h"
#include "pac/CancelacionPrueba.h"
#include "platform/settings/Settings.h"

#include <QTemporaryDir>

namespace {

using pruebapac::kFolio;
using pruebapac::kSerie;

// Used both to build the query's address and to register the canned answers; the two must agree or
// the server has no answer for the request.
const QByteArray kRuta = "/ConsultaCFDIService.svc";

// Joins the values into the envelope as they come, without XML escaping, so a caller must pass
// text that is already valid inside an element.
QByteArray respuesta(const QByteArray &codigo, const QByteArray &estado, const QByteArray &estatus,
                     const QByteArray &cancelable = "Cancelable sin aceptación",
                     const QByteArray &mensaje = "")
{
    // There is no XML declaration, so the accented literals have to be UTF-8 bytes, the default
    // encoding of XML.
    return "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>"
           "<ConsultaResponse xmlns=\"http://tempuri.org/\"><ConsultaResult "
           "xmlns:a=\"http://schemas.datacontract.org/2004/07/Sat.Cfdi.Negocio.ConsultaCfdi.Servicio\">"
           "<a:CodigoEstatus>" +
           codigo + "</a:CodigoEstatus><a:EsCancelable>" + cancelable + "</a:EsCancelable><a:Estado>" +
           estado + "</a:Estado><a:EstatusCancelacion>" + estatus + "</a:EstatusCancelacion><a:Mensaje>" +
           mensaje + "</a:Mensaje></ConsultaResult></ConsultaResponse></s:Body></s:Envelope>";
}

// The leading S marks a document that was found; the "not found" case below passes a text starting
// with N instead.
const QByteArray kExito = "S - Comprobante obtenido satisfactoriamente.";

// Each value falls back on its own: a missing key, a blank address, zero attempts or attempts that
// are not a number give the default for that value.
TEST(ConfiguracionConsultaSAT, ComesFromTheSettingsWithTheDefaultsForTheRest)
{
    // The expected defaults come from a default-constructed object, so changing a default in the
    // struct does not require changing this test.
    const cancellation::ConfiguracionConsultaSAT base;
    struct Caso {
        QString direccion;
        QString espacio;
        QString intentos;
        cancellation::ConfiguracionConsultaSAT esperada;
    };
    // A null QString means that the key is not written at all, while the blank address in the
    // third row is written and must still count as missing. The second row also shows trimming:
    // the address is stored with a space at each end and read back without them.
    const QList<Caso> casos{
        {QString(), QString(), QString(), base},
        {QStringLiteral(" https://sat.example/c.svc "),
         QStringLiteral("urn:x"),
         QStringLiteral("5"),
         {QStringLiteral("https://sat.example/c.svc"), QStringLiteral("urn:x"), 5}},
        {QStringLiteral("  "), QString(), QStringLiteral("0"), base},
        {QString(), QString(), QStringLiteral("muchos"), base},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.direccion.toStdString() + " " + c.intentos.toStdString());
        // A new folder for each case keeps keys of an earlier row from leaking into the next. It
        // is declared before the settings object, so it is destroyed after it and the file's
        // folder outlives its user.
        QTemporaryDir carpeta;
        platform::settings::Settings s(carpeta.filePath(QStringLiteral("s.ini")));
        // The test is isNull and not isEmpty, so that a blank value still reaches the file.
        if (!c.direccion.isNull())
            s.setValue(QString::fromLatin1(cancellation::clave::DireccionConsultaSAT), c.direccion);
        if (!c.espacio.isNull())
            s.setValue(QString::fromLatin1(cancellation::clave::EspacioConsultaSAT), c.espacio);
        if (!c.intentos.isNull())
            s.setValue(QString::fromLatin1(cancellation::clave::IntentosConsultaSAT), c.intentos);
        const auto leida = cancellation::LeeConfiguracionConsultaSAT(s);
        EXPECT_EQ(leida.direccion, c.esperada.direccion);
        EXPECT_EQ(leida.espacio, c.esperada.espacio);
        EXPECT_EQ(leida.intentos, c.esperada.intentos);
    }
}

// Adds to the base fixture the query's configuration and the helpers that set and read the three
// columns the query may change.
class ConsultaSAT : public pruebapac::BaseCancelacion {
protected:
    void SetUp() override
    {
        BaseCancelacion::SetUp();
        // A skip or fatal failure in the base SetUp returns from that function alone, so it has to
        // be checked here before the server pointer is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        consulta.direccion = seguro->url(QString::fromLatin1(kRuta));
        consulta.intentos = 2;
        // Must stay below the 4000 ms delay of the time-out case, or that case would receive its
        // answer and cancel the document.
        config.soap.timeoutMs = 1500;
    }
    // Writes the same code to both tables. A null QVariant stores NULL and an empty string stores
    // an empty code, two states the query treats differently. These are updates, so the document's
    // rows must already exist.
    void fija(const QVariant &codigo, int cancelada)
    {
        ejecuta(
            QStringLiteral("UPDATE DATOSELECTRONICA SET CODIGOCANCELACION = ? WHERE SERIE = ? AND FOLIO = ?"),
            {codigo, kSerie, kFolio});
        ejecuta(QStringLiteral("UPDATE CANCELACION SET CODIGOCANCELACION = ? WHERE SERIE = ? AND FOLIO = ?"),
                {codigo, kSerie, kFolio});
        ejecuta(QStringLiteral("UPDATE HONORARIOS SET CANCELADA = ? WHERE SERIE = ? AND FOLIO = ?"),
                {cancelada, kSerie, kFolio});
    }
    // Code in DATOSELECTRONICA, code in CANCELACION and CANCELADA, "NULL" for a NULL code.
    QString estadoGuardado()
    {
        // Keeps NULL apart from an empty code: the first gives "NULL|NULL|0" and the second "||0",
        // which would look alike if both were turned into plain strings.
        const auto v = [this](const char *sql) {
            const QVariant r = valor(QString::fromLatin1(sql), {kSerie, kFolio});
            return r.isNull() ? QStringLiteral("NULL") : r.toString();
        };
        return v("SELECT CODIGOCANCELACION FROM DATOSELECTRONICA WHERE SERIE = ? AND FOLIO = ?") + u'|' +
               v("SELECT CODIGOCANCELACION FROM CANCELACION WHERE SERIE = ? AND FOLIO = ?") + u'|' +
               v("SELECT CANCELADA FROM HONORARIOS WHERE SERIE = ? AND FOLIO = ?");
    }
    // The default mode shows no message when the answer is readable and the document was found; a
    // test of the displayed text passes PASIVA.
    bool consultaSAT(const QString &modo = QStringLiteral("MASIVO"))
    {
        return cancellation::ConsultaEstatusSAT(*entorno, consulta, kSerie, kFolio,
                                                QStringLiteral("HONORARIOS"), modo);
    }
    cancellation::ConfiguracionConsultaSAT consulta;
};

// The answer alone does not decide the outcome; the stored code counts too. A "Cancelado" answer
// turns 211, 214 or an empty code into 201 and sets the flag, but leaves 202 and NULL as they
// were.
TEST_P(ConsultaSAT, AnswersBringTheStoredStateInLine)
{
    struct Caso {
        const char *nombre;
        QVariant codigo; // stored before
        int cancelada;
        fakes::Canned canned;
        // True means that some answer arrived, even an unusable one: the fault, the HTML page and
        // the malformed body all expect true plus one message. The time-out expects false and no
        // message.
        bool resultado;
        QString esperado; // code|code|CANCELADA after
        int mensajes;     // shown in mode MASIVO
    };
    const auto ok = [](const QByteArray &body) {
        return fakes::Canned{200, "text/xml; charset=utf-8", body};
    };
    // A cancellation in process outranks the document's state: "Cancelado" with "En proceso" gives
    // 211|211|0, not 201. Likewise the row starting at 214 with the flag at 1 ends at 211 with the
    // flag back at 0. "Vigente" with no process, or with a rejected request, empties both codes.
    const QList<Caso> casos{
        {"in process becomes cancelled", QStringLiteral("211"), 0, ok(respuesta(kExito, "Cancelado", "")),
         true, QStringLiteral("201|201|1"), 0},
        {"214 becomes cancelled", QStringLiteral("214"), 0,
         ok(respuesta(kExito, "Cancelado", "Cancelado sin aceptación")), true, QStringLiteral("201|201|1"),
         0},
        {"no code and cancelled", QStringLiteral(""), 0, ok(respuesta(kExito, "Cancelado", "")), true,
         QStringLiteral("201|201|1"), 0},
        {"202 stays", QStringLiteral("202"), 0, ok(respuesta(kExito, "Cancelado", "")), true,
         QStringLiteral("202|202|0"), 0},
        {"NULL code stays", QVariant(), 0, ok(respuesta(kExito, "Cancelado", "")), true,
         QStringLiteral("NULL|NULL|0"), 0},
        {"refused: in force again", QStringLiteral("211"), 0,
         ok(respuesta(kExito, "Vigente", "Solicitud rechazada", "Cancelable con aceptación")), true,
         QStringLiteral("||0"), 0},
        {"in force with no request", QStringLiteral(""), 0, ok(respuesta(kExito, "Vigente", "")), true,
         QStringLiteral("||0"), 0},
        {"in process with acceptance", QStringLiteral("214"), 1,
         ok(respuesta(kExito, "Vigente", "En proceso", "Cancelable con aceptación")), true,
         QStringLiteral("211|211|0"), 0},
        {"cancelled and in process", QStringLiteral(""), 0, ok(respuesta(kExito, "Cancelado", "En proceso")),
         true, QStringLiteral("211|211|0"), 0},
        {"not found", QStringLiteral("211"), 0,
         ok(respuesta("N - 602: Comprobante no encontrado.", "No Encontrado", "", "")), true,
         QStringLiteral("211|211|0"), 1},
        {"HTTP 500 fault",
         QStringLiteral("211"),
         0,
         {500, "text/xml",
          "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body><s:Fault>"
          "<faultstring>boom</faultstring></s:Fault></s:Body></s:Envelope>"},
         true,
         QStringLiteral("211|211|0"),
         1},
        {"HTML page",
         QStringLiteral("211"),
         0,
         {200, "text/html", "<html><body>Proxy</body></html>"},
         true,
         QStringLiteral("211|211|0"),
         1},
        {"malformed",
         QStringLiteral("211"),
         0,
         {200, "text/xml", "<s:Envelope><a:Estado>Cancelado"},
         true,
         QStringLiteral("211|211|0"),
         1},
        {"time-out",
         QStringLiteral("211"),
         0,
         {200, "text/xml", respuesta(kExito, "Cancelado", ""), 4000},
         false,
         QStringLiteral("211|211|0"),
         0},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nombre);
        // All the rows share one document, so the state left by the previous case has to be
        // overwritten before this one starts.
        fija(c.codigo, c.cancelada);
        seguro->answer(kRuta, c.canned);
        // Messages pile up across the cases because the sink is not cleared, hence the difference.
        const auto antes = sink.messages.size();
        EXPECT_EQ(consultaSAT(), c.resultado);
        EXPECT_EQ(estadoGuardado(), c.esperado);
        EXPECT_EQ(sink.messages.size() - antes, c.mensajes);
        // With no message shown, the reason for a time-out reaches the caller through the shared
        // state, so it is checked there.
        if (!c.resultado) {
            EXPECT_EQ(
                estado.MensajeErrorPAC,
                QStringLiteral("Sin conexión a internet: Se agotó el tiempo de espera de la respuesta del "
                               "servicio web"))
                << "the transport's reason comes along";
        }
    }
}

// The expression is a query string inside an XML element, so its separators must arrive as
// &amp;amp; and the document's own values must be escaped exactly once.
TEST_P(ConsultaSAT, SendsThePrintedExpression)
{
    struct Caso {
        QString rfc;
        QString total;
        QByteArray esperado;
    };
    // Totals get at least two decimals and keep the extra ones: 1160 goes as 1160.00, 0 as 0.00
    // and 12.3456 unchanged. The RFC containing an ampersand shows that the data is escaped as
    // well as the separators.
    const QList<Caso> casos{
        {QStringLiteral("XAXX010101000"), QStringLiteral("1160"),
         "<expresionImpresa>?re=EKU9003173C9&amp;rr=XAXX010101000&amp;tt=1160.00&amp;id=" +
             pruebapac::kUUID.toLatin1() + "</expresionImpresa>"},
        {QStringLiteral("A&B010101AAA"), QStringLiteral("12.3456"),
         "rr=A&amp;B010101AAA&amp;tt=12.3456&amp;"},
        {QStringLiteral("XAXX010101000"), QStringLiteral("0"), "&amp;tt=0.00&amp;"},
    };
    seguro->answer(kRuta, {200, "text/xml", respuesta(kExito, "Vigente", "")});
    for (const auto &c : casos) {
        SCOPED_TRACE(c.total.toStdString());
        ejecuta(QStringLiteral("UPDATE HONORARIOS SET RFC = ?, TOTAL = ? WHERE SERIE = ? AND FOLIO = ?"),
                {c.rfc, c.total, kSerie, kFolio});
        ASSERT_TRUE(consultaSAT());
        const auto r = seguro->last();
        EXPECT_TRUE(r.body.contains(c.esperado)) << r.body.constData();
        // The header is looked up in lower case, and the action is expected without surrounding
        // quotes.
        EXPECT_EQ(r.headers.value("soapaction"), "http://tempuri.org/IConsultaCFDIService/Consulta");
    }
}

// The same kind of answer that MASIVO handles silently is displayed in PASIVA.
TEST_P(ConsultaSAT, PassiveModeShowsTheAnswer)
{
    seguro->answer(kRuta, {200, "text/xml", respuesta(kExito, "Vigente", "", "Cancelable sin aceptación")});
    ASSERT_TRUE(consultaSAT(QStringLiteral("PASIVA")));
    // Has to be fatal, because last() on an empty list is invalid.
    ASSERT_FALSE(sink.messages.isEmpty());
    // An empty cancellation status drops its whole line from the text; the second half of the test
    // has that status filled in and expects the line.
    EXPECT_EQ(sink.messages.last().text,
              QStringLiteral("Comprobante: ") + pruebapac::kUUID +
                  QStringLiteral("\r\nEstado: Vigente.\r\nInformacion del comprobante: "
                                 "Cancelable sin aceptación."));

    // A request under way is named with its own caption, accents and all.
    sink.messages.clear();
    seguro->answer(
        kRuta, {200, "text/xml", respuesta(kExito, "Vigente", "En proceso", "Cancelable con aceptación")});
    ASSERT_TRUE(consultaSAT(QStringLiteral("PASIVA")));
    ASSERT_FALSE(sink.messages.isEmpty());
    EXPECT_EQ(
        sink.messages.last().text,
        QStringLiteral("Comprobante: ") + pruebapac::kUUID +
            QStringLiteral("\r\nEstado: Vigente.\r\nEstado de cancelación: En proceso.\r\nInformacion del "
                           "comprobante: Cancelable con aceptación."));
}

// The canned answer is a valid cancellation, so the false results cannot be blamed on the server;
// both calls must give up before contacting it.
TEST_P(ConsultaSAT, UnknownDocumentOrTableSendsNothing)
{
    seguro->answer(kRuta, {200, "text/xml", respuesta(kExito, "Cancelado", "")});
    EXPECT_FALSE(cancellation::ConsultaEstatusSAT(*entorno, consulta, kSerie, 999,
                                                  QStringLiteral("HONORARIOS"), QStringLiteral("MASIVO")));
    // A table name cannot be bound as a statement parameter, so one carrying extra SQL has to be
    // turned down before it becomes part of a statement.
    EXPECT_FALSE(cancellation::ConsultaEstatusSAT(*entorno, consulta, kSerie, kFolio,
                                                  QStringLiteral("HONORARIOS F; DROP TABLE PACS --"),
                                                  QStringLiteral("MASIVO")));
    // Counts the requests of the whole test, covering both calls above.
    EXPECT_EQ(seguro->count(), 0);
}

TELORINA_DB_TEST_SUITE(ConsultaSAT);

} // namespace
