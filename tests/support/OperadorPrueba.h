#pragma once

// An operator row as the operators' editor leaves one, for the tests whose binaries do not link
// the editor: active, every flag 0 but all permissions as given.

#include "platform/db/Db.h"

#include <QStringList>

namespace testsupport {

inline platform::Status agregaOperadorPrueba(platform::db::Db &db, const QString &login, bool todo)
{
    const auto columnas = db.columns(QStringLiteral("USUARIOS"));
    if (!columnas)
        return columnas.error();
    QStringList nombres{QStringLiteral("login"), QStringLiteral("password"), QStringLiteral("nombre"),
                        QStringLiteral("sucursal"), QStringLiteral("activado")};
    QVariantList valores{login, QStringLiteral("x"), login, 0, 1};
    for (const auto &c : *columnas)
        if (c.name.startsWith(QLatin1String("p_"), Qt::CaseInsensitive) ||
            c.name.compare(QLatin1String("PIMPORTACAT"), Qt::CaseInsensitive) == 0) {
            nombres << c.name;
            valores << (c.name.compare(QLatin1String("p_todo"), Qt::CaseInsensitive) == 0 && todo ? 1 : 0);
        }
    QStringList marcas;
    for (qsizetype i = 0; i < nombres.size(); ++i)
        marcas << QStringLiteral("?");
    const auto r = db.exec(QStringLiteral("INSERT INTO USUARIOS (%1) VALUES (%2)")
                               .arg(nombres.join(QLatin1Char(',')), marcas.join(QLatin1Char(','))),
                           valores);
    if (!r)
        return r.error();
    return {};
}

} // namespace testsupport
