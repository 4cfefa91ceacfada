/*
 * Checks the road of a program update: asking the service for a newer version, storing the offer
 * in the database, showing it in a dialog that can be postponed a limited number of times, and
 * fetching signed files. The fixture starts a loopback https server and points the updater's
 * configuration at it; its helpers set what the service answers and which files, manifests and
 * signatures can be downloaded. The tests then call the updater's functions and compare the
 * result, the stored row and the files on disk. Database and download folder persist within a
 * test, so the order of the cases in a table matters.
 */
#include "updater/Actualizacion.h"
#include "fakes/LoopbackServer.h"
#include "platform/pki/Signature.h"
#include "setup/ContextoSetup.h"
#include "support/CertificadosPrueba.h"
#include "updater/ui/FrmActualizacion.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

namespace {

using platform::Answer;
using pruebasetup::FormSetup;

// Reads a test file from the source tree, so the tests do not depend on the working directory. A
// file that cannot be opened marks the test as failed but does not stop it, and the result is then
// empty.
QByteArray lee(const char *nombre)
{
    QFile f(QStringLiteral(TELORINA_SOURCE_DIR "/tests/updater/data/") + QString::fromLatin1(nombre));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << nombre;
    return f.readAll();
}

// Wraps a service answer in the SOAP envelope the client expects. The text is escaped because a
// bare & or < in a description or an address would make the XML invalid.
QByteArray respuesta(const QString &resp)
{
    return QByteArrayLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?><SOAP-ENV:Envelope "
               "xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" xmlns:ns1=\"urn:svc\">"
               "<SOAP-ENV:Body><ns1:ConsultaActualizacionResponse><Resp>") +
           resp.toHtmlEscaped().toUtf8() +
           QByteArrayLiteral(
               "</Resp></ns1:ConsultaActualizacionResponse></SOAP-ENV:Body></SOAP-ENV:Envelope>");
}

// Shared set-up of the update tests. The running version is taken as 4.0.6 and the served files
// are by default 4.1.0, so an ordinary offer is a newer one.
class ActualizacionTest : public FormSetup {
protected:
    void SetUp() override
    {
        FormSetup::SetUp();
        // A skip or a fatal failure in the base set-up only returns from that function; without
        // this check the statements below would run without a usable database.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Leaves a single taxpayer, so the RFC sent in the request is known: the first test looks
        // for EKU9003173C9 in its body.
        ejecuta(QStringLiteral("DELETE FROM VARSIS"));
        ejecuta(QStringLiteral("INSERT INTO VARSIS (CONTRIBUYENTE, RFC) VALUES ('EMISOR', 'EKU9003173C9')"));
        const QString cer = pruebapki::certificadoLocal(carpeta.path());
        ASSERT_FALSE(cer.isEmpty());
        servidor =
            std::make_unique<fakes::LoopbackServer>(cer, carpeta.filePath(QStringLiteral("local.key")));
        config.servidor = servidor->url({});
        // The client is told to trust the server's own certificate, since no public authority
        // vouches for it and the https connection would otherwise be refused.
        config.caFile = cer;
        config.timeoutMs = 2000;
        publica = lee("actualizacion-prueba.pem");
        privada = lee("actualizacion-prueba.key");
        // Only the path is set here; the folder is not created, so a test that puts a file there
        // by hand has to make it first.
        descargas = carpeta.filePath(QStringLiteral("actualizaciones"));
    }

