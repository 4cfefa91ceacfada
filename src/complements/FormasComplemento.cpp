/*
 * Maps the text of the complement box to the name of the form that captures it, through a fixed
 * table.
 */
#include "complements/FormasComplemento.h"

#include <utility>

namespace complements {

QString formaDeComplemento(const QString &textoComplemento)
{
    static const std::pair<const char *, const char *> kFormas[] = {
        {"IMPLOCALES", "frmImpLocales"},
        {"NOTARIOS PUBLICOS", "frmNotariosPublicos"},
        {"SER. PAR. CONSTRUCCION", "frmServParConstruccion"},
        {"IEDU", "frmComplementoIEDU"},
        {"INE", "frmComplementoINE"},
        {"COMERCIO EXTERIOR", "frmComercioExterior"},
    };
    const QString texto = textoComplemento.trimmed();
    // Outer blanks are ignored but letter case counts: " INE " finds frmComplementoINE, while
    // "ine" finds nothing and gives an empty name.
    for (const auto &[caja, forma] : kFormas)
        if (texto == QLatin1String(caja))
            return QString::fromLatin1(forma);
    return {};
}

} // namespace complements
