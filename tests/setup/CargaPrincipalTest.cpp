/*
 * Runs the main load on a scratch database, with the provider updates and final validations
 * replaced by lambdas, and compares the order of the reported steps with the schema's own list.
 * The fixture prepares the database first and only then opens the connection the load uses. One
 * list collects the names reported through alPaso, the other the lambdas that really ran, so a
 * step that is reported but skipped shows as a difference between them. A second load on the same
 * database then covers the skipped step and checks that the schema has settled.
 */
#include "setup/CargaPrincipal.h"

#include "SetupPrueba.h"
#include "schema/Esquema.h"
#include "setup/EmisorVarsis.h"
#include "support/TestDb.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

class CargaPrincipalTest : public testsupport::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // A skip in the base SetUp returns only from the base, so it has to be asked for again
        // here before the database is touched.
        if (IsSkipped())
            return;
        ASSERT_TRUE(setup::PreparaBaseDatos(
            scratch().settings(), [] { return platform::Result<QString>(QStringLiteral("$scrypt$x")); }));
        // Opened after the preparation, so the load starts from the tables it left.
        e.ctx->cnSistema = scratch().reopen();
        e.ctx->RFCContribuyente = QStringLiteral("EKU9003173C9");
    }
    bool existe(const char *tabla)
    {
        // A failed query reads as a missing table, so the positive checks also prove that the
        // query worked.
        const auto r = e.ctx->db().tableExists(QString::fromLatin1(tabla));
        return r.ok() && *r;
    }
    pruebas::Estacion e;
};

TEST_P(CargaPrincipalTest, runsTheStepsInTheLoadOrder)
{
    QStringList orden;
    QStringList vistos;
    setup::PasosCarga p;
    p.alPaso = [&](const QString &paso) { orden << paso; };
    // The same lambda serves both loads. By the second one CANCELACION exists, so the position
    // checks hold only for the first call.
    bool primera = true;
    p.ActualizaListaPacs = [&] {
        vistos << QStringLiteral("lista");
        if (primera) {
            EXPECT_TRUE(existe("ZEV_MULTIPAC")) << "step 6 ran before the downloads";
            EXPECT_FALSE(existe("CANCELACION")) << "step 18 runs after them";
            primera = false;
        }
        throw std::runtime_error("sin red"); // a failing step stops nothing
    };
    p.ActualizaUrlsPacs = [&] { vistos << QStringLiteral("urls"); };
    p.ActualizaUsuariosPacs = [&] { vistos << QStringLiteral("usuarios"); };
    p.ValidaCatalogos40 = [&] {
        vistos << QStringLiteral("catalogos");
        EXPECT_TRUE(existe("CAT_EXPORTACION"));
        EXPECT_TRUE(existe("CANCELACION"));
    };
    p.ValidaDenominacion = [&] { vistos << QStringLiteral("denominacion"); };
    setup::CargaPrincipal(*e.ctx, p);

    // Two loops over the schema's steps leave a gap for the provider steps: numbers up to 6, the
    // three names below, then 9 onwards. A schema step numbered 7 or 8 would enter neither loop.
    QStringList esperado;
    for (const auto &paso : schema::pasosEsquema())
        if (paso.numero <= 6)
            esperado << QString::fromLatin1(paso.nombre);
    esperado << QStringLiteral("ActualizaListaPacs") << QStringLiteral("ActualizaUrlsPacs")
             << QStringLiteral("UsuariosPacs");
    for (const auto &paso : schema::pasosEsquema())
        if (paso.numero >= 9)
            esperado << QString::fromLatin1(paso.nombre);
    esperado << QStringLiteral("MarcaBaseDatos");
    esperado << QStringLiteral("ValidaCatalogos40") << QStringLiteral("ValidaDenominacion");
    EXPECT_EQ(orden, esperado);
    // UsuariosPacs is in orden although "usuarios" is not here: the step is reported even when its
    // lambda is not called.
    EXPECT_EQ(vistos, (QStringList{QStringLiteral("lista"), QStringLiteral("urls"),
                                   QStringLiteral("catalogos"), QStringLiteral("denominacion")}))
        << "no PAC account row for the issuer: its download is skipped";
    // The database the first run made and the load brought up to date is known for the program's,
    // at the layout the steps leave, so its backups restore.
    if (e.ctx->db().engine() == platform::db::Engine::SQLite) {
        EXPECT_EQ(e.ctx->db().scalar(QStringLiteral("PRAGMA application_id")).valueOr({}).toLongLong(),
                  schema::kIdAplicacion);
        EXPECT_EQ(e.ctx->db().scalar(QStringLiteral("PRAGMA user_version")).valueOr({}).toInt(),
                  schema::kVersionEsquema);
    }

    // With a PAC account row for the issuer (letter case aside) the accounts download runs; a
    // second load changes the schema no more.
    ASSERT_TRUE(
        e.ctx->db().exec(QStringLiteral("INSERT INTO USUARIOSPACS (RFC, PAC) VALUES ('eku9003173c9', 'X')")));
    vistos.clear();
    // Counted after the insert and just before the load, so any difference belongs to the second
    // load alone.
    const int ddl = e.ctx->db().ddlCount();
    setup::CargaPrincipal(*e.ctx, p);
    EXPECT_TRUE(vistos.contains(QStringLiteral("usuarios")));
    EXPECT_EQ(e.ctx->db().ddlCount(), ddl);
}

TELORINA_DB_TEST_SUITE(CargaPrincipalTest);

} // namespace
