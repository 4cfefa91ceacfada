/*
 * Drives the cancellation request form as an operator would, by finding its widgets by object
 * name, choosing a motive and pressing the send button. A local server plays both the provider
 * that receives the signed request and the tax authority's status service. The fixture keeps the
 * last body sent to the provider, so a test can decode it and compare it with the database rows,
 * the button text and the messages in sink. Tests that expect a pending or failed cancellation
 * must first replace the status service's default answer, which says the document is cancelled.
 */
#include "cancellation/ui/frmCancelacionMotivoV20.h"
#include "cancellation/FormaCancelacionPrueba.h"
#include "support/ContextoForma.h"
#include "support/FallasRed.h"

#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

namespace {

using pruebapac::kSerie;
using pruebapac::kUUID;

const QByteArray kRutaAteb = "/cancelaservices/CancelaCFDIs.asmx";
const QByteArray kRutaSAT = "/ConsultaCFDIService.svc";
// Written in lower case on purpose: the form is expected to store and send it in upper case.
const QString kSustituto = QStringLiteral("0a1b2c3d-4e5f-4061-8273-94a5b6c7d8e9");

// Builds a successful provider answer. The acknowledgement is itself XML, and it is escaped so
// that it travels as the text of XmlAcuseSAT and not as child elements. Its EstatusUUID of 201 is
// the code the tests later look for in the database.
QByteArray respuestaAteb()
{
    const QByteArray acuse = "<Acuse xmlns=\"http://cancelacfd.sat.gob.mx\"><Folios><UUID>" +
                             kUUID.toLatin1() + "</UUID><EstatusUUID>201</EstatusUUID></Folios></Acuse>";
    return "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
           "<CancelaCFDIsResponse><CancelaCFDIsResult><CodigoError></CodigoError><Mensaje></"
           "Mensaje><XmlAcuseSAT>" +
           QString::fromLatin1(acuse).toHtmlEscaped().toLatin1() +
           "</XmlAcuseSAT></CancelaCFDIsResult></CancelaCFDIsResponse></soap:Body></soap:Envelope>";
}

// Builds a status answer from the document's state and, optionally, how far its cancellation has
// got. "Vigente" with "En proceso" describes a pending request, while "Vigente" alone describes a
// document that nobody is cancelling.
QByteArray respuestaSAT(const QByteArray &estado, const QByteArray &estatus = "")
{
    return "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body><ConsultaResponse>"
           "<ConsultaResult xmlns:a=\"urn:a\"><a:CodigoEstatus>S - Comprobante obtenido satisfactoriamente."
           "</a:CodigoEstatus><a:Estado>" +
           estado + "</a:Estado><a:EstatusCancelacion>" + estatus +
           "</a:EstatusCancelacion></ConsultaResult></ConsultaResponse>"
           "</s:Body></s:Envelope>";
}

// Adds the provider's rows, the two canned services and the helpers that fill and send the form to
// the common form fixture. The server's handler captures this, so enviado always refers to the
// running test.
class frmCancelacion : public pruebapac::BaseFormaCancelacion {
protected:
    void SetUp() override
    {
        BaseFormaCancelacion::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ctx->UsuarioActual = QStringLiteral("ADMIN");
        ctx->NombreEquipo = QStringLiteral("CAJA1");
        // These rows make the provider the active one and give it the local server's address, so a
        // send from the form ends in the handler below.
        ejecuta(
            QStringLiteral("INSERT INTO ZEV_MULTIPAC (ID, PAC, ACTIVO, PRINCIPAL) VALUES (1, 'ATEB', 1, 1)"));
        ejecuta(QStringLiteral("INSERT INTO PACS (ID, PAC, URLSOAPCAN, URLPOSTCAN) VALUES (1, 'ATEB', ?, ?)"),
                {QStringLiteral("https://ateb.example/cancelaservices/CancelaCFDIs"),
                 seguro->url(QString::fromLatin1(kRutaAteb))});
        // The tests count the rows of CANCELACION to prove that nothing was recorded, so the table
        // has to start empty.
        ejecuta(QStringLiteral("DELETE FROM CANCELACION"));
        ejecuta(QStringLiteral("UPDATE DATOSELECTRONICA SET CODIGOCANCELACION = ''"));
        QFile::remove(solicitudFirmada);
        // The handler overwrites enviado on each request, so it holds the latest body only. A test
        // that calls answer() for this path replaces the handler and gets no capture.
        seguro->answerWith(kRutaAteb, [this](const fakes::Recorded &r) {
            enviado = r.body;
            return fakes::Canned{200, "text/xml; charset=utf-8", respuestaAteb()};
        });
        // The default lets a send finish as a completed cancellation. Tests about failures or
        // pending requests answer "Vigente" instead.
        seguro->answer(kRutaSAT, {200, "text/xml; charset=utf-8", respuestaSAT("Cancelado")});
        consulta.direccion = seguro->url(QString::fromLatin1(kRutaSAT));
    }
    // The signed request that reached the PAC, decoded from the envelope.
    QByteArray solicitudEnviada() const
    {
        // The signed XML travels as Base64 between these tags. If either tag is absent, as when
        // nothing was sent, the result is empty and a contains() check on it fails instead of
        // reading a wrong slice.
        const QByteArray inicio = "<xmlBytes>";
        const auto a = enviado.indexOf(inicio);
        const auto b = enviado.indexOf("</xmlBytes>");
        if (a < 0 || b < 0)
            return {};
        return QByteArray::fromBase64(enviado.mid(a + inicio.size(), b - a - inicio.size()));
    }
    // Describes the stamped receipt of the base fixture the way a caller hands it to carga(). The
    // receiver matters beyond display: the substitute test compares other documents' receivers
    // with this one.
    cancellation::ui::DocumentoCancelar documento() const
    {
        cancellation::ui::DocumentoCancelar d;
        d.sucursal = QStringLiteral("1");
        d.serie = kSerie;
        d.folio = pruebapac::kFolio;
        d.total = platform::Decimal::parse(QStringLiteral("1160.5")).valueOr({});
        d.uuid = kUUID;
        d.tabla = QStringLiteral("HONORARIOS");
        d.rfcReceptor = QStringLiteral("XAXX010101000");
        return d;
    }

