// A provider entered only through the program's provider forms serves the whole road: the
// stamping, the cancellation with its acknowledgement and the status query go to the addresses
// typed in "Consulta Pacs", over https trusted through the certificate chosen there, while the
// providers' directory cannot be reached and the settings file keeps no provider value.

#include "cancellation/ConsultaSAT.h"
#include "cancellation/SolicitudOperador.h"
#include "fakes/PacLocal.h"
#include "pac/AdministracionPacs.h"
#include "pac/Cancelacion.h"
#include "pac/CancelacionPrueba.h"
#include "pac/Timbrado.h"
#include "pac/ui/frmPacs.h"
#include "shell/Restauracion.h"
#include "support/ContextoForma.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

using pruebapac::kFolio;
using pruebapac::kSerie;

// Two sides meet in this fixture: estacion is the workstation whose forms and settings are used,
// and dobles is the provider answering on the fixture's https server. Both work beside the base's
// database and message sink, so a test clears sink before counting new messages.
class ProveedorFormulario : public pruebapac::BaseCancelacion {
protected:
    void SetUp() override
    {
        BaseCancelacion::SetUp();
        // A skip or fatal failure in the base returns from the base's SetUp alone; without this
        // test the code below would go on to use a database that may not be there.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Stamping needs a document without a UUID. The test that only queries the status writes
        // one back itself.
        ejecuta(QStringLiteral("UPDATE DATOSELECTRONICA SET UUID = NULL"));
        estacion = std::make_unique<testsupport::ContextoForma>(sink, scratch(), QStringLiteral("ADMIN"));
        {
            // The server lives just long enough to obtain a free port. Once the block ends nobody
            // listens there, so the address refuses connections.
            fakes::LoopbackServer nadie;
            cerrado = QStringLiteral("https://127.0.0.1:%1").arg(nadie.port());
        }
        // The settings file knows only the directory, which nobody answers.
        estacion->settings->setValue(QString::fromLatin1(pac::clave::Directorio), cerrado);
        estacion->settings->setValue(QString::fromLatin1(pac::clave::TiempoEspera), QStringLiteral("5"));
        dobles = std::make_unique<fakes::PacLocal>(*seguro);
    }
    void TearDown() override
    {
        // Forms still open are deleted before estacion, whose context they were given, and the
        // base comes last because estacion works over its database.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName().startsWith(u"frm"))
                delete w;
        estacion.reset();
        BaseCancelacion::TearDown();
    }

    // Finds the open editor among the top-level windows. Visibility is checked because a closed
    // form can remain in that list until it is deleted. Returns null when none is open.
    static pac::ui::frmPacs *editor()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == u"frmPacs" && w->isVisible())
                return qobject_cast<pac::ui::frmPacs *>(w);
        return nullptr;
    }
    // Sends real key strokes, so the box's own input handling takes part. A failed ASSERT leaves
    // this helper alone and the caller carries on; the test is still marked as failed.
    static void escribe(QWidget *forma, const char *nombre, const QString &texto)
    {
        auto *caja = testsupport::hijo<QLineEdit>(forma, nombre);
        ASSERT_NE(caja, nullptr);
        caja->clear();
        QTest::keyClicks(caja, texto);
    }
    // "Agregar" in "Consulta Pacs", the provider chosen from the list and the boxes typed.
    void agregaPorFormulario(const QString &pac, const QString &base)
    {
        pac::ui::frmGridPacs grid(*estacion->ctx);
        QTest::mouseClick(grid.cmdAgregar, Qt::LeftButton);
        auto *forma = editor();
        ASSERT_NE(forma, nullptr);
        // findText gives -1 for a provider that is not listed, which empties the selection; the
        // next line catches that before anything is typed.
        forma->cmbPac->setCurrentIndex(forma->cmbPac->findText(pac));
        ASSERT_EQ(forma->cmbPac->currentText(), pac);
        const QString servicio = base + QString::fromLatin1(fakes::kRutaServicioLocal);
        escribe(forma, "txtURLSoap", QStringLiteral("http://tempuri.org/IWSTimbradoSOAP/TimbrarCFDI33"));
        escribe(forma, "txtUrlPost", servicio);
        escribe(forma, "txtUrlSoapCancelacion",
                QStringLiteral("http://tempuri.org/IWSTimbradoSOAP/CancelarCFDI"));
        escribe(forma, "txtUrlPostCancelacion", servicio);
        escribe(forma, "txtUrlServicio", servicio);
        escribe(forma, "txtUrlConsultaSAT", base + QString::fromLatin1(fakes::kRutaEstatusLocal));
        escribe(forma, "txtCertificadoCA", carpeta.filePath(QStringLiteral("local.crt")));
        sink.messages.clear();
        QTest::mouseClick(forma->cmdAceptar, Qt::LeftButton);
        // No event loop turns here, so pending deferred deletions are run by hand; a form deleted
        // that way is gone before the next call looks for its editor.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_EQ(sink.messages.size(), 1) << testsupport::mensajes(sink);
        EXPECT_EQ(sink.messages.first().text, u"Datos Almacenados Correctamente.");
        sink.messages.clear();
    }
    // What the program's forms hand the PAC subsystem: the settings file's configuration only.
    pac::EntornoPac entornoEstacion()
    {
        // The settings are read at the moment of the call, so a test that changes them has to do
        // so first and then ask for a new environment.
        configEstacion = pac::LeeConfiguracionPac(*estacion->settings, nullptr);
        // A single try without a pause keeps the test quick and the list of operations
        // predictable.
        configEstacion.intentosAcuse = 1;
        configEstacion.pausaReintentoMs = 0;
        return pac::EntornoPac{db(),    sink,    configEstacion, estado, QStringLiteral("EKU9003173C9"),
                               nullptr, nullptr, nullptr};
    }
    QString base() const { return seguro->url({}); }

    std::unique_ptr<testsupport::ContextoForma> estacion;
    std::unique_ptr<fakes::PacLocal> dobles;
    pac::ConfiguracionPac configEstacion;
    QString cerrado;
};
TELORINA_DB_TEST_SUITE(ProveedorFormulario);

