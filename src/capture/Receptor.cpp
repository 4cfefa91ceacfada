/*
 * A linear prefix scan in which the caller's list order decides which of several matches wins.
 */
#include "capture/Receptor.h"

namespace capture {

int autocompleta(const QStringList &lista, const QString &texto)
{
    // Every string begins with the empty one, so entry 0 would match.
    if (texto.isEmpty())
        return -1;
    for (int i = 0; i < lista.size(); ++i)
        if (lista.at(i).startsWith(texto, Qt::CaseInsensitive))
            return i;
    return -1;
}

} // namespace capture
