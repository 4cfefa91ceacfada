/*
 * Tests how the issuer given at start is reconciled with the single row of VARSIS.
 * GuardaEmisorVarsis works on an open connection and answers Nuevo, Mismo or Otro;
 * ConectaYGuardaEmisor opens its own from settings, does the same and also returns the issuer as
 * the row has it. The cases prepare the row with fila(), make the call and read the row back with
 * varsis(), since a row already there wins over the issuer passed in. The schema turn is checked
 * by holding it during starts that should not ask for it.
 */
#include "setup/EmisorVarsis.h"

#include "schema/Esquema.h"
#include "schema/Tablas.h"
#include "support/TestDb.h"

#include <gtest/gtest.h>

using setup::DatosEmisor;
using setup::EstadoEmisor;

namespace {

DatosEmisor emisor(const char *nombre, const char *rfc)
{
    DatosEmisor e;
    e.nombre = QString::fromUtf8(nombre);
    e.rfc = QString::fromUtf8(rfc);
    // Filled by position, in the order street, neighbourhood, city, borough, state, country,
    // postal code and mail, so the order of the members matters.
    e.domicilio = {QStringLiteral("CALLE"), QStringLiteral("COL"),   QStringLiteral("CD"),
                   QStringLiteral("DEL"),   QStringLiteral("EDO"),   QStringLiteral("MEX"),
                   QStringLiteral("01000"), QStringLiteral("A@B.MX")};
    return e;
}

// Gives each case a database whose only prepared table is an empty VARSIS. It is created from the
// schema's own definition, so the columns are the ones the program uses.
class EmisorVarsisTest : public testsupport::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // A skip inside the base SetUp only leaves that function. Without this check the next line
        // would use a database that was never made ready.
        if (IsSkipped())
            return;
        ASSERT_TRUE(db().createTable(schema::tabla(QStringLiteral("VARSIS"))));
    }
    // Leaving out empresa binds a null value, which is how a row whose EMPRESA is still to be
    // filled is made.
    void fila(const char *nombre, const char *rfc, const char *calle, const QVariant &empresa = {})
    {
        ASSERT_TRUE(db().exec(
            QStringLiteral("INSERT INTO VARSIS (CONTRIBUYENTE, RFC, DIRECCION, EMPRESA) VALUES (?, ?, ?, ?)"),
            {QString::fromUtf8(nombre), QString::fromUtf8(rfc), QString::fromUtf8(calle), empresa}));
    }
    // Uses EXPECT because ASSERT cannot be used in a function that returns a value. The size check
    // also catches a second issuer row.
    platform::db::Row varsis()
    {
        auto r = db().query(QStringLiteral("SELECT * FROM VARSIS"));
        EXPECT_TRUE(r.ok());
        EXPECT_EQ(r->size(), 1);
        return r->value(0);
    }
};

TEST_P(EmisorVarsisTest, emptyTableGetsTheIssuer)
{
    const auto e = emisor("O'BRIEN & ASOCIADOS", "EKU9003173C9");
    const auto estado = setup::GuardaEmisorVarsis(db(), e);
    ASSERT_TRUE(estado.ok());
    EXPECT_EQ(*estado, EstadoEmisor::Nuevo);
    const auto f = varsis();
    EXPECT_EQ(f.text(QStringLiteral("CONTRIBUYENTE")), u"O'BRIEN & ASOCIADOS")
        << "stored with its apostrophe";
    EXPECT_EQ(f.text(QStringLiteral("RFC")), u"EKU9003173C9");
    EXPECT_EQ(f.text(QStringLiteral("DIRECCION")), u"CALLE");
    EXPECT_EQ(f.text(QStringLiteral("CP")), u"01000");
    EXPECT_EQ(f.text(QStringLiteral("REMITENTE")), u"A@B.MX");
}

TEST_P(EmisorVarsisTest, theRowIsTheSourceOfTruth)
{
    // The name decides who the issuer is, trimmed but with its letter case: "  ACME " is ACME and
    // "acme" is not. The RFC does not change that answer, but it must match too before an empty
    // EMPRESA is filled, so ACME with another RFC gives Mismo and leaves EMPRESA empty.
    const struct {
        const char *why;
        const char *nombre;
        const char *rfc;
        EstadoEmisor estado;
        const char *empresa; // after the call
    } casos[] = {
        {"same issuer: an empty EMPRESA takes the name", "ACME", "EKU9003173C9", EstadoEmisor::Mismo, "ACME"},
        {"same name, another RFC: nothing written", "ACME", "XAXX010101000", EstadoEmisor::Mismo, ""},
        {"name with blanks around it is the same", "  ACME ", "EKU9003173C9", EstadoEmisor::Mismo, "ACME"},
        {"another issuer: never overwritten", "OTRA", "XAXX010101000", EstadoEmisor::Otro, ""},
        {"letter case makes another issuer", "acme", "EKU9003173C9", EstadoEmisor::Otro, ""},
    };
    for (const auto &c : casos) {
        // Each case starts from the same row, since an earlier one may have filled EMPRESA.
        ASSERT_TRUE(db().exec(QStringLiteral("DELETE FROM VARSIS")));
        fila("ACME", "EKU9003173C9", "CALLE DE LA BASE");
        const auto estado = setup::GuardaEmisorVarsis(db(), emisor(c.nombre, c.rfc));
        ASSERT_TRUE(estado.ok()) << c.why;
        EXPECT_EQ(*estado, c.estado) << c.why;
        const auto f = varsis();
        EXPECT_EQ(f.text(QStringLiteral("CONTRIBUYENTE")), u"ACME") << c.why;
        EXPECT_EQ(f.text(QStringLiteral("RFC")), u"EKU9003173C9") << c.why;
        EXPECT_EQ(f.text(QStringLiteral("DIRECCION")), u"CALLE DE LA BASE") << c.why << ": the address stays";
        EXPECT_EQ(f.text(QStringLiteral("EMPRESA")), QString::fromUtf8(c.empresa)) << c.why;
    }
}