    // The document's request sent with motive 02, as the operator sends it.
    void enviaConMotivo02()
    {
        cancellation::ui::frmCancelacionMotivoV20 forma(*ctx, config, consulta, opciones);
        forma.carga(documento());
        auto *combo = forma.findChild<QComboBox *>(QStringLiteral("cmbMotivoCancelacion"));
        // setCurrentIndex() from code does not emit activated(), which Qt reserves for a user's
        // choice, so the signal is emitted by hand. Index 1 is motive 02: the list counts from 0
        // and the keys from 01.
        combo->setCurrentIndex(1);
        emit combo->activated(1);
        forma.findChild<QPushButton *>(QStringLiteral("cmdEnviarCancelacion"))->click();
    }

    cancellation::ConfiguracionConsultaSAT consulta;
    QByteArray enviado;
};

// Follows a successful cancellation from end to end: the message, the request row, the stored
// code, the mark on the receipt and the XML that reached the provider. It runs once without and
// once with a substitute.
TEST_P(frmCancelacion, CancelsAStampedReceipt)
{
    struct Caso {
        int motivo; // index in the list
        QString sustituto;
        QString motivoGuardado;
        QByteArray folioEnviado;
    };
    // Motive index 0 is key 01, the one that takes a substitute. Its UUID is typed in lower case
    // and expected in upper case, both in the row and in the XML.
    const QList<Caso> casos{
        {1, QString(), QStringLiteral("02"), "<Folio UUID=\"" + kUUID.toLatin1() + "\" Motivo=\"02\"/>"},
        {0, kSustituto, QStringLiteral("01"),
         "<Folio UUID=\"" + kUUID.toLatin1() + "\" Motivo=\"01\" FolioSustitucion=\"" +
             kSustituto.toUpper().toLatin1() + "\"/>"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.motivoGuardado.toStdString());
        // The previous case leaves a request row, code 201 and a marked receipt. Without these
        // resets the next form would open on a document that is already cancelled.
        ejecuta(QStringLiteral("DELETE FROM CANCELACION"));
        ejecuta(QStringLiteral("UPDATE DATOSELECTRONICA SET CODIGOCANCELACION = '', ACUSECANCELACION = ''"));
        ejecuta(QStringLiteral("UPDATE HONORARIOS SET CANCELADA = 0"));
        enviado.clear();

        cancellation::ui::frmCancelacionMotivoV20 forma(*ctx, config, consulta, opciones);
        int refrescos = 0;
        // Counts the form's enviada signal, so a send that announced itself twice would show as
        // well as one that never did.
        QObject::connect(&forma, &cancellation::ui::frmCancelacionMotivoV20::enviada,
                         [&refrescos] { ++refrescos; });
        forma.carga(documento());
        forma.show();
        auto *combo = forma.findChild<QComboBox *>(QStringLiteral("cmbMotivoCancelacion"));
        auto *sustituto = forma.findChild<QLineEdit *>(QStringLiteral("txtUUIDSustituye"));
        auto *enviar = forma.findChild<QPushButton *>(QStringLiteral("cmdEnviarCancelacion"));
        ASSERT_TRUE(combo && sustituto && enviar);
        combo->setCurrentIndex(c.motivo);
        emit combo->activated(c.motivo);
        // The substitute field opens for motive 01 alone; with index 1 it must stay disabled.
        EXPECT_EQ(sustituto->isEnabled(), c.motivo == 0);
        // Typing key by key takes the path of a real keyboard, including any conversion made while
        // typing, which setText() could bypass.
        if (!c.sustituto.isEmpty())
            QTest::keyClicks(sustituto, c.sustituto);
        enviar->click();

        EXPECT_EQ(refrescos, 1);
        ASSERT_FALSE(sink.messages.isEmpty());
        EXPECT_EQ(sink.messages.last().text, QStringLiteral("Factura Electrónica Cancelada"));
        EXPECT_EQ(sink.messages.last().title, QStringLiteral("Cancelación de Recibo de Arrendamiento"));
        EXPECT_EQ(columna("CANCELACION", "MOTIVO"), c.motivoGuardado);
        EXPECT_EQ(columna("CANCELACION", "UUIDSUSTITUYE"), c.sustituto.toUpper());
        // A newly recorded request carries "A" here. When an existing one is sent again the mark
        // becomes "C", as AStoredRequestIsShownAndUpdated expects.
        EXPECT_EQ(columna("CANCELACION", "QUE"), QStringLiteral("A"));
        EXPECT_EQ(columna("CANCELACION", "QUIEN"), QStringLiteral("ADMIN"));
        EXPECT_EQ(codigo(), QStringLiteral("201"));
        EXPECT_EQ(valor(QStringLiteral("SELECT CANCELADA FROM HONORARIOS")).toInt(), 1);
        const QByteArray solicitud = solicitudEnviada();
        EXPECT_TRUE(solicitud.contains(c.folioEnviado)) << solicitud.constData();
        // The substitute and motive checks would also pass on an unsigned request, so the
        // signature is looked for separately.
        EXPECT_TRUE(solicitud.contains("<SignatureValue>"));
        // The signed file is only a step on the way to the provider and must be gone once the send
        // is over.
        EXPECT_FALSE(QFile::exists(solicitudFirmada));
    }
}

// A refused input must stop before any effect: the message is shown, the request table stays empty
// and the server receives nothing.
TEST_P(frmCancelacion, ValidatesBeforeRecording)
{
    struct Caso {
        int motivo; // -1 none chosen
        QString sustituto;
        QString mensaje;
    };
    // The three refusals in the order an operator would meet them: no motive, motive 01 without
    // its substitute, and a substitute that isn't shaped like a UUID.
    const QList<Caso> casos{
        {-1, QString(), QStringLiteral("Seleccione un Tipo de Motivo para realizar la Cancelación.")},
        {0, QString(),
         QStringLiteral("Debe Ingresar un Folio Fiscal que va a Sustituir el Documento que Cancelara.")},
        {0, QStringLiteral("1234"),
         QStringLiteral(
             "El Folio Fiscal que esta Ingresando, No cuenta con el Patrón recomendado por el SAT.")},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.mensaje.toStdString());
        cancellation::ui::frmCancelacionMotivoV20 forma(*ctx, config, consulta, opciones);
        forma.carga(documento());
        auto *combo = forma.findChild<QComboBox *>(QStringLiteral("cmbMotivoCancelacion"));
        auto *sustituto = forma.findChild<QLineEdit *>(QStringLiteral("txtUUIDSustituye"));
        // With -1 the list is left exactly as the form opened it, so the case also proves that no
        // motive is preselected for a document without a stored request.
        if (c.motivo >= 0) {
            combo->setCurrentIndex(c.motivo);
            emit combo->activated(c.motivo);
        }
        // setText() works on a disabled field too, so the case without a motive can go through the
        // same line with an empty text.
        sustituto->setText(c.sustituto);
        forma.findChild<QPushButton *>(QStringLiteral("cmdEnviarCancelacion"))->click();
        ASSERT_FALSE(sink.messages.isEmpty());
        EXPECT_EQ(sink.messages.last().text, c.mensaje);
        EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM CANCELACION")).toInt(), 0);
        EXPECT_EQ(seguro->count(), 0);
    }
}

