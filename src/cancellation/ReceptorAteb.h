#pragma once

#include "pac/EntornoPac.h"

#include <QByteArray>
#include <QString>

namespace cancellation {

// Ateb's receiver-side operations on its cancellation service, each posted once with the
// issuer's account (VARSIS) to the configured address (or Ateb's cancellation address in PACS).
// `EstatusHttpPAC` holds the HTTP status (or the transport's error number) and `MensajeErrorPAC`
// the reason of a failure. An answer that is not the operation's changes nothing.

// ConsultaRelacionados with the signed request file `ruta` (deleted once posted): result 2000
// replaces CRELACIONADO with the children and parents of `uuid`; 2001, 2002 and 1101 are told.
// The tax authority's acknowledgement is written to "RelAcuse" + uuid + ".xml" beside the
// request. True on 2000.
bool ConsultaRelacionadosAteb(pac::EntornoPac &e, const QString &ruta, const QString &uuid);
// AceptacionRechazo with the signed request file `ruta`: the decision ("Aceptacion" or
// "Rechazo") is recorded in ARECHAZO with code 1000 and the UUID leaves PPENDIENTES; the
// acknowledgement goes to "ARecAcuse" + uuid + ".xml". True when recorded.
bool AceptacionRechazoAteb(pac::EntornoPac &e, const QString &ruta, const QString &uuid,
                           const QString &decision);
// PeticionesPendientes of the receiver `rfc`: CodEstatus 1100 replaces PPENDIENTES with the
// listed UUIDs and writes "PPendAcusePP0.xml" in the issuer's folder. True on 1100.
bool PeticionesPendientesAteb(pac::EntornoPac &e, const QString &rfc);

// The readers of the answers, for the clients above; `carpeta` is where the acknowledgement file
// goes (with or without its trailing separator).
bool LeeRespuestaRelacionadosAteb(pac::EntornoPac &e, const QByteArray &respuesta, const QString &uuid,
                                  const QString &carpeta);
bool LeeRespuestaAceptacionRechazoAteb(pac::EntornoPac &e, const QByteArray &respuesta, const QString &uuid,
                                       const QString &decision, const QString &carpeta);
bool LeeRespuestaPendientesAteb(pac::EntornoPac &e, const QByteArray &respuesta, const QString &carpeta);

} // namespace cancellation
