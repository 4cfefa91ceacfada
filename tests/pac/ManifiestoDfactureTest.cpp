/*
 * Checks the signing of the Dfacture agreement at three levels: the request function alone, the
 * dialog, and the dialog as opened from the provider grid. In each, the key and its password go to
 * a local HTTPS server that gives a canned answer, and the PDF in that answer is written to a file
 * named after the taxpayer's RFC. The tests look at that file, at what the server received and at
 * the messages shown to the operator. The server must have its answer, and the dialog its output
 * folder, before signing starts.
 */
#include "pac/ManifiestoDfacture.h"

#include "CancelacionPrueba.h"
#include "pac/AdministracionPacs.h"
#include "pac/ui/frmManifiestoDfacture.h"
#include "pac/ui/frmPacs.h"
#include "platform/settings/SecretStore.h"
#include "platform/settings/Settings.h"
#include "shell/Contexto.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using pruebapac::kRutaServicio;

namespace {

const QByteArray kPdf = "%PDF-1.4\n% manifiesto firmado\n%%EOF\n";

// The same field carries either the PDF in Base64 or the provider's error text, so the success and
// refusal cases differ only in the string passed here.
QByteArray respuestaManifiesto(const QString &manifiesto)
{
    return fakes::RespuestaOperacionDfacture(QStringLiteral("FirmaManifiesto"),
                                             {{QStringLiteral("a:manifiesto"), manifiesto}});
}

class ManifiestoDfactureTest : public pruebapac::BaseCancelacion {
protected:
    void SetUp() override
    {
        BaseCancelacion::SetUp();
        // A skip or a fatal failure in the base SetUp returns only from that function, so it has
        // to be checked here before the fixture's members are used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The folder is only named here, not created, so the first signing starts without an
        // earlier agreement.
        salida = carpeta.filePath(QStringLiteral("manifiestos"));
        llave = carpeta.filePath(QStringLiteral("EKU9003173C9.key"));
    }
    // Signs with the correct key and password, which leaves the server's answer and the service
    // address as what varies between calls.
    bool firma(QString &mensaje, const QString &rfc = QStringLiteral("EKU9003173C9"))
    {
        return pac::ArmaSolicitudFirmaManifiesto(*entorno, llave, QStringLiteral("12345678a"), rfc,
                                                 QStringLiteral("ESCUELA KEMPER URGATE"), salida, mensaje);
    }
    // There is one name per RFC, so signing again writes to the same path. The cases below rely on
    // this to see whether an agreement was replaced or left alone.
    QString archivo() const { return salida + QStringLiteral("/ManifiestoDfactureEKU9003173C9.pdf"); }

