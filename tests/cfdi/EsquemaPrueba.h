#pragma once

// A database test on the program's whole schema, created and brought up to date as a new
// installation gets it.

#include "schema/Esquema.h"
#include "support/TestDb.h"

#include <gtest/gtest.h>

namespace pruebapki {

class BaseConEsquema : public testsupport::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        // The schema stores whatever hash it is given for the administrator.
        const QString hash = QStringLiteral("$scrypt$prueba");
        auto creada = schema::CreaBaseDatos(db(), hash);
        ASSERT_TRUE(creada.ok()) << creada.error().text().toStdString();
        platform::RecordingSink pasos;
        schema::Entorno e{db(), pasos, [hash] { return hash; }};
        schema::actualizaEsquema(e);
        ASSERT_TRUE(pasos.messages.isEmpty()) << pasos.messages.first().text.toStdString();
    }

    void ejecuta(const QString &sql, const QVariantList &params = {})
    {
        auto r = db().exec(sql, params);
        ASSERT_TRUE(r.ok()) << r.error().text().toStdString();
    }
    QVariant valor(const QString &sql, const QVariantList &params = {})
    {
        auto r = db().scalar(sql, params);
        EXPECT_TRUE(r.ok()) << (r ? "" : r.error().text().toStdString());
        return r ? *r : QVariant();
    }
};

} // namespace pruebapki
