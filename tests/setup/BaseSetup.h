#pragma once

// A database on the program's whole schema, as a new installation gets it, with the
// administrator seeded by the schema, and the helpers the issuer, series and operator tests share.

#include "platform/settings/SecretStore.h"
#include "schema/AdministradorInicial.h"
#include "schema/Esquema.h"
#include "shell/Permisos.h"
#include "support/BaseEsquema.h"
#include "support/TestDb.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

namespace pruebasetup {

// Flags with only the given ones set to 1.
inline shell::Permisos permisos(std::initializer_list<shell::Permiso> activos)
{
    shell::Permisos p;
    for (auto f : activos)
        p.asigna(f, 1);
    return p;
}

using testsupport::mensajes;

class BaseSetup : public testsupport::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(carpeta.isValid());
        auto abierto = platform::settings::SecretStore::open(carpeta.filePath(QStringLiteral("secretos")));
        ASSERT_TRUE(abierto.ok()) << abierto.error().text().toStdString();
        secretos = std::make_unique<platform::settings::SecretStore>(std::move(*abierto));
    }

    std::optional<testsupport::Plantilla> estadoInicial() const override
    {
        return testsupport::plantillaEsquema(hashAdministrador(), QStringLiteral("administrador inicial"));
    }

    // The administrator's initial password as the schema seeds it, hashed once for every test.
    static QString hashAdministrador()
    {
        static const QString hash =
            schema::hashPasswordAdministrador(QString::fromLatin1(schema::kPasswordAdministradorInicial))
                .valueOr({});
        return hash;
    }

    void ejecuta(const QString &sql, const QVariantList &params = {})
    {
        auto r = db().exec(sql, params);
        ASSERT_TRUE(r.ok()) << r.error().text().toStdString() << " " << sql.toStdString();
    }
    QVariant valor(const QString &sql, const QVariantList &params = {})
    {
        auto r = db().scalar(sql, params);
        EXPECT_TRUE(r.ok()) << (r ? "" : r.error().text().toStdString());
        return r ? *r : QVariant();
    }
    qint64 cuenta(const QString &tabla)
    {
        return valor(QStringLiteral("SELECT COUNT(*) FROM ") + tabla).toLongLong();
    }

    QTemporaryDir carpeta;
    platform::RecordingSink sink;
    std::unique_ptr<platform::settings::SecretStore> secretos;
};

} // namespace pruebasetup