TEST_P(EmisorVarsisTest, connectingReadsTheRow)
{
    fila("ACME", "EKU9003173C9", "CALLE DE LA BASE", QStringLiteral("ACME COMERCIAL"));
    // The issuer passed in differs from the stored one, so each value checked below can come only
    // from the row.
    auto r = setup::ConectaYGuardaEmisor(scratch().settings(), emisor("OTRA", "XAXX010101000"));
    ASSERT_TRUE(r.ok()) << qPrintable(r.error().text());
    EXPECT_EQ(r->estado, EstadoEmisor::Otro);
    EXPECT_EQ(r->emisor.nombre, u"ACME");
    EXPECT_EQ(r->emisor.rfc, u"EKU9003173C9");
    EXPECT_EQ(r->emisor.domicilio.calle, u"CALLE DE LA BASE");
    EXPECT_TRUE(r->emisor.domicilio.colonia.isEmpty()) << "NULL reads empty";
    ASSERT_TRUE(db().exec(QStringLiteral("DROP TABLE VARSIS")));
    // With the table gone the call has to fail with a code the caller can recognise, and must not
    // create the table by itself.
    auto sin = setup::ConectaYGuardaEmisor(scratch().settings(), emisor("ACME", "EKU9003173C9"));
    ASSERT_FALSE(sin.ok());
    EXPECT_EQ(sin.error().code, u"sin-tablas");
}

// A start whose issuer row needs no write takes no schema turn (whose lock file goes to the disk
// at every start); a start that writes takes it and decides the write again under it.
TEST_P(EmisorVarsisTest, onlyAStartThatWritesTakesTheSchemaTurn)
{
    // Goes through settings, so each call opens a connection of its own, as a separate start
    // would, and competes with the lock held by the fixture's connection.
    const auto conecta = [this](const char *nombre, const char *rfc) {
        return setup::ConectaYGuardaEmisor(scratch().settings(), emisor(nombre, rfc));
    };
    if (db().engine() == platform::db::Engine::SQLite) {
        // Another start holds the turn: one that asked for it would wait, then fail.
        platform::db::SessionLock otro(db(), schema::kTurnoEsquema);
        ASSERT_TRUE(otro.taken());
        const struct {
            const char *why;
            const char *nombre;
            EstadoEmisor estado;
        } casos[] = {{"this issuer, already named", "ACME", EstadoEmisor::Mismo},
                     {"another issuer", "OTRA", EstadoEmisor::Otro}};
        // With EMPRESA already filled there is nothing to complete for ACME, and OTRA may not
        // overwrite the row, so neither start has a write to make.
        fila("ACME", "EKU9003173C9", "CALLE", QStringLiteral("ACME COMERCIAL"));
        for (const auto &c : casos) {
            const auto r = conecta(c.nombre, "EKU9003173C9");
            ASSERT_TRUE(r.ok()) << c.why << ": " << qPrintable(r.error().text());
            EXPECT_EQ(r->estado, c.estado) << c.why;
        }
        // Empties the table so that the next start has to write. The lock is released as the block
        // ends, which must happen before that start asks for the turn.
        ASSERT_TRUE(db().exec(QStringLiteral("DELETE FROM VARSIS")));
    }
    // With the turn free, the writes are made.
    auto nuevo = conecta("ACME", "EKU9003173C9");
    ASSERT_TRUE(nuevo.ok()) << qPrintable(nuevo.error().text());
    EXPECT_EQ(nuevo->estado, EstadoEmisor::Nuevo);
    EXPECT_EQ(nuevo->emisor.nombre, u"ACME") << "the row just written is read back";
    // Emptying EMPRESA creates the other reason to write: the issuer is the same but its company
    // name has to be filled in.
    ASSERT_TRUE(db().exec(QStringLiteral("UPDATE VARSIS SET EMPRESA = NULL")));
    auto nombrado = conecta("ACME", "EKU9003173C9");
    ASSERT_TRUE(nombrado.ok()) << qPrintable(nombrado.error().text());
    EXPECT_EQ(nombrado->estado, EstadoEmisor::Mismo);
    EXPECT_EQ(varsis().text(QStringLiteral("EMPRESA")), u"ACME");
}

// Only names made of plain letters, digits and underscores that do not begin with a digit are
// accepted, because a database name is an identifier and cannot be bound as a parameter.
TEST(EmisorVarsis, onlyPlainNamesBecomeServerDatabases)
{
    for (const char *bueno : {"VEDUDADIR", "_x1", "Telorina_2024"})
        EXPECT_TRUE(setup::nombreBaseDatosValido(QString::fromLatin1(bueno))) << bueno;
    for (const char *malo : {"", "1abc", "a-b", "a\"; DROP DATABASE x; --", "ñandu", "a b"})
        EXPECT_FALSE(setup::nombreBaseDatosValido(QString::fromUtf8(malo))) << malo;
    // Each of the 64 characters is allowed, so it is the length alone that rules this name out.
    EXPECT_FALSE(setup::nombreBaseDatosValido(QString(64, QLatin1Char('a'))));
}

TELORINA_DB_TEST_SUITE(EmisorVarsisTest);

} // namespace
