#pragma once

#include "platform/text/Decimal.h"

#include <QLineEdit>

namespace complements::ui {

// The number a box shows, as the operator typed it (thousands separators allowed); 0 when it is
// empty or no number.
inline platform::Decimal leeNumero(const QLineEdit *e)
{
    return platform::Decimal::parseDisplay(e->text()).valueOr(platform::Decimal());
}

} // namespace complements::ui
