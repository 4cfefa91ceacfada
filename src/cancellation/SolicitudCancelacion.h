#pragma once

#include "cancellation/CancelacionPac.h"
#include "cfdi/Sello.h"
#include "pac/EntornoPac.h"
#include "platform/Result.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

namespace cancellation {

// The namespace of the tax authority's cancellation schemas.
inline const QString kEspacioCancelacion = QStringLiteral("http://cancelacfd.sat.gob.mx");

// One document of a cancellation request: its UUID, the motive ("01" to "04") and, for motive
// "01", the UUID of the document that replaces it.
struct FolioCancelacion {
    QString uuid;
    QString motivo;
    QString folioSustitucion;
};

// The request before signing: `Cancelacion` with the issuer's RFC and the time of the request,
// one `Folio` per document carrying its motive and, when there is one, its substitute.
QByteArray ArmaSolicitudCancelacion(const QDateTime &fecha, const QString &rfcEmisor,
                                    const QList<FolioCancelacion> &folios);

// The request signed with the series' certificate and key (enveloped XML signature).
platform::Result<QByteArray> FirmaSolicitudCancelacion(const QByteArray &solicitud,
                                                       const pac::MaterialSello &material);

// The file the signed request of a document is written to in its series' folder.
QString NombreSolicitud(const QString &serie, int folio);

// Builds and signs the cancellation request of a document from its CANCELACION row (UUID,
// motive, substitute), the issuer's RFC and the series' CLAFIEL certificate, key and password,
// dated now, and writes it to the series' folder as "CancelXML" + serie + folio + ".xml",
// replacing an earlier one. True when the file was written; otherwise the reason is shown and
// left in `MensajeErrorPAC`, and nothing is written.
bool CreaXMLCancelacion(pac::EntornoPac &e, const cfdi::OpcionesSello &opciones, const QString &serie,
                        int folio, const QDateTime &ahora = QDateTime::currentDateTime());

} // namespace cancellation
