#pragma once

#include "platform/Result.h"
#include "platform/db/Db.h"

#include <QString>

#include <optional>

namespace cfdi {

// The certificate of a series: the file named by its active APROBACION row first, then the
// series' own CLAFIEL row, whose certificate is kept in the database (only the latter with
// `soloSerie`); nothing when the series has neither row.
struct CertificadoSerie {
    QString archivoAprobacion; // the approval's file; empty for the series' own certificate
    bool deSerie = false;      // the series' own: read it with LeeArchivoCsd
};
platform::Result<std::optional<CertificadoSerie>>
leeArchivoCertificadoSerie(platform::db::Db &db, const QString &serie, bool soloSerie = false);

// The expiry warning settings of VARSIS, with the defaults of a NULL (or missing) row.
struct AvisoCertificado {
    int dias = 0;
    QString mensaje = QStringLiteral("CERTIFICADO POR CADUCAR");
};
platform::Result<AvisoCertificado> leeAvisoCertificado(platform::db::Db &db);

// DATOSELECTRONICA.TIMBRADO of a document; nothing when the document has no row.
platform::Result<std::optional<QString>> leeTimbrado(platform::db::Db &db, const QString &serie, int folio);

} // namespace cfdi
