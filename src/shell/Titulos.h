#pragma once

#include <QString>

namespace shell {

// The message-box titles that many rooms show, each exactly as the operator has always seen it.
// Defined once so that files compiled together do not define the same title twice.
inline const QString kTituloTelorina = QStringLiteral("TELORINA");
inline const QString kTituloTelorinr = QStringLiteral("TELORINR");
inline const QString kTituloVarnel = QStringLiteral("VARNEL");

} // namespace shell