// The motive typed as an office types it: its key, or its name in any case, with or without its
// accents, chooses exactly that motive, which the request carries; a text that names no motive or
// several chooses none, and the send is refused with nothing recorded and nothing sent.
TEST_P(frmCancelacion, ATypedMotiveIsSentAsItsEntryOrRefused)
{
    // The refused texts are near misses: "2" is a fragment of the key "02", and "Comprobante
    // emitido" is only the beginning of the name accepted two entries earlier. Matching by
    // fragment or prefix would let them through.
    const struct {
        const char *tecleado;
        const char *motivo; // nullptr: refused
    } casos[] = {
        {"02", "02"},
        {"04", "04"},
        {"no se llevo a cabo la operacion", "03"},
        {"OPERACIÓN NOMINATIVA", "04"},
        {"Comprobante emitido con errores sin relación.", "02"},
        {"comprobante emitido con errores sin relacion", "02"},
        {"2", nullptr},
        {"Comprobante emitido", nullptr},
        {"XYZ", nullptr},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.tecleado);
        ejecuta(QStringLiteral("DELETE FROM CANCELACION"));
        ejecuta(QStringLiteral("UPDATE DATOSELECTRONICA SET CODIGOCANCELACION = '', ACUSECANCELACION = ''"));
        ejecuta(QStringLiteral("UPDATE HONORARIOS SET CANCELADA = 0"));
        enviado.clear();
        // Emptied so that last() can only be a message of this case; a silent send is caught by
        // the assertion on isEmpty().
        sink.messages.clear();
        // The server's count grows over the whole loop, because accepted cases do send. A refusal
        // is therefore measured against the count at the start of its own case and not against
        // zero.
        const auto enviadas = seguro->count();

        cancellation::ui::frmCancelacionMotivoV20 forma(*ctx, config, consulta, opciones);
        forma.carga(documento());
        forma.show();
        auto *combo = forma.findChild<QComboBox *>(QStringLiteral("cmbMotivoCancelacion"));
        auto *enviar = forma.findChild<QPushButton *>(QStringLiteral("cmdEnviarCancelacion"));
        ASSERT_TRUE(combo && enviar);
        combo->setFocus();
        // The accented names are UTF-8 literals, so reading them as Latin-1 would type two wrong
        // characters for each accent.
        testsupport::teclea(combo, QString::fromUtf8(c.tecleado));
        enviar->click();

        ASSERT_FALSE(sink.messages.isEmpty());
        if (!c.motivo) {
            EXPECT_EQ(sink.messages.last().text,
                      QStringLiteral("Seleccione un Tipo de Motivo para realizar la Cancelación."));
            EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM CANCELACION")).toInt(), 0);
            EXPECT_EQ(seguro->count(), enviadas);
            // A refused motive leaves no row and no request behind, so the checks below don't
            // apply to it.
            continue;
        }
        EXPECT_EQ(sink.messages.last().text, QStringLiteral("Factura Electrónica Cancelada"));
        EXPECT_EQ(columna("CANCELACION", "MOTIVO"), QString::fromLatin1(c.motivo));
        // The motive is compared inside the request that arrived, since a correct database row
        // alone would not show what the provider was told.
        EXPECT_TRUE(solicitudEnviada().contains(QByteArray("Motivo=\"").append(c.motivo).append('"')))
            << solicitudEnviada().constData();
    }
}

