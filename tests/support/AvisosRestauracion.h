#pragma once

// What a workstation reads of a restore elsewhere, as the tests look for it in its messages.

#include <QString>

namespace testsupport {

// One runs at another workstation.
inline const QString kDiceRestaurando = QStringLiteral("se está restaurando en otra estación de trabajo");
// One ran at another workstation.
inline const QString kDiceRestaurada = QStringLiteral("se restauró en otra estación de trabajo");
// One replaced the database and was stopped before its end.
inline const QString kDiceInterrumpida =
    QStringLiteral("Una restauración de la base de datos se interrumpió antes de terminar");

} // namespace testsupport
