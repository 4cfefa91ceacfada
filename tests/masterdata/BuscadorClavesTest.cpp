/*
 * Runs a table of searches against two key searchers built from lists in memory, one of products
 * and one of units, so no database is needed. Each case names a searcher, whether the text is
 * looked up in descriptions or in keys, the text typed and the keys expected. The rows found are
 * reduced to their keys and compared as lists, so a wrong order fails as well as a missing or
 * extra key.
 */
#include "masterdata/BuscadorClaves.h"

#include <gtest/gtest.h>

using masterdata::BuscadorClaves;
using masterdata::CatalogoClaves;
using masterdata::FilaClave;

namespace {

QStringList claves(const QList<FilaClave> &filas)
{
    QStringList out;
    for (const auto &f : filas)
        out << f.clave;
    return out;
}

TEST(BuscadorClaves, matchesLikeTheStatementWithoutCaseOrAccents)
{
    const BuscadorClaves productos(
        CatalogoClaves::ClaveProdServ,
        {{QStringLiteral("80131500"), QStringLiteral("Alquiler y arrendamiento de propiedades")},
         {QStringLiteral("80131502"), QStringLiteral("Arrendamiento de instalaciones comerciales")},
         {QStringLiteral("43211500"), QStringLiteral("Computadoras")},
         {QStringLiteral("50161813"), QStringLiteral("Dulces de azúcar o sustitutos")},
         {QStringLiteral("10101500"), QStringLiteral("Animales vivos de granja (PIÑA)")}});
    // Given in no order of names, so the empty search can show the sorting: Actividad, Metro,
    // Pieza, Unidad comes back as ACT, MTR, H87, E48. Products keep the order they were given in.
    const BuscadorClaves unidades(CatalogoClaves::ClaveUnidad,
                                  {{QStringLiteral("H87"), QStringLiteral("Pieza")},
                                   {QStringLiteral("E48"), QStringLiteral("Unidad de servicio")},
                                   {QStringLiteral("ACT"), QStringLiteral("Actividad")},
                                   {QStringLiteral("MTR"), QStringLiteral("Metro")}});
    struct Caso {
        const BuscadorClaves *en;
        bool porDescripcion;
        const char *texto;
        QStringList esperadas;
        const char *por;
    };
    // Matching follows LIKE: "de%comer" finds "de instalaciones comerciales" because % may cover
    // any run between the two parts. The text "131" does occur inside 80131500, so its empty
    // result proves that keys match from their first character only.
    const Caso casos[] = {
        {&productos,
         true,
         "ARREND",
         {QStringLiteral("80131500"), QStringLiteral("80131502")},
         "a description contains the text, any case"},
        {&productos, true, "AZUCAR", QStringList{QStringLiteral("50161813")}, "the accent typed or not"},
        {&productos, true, "azúcar", QStringList{QStringLiteral("50161813")}, "the accent typed"},
        {&productos, true, "pina", QStringList{QStringLiteral("10101500")}, "ñ folds to n"},
        {&productos, true, "de%comer", QStringList{QStringLiteral("80131502")}, "% spans a run"},
        {&productos, true, "",
         QStringList{QStringLiteral("80131500"), QStringLiteral("80131502"), QStringLiteral("43211500"),
                     QStringLiteral("50161813"), QStringLiteral("10101500")},
         "nothing typed: all"},
        {&productos, false, "8013", QStringList{QStringLiteral("80131500"), QStringLiteral("80131502")},
         "keys begin with the text"},
        {&productos, false, "131", QStringList{}, "a key is never matched in its middle"},
        {&productos, false, "8013150_", QStringList{QStringLiteral("80131500"), QStringLiteral("80131502")},
         "_ stands for one character"},
        {&unidades, true, "uni", QStringList{QStringLiteral("E48")}, "unit names begin with the text"},
        {&unidades, true, "",
         QStringList{QStringLiteral("ACT"), QStringLiteral("MTR"), QStringLiteral("H87"),
                     QStringLiteral("E48")},
         "units in order of their names"},
        {&unidades, true, "servicio", QStringList{}, "a unit name is never matched in its middle"},
        {&unidades, false, "h", QStringList{QStringLiteral("H87")}, "unit keys, any case"},
    };
    for (const auto &c : casos)
        EXPECT_EQ(claves(c.en->busca(c.porDescripcion, QString::fromUtf8(c.texto))), c.esperadas) << c.por;
}

} // namespace