TEST_P(ProveedorFormulario, stampsCancelsAndQueriesStatusAtTheAddressesOfTheForm)
{
    agregaPorFormulario(pac::kDfacture, base());
    auto e = entornoEstacion();
    // Guards the meaning of the test: with either value filled in, a successful stamp would not
    // prove that the form's data was used.
    ASSERT_TRUE(configEstacion.soap.caFile.isEmpty() && configEstacion.direccionDfacture.isEmpty())
        << "nothing of the provider comes from the settings file";

    ASSERT_TRUE(pac::TimbraDocumento(e, ruta, kSerie, kFolio)) << estado.MensajeErrorPAC.toStdString();
    const QString uuid = columna("DATOSELECTRONICA", "UUID");
    EXPECT_EQ(uuid.size(), 36);
    EXPECT_EQ(columna("DATOS_RESPONSE", "PROVEEDORTIMBRADO"), pac::kDfacture);
    ASSERT_EQ(dobles->operaciones(), QStringList{QStringLiteral("TimbrarCFDI33")});

    // The recorded cancellation request must name the UUID just issued, since the stamp gave the
    // document a new one.
    ejecuta(QStringLiteral("UPDATE CANCELACION SET UUID = ? WHERE SERIE = ? AND FOLIO = ?"),
            {uuid, kSerie, kFolio});
    const auto consulta = cancellation::LeeConfiguracionConsultaSAT(*estacion->settings);
    EXPECT_TRUE(pac::CancelaDocumento(e, {QStringLiteral("ADMIN"), shell::MarcaLectura(db())},
                                      solicitudFirmada, kSerie, kFolio, QStringLiteral("HONORARIOS"),
                                      cancellation::ClientesCancelacion(opciones, consulta)))
        << estado.MensajeErrorPAC.toStdString() << testsupport::mensajes(sink);
    // One cancellation makes three calls in this order: the cancellation, the fetch of its
    // acknowledgement and the status query.
    EXPECT_EQ(dobles->operaciones(),
              (QStringList{QStringLiteral("TimbrarCFDI33"), QStringLiteral("CancelarCFDI"),
                           QStringLiteral("AcuseCancelacion"), QStringLiteral("Consulta")}));
    // Stored unchanged with this provider, whereas the Prodigia client turns 201 into 211.
    EXPECT_EQ(codigo(), u"201");
    EXPECT_TRUE(acuse().contains(uuid)) << acuse().toStdString();
    EXPECT_EQ(valor(QStringLiteral("SELECT CANCELADA FROM HONORARIOS WHERE SERIE = ? AND FOLIO = ?"),
                    {kSerie, kFolio})
                  .toInt(),
              1);

    sink.messages.clear();
    EXPECT_TRUE(cancellation::ConsultaEstatusSATOperador(
        e, {QStringLiteral("ADMIN"), shell::Permiso::p_statussat_documentos}, consulta, kSerie, kFolio,
        QStringLiteral("HONORARIOS")));
    ASSERT_EQ(sink.messages.size(), 1) << testsupport::mensajes(sink);
    EXPECT_TRUE(sink.messages[0].text.contains(QStringLiteral("Estado: Cancelado.")))
        << testsupport::mensajes(sink);
    // One query came from the cancellation and the other from the operator's request above.
    EXPECT_EQ(dobles->registro().de(fakes::kRutaEstatusLocal).size(), 2);
}

