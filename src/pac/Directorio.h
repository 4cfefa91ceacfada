#pragma once

#include "pac/Configuracion.h"

#include <QByteArray>
#include <QString>

namespace pac {

// The three operations of the maker's directory service.
enum class OperacionDirectorio { ConsultaMultipac, ConsultaURLMultipac, ConsultaUsuariosPacs };

// The operation's name, the path of its service ("/varnel/zev/<name>.php") and its answer element.
QString NombreOperacion(OperacionDirectorio op);
QString RutaOperacion(OperacionDirectorio op);

// The service address of the operation: the configured directory host with the operation's path.
QString DireccionOperacion(const ConfiguracionPac &config, OperacionDirectorio op);

// The remote-procedure envelope: SOAP-ENV:Envelope declaring SOAP-ENV, ns1 (the service
// address), xsd, xsi and SOAP-ENC with the SOAP 1.1 encoding style, SOAP-ENV:Body and the
// unprefixed operation element, which holds `rfc` for ConsultaUsuariosPacs (escaped).
QByteArray SolicitudDirectorio(OperacionDirectorio op, const QString &direccion, const QString &rfc = {});

// Posts the envelope to the service address + "?wsdl" with SOAPAction address + "#" + operation.
// True with the answer text when the answer came with status 200 and was read.
bool EnviaSolicitudDirectorio(const ConfiguracionPac &config, OperacionDirectorio op, const QByteArray &sobre,
                              QString &respuesta);

// Reads an answer: False on malformed XML, a fault (soap:Fault/faultstring) or a missing or
// empty ns1:<operation>Response/Resp; otherwise True with Resp's text trimmed of blanks at both
// ends.
bool LeeRespuestaDirectorio(OperacionDirectorio op, const QByteArray &xml, QString &respuesta);

// The three operations, each True with the answer text left in `respuesta` (emptied first).
// They show nothing and store nothing.
bool ArmaSolicitudConsultaMultipac(const ConfiguracionPac &config, QString &RespuestaMultipac);
bool ArmaSolicitudConsultaURLMultipac(const ConfiguracionPac &config, QString &RespuestaURLMultipac);
bool ArmaSolicitudConsultaUsuariosPacs(const ConfiguracionPac &config, const QString &RFCContribuyente,
                                       QString &RespuestaUsuariosPacs);

} // namespace pac
