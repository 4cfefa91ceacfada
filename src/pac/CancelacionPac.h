#pragma once

#include "cfdi/Sello.h"
#include "platform/Result.h"
#include "platform/db/Db.h"
#include "platform/text/Decimal.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace pac {

// What the PAC cancellation clients share: the cancellation request the operator recorded, the
// issuer's certificate material and the storing of the PAC's answer.

// The document's CANCELACION row; without a row every text is empty and the total 0.
struct DatosCancelacion {
    QString uuid;
    QString rfcReceptor;
    QString uuidSustituye;
    QString motivo;
    platform::Decimal total;
};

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

// A document's request without a UUID or a motive cannot be sent: the authority requires both.
inline const QString kSinSolicitudCancelacion =
    QStringLiteral("El documento no tiene una solicitud de cancelación con Folio Fiscal y Motivo");

// The motive, trimmed, and the substituting UUID that goes with it: only motive "01" has one.
QString MotivoCancelacion(const DatosCancelacion &d);
QString FolioSustitucion(const DatosCancelacion &d);

// The fields of the cancellation request joined by "|": UUID, receiver's RFC, issuer's RFC, the
// total with two decimals, the motive and, for motive "01", the substituting UUID.
QString ArmaArregloUUID(const DatosCancelacion &d, const QString &rfcEmisor);

// Reads both files, a series' from the database (shell/ArchivosCsd.h), an approval's from where
// they are named (a missing, unreadable or empty file is an error naming it), and opens the
// password with the seal's rule.
platform::Result<MaterialSello> CargaMaterialSello(platform::db::Db &db, const ArchivosSello &a,
                                                   const cfdi::OpcionesSello &opciones);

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
// CLAFIEL of the series.
platform::Result<std::optional<ArchivosSello>> LeeArchivosSerie(platform::db::Db &db, const QString &serie);
// The series' active APROBACION row or, as no form of this edition writes that table, its CLAFIEL
// row.
platform::Result<std::optional<ArchivosSello>> LeeArchivosAprobacionSerie(platform::db::Db &db,
                                                                          const QString &serie);
// The same for the issuer: the active APROBACION row of a branch's invoice series, else the
// CLAFIEL row of the first branch invoice series that has one.
platform::Result<std::optional<ArchivosSello>> LeeArchivosEmisor(platform::db::Db &db);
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

} // namespace pac
