#pragma once
// Rows written straight into a table, for the fixtures of the tests and the benchmarks alike.

#include "platform/db/Db.h"

#include <QList>
#include <QPair>
#include <QStringList>
#include <QVariant>

namespace testsupport {

using Columnas = QList<QPair<const char *, QVariant>>;

// INSERT of the given columns and values into `tabla`; the names come from the caller's own code,
// never from input.
inline platform::Result<int> insertaFila(platform::db::Db &db, const char *tabla, const Columnas &valores)
{
    QStringList columnas, marcas;
    QVariantList params;
    for (const auto &[c, v] : valores) {
        columnas << QString::fromUtf8(c);
        marcas << QStringLiteral("?");
        params << v;
    }
    return db.exec(
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(QString::fromLatin1(tabla), columnas.join(QLatin1Char(',')), marcas.join(QLatin1Char(','))),
        params);
}

} // namespace testsupport
