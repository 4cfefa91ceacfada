#include "cancellation/ui/frmCancelacionMotivoV20.h"
#include "cancellation/FormaCancelacionPrueba.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

using namespace pruebapac;

const QByteArray kRutaAteb = "/cancelaservices/CancelaCFDIs.asmx";
const QByteArray kRutaSAT = "/ConsultaCFDIService.svc";
const QString kSustituto = QStringLiteral("0a1b2c3d-4e5f-4061-8273-94a5b6c7d8e9");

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

QByteArray respuestaSAT(const QByteArray &estado, const QByteArray &estatus = "")
{
    return "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body><ConsultaResponse>"
           "<ConsultaResult xmlns:a=\"urn:a\"><a:CodigoEstatus>S - Comprobante obtenido satisfactoriamente."
           "</a:CodigoEstatus><a:Estado>" +
           estado + "</a:Estado><a:EstatusCancelacion>" + estatus +
           "</a:EstatusCancelacion></ConsultaResult></ConsultaResponse>"
           "</s:Body></s:Envelope>";
}

class frmCancelacion : public BaseFormaCancelacion {
protected:
    void SetUp() override
    {
        BaseFormaCancelacion::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ctx->UsuarioActual = QStringLiteral("ADMIN");
        ctx->NombreEquipo = QStringLiteral("CAJA1");
        ejecuta(
            QStringLiteral("INSERT INTO ZEV_MULTIPAC (ID, PAC, ACTIVO, PRINCIPAL) VALUES (1, 'ATEB', 1, 1)"));
        ejecuta(QStringLiteral("INSERT INTO PACS (ID, PAC, URLSOAPCAN, URLPOSTCAN) VALUES (1, 'ATEB', ?, ?)"),
                {QStringLiteral("https://ateb.example/cancelaservices/CancelaCFDIs"),
                 seguro->url(QString::fromLatin1(kRutaAteb))});
        ejecuta(QStringLiteral("DELETE FROM CANCELACION"));
        ejecuta(QStringLiteral("UPDATE DATOSELECTRONICA SET CODIGOCANCELACION = ''"));
        QFile::remove(solicitudFirmada);
        seguro->answerWith(kRutaAteb, [this](const fakes::Recorded &r) {
            enviado = r.body;
            return fakes::Canned{200, "text/xml; charset=utf-8", respuestaAteb()};
        });
        seguro->answer(kRutaSAT, {200, "text/xml; charset=utf-8", respuestaSAT("Cancelado")});
        consulta.direccion = seguro->url(QString::fromLatin1(kRutaSAT));
    }
    // The signed request that reached the PAC, decoded from the envelope.
    QByteArray solicitudEnviada() const
    {
        const QByteArray inicio = "<xmlBytes>";
        const auto a = enviado.indexOf(inicio);
        const auto b = enviado.indexOf("</xmlBytes>");
        if (a < 0 || b < 0)
            return {};
        return QByteArray::fromBase64(enviado.mid(a + inicio.size(), b - a - inicio.size()));
    }
    cancellation::ui::DocumentoCancelar documento() const
    {
        cancellation::ui::DocumentoCancelar d;
        d.sucursal = QStringLiteral("1");
        d.serie = kSerie;
        d.folio = kFolio;
        d.total = platform::Decimal::parse(QStringLiteral("1160.5")).valueOr({});
        d.uuid = kUUID;
        d.tabla = QStringLiteral("HONORARIOS");
        d.rfcReceptor = QStringLiteral("XAXX010101000");
        return d;
    }

    cancellation::ConfiguracionConsultaSAT consulta;
    QByteArray enviado;
};

TEST_P(frmCancelacion, CancelsAStampedReceipt)
{
    struct Caso {
        int motivo; // index in the list
        QString sustituto;
        QString motivoGuardado;
        QByteArray folioEnviado;
    };
    const QList<Caso> casos{
        {1, QString(), QStringLiteral("02"), "<Folio UUID=\"" + kUUID.toLatin1() + "\" Motivo=\"02\"/>"},
        {0, kSustituto, QStringLiteral("01"),
         "<Folio UUID=\"" + kUUID.toLatin1() + "\" Motivo=\"01\" FolioSustitucion=\"" +
             kSustituto.toUpper().toLatin1() + "\"/>"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.motivoGuardado.toStdString());
        ejecuta(QStringLiteral("DELETE FROM CANCELACION"));
        ejecuta(QStringLiteral("UPDATE DATOSELECTRONICA SET CODIGOCANCELACION = '', ACUSECANCELACION = ''"));
        ejecuta(QStringLiteral("UPDATE HONORARIOS SET CANCELADA = 0"));
        enviado.clear();

        cancellation::ui::frmCancelacionMotivoV20 forma(*ctx, config, consulta, opciones);
        int refrescos = 0;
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
        EXPECT_EQ(sustituto->isEnabled(), c.motivo == 0);
        if (!c.sustituto.isEmpty())
            QTest::keyClicks(sustituto, c.sustituto);
        enviar->click();

        EXPECT_EQ(refrescos, 1);
        ASSERT_FALSE(sink.messages.isEmpty());
        EXPECT_EQ(sink.messages.last().text, QStringLiteral("Recibo de Arrendamiento Cancelado"));
        EXPECT_EQ(sink.messages.last().title, QStringLiteral("Cancelación de Recibo de Arrendamiento"));
        EXPECT_EQ(columna("CANCELACION", "MOTIVO"), c.motivoGuardado);
        EXPECT_EQ(columna("CANCELACION", "UUIDSUSTITUYE"), c.sustituto.toUpper());
        EXPECT_EQ(columna("CANCELACION", "QUE"), QStringLiteral("A"));
        EXPECT_EQ(columna("CANCELACION", "QUIEN"), QStringLiteral("ADMIN"));
        EXPECT_EQ(codigo(), QStringLiteral("201"));
        EXPECT_EQ(valor(QStringLiteral("SELECT CANCELADA FROM HONORARIOS")).toInt(), 1);
        const QByteArray solicitud = solicitudEnviada();
        EXPECT_TRUE(solicitud.contains(c.folioEnviado)) << solicitud.constData();
        EXPECT_TRUE(solicitud.contains("<SignatureValue>"));
        EXPECT_FALSE(QFile::exists(solicitudFirmada));
    }
}

