#pragma once

#include "platform/db/Db.h"
#include "platform/settings/PasswordHash.h"
#include "shell/Permisos.h"

#include <QMap>

#include <gtest/gtest.h>

namespace pruebas {

// The operators table in its current layout (login, password hash, name, active flag and the 37
// permission flags), as the schema leaves it.
inline void creaUsuarios(platform::db::Db &db, bool conActivo = false)
{
    using platform::db::ColumnDef;
    using platform::db::ColumnType;
    using platform::db::SqlType;
    auto col = [](const QString &n, ColumnType t) {
        ColumnDef c;
        c.name = n;
        c.type = t;
        return c;
    };
    platform::db::TableDef t;
    t.name = QStringLiteral("USUARIOS");
    t.columns = {col(QStringLiteral("login"), ColumnType::varchar(20)),
                 col(QStringLiteral("password"), ColumnType::varchar(255)),
                 col(QStringLiteral("nombre"), ColumnType::varchar(200)),
                 col(QStringLiteral("Activado"), ColumnType::of(SqlType::Int))};
    if (conActivo)
        t.columns.append(col(QStringLiteral("ACTIVO"), ColumnType::of(SqlType::Int)));
    for (int i = 0; i < shell::kNumPermisos; ++i)
        t.columns.append(
            col(QString::fromLatin1(shell::columnaPermiso(shell::Permiso(i))), ColumnType::of(SqlType::Int)));
    ASSERT_TRUE(db.createTable(t));
}

// One operator; the password is kept as the hash of its upper-case form. Flags not given are 0,
// a flag given as a null QVariant is NULL.
inline void agregaOperador(platform::db::Db &db, const QString &login, const QString &password,
                           const QMap<shell::Permiso, QVariant> &flags = {}, int activado = 1)
{
    const auto hash = platform::settings::PasswordHash::hash(password.toUpper(), {10, 8, 1});
    ASSERT_TRUE(hash.ok());
    QStringList columnas = {QStringLiteral("login"), QStringLiteral("password"), QStringLiteral("nombre"),
                            QStringLiteral("Activado")};
    QVariantList valores = {login, *hash, QString(QStringLiteral("Operador ") + login), activado};
    for (int i = 0; i < shell::kNumPermisos; ++i) {
        columnas << QString::fromLatin1(shell::columnaPermiso(shell::Permiso(i)));
        valores << flags.value(shell::Permiso(i), 0);
    }
    QStringList marcas;
    for (int i = 0; i < columnas.size(); ++i)
        marcas << QStringLiteral("?");
    const auto r = db.exec(QStringLiteral("INSERT INTO USUARIOS (%1) VALUES (%2)")
                               .arg(columnas.join(QLatin1Char(',')), marcas.join(QLatin1Char(','))),
                           valores);
    ASSERT_TRUE(r.ok()) << qPrintable(r.error().text());
}

} // namespace pruebas