    // Sets what the next verifica() receives. The status and the delay in milliseconds let a test
    // play a failing or a slow service with an otherwise valid body.
    void ofrece(const QString &resp, int estado = 200, int demoraMs = 0)
    {
        fakes::Canned c;
        c.status = estado;
        c.body = respuesta(resp);
        c.delayMs = demoraMs;
        servidor->answer("/varnel/zev/ConsultaActualizacion.php", c);
    }
    // The release's manifest of a file, as the maker signs it.
    static QByteArray manifiesto(const QString &archivo, const QByteArray &datos,
                                 const QString &version = QStringLiteral("4.1.0"), qint64 tamano = -1)
    {
        // A negative tamano stands for the real size; any other value forges one. For loader.gif
        // holding "GIF89a" the lines are archivo=loader.gif, version=4.1.0, tamano=6 and sha256=
        // with 64 hexadecimal digits.
        return (QStringLiteral("archivo=%1\nversion=%2\ntamano=%3\nsha256=")
                    .arg(archivo, version)
                    .arg(tamano < 0 ? datos.size() : tamano)
                    .toUtf8() +
                QCryptographicHash::hash(datos, QCryptographicHash::Sha256).toHex() + "\n");
    }
    // Serves `datos` as the file `nombre` with `firmado` as its manifest, signed with `llave`.
    void sirve(const QString &nombre, const QByteArray &datos, const QByteArray &firmado,
               const QByteArray &llave)
    {
        // The signature covers the manifest's bytes, not the file's; the file is tied to it only
        // through the size and hash in the manifest. That lets a test serve content and manifest
        // that disagree under a valid signature. A failed ASSERT leaves this helper only, not the
        // calling test.
        auto firma = platform::pki::signDetached(llave, firmado);
        ASSERT_TRUE(firma.ok()) << firma.error().text().toStdString();
        const QString ruta = QStringLiteral("/exes/") + nombre;
        // A download consists of three paths: for ZEVUPDATER.exe they are /exes/ZEVUPDATER.exe,
        // the same with .manifest, and the same with .manifest.sig.
        servidor->answer(ruta.toUtf8(), {200, "application/octet-stream", datos, 0});
        servidor->answer((ruta + QStringLiteral(".manifest")).toUtf8(), {200, "text/plain", firmado, 0});
        servidor->answer((ruta + QStringLiteral(".manifest.sig")).toUtf8(),
                         {200, "application/octet-stream", *firma, 0});
    }
    void publicaArchivo(const QString &nombre, const QByteArray &datos)
    {
        sirve(nombre, datos, manifiesto(nombre, datos), privada);
    }
    // Plays the check made at one program start. The caller's e receives the outcome, while
    // whatever must survive until the next start goes through the database.
    updater::Verificacion verifica(updater::EstadoActualizacion &e,
                                   const QString &version = QStringLiteral("4.0.6"))
    {
        return updater::VerificaActualizacion(ctx->db(), config, version, sink, e);
    }
    QString estadoGuardado()
    {
        auto f = db().query(
            QStringLiteral("SELECT ACTUALIZACION_DISPONIBLE, VERSION_ACTUALIZACION, "
                           "DESCRIPCION_ACTUALIZACION, URL_ACTUALIZACION FROM ESTADO_ACTUALIZACION"));
        EXPECT_TRUE(f.ok() && f->size() == 1);
        if (!f || f->isEmpty())
            return {};
        const auto &r = f->first();
        return QStringLiteral("%1|%2|%3|%4")
            .arg(r.text(QStringLiteral("ACTUALIZACION_DISPONIBLE")),
                 r.text(QStringLiteral("VERSION_ACTUALIZACION")),
                 r.text(QStringLiteral("DESCRIPCION_ACTUALIZACION")),
                 r.text(QStringLiteral("URL_ACTUALIZACION")));
    }

    // Held by pointer because the certificate it needs exists only once SetUp has run.
    std::unique_ptr<fakes::LoopbackServer> servidor;
    updater::ConfigActualizacion config;
    // The two halves of the test key pair: files are signed with privada and checked with publica,
    // which is passed explicitly in place of the key the program ships.
    QByteArray publica;
    QByteArray privada;
    QString descargas;
};
TELORINA_DB_TEST_SUITE(ActualizacionTest);

} // namespace

