/*
 * Builds a table of texts, each marked as a UUID or not and labelled with what sets it apart:
 * seven variants of the whole text, then four wrong forms of each of the five groups, 27 in all.
 */
#pragma once

// UUIDs, valid and not, at every group's length: a UUID is 8-4-4-4-12 hexadecimal digits joined by
// hyphens, either letter case, nothing before or after.

#include <QString>
#include <QStringList>

#include <vector>

namespace testsupport {

struct CasoUuid {
    QString texto;
    bool valido;
    QString por;
};

inline std::vector<CasoUuid> casosUuid()
{
    const int largos[] = {8, 4, 4, 4, 12};
    // Four digits more than a UUID's 32: the last group starts at 20 and, two digits too long,
    // reads up to 34.
    const QString digitos = QStringLiteral("5fb2822e396d47258521cdc4bdd20ccf0123");
    // Gives group `grupo` (0 to 4) `largo` digits; -1 matches no group, so all keep their normal
    // length.
    const auto arma = [&](int grupo, int largo, QChar cambio = QChar()) {
        QStringList partes;
        int desde = 0;
        for (int g = 0; g < 5; ++g) {
            const int n = g == grupo ? largo : largos[g];
            QString parte = digitos.mid(desde, n);
            // Replaces the middle digit, index 4 of 8, so the length stays right.
            if (g == grupo && !cambio.isNull())
                parte[n / 2] = cambio;
            partes << parte;
            // Steps by the normal length, not by `n`, so the other groups stay unchanged: arma(1,
            // 5) gives 396d4, followed still by 4725.
            desde += largos[g];
        }
        return partes.join(QLatin1Char('-'));
    };
    std::vector<CasoUuid> casos = {
        {arma(-1, 0), true, QStringLiteral("lower case")},
        {arma(-1, 0).toUpper(), true, QStringLiteral("upper case")},
        {arma(-1, 0).remove(QLatin1Char('-')), false, QStringLiteral("without hyphens")},
        {arma(-1, 0).replace(QLatin1Char('-'), QLatin1Char('_')), false, QStringLiteral("underscores")},
        {QLatin1Char(' ') + arma(-1, 0), false, QStringLiteral("a blank before")},
        {arma(-1, 0) + QLatin1Char('\n'), false, QStringLiteral("a line feed after")},
        {QStringLiteral("{") + arma(-1, 0) + QStringLiteral("}"), false, QStringLiteral("braces")},
    };
    for (int g = 0; g < 5; ++g) {
        const QString grupo = QStringLiteral("group %1 ").arg(g + 1);
        casos.push_back({arma(g, largos[g] - 1), false, grupo + QStringLiteral("one digit short")});
        casos.push_back({arma(g, largos[g] + 1), false, grupo + QStringLiteral("one digit long")});
        casos.push_back({arma(g, largos[g] + 2), false, grupo + QStringLiteral("two digits long")});
        casos.push_back(
            {arma(g, largos[g], QLatin1Char('g')), false, grupo + QStringLiteral("a letter past f")});
    }
    return casos;
}

} // namespace testsupport
