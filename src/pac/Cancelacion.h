#pragma once

#include "pac/EntornoPac.h"
#include "platform/Result.h"
#include "shell/Guardante.h"

#include <QString>

#include <functional>
#include <optional>

namespace pac {

// The clients the cancellation entries hand their work to. They live in the cancellation
// subsystem, which builds on this one, so the caller supplies them; a client left empty counts as
// one that failed.
struct ClientesCancelacion {
    // Builds and signs the request file of the document; True when it was written.
    std::function<bool(EntornoPac &, const QString &serie, int folio, const QString &tabla)>
        CreaXMLCancelacion;
    std::function<bool(EntornoPac &, const QString &ruta, const QString &serie, int folio,
                       const QString &soapAction, const QString &direccion)>
        CancelaCFDIsAteb;
    std::function<bool(EntornoPac &, const QString &ruta, const QString &serie, int folio,
                       const QString &tabla, const QString &soapAction, const QString &direccion)>
        CancelaDfacture;
    std::function<bool(EntornoPac &, const QString &ruta, const QString &serie, int folio,
                       const QString &tabla, const QString &soapAction, const QString &direccion)>
        CancelaProdigia;
    // Asks the tax authority and stores the status in CODIGOCANCELACION (mode "MASIVO"); `tabla`
    // is the document's header table.
    std::function<bool(EntornoPac &, const QString &serie, int folio, const QString &tabla,
                       const QString &modo)>
        ConsultaEstatusSAT;
    std::function<bool(EntornoPac &, const QString &rfc)> ConsultaPendientesDfacture;
    std::function<bool(EntornoPac &, const QString &rfc, const QString &uuid, const QString &respuesta)>
        AceptacionRechazoDfacture;
    std::function<bool(EntornoPac &, const QString &rfc, const QString &uuid)> ConsultaRelacionadosDfacture;
    // Ateb's receiver side: each call builds and signs its request when it needs one, and sends
    // it once.
    std::function<bool(EntornoPac &, const QString &rfc)> ConsultaPendientesAteb;
    std::function<bool(EntornoPac &, const QString &rfc, const QString &uuid, const QString &respuesta)>
        AceptacionRechazoAteb;
    std::function<bool(EntornoPac &, const QString &rfc, const QString &uuid)> ConsultaRelacionadosAteb;
};

// The one cancellation entry: sends the signed request through the first PAC of the order list
// (no refresh, no failover), then asks the tax authority for the document's status, and marks
// the document cancelled (CANCELADA 1 in its header table) when CODIGOCANCELACION is then "201"
// or "202". True when the document is now marked cancelled. `tabla` must be one of the
// program's document header tables. The mark is `quien`'s (MarcaCancelado): refused, the document
// stays unmarked and the refusal is in `MensajeErrorPAC`.
bool CancelaDocumento(EntornoPac &e, const shell::Guardante &quien, const QString &ruta, const QString &serie,
                      int folio, const QString &tabla, const ClientesCancelacion &clientes);

// The queries on cancellation requests addressed to the issuer, at the issuer's PAC (the first of
// the order list): Ateb's own clients for Ateb, Dfacture's for every other PAC, as only those
// two serve the receiver side. At most four attempts, ending when the PAC answered (HTTP 200)
// or the client succeeded; an Ateb client that sent nothing (its request could not be made,
// EstatusHttpPAC left empty) ends them too.
bool ConsultaPeticionesPendientes(EntornoPac &e, const QString &rfc, const ClientesCancelacion &clientes);
// `respuesta` is the chosen answer, "Aceptacion" or "Rechazo". Only an operator who holds
// "Cancelar Documentos" as the database holds him now answers (shell::CompruebaPermiso): refused
// with its words, nothing is sent nor written.
platform::Result<bool> EnviaAceptacionRechazo(EntornoPac &e, const QString &usuario, const QString &rfc,
                                              const QString &uuid, const QString &respuesta,
                                              const ClientesCancelacion &clientes);
bool ConsultaDocumentosRelacionados(EntornoPac &e, const QString &rfc, const QString &uuid,
                                    const ClientesCancelacion &clientes);

// --- database side ---
platform::Result<std::optional<QString>> LeeCodigoCancelacion(platform::db::Db &db, const QString &serie,
                                                              int folio);
// The header table's name as statements write it, when `tabla` is one of the document header
// tables (any case); a Validation error otherwise.
platform::Result<QString> TablaDocumentoValida(const QString &tabla);
// `tabla` is checked against the header tables before it reaches the statement. In a transaction
// that first checks the operator's right to cancel and that the document was read from this
// database (shell::CompruebaGuardado): refused, nothing is marked.
platform::Result<int> MarcaCancelado(platform::db::Db &db, const shell::Guardante &quien,
                                     const QString &tabla, const QString &serie, int folio);

} // namespace pac