// carga() is deliberately not called. A valid motive is chosen first, so the refusal can only come
// from the absence of a document and not from the motive check.
TEST_P(frmCancelacion, WithoutADocumentNothingIsRecorded)
{
    cancellation::ui::frmCancelacionMotivoV20 forma(*ctx, config, consulta, opciones);
    auto *combo = forma.findChild<QComboBox *>(QStringLiteral("cmbMotivoCancelacion"));
    combo->setCurrentIndex(1);
    emit combo->activated(1);
    forma.findChild<QPushButton *>(QStringLiteral("cmdEnviarCancelacion"))->click();
    ASSERT_FALSE(sink.messages.isEmpty());
    EXPECT_EQ(sink.messages.last().text, QStringLiteral("No hay un documento timbrado que cancelar"));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM CANCELACION")).toInt(), 0);
    EXPECT_EQ(seguro->count(), 0);
}

TEST_P(frmCancelacion, TheSendButtonSaysCancelledOnlyOfACancelledDocument)
{
    // The stored request stays the same in all cases; only the document's code changes. This shows
    // that the button follows the code and not the mere existence of a request.
    ejecuta(QStringLiteral(
                "INSERT INTO CANCELACION (SUCURSAL, SERIE, FOLIO, PARTIDA, UUID, RFCRECEPTOR, MOTIVO, "
                "UUIDSUSTITUYE, TOTAL, CODIGOCANCELACION, QUE) VALUES ('1', ?, ?, 1, ?, ?, '02', '', 1160.5, "
                "'', 'A')"),
            {kSerie, pruebapac::kFolio, kUUID, QStringLiteral("XAXX010101000")});
    const struct {
        const char *codigo; // of the document after the stored request
        const char *boton;
    } casos[] = {
        {"", "&Envíar a Cancelar Documento"},    // the request failed: it can be sent again
        {"305", "&Envíar a Cancelar Documento"}, // refused by the provider
        {"211", "&Envíar a Cancelar Documento"}, // still in process
        {"201", "Cancelada"},
        {"202", "Cancelada"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.codigo);
        // carga() sets the button's text from what is stored, so the code has to be saved before
        // the form is built and loaded.
        guardaPrevio(QString::fromLatin1(c.codigo), QString());
        cancellation::ui::frmCancelacionMotivoV20 forma(*ctx, config, consulta, opciones);
        forma.carga(documento());
        EXPECT_EQ(forma.findChild<QPushButton *>(QStringLiteral("cmdEnviarCancelacion"))->text(),
                  QString::fromUtf8(c.boton));
    }
}

