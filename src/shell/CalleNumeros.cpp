/*
 * Joins a street and its numbers into one text and takes them apart again. The joiner texts in
 * both functions must agree character for character, or a stored street no longer splits.
 */
#include "shell/CalleNumeros.h"

namespace shell {

QString ComponeCalle(const QString &calle, const QString &numExterior, const QString &numInterior)
{
    const bool ext = !numExterior.trimmed().isEmpty();
    const bool inte = !numInterior.trimmed().isEmpty();
    if (ext && inte)
        return calle + QStringLiteral(" Num. Ext. ") + numExterior + QStringLiteral(" Num. Int.") +
               numInterior;
    if (ext)
        return calle + QStringLiteral(" Num. Ext.") + numExterior;
    if (inte)
        return calle + QStringLiteral(" Num. Int.") + numInterior;
    return calle;
}

CalleYNumeros SeparaCalle(const QString &direccion)
{
    const QString ext = QStringLiteral(" Num. Ext.");
    const QString inte = QStringLiteral(" Num. Int.");
    CalleYNumeros r{direccion, {}, {}};
    // The interior number is cut first because it is written last: "Juarez Num. Ext. 12 Num.
    // Int.3" gives "3" and leaves "Juarez Num. Ext. 12", whose exterior part " 12" then loses its
    // blank.
    if (const qsizetype i = r.calle.lastIndexOf(inte); i >= 0) {
        r.numInterior = r.calle.mid(i + inte.size());
        r.calle.truncate(i);
    }
    if (const qsizetype e = r.calle.lastIndexOf(ext); e >= 0) {
        r.numExterior = r.calle.mid(e + ext.size());
        r.calle.truncate(e);
        // With both numbers the exterior one is written after a blank of the joiner's own.
        if (!r.numInterior.trimmed().isEmpty() && r.numExterior.startsWith(QLatin1Char(' ')))
            r.numExterior.remove(0, 1);
    }
    return r;
}

} // namespace shell
