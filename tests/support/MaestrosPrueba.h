#pragma once
// A customer and an article as their editors save them, and the rows of a query as text, for the
// tests of what a save writes or leaves.

#include "masterdata/Articulo.h"
#include "masterdata/Cliente.h"
#include "platform/db/Db.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace testsupport {

inline masterdata::Cliente clientePrueba(const QString &nombre)
{
    masterdata::Cliente c;
    c.contribuyente = nombre;
    c.rfc = QStringLiteral("EKU9003173C9");
    c.direccion = QStringLiteral("AV. REFORMA 1");
    c.colonia = QStringLiteral("CENTRO");
    c.ciudad = QStringLiteral("MEXICO");
    c.estado = QStringLiteral("CDMX");
    c.cp = QStringLiteral("06600");
    c.pais = QStringLiteral("MEXICO");
    c.regimen = QStringLiteral("601");
    return c;
}

inline masterdata::Articulo articuloPrueba(const QString &codigo,
                                           const QString &descripcion = QStringLiteral("RENTA DE LOCAL"))
{
    masterdata::Articulo a;
    a.articulo = codigo;
    a.descripcion = descripcion;
    a.unidad = QStringLiteral("SERV");
    a.descripDescuento = QStringLiteral("Descuento:");
    a.claveProdServ = QStringLiteral("80131500");
    a.claveUnidad = QStringLiteral("E48");
    a.objetoImp = QStringLiteral("01");
    return a;
}

// Every row `sql` reads, its fields joined by "|", one row a line.
inline QString filasTexto(platform::db::Db &db, const QString &sql)
{
    const auto filas = db.query(sql);
    EXPECT_TRUE(filas.ok()) << sql.toStdString();
    QStringList out;
    for (const auto &f : filas.valueOr({})) {
        QStringList campos;
        for (int i = 0; i < f.count(); ++i)
            campos << f.value(i).toString();
        out << campos.join(u'|');
    }
    return out.join(u'\n');
}

} // namespace testsupport