// The cases run in sequence on the same stored row, so each expected state depends on the one
// before: an older version or a lower-case "null" leaves the 4.1.0 offer stored, while "NULL" or
// the running version gives the empty state.
TEST_P(ActualizacionTest, theServiceAnswerDecidesWhetherAnUpdateIsPending)
{
    struct Caso {
        QString resp;
        updater::Verificacion resultado;
        QString guardado;
        const char *porque;
    };
    // The fields are split at "|": the fourth is the version, the fifth the description and the
    // sixth the address. The blanks around 4.1.0 must be trimmed, the extra field ignored, and the
    // apostrophe must reach the database unharmed.
    const QString nueva = QStringLiteral("a|b|c| 4.1.0 |Mejoras de O'Brien|https://ejemplo.mx/zev.exe|x");
    const Caso casos[] = {
        {QStringLiteral("NULL"), updater::Verificacion::SinActualizacion, QStringLiteral("-1|||"),
         "no newer version"},
        {QStringLiteral("a|b|c|4.0.6|igual|https://x"), updater::Verificacion::SinActualizacion,
         QStringLiteral("-1|||"), "the running version"},
        {nueva, updater::Verificacion::Pendiente,
         QStringLiteral("5|4.1.0|Mejoras de O'Brien|https://ejemplo.mx/zev.exe"), "a newer version"},
        {QStringLiteral("a|b|c|4.0.5|vieja|https://x"), updater::Verificacion::SinActualizacion,
         QStringLiteral("5|4.1.0|Mejoras de O'Brien|https://ejemplo.mx/zev.exe"),
         "an older version is no update"},
        {QStringLiteral("null"), updater::Verificacion::SinActualizacion,
         QStringLiteral("5|4.1.0|Mejoras de O'Brien|https://ejemplo.mx/zev.exe"),
         "lower-case null is no version"},
        {QStringLiteral("a|b|c|4.2|otra|https://y"), updater::Verificacion::Pendiente,
         QStringLiteral("5|4.2|otra|https://y"), "another newer version starts again at 5"},
        // Versions are numbers part by part: as text "4.0.10" would sort before "4.0.6".
        {QStringLiteral("a|b|c|4.0.10|diez|https://z"), updater::Verificacion::Pendiente,
         QStringLiteral("5|4.0.10|diez|https://z"), "4.0.10 is newer than 4.0.6"},
        {QStringLiteral("NULL"), updater::Verificacion::SinActualizacion, QStringLiteral("-1|||"),
         "offer withdrawn"},
    };
    for (const auto &c : casos) {
        ofrece(c.resp);
        // A new object for each case, so only the database carries anything from one check to the
        // next.
        updater::EstadoActualizacion e;
        EXPECT_EQ(verifica(e), c.resultado) << c.porque << " " << e.ErrorActualizacion.toStdString();
        EXPECT_EQ(estadoGuardado(), c.guardado) << c.porque;
    }
    // The target carries ?wsdl although the answer was registered without it, so the double
    // matches on the path alone. The SOAPAction is the service address followed by # and the
    // operation's name.
    const auto pedido = servidor->last();
    EXPECT_EQ(pedido.target, QByteArray("/varnel/zev/ConsultaActualizacion.php?wsdl"));
    EXPECT_EQ(pedido.headers.value("soapaction"),
              (config.urlServicio() + QStringLiteral("#ConsultaActualizacion")).toUtf8());
    EXPECT_TRUE(pedido.body.contains("<Rfc>EKU9003173C9</Rfc>"));
    EXPECT_TRUE(pedido.body.contains("<Aplicacion>TELORINA</Aplicacion>"));
}

// Each turn of the loop is one program start with the same offer. The count read is 6 - inicio: 5
// at the first start, 1 at the fifth, and 0 at the sixth, where postponing is no longer possible.
TEST_P(ActualizacionTest, fivePostponementsThenTheUpdateIsCompulsory)
{
    ofrece(QStringLiteral("a|b|c|4.1.0|Mejoras|https://ejemplo.mx/zev"));
    for (int inicio = 1; inicio <= 6; ++inicio) {
        updater::EstadoActualizacion e;
        ASSERT_EQ(verifica(e), updater::Verificacion::Pendiente) << "start " << inicio;
        EXPECT_EQ(e.ActualizacionDisponible, 6 - inicio) << "start " << inicio;
        updater::ui::FrmActualizacion dialogo(*ctx, e, descargas, publica);
        const bool diferible = inicio <= 5;
        // isHidden() is asked because the dialog is never shown: isVisible() would be false for
        // the button in every turn, whereas isHidden() tells whether the button itself was hidden.
        EXPECT_EQ(!dialogo.CmdPosponer->isHidden(), diferible) << "start " << inicio;
        EXPECT_EQ(dialogo.LblMensaje->text().endsWith(QStringLiteral("¿Desea actualizar ahora?")), diferible);
        if (diferible) {
            dialogo.CmdPosponer->click();
            EXPECT_TRUE(dialogo.Pospuesto);
        } else {
            EXPECT_TRUE(dialogo.LblMensaje->text().endsWith(
                QStringLiteral("Es necesario instalar la actualización para poder continuar.")));
            dialogo.reject(); // the close box
            EXPECT_FALSE(dialogo.Pospuesto) << "closing the compulsory dialog ends the program";
        }
    }
}

