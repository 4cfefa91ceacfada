#pragma once

#include "cfdi/Sello.h"
#include "pac/Cancelacion.h"
#include "pac/EntornoPac.h"

#include <QByteArray>
#include <QString>

namespace cancellation {

// The cancellation and receiver-side clients of Dfacture. Every request carries the configured
// reseller account; those that carry the issuer's key and its password go only to https
// addresses. Certificate material comes from the active APROBACION row or, without one, from
// the series' CLAFIEL row (files found through `opciones`).

// CancelarCFDI of one document to `direccion` with `soapAction` (the PAC's cancellation row of
// PACS), carrying the motive of its CANCELACION row and, for motive 01, the substituting UUID
// (a document without a motive is not sent), resent while no answer can be read, up to the
// configured count. The answer's code is
// stored in DATOSELECTRONICA as the code table of the cancellation says: 201 and 202 bring the
// acknowledgement (asked with AcuseCancelacion), stored and written to "CancelXMLAcuse" + serie +
// folio + ".xml" in the series' folder; 211 and 214 only change the code; a refusal or an
// unknown code is stored only over a request that was not accepted before. An answer that
// cannot be read stores nothing. Each outcome is told to the operator. True once an answer was
// handled; the request file `ruta` is then deleted.
bool CancelaDfacture(pac::EntornoPac &e, const cfdi::OpcionesSello &opciones, const QString &ruta,
                     const QString &serie, int folio, const QString &tabla, const QString &soapAction,
                     const QString &direccion);

// The request kinds the sender hands to their readers.
inline const QString kCancelacionDfacture = QStringLiteral("CANCELACION");
inline const QString kPendientesDfacture = QStringLiteral("PENDIENTES");
inline const QString kEstatusDfacture = QStringLiteral("CONSULTARESTATUS");
inline const QString kAceptacionRechazoDfacture = QStringLiteral("ACEPTACIONORECHAZO");

// Sends one request and hands the answer, whatever its HTTP status, to the reader of `tipo`.
// False when no answer came or the reader could not read it.
bool EnviaSolicitudDfacture(pac::EntornoPac &e, const QByteArray &sobre, const QString &soapAction,
                            const QString &serie, int folio, const QString &tipo, const QString &rfc,
                            const QString &comprobante, const QString &modo, const QString &palabra,
                            const QString &direccion, bool llevaLlave);

// Readers of the answers. Each returns False, with "Sin conexión a internet" in
// `MensajeErrorPAC`, when the answer is not well-formed XML, and stores nothing then.
bool AnalizaRespuestaCancelarCFDIDfacture(pac::EntornoPac &e, const QByteArray &respuesta,
                                          const QString &serie, int folio);
bool LeeRespuestaCancelarCFDIDfacture(pac::EntornoPac &e, const QString &acuse, const QString &serie,
                                      int folio, const QString &codigo, const QString &mensaje);
// 1100: a PPENDIENTES row per non-empty a:uuids; 1101: nothing pending; others: the PAC's text.
bool LeeRespuestaPendientesDfacture(pac::EntornoPac &e, const QByteArray &respuesta);
// 1000: an ARECHAZO row per answered UUID, which leaves PPENDIENTES; other codes are told.
bool LeeRespuestaAceptacionRechazoDfacture(pac::EntornoPac &e, const QByteArray &respuesta,
                                           const QString &palabra);
// 2000: CRELACIONADO replaced by the children and parents of the answer; 2001, 2002 and 1101
// leave the reason in `MensajeErrorPAC` and are told; False for every code but 2000.
bool LeeRespuestaRelacionadosDfacture(pac::EntornoPac &e, const QByteArray &respuesta, const QString &rfc,
                                      const QString &uuid);
// ConsultarEstatusCFDI: code 100 with a:estado "Cancelado" on a document whose code is 211 or 214
// files its acknowledgement and sets 201; "Vigente" not in process on a 211 clears the code. In
// mode "PASIVA" the outcome is told.
bool LeeRespuestaEstatusDfacture(pac::EntornoPac &e, const QByteArray &respuesta, const QString &comprobante,
                                 const QString &serie, int folio, const QString &modo);

// ConsultarPendientesCFDI for the receiver `rfc`; False when rfc is empty (nothing sent) or no
// answer could be read after the resends.
bool ConsultaPendientesDfacture(pac::EntornoPac &e, const QString &rfc);
// AceptacionRechazoCFDI of one UUID; `palabra` is "Aceptacion" or "Rechazo" in any letter case.
bool RespondeCancelacionDfacture(pac::EntornoPac &e, const cfdi::OpcionesSello &opciones, const QString &rfc,
                                 const QString &uuid, const QString &palabra);
// ConsultarRelacionadosCFDI, sent once (the dispatcher repeats it); sets `EstatusHttpPAC`.
bool ConsultaRelacionadosDfacture(pac::EntornoPac &e, const cfdi::OpcionesSello &opciones, const QString &rfc,
                                  const QString &uuid);

// The program's cancellation clients of Dfacture and Prodigia for the cancellation entries.
pac::ClientesCancelacion ClientesCancelacionPac(const cfdi::OpcionesSello &opciones);

// --- database side ---
struct DocumentoCancelacion {
    QString rfcReceptor;
    QString total; // plain decimal text, no trailing zeros
};
// RFC and TOTAL of the document's header row (`tabla` checked against the header tables);
// empty texts without a row.
platform::Result<DocumentoCancelacion> LeeDocumentoCancelacion(platform::db::Db &db, const QString &tabla,
                                                               const QString &serie, int folio);
platform::Status GuardaPendienteDfacture(platform::db::Db &db, const QString &uuid, const QDateTime &fecha);
platform::Status GuardaRespuestaDfacture(platform::db::Db &db, const QString &uuid, const QString &codigo,
                                         const QString &estado, const QDateTime &fecha);
struct Relacionado {
    QString uuid;
    QString rfcEmisor;
    QString tipo; // "HIJO" or "PADRE"
};
platform::Status ReemplazaRelacionadosDfacture(platform::db::Db &db, int codigo, const QString &uuid,
                                               const QList<Relacionado> &relacionados,
                                               const QDateTime &fecha);

} // namespace cancellation
