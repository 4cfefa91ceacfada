#pragma once

#include "platform/MessageSink.h"

#include <QString>

namespace platform::net {
class SoapAnswer;
}

namespace cfdi {

// The warning on a document stamped in a PAC's test mode, which has no fiscal validity: shown
// as an error box (critical icon) under the title "Alerta De Timbrado".
QString TituloAlertaPrueba();
QString TextoAlertaPrueba();

// Warns once when the stamping answer's servicioTimbrado/mensaje, without its outer blanks (spaces), is
// exactly "*** generado en modo de pruebas ***"; any other message, or none, says nothing.
void AlertaMensajePrueba(platform::MessageSink &sink, const platform::net::SoapAnswer &respuesta);

} // namespace cfdi