    QString salida;
    QString llave;
};

TEST_P(ManifiestoDfactureTest, theSignedAgreementIsKeptOnlyWhenItIsAPdf)
{
    struct Caso {
        const char *nombre;
        fakes::Canned respuesta;
        bool firmado;
        const char *mensaje; // how the message begins
    };
    // Its bytes differ from those of kPdf, as otherwise a second signing that wrote nothing would
    // go unnoticed.
    const QByteArray otroPdf = "%PDF-1.7\nsegunda firma\n";
    // The two signed cases have to come first: every refusal after them is checked by finding the
    // second PDF still in place.
    const Caso casos[] = {
        {"signed", {200, "text/xml", respuestaManifiesto(QString::fromLatin1(kPdf.toBase64())), 0}, true, ""},
        {"signed again replaces the file",
         {200, "text/xml", respuestaManifiesto(QString::fromLatin1(otroPdf.toBase64())), 0},
         true,
         ""},
        {"refused by the PAC",
         {200, "text/xml", respuestaManifiesto(QStringLiteral("Ocurrio un error: RFC no registrado")), 0},
         false,
         "Ocurrio un error: RFC no registrado"},
        {"not a PDF",
         {200, "text/xml", respuestaManifiesto(QString::fromLatin1(QByteArray("<html/>").toBase64())), 0},
         false,
         " Error: 5\r\nDescripciónEl manifiesto recibido no es un documento PDF"},
        {"not XML",
         {200, "text/html", "<html><body>Error<br></body></html>", 0},
         false,
         "Ocurrio un error al procesar la respuesta XML del Web Service Error Code: "},
        {"HTTP 500",
         {500, "text/xml", respuestaManifiesto(QString::fromLatin1(kPdf.toBase64())), 0},
         false,
         "Error Codigo de Estado Web Service Status: 500: Internal Server ErrorAl Firmar Manifiesto "
         "Dfacture"},
        {"time-out",
         {200, "text/xml", respuestaManifiesto(QString::fromLatin1(kPdf.toBase64())), 2000},
         false,
         "Error: 12002"},
    };
    // Kept well below the 2000 delay of the time-out case, so that the client gives up before the
    // answer arrives.
    config.soap.timeoutMs = 400;
    QByteArray esperado;
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nombre);
        seguro->answer(kRutaServicio.toUtf8(), c.respuesta);
        // Starts with old text on purpose, since a successful signing has to clear the message and
        // not merely leave it alone.
        QString mensaje = QStringLiteral("anterior");
        EXPECT_EQ(firma(mensaje), c.firmado);
        if (!c.firmado) {
            EXPECT_TRUE(mensaje.startsWith(QString::fromUtf8(c.mensaje))) << mensaje.toStdString();
        }
        if (c.firmado) {
            EXPECT_TRUE(mensaje.isEmpty()) << mensaje.toStdString();
            // The expected bytes are decoded from the canned answer itself, so they change only
            // when a case is meant to succeed.
            esperado = QByteArray::fromBase64(
                fakes::ValorEnSolicitud(c.respuesta.body, QStringLiteral("manifiesto")).toLatin1());
        }
        QFile f(archivo());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), esperado) << "a failure leaves the last signed agreement";
    }
    // This is the request of the last case. Its answer came too late, but the request had already
    // arrived complete, and it is built like the others.
    const auto req = seguro->last();
    EXPECT_EQ(req.headers.value("soapaction"), "http://tempuri.org/IWSTimbradoSOAP/FirmaManifiesto");
    QFile key(pruebapki::keyEku());
    ASSERT_TRUE(key.open(QIODevice::ReadOnly));
    // The key travels as the file's own bytes in Base64, without being decrypted or converted
    // first.
    EXPECT_EQ(fakes::ValorEnSolicitud(req.body, QStringLiteral("llave")),
              QString::fromLatin1(key.readAll().toBase64()));
    EXPECT_EQ(fakes::ValorEnSolicitud(req.body, QStringLiteral("password_llave")), u"12345678a");
    EXPECT_EQ(fakes::ValorEnSolicitud(req.body, QStringLiteral("nombre")), u"ESCUELA KEMPER URGATE");

    // Never to plain HTTP, and never a file name made from something that is not an RFC.
    const int antes = seguro->count();
    // The same path on the plain HTTP server. The refusal has to come before any connection, hence
    // the count of 0 below.
    config.direccionDfacture = server.url(kRutaServicio);
    QString mensaje;
    EXPECT_FALSE(firma(mensaje));
    EXPECT_EQ(mensaje, u"La llave privada y su contraseña sólo se envían a direcciones https");
    EXPECT_EQ(server.count(), 0);
    // With this value the name would climb two folders out of the output folder. An empty path is
    // the sign that the RFC was rejected.
    EXPECT_TRUE(pac::RutaManifiestoDfacture(salida, QStringLiteral("../../EKU9003173C9")).isEmpty());
    EXPECT_EQ(seguro->count(), antes);
}