TEST_P(ActualizacionTest, aFailingServiceNeverHoldsTheStartLong)
{
    struct Caso {
        int estado;
        int demoraMs;
        const char *error;
        const char *porque;
    };
    const Caso casos[] = {
        {200, 5000, "curl-28", "an answer later than the time-out: the request gives up"},
        {404, 0, "Status: 404", "no service at the address"},
        {500, 0, "Status: 500", "a server error"},
    };
    // Far below the 5000 ms delay of the first case, so the time-out is certain to come first and
    // the test stays quick. curl-28 is libcurl's code for an operation that timed out.
    config.timeoutMs = 300;
    for (const auto &c : casos) {
        // The body offers 9.9.9, so a check that read it in spite of the error status would report
        // a pending update and store it.
        ofrece(QStringLiteral("a|b|c|9.9.9|x|https://x"), c.estado, c.demoraMs);
        updater::EstadoActualizacion e;
        EXPECT_EQ(verifica(e), updater::Verificacion::SinActualizacion) << c.porque;
        EXPECT_TRUE(e.ErrorActualizacion.contains(QString::fromLatin1(c.error)))
            << c.porque << ": " << e.ErrorActualizacion.toStdString();
        EXPECT_EQ(estadoGuardado(), QStringLiteral("-1|||")) << c.porque;
    }
    // An empty address has a result of its own, which sets "not configured" apart from "asked and
    // nothing new".
    config.servidor.clear();
    updater::EstadoActualizacion e;
    EXPECT_EQ(verifica(e), updater::Verificacion::SinServicio) << "no address configured: nothing is asked";
}

