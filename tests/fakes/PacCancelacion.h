#pragma once

// Answers of the cancellation and receiver-side services of Dfacture and Prodigia, in the shapes
// their clients read, for loopback doubles.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace fakes {

// Dfacture: s:Envelope/s:Body/<op>Response/<op>Result with the a: children given, in order.
QByteArray RespuestaOperacionDfacture(const QString &operacion, const QList<QPair<QString, QString>> &hijos);

// CancelarCFDI with a:codigo and a:mensaje.
QByteArray RespuestaCancelarDfacture(const QString &codigo, const QString &mensaje = {});
// The service's refusal of a CancelarCFDI request that lacks what the tax authority requires: no
// motive (code 310), or motive 01 without the substituting UUID (code 311); nothing when the
// request carries them.
std::optional<QByteArray> RevisaCancelarDfacture(const QByteArray &solicitud);
// ConsultarPendientesCFDI with a:codigo, a:mensaje and one a:uuids (in a:uuids list) per UUID.
QByteArray RespuestaPendientesDfacture(const QString &codigo, const QString &mensaje = {},
                                       const QStringList &uuids = {});
// AceptacionRechazoCFDI with a:codigo, a:mensaje and one a:ListaResultado per (code, UUID).
QByteArray RespuestaAceptacionRechazoDfacture(const QString &codigo, const QString &mensaje = {},
                                              const QList<QPair<QString, QString>> &lista = {});
// ConsultarRelacionadosCFDI with a:codigo and the children and parents as (UUID, issuer RFC)
// pairs, written as the service writes them (an empty list as <a:UuidHijo/> / <a:UuidPadre/>).
QByteArray RespuestaRelacionadosDfacture(const QString &codigo,
                                         const QList<QPair<QString, QString>> &hijos = {},
                                         const QList<QPair<QString, QString>> &padres = {});
// ConsultarEstatusCFDI.
QByteArray RespuestaEstatusDfacture(const QString &codigo, const QString &mensaje, const QString &estado,
                                    const QString &esCancelable, const QString &estatusCancelacion);

// Prodigia servicioCancel: statusOk, and for "true" the document's code, message and the
// acknowledgement in Base64; otherwise the error's codigo and mensaje.
QString ServicioCancelProdigia(const QString &statusOk, const QString &codigo, const QString &mensaje,
                               const QByteArray &acuseBase64 = {});

// Ateb's cancellation service: soap:Envelope/soap:Body/<op>Response/<op>Result with CodigoError,
// Mensaje and the acknowledgement as XmlAcuseSAT text.
QByteArray RespuestaReceptorAteb(const QString &operacion, const QString &codigoError, const QString &mensaje,
                                 const QByteArray &acuse);
// The tax authority's acknowledgement of a related-documents query: "Clave: " + clave in
// Resultado and the children and parents as (UUID, issuer RFC) pairs, each block written only
// when it has an entry.
QByteArray AcuseRelacionadosAteb(const QString &clave, const QList<QPair<QString, QString>> &hijos = {},
                                 const QList<QPair<QString, QString>> &padres = {});
// The acknowledgement of a pending-requests query with CodEstatus and one UUID element per UUID.
QByteArray AcusePendientesAteb(const QString &codEstatus, const QStringList &uuids = {});

// An acknowledgement as the tax authority writes it, holding `uuid` and a single quote.
QByteArray AcuseCancelacionFalso(const QString &uuid);

} // namespace fakes