TEST_P(ManifiestoDfactureTest, theDialogSignsWithTheSeriesCertificate)
{
    platform::settings::Settings ajustes(carpeta.filePath(QStringLiteral("s.ini")));
    ajustes.setValue(QString::fromLatin1(pac::clave::DireccionDfacture), seguro->url(kRutaServicio));
    ajustes.setValue(QString::fromLatin1(pac::clave::CertificadosCA), config.soap.caFile);
    ajustes.setValue(QString::fromLatin1(pac::clave::UsuarioDfacture), QStringLiteral("DIS010101AB1"));
    shell::Contexto ctx(sink, ajustes);
    ctx.cnSistema = scratch().reopen();
    seguro->answer(kRutaServicio.toUtf8(),
                   {200, "text/xml", respuestaManifiesto(QString::fromLatin1(kPdf.toBase64())), 0});
    // The request takes files: the series' are written into this workstation's own data folder.
    auto almacen = platform::settings::SecretStore::open(carpeta.filePath(QStringLiteral("datos")));
    ASSERT_TRUE(almacen.ok());
    // Only a pointer is handed over, so almacen has to outlive every dialog that receives
    // opciones.
    opciones.secretos = &*almacen;

    // The last number given to the dialog decides whether Cancel is offered: it is hidden at 0 and
    // shown at 1.
    for (const int veces : {0, 1}) {
        SCOPED_TRACE(veces);
        sink.messages.clear();
        pac::ui::frmManifiestoDfacture d(ctx, QStringLiteral("EKU9003173C9"),
                                         QStringLiteral("ESCUELA KEMPER URGATE"), veces, opciones);
        d.carpetaManifiesto = salida;
        QStringList abiertos;
        // Stands in for the system's PDF viewer, so that no program starts during the test, and
        // records which file would have been opened.
        d.abreArchivo = [&abiertos](const QString &pdf) {
            abiertos << pdf;
            return true;
        };
        EXPECT_EQ(d.cmdCancelar->isHidden(), veces < 1);
        // Pre-filled from the branch series' certificate.
        EXPECT_EQ(d.TxtArchiCerti->text(), u"EKU9003173C9.cer");
        EXPECT_EQ(d.txtllave->text(), u"EKU9003173C9.key");
        EXPECT_EQ(d.TxtCertificado->text(), u"30001000000500003416");
        EXPECT_EQ(d.txtContrasena->echoMode(), QLineEdit::Password);
        // Accept stays disabled until an agreement has been signed. After signing the two buttons
        // swap: Accept is enabled and Cancel is not.
        EXPECT_FALSE(d.cmdAceptar->isEnabled());

        // A wrong password is refused by the key check and nothing is sent.
        const int antes = seguro->count();
        d.txtContrasena->setText(QStringLiteral("equivocada"));
        QTest::mouseClick(d.cmdFirmar, Qt::LeftButton);
        // The count is compared with the one taken before the click because the server keeps
        // counting across both rounds of the loop.
        EXPECT_EQ(seguro->count(), antes);
        EXPECT_FALSE(d.FirmoManifiesto);
        EXPECT_FALSE(sink.messages.isEmpty());

        sink.messages.clear();
        d.txtContrasena->setText(QStringLiteral("12345678a"));
        QTest::mouseClick(d.cmdFirmar, Qt::LeftButton);
        // The streamed text is evaluated only when the check fails, so first() is never called on
        // an empty list.
        EXPECT_TRUE(sink.messages.isEmpty()) << sink.messages.first().text.toStdString();
        EXPECT_TRUE(d.FirmoManifiesto);
        EXPECT_TRUE(d.cmdAceptar->isEnabled());
        EXPECT_FALSE(d.cmdCancelar->isEnabled());
        EXPECT_EQ(abiertos, QStringList{archivo()});
    }
    const QDir csd(carpeta.filePath(QStringLiteral("datos/csd")));
    const QStringList escritos = csd.entryList({QStringLiteral("*.key")}, QDir::Files);
    // Two dialogs have signed by now, yet there is a single key file, so a repeated signing does
    // not pile up copies of the private key.
    ASSERT_EQ(escritos.size(), 1);
    // The mask picks out reading by the group and reading or writing by others. A result of 0
    // means that none of those bits is set.
    EXPECT_EQ(QFileInfo(csd.filePath(escritos.first())).permissions() &
                  (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteOther),
              0);

    // Without a key file the dialog names the missing field.
    ejecuta(QStringLiteral("DELETE FROM CLAFIEL"));
    // The dialog fills in its fields while it is being constructed, so the rows have to be deleted
    // before this line.
    pac::ui::frmManifiestoDfacture vacio(ctx, QStringLiteral("EKU9003173C9"),
                                         QStringLiteral("ESCUELA KEMPER URGATE"), 1, opciones);
    EXPECT_TRUE(vacio.TxtArchiCerti->text().isEmpty());
    sink.messages.clear();
    const int antes = seguro->count();
    QTest::mouseClick(vacio.cmdFirmar, Qt::LeftButton);
    ASSERT_EQ(sink.messages.size(), 1);
    EXPECT_EQ(sink.messages.first().text, u"El campo llave es requerido");
    EXPECT_EQ(seguro->count(), antes);
}