// Runs one send for each kind of network fault in the shared list. Each must end in a critical
// message that carries the reason, and the receipt must stay unmarked.
TEST_P(frmCancelacion, EveryFailureOfTheRequestIsToldWithItsReason)
{
    testsupport::DoblesFalla dobles(carpeta.path());
    // A port of 0 would mean that the double isn't listening, and every case would then look like
    // a refused connection.
    ASSERT_GT(dobles.seguro->port(), 0);
    // Faults that leave the client waiting end after about a second per attempt instead of running
    // for the normal limit.
    config.soap.connectTimeoutMs = 1000;
    config.soap.timeoutMs = 1000;
    const fakes::Canned error{500, "text/html", "<html><body>Servicio detenido</body></html>", 0};
    for (const auto &c : testsupport::kFallas) {
        SCOPED_TRACE(c.nombre);
        ejecuta(QStringLiteral("DELETE FROM CANCELACION"));
        ejecuta(QStringLiteral("UPDATE DATOSELECTRONICA SET CODIGOCANCELACION = ''"));
        // Whether plain http is allowed depends on the fault: some cases need it to reach their
        // double, and the setting must not leak from the previous case.
        config.permiteHttp = testsupport::DoblesFalla::permiteHttp(c.falla);
        ejecuta(QStringLiteral("UPDATE PACS SET URLPOSTCAN = ?"),
                {dobles.direccion(c.falla, kRutaAteb, error)});
        // The document must still be in force here. The fixture's default answer, "Cancelado",
        // would contradict the failure that this test expects.
        seguro->answer(kRutaSAT, {200, "text/xml; charset=utf-8", respuestaSAT("Vigente")});
        sink.messages.clear();
        enviaConMotivo02();
        ASSERT_FALSE(sink.messages.isEmpty());
        EXPECT_EQ(sink.messages.last().icon, platform::Icon::Critical);
        // Only the beginning is compared, because the text may go on with details such as what the
        // provider answered.
        EXPECT_TRUE(sink.messages.last().text.startsWith(
            QStringLiteral("No se pudo Cancelar el Documento: ") + testsupport::textoPac(c.falla)))
            << sink.messages.last().text.toStdString();
        if (c.falla == testsupport::Falla::ErrorProveedor) {
            EXPECT_TRUE(sink.messages.last().text.contains(u"Servicio detenido")) << "what the provider said";
        }
        EXPECT_EQ(valor(QStringLiteral("SELECT CANCELADA FROM HONORARIOS")).toInt(), 0);
    }
}

