#pragma once

#include "platform/Result.h"
#include "platform/net/Http.h"
#include "platform/net/Soap.h"

#include <QByteArray>
#include <QString>

namespace pac {

// Where and how the issuer is signed up at the PAC's administration service. Everything here is
// configuration that goes with the reseller account; nothing is built into the program.
struct AltaPacConfig {
    QString endpoint;        // e.g. https://host:8016/ws/AppAdmin.asmx?WSDL
    QString resellerCompany; // the reseller's name as the PAC writes it in "already a client"
    platform::net::SoapOptions soap;
};

// The fourteen values the set-up dialog hands over. Only the account, the RFC, the registered
// name and the e-mail reach the service; the address is accepted and not sent.
struct DatosAltaPac {
    QString usuario;
    QString password;
    QString rfc;
    QString razonSocial;
    QString calle;
    QString numExterior;
    QString numInterior;
    QString colonia;
    QString delegacion;
    QString codigoPostal;
    QString ciudad;
    QString estado;
    QString pais;
    QString email;
};

// The service namespace: http, the administration host and "/ws/".
QString EspacioNombresAdminPac(const QString &endpoint);

// The SOAP 1.1 envelope of ClienteAdd2 (header User/Password, body RFC/RazonSocial/ContactoEmail),
// UTF-8 once. The registered name is sent trimmed; the other values as given.
QByteArray SolicitudClienteAdd2(const QString &ns, const DatosAltaPac &datos);

// "Server was unable to process request. ---> El RFC ya existe como cliente para <reseller>."
QString FallaClienteExistente(const QString &resellerCompany);

// Reads the service's answer. True for a ClienteAdd2Result/TimbradoUsr, or for the fault that
// says the RFC is already a client of the reseller; otherwise false with the reason in `mensaje`.
bool LeeRespuestaClienteAdd2(const QByteArray &answer, const QString &resellerCompany, QString &mensaje);

// Sends the envelope; status 200 and 500 (a fault) are read, any other status or a transport
// failure answers false with `mensaje` left empty.
bool EnviaSolicitudAdminPac(const AltaPacConfig &config, const QByteArray &body, const QString &soapAction,
                            QString &mensaje, platform::net::Soap &soap);

// Signs the issuer up. `MensajeErrorAltaPac` is emptied first and holds the reason on failure.
bool AltaClientePac(const AltaPacConfig &config, const DatosAltaPac &datos, QString &MensajeErrorAltaPac);

} // namespace pac