TEST_P(ProveedorFormulario, theSettingsFileOverridesTheRowAndAnUntrustedServerIsRefused)
{
    agregaPorFormulario(pac::kDfacture, base());
    // Another trust anchor in the settings file replaces the row's certificate: the provider's
    // own certificate is then not trusted, and the operator reads why nothing was stamped.
    const QString otro = carpeta.filePath(QStringLiteral("otra"));
    // A folder of its own keeps the new certificate apart from local.crt, which the provider's row
    // still names.
    ASSERT_TRUE(QDir().mkpath(otro));
    const QString ajeno = fakes::CreaCertificadoLocal(otro);
    ASSERT_FALSE(ajeno.isEmpty());
    estacion->settings->setValue(QString::fromLatin1(pac::clave::CertificadosCA), ajeno);
    auto e = entornoEstacion();
    EXPECT_FALSE(pac::TimbraDocumento(e, ruta, kSerie, kFolio));
    // The connection fails at the certificate check, so no operation ever reaches the provider.
    EXPECT_TRUE(dobles->operaciones().isEmpty());
    EXPECT_EQ(pac::CausaSinTimbre(estado).causa,
              u"el certificado de la conexión segura del proveedor de certificación no se pudo verificar.")
        << pac::CausaSinTimbre(estado).causa.toStdString();

    // The settings file's status address is used in place of the row's.
    estacion->settings->setValue(QString::fromLatin1(pac::clave::CertificadosCA), QString());
    fakes::LoopbackServer sat;
    sat.answer("/estatus",
               {200, "text/xml", fakes::RespuestaConsultaSAT(QStringLiteral("Vigente"), {}, {}), 0});
    // This status server speaks plain http, which has to be allowed in the settings for its
    // address to be used.
    estacion->settings->setValue(QString::fromLatin1(pac::clave::PermiteHttp), QStringLiteral("1"));
    estacion->settings->setValue(QString::fromLatin1(pac::clave::DireccionConsultaSAT),
                                 sat.url(QStringLiteral("/estatus")));
    auto e2 = entornoEstacion();
    // Stamping was refused above, so the document has no UUID yet and the status query needs one.
    ejecuta(QStringLiteral("UPDATE DATOSELECTRONICA SET UUID = ?"), {pruebapac::kUUID});
    EXPECT_TRUE(cancellation::ConsultaEstatusSATOperador(
        e2, {QStringLiteral("ADMIN"), shell::Permiso::p_statussat_documentos},
        cancellation::LeeConfiguracionConsultaSAT(*estacion->settings), kSerie, kFolio,
        QStringLiteral("HONORARIOS")))
        << estado.MensajeErrorPAC.toStdString();
    EXPECT_EQ(sat.count(), 1);
    // The count of one at the settings address and none at the row's shows a replacement, not a
    // second attempt.
    EXPECT_TRUE(dobles->registro().de(fakes::kRutaEstatusLocal).isEmpty());
}

TEST_P(ProveedorFormulario, withoutTheDirectoryTheFormsProvidersAreTriedInTheirOrder)
{
    // The first provider answers with an error page; the second stamps.
    fakes::LoopbackServer roto(carpeta.filePath(QStringLiteral("local.crt")),
                               carpeta.filePath(QStringLiteral("local.key")));
    roto.answerOthers({500, "text/html", "<html>caido</html>", 0});
    agregaPorFormulario(pac::kProdigia, roto.url({}));
    agregaPorFormulario(pac::kDfacture, base());
    // The order of entry in the form is the order of trying, so Prodigia has to be added first.
    EXPECT_EQ(pac::CargaOrdenPacs(db()).pacs, (QStringList{pac::kProdigia, pac::kDfacture}));

    auto e = entornoEstacion();
    ASSERT_TRUE(pac::TimbraDocumento(e, ruta, kSerie, kFolio)) << estado.MensajeErrorPAC.toStdString();
    EXPECT_EQ(roto.count(), 1) << "the first provider was asked first";
    EXPECT_EQ(dobles->operaciones(), QStringList{QStringLiteral("TimbrarCFDI33")});
    // The stored name is that of the provider that stamped, not of the first one asked.
    EXPECT_EQ(columna("DATOS_RESPONSE", "PROVEEDORTIMBRADO"), pac::kDfacture);
}

} // namespace