// A provider set up from the screens alone, with nothing in the settings file: the agreement goes
// to the service address and authority of the row chosen in "Consulta Pacs", as stamping does.
TEST_P(ManifiestoDfactureTest, theAgreementFromTheGridGoesToTheChosenRowsService)
{
    platform::settings::Settings ajustes(carpeta.filePath(QStringLiteral("vacio.ini")));
    shell::Contexto ctx(sink, ajustes);
    ctx.cnSistema = scratch().reopen();
    ctx.RFCContribuyente = QStringLiteral("EKU9003173C9");
    ctx.NombreContribuyente = QStringLiteral("ESCUELA KEMPER URGATE");
    auto almacen = platform::settings::SecretStore::open(carpeta.filePath(QStringLiteral("datos")));
    ASSERT_TRUE(almacen.ok());
    // The grid creates the dialog itself, so the secret store has to reach it through the context
    // and not through opciones as in the previous test.
    ctx.secretos = &*almacen;

    QFile ca(config.soap.caFile);
    ASSERT_TRUE(ca.open(QIODevice::ReadOnly));
    const QByteArray pem = ca.readAll();
    const QString otraRuta = QStringLiteral("/OtroServicio.svc");
    // The two rows differ only in their service address, and the one that must not be used is
    // added first. Code that simply took the first row of the provider would reach the wrong path.
    for (const QString &camino : {otraRuta, kRutaServicio}) {
        pac::EndpointPac p;
        p.pac = QStringLiteral("DFACTURE");
        p.urlSoap = p.urlPost = p.urlSoapCan = p.urlPostCan = QStringLiteral("https://pac.example/");
        p.urlServicio = seguro->url(camino);
        p.certificadoCA = pem;
        ASSERT_TRUE(pac::AgregaEndpointPac(db(), QStringLiteral("ADMIN"), p).ok());
    }
    seguro->answer(kRutaServicio.toUtf8(),
                   {200, "text/xml", respuestaManifiesto(QString::fromLatin1(kPdf.toBase64())), 0});

    pac::ui::frmGridPacs grid(ctx);
    grid.show();
    const auto *modelo = grid.DataGrid1->model();
    // The row is looked up by the address it shows, so the test does not depend on the order in
    // which the grid lists its rows.
    int elegida = -1;
    for (int n = 0; n < modelo->rowCount(); ++n)
        for (int c = 0; c < modelo->columnCount(); ++c)
            if (modelo->index(n, c).data().toString() == seguro->url(kRutaServicio))
                elegida = n;
    ASSERT_GE(elegida, 0);
    grid.DataGrid1->selectRow(elegida);
    QTest::mouseClick(grid.cmdManifiesto, Qt::LeftButton);
    pac::ui::frmManifiestoDfacture *d = nullptr;
    // The grid does not hand back the dialog it opens, so it is found among the visible top-level
    // windows by its object name. This works because the click returns while the dialog is still
    // open.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == u"frmManifiestoDfacture" && w->isVisible())
            d = qobject_cast<pac::ui::frmManifiestoDfacture *>(w);
    ASSERT_NE(d, nullptr);
    d->carpetaManifiesto = salida;
    // A workstation without a PDF viewer: the agreement is signed and kept, and the operator is told
    // where it is.
    d->abreArchivo = [](const QString &) { return false; };
    // The operator's own files, as the file dialogs hand them over.
    d->eligeCertificado(carpeta.filePath(QStringLiteral("EKU9003173C9.cer")));
    // Replaces whatever was pre-filled with the files picked by hand, so this signing covers the
    // other way of supplying the key.
    d->eligeLlave(llave);
    d->txtContrasena->setText(QStringLiteral("12345678a"));
    sink.messages.clear();
    QTest::mouseClick(d->cmdFirmar, Qt::LeftButton);
    // A viewer that cannot be opened gives one notice and does not undo the signing:
    // FirmoManifiesto is still set and the file is there.
    ASSERT_EQ(sink.messages.size(), 1);
    EXPECT_TRUE(sink.messages.first().text.contains(archivo())) << sink.messages.first().text.toStdString();
    EXPECT_TRUE(sink.messages.first().text.contains(u"no tiene un programa para abrirlo"));
    EXPECT_TRUE(d->FirmoManifiesto);
    EXPECT_EQ(seguro->count(), 1);
    EXPECT_EQ(seguro->last().path, kRutaServicio.toUtf8()) << "the chosen row, not the other";
    EXPECT_TRUE(QFileInfo::exists(archivo()));
    // Deleted here, while ctx and almacen, which are declared earlier in this test, still exist.
    delete d;
}

TELORINA_DB_TEST_SUITE(ManifiestoDfactureTest);

} // namespace
