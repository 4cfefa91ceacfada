#pragma once

#include "cfdi/Sello.h"
#include "pac/EntornoPac.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

namespace cancellation {

// The requests the issuer signs as the receiver of other issuers' documents, before signing.
// `PeticionConsultaRelacionados` asks for the relatives of one UUID; it has no content.
QByteArray ArmaPeticionConsultaRelacionados(const QString &rfcPac, const QString &rfcReceptor,
                                            const QString &uuid);
// `SolicitudAceptacionRechazo` answers ("Aceptacion" or "Rechazo") the cancellation request of
// one UUID, dated with the request's date.
QByteArray ArmaSolicitudAceptacionRechazo(const QDateTime &fecha, const QString &rfcPac,
                                          const QString &rfcReceptor, const QString &uuid,
                                          const QString &respuesta);

// The files the signed requests are written to in the issuer's folder.
QString NombreConsultaRelacionados(const QString &uuid);
QString NombreAceptacionRechazo(const QString &uuid);

// Build, sign with the certificate and key of the issuer's first branch invoice series and write
// the request into that series' folder, replacing an earlier one; the file's path, or nothing
// with the reason shown and left in `MensajeErrorPAC`. The UUID must have the tax authority's
// form, as it becomes part of the file's name. The answer's date is that of the pending request
// of the UUID, or `ahora` when none is kept.
std::optional<QString> CreaXMLConsultaRelacionados(pac::EntornoPac &e, const cfdi::OpcionesSello &opciones,
                                                   const QString &uuid);
std::optional<QString> CreaXMLAceptacionRechazo(pac::EntornoPac &e, const cfdi::OpcionesSello &opciones,
                                                const QString &uuid, const QString &respuesta,
                                                const QDateTime &ahora = QDateTime::currentDateTime());

} // namespace cancellation
