#pragma once

// What the seal and the checks of a series' key and certificate share: the title of their
// messages and the bytes a typed password reaches the key file as.

#include "platform/text/Cp1252.h"

#include <QByteArray>
#include <QString>

namespace cfdi::sello {

inline const QString kTituloAplicacion = QStringLiteral("TELORINA");

// The key files were made on workstations whose code page gave the password its bytes.
inline QByteArray bytesContrasena(const QString &contrasena)
{
    return platform::text::toCp1252(contrasena);
}

} // namespace cfdi::sello
