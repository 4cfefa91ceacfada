#pragma once

#include "platform/MessageSink.h"
#include "platform/Result.h"
#include "platform/db/Db.h"
#include "setup/Usuario.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace platform::settings {
class SecretStore;
}

namespace setup {

// The document kinds a series serves; the capture forms find a series by its branch and this word.
inline const QString kArrendamientos = QStringLiteral("Arrendamientos");
inline const QString kPagos = QStringLiteral("Pagos");

enum class AccionSerie { Agregar = 1, Modificar = 2, Eliminar = 3 };

// ---- Series list --------------------------------------------------------------------------

enum class CriterioSeries { Serie, TipoDocumento };

// SUCURSAL, TIPO_DOCUMENTO, SERIE and RUTA of the series whose name equals the text, or whose
// kind equals the trimmed text, ordered by series (letter case ignored, as the server compared).
// A blank name lists every series, so the list is never empty while there are series.
platform::Result<platform::db::Rows> buscaSeries(platform::db::Db &db, CriterioSeries criterio,
                                                 const QString &texto);
// SERIE of every series, in the database's order.
platform::Result<platform::db::Rows> nombresSeries(platform::db::Db &db);

// Deletes a series from the list. Needs p_eliminar_series or p_todo as the database holds them in
// the transaction that deletes (the list is also reached from the capture forms); refused with the
// permission message and false. Only the CLAFIEL row goes: the key and certificate files and the
// documents stay.
platform::Result<bool> eliminaSerie(platform::db::Db &db, platform::MessageSink &sink,
                                    const SesionUsuario &sesion, const QString &serie);

// ---- Series editor ------------------------------------------------------------------------

// The signing certificate of a series: key and certificate file names (the files themselves are
// kept in the database with the series), the certificate number and the key's password in clear.
struct CsdSerie {
    QString archivoLlave;
    QString archivoCertificado;
    QString certificado;
    QString contrasena;
};

// A stored series as the editor shows it. A NULL column reads as nothing.
struct SerieGuardada {
    QString sucursal;
    QString tipoDocumento;
    QString serie;
    std::optional<QString> archivoLlave;
    std::optional<QString> archivoCertificado;
    std::optional<QString> certificado;
    QString contrasena; // empty when it cannot be read
    std::optional<QString> ruta;
};

// The branch names (SUCURSALES.SUCURSAL, NULL read as ""), in the database's order.
platform::Result<QStringList> leeSucursales(platform::db::Db &db);
// The CSD of the first series the database returns, which a new series starts with; nothing
// when there is no series. A password that cannot be read comes back empty.
platform::Result<std::optional<CsdSerie>> leeCsdPrimeraSerie(platform::db::Db &db,
                                                             const platform::settings::SecretStore *secretos);
// The series by its trimmed name (letter case ignored); nothing when there is none.
platform::Result<std::optional<SerieGuardada>> leeSerie(platform::db::Db &db, const QString &serie,
                                                        const platform::settings::SecretStore *secretos);

// The key password of a series, wherever it is kept: CLAFIEL.CLAVE sealed by the secret store,
// or Base64 as earlier editions wrote it (such rows keep working). Fails when the series has no
// row, or its sealed password does not open with `secretos` (or there is no store).
platform::Result<QString>
ClaveLlaveSerie(platform::db::Db &db, const platform::settings::SecretStore *secretos, const QString &serie);
// One stored CLAVE value of the series' row (SERIE as stored) read the same way.
platform::Result<QString> contrasenaDeClave(platform::db::Db &db, const QString &clave, const QString &serie,
                                            const platform::settings::SecretStore *secretos);

// RFC and CONTRIBUYENTE of the issuer's first row; both empty when there is none.
struct EmisorCertificado {
    QString rfc;
    QString contribuyente;
};
platform::Result<EmisorCertificado> leeEmisorCertificado(platform::db::Db &db);

// The tax authority's certificate number of a certificate file: its serial number's hexadecimal
// digits read two by two as character codes, trimmed ("3330..." gives "30..."). Empty when the
// file is not a readable certificate.
QString NumeroCertificado(const QString &ruta);
QString NumeroCertificadoDatos(const QByteArray &certificado);

// What the editor hands over to store a series. Names are what the boxes show; the paths are
// the files chosen in this opening (empty when none was chosen: the files are then the ones the
// database keeps under those names).
struct EntradaSerie {
    QString sucursal;
    QString tipoDocumento;
    QString serie;
    QString ruta;
    QString archivoLlave;
    QString archivoCertificado;
    QString certificado;
    QString contrasena;
    QString rutaLlave;
    QString rutaCertificado;
};

struct OpcionesSerie {
    // Where a series registered earlier kept its files (names without a folder); the program's
    // folder when empty.
    QString carpeta;
    // Seals the key password; without one no password can be stored.
    const platform::settings::SecretStore *secretos = nullptr;
};

// True when the series name can become part of a file name: no folder separator, no control
// character and not "." or "..". Its documents are written to files named after it.
bool nombreSerieValido(const QString &serie);
// True when a file name has no folder part.
bool nombreArchivoValido(const QString &nombre);

// Stores the series once the editor's required fields have passed: the flag of the action
// (p_agregar_series, p_modificar_series, p_eliminar_series, or p_todo), a usable series name,
// key and certificate checked against each other before anything is written, a new series' name
// not yet taken. The key (still encrypted) and the certificate are the files chosen in this
// opening or, when none was chosen, those a stored series keeps under the names shown; they are
// stored in the database with the series, never copied into a folder, so every workstation
// seals with them. Then, in one transaction: the insert; the update of the series and of every
// series' CSD (one CSD serves every series); or the delete. The certificate number stored is the
// certificate's own. A refusal shows its message and gives false; nothing has been written then.
platform::Result<bool> guardaSerie(platform::db::Db &db, platform::MessageSink &sink,
                                   const SesionUsuario &sesion, AccionSerie accion,
                                   const EntradaSerie &entrada, const OpcionesSerie &opciones);

} // namespace setup
