#pragma once

// The catalog template workbook, generated: one sheet per catalog (CodigoPostal over two, Colonia
// over three) headed by its table's column names, with rows made from the row number. The same
// sheets go to an .xls and an .xlsx, for the tests (a few rows) and the benchmark (full size).

#include "masterdata/Catalogos.h"
#include "platform/WorkbookTestWriter.h"

#include <QHash>

namespace catalogotest {

using platform::workbook::Cell;
using testwb::Sheet;

inline Cell t(const QString &s)
{
    return Cell::ofText(s);
}
inline Cell n(double v)
{
    return Cell::ofNumber(v);
}

// Rows of each catalog: a default and the catalogs given apart.
struct Tamanos {
    int otros = 6;
    QHash<QString, int> por;
    int de(const QString &nombre) const { return por.value(nombre, otros); }
};

inline Tamanos tamanosPrueba()
{
    return {6, {{QStringLiteral("Colonia"), 9}}};
}

// About 300,000 rows, as the published catalogs: 52k products, 95k postal codes, 145k
// neighbourhoods and the small catalogs.
inline Tamanos tamanosCompletos()
{
    return {30,
            {{QStringLiteral("ClaveProdServ"), 52000},
             {QStringLiteral("CodigoPostal"), 95000},
             {QStringLiteral("Colonia"), 145000},
             {QStringLiteral("ClaveUnidad"), 2400},
             {QStringLiteral("Municipio"), 2500},
             {QStringLiteral("Localidad"), 700},
             {QStringLiteral("FraccionArancelaria"), 2000},
             {QStringLiteral("Pais"), 250},
             {QStringLiteral("Moneda"), 180}}};
}

// Row i (from 0) of a catalog.
inline QList<Cell> fila(const QString &c, int i)
{
    const QString s = QString::number(i);
    if (c == QLatin1String("Aduana"))
        return {n(i + 1), t(QStringLiteral("ADUANA DE PRUEBA  Ñ ") + s)};
    if (c == QLatin1String("ClavePedimento"))
        return {t(QStringLiteral("A") + s), t(QStringLiteral("Clave de pedimento ") + s)};
    if (c == QLatin1String("ClaveProdServ"))
        return {n(10101500 + i), t(QStringLiteral("Producto número ") + s)};
    if (c == QLatin1String("ClaveUnidad"))
        return {t(QStringLiteral("U") + s), t(QStringLiteral("Unidad ") + s)};
    if (c == QLatin1String("CodigoPostal"))
        return {n(1000 + i), t(QStringLiteral("AGU")), n(i % 570 + 1), t(QStringLiteral("01"))};
    if (c == QLatin1String("Colonia"))
        return {n(i % 9999 + 1), n(1000 + i / 3), t(QStringLiteral("Colonia ") + s)};
    if (c == QLatin1String("EntidadesFederativas") || c == QLatin1String("TipoInmueble"))
        return {t(QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0'))),
                t(c + QStringLiteral(" “") + s + QStringLiteral("”"))};
    if (c == QLatin1String("Estados"))
        return {t(QStringLiteral("E") + s), t(QStringLiteral("MEX")), t(QStringLiteral("Estado ") + s)};
    if (c == QLatin1String("FraccionArancelaria"))
        return {n(1011001 + i),
                t(QStringLiteral("Fracción 1º ") + s),
                t(QString()),
                n(1),
                t(QStringLiteral("IGI")),
                t(QString())};
    if (c == QLatin1String("INCOTERM"))
        return {t(QStringLiteral("I") + s), t(QStringLiteral("Incoterm ") + s)};
    if (c == QLatin1String("Impuesto"))
        return {n(i + 1), t(QStringLiteral("IMP ") + s)};
    if (c == QLatin1String("Localidad"))
        return {n(i + 1), t(QStringLiteral("AGU")), t(QStringLiteral("Localidad ") + s)};
    if (c == QLatin1String("MetodoPago"))
        return {t(i == 0 ? QStringLiteral("PUE") : QStringLiteral("M") + s),
                t(QStringLiteral("Método ") + s)};
    if (c == QLatin1String("Moneda"))
        return {t(i == 0 ? QStringLiteral("MXN") : QStringLiteral("M") + s), t(QStringLiteral("Moneda ") + s),
                n(2), n(0.35)};
    if (c == QLatin1String("Municipio"))
        return {n(i % 999 + 1), t(QStringLiteral("AGU")), t(QStringLiteral("Municipio ") + s)};
    if (c == QLatin1String("NumPedimentoAduana"))
        return {n(i % 50 + 1), n(i + 1), n(2020), n(i + 5)};
    if (c == QLatin1String("ObjetoImp"))
        return {t(QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0'))),
                t(QStringLiteral("Objeto ") + s)};
    if (c == QLatin1String("Pais"))
        return {t(i == 0 ? QStringLiteral("MEX") : QStringLiteral("P") + s), t(QStringLiteral("País ") + s)};
    if (c == QLatin1String("PatenteAduanal"))
        return {n(i + 1)};
    if (c == QLatin1String("RegimenFiscal"))
        return {n(601 + i), t(QStringLiteral("Régimen ") + s)};
    if (c == QLatin1String("TasaOCuota"))
        return {t(QStringLiteral("Fijo")), t(QStringLiteral("0")),    n(double(16 + i) / 100),
                t(QStringLiteral("IVA")),  t(QStringLiteral("Tasa")), t(QStringLiteral("Sí")),
                t(QStringLiteral("No"))};
    if (c == QLatin1String("TipoDeComprobante")) {
        static const char *const claves[] = {"I", "E", "T", "N", "P"};
        static const char *const nombres[] = {"Ingreso", "Egreso", "Traslado", "Nómina", "Pago"};
        return {t(i < 5 ? QString::fromLatin1(claves[i]) : QStringLiteral("X") + s),
                t(i < 5 ? QString::fromUtf8(nombres[i]) : QStringLiteral("Otro ") + s), n(999999), n(0)};
    }
    if (c == QLatin1String("TipoFactor")) {
        // The factors the rates name come first: an editor's list holds the one a rate is of.
        static const char *const factores[] = {"Tasa", "Cuota", "Exento"};
        return {t(i < 3 ? QString::fromLatin1(factores[i]) : QStringLiteral("Factor ") + s)};
    }
    if (c == QLatin1String("UsoCFDI"))
        return {t(i == 0 ? QStringLiteral("G03") : QStringLiteral("U") + s), t(QStringLiteral("Uso ") + s),
                t(QStringLiteral(" 601, 603 "))};
    // Exportacion, FormaPago, Meses, MotivoTraslado, Periodicidad, TipoCadenaPago, TipoOperacion,
    // TipoRelacion, UnidadAduana: a numeric key and a description.
    return {n(i + 1), t(c + QLatin1Char(' ') + s)};
}

inline QList<Sheet> plantilla(const Tamanos &tamanos)
{
    QList<Sheet> hojas;
    for (const masterdata::Catalogo &cat : masterdata::catalogos40()) {
        QList<Cell> encabezado;
        for (const auto &col : cat.columnas)
            encabezado << t(col.encabezado);
        const int total = tamanos.de(cat.nombre);
        const int partes = int(cat.hojas.size());
        for (int p = 0; p < partes; ++p) {
            Sheet h{cat.hojas[p], {encabezado}};
            for (int i = total * p / partes; i < total * (p + 1) / partes; ++i)
                h.rows << fila(cat.nombre, i);
            hojas << h;
        }
    }
    return hojas;
}

} // namespace catalogotest
