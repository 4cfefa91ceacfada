#pragma once

#include "pac/EntornoPac.h"
#include "platform/Result.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace pac {

// The issuer's account at the PAC Ateb (VARSIS.USUARIOPAC and PASSWORDPAC); a Null column is
// an absent value, an empty text passes as it is.
struct CuentaAteb {
    std::optional<QString> usuario;
    std::optional<QString> password; // as stored: sealed by the secret store, or clear
};

// The account's password in clear: sealed by the secret store, or as earlier editions kept it;
// nullopt when a sealed password does not open.
std::optional<QString> PasswordClaroAteb(const EntornoPac &e, const QString &guardado);

// Stamps the pre-stamp file at Ateb (GeneraTimbre), posting to `s.direccion` with `s.soapAction`,
// stores the answer's header in DATOS_RESPONSE and the stamp, its values and its QR image in
// DATOSELECTRONICA. A refusal that says the document was stamped already fetches the existing
// stamp from the receipts service. True when the stamp and its image are stored; the outcome is
// left in `e.estado`.
bool TimbraAteb(EntornoPac &e, const SolicitudTimbrado &s);

// The file's bytes with every line break (CR LF or a lone CR) taken out, as the PAC receives them.
platform::Result<QByteArray> LeeArchivoSinSaltos(const QString &ruta);

// The envelope of GeneraTimbre or GeneraTimbreRec: AuthenticationHeader with UserName and
// Password, the operation with cfdiBytes, all in the Ateb stamping namespace.
QByteArray SolicitudAteb(const QString &operacion, const QString &espacio, const QString &usuario,
                         const QString &password, const QString &cfdiBytes);

bool EnviaSolicitudTimbradoAteb(EntornoPac &e, const QByteArray &sobre, const SolicitudTimbrado &s);
bool LeeRespuestaTimbradoAteb(EntornoPac &e, const QByteArray &respuesta, const SolicitudTimbrado &s);
// The header cut out of the answer by the attributes' markers, into the document's DATOS_RESPONSE.
platform::Status GuardaEncabezadoRespuestaAteb(platform::db::Db &db, const QString &encabezado,
                                               const QString &serie, int folio);
bool GuardaTimbreAteb(EntornoPac &e, const QString &timbre, const SolicitudTimbrado &s);

// "Problema: " (or another opening) CR LF "Documento: " series and folio, then each
// Descripcion of the refusal on a line of its own.
QString TextoRechazo(const QString &inicio, const QString &serie, int folio, const QString &rechazo);

// The existing stamp of a document Ateb stamped already (GeneraTimbreRec at the receipts
// service): the result text received, "Error" when the exchange failed, "False" when there is
// no account to ask with.
QString ArmaSolicitudTimbreRec(EntornoPac &e, const QString &ruta, const QString &serie, int folio);
// Posts the envelope to the receipts service (no wait window; EstatusHttpPAC is left alone).
bool EnviaSolicitudTimbreRec(EntornoPac &e, const QByteArray &sobre, const QString &soapAction,
                             QString &resultado);
// The text of GeneraTimbreRecResult, or the raw text between its tags when it has none.
bool LeeRespuestaTimbreRec(EntornoPac &e, const QByteArray &respuesta, QString &resultado);

// --- database side ---
platform::Result<std::optional<CuentaAteb>> LeeCuentaAteb(platform::db::Db &db);

} // namespace pac
