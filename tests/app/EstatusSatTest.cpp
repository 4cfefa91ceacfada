// The document browser as the program builds it asks the tax authority's status service at the
// address in the settings, and shows the answer or why there is none.

#include "app/Formularios.h"

#include "cancellation/ConsultaSAT.h"
#include "cfdi/BaseCfdi40.h"
#include "fakes/LoopbackServer.h"
#include "pac/Configuracion.h"
#include "shell/ui/frmAyuda.h"
#include "support/ContextoForma.h"

#include <QComboBox>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace {

// Runs the "Estatus SAT" query end to end, with a loopback HTTP server standing in for the web
// service and a recording sink for the message boxes. SetUp stores one stamped receipt and the
// query settings, then gets the table of form factories. Each test writes the service address to
// the settings before it builds the browser from that table. The outcome is read from two places:
// the messages the sink recorded and the requests the server counted.
const QString kUuid = QStringLiteral("6F35D3B5-3651-4370-BC2C-000000000004");

// The SOAP reply served to the query. Its Estado and EsCancelable values come back in the expected
// message as "Estado: Vigente." and "Informacion del comprobante: Cancelable sin aceptación.", so
// the texts here and in the cases must change together.
QByteArray vigente()
{
    return "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body><ConsultaResponse "
           "xmlns=\"http://tempuri.org/\"><ConsultaResult xmlns:a=\"urn:a\"><a:CodigoEstatus>S - Comprobante "
           "obtenido satisfactoriamente.</a:CodigoEstatus><a:EsCancelable>Cancelable sin aceptación"
           "</a:EsCancelable><a:Estado>Vigente</a:Estado><a:EstatusCancelacion></a:EstatusCancelacion>"
           "</ConsultaResult></ConsultaResponse></s:Body></s:Envelope>";
}

class EstatusSatTest : public pruebacfdi::BaseCfdi40 {
protected:
    void SetUp() override
    {
        BaseCfdi40::SetUp();
        // A skip or fatal failure in the base only returns from the base's own SetUp, so it has to
        // be checked here before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        encabezado(4, {{QStringLiteral("CANCELADA"), 0}});
        // Serie A, folio 4 ties the UUID to the receipt header inserted just above.
        ejecuta(QStringLiteral("INSERT INTO DATOSELECTRONICA (SERIE, FOLIO, UUID) VALUES ('A', 4, ?)"),
                {kUuid});
        estacion = std::make_unique<testsupport::ContextoForma>(sink, scratch(), QStringLiteral("ADMIN"));
        estacion->ctx->RFCContribuyente = QStringLiteral("EKU9003173C9");
        // The loopback addresses are plain http.
        estacion->settings->setValue(QString::fromLatin1(pac::clave::PermiteHttp), QStringLiteral("1"));
        estacion->settings->setValue(QString::fromLatin1(pac::clave::TiempoEspera), QStringLiteral("2"));
        // With a single attempt, a case that fails does not repeat its wait.
        estacion->settings->setValue(QString::fromLatin1(cancellation::clave::IntentosConsultaSAT),
                                     QStringLiteral("1"));
        lista = app::formularios(*estacion->ctx, principal, ayuda);
    }

    // "Estatus SAT" on the stamped receipt, in the browser the program's list builds.
    void preguntaEstatus()
    {
        // The factory returns a new form owned here, so every call starts with a fresh browser and
        // destroys it on return.
        std::unique_ptr<QWidget> f(lista.value(QStringLiteral("frmDocumentos"))());
        ASSERT_TRUE(f);
        auto *sucursal = testsupport::hijo<QComboBox>(f.get(), "cmbSucursal");
        sucursal->setCurrentIndex(0);
        // setCurrentIndex does not emit activated, which Qt reserves for the user's choice, so it
        // is emitted by hand.
        emit sucursal->activated(0);
        auto *tipo = testsupport::hijo<QComboBox>(f.get(), "cmbDocumento");
        tipo->setCurrentIndex(0);
        emit tipo->activated(0);
        testsupport::hijo<QPushButton>(f.get(), "cmdbuscar")->click();
        testsupport::hijo<QTableWidget>(f.get(), "GridDocumentos")->setCurrentCell(0, 0);
        // Drops whatever building and searching reported, so that the caller counts only the
        // messages of the status button.
        sink.messages.clear();
        testsupport::hijo<QPushButton>(f.get(), "cmdStatusXML")->click();
    }

