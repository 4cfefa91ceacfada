#pragma once

#include "platform/Result.h"
#include "platform/db/Db.h"

#include <QString>

#include <optional>

namespace cfdi {

// What the seal reads of a series' CLAFIEL row.
struct LlaveSerie {
    QString archivoLlave;       // ARCHIVO: the encrypted key file
    QString clave;              // CLAVE: the key's password as stored
    QString archivoCertificado; // ARCHIVOCER
    QString serie;              // SERIE as stored: the place the password is sealed for
};

// The series' row; an error when there is none, as the seal cannot go on without it.
platform::Result<LlaveSerie> leeLlaveSerie(platform::db::Db &db, const QString &serie);

// The stored original string of a document: nothing when the document has no DATOSELECTRONICA row,
// an empty text when the row holds none.
platform::Result<std::optional<QString>> leeCadenaOriginal(platform::db::Db &db, const QString &serie,
                                                           int folio);
// One column of a document's DATOSELECTRONICA row, read as above; `columna` is one of ours.
platform::Result<std::optional<QString>> leeDatoElectronico(platform::db::Db &db, const QString &columna,
                                                            const QString &serie, int folio);

platform::Status guardaSello(platform::db::Db &db, const QString &serie, int folio, const QString &sello,
                             const QString &certificado);

} // namespace cfdi