// Each refused case breaks one condition and keeps the others as good as it can, so a refusal
// points to that condition. The accepted case has to stay last: the earlier ones require that no
// updater exists on disk, and the checks after the loop use the file it leaves.
TEST_P(ActualizacionTest, anUpdaterIsKeptOnlyWhenItsSignedManifestVouchesForIt)
{
    const QString updater = QStringLiteral("ZEVUPDATER.exe");
    const QByteArray programa = QByteArrayLiteral("#!/bin/sh\necho actualizando\n");
    const QString rutaOtra = carpeta.filePath(QStringLiteral("otra.key"));
    // A freshly made key gives a well-formed signature that publica must still reject, which a
    // garbled signature would not prove.
    ASSERT_EQ(pruebapki::openssl({QStringLiteral("genpkey"), QStringLiteral("-algorithm"),
                                  QStringLiteral("RSA"), QStringLiteral("-pkeyopt"),
                                  QStringLiteral("rsa_keygen_bits:2048"), QStringLiteral("-out"), rutaOtra})
                  .codigo,
              0);
    QFile archivoOtra(rutaOtra);
    ASSERT_TRUE(archivoOtra.open(QIODevice::ReadOnly));
    const QByteArray otraLlave = archivoOtra.readAll();
    struct Caso {
        QByteArray servido;
        QByteArray firmado; // the manifest
        QByteArray llave;   // empty: the release key
        QString servidor;   // empty: the https double
        int estado;
        bool guardado;
        const char *porque;
    };
    // The version in the manifest has to be greater than the running 4.0.6, so 4.0.5 and 4.0.6
    // itself are both refused. This keeps an old but correctly signed updater from being served
    // again.
    const Caso casos[] = {
        {programa + "rm -rf ~\n", manifiesto(updater, programa), {}, {}, 200, false, "a tampered package"},
        {"GIF89a",
         manifiesto(QStringLiteral("loader.gif"), "GIF89a"),
         {},
         {},
         200,
         false,
         "another signed file under the updater's name"},
        {programa,
         manifiesto(updater, programa, QStringLiteral("4.0.5")),
         {},
         {},
         200,
         false,
         "an older signed updater"},
        {programa,
         manifiesto(updater, programa, QStringLiteral("4.0.6")),
         {},
         {},
         200,
         false,
         "the running version's updater"},
        {programa,
         manifiesto(updater, programa, QStringLiteral("4.1.0"), programa.size() + 1),
         {},
         {},
         200,
         false,
         "a manifest for another size"},
        {programa,
         manifiesto(updater, programa),
         otraLlave,
         {},
         200,
         false,
         "a manifest signed with another key"},
        {programa,
         "archivo=ZEVUPDATER.exe\nversion=4.1.0\n",
         {},
         {},
         200,
         false,
         "a manifest without size and hash"},
        {programa,
         manifiesto(updater, programa),
         {},
         QStringLiteral("http://127.0.0.1:9"),
         200,
         false,
         "a plain http server"},
        {"<html>404 Not Found</html>",
         manifiesto(updater, "<html>404 Not Found</html>"),
         {},
         {},
         404,
         false,
         "an error page, even one signed, is never kept"},
        {programa, manifiesto(updater, programa), {}, {}, 200, true, "the signed package"},
    };
    const QString ruta = QDir(descargas).filePath(updater);
    for (const auto &c : casos) {
        sirve(updater, c.servido, c.firmado, c.llave.isEmpty() ? privada : c.llave);
        // Replaces only the package's answer; the manifest and its signature still arrive with 200
        // and match the page's bytes. The HTTP status is then the only reason left to refuse it.
        if (c.estado != 200)
            servidor->answer("/exes/ZEVUPDATER.exe", {c.estado, "text/html", c.servido, 0});
        // A copy, so that the http address of one case does not carry over to the next.
        updater::ConfigActualizacion cual = config;
        if (!c.servidor.isEmpty())
            cual.servidor = c.servidor;
        const int pedidos = servidor->count();
        const auto s = updater::DescargaArchivo(cual, updater, descargas, publica, QStringLiteral("4.0.6"));
        EXPECT_EQ(s.ok(), c.guardado) << c.porque;
        if (!s.ok()) {
            EXPECT_FALSE(s.error().message.isEmpty()) << c.porque;
        }
        EXPECT_EQ(QFileInfo::exists(ruta), c.guardado) << c.porque;
        // Looks at whatever files remain in the folder, under any name, because a refused download
        // must not leave something executable behind. If the folder does not exist the list is
        // empty and nothing is compared.
        for (const auto &f : QDir(descargas).entryInfoList(QDir::Files))
            EXPECT_EQ(bool(f.permissions() & QFileDevice::ExeOwner), c.guardado && f.fileName() == updater)
                << c.porque << ": " << f.fileName().toStdString();
        if (!c.servidor.isEmpty()) {
            EXPECT_EQ(servidor->count(), pedidos) << "nothing is asked of a plain http server";
        }
    }
    // Checks again from the file on disk, without a download. The file is 4.1.0: newer than 4.0.6,
    // so accepted, but equal to 4.1.0 in the next check, so refused.
    EXPECT_TRUE(updater::VerificaArchivoFirmado(ruta, publica, QStringLiteral("4.0.6")).ok());
    EXPECT_FALSE(updater::VerificaArchivoFirmado(ruta, publica, QStringLiteral("4.1.0")).ok())
        << "once running that version its updater is no longer one to run";

    // A key other than the shipped one refuses the same files.
    EXPECT_FALSE(
        updater::VerificaArchivoFirmado(ruta, updater::ClavePublicaActualizaciones(), QStringLiteral("4.0.6"))
            .ok());
}

