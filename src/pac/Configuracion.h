#pragma once

#include "platform/net/Soap.h"

#include <QDeadlineTimer>
#include <QString>

namespace platform::settings {
class Settings;
class SecretStore;
} // namespace platform::settings

namespace pac {

// Where the PAC services and the maker's directory live, and the reseller account at Dfacture.
// All of it is configuration: no address, account or password is built into the program.
struct ConfiguracionPac {
    // The maker's directory service: scheme and host ("https://host"); the operations' paths
    // are added to it.
    QString directorio;
    // Ateb: the stamping namespace (https, path "/timbradov2") and the receipts service.
    QString espacioAteb;
    QString direccionAtebRec;
    // Ateb's cancellation service for the receiver-side operations; when empty, the address of
    // Ateb's cancellation row in PACS. The RFC of the provider that relays the receiver's signed
    // requests (RfcPacEnviaSolicitud).
    QString direccionCancelacionAteb;
    QString rfcPacAteb;
    // Dfacture: the SOAP service (path "/WSTimbradoSOAP.svc"), its namespace and the reseller
    // account. The password is read from the secret store and only kept in memory.
    QString direccionDfacture;
    QString espacioDfacture = QStringLiteral("http://tempuri.org/");
    QString usuarioDfacture;
    QString passwordDfacture;
    // The tax authority's CFDI verification page of the QR code.
    QString paginaVerificacion =
        QStringLiteral("https://verificacfdi.facturaelectronica.sat.gob.mx/default.aspx");
    // Plain-HTTP service addresses are refused unless this is set.
    bool permiteHttp = false;
    platform::net::SoapOptions soap;
    // The whole stamping of one document, every attempt and PAC included: a silent PAC costs
    // this much at most, not one time-out per attempt.
    int presupuestoTimbradoMs = 90000;
    // Exchanges of the cancellation acknowledgement, and the pause between them.
    int intentosAcuse = 3;
    int pausaReintentoMs = 1000;
    // The moment by which every exchange made with this configuration must end, whatever its
    // time-outs say: the stamping dispatch's budget. Never, unless the dispatch sets it.
    QDeadlineTimer plazo = QDeadlineTimer(QDeadlineTimer::Forever);
};

// Settings keys of the values above (group "TELORINA" of the settings store).
namespace clave {
inline constexpr const char *Directorio = "DirectorioPacs";
inline constexpr const char *EspacioAteb = "EspacioNombresAteb";
inline constexpr const char *DireccionAtebRec = "DireccionAtebRec";
inline constexpr const char *DireccionCancelacionAteb = "DireccionCancelacionAteb";
inline constexpr const char *RfcPacAteb = "RfcPacAteb";
inline constexpr const char *DireccionDfacture = "DireccionDfacture";
inline constexpr const char *EspacioDfacture = "EspacioNombresDfacture";
inline constexpr const char *UsuarioDfacture = "UsuarioDfacture";
inline constexpr const char *PasswordDfacture = "PasswordDfacture"; // kept sealed
inline constexpr const char *PaginaVerificacion = "PaginaVerificacionCFDI";
inline constexpr const char *PermiteHttp = "PermiteHttpPac";
inline constexpr const char *TiempoConexion = "TiempoConexionPacSeg";
inline constexpr const char *TiempoEspera = "TiempoEsperaPacSeg";
inline constexpr const char *TiempoTotalTimbrado = "TiempoTotalTimbradoSeg";
inline constexpr const char *CertificadosCA = "CertificadosCAPac";
// The tax authority's status service (read by the cancellation subsystem; shown by the provider
// form as an override of the rows' status address).
inline constexpr const char *DireccionConsultaSAT = "DireccionConsultaSAT";
} // namespace clave

// The configuration from the settings store; a missing key keeps the default above. The
// reseller password is opened with `secretos`; without it, or when it does not open, it stays
// empty (the PAC then refuses the account, which the operator sees).
ConfiguracionPac LeeConfiguracionPac(const platform::settings::Settings &settings,
                                     const platform::settings::SecretStore *secretos);

// Empty when `url` may receive a request: a valid http(s) address with a host, https unless
// plain HTTP is allowed. Otherwise the reason, for the operator.
QString RevisaDireccion(const QString &url, const ConfiguracionPac &config);

} // namespace pac
