// A new database: its creation, its first start and every start after.
#include "EsquemaFixture.h"

#include "schema/Tablas.h"

using schematest::kHashPrueba;

namespace {

// Nothing is created in SetUp here, unlike in the conversion tests: each test decides whether it
// needs the bare creation or also the first start.
class EsquemaNuevo : public schematest::EsquemaTest {};
TELORINA_DB_TEST_SUITE(EsquemaNuevo);

TEST_P(EsquemaNuevo, theFirstStartLeavesTheSchemaOfTheGoldenListing)
{
    creaYActualiza();
    EXPECT_TRUE(sink.messages.isEmpty()) << schematest::textos(sink);
    // The comparison covers the result of creation and upgrade together. It runs in both
    // directions and by column position, so an extra table or a column added in another order
    // fails as well.
    const QString d = schematest::diferencias(schematest::listadoReferencia(), schematest::listado(db()));
    EXPECT_TRUE(d.isEmpty()) << d.toStdString();
}

TEST_P(EsquemaNuevo, aSecondStartIssuesNoSchemaStatement)
{
    creaYActualiza();
    const schematest::Listado antes = schematest::listado(db());
    // The counter is read after the first start, so the equality below means that the second start
    // sent no schema statement at all, not even one that would have had no effect.
    const int ddl = db().ddlCount();

    auto e = entorno();
    schema::actualizaEsquema(e);
    EXPECT_EQ(db().ddlCount(), ddl);
    EXPECT_TRUE(sink.messages.isEmpty()) << schematest::textos(sink);
    EXPECT_EQ(schematest::listado(db()), antes);

    // A false value in an ok result is the answer for a database that already exists; it is not an
    // error. The single hash request counted below comes from the first start, since CreaBaseDatos
    // receives its hash as an argument and does not use the callback.
    auto otra = schema::CreaBaseDatos(db(), kHashPrueba);
    ASSERT_TRUE(otra.ok());
    EXPECT_FALSE(*otra) << "an existing database is left untouched";
    EXPECT_EQ(db().ddlCount(), ddl);
    EXPECT_EQ(hashesPedidos, 1) << "the password hash is asked only to rebuild the operators table";
}

TEST_P(EsquemaNuevo, theCreationMakesTheThirteenBaseTablesAndTheFirstAdministrator)
{
    auto creada = schema::CreaBaseDatos(db(), kHashPrueba);
    ASSERT_TRUE(creada.ok()) << creada.error().text().toStdString();
    EXPECT_TRUE(*creada);
    auto tablas = db().tables();
    ASSERT_TRUE(tablas.ok());
    EXPECT_EQ(tablas->size(), 13);

    auto filas = db().query(QStringLiteral("SELECT * FROM USUARIOS"));
    ASSERT_TRUE(filas.ok());
    ASSERT_EQ(filas->size(), 1);
    const auto &admin = filas->first();
    EXPECT_EQ(admin.text(QStringLiteral("LOGIN")), QStringLiteral("ADMIN"));
    EXPECT_EQ(admin.text(QStringLiteral("NOMBRE")), QStringLiteral("Administrador"));
    EXPECT_EQ(admin.text(QStringLiteral("PASSWORD")), kHashPrueba);
    // The seeded password is marked to be changed at the first sign-in, whichever workstation's.
    for (const QString &flag : admin.columns().mid(3)) {
        // The loop leaves out the first three columns and expects 1 in these three flags and 0 in
        // the rest, so a flag added to the table later must default to 0 or be named here. Case is
        // ignored because the engines may return column names in different case.
        const bool concedido = flag.compare(QLatin1String("PTODOS"), Qt::CaseInsensitive) == 0 ||
                               flag.compare(QLatin1String("ACTIVADO"), Qt::CaseInsensitive) == 0 ||
                               flag.compare(QLatin1String("CAMBIARPASSWORD"), Qt::CaseInsensitive) == 0;
        EXPECT_EQ(admin.integer(flag), concedido ? 1 : 0) << flag.toStdString();
    }
}

TEST_P(EsquemaNuevo, theFirstStartSeedsTheAdministratorAndTheUpdateState)
{
    creaYActualiza();
    auto filas = db().query(QStringLiteral("SELECT * FROM USUARIOS"));
    ASSERT_TRUE(filas.ok());
    ASSERT_EQ(filas->size(), 1);
    const auto &admin = filas->first();
    EXPECT_EQ(admin.integer(QStringLiteral("id")), 1);
    EXPECT_EQ(admin.text(QStringLiteral("login")), QStringLiteral("ADMIN"));
    EXPECT_EQ(admin.text(QStringLiteral("nombre")), QStringLiteral("Administrador"));
    EXPECT_EQ(admin.text(QStringLiteral("password")), kHashPrueba);
    // Counting the flags keeps the loop honest: if the names changed and none matched, no check
    // inside it would run, and only the total of 40 would tell.
    int flags = 0;
    for (const QString &c : admin.columns()) {
        if (c.startsWith(QLatin1String("p_"), Qt::CaseInsensitive) ||
            c.compare(QLatin1String("sucursal"), Qt::CaseInsensitive) == 0 ||
            c.compare(QLatin1String("Activado"), Qt::CaseInsensitive) == 0) {
            EXPECT_EQ(admin.integer(c), 1) << c.toStdString();
            ++flags;
        }
    }
    EXPECT_EQ(flags, 40);
    EXPECT_EQ(admin.integer(QStringLiteral("CAMBIARPASSWORD")), 1)
        << "the rebuilt table keeps the seed to change";

    auto estado = db().query(QStringLiteral("SELECT * FROM ESTADO_ACTUALIZACION"));
    ASSERT_TRUE(estado.ok());
    ASSERT_EQ(estado->size(), 1);
    EXPECT_EQ(estado->first().integer(QStringLiteral("ACTUALIZACION_DISPONIBLE")), -1);
    EXPECT_FALSE(estado->first().isNull(QStringLiteral("VERSION_ACTUALIZACION")));
    EXPECT_TRUE(estado->first().text(QStringLiteral("URL_ACTUALIZACION")).isEmpty());
}

TEST_P(EsquemaNuevo, aCreationThatFailsMidwayLeavesNoTable)
{
    // CLIENTES, the last base table, cannot be made while an index holds its name.
    ASSERT_TRUE(db().exec(QStringLiteral("CREATE TABLE OTRA (X int)")).ok());
    // Tables and indexes share one set of names in both SQLite and PostgreSQL, so this index
    // blocks the table CLIENTES. The failure thus comes after the other base tables were made.
    ASSERT_TRUE(
        db().createIndex(QStringLiteral("CLIENTES"), QStringLiteral("OTRA"), {QStringLiteral("X")}).ok());

    auto creada = schema::CreaBaseDatos(db(), kHashPrueba);
    EXPECT_FALSE(creada.ok());
    // Only the base tables are looked for: OTRA was made outside the creation and is not part of
    // what it must undo.
    for (const auto &t : schema::tablasBase()) {
        auto existe = db().tableExists(t.name);
        ASSERT_TRUE(existe.ok());
        EXPECT_FALSE(*existe) << t.name.toStdString();
    }
}

// A null hash ends in an error and an empty database, so no installation is left with tables but
// no usable administrator.
TEST_P(EsquemaNuevo, aCreationWithoutAdministratorPasswordIsRefused)
{
    auto creada = schema::CreaBaseDatos(db(), QString());
    EXPECT_FALSE(creada.ok());
    auto tablas = db().tables();
    ASSERT_TRUE(tablas.ok());
    EXPECT_TRUE(tablas->isEmpty());
}

} // namespace
