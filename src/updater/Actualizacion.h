#pragma once

#include "platform/MessageSink.h"
#include "platform/Result.h"
#include "platform/db/Db.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

namespace platform::settings {
class Settings;
}

namespace updater {

// Where the maker's update service and files are, from the settings: the key
// "ServidorActualizaciones" holds the host's address ("https://host"); with none, nothing is
// asked and nothing fetched, and an address that is not https is refused before anything is
// sent. The service is "<host>/varnel/zev/ConsultaActualizacion.php", the files
// "<host>/exes/<name>", each with its manifest "<name>.manifest" and the manifest's signature
// "<name>.manifest.sig".
struct ConfigActualizacion {
    QString servidor;
    int timeoutMs = 5000; // the start must not wait longer for the service
    QString caFile;
    QString urlServicio() const;
    QString urlArchivo(const QString &nombre) const;
};
ConfigActualizacion LeeConfigActualizacion(const platform::settings::Settings &settings);

// The state of the check for this start (the module's variables).
struct EstadoActualizacion {
    QString RespuestaActualizacion;
    QString ErrorActualizacion;
    int ActualizacionDisponible = -1; // -1 none pending, 0 compulsory, 1 to 5 deferrable
    QString VersionActualizacion;
    QString DescripcionActualizacion;
    QString URLActualizacion;
};

// The running version as "major.minor.revision".
QString VersionEnEjecucion();

// True only when `ofrecida` is a version "a.b.c" (numbers) strictly newer than `actual`.
bool EsVersionMasNueva(const QString &ofrecida, const QString &actual);

// The rpc/encoded request with the application's title and the issuer's RFC, escaped.
QByteArray SolicitudConsultaActualizacion(const QString &urlServicio, const QString &aplicacion,
                                          const QString &rfc);
// Reads the service's answer into RespuestaActualizacion (true) or ErrorActualizacion (false).
bool LeeRespuestaConsultaActualizacion(const QByteArray &respuesta, EstadoActualizacion &estado);
// Posts the request and reads the answer; every failure lands in ErrorActualizacion.
bool EnviaSolicitudConsultaActualizacion(const ConfigActualizacion &config, const QByteArray &cuerpo,
                                         EstadoActualizacion &estado);
// Keeps the offer and the postponement counter in ESTADO_ACTUALIZACION.
platform::Status GuardaDatosActualizacion(platform::db::Db &db, const QString &respuesta,
                                          const QString &versionActual, EstadoActualizacion &estado);

enum class Verificacion { SinServicio, SinTabla, SinActualizacion, Pendiente, Fallo };

// The whole check but the dialog: probe, request, answer, state. `Pendiente` when the dialog
// must be shown (the counter is 0 or more). A failed probe is shown through `sink`.
Verificacion VerificaActualizacion(platform::db::Db &db, const ConfigActualizacion &config,
                                   const QString &versionActual, platform::MessageSink &sink,
                                   EstadoActualizacion &estado);

// "Más tarde": one postponement less in the table.
platform::Status PosponActualizacion(platform::db::Db &db);

// The updater files, fetched into `carpeta` when missing: each is kept only when every answer
// is a 200, its manifest's signature verifies against `clavePublicaPem` and the manifest names
// the file, a version newer than the running one, the file's size and its SHA-256; a file
// already there that no longer verifies is fetched again.
QStringList ArchivosActualizador();
inline constexpr const char *kActualizador = "ZEVUPDATER.exe";

// What the release key signs for each file: lines "archivo=", "version=", "tamano=" (bytes)
// and "sha256=" (hexadecimal), UTF-8.
struct ManifiestoActualizacion {
    QString archivo;
    QString version;
    qint64 tamano = -1;
    QByteArray sha256; // raw bytes
};
platform::Result<ManifiestoActualizacion> LeeManifiesto(const QByteArray &texto);

// Whether `datos` are the file `nombre` of a release newer than `versionActual` as the signed
// manifest says: the signature, then each of the manifest's four values.
platform::Status VerificaManifiesto(const QByteArray &manifiesto, const QByteArray &firma,
                                    const QByteArray &clavePublicaPem, const QString &nombre,
                                    const QByteArray &datos, const QString &versionActual);

// Whether `archivo` verifies with the manifest kept beside it ("<archivo>.manifest" and its
// ".sig"), for a release newer than `versionActual`.
platform::Status VerificaArchivoFirmado(const QString &archivo, const QByteArray &clavePublicaPem,
                                        const QString &versionActual = VersionEnEjecucion());

// Fetches and keeps one file (synchronous; run it off the interface thread). Nothing is written
// unless the file verifies; only the updater is made executable.
platform::Status DescargaArchivo(const ConfigActualizacion &config, const QString &nombre,
                                 const QString &carpeta, const QByteArray &clavePublicaPem,
                                 const QString &versionActual = VersionEnEjecucion());

// The downloads of one start, in the background; `terminada` comes on the object's thread.
class DescargaUpdater : public QObject {
    Q_OBJECT
public:
    DescargaUpdater(ConfigActualizacion config, QString carpeta, QByteArray clavePublicaPem,
                    QObject *parent = nullptr);
    ~DescargaUpdater() override;
    // Starts a transfer for each missing or unverifiable file; returns at once.
    void inicia();
    // Transfers still running.
    int pendientes() const { return m_pendientes; }

signals:
    void terminada(const QString &nombre, bool correcta, const QString &error);

private:
    ConfigActualizacion m_config;
    QString m_carpeta;
    QByteArray m_clave;
    int m_pendientes = 0;
    QList<class QThread *> m_hilos;
};

// The public key shipped with the program.
QByteArray ClavePublicaActualizaciones();
// The folder the updater files are kept in: "Actualizaciones" in the user's data folder.
QString CarpetaActualizaciones();

} // namespace updater