TEST_P(frmCancelacion, TheKeyIsNeverSentToAPlainAddressAndTheOperatorLearnsWhy)
{
    // A provider that takes the private key with the request, at a plain address that is allowed.
    ejecuta(QStringLiteral("UPDATE ZEV_MULTIPAC SET PAC = 'DFACTURE'"));
    ejecuta(QStringLiteral("INSERT INTO PACS (ID, PAC, URLSOAPCAN, URLPOSTCAN) VALUES (2, 'DFACTURE', ?, ?)"),
            {QStringLiteral("http://tempuri.org/IWSTimbradoSOAP/CancelarCFDI"),
             QStringLiteral("http://127.0.0.1:%1/WSTimbradoSOAP.svc").arg(seguro->port())});
    // Plain http is allowed in general, so the refusal has to come from the rule about the private
    // key and not from the ban on http addresses.
    config.permiteHttp = true;
    seguro->answer(kRutaSAT, {200, "text/xml; charset=utf-8", respuestaSAT("Vigente")});
    // Taken just before the send; an equal count afterwards shows that neither the provider nor
    // the status service was contacted.
    const int antes = seguro->count();
    enviaConMotivo02();
    ASSERT_FALSE(sink.messages.isEmpty());
    EXPECT_EQ(
        sink.messages.last().text,
        QStringLiteral("No se pudo Cancelar el Documento: La llave privada y su contraseña sólo se envían "
                       "a direcciones https"));
    EXPECT_EQ(seguro->count(), antes) << "nothing went out";
}

// Opens a document whose request was recorded earlier but has no code yet, sends it again, and
// expects the same row to be updated instead of a second one being added.
TEST_P(frmCancelacion, AStoredRequestIsShownAndUpdated)
{
    ejecuta(QStringLiteral(
                "INSERT INTO CANCELACION (SUCURSAL, SERIE, FOLIO, PARTIDA, UUID, RFCRECEPTOR, MOTIVO, "
                "UUIDSUSTITUYE, TOTAL, CODIGOCANCELACION, QUE) VALUES ('1', ?, ?, 1, ?, ?, '01', ?, 1160.5, "
                "'', 'A')"),
            {kSerie, pruebapac::kFolio, kUUID, QStringLiteral("XAXX010101000"), kSustituto.toUpper()});
    // The provider still acknowledges with 201, but the status service reports the cancellation as
    // in process. The stored code is expected to be 211 and the receipt to stay unmarked, so the
    // tax authority's word prevails.
    seguro->answer(kRutaSAT, {200, "text/xml; charset=utf-8", respuestaSAT("Vigente", "En proceso")});
    cancellation::ui::frmCancelacionMotivoV20 forma(*ctx, config, consulta, opciones);
    forma.carga(documento());
    auto *enviar = forma.findChild<QPushButton *>(QStringLiteral("cmdEnviarCancelacion"));
    EXPECT_EQ(enviar->text(), QStringLiteral("&Envíar a Cancelar Documento")) << "nothing was cancelled yet";
    EXPECT_EQ(forma.findChild<QComboBox *>(QStringLiteral("cmbMotivoCancelacion"))->currentIndex(), 0);
    EXPECT_EQ(forma.findChild<QLineEdit *>(QStringLiteral("txtUUIDSustituye"))->text(), kSustituto.toUpper());
    enviar->click();
    // Still in process: reported as such, not as a failure, and the request row stays, updated.
    EXPECT_EQ(sink.messages.last().text,
              QStringLiteral("La Solicitud de Cancelación fue Aceptada y está en Proceso en el SAT"));
    // One row after the second send: the request is found by its document and overwritten, so
    // sending twice does not leave duplicates.
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM CANCELACION")).toInt(), 1);
    EXPECT_EQ(columna("CANCELACION", "QUE"), QStringLiteral("C"));
    EXPECT_EQ(codigo(), QStringLiteral("211"));
    EXPECT_EQ(valor(QStringLiteral("SELECT CANCELADA FROM HONORARIOS")).toInt(), 0);
}

