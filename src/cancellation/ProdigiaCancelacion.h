#pragma once

#include "cfdi/Sello.h"
#include "pac/EntornoPac.h"
#include "pac/Prodigia.h"

#include <QString>

namespace cancellation {

// Asks Prodigia to cancel one stamped document (tim:cancelar, or tim:cancelarConOpciones in the
// test environment) with the request the operator recorded in CANCELACION, the series' issuer
// certificate and key (CLAFIEL, files found through `opciones`) and the key's password. The
// request goes to `direccion`, which must be https because it carries the key.
//
// An accepted request stores the PAC's code ("201" kept as "211", cancellation under way) and
// the acknowledgement in DATOSELECTRONICA and CANCELACION and writes the acknowledgement, laid
// out, to "CancelXMLAcuse" + serie + folio + ".xml" in the request file's folder. A refusal or a
// failed exchange stores its code (or "No se pudo cancelar") only over a request that was not
// accepted before. Whatever the PAC answered, the request file `ruta` is deleted. True when the
// PAC accepted the request. Certificate material or a database that cannot be read ends it with
// False, nothing sent and the reason in `MensajeErrorPAC`.
bool CancelaProdigia(pac::EntornoPac &e, const pac::ConfiguracionProdigia &c,
                     const cfdi::OpcionesSello &opciones, const QString &ruta, const QString &serie,
                     int folio, const QString &direccion);

} // namespace cancellation
