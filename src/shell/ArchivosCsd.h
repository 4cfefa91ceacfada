#pragma once

#include "platform/Result.h"
#include "platform/db/Db.h"

#include <QByteArray>
#include <QString>

namespace platform::settings {
class SecretStore;
}

namespace shell {

// The certificate (.cer) and the still-encrypted private key (.key) of a series are kept in the
// database with it (CLAFIEL.DATOSCER and DATOSLLAVE), so every workstation of a shared database
// seals with them and none needs them in its program folder. ARCHIVOCER and ARCHIVO keep the
// names the files were chosen with, which the editor shows.
enum class ArchivoCsd { Llave, Certificado };

// The bytes of a series' certificate or key. A series registered before they were kept in the
// database (a file name only) has its file looked up as before (a bare name in `carpeta`, the
// program's folder when empty) and, once found, stored with every series that names the same
// file, so the next reader on any workstation finds it in the database. A file found nowhere, or
// a series without a file, is an Error whose message names the file and says what to do.
platform::Result<QByteArray> LeeArchivoCsd(platform::db::Db &db, const QString &serie, ArchivoCsd cual,
                                           const QString &carpeta = {});

// The folder of this workstation where CSD files are written for the readers that must hand on
// a path: "csd" in the data folder that holds the workstation's key file (`secretos`), or in the
// user's data folder without one.
QString CarpetaCsdEstacion(const platform::settings::SecretStore *secretos);

// The series' file written into `carpetaEstacion` (created readable by the user only, 0700; the
// file 0600) and its path; written again only when its bytes changed. Fails as LeeArchivoCsd
// does, or when the file cannot be written (the Error names it).
platform::Result<QString> EscribeArchivoCsd(platform::db::Db &db, const QString &serie, ArchivoCsd cual,
                                            const QString &carpeta, const QString &carpetaEstacion);

} // namespace shell
