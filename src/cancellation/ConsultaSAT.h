#pragma once

#include "pac/EntornoPac.h"
#include "platform/Result.h"
#include "platform/text/Decimal.h"
#include "shell/Permisos.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace platform::settings {
class Settings;
}

namespace cancellation {

// The tax authority's CFDI status service. Its address and namespace are configuration; the
// defaults are the service's public ones.
struct ConfiguracionConsultaSAT {
    QString direccion =
        QStringLiteral("https://consultaqr.facturaelectronica.sat.gob.mx/ConsultaCFDIService.svc");
    QString espacio = QStringLiteral("http://tempuri.org/");
    // Attempts while no answer comes; the attempts then end with "Sin conexión a internet".
    int intentos = 3;
    // The address came from the settings file: it overrides the one of the provider rows.
    bool direccionDeAjustes = false;
};

// Settings keys of the status service (group "TELORINA" of the settings store).
namespace clave {
inline constexpr const char *DireccionConsultaSAT = pac::clave::DireccionConsultaSAT;
inline constexpr const char *EspacioConsultaSAT = "EspacioNombresConsultaSAT";
inline constexpr const char *IntentosConsultaSAT = "IntentosConsultaSAT";
} // namespace clave

// The status service's configuration from the settings store; a missing or blank key keeps the
// default, and so does an attempt count below 1.
ConfiguracionConsultaSAT LeeConfiguracionConsultaSAT(const platform::settings::Settings &settings);

// What the status query needs of a document.
struct DocumentoConsulta {
    QString rfcEmisor;
    QString rfcReceptor;
    platform::Decimal total;
    QString uuid;
};

// The fields of an answer the query reads; an absent element reads as "".
struct RespuestaSAT {
    QString codigoEstatus;
    QString mensaje;
    QString estado;
    QString esCancelable;
    QString estatusCancelacion;
};

// "?re=...&rr=...&tt=...&id=..." with the total written with two to six decimals.
QString ExpresionImpresa(const DocumentoConsulta &d);
QByteArray SobreConsultaSAT(const QString &expresion, const QString &espacio);
// A text that is not well-formed reads as an answer with every field empty.
RespuestaSAT LeeRespuestaSAT(const QByteArray &texto);

// The document's new cancellation code and CANCELADA after an accepted answer, from the code it
// has now (nullopt for NULL); nullopt when the answer changes nothing.
struct NuevoEstado {
    QString codigo;
    bool cancelada = false;
    bool operator==(const NuevoEstado &) const = default;
};
std::optional<NuevoEstado> EstadoTrasRespuesta(const std::optional<QString> &codigoActual,
                                               const RespuestaSAT &r);

// Asks the status service about a document at the settings file's address or else at the first
// provider row's status address (with that row's certificates), or else at the default one of header table
// `tabla` and brings its cancellation code (DATOSELECTRONICA and every CANCELACION row) and CANCELADA in line
// with the answer. Mode "PASIVA" shows the answer. An answer that is not the service's success (a fault, an
// error page, a malformed text) is shown and changes nothing; when no answer comes after the attempts,
// `MensajeErrorPAC` reads "Sin conexión a internet: " and the transport's reason, nothing changes and the
// result is False. False too, with the reason in `MensajeErrorPAC`, when the address is refused or the
// document cannot be read; True once an answer was interpreted. With `quien`, the status is written
// only while that operator holds the right as the database holds him (GuardaEstadoSAT): refused,
// nothing changes, the refusal is in `MensajeErrorPAC` and the result is False.
struct QuienConsulta {
    QString usuario;
    shell::Permiso derecho;
};
bool ConsultaEstatusSAT(pac::EntornoPac &e, const ConfiguracionConsultaSAT &c, const QString &serie,
                        int folio, const QString &tabla, const QString &modo,
                        const std::optional<QuienConsulta> &quien = std::nullopt);

// The query an operator asked for, with the action's right (the status query's own, or the
// cancelling one where it is part of a cancellation): refused before anything is sent, and again
// where the status is written, when `quien` does not hold it now (shell::CompruebaPermiso's words,
// shown). The answer is shown (mode "PASIVA") and so is a failure, with its reason.
bool ConsultaEstatusSATOperador(pac::EntornoPac &e, const QuienConsulta &quien,
                                const ConfiguracionConsultaSAT &c, const QString &serie, int folio,
                                const QString &tabla);

// --- database side ---
platform::Result<std::optional<DocumentoConsulta>>
LeeDocumentoConsulta(platform::db::Db &db, const QString &tabla, const QString &serie, int folio);
// Writes the code in DATOSELECTRONICA and CANCELACION and CANCELADA in the header table, all
// or none; with `quien`, in a transaction that first reads his right (shell::CompruebaPermiso).
platform::Status GuardaEstadoSAT(platform::db::Db &db, const QString &tabla, const QString &serie, int folio,
                                 const NuevoEstado &estado,
                                 const std::optional<QuienConsulta> &quien = std::nullopt);

} // namespace cancellation
