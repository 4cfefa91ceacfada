#pragma once

#include "pac/MaterialSello.h"
#include "platform/Result.h"
#include "platform/db/Db.h"
#include "platform/text/Decimal.h"

#include <QString>

#include <optional>

namespace cancellation {

// What the PAC cancellation clients share: the cancellation request the operator recorded, the
// place of the acknowledgement files and the storing of the PAC's answer. The issuer's
// certificate material is pac/MaterialSello.h.

// The document's CANCELACION row; without a row every text is empty and the total 0.
struct DatosCancelacion {
    QString uuid;
    QString rfcReceptor;
    QString uuidSustituye;
    QString motivo;
    platform::Decimal total;
};

// A document's request without a UUID or a motive cannot be sent: the authority requires both.
inline const QString kSinSolicitudCancelacion =
    QStringLiteral("El documento no tiene una solicitud de cancelación con Folio Fiscal y Motivo");

// The motive, trimmed, and the substituting UUID that goes with it: only motive "01" has one.
QString MotivoCancelacion(const DatosCancelacion &d);
QString FolioSustitucion(const DatosCancelacion &d);

// The fields of the cancellation request joined by "|": UUID, receiver's RFC, issuer's RFC, the
// total with two decimals, the motive and, for motive "01", the substituting UUID.
QString ArmaArregloUUID(const DatosCancelacion &d, const QString &rfcEmisor);

// The folder of a document's acknowledgement file: the series' CLAFIEL.RUTA, or the folder of
// the request file when the series has none; with its trailing separator.
platform::Result<QString> CarpetaAcuse(platform::db::Db &db, const QString &serie,
                                       const QString &rutaSolicitud);

// Writes an acknowledgement file, replacing one of that name atomically.
platform::Status GuardaArchivoAcuse(const QString &ruta, const QByteArray &contenido);

// --- database side ---
platform::Result<DatosCancelacion> TraeDatosCancelacion(platform::db::Db &db, const QString &serie,
                                                        int folio);
// VARSIS.RFC of the first row; "" without one.
platform::Result<QString> TraeRFCEmisor(platform::db::Db &db);
platform::Result<std::optional<QString>> LeeRutaSerie(platform::db::Db &db, const QString &serie);

// An answer of the PAC: the code and the acknowledgement in the document's DATOSELECTRONICA row
// and, with `tablaCancelacion`, in its CANCELACION rows.
platform::Status GuardaCancelacionPac(platform::db::Db &db, const QString &serie, int folio,
                                      const QString &codigo, const QString &acuse, bool tablaCancelacion);
// Only the code (an answer that brings no acknowledgement keeps the stored one).
platform::Status GuardaCodigoCancelacion(platform::db::Db &db, const QString &serie, int folio,
                                         const QString &codigo);
// A failed or refused request: the code is written, and the acknowledgement emptied, only where
// no acknowledgement is kept and the stored code is not one of an accepted or running request
// (201, 202, 211, 214), so that a failure never replaces what the PAC accepted earlier.
platform::Status GuardaFallaCancelacion(platform::db::Db &db, const QString &serie, int folio,
                                        const QString &codigo, bool tablaCancelacion);

} // namespace cancellation
