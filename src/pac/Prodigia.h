#pragma once

#include "pac/EntornoPac.h"
#include "platform/Result.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace platform::settings {
class Settings;
class SecretStore;
} // namespace platform::settings

namespace pac {

// The environment the Prodigia client is built for; it selects the account and the operations.
inline const QString kProduccionProdigia = QStringLiteral("PRODUCTION");
inline const QString kPruebaProdigia = QStringLiteral("TEST");
inline const QString AmbienteProdigia = kProduccionProdigia;

// The maker's account at Prodigia and the service's namespaces. The account values are settings
// whose defaults are the maker's account of the environment; the password is kept sealed.
struct ConfiguracionProdigia {
    QString ambiente = AmbienteProdigia;
    QString usuario;
    QString password;
    QString contrato;
    QString espacio = QStringLiteral("http://timbrado.prodigia.example/");
    QString espacioRetenciones = QStringLiteral("http://timbradoretenciones.prodigia.example/");
};

namespace clave {
inline constexpr const char *UsuarioProdigia = "UsuarioProdigia";
inline constexpr const char *PasswordProdigia = "PasswordProdigia"; // kept sealed
inline constexpr const char *ContratoProdigia = "ContratoProdigia";
inline constexpr const char *EspacioProdigia = "EspacioNombresProdigia";
inline constexpr const char *EspacioRetencionesProdigia = "EspacioNombresRetencionesProdigia";
} // namespace clave

QString TraeUsuarioProdigia(const QString &ambiente = AmbienteProdigia);
QString TraeContrasenaProdigia(const QString &ambiente = AmbienteProdigia);
QString TraeContratoProdigia(const QString &ambiente = AmbienteProdigia);

// The account of `ambiente` with the values the settings hold in place of the defaults; without
// settings, or without `secretos` for the sealed password, the defaults stay.
ConfiguracionProdigia LeeConfiguracionProdigia(const platform::settings::Settings *settings,
                                               const platform::settings::SecretStore *secretos,
                                               const QString &ambiente = AmbienteProdigia);

// The operation element of a request kind ("TIMBRADO", "CANCELACION", ...) in the environment;
// "" for an unknown kind.
QString TraeOperacionProdigia(const QString &tipo, const QString &ambiente = AmbienteProdigia);

// The request of a kind, without XML declaration: soapenv:Envelope, an empty soapenv:Header and
// the operation element in soapenv:Body, holding the account (contrato, usuario, passwd or
// password) and then the kind's own children in the kind's order. `valores` gives the texts of
// those children by name; a child not given stays empty, and cfdiXml/xml are CDATA sections.
// Empty for an unknown kind.
QByteArray ArmaSolicitudProdigia(const ConfiguracionProdigia &c, const QString &tipo,
                                 const QList<QPair<QString, QString>> &valores = {});

// Posts the request to `url` with an empty SOAPAction under the wait notice. The answer body when
// the PAC answered 200; otherwise empty, with the status or transport error text in `error`.
// `EstatusHttpPAC` receives the status (or the transport's error number).
QByteArray EnviaSolicitudProdigia(EntornoPac &e, const QString &url, const QByteArray &sobre, QString &error);

// The text of the first element named "return" of a SOAP answer; nothing when the answer is not
// well-formed (the parse error is returned) and an empty optional inside when there is no such
// element.
platform::Result<std::optional<QString>> LeeReturnProdigia(const QByteArray &respuesta);
// The same text, or nothing with the operator's text of why in `falla`: the parse error, or that
// the answer holds no "return" element.
std::optional<QString> TextoReturnProdigia(const QByteArray &respuesta, QString &falla);

// The operator's text of a request the PAC refused; `operacion` names it ("timbrar", "cancelar").
QString TextoRechazoProdigia(const QString &operacion, const QString &codigo, const QString &mensaje);

// Stamps the pre-stamp file at Prodigia (posting to `s.direccion`; `s.soapAction` is not used).
// Code 307 returns the document stamped earlier and is stored like a new stamp. True when the
// stamp and its QR image are stored; the outcome is left in `e.estado`. A failure is written to
// DATOSELECTRONICA.TIMBRADO unless the document already holds a stamp.
bool TimbraProdigia(EntornoPac &e, const ConfiguracionProdigia &c, const SolicitudTimbrado &s);
// The same with the account from the environment's settings.
bool TimbraProdigia(EntornoPac &e, const SolicitudTimbrado &s);

// Warns the operator when the stamping answer's servicioTimbrado/mensaje, trimmed, is
// "*** generado en modo de pruebas ***".
void AlertaMensajePrueba(platform::MessageSink &sink, const QString &mensaje);

// --- database side ---

// Stores a failed stamping's text in TIMBRADO and empties the other stamp columns, but only on
// a document that holds no stamp yet; the rows it changed.
platform::Result<int> GuardaFallaTimbreProdigia(platform::db::Db &db, const QString &serie, int folio,
                                                const QString &texto);

} // namespace pac
