/*
 * Asks a SOAP service about updates and fetches the updater's files into a local folder, writing a
 * file there only when its detached signature verifies against the public key the caller passes. A
 * query is built, posted and read in three functions, and its outcome lands in an
 * EstadoActualizacion as an answer or an error text. Each file that is missing or fails its check
 * gets a thread of its own, which works on copies of the configuration and reports back through a
 * queued call, so the object's counter is touched on its own thread alone.
 */
#include "setup/Actualizacion.h"

#include "platform/net/Http.h"
#include "platform/net/SoapAnswer.h"
#include "platform/pki/Signature.h"
#include "platform/settings/Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QPointer>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThread>
#include <QVersionNumber>
#include <QXmlStreamWriter>

// Stands outside the namespaces because Q_INIT_RESOURCE declares the resource's initializer where
// it is expanded; inside a namespace the linker would look for a symbol that does not exist.
static void registraRecursosSetup()
{
    Q_INIT_RESOURCE(setup);
}

namespace setup {

namespace {

// 268,435,456 bytes. A download is held whole in memory, so this also bounds what one answer can
// take.
constexpr qsizetype kMaxArchivo = 256 * 1024 * 1024;

// Removes every trailing slash, because the paths appended to the result begin with one:
// "servidor//" becomes "servidor". An empty string stays empty.
QString sinDiagonalFinal(QString s)
{
    while (s.endsWith(QLatin1Char('/')))
        s.chop(1);
    return s;
}

platform::Error falla(const char *codigo, const QString &mensaje, const QString &detalle = {})
{
    return {platform::ErrorKind::Network, QString::fromLatin1(codigo), mensaje, detalle};
}

// Fetches one address whole into memory. A status other than 200 is an error, so the server's
// error page is never handed on as the content of a file.
platform::Result<QByteArray> baja(const ConfigActualizacion &config, const QString &url)
{
    platform::net::HttpRequest req;
    req.url = url;
    // A file takes longer than a query, so the whole transfer gets at least a minute while
    // connecting keeps the configured limit: with 15000 the two are 60000 and 15000, with 90000
    // both are 90000.
    req.timeoutMs = qMax(config.timeoutMs, 60000);
    req.connectTimeoutMs = config.timeoutMs;
    req.caFile = config.caFile;
    req.maxAnswerBytes = kMaxArchivo;
    auto r = platform::net::get(req);
    if (!r)
        return r.error();
    if (r->status != 200)
        return falla("actualizacion.estado",
                     QStringLiteral("El servidor de actualizaciones respondió %1").arg(r->status),
                     platform::net::redactedUrl(url));
    return r->body;
}

} // namespace

QString ConfigActualizacion::urlServicio() const
{
    return sinDiagonalFinal(servidor) + QStringLiteral("/varnel/zev/ConsultaActualizacion.php");
}

QString ConfigActualizacion::urlArchivo(const QString &nombre) const
{
    return sinDiagonalFinal(servidor) + QStringLiteral("/exes/") + nombre;
}

// An empty servidor is kept as it is: DescargaUpdater::inicia takes it to mean that there is
// nothing to download. The wait falls back on the struct's own default.
ConfigActualizacion LeeConfigActualizacion(const platform::settings::Settings &settings)
{
    ConfigActualizacion c;
    c.servidor = settings.value(QStringLiteral("ServidorActualizaciones")).trimmed();
    c.timeoutMs = settings.integer(QStringLiteral("EsperaActualizacionesMs"), c.timeoutMs);
    return c;
}

QString VersionEnEjecucion()
{
    const QString v = QCoreApplication::applicationVersion();
    return v.isEmpty() ? QStringLiteral("4.0.6") : v;
}

// True only when the offered version is strictly higher. The segments compare as numbers, so
// 4.0.10 is newer than 4.0.9, which a text comparison would deny. Either text being empty or not
// one to four groups of up to six digits, such as "4.0.7b", gives false.
bool EsVersionMasNueva(const QString &ofrecida, const QString &actual)
{
    static const QRegularExpression forma(QStringLiteral("^\\d{1,6}(\\.\\d{1,6}){0,3}$"));
    if (!forma.match(ofrecida).hasMatch() || !forma.match(actual).hasMatch())
        return false;
    return QVersionNumber::fromString(ofrecida) > QVersionNumber::fromString(actual);
}

QByteArray SolicitudConsultaActualizacion(const QString &urlServicio, const QString &aplicacion,
                                          const QString &rfc)
{
    const QString soapEnc = QStringLiteral("http://schemas.xmlsoap.org/soap/encoding/");
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeStartDocument(QStringLiteral("1.0"));
    // The prefixes are written as part of the names, so the writer knows nothing of the
    // namespaces. Their declarations go out as plain attributes and must come before the first
    // child element, while the envelope's start tag is still open.
    w.writeStartElement(QStringLiteral("SOAP-ENV:Envelope"));
    w.writeAttribute(QStringLiteral("xmlns:SOAP-ENV"),
                     QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/"));
    w.writeAttribute(QStringLiteral("xmlns:ns1"), urlServicio);
    w.writeAttribute(QStringLiteral("xmlns:xsd"), QStringLiteral("http://www.w3.org/2001/XMLSchema"));
    w.writeAttribute(QStringLiteral("xmlns:xsi"),
                     QStringLiteral("http://www.w3.org/2001/XMLSchema-instance"));
    w.writeAttribute(QStringLiteral("xmlns:SOAP-ENC"), soapEnc);
    w.writeAttribute(QStringLiteral("SOAP-ENV:encodingStyle"), soapEnc);
    w.writeStartElement(QStringLiteral("SOAP-ENV:Body"));
    w.writeStartElement(QStringLiteral("ConsultaActualizacion"));
    // The writer escapes the text, which matters for an RFC holding an ampersand.
    w.writeTextElement(QStringLiteral("Aplicacion"), aplicacion);
    w.writeTextElement(QStringLiteral("Rfc"), rfc);
    // Closes the three elements still open: the call, the body and the envelope.
    w.writeEndDocument();
    return out;
}

// Returns true only when the answer element is present, even if its text is empty; in the other
// cases the reason goes to ErrorActualizacion and RespuestaActualizacion is left untouched.
bool LeeRespuestaConsultaActualizacion(const QByteArray &respuesta, EstadoActualizacion &estado)
{
    auto doc = platform::net::SoapAnswer::parse(respuesta);
    if (!doc) {
        estado.ErrorActualizacion = QStringLiteral("ErrDescription: ") + doc.error().detail;
        return false;
    }
    // A fault is looked for before the answer and under another prefix, soap instead of SOAP-ENV,
    // so the two paths cannot be merged into one.
    if (doc->has(QStringLiteral("/soap:Envelope/soap:Body/soap:Fault/faultstring"))) {
        estado.ErrorActualizacion =
            doc->text(QStringLiteral("/soap:Envelope/soap:Body/soap:Fault/faultstring")).value_or(QString());
        return false;
    }
    const QString ruta =
        QStringLiteral("/SOAP-ENV:Envelope/SOAP-ENV:Body/ns1:ConsultaActualizacionResponse/Resp");
    if (doc->has(ruta)) {
        estado.RespuestaActualizacion = doc->text(ruta).value_or(QString()).trimmed();
        return true;
    }
    estado.ErrorActualizacion = QStringLiteral("ErrDescription: ");
    return false;
}

bool EnviaSolicitudConsultaActualizacion(const ConfigActualizacion &config, const QByteArray &cuerpo,
                                         EstadoActualizacion &estado)
{
    platform::net::HttpRequest req;
    // The request goes to the service's address with the wsdl query added, while the SOAPAction
    // header and the ns1 namespace use the bare address.
    req.url = config.urlServicio() + QStringLiteral("?wsdl");
    req.body = cuerpo;
    req.headers = {
        {"Content-Type", "text/xml; charset=utf-8"},
        {"SOAPAction", (config.urlServicio() + QStringLiteral("#ConsultaActualizacion")).toUtf8()}};
    req.connectTimeoutMs = config.timeoutMs;
    req.timeoutMs = config.timeoutMs;
    req.caFile = config.caFile;
    // One mebibyte is ample for a short XML answer; the large limit is kept for files.
    req.maxAnswerBytes = 1024 * 1024;
    auto r = platform::net::post(req);
    if (!r) {
        estado.ErrorActualizacion = QStringLiteral("Error: ") + r.error().code + QStringLiteral(": ") +
                                    r.error().text() +
                                    QStringLiteral(" Hubo un problema al Recuperar los datos XML enviados ");
        return false;
    }
    if (r->status == 200)
        return LeeRespuestaConsultaActualizacion(r->body, estado);
    if (r->status == 500 || r->status == 404)
        estado.ErrorActualizacion =
            QStringLiteral("Error Codigo de Estado Web Service Status: %1: ").arg(r->status);
    return false;
}

QStringList ArchivosActualizador()
{
    return {QString::fromLatin1(kActualizador), QStringLiteral("loader.gif")};
}

// Checks a file on disk against the signature stored beside it under the same name plus ".sig". If
// either cannot be opened the result is an Io error, so a file without a signature counts as
// unverified.
platform::Status VerificaArchivoFirmado(const QString &archivo, const QByteArray &clavePublicaPem)
{
    QFile datos(archivo);
    QFile firma(archivo + QStringLiteral(".sig"));
    if (!datos.open(QIODevice::ReadOnly) || !firma.open(QIODevice::ReadOnly))
        return platform::Error{platform::ErrorKind::Io, QStringLiteral("actualizacion.archivo"),
                               QStringLiteral("Falta el archivo o su firma"), archivo};
    return platform::pki::verifyDetached(clavePublicaPem, datos.readAll(), firma.readAll());
}

// Downloads the file and its signature and verifies them in memory before anything touches the
// disk, so a bad or incomplete download leaves the copy already in the folder as it was.
platform::Status DescargaArchivo(const ConfigActualizacion &config, const QString &nombre,
                                 const QString &carpeta, const QByteArray &clavePublicaPem)
{
    auto datos = baja(config, config.urlArchivo(nombre));
    if (!datos)
        return datos.error();
    auto firma = baja(config, config.urlArchivo(nombre) + QStringLiteral(".sig"));
    if (!firma)
        return firma.error();
    if (auto s = platform::pki::verifyDetached(clavePublicaPem, *datos, *firma); !s)
        return s;
    if (!QDir().mkpath(carpeta))
        return platform::Error{platform::ErrorKind::Io, QStringLiteral("actualizacion.carpeta"),
                               QStringLiteral("Hubo Errores al guardar archivo Updater"), carpeta};
    const QDir dir(carpeta);
    // The signature first: a file without its signature beside it is never run.
    for (const auto &[ruta, contenido] : {std::pair{dir.filePath(nombre + QStringLiteral(".sig")), *firma},
                                          std::pair{dir.filePath(nombre), *datos}}) {
        // QSaveFile writes to a temporary file and replaces the target on commit, so no
        // half-written file appears under the final name. If the signature is saved and the file
        // is not, the old file no longer matches it and the next inicia downloads both again.
        QSaveFile f(ruta);
        if (!f.open(QIODevice::WriteOnly) || f.write(contenido) != contenido.size() || !f.commit())
            return platform::Error{platform::ErrorKind::Io, QStringLiteral("actualizacion.guarda"),
                                   QStringLiteral("Hubo Errores al guardar archivo Updater"), ruta};
    }
    // The saved file is not executable by itself, so the owner's permission to run it is added
    // here.
    QFile::setPermissions(dir.filePath(nombre),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return {};
}

DescargaUpdater::DescargaUpdater(ConfigActualizacion config, QString carpeta, QByteArray clavePublicaPem,
                                 QObject *parent)
    : QObject(parent), m_config(std::move(config)), m_carpeta(std::move(carpeta)),
      m_clave(std::move(clavePublicaPem))
{
}

// Destroying a QThread that is still running aborts the program, so each one is waited for first;
// this can block for as long as a download lasts. The QObject base is still alive meanwhile, and
// calls still queued for it are dropped when it goes.
DescargaUpdater::~DescargaUpdater()
{
    for (auto *h : m_hilos) {
        h->wait();
        delete h;
    }
}

void DescargaUpdater::inicia()
{
    if (m_config.servidor.isEmpty())
        return;
    for (const auto &nombre : ArchivosActualizador()) {
        const QString ruta = QDir(m_carpeta).filePath(nombre);
        // A file already present with a valid signature is left alone: no thread is started and
        // terminada is not emitted for it.
        if (QFileInfo::exists(ruta) && VerificaArchivoFirmado(ruta, m_clave).ok())
            continue;
        ++m_pendientes;
        QPointer<DescargaUpdater> yo(this);
        // The captures are copies, so the download reads no member from the other thread.
        auto *hilo = QThread::create([yo, nombre, config = m_config, carpeta = m_carpeta, clave = m_clave] {
            const auto s = DescargaArchivo(config, nombre, carpeta, clave);
            const QString error = s ? QString() : s.error().text();
            QMetaObject::invokeMethod(
                yo.data(),
                [yo, nombre, ok = s.ok(), error] {
                    if (!yo)
                        return;
                    // Runs on the object's thread, hence no lock. The count drops before the
                    // signal, so a slot already sees it without this file.
                    --yo->m_pendientes;
                    emit yo->terminada(nombre, ok, error);
                },
                Qt::QueuedConnection);
        });
        // The thread has no parent; the list owns it until the destructor.
        m_hilos.append(hilo);
        hilo->start();
    }
}

// Registers the resources before opening the key, since those linked in from a static library are
// not registered on their own. Gives an empty array if the key cannot be opened.
QByteArray ClavePublicaActualizaciones()
{
    registraRecursosSetup();
    QFile f(QStringLiteral(":/actualizacion/clave-publica.pem"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Qt derives this location from the organization and application names, so they must be set before
// the first call.
QString CarpetaActualizaciones()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation))
        .filePath(QStringLiteral("Actualizaciones"));
}

} // namespace setup
