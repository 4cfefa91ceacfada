#pragma once

// The stamped documents of a database and of a backup of it, by UUID (upper case): what a restore
// keeps, brings back or loses.

#include "platform/db/Backup.h"
#include "platform/db/Db.h"

#include <QSet>
#include <QString>

#include <gtest/gtest.h>

namespace testsupport {

inline QSet<QString> uuidsTimbrados(platform::db::Db &db)
{
    QSet<QString> out;
    auto filas = db.query(QStringLiteral("SELECT UUID FROM DATOSELECTRONICA WHERE UUID <> ''"));
    EXPECT_TRUE(filas.ok()) << (filas ? std::string() : filas.error().text().toStdString());
    for (const auto &f : filas.valueOr({}))
        out.insert(f.text(QStringLiteral("UUID")).trimmed().toUpper());
    return out;
}

// Read from the backup file alone.
inline QSet<QString> uuidsTimbradosDe(platform::db::Db &db, const QString &archivo)
{
    QSet<QString> out;
    auto filas =
        platform::db::backupRows(db, archivo, QStringLiteral("DATOSELECTRONICA"), {QStringLiteral("UUID")});
    EXPECT_TRUE(filas.ok()) << (filas ? std::string() : filas.error().text().toStdString());
    for (const auto &f : filas.valueOr({}))
        if (!f.value(0).trimmed().isEmpty())
            out.insert(f.value(0).trimmed().toUpper());
    return out;
}

} // namespace testsupport
