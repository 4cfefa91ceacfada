#pragma once

#include "platform/Result.h"
#include "platform/db/Db.h"

#include <QString>

#include <optional>

namespace shell {

// The certificate file name of a series: the active APROBACION row first, then the series' own
// CLAFIEL.ARCHIVOCER (only the latter with `soloSerie`); nothing when the series has neither row.
platform::Result<std::optional<QString>>
leeArchivoCertificadoSerie(platform::db::Db &db, const QString &serie, bool soloSerie = false);

// The expiry warning settings of VARSIS, with the defaults of a NULL (or missing) row.
struct AvisoCertificado {
    int dias = 0;
    QString mensaje = QStringLiteral("CERTIFICADO POR CADUCAR");
};
platform::Result<AvisoCertificado> leeAvisoCertificado(platform::db::Db &db);

// DATOSELECTRONICA.TIMBRADO of a document; nothing when the document has no row.
platform::Result<std::optional<QString>> leeTimbrado(platform::db::Db &db, const QString &serie, int folio);

} // namespace shell