TEST_P(frmCancelacion, AnUnansweredRequestIsAFailure)
{
    // Replaces the capturing handler with a plain server error, so this test has no sent body to
    // decode.
    seguro->answer(kRutaAteb, {500, "text/html", "<html><body>down</body></html>"});
    seguro->answer(kRutaSAT, {200, "text/xml; charset=utf-8", respuestaSAT("Vigente")});
    cancellation::ui::frmCancelacionMotivoV20 forma(*ctx, config, consulta, opciones);
    forma.carga(documento());
    auto *combo = forma.findChild<QComboBox *>(QStringLiteral("cmbMotivoCancelacion"));
    combo->setCurrentIndex(2);
    emit combo->activated(2);
    forma.findChild<QPushButton *>(QStringLiteral("cmdEnviarCancelacion"))->click();
    EXPECT_EQ(
        sink.messages.last().text,
        QStringLiteral("No se pudo Cancelar el Documento: Error Codigo de Estado Web Service Status: 500: "
                       "Internal Server Error <html><body>down</body></html>"));
    EXPECT_EQ(sink.messages.last().icon, platform::Icon::Critical);
    // The request is recorded before the provider answers, so its row and motive survive the
    // failure and the operator can send it again. Index 2 is motive 03.
    EXPECT_EQ(columna("CANCELACION", "MOTIVO"), QStringLiteral("03"));
    EXPECT_EQ(valor(QStringLiteral("SELECT CANCELADA FROM HONORARIOS")).toInt(), 0);
}

