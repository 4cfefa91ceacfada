#pragma once

#include <QString>

namespace addenda {

// The addenda's captions, codes and fixed answers are written in the source as UTF-8 literals.
inline QString s(const char *texto)
{
    return QString::fromUtf8(texto);
}

} // namespace addenda
