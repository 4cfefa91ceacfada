#pragma once

#include "masterdata/ClienteComun.h"

#include <QString>

namespace payments::ui {

// The code of a catalog entry as the combo boxes show it ("code - description").
inline QString clave(const QString &texto)
{
    return masterdata::TraeClaveCombo(texto, QStringLiteral("-"), -1);
}

} // namespace payments::ui
