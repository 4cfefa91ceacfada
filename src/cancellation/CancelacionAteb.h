#pragma once

#include "pac/EntornoPac.h"

#include <QByteArray>
#include <QString>

namespace cancellation {

// The namespace of Ateb's cancellation service: the host of its stamping namespace with the
// path "/cancelaservices".
QString EspacioCancelacionAteb(const QString &espacioTimbrado);

// An envelope of the cancellation service: AuthenticationHeader with the account, the operation
// with its one field.
QByteArray SobreCancelacionAteb(const QString &espacio, const QString &usuario, const QString &password,
                                const QString &operacion, const QString &campo, const QString &valor);
// The CancelaCFDIs envelope: xmlBytes with the request.
QByteArray SobreCancelaCFDIs(const QString &espacio, const QString &usuario, const QString &password,
                             const QString &xmlBytes);

// Sends the signed request file `ruta` to Ateb's cancellation service (CancelaCFDIs) with the
// issuer's account and stores the tax authority's answer on the document: EstatusUUID 201 is kept
// as "211" (cancellation in process) and 202 as "202", both with the acknowledgement, which is
// also written to "CancelXMLAcuse" + serie + folio + ".xml" in the series' folder; 203 and 205
// are stored as the code only; an error code of the PAC is shown and stored. A refusal or a
// failed exchange never replaces an acknowledgement or an accepted code stored earlier. True
// once an answer was processed (the request file is then deleted); False when there is no
// account or no answer came after the attempts, with the reason in `MensajeErrorPAC`.
bool CancelaCFDIsAteb(pac::EntornoPac &e, const QString &ruta, const QString &serie, int folio,
                      const QString &soapAction, const QString &direccion);

} // namespace cancellation