    platform::RecordingSink sink;
    shell::ui::ModAyuda ayuda;
    // Stays null: these tests build the browser without a main window.
    shell::ui::MIDZEV *principal = nullptr;
    std::unique_ptr<testsupport::ContextoForma> estacion;
    shell::ui::Formularios lista;
};
TELORINA_DB_TEST_SUITE(EstatusSatTest);

TEST_P(EstatusSatTest, theBrowserAsksTheConfiguredAddressAndShowsTheAnswerOrWhyNot)
{
    fakes::LoopbackServer sat;
    sat.answer("/estatus.svc", {200, "text/xml; charset=utf-8", vigente(), 0});
    // Same reply, but delayed beyond the wait set in SetUp, so the query gives up first.
    sat.answer("/lento.svc", {200, "text/xml; charset=utf-8", vigente(), 20000});
    int cerrado = 0;
    {
        // Lives only long enough to lend its port number; once the block ends, nothing listens
        // there.
        fakes::LoopbackServer nadie;
        cerrado = nadie.port();
    }
    const struct {
        const char *por;
        QString direccion;
        platform::Icon icono;
        QString texto; // the message, or its start
    } casos[] = {
        {"answered", sat.url(QStringLiteral("/estatus.svc")), platform::Icon::Information,
         QStringLiteral("Comprobante: ") + kUuid +
             QStringLiteral(
                 "\r\nEstado: Vigente.\r\nInformacion del comprobante: Cancelable sin aceptación.")},
        {"nobody listens", QStringLiteral("http://127.0.0.1:%1/estatus.svc").arg(cerrado),
         platform::Icon::Critical,
         QStringLiteral("Sin conexión a internet: No se pudo conectar con el servicio web")},
        {"no answer in time", sat.url(QStringLiteral("/lento.svc")), platform::Icon::Critical,
         QStringLiteral("Sin conexión a internet: Se agotó el tiempo de espera")},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.por);
        estacion->settings->setValue(QString::fromLatin1(cancellation::clave::DireccionConsultaSAT),
                                     c.direccion);
        // The server is shared by all the cases, so the check is on the increase: the answered
        // case goes from 0 to 1.
        const int antes = sat.count();
        preguntaEstatus();
        // Must stop the test on failure, because the next lines index the first message.
        ASSERT_EQ(sink.messages.size(), 1) << testsupport::mensajes(sink);
        EXPECT_EQ(sink.messages[0].icon, c.icono);
        EXPECT_TRUE(sink.messages[0].text.startsWith(c.texto)) << sink.messages[0].text.toStdString();
        if (c.icono == platform::Icon::Information) {
            EXPECT_EQ(sat.count(), antes + 1) << "the request went to the address in the settings";
            EXPECT_TRUE(sat.last().body.contains(kUuid.toLatin1()));
        }
    }
}

TEST_P(EstatusSatTest, afterYesTheQueryOfADocumentInCancellationShowsItsAnswer)
{
    fakes::LoopbackServer sat;
    sat.answer("/estatus.svc", {200, "text/xml; charset=utf-8", vigente(), 0});
    estacion->settings->setValue(QString::fromLatin1(cancellation::clave::DireccionConsultaSAT),
                                 sat.url(QStringLiteral("/estatus.svc")));
    ejecuta(QStringLiteral("UPDATE DATOSELECTRONICA SET CODIGOCANCELACION = '211'"));
    // Queued before the browser is built, since building it is what asks the question. No button
    // is clicked in this test: the constructor's run alone yields the Yes/No question, the query
    // and its answer.
    sink.answers = {platform::Answer::Yes};
    std::unique_ptr<QWidget> f(lista.value(QStringLiteral("frmDocumentos"))());
    ASSERT_EQ(sink.messages.size(), 2) << testsupport::mensajes(sink);
    EXPECT_EQ(sink.messages[0].buttons, platform::Buttons::YesNo);
    EXPECT_TRUE(sink.messages[1].text.startsWith(QStringLiteral("Comprobante: ") + kUuid))
        << "the answer is shown: " << sink.messages[1].text.toStdString();
    EXPECT_EQ(sat.count(), 1);
}

} // namespace