// Checks which documents the form proposes as substitutes, and that a search by series and folio
// may reach further than the proposals but says so when the receiver differs.
TEST_P(frmCancelacion, TheSubstituteIsOfferedFromTheSameReceiverAndAnotherOneIsPointedOut)
{
    const struct {
        int folio;
        const char *rfc;
        const char *fecha;
        const char *codigo;
    } documentos[] = {
        {13, "XAXX010101000", "2024-03-01T10:00:00", ""},    // same receiver, older
        {14, "XAXX010101000", "2024-03-09T10:00:00", ""},    // same receiver, newest
        {15, "URE180429TM6", "2024-03-10T10:00:00", ""},     // another receiver
        {16, "XAXX010101000", "2024-03-11T10:00:00", "211"}, // same receiver, in cancellation
    };
    for (const auto &d : documentos) {
        ejecuta(
            QStringLiteral("INSERT INTO HONORARIOS (SUCURSAL, SERIE, FOLIO, RFC, TOTAL, FECHA, CANCELADA) "
                           "VALUES ('1', ?, ?, ?, 100, ?, 0)"),
            {kSerie, d.folio, QString::fromLatin1(d.rfc),
             QDateTime::fromString(QString::fromLatin1(d.fecha), Qt::ISODate)});
        // The UUID ends in the folio, so the field's text tells which document was taken: folio 14
        // gives one ending in C7D814.
        ejecuta(QStringLiteral(
                    "INSERT INTO DATOSELECTRONICA (SERIE, FOLIO, UUID, CODIGOCANCELACION) VALUES (?, ?, "
                    "?, ?)"),
                {kSerie, d.folio, QStringLiteral("0A1B2C3D-4E5F-4061-8273-94A5B6C7D8%1").arg(d.folio),
                 QString::fromLatin1(d.codigo)});
    }
    cancellation::ui::frmCancelacionMotivoV20 forma(*ctx, config, consulta, opciones);
    forma.carga(documento());
    auto *combo = forma.findChild<QComboBox *>(QStringLiteral("cmbMotivoCancelacion"));
    combo->setCurrentIndex(0);
    emit combo->activated(0);
    auto *propios = forma.findChild<QComboBox *>(QStringLiteral("cmbSustitutos"));
    ASSERT_NE(propios, nullptr);
    QStringList ofrecidos;
    for (int i = 0; i < propios->count(); ++i)
        ofrecidos << propios->itemText(i).section(QLatin1Char(' '), 0, 0);
    // A13 was inserted before A14, so the order of insertion would fail here.
    EXPECT_EQ(ofrecidos, (QStringList{QStringLiteral("A14"), QStringLiteral("A13")}))
        << "the receiver's stamped documents, newest first; not the one cancelled, another receiver's or "
           "one in cancellation";
    // The handler works from the index that the signal carries: entry 0 is A14, whose UUID then
    // lands in the substitute field.
    emit propios->activated(0);
    EXPECT_EQ(forma.findChild<QLineEdit *>(QStringLiteral("txtUUIDSustituye"))->text(),
              QStringLiteral("0A1B2C3D-4E5F-4061-8273-94A5B6C7D814"));

    // Another receiver's document found by series and folio is taken, and the operator is told.
    sink.messages.clear();
    forma.findChild<QLineEdit *>(QStringLiteral("txtSerieBuscar"))->setText(kSerie);
    forma.findChild<QSpinBox *>(QStringLiteral("TDBNFolioBuscar"))->setValue(15);
    forma.findChild<QPushButton *>(QStringLiteral("cmdbuscar"))->click();
    EXPECT_EQ(forma.findChild<QLineEdit *>(QStringLiteral("txtUUIDSustituye"))->text(),
              QStringLiteral("0A1B2C3D-4E5F-4061-8273-94A5B6C7D815"));
    ASSERT_EQ(sink.messages.size(), 1);
    EXPECT_EQ(sink.messages[0].text,
              QStringLiteral("El Documento A15 es de otro receptor (URE180429TM6); el que se cancela es de "
                             "XAXX010101000."));
    sink.messages.clear();
    // The series field still holds the value set above, so changing the folio alone searches for
    // A13.
    forma.findChild<QSpinBox *>(QStringLiteral("TDBNFolioBuscar"))->setValue(13);
    forma.findChild<QPushButton *>(QStringLiteral("cmdbuscar"))->click();
    EXPECT_TRUE(sink.messages.isEmpty()) << "the same receiver's needs no word";
}

// Longer help texts take room from the rest of the window. The test walks through all motives and
// requires that neither the fields shrink below their minimum nor the help labels get cut.
TEST_P(frmCancelacion, TheMotivesHelpTextLeavesTheFieldsAboveTheirHeight)
{
    cancellation::ui::frmCancelacionMotivoV20 forma(*ctx, config, consulta, opciones);
    forma.carga(documento());
    forma.show();
    QCoreApplication::processEvents();
    auto *combo = forma.findChild<QComboBox *>(QStringLiteral("cmbMotivoCancelacion"));
    for (int motivo = 0; motivo < combo->count(); ++motivo) {
        SCOPED_TRACE(motivo);
        combo->setCurrentIndex(motivo);
        emit combo->activated(motivo);
        // Changing a label's text only marks the layout as outdated. Recomputing it now and
        // processing the pending events ensures that the heights measured below belong to this
        // motive.
        forma.layout()->activate();
        QCoreApplication::processEvents();
        for (const char *nombre : {"txtSucursal", "txtSerie", "TDBTotalFac", "txtUUID"}) {
            auto *campo = forma.findChild<QLineEdit *>(QString::fromLatin1(nombre));
            EXPECT_GE(campo->height(), campo->minimumSizeHint().height()) << nombre;
        }
        auto *folio = forma.findChild<QSpinBox *>(QStringLiteral("TDBFolio"));
        EXPECT_GE(folio->height(), folio->minimumSizeHint().height());
        for (const char *nombre : {"lblDescripcion", "lblAccion"}) {
            auto *l = forma.findChild<QLabel *>(QString::fromLatin1(nombre));
            // heightForWidth() gives the height that the wrapped text needs at the label's current
            // width; anything less would hide its last lines.
            EXPECT_GE(l->height(), l->heightForWidth(l->width())) << nombre << ": the help text is whole";
        }
    }
}

TELORINA_DB_TEST_SUITE(frmCancelacion);

} // namespace
