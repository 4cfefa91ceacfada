/*
 * Exercises the correction of the issuer's name and RFC: the validation by itself, the write to
 * the shared VARSIS row and the workstation's settings, and the refusal when the administrator's
 * standing has changed. The database tests set up known data, call CorrigeRazonSocial with an
 * operator and the mark read for him, and read the results back through LeeRazonSocial and
 * LeeDatosGuardados. Both stores have to change together or both stay as they were. The mark has
 * to be taken before the operator is altered, because it stands for the moment the window opened.
 */
#include "setup/CorreccionEmisor.h"

#include "BaseSetup.h"
#include "platform/settings/Settings.h"
#include "setup/Configuracion.h"
#include "shell/Restauracion.h"
#include "support/OperadorPrueba.h"

namespace {

// Two empty fields report the name, not the RFC, which fixes the order. Blanks count as empty.
// "EKU9003173C" fails with 11 characters, while "EKU 003173C9" has the full 12 and fails for the
// space inside, so length alone does not decide. Both 12 and 13 characters pass, and Ñ counts as a
// letter.
TEST(ValidaRazonSocial, findsTheFirstProblemInTheFormsOrder)
{
    struct Caso {
        const char *nombre;
        const char *rfc;
        const char *campo; // nullptr: passes
        const char *mensaje;
    };
    const Caso casos[] = {
        {"  ", "EKU9003173C9", "txtContribuyente", "El campo Contribuyente es requerido"},
        {"", "", "txtContribuyente", "El campo Contribuyente es requerido"},
        {"ESCUELA KEMPER URGATE", " ", "txtRFC", "El campo RFC es requerido"},
        {"ESCUELA KEMPER URGATE", "EKU9003173C", "txtRFC", "Configuracíon del RFC no valida"},
        {"ESCUELA KEMPER URGATE", "EKU 003173C9", "txtRFC", "Configuracíon del RFC no valida"},
        {"ESCUELA KEMPER URGATE", "EKU9003173C9", nullptr, nullptr},
        {"JUAN PEREZ", "PEPJ800101AB1", nullptr, nullptr},
        {"ÑOÑO SA", "ÑOÑ010101AB1", nullptr, nullptr},
    };
    for (const auto &c : casos) {
        // The table is read as UTF-8 because of the Ñ: taken as Latin-1 each one would become two
        // characters and the RFC would have the wrong length.
        const auto r = setup::ValidaRazonSocial({QString::fromUtf8(c.nombre), QString::fromUtf8(c.rfc)});
        // A passing case has no problem to look at, so the loop moves on before r is dereferenced.
        if (!c.campo) {
            EXPECT_FALSE(r) << c.nombre << " / " << c.rfc;
            continue;
        }
        ASSERT_TRUE(r) << c.nombre << " / " << c.rfc;
        EXPECT_EQ(r->campo, QString::fromLatin1(c.campo));
        EXPECT_EQ(r->mensaje, QString::fromUtf8(c.mensaje));
    }
}

class CorreccionEmisorTest : public pruebasetup::BaseSetup {
protected:
    // Name and RFC as one list, so a single comparison covers both. A failed read gives an empty
    // list, which matches none of the expected rows.
    QStringList fila()
    {
        const auto r = setup::LeeRazonSocial(db());
        EXPECT_TRUE(r.ok());
        return r ? QStringList{r->contribuyente, r->rfc} : QStringList{};
    }
    // Reads the mark anew at each call, so this administrator is always up to date with the
    // database. The test of a changed administrator builds its own and keeps it across the change.
    shell::Guardante admin() { return {QStringLiteral("ADMIN"), shell::MarcaLectura(db())}; }
};

TEST_P(CorreccionEmisorTest, changesTheSharedRowAndTheWorkstationsCopyWithSingleApostrophes)
{
    platform::settings::Settings settings(carpeta.filePath(QStringLiteral("ajustes.ini")));
    struct Caso {
        const char *previo; // the issuer row before; nullptr: none
        const char *nombre;
        const char *rfc;
        const char *guardado;
    };
    const Caso casos[] = {
        {nullptr, "ESCUELA KEMPER URGATE", "EKU9003173C9", "ESCUELA KEMPER URGATE"},
        {"EMPRESA EQUIVOCADA", "  o'higgins y asociados  ", "oha010101ab1", "O'HIGGINS Y ASOCIADOS"},
    };
    for (const auto &c : casos) {
        // Each case starts without a row, so the one with no previous name makes the correction
        // insert, and the other makes it update.
        ejecuta(QStringLiteral("DELETE FROM VARSIS"));
        if (c.previo)
            ejecuta(
                QStringLiteral("INSERT INTO VARSIS (CONTRIBUYENTE, RFC, CIUDAD) VALUES (?, 'XAXX010101000', "
                               "'MERIDA')"),
                {QString::fromLatin1(c.previo)});
        const auto r = setup::CorrigeRazonSocial(db(), admin(), settings,
                                                 {QString::fromUtf8(c.nombre), QString::fromUtf8(c.rfc)});
        ASSERT_TRUE(r.ok()) << r.error().text().toStdString();
        // The RFC is expected in capitals: "oha010101ab1" is stored as "OHA010101AB1". The name is
        // also trimmed, and its apostrophe stays single in both stores.
        const QString rfc = QString::fromUtf8(c.rfc).toUpper();
        EXPECT_EQ(fila(), (QStringList{QString::fromUtf8(c.guardado), rfc}));
        // One row in both cases: inserted when there was none, and changed in place, not added to,
        // when there was one.
        EXPECT_EQ(cuenta(QStringLiteral("VARSIS")), 1);
        if (c.previo) {
            EXPECT_EQ(valor(QStringLiteral("SELECT CIUDAD FROM VARSIS")).toString(), QStringLiteral("MERIDA"))
                << "the rest of the row stays";
        }
        const auto guardados = setup::LeeDatosGuardados(settings, secretos.get());
        ASSERT_TRUE(guardados.ok());
        EXPECT_EQ(guardados->emisor.nombre, QString::fromUtf8(c.guardado));
        EXPECT_EQ(guardados->emisor.rfc, rfc);
    }
}

TEST_P(CorreccionEmisorTest, aFailedWriteLeavesTheSettingsAlone)
{
    platform::settings::Settings settings(carpeta.filePath(QStringLiteral("ajustes.ini")));
    ASSERT_TRUE(
        setup::GuardaRazonSocial(settings, QStringLiteral("ANTES"), QStringLiteral("AAA010101AAA")).ok());
    // Without the table the shared write has to fail while the operator is still a valid
    // administrator, so the failure comes from the database and not from his standing.
    ejecuta(QStringLiteral("DROP TABLE VARSIS"));
    EXPECT_FALSE(setup::CorrigeRazonSocial(db(), admin(), settings,
                                           {QStringLiteral("DESPUES"), QStringLiteral("EKU9003173C9")})
                     .ok());
    // The old name proves that the settings do not get ahead of the database: a failed correction
    // must not leave this workstation with a name the shared row lacks.
    const auto guardados = setup::LeeDatosGuardados(settings, secretos.get());
    ASSERT_TRUE(guardados.ok());
    EXPECT_EQ(guardados->emisor.nombre, QStringLiteral("ANTES"));
}

// Only an administrator corrects the name and RFC, as the database holds him when the correction
// writes: one demoted, deactivated or removed after the window opened writes nothing, here nor in
// the workstation's settings; kept as he was, the same correction is written.
TEST_P(CorreccionEmisorTest, anAdministratorChangedAfterTheWindowOpenedCorrectsNothing)
{
    platform::settings::Settings settings(carpeta.filePath(QStringLiteral("ajustes.ini")));
    ASSERT_TRUE(
        setup::GuardaRazonSocial(settings, QStringLiteral("ANTES"), QStringLiteral("AAA010101AAA")).ok());
    ejecuta(QStringLiteral("DELETE FROM VARSIS"));
    ejecuta(QStringLiteral("INSERT INTO VARSIS (CONTRIBUYENTE, RFC) VALUES ('ANTES', 'AAA010101AAA')"));
    const QString jefe = QStringLiteral("JEFE");
    // The row and the settings are written once, before the loop, and the refused cases expect to
    // find them still at ANTES. The case without SQL writes DESPUES, so it has to come after all
    // the refused ones in the list.
    for (const auto &c : testsupport::cambiosAdministrador(jefe)) {
        SCOPED_TRACE(c.caso);
        ASSERT_TRUE(testsupport::administradorPrueba(db(), jefe));
        // Taken before the case's SQL runs, as a window opened earlier would hold it. Read
        // afterwards, it would describe the operator already changed and the test would lose its
        // point.
        const shell::Guardante quien{jefe, shell::MarcaLectura(db())};
        if (!c.sql.isEmpty())
            ejecuta(c.sql);
        const auto r = setup::CorrigeRazonSocial(db(), quien, settings,
                                                 {QStringLiteral("DESPUES"), QStringLiteral("EKU9003173C9")});
        const auto guardados = setup::LeeDatosGuardados(settings, secretos.get());
        ASSERT_TRUE(guardados.ok());
        // The control case: nothing happened to the operator, so the same call must succeed. It
        // shows that the refusals come from the change and not from the data or the setup.
        if (c.sql.isEmpty()) {
            ASSERT_TRUE(r.ok()) << r.error().text().toStdString();
            EXPECT_EQ(fila(), (QStringList{QStringLiteral("DESPUES"), QStringLiteral("EKU9003173C9")}));
            EXPECT_EQ(guardados->emisor.nombre, QStringLiteral("DESPUES"));
            continue;
        }
        ASSERT_FALSE(r.ok()) << "corrected by an operator without his standing";
        EXPECT_EQ(r.error().message, c.mensaje);
        EXPECT_EQ(fila(), (QStringList{QStringLiteral("ANTES"), QStringLiteral("AAA010101AAA")}));
        EXPECT_EQ(guardados->emisor.nombre, QStringLiteral("ANTES"));
    }
}

TELORINA_DB_TEST_SUITE(CorreccionEmisorTest);

} // namespace
