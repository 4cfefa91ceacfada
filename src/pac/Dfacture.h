#pragma once

#include "pac/EntornoPac.h"
#include "platform/Result.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace platform::net {
class SoapAnswer;
}

namespace pac {

// Stamps the pre-stamp file at Dfacture (TimbrarCFDI33) under the configured reseller account,
// posting to `s.direccion` (the configured service when it is empty) with `s.soapAction`. Code 100
// brings the stamp's values, 506 the document stamped earlier; either is stored with its QR
// image. True when the stamp and its image are stored; the outcome is left in `e.estado`.
bool TimbraDfacture(EntornoPac &e, const SolicitudTimbrado &s);

// An envelope of the service: s:Envelope/s:Body/<operation> in the service's namespace, with
// the given children in order.
QByteArray SolicitudDfacture(const QString &operacion, const QString &espacio,
                             const QList<QPair<QString, QString>> &campos);

bool EnviaSolicitudTimbradoDfacture(EntornoPac &e, const QByteArray &sobre, const SolicitudTimbrado &s);
bool LeeRespuestaTimbradoDfacture(EntornoPac &e, const QByteArray &respuesta, const SolicitudTimbrado &s);
bool GuardaTimbreDfacture(EntornoPac &e, const platform::net::SoapAnswer &respuesta,
                          const SolicitudTimbrado &s, const QString &codigo);

// The tax authority's acknowledgement of the document's cancellation (AcuseCancelacion with the
// document's UUID), as XML text: the decoded bytes without a byte-order mark and without
// anything before the first "<". A failed exchange is repeated up to the configured count.
// False when the document has no electronic record or no exchange succeeded; `acuse` is then
// left as it came.
bool ArmaSolicitudAcuseCancelacionDfacture(EntornoPac &e, const QString &serie, int folio, QString &acuse);
bool EnviaSolicitudAcuseCancelacionDfacture(EntornoPac &e, const QByteArray &sobre, const QString &soapAction,
                                            QString &acuse);
// Always true: an answer without the acknowledgement leaves `acuse` as it came.
bool LeeRespuestaAcuseCancelacionDfacture(const QByteArray &respuesta, QString &acuse);

// --- database side ---
platform::Result<std::optional<QString>> LeeUUIDDocumento(platform::db::Db &db, const QString &serie,
                                                          int folio);

} // namespace pac
