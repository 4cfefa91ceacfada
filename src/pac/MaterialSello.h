#pragma once

#include "cfdi/Sello.h"
#include "platform/Result.h"
#include "platform/db/Db.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace pac {

// The issuer's certificate, key and key password that the requests to a PAC carry (cancellation,
// the receiver's answers, the signed agreement), found where the tables name them.

// The certificate and key files and the key password as a table keeps them (file names in the
// program's folder, the password sealed or in Base64).
struct ArchivosSello {
    QString certificado;
    QString llave;
    QString clave;
    // The series whose certificate and key are kept in the database (its CLAFIEL row); empty for
    // an approval's files, read from where they are named.
    QString serie;
};

// The files read whole and the password in clear, for a request.
struct MaterialSello {
    QByteArray certificado;
    QByteArray llave;
    QString password;
};

// Reads both files, a series' from the database (shell/ArchivosCsd.h), an approval's from where
// they are named (a missing, unreadable or empty file is an error naming it), and opens the
// password with the seal's rule.
platform::Result<MaterialSello> CargaMaterialSello(platform::db::Db &db, const ArchivosSello &a,
                                                   const cfdi::OpcionesSello &opciones);

// --- database side ---
// CLAFIEL of the series.
platform::Result<std::optional<ArchivosSello>> LeeArchivosSerie(platform::db::Db &db, const QString &serie);
// The series' active APROBACION row or, as no form of this edition writes that table, its CLAFIEL
// row.
platform::Result<std::optional<ArchivosSello>> LeeArchivosAprobacionSerie(platform::db::Db &db,
                                                                          const QString &serie);
// The same for the issuer: the active APROBACION row of a branch's invoice series, else the
// CLAFIEL row of the first branch invoice series that has one.
platform::Result<std::optional<ArchivosSello>> LeeArchivosEmisor(platform::db::Db &db);

} // namespace pac
