#pragma once

#include <QString>

namespace shell {

// The street as the settings and VARSIS keep it, with the numbers joined in:
// street + " Num. Ext. " + ext + " Num. Int." + int, or + " Num. Ext." + ext, or
// + " Num. Int." + int. A number counts when it is not blank; it is joined as typed.
QString ComponeCalle(const QString &calle, const QString &numExterior, const QString &numInterior);

// The street and its numbers apart again, from what ComponeCalle wrote, so that the set-up shows
// each in its own box and writes the same street when accepted again, and foreign trade writes
// each in its own attribute. A street without the joiners comes back whole, with no numbers.
struct CalleYNumeros {
    QString calle;
    QString numExterior;
    QString numInterior;
};
CalleYNumeros SeparaCalle(const QString &direccion);

} // namespace shell