TEST_P(frmCancelacion, ValidatesBeforeRecording)
{
    struct Caso {
        int motivo; // -1 none chosen
        QString sustituto;
        QString mensaje;
    };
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
        if (c.motivo >= 0) {
            combo->setCurrentIndex(c.motivo);
            emit combo->activated(c.motivo);
        }
        sustituto->setText(c.sustituto);
        forma.findChild<QPushButton *>(QStringLiteral("cmdEnviarCancelacion"))->click();
        ASSERT_FALSE(sink.messages.isEmpty());
        EXPECT_EQ(sink.messages.last().text, c.mensaje);
        EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM CANCELACION")).toInt(), 0);
        EXPECT_EQ(seguro->count(), 0);
    }
}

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

TEST_P(frmCancelacion, AStoredRequestIsShownAndUpdated)
{
    ejecuta(QStringLiteral(
                "INSERT INTO CANCELACION (SUCURSAL, SERIE, FOLIO, PARTIDA, UUID, RFCRECEPTOR, MOTIVO, "
                "UUIDSUSTITUYE, TOTAL, CODIGOCANCELACION, QUE) VALUES ('1', ?, ?, 1, ?, ?, '01', ?, 1160.5, "
                "'', 'A')"),
            {kSerie, kFolio, kUUID, QStringLiteral("XAXX010101000"), kSustituto.toUpper()});
    seguro->answer(kRutaSAT, {200, "text/xml; charset=utf-8", respuestaSAT("Vigente", "En proceso")});
    cancellation::ui::frmCancelacionMotivoV20 forma(*ctx, config, consulta, opciones);
    forma.carga(documento());
    auto *enviar = forma.findChild<QPushButton *>(QStringLiteral("cmdEnviarCancelacion"));
    EXPECT_EQ(enviar->text(), QStringLiteral("Cancelada"));
    EXPECT_EQ(forma.findChild<QComboBox *>(QStringLiteral("cmbMotivoCancelacion"))->currentIndex(), 0);
    EXPECT_EQ(forma.findChild<QLineEdit *>(QStringLiteral("txtUUIDSustituye"))->text(), kSustituto.toUpper());
    enviar->click();
    // Still in process: reported as such, not as a failure, and the request row stays, updated.
    EXPECT_EQ(sink.messages.last().text,
              QStringLiteral("La Solicitud de Cancelación fue Aceptada y está en Proceso en el SAT"));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM CANCELACION")).toInt(), 1);
    EXPECT_EQ(columna("CANCELACION", "QUE"), QStringLiteral("C"));
    EXPECT_EQ(codigo(), QStringLiteral("211"));
    EXPECT_EQ(valor(QStringLiteral("SELECT CANCELADA FROM HONORARIOS")).toInt(), 0);
}

TEST_P(frmCancelacion, AnUnansweredRequestIsAFailure)
{
    seguro->answer(kRutaAteb, {500, "text/html", "<html><body>down</body></html>"});
    seguro->answer(kRutaSAT, {200, "text/xml; charset=utf-8", respuestaSAT("Vigente")});
    cancellation::ui::frmCancelacionMotivoV20 forma(*ctx, config, consulta, opciones);
    forma.carga(documento());
    auto *combo = forma.findChild<QComboBox *>(QStringLiteral("cmbMotivoCancelacion"));
    combo->setCurrentIndex(2);
    emit combo->activated(2);
    forma.findChild<QPushButton *>(QStringLiteral("cmdEnviarCancelacion"))->click();
    EXPECT_EQ(sink.messages.last().text, QStringLiteral("No se pudo Cancelar el Documento"));
    EXPECT_EQ(sink.messages.last().icon, platform::Icon::Critical);
    EXPECT_EQ(columna("CANCELACION", "MOTIVO"), QStringLiteral("03"));
    EXPECT_EQ(valor(QStringLiteral("SELECT CANCELADA FROM HONORARIOS")).toInt(), 0);
}

TELORINA_DB_TEST_SUITE(frmCancelacion);

} // namespace
