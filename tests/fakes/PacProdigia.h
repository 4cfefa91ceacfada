#pragma once

// Answers of the Prodigia service in the shapes its client reads, for loopback doubles.

#include "fakes/PacDobles.h"

#include <QByteArray>
#include <QString>

namespace fakes {

// A SOAP answer whose `return` element holds `contenido` as escaped text.
QByteArray RespuestaProdigia(const QString &operacion, const QString &contenido);

// A stamped document: cfdi:Comprobante with its issuer, receiver and the stamp of `timbre` in
// cfdi:Complemento; its UTF-8 bytes in Base64.
QByteArray DocumentoTimbradoProdigia(const DatosTimbre &timbre = {});

// servicioTimbrado with timbradoOk, codigo, mensaje and, when `documentoBase64` is given, the
// stamp's values and xmlBase64.
QString ServicioTimbradoProdigia(const QString &ok, const QString &codigo, const QString &mensaje,
                                 const QByteArray &documentoBase64 = {}, const DatosTimbre &timbre = {});

} // namespace fakes
