#pragma once

#include "platform/MessageSink.h"
#include "platform/Result.h"

#include <QString>

namespace shell {

// The provider's number for an error in a command (0x80040E14), which the capture forms tell
// apart after a failed save.
inline constexpr const char *kErrorInsercion = "-2147217900";

// The common error reporter. `texto` names the failing step or holds the error's number as text;
// `error` is the error being reported. For "-2147217900" (blanks and letter case aside) it
// explains a column-count mismatch and sets `ErrorInsercion`; otherwise it shows the error's
// number and description. Nothing else changes: no transaction is touched.
void MuestraErrorGeneral(platform::MessageSink &sink, const QString &texto, const platform::Error &error,
                         QString &ErrorInsercion);

// What an editor's save did, for the message that tells the user it was done.
enum class Guardado { Alta, Cambio, Baja };

// "Datos Almacenados Correctamente." and its change and delete siblings.
QString MensajeGuardado(Guardado que);

} // namespace shell
