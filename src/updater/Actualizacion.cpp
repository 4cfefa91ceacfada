/*
 * Asks the update service about newer releases and fetches the updater files, keeping a file only
 * when a signed manifest vouches for it. ConfigActualizacion supplies the server address and
 * timeouts that the query and the downloads share. DescargaUpdater runs DescargaArchivo on one
 * thread per file; that call brings manifest, signature and data into memory, passes them to
 * VerificaManifiesto and writes them to disk only afterwards. VerificaArchivoFirmado repeats the
 * same check on files already on disk. Downloads report failures as platform::Error values, the
 * SOAP query as text in EstadoActualizacion.
 */
#include "updater/Actualizacion.h"

#include "platform/net/Http.h"
#include "platform/net/SoapAnswer.h"
#include "platform/pki/Signature.h"
#include "platform/settings/Settings.h"
#include "platform/sys/SafeFile.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QThread>
#include <QVersionNumber>
#include <QXmlStreamWriter>

// Q_INIT_RESOURCE cannot be used inside a namespace, so this wrapper stands outside updater and
// ClavePublicaActualizaciones calls it.
static void registraRecursosActualizacion()
{
    Q_INIT_RESOURCE(updater);
}

namespace updater {

namespace {

// 256 MiB (268435456 bytes); baja returns the whole body in memory, so this also bounds what one
// download can hold.
constexpr qsizetype kMaxArchivo = 256 * 1024 * 1024;
// Limits manifests and signatures to 65536 bytes, both when downloaded and when read back from
// disk.
constexpr qsizetype kMaxManifiesto = 64 * 1024;
// The server has no release newer than the running one: nothing to keep, nothing to report.
constexpr const char *kSinVersionNueva = "actualizacion.version";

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

// Updates run code on this machine: they come only over TLS, whatever the settings say.
platform::Status exigeHttps(const ConfigActualizacion &config)
{
    if (config.servidor.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        return {};
    return falla("actualizacion.https",
                 QStringLiteral("El servidor de actualizaciones debe usar una dirección https"),
                 platform::net::redactedUrl(config.servidor));
}

// `codigo` tells one refusal from the others: VerificaManifiesto passes kSinVersionNueva for a
// release that is not newer, and DescargaUpdater turns that one into a success.
platform::Error rechazo(const QString &nombre, const QString &detalle,
                        const char *codigo = "actualizacion.manifiesto")
{
    return {platform::ErrorKind::Crypto, QString::fromLatin1(codigo),
            QStringLiteral("El archivo %1 del servidor de actualizaciones no es el firmado para esta "
                           "actualización")
                .arg(nombre),
            detalle};
}

platform::Result<QByteArray> baja(const ConfigActualizacion &config, const QString &url,
                                  qsizetype maximo = kMaxArchivo)
{
    if (auto s = exigeHttps(config); !s)
        return s.error();
    platform::net::HttpRequest req;
    req.url = url;
    // A file may take far longer than a query: with the default 5000 ms the transfer gets 60000
    // ms, while a configured 90000 ms is kept. Connecting still uses the configured time alone.
    req.timeoutMs = qMax(config.timeoutMs, 60000);
    req.connectTimeoutMs = config.timeoutMs;
    req.caFile = config.caFile;
    req.maxAnswerBytes = maximo;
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

// `nombre` is appended without percent-encoding, so it must already be valid in a URL path.
// DescargaArchivo adds the manifest and signature suffixes to the result.
QString ConfigActualizacion::urlArchivo(const QString &nombre) const
{
    return sinDiagonalFinal(servidor) + QStringLiteral("/exes/") + nombre;
}

// Trimming makes an address of blanks count as no server, which inicia and VerificaActualizacion
// test with isEmpty. caFile is not read from the settings and stays empty.
ConfigActualizacion LeeConfigActualizacion(const platform::settings::Settings &settings)
{
    ConfigActualizacion c;
    c.servidor = settings.value(QStringLiteral("ServidorActualizaciones")).trimmed();
    c.timeoutMs = settings.integer(QStringLiteral("EsperaActualizacionesMs"), c.timeoutMs);
    return c;
}

// Whatever version the application sets must fit the number pattern in EsVersionMasNueva, or no
// offered release will count as newer.
QString VersionEnEjecucion()
{
    const QString v = QCoreApplication::applicationVersion();
    return v.isEmpty() ? QStringLiteral("4.0.6") : v;
}

// Compares number by number, so 4.0.10 is newer than 4.0.9 although it sorts lower as text. Equal
// versions give false.
bool EsVersionMasNueva(const QString &ofrecida, const QString &actual)
{
    // QVersionNumber::fromString stops at the first part it cannot read and would take "4.1-x" as
    // 4.1, so the shape is checked first. Six digits at most keep each number inside an int.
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
    // Prefixed names and xmlns declarations are written as plain strings, so the writer does not
    // manage the namespaces: a new prefix must be declared here by hand.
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
    w.writeTextElement(QStringLiteral("Aplicacion"), aplicacion);
    w.writeTextElement(QStringLiteral("Rfc"), rfc);
    // Closes the three elements still open: ConsultaActualizacion, Body and Envelope.
    w.writeEndDocument();
    return out;
}

// Looks for a parse error, then a fault, then the response, and the first found decides. True
// means only that the Resp element was there: its text may be empty, which VerificaActualizacion
// treats as no update.
bool LeeRespuestaConsultaActualizacion(const QByteArray &respuesta, EstadoActualizacion &estado)
{
    auto doc = platform::net::SoapAnswer::parse(respuesta);
    if (!doc) {
        estado.ErrorActualizacion = QStringLiteral("ErrDescription: ") + doc.error().detail;
        return false;
    }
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
    req.url = config.urlServicio() + QStringLiteral("?wsdl");
    req.body = cuerpo;
    req.headers = {
        {"Content-Type", "text/xml; charset=utf-8"},
        {"SOAPAction", (config.urlServicio() + QStringLiteral("#ConsultaActualizacion")).toUtf8()}};
    // The same short time limits the connection and the whole exchange, unlike the longer transfer
    // time in baja, because the start waits for this answer.
    req.connectTimeoutMs = config.timeoutMs;
    req.timeoutMs = config.timeoutMs;
    req.caFile = config.caFile;
    req.maxAnswerBytes = 1024 * 1024;
    // Must stay ahead of the post: the body carries the RFC, which may leave the machine only over
    // TLS.
    if (auto s = exigeHttps(config); !s) {
        estado.ErrorActualizacion = s.error().text();
        return false;
    }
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

// Each name is fetched and verified on its own, so one added here also needs its own signed
// manifest on the server.
QStringList ArchivosActualizador()
{
    return {QString::fromLatin1(kActualizador), QStringLiteral("loader.gif")};
}

// Reads one "key=value" per line. Blank lines are skipped and unknown keys ignored, but a repeated
// key, known or not, is refused, so a later line cannot replace an earlier value. Errors carry an
// empty file name because it is not known here; VerificaManifiesto rebuilds them with the real
// one.
platform::Result<ManifiestoActualizacion> LeeManifiesto(const QByteArray &texto)
{
    ManifiestoActualizacion m;
    QSet<QString> vistas;
    for (const QByteArray &crudo : texto.split('\n')) {
        // Trimming also removes the "\r" of CRLF line ends.
        const QString linea = QString::fromUtf8(crudo).trimmed();
        if (linea.isEmpty())
            continue;
        // Only the first "=" splits, so "archivo=a=b" gives the value "a=b". Spaces around it
        // stay: "version = 4.1" yields the key "version ", which is unknown, and the manifest ends
        // up refused for a missing value.
        const qsizetype igual = linea.indexOf(QLatin1Char('='));
        const QString clave = linea.left(igual);
        const QString valor = linea.mid(igual + 1);
        // -1 means there is no "=" and 0 means an empty key; both are malformed. left and mid
        // accept these values, so the test can follow them.
        if (igual <= 0 || vistas.contains(clave))
            return rechazo(QString(), QStringLiteral("manifiesto mal formado: ") + linea);
        vistas.insert(clave);
        if (clave == u"archivo") {
            m.archivo = valor;
        } else if (clave == u"version") {
            m.version = valor;
        } else if (clave == u"tamano") {
            bool ok = false;
            m.tamano = valor.toLongLong(&ok);
            if (!ok || m.tamano < 0)
                return rechazo(QString(), QStringLiteral("tamaño no válido en el manifiesto: ") + valor);
        } else if (clave == u"sha256") {
            // QByteArray::fromHex skips characters that are not hexadecimal, so the text is
            // checked first. The 64 digits give the 32 raw bytes that VerificaManifiesto compares.
            static const QRegularExpression hex(QStringLiteral("^[0-9a-fA-F]{64}$"));
            if (!hex.match(valor).hasMatch())
                return rechazo(QString(), QStringLiteral("SHA-256 no válido en el manifiesto"));
            m.sha256 = QByteArray::fromHex(valor.toLatin1());
        }
    }
    // tamano starts at -1 to mark a missing line, so a size of 0 is accepted.
    if (m.archivo.isEmpty() || m.version.isEmpty() || m.tamano < 0 || m.sha256.isEmpty())
        return rechazo(QString(), QStringLiteral("al manifiesto le falta un valor"));
    return m;
}

platform::Status VerificaManifiesto(const QByteArray &manifiesto, const QByteArray &firma,
                                    const QByteArray &clavePublicaPem, const QString &nombre,
                                    const QByteArray &datos, const QString &versionActual)
{
    // The signature comes first so that nothing in an unsigned manifest is parsed or believed.
    if (auto s = platform::pki::verifyDetached(clavePublicaPem, manifiesto, firma); !s)
        return s;
    auto m = LeeManifiesto(manifiesto);
    if (!m)
        return rechazo(nombre, m.error().detail);
    // Ties the signature to the name asked for; otherwise a genuine manifest and its file could
    // stand in for a different one. The comparison is case sensitive.
    if (m->archivo != nombre)
        return rechazo(nombre, QStringLiteral("el manifiesto es del archivo ") + m->archivo);
    // Tested before size and hash, so a release that is not newer gets its own code whatever the
    // file's content.
    if (!EsVersionMasNueva(m->version, versionActual))
        return rechazo(nombre,
                       QStringLiteral("la versión %1 no es posterior a la %2").arg(m->version, versionActual),
                       kSinVersionNueva);
    // The size costs nothing to compare, while the hash has to run over all of `datos`.
    if (m->tamano != datos.size())
        return rechazo(
            nombre, QStringLiteral("mide %1 bytes y el manifiesto dice %2").arg(datos.size()).arg(m->tamano));
    if (QCryptographicHash::hash(datos, QCryptographicHash::Sha256) != m->sha256)
        return rechazo(nombre, QStringLiteral("su SHA-256 no es el del manifiesto"));
    return {};
}

// Kept files stop verifying once their release is installed, because it is no longer newer: files
// for 4.0.7 pass while 4.0.6 runs and fail under 4.0.7.
platform::Status VerificaArchivoFirmado(const QString &archivo, const QByteArray &clavePublicaPem,
                                        const QString &versionActual)
{
    QFile datos(archivo);
    QFile manifiesto(archivo + QStringLiteral(".manifest"));
    QFile firma(archivo + QStringLiteral(".manifest.sig"));
    if (!datos.open(QIODevice::ReadOnly) || !manifiesto.open(QIODevice::ReadOnly) ||
        !firma.open(QIODevice::ReadOnly))
        return platform::Error{platform::ErrorKind::Io, QStringLiteral("actualizacion.archivo"),
                               QStringLiteral("Falta el archivo o su manifiesto firmado"), archivo};
    // A manifest longer than the limit is cut here and no longer matches its signature. The
    // expected name comes from the path, so a renamed file fails too.
    return VerificaManifiesto(manifiesto.read(kMaxManifiesto), firma.read(kMaxManifiesto), clavePublicaPem,
                              QFileInfo(archivo).fileName(), datos.readAll(), versionActual);
}

platform::Status DescargaArchivo(const ConfigActualizacion &config, const QString &nombre,
                                 const QString &carpeta, const QByteArray &clavePublicaPem,
                                 const QString &versionActual)
{
    const QString url = config.urlArchivo(nombre);
    auto manifiesto = baja(config, url + QStringLiteral(".manifest"), kMaxManifiesto);
    if (!manifiesto)
        return manifiesto.error();
    auto firma = baja(config, url + QStringLiteral(".manifest.sig"), kMaxManifiesto);
    if (!firma)
        return firma.error();
    auto datos = baja(config, url);
    if (!datos)
        return datos.error();
    // Everything so far is in memory, so a refused download leaves the files already in `carpeta`
    // untouched.
    if (auto s = VerificaManifiesto(*manifiesto, *firma, clavePublicaPem, nombre, *datos, versionActual); !s)
        return s;
    if (!QDir().mkpath(carpeta))
        return platform::Error{platform::ErrorKind::Io, QStringLiteral("actualizacion.carpeta"),
                               QStringLiteral("Hubo Errores al guardar archivo Updater"), carpeta};
    const QDir dir(carpeta);
    // The manifest first: a file without its signed manifest beside it is never run.
    const std::pair<QString, QByteArray> archivos[] = {
        {dir.filePath(nombre + QStringLiteral(".manifest.sig")), *firma},
        {dir.filePath(nombre + QStringLiteral(".manifest")), *manifiesto},
        {dir.filePath(nombre), *datos},
    };
    // Stops at the first failed write and leaves the earlier files in place. If the data is the
    // one not written, an older file that differs from the new manifest fails its check, and
    // inicia fetches it again at a later start.
    for (const auto &[ruta, contenido] : archivos) {
        if (auto s = platform::sys::writeFile(ruta, contenido); !s)
            return platform::Error{platform::ErrorKind::Io, QStringLiteral("actualizacion.guarda"),
                                   QStringLiteral("Hubo Errores al guardar archivo Updater"),
                                   s.error().detail};
    }
    // Read and write are listed along with execute because setPermissions replaces the whole set
    // instead of adding to it.
    if (nombre == QLatin1String(kActualizador) &&
        !QFile::setPermissions(dir.filePath(nombre),
                               QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        return platform::Error{platform::ErrorKind::Io, QStringLiteral("actualizacion.guarda"),
                               QStringLiteral("Hubo Errores al guardar archivo Updater"),
                               dir.filePath(nombre)};
    return {};
}

DescargaUpdater::DescargaUpdater(ConfigActualizacion config, QString carpeta, QByteArray clavePublicaPem,
                                 QObject *parent)
    : QObject(parent), m_config(std::move(config)), m_carpeta(std::move(carpeta)),
      m_clave(std::move(clavePublicaPem))
{
}

// Blocks until the workers have returned. The object owns the threads, a QThread must not be
// destroyed while running, and the workers still call invokeMethod on this object.
DescargaUpdater::~DescargaUpdater()
{
    for (auto *h : m_hilos) {
        h->wait();
        delete h;
    }
}

// Call it from the object's own thread: m_pendientes has no lock and is raised here and lowered in
// the queued call below. Files already kept are read and hashed on this thread; only the fetching
// runs in the background.
void DescargaUpdater::inicia()
{
    if (m_config.servidor.isEmpty())
        return;
    for (const auto &nombre : ArchivosActualizador()) {
        const QString ruta = QDir(m_carpeta).filePath(nombre);
        if (QFileInfo::exists(ruta) && VerificaArchivoFirmado(ruta, m_clave).ok())
            continue;
        ++m_pendientes;
        QPointer<DescargaUpdater> yo(this);
        // The worker gets copies of the settings, folder and key, so it reads none of the object's
        // members from another thread.
        auto *hilo = QThread::create([yo, nombre, config = m_config, carpeta = m_carpeta, clave = m_clave] {
            auto s = DescargaArchivo(config, nombre, carpeta, clave);
            // Not finding a newer release is logged but reported as correct, so `terminada` with
            // `correcta` true does not prove that a file was kept.
            if (!s && s.error().code == QLatin1String(kSinVersionNueva)) {
                qInfo("actualizacion: %s", qUtf8Printable(s.error().text()));
                s = platform::Status::success();
            }
            const QString error = s ? QString() : s.error().text();
            // Queued, so it runs when the event loop of the object's thread gets to it. The
            // counter drops before the signal, so a slot sees 0 in pendientes() when the last
            // transfer ends.
            QMetaObject::invokeMethod(
                yo.data(),
                [yo, nombre, ok = s.ok(), error] {
                    if (!yo)
                        return;
                    --yo->m_pendientes;
                    emit yo->terminada(nombre, ok, error);
                },
                Qt::QueuedConnection);
        });
        m_hilos.append(hilo);
        hilo->start();
    }
}

// Registers the resource before opening it, which Qt needs when resources are linked in from a
// static library. Returns an empty array when the key cannot be opened.
QByteArray ClavePublicaActualizaciones()
{
    registraRecursosActualizacion();
    QFile f(QStringLiteral(":/actualizacion/clave-publica.pem"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The location depends on the application and organisation names set in Qt, so they must be set
// before the first call. The folder is not created here; DescargaArchivo does that.
QString CarpetaActualizaciones()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation))
        .filePath(QStringLiteral("Actualizaciones"));
}

} // namespace updater
