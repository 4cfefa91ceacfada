// The data steps: the operators table rebuild and the series and branch conversions.
#include "EsquemaFixture.h"

#include "platform/settings/PasswordHash.h"
#include "platform/settings/Settings.h"
#include "schema/AdministradorInicial.h"
#include "schema/Conversiones.h"
#include "schema/Tablas.h"

#include <QDateTime>
#include <QTemporaryDir>

namespace {

// Every test here starts from a database that was created and started once, so all tables and
// columns of the current schema are present before any row goes in. The helpers fill CLAFIEL, the
// series, and SUCURSALES, the branches; a test then calls one data step directly and reads the
// rows back. Since the steps change rows and not the layout, what a test inserts after SetUp is
// exactly what the step meets.
class Conversiones : public schematest::EsquemaTest {
protected:
    void SetUp() override
    {
        EsquemaTest::SetUp();
        // A skip raised in the base SetUp returns only from that function. Without this check the
        // creation would still run in a test already marked as skipped.
        if (!IsSkipped())
            creaYActualiza();
    }
    // The ASSERT leaves only this helper: a refused statement marks the test as failed, but the
    // test's body goes on with its next line. The same holds for serie, sucursal and
    // rechazaCambio, which go through here.
    void exec(const QString &sql, const QVariantList &valores = {})
    {
        auto r = db().exec(sql, valores);
        ASSERT_TRUE(r.ok()) << sql.toStdString() << ": " << r.error().text().toStdString();
    }
    // A null pointer is bound as a typed null QVariant and so stored as NULL, while "" would be
    // stored as an empty text. The steps' tests need the two kept apart, because a series without
    // a kind is one whose TIPO_DOCUMENTO is NULL.
    void serie(const char *s, const char *tipo = nullptr, const char *certificado = nullptr)
    {
        exec(QStringLiteral("INSERT INTO CLAFIEL (serie, TIPO_DOCUMENTO, CERTIFICADO) VALUES (?,?,?)"),
             {QString::fromUtf8(s),
              tipo ? QVariant(QString::fromUtf8(tipo)) : QVariant(QMetaType(QMetaType::QString)),
              certificado ? QVariant(QString::fromUtf8(certificado))
                          : QVariant(QMetaType(QMetaType::QString))});
    }
    // Each branch made here gets P as its payment series. That is why a series P in the tests is
    // named by a branch, yet never as an invoice series.
    void sucursal(const char *s, const char *serieFactura, const char *regimen = nullptr)
    {
        exec(QStringLiteral(
                 "INSERT INTO SUCURSALES (SUCURSAL, SERIEFACTURA, SERIEPAGO, REGIMEN) VALUES (?,?,?,?)"),
             {QString::fromUtf8(s), QString::fromUtf8(serieFactura), QStringLiteral("P"),
              regimen ? QVariant(QString::fromUtf8(regimen)) : QVariant(QMetaType(QMetaType::QString))});
    }
    // A failed query is recorded and then reads as a null QVariant, so a caller that expects NULL
    // still fails through the EXPECT here.
    QVariant valor(const QString &sql, const QVariantList &params = {})
    {
        auto v = db().scalar(sql, params);
        EXPECT_TRUE(v.ok()) << sql.toStdString();
        return v ? *v : QVariant();
    }
    // Makes the UPDATE of one row fail, to see that a step's earlier updates are undone.
    void rechazaCambio(const char *tabla, const char *columna, const char *valorClave)
    {
        const QString t = QString::fromUtf8(tabla);
        const QString c = QString::fromUtf8(columna);
        const QString v = QString::fromUtf8(valorClave);
        // SQLite cannot add a CHECK to an existing table, so a trigger refuses the change there.
        // On the other engine NOT VALID lets the constraint be added although the row with that
        // key is already stored; it is still enforced when that row is updated, whichever column
        // changes. The name holds only the table, so a table can take one such refusal per test.
        if (db().engine() == platform::db::Engine::SQLite)
            exec(QStringLiteral("CREATE TRIGGER rechaza_%1 BEFORE UPDATE ON %1 WHEN OLD.%2 = '%3' "
                                "BEGIN SELECT RAISE(ABORT, 'rechazado'); END")
                     .arg(t, c, v));
        else
            exec(QStringLiteral("ALTER TABLE %1 ADD CONSTRAINT rechaza_%1 CHECK (%2 <> '%3') NOT VALID")
                     .arg(t, c, v));
    }
    // The steps' environment, made once the database exists.
    std::optional<schema::Entorno> entornoPasos;
    // The same object serves every call within a test. Its callback reads the fixture's hash when
    // it is invoked, not when the object is made, so a test may change hash between two steps and
    // the next step sees the new value.
    schema::Entorno &en()
    {
        if (!entornoPasos)
            entornoPasos.emplace(entorno());
        return *entornoPasos;
    }
};
TELORINA_DB_TEST_SUITE(Conversiones);

TEST_P(Conversiones, aSeriesWithoutKindTakesTheBranchThatNamesItAsItsInvoiceSeries)
{
    sucursal("1", "A");
    sucursal("2", "C ");
    sucursal("3", "D");
    sucursal("4", "D");
    serie("A");   // invoice series of branch 1
    serie("P");   // payment series only: stays without a kind
    serie("B  "); // no branch names it
    serie("C");   // branch 2 names "C " with a blank: no match
    serie("D");   // two branches name it: the last one read wins
    serie("E", "Pagos");
    schema::AsignaTipoDocumentoSerie(en());

    struct Caso {
        const char *serie;
        const char *tipo;     // nullptr: NULL
        const char *sucursal; // nullptr: NULL
    };
    // E shows that a kind already set stays as it was. D takes branch 4 and not 3, because both
    // name it and the later one read overwrites the earlier. B and P are left with neither kind
    // nor branch.
    const Caso casos[] = {
        {"A", "Arrendamientos", "1"}, {"P", nullptr, nullptr},      {"B  ", nullptr, nullptr},
        {"C", nullptr, nullptr},      {"D", "Arrendamientos", "4"}, {"E", "Pagos", nullptr},
    };
    for (const auto &c : casos) {
        auto fila = db().query(QStringLiteral("SELECT TIPO_DOCUMENTO, SUCURSAL FROM CLAFIEL WHERE serie=?"),
                               {QString::fromUtf8(c.serie)});
        ASSERT_TRUE(fila.ok());
        ASSERT_EQ(fila->size(), 1) << c.serie;
        const auto &f = fila->first();
        // NULL is tested on its own because the text comparison below uses an empty text for it
        // and could not tell a missing kind from an empty one.
        EXPECT_EQ(f.isNull(QStringLiteral("TIPO_DOCUMENTO")), c.tipo == nullptr) << c.serie;
        EXPECT_EQ(f.text(QStringLiteral("TIPO_DOCUMENTO")), QString::fromUtf8(c.tipo ? c.tipo : ""))
            << c.serie;
        EXPECT_EQ(f.text(QStringLiteral("SUCURSAL")), QString::fromUtf8(c.sucursal ? c.sucursal : ""))
            << c.serie;
    }
}

// The counterpart of series C in the test above: blanks at the end of the stored series are
// ignored, while blanks in the name the branch gives are not. Here "B  " finds the branch that
// names "B".
TEST_P(Conversiones, aStoredSeriesWithTrailingBlanksStillMatchesItsBranch)
{
    sucursal("7", "B");
    serie("B  ");
    schema::AsignaTipoDocumentoSerie(en());
    EXPECT_EQ(valor(QStringLiteral("SELECT SUCURSAL FROM CLAFIEL")).toString(), QStringLiteral("7"));
}

// The step gives one number to all the series, whatever each had before. Series B carries a number
// of its own in every case to prove it: it must be overwritten by the first series' number, by the
// approval's, or, when neither exists, by the empty text.
TEST_P(Conversiones, everySeriesTakesOneCertificateNumber)
{
    struct Caso {
        const char *nombre;
        const char *primeraSerie; // certificate of the first series; nullptr: none
        bool conAprobacion;
        const char *esperado;
    };
    const Caso casos[] = {
        {"the first series' number wins", "30001000000400002434", true, "30001000000400002434"},
        {"else the newest active approval", nullptr, true, "00001000000500000003"},
        {"else the empty text", nullptr, false, ""},
    };
    for (const auto &c : casos) {
        // The cases share one database, so the series and approvals of the previous case must go
        // first; a leftover approval would give the third case a number.
        exec(QStringLiteral("DELETE FROM CLAFIEL"));
        exec(QStringLiteral("DELETE FROM APROBACION"));
        serie("A", "Arrendamientos", c.primeraSerie);
        serie("B", "Arrendamientos", "99999999999999999999");
        if (c.conAprobacion) {
            const QString sql = QStringLiteral("INSERT INTO APROBACION (SERIE, ANIOAPROB, NOAPROB, "
                                               "CERTIFICADO, ACTIVO, CUANDO) VALUES (?,?,?,?,?,?)");
            // Four approvals, of which only the second may win. The first is active but older, 1
            // March against 31 March; the third is newer, 30 April, but not active; the fourth is
            // active with no date. The undated one guards the ordering, since in a descending sort
            // PostgreSQL puts NULL first and SQLite puts it last.
            const QDateTime base(QDate(2024, 3, 1), QTime(9, 0));
            exec(sql, {QStringLiteral("A"), 2024, QStringLiteral("1"), QStringLiteral("00001000000500000001"),
                       1, base});
            exec(sql, {QStringLiteral("A"), 2024, QStringLiteral("2"), QStringLiteral("00001000000500000003"),
                       1, base.addDays(30)});
            exec(sql, {QStringLiteral("A"), 2024, QStringLiteral("3"), QStringLiteral("00001000000500000004"),
                       0, base.addDays(60)});
            exec(sql, {QStringLiteral("A"), 2024, QStringLiteral("4"), QStringLiteral("00001000000500000005"),
                       1, QVariant(QMetaType(QMetaType::QDateTime))});
        }
        schema::ActualizaCertificadoSerie(en());
        auto filas = db().query(QStringLiteral("SELECT CERTIFICADO FROM CLAFIEL"));
        ASSERT_TRUE(filas.ok());
        for (const auto &f : *filas)
            EXPECT_EQ(f.text(QStringLiteral("CERTIFICADO")), QString::fromUtf8(c.esperado)) << c.nombre;
    }
}

TEST_P(Conversiones, aBranchRegimeBecomesItsCatalogCode)
{
    const QString catalogo =
        QStringLiteral("INSERT INTO CAT_REGIMENFISCAL (C_REGIMENFISCAL, DESCRIPCION) VALUES (?,?)");
    exec(catalogo, {QStringLiteral("601"), QStringLiteral("General de Ley Personas Morales")});
    exec(catalogo, {QStringLiteral("606"), QStringLiteral("Arrendamiento")});
    exec(catalogo, {QStringLiteral("612"),
                    QStringLiteral("Personas Físicas con Actividades Empresariales y Profesionales")});
    struct Caso {
        const char *sucursal;
        const char *regimen; // nullptr: NULL
        const char *esperado;
    };
    // Branch 1 already holds a code and keeps it. Branches 3 and 4 match their catalog
    // descriptions in spite of capitals, missing accents and a blank at the end. Branch 5 matches
    // nothing, and its text is left as it was rather than cleared.
    const Caso casos[] = {
        {"1", "601", "601"},
        {"2", nullptr, nullptr}, // nothing to convert; the branches after it still are
        {"3", "ARRENDAMIENTO", "606"},
        {"4", "personas fisicas con actividades empresariales y profesionales ", "612"},
        {"5", "Régimen que el catálogo no tiene", "Régimen que el catálogo no tiene"},
    };
    // All the branches are stored before the single conversion, so the one with NULL lies among
    // the others and would show if it stopped the run.
    for (const auto &c : casos)
        sucursal(c.sucursal, "X", c.regimen);
    schema::ConvierteRegimenSucursal(en());
    for (const auto &c : casos) {
        const QVariant v = valor(QStringLiteral("SELECT REGIMEN FROM SUCURSALES WHERE SUCURSAL=?"),
                                 {QString::fromUtf8(c.sucursal)});
        EXPECT_EQ(v.isNull(), c.esperado == nullptr) << c.sucursal;
        EXPECT_EQ(v.toString(), QString::fromUtf8(c.esperado ? c.esperado : "")) << c.sucursal;
    }
}

TEST_P(Conversiones, aConversionThatFailsLeavesEveryRowAsItWas)
{
    exec(QStringLiteral(
        "INSERT INTO CAT_REGIMENFISCAL (C_REGIMENFISCAL, DESCRIPCION) VALUES ('606', 'Arrendamiento')"));
    sucursal("1", "A", "Arrendamiento");
    sucursal("2", "B", "Arrendamiento");
    serie("A");
    serie("B");
    // Each table holds one row that can be converted and one whose UPDATE is refused. Both rows of
    // a table would change in a normal run, so an unchanged first row means the step undid its
    // work as a whole.
    rechazaCambio("SUCURSALES", "SUCURSAL", "2");
    rechazaCambio("CLAFIEL", "serie", "B");
    schema::ConvierteRegimenSucursal(en());
    schema::AsignaTipoDocumentoSerie(en());
    // Had the step kept its updates row by row, branch 1 would read 606 here and series A would
    // read Arrendamientos below. The reads also need the failed transaction to be closed, because
    // PostgreSQL refuses further statements inside one that has failed.
    EXPECT_EQ(valor(QStringLiteral("SELECT REGIMEN FROM SUCURSALES WHERE SUCURSAL='1'")).toString(),
              QStringLiteral("Arrendamiento"));
    EXPECT_TRUE(valor(QStringLiteral("SELECT TIPO_DOCUMENTO FROM CLAFIEL WHERE serie='A'")).isNull());
}

TEST_P(Conversiones, theOperatorsTableOfTheCurrentLayoutKeepsItsOperators)
{
    // The name serves as a mark: a rebuild seeds its administrator as Administrador, so finding
    // this name afterwards proves that the table was not made again.
    exec(QStringLiteral("UPDATE USUARIOS SET nombre='Dueño'"));
    schema::CreaTablaUsuarios(en());
    EXPECT_EQ(valor(QStringLiteral("SELECT nombre FROM USUARIOS")).toString(), QStringLiteral("Dueño"));
}

TEST_P(Conversiones, aRebuildThatFailsKeepsTheOldOperators)
{
    // The earlier layout again, with two operators; the hash fails after the table was dropped
    // and made anew, inside the rebuild's transaction.
    exec(QStringLiteral("DROP TABLE USUARIOS"));
    ASSERT_TRUE(db().createTable(schema::tabla(QStringLiteral("USUARIOS"))).ok());
    exec(QStringLiteral("INSERT INTO USUARIOS (LOGIN, PDOCUMENTOS, ACTIVADO) VALUES ('ADMIN', 0, 1)"));
    exec(QStringLiteral("INSERT INTO USUARIOS (LOGIN, PDOCUMENTOS, ACTIVADO) VALUES ('CAJA', 1, 1)"));
    hash.clear();
    // The first start in SetUp has already asked for the hash, so the test counts from here and
    // not from zero.
    const int pedidos = hashesPedidos;
    schema::CreaTablaUsuarios(en());
    EXPECT_EQ(hashesPedidos, pedidos + 1);
    // Both operators and the PTODOS column are back, which shows that the drop and the new table
    // were rolled back together with the rows.
    EXPECT_EQ(cuenta(QStringLiteral("USUARIOS")), 2);
    auto vieja = db().column(QStringLiteral("USUARIOS"), QStringLiteral("PTODOS"));
    ASSERT_TRUE(vieja.ok());
    EXPECT_TRUE(vieja->has_value());

    // With a usable hash the same step goes through. The rebuild does not carry the operators
    // over: of ADMIN and CAJA only the seeded ADMIN is left.
    hash = schematest::kHashPrueba;
    schema::CreaTablaUsuarios(en());
    EXPECT_EQ(cuenta(QStringLiteral("USUARIOS")), 1);
    EXPECT_EQ(valor(QStringLiteral("SELECT login FROM USUARIOS")).toString(), QStringLiteral("ADMIN"));
}

TEST_P(Conversiones, runningTheDataStepsTwiceChangesNothing)
{
    exec(QStringLiteral(
        "INSERT INTO CAT_REGIMENFISCAL (C_REGIMENFISCAL, DESCRIPCION) VALUES ('606', 'Arrendamiento')"));
    sucursal("1", "A", "Arrendamiento");
    serie("A", nullptr, "30001000000400002434");
    serie("P");
    schema::ejecutaPasos(en(), 21, 25);
    // The snapshot is taken after the first run, since that run does convert the rows; only the
    // second must change nothing. Ordering by serie makes row i the same series in both readings.
    const auto antes = db().query(QStringLiteral("SELECT * FROM CLAFIEL ORDER BY serie"));
    const auto sucursalesAntes = db().query(QStringLiteral("SELECT * FROM SUCURSALES"));
    schema::ejecutaPasos(en(), 21, 25);
    const auto despues = db().query(QStringLiteral("SELECT * FROM CLAFIEL ORDER BY serie"));
    ASSERT_TRUE(antes.ok() && despues.ok());
    ASSERT_EQ(antes->size(), despues->size());
    for (qsizetype i = 0; i < antes->size(); ++i)
        for (const QString &c : antes->at(i).columns())
            EXPECT_EQ(antes->at(i).value(c), despues->at(i).value(c)) << c.toStdString();
    EXPECT_EQ(db().query(QStringLiteral("SELECT * FROM SUCURSALES"))->first().text(QStringLiteral("REGIMEN")),
              sucursalesAntes->first().text(QStringLiteral("REGIMEN")));
}

// Both texts are folded before they are compared, so the table states which differences disappear:
// case, accents, the tilde of the ñ and blanks at the end. These two last tests need no database
// and are therefore plain TESTs.
TEST(CatalogoRegimen, foldsCaseAccentsAndTrailingBlanks)
{
    struct Caso {
        const char *a;
        const char *b;
        bool iguales;
    };
    const Caso casos[] = {
        {"Régimen", "REGIMEN", true}, {"Personas Físicas", "personas fisicas  ", true},
        {"Niños", "NINOS", true},     {" 601", "601", false}, // leading blanks count
        {"601", "602", false},
    };
    for (const auto &c : casos)
        EXPECT_EQ(schema::pliegaTexto(QString::fromUtf8(c.a)) == schema::pliegaTexto(QString::fromUtf8(c.b)),
                  c.iguales)
            << c.a << " / " << c.b;
}

TEST(AdministradorInicial, theInitialPasswordIsASettingStoredAsAHash)
{
    QTemporaryDir dir;
    platform::settings::Settings settings(dir.filePath(QStringLiteral("ajustes.ini")));
    // The settings file lies in a new temporary directory and has no entry yet, so this call takes
    // the default password.
    auto porOmision = schema::hashAdministradorInicial(settings);
    ASSERT_TRUE(porOmision.ok());
    EXPECT_TRUE(platform::settings::PasswordHash::verify(QStringLiteral("ADMIN"), *porOmision));
    EXPECT_FALSE(porOmision->contains(QLatin1String("ADMIN")));

    // The password is set in mixed case and verified in capitals: the hash is made from the
    // upper-cased text. The default must no longer verify once a password of its own is set.
    settings.setValue(QString::fromLatin1(schema::kClavePasswordAdministrador), QStringLiteral("Llave"));
    auto propia = schema::hashAdministradorInicial(settings);
    ASSERT_TRUE(propia.ok());
    EXPECT_TRUE(platform::settings::PasswordHash::verify(QStringLiteral("LLAVE"), *propia));
    EXPECT_FALSE(platform::settings::PasswordHash::verify(QStringLiteral("ADMIN"), *propia));
}

} // namespace