// Covers both reasons for a download at once: loader.gif is missing and ZEVUPDATER.exe is present
// with the wrong content, which makes two pending files.
TEST_P(ActualizacionTest, theBackgroundDownloadFetchesWhatIsMissingOrNoLongerVerifies)
{
    publicaArchivo(QStringLiteral("ZEVUPDATER.exe"), "programa");
    publicaArchivo(QStringLiteral("loader.gif"), "GIF89a");
    QDir().mkpath(descargas);
    // An updater left altered on disk is fetched again.
    QFile alterado(QDir(descargas).filePath(QStringLiteral("ZEVUPDATER.exe")));
    ASSERT_TRUE(alterado.open(QIODevice::WriteOnly));
    alterado.write("otro programa");
    // Closing writes out the buffered content, so the downloader finds the altered file complete
    // on disk.
    alterado.close();

    updater::DescargaUpdater descarga(config, descargas, publica);
    // Connected before inicia(), so no finished download can be missed by the count.
    QSignalSpy terminadas(&descarga, &updater::DescargaUpdater::terminada);
    descarga.inicia();
    EXPECT_EQ(descarga.pendientes(), 2);
    // Runs the event loop while waiting, for at most 10 seconds. In each signal the second
    // argument is the success flag; the other two are only printed on failure.
    EXPECT_TRUE(QTest::qWaitFor([&] { return terminadas.size() == 2; }, 10000));
    for (const auto &t : terminadas)
        EXPECT_TRUE(t.at(1).toBool()) << t.at(0).toString().toStdString() << t.at(2).toString().toStdString();
    for (const auto &n : updater::ArchivosActualizador())
        EXPECT_TRUE(updater::VerificaArchivoFirmado(QDir(descargas).filePath(n), publica).ok())
            << n.toStdString();

    // A new object on the same folder has nothing in memory from the first, so a count of 0 can
    // only come from verifying the files on disk.
    updater::DescargaUpdater otra(config, descargas, publica);
    otra.inicia();
    EXPECT_EQ(otra.pendientes(), 0) << "verified files are not fetched again";
}

// The case with an updater present comes last because the file stays in the folder, and the cases
// before it depend on its absence.
TEST_P(ActualizacionTest, theDownloadButtonRunsOnlyAVerifiedUpdater)
{
    updater::EstadoActualizacion e;
    e.ActualizacionDisponible = 0;
    e.URLActualizacion = QStringLiteral("https://ejemplo.mx/manual");
    struct Caso {
        bool presente;
        QString url;
        Answer respuesta;
        bool inicia;
        bool abre;
        const char *porque;
    };
    // Without an updater, the address is opened only if the user accepts and it is https. The
    // file: and http: cases answer Yes, so there it is the address that stops the opening, not the
    // user.
    const Caso casos[] = {
        {false, QStringLiteral("https://ejemplo.mx/manual"), Answer::Yes, false, true,
         "missing: the manual route"},
        {false, QStringLiteral("https://ejemplo.mx/manual"), Answer::No, false, false,
         "manual route declined"},
        {false, QStringLiteral("file:///bin/sh"), Answer::Yes, false, false, "only web addresses are opened"},
        {false, QStringLiteral("http://ejemplo.mx/manual"), Answer::Yes, false, false,
         "only secure addresses"},
        {true, QStringLiteral("https://ejemplo.mx/manual"), Answer::Yes, true, false, "verified: it runs"},
    };
    for (const auto &c : casos) {
        if (c.presente) {
            publicaArchivo(QStringLiteral("ZEVUPDATER.exe"), "programa");
            // Fetched through the real download instead of being written by hand, so the file has
            // passed the signature check and the button can accept it.
            ASSERT_TRUE(
                updater::DescargaArchivo(config, QStringLiteral("ZEVUPDATER.exe"), descargas, publica).ok());
        }
        e.URLActualizacion = c.url;
        updater::ui::FrmActualizacion dialogo(*ctx, e, descargas, publica);
        QStringList iniciados;
        QStringList abiertos;
        // These two hooks replace starting a process and opening a browser; they only record what
        // was asked, and returning true reports a successful start.
        dialogo.iniciaPrograma = [&iniciados](const QString &p) {
            iniciados << p;
            return true;
        };
        dialogo.abreUrl = [&abiertos](const QString &u) { abiertos << u; };
        // Emptied for each case, so the count below covers one click: no message when the updater
        // is started, exactly one in the other cases.
        sink.messages.clear();
        sink.answers = {c.respuesta};
        dialogo.cmdDescargar->click();
        EXPECT_EQ(iniciados.size(), c.inicia ? 1 : 0) << c.porque;
        EXPECT_EQ(abiertos.size(), c.abre ? 1 : 0) << c.porque;
        EXPECT_EQ(sink.messages.size(), c.inicia ? 0 : 1) << c.porque;
        EXPECT_FALSE(dialogo.Pospuesto) << "the download button always ends the program";
    }
}
