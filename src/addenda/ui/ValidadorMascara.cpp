/*
 * Reformats a box's text through enMascara at each validation and refuses what that rejects.
 */
#include "addenda/ui/ValidadorMascara.h"

#include <algorithm>

namespace addenda::ui {

ValidadorMascara::ValidadorMascara(QString mascara, std::optional<Rango> rango, QObject *padre)
    : QValidator(padre), m_mascara(std::move(mascara)), m_rango(std::move(rango))
{
}

QValidator::State ValidadorMascara::validate(QString &texto, int &posicion) const
{
    const auto hecho = enMascara(texto, m_mascara, true, m_rango);
    if (!hecho)
        return Invalid;
    // Counted from the end: with two characters after the cursor, two remain after reformatting,
    // unless the new text is shorter.
    const qsizetype detras = texto.size() - posicion;
    texto = *hecho;
    posicion = int(std::clamp<qsizetype>(texto.size() - detras, 0, texto.size()));
    return Acceptable;
}

} // namespace addenda::ui
