// The steps' protection and messages, and the cases where a step meets a database that is
// neither new nor current.
#include "EsquemaFixture.h"

#include "platform/text/Decimal.h"
#include "schema/Tablas.h"

using platform::db::ColumnType;
using schematest::kHashPrueba;
using schematest::textos;

namespace {

// The tests put the database into a chosen earlier state, run one step or a range of them, and
// then look at the messages and the columns. Most begin with CreaBaseDatos alone, whose base
// tables have not yet been through any upgrade step.
class Pasos : public schematest::EsquemaTest {
protected:
    // The titles keep the order in which the messages were shown, which lets a test check the
    // sequence of a step's checks and not only their number.
    QStringList titulos() const
    {
        QStringList out;
        for (const auto &m : sink.messages)
            out << m.title;
        return out;
    }
    platform::db::ColumnInfo columna(const char *t, const char *c)
    {
        auto r = db().column(QString::fromUtf8(t), QString::fromUtf8(c));
        EXPECT_TRUE(r.ok() && r->has_value()) << t << "." << c;
        // A missing column has already been recorded as a failure; the empty description returned
        // for it avoids reading an empty optional and lets the test finish.
        return r && r->has_value() ? **r : platform::db::ColumnInfo{};
    }
};
TELORINA_DB_TEST_SUITE(Pasos);

// With the connection gone every probe and statement fails: each step shows the messages of its
// checks, in order, and the next step still runs.
TEST_P(Pasos, aLostConnectionShowsEachCheckOnceAndEveryStepRuns)
{
    struct Caso {
        void (*paso)(schema::Entorno &);
        const char *nombre;
        int mensajes;
        const char *titulos; // in order; empty: not checked one by one
    };
    // The counts are part of the steps' contract: one more or one fewer failing check in a step
    // changes its number here. A step with 0 ends silently when its probes fail. Titles are listed
    // only for some steps, and a list must have as many entries as its count, as the 12 of
    // ActualizaEstructura do.
    const Caso casos[] = {
        {&schema::ActualizaEstructura, "ActualizaEstructura", 12,
         "VARNEL,VARNEL,VARNEM,VARNEL,VARNEL,VARNEL,VARNEL,TELORIN,VARNEL,VARNEL,ZEV,TELORIN"},
        {&schema::CreaTablasCFDI33, "CreaTablasCFDI33", 62, ""},
        {&schema::AgregaColumnasCFDI33, "AgregaColumnasCFDI33", 3, "TELORIN,TELORIN,TELORIN"},
        {&schema::AmpliaTiposColumnas, "AmpliaTiposColumnas", 11,
         "VARNELF,VARNELF,VARNELF,VARNELF,VARNELF,TELORINR,TELORINR,TELORINR,TELORINR,VARNELF,VARNELF"},
        {&schema::CreaTablasComercioExterior, "CreaTablasComercioExterior", 26, ""},
        {&schema::ActualizaTablasMultiPac, "ActualizaTablasMultiPac", 6,
         "TELORFIN,VARNELF,TELORFIN,VARNELF,TELORIN,TELORIN"},
        {&schema::CreaTablasCancelacion, "CreaTablasCancelacion", 6,
         "TELORFIN,VARNELF,TELORFIN,VARNELF,TELORFIN,VARNELF"},
        {&schema::DepuraTablasCancelacion, "DepuraTablasCancelacion", 3, "TELORINR,TELORIN,TELORIN"},
        {&schema::CreaTablasINE, "CreaTablasINE", 0, ""},
        {&schema::CreaTablasTempCE, "CreaTablasTempCE", 1, "TELORIN"},
        {&schema::CreaTablasNotarios, "CreaTablasNotarios", 18, ""},
        {&schema::CreaTablasSPConstruccion, "CreaTablasSPConstruccion", 1, "TELORIN"},
        {&schema::CreaTablasIEDU, "CreaTablasIEDU", 1, "TELORIN"},
        {&schema::CreaTablaCancelacionV20, "CreaTablaCancelacionV20", 2, "TELORINR,VARNELF"},
        {&schema::CreaCatalogos40, "CreaCatalogos40", 8, ""},
        {&schema::CreaTablasPagos20, "CreaTablasPagos20", 12, ""},
        {&schema::CreaTablaUsuarios, "CreaTablaUsuarios", 0, ""},
        {&schema::ActualizaTablas40, "ActualizaTablas40", 0, ""},
        {&schema::AsignaTipoDocumentoSerie, "AsignaTipoDocumentoSerie", 0, ""},
        {&schema::ActualizaCertificadoSerie, "ActualizaCertificadoSerie", 0, ""},
        {&schema::ConvierteRegimenSucursal, "ConvierteRegimenSucursal", 0, ""},
        {&schema::CreaIndicesDocumentos, "CreaIndicesDocumentos", 0, ""},
        {&schema::CreaIndicesCatalogos, "CreaIndicesCatalogos", 0, ""},
        {&schema::CreaIndicesPagos, "CreaIndicesPagos", 0, ""},
        {&schema::GuardaArchivosCsdSerie, "GuardaArchivosCsdSerie", 1, "TELORIN"},
        {&schema::GuardaLogotipoEmisor, "GuardaLogotipoEmisor", 1, "TELORIN"},
    };
    db().close();
    auto e = entorno();
    for (const auto &c : casos) {
        // The sink is shared by all the steps, so it is emptied before each one; otherwise a count
        // would include the messages of the steps before it.
        sink.messages.clear();
        c.paso(e);
        EXPECT_EQ(sink.messages.size(), c.mensajes) << c.nombre << "\n" << textos(sink);
        // An empty list means that only the number of messages is checked, not that no title is
        // expected.
        if (*c.titulos) {
            EXPECT_EQ(titulos().join(QLatin1Char(',')), QString::fromLatin1(c.titulos)) << c.nombre;
        }
        for (const auto &m : sink.messages) {
            EXPECT_TRUE(m.text.startsWith(QLatin1String("Ha ocurrio un Error al procesar"))) << c.nombre;
            EXPECT_EQ(m.icon, platform::Icon::Critical);
            EXPECT_EQ(m.buttons, platform::Buttons::Ok);
        }
    }
    // An unanswered probe must not be taken for an old layout: that would start a rebuild, and the
    // rebuild is what asks for the hash.
    EXPECT_EQ(hashesPedidos, 0) << "a failed probe leaves the operators table alone";
}

TEST_P(Pasos, aFailedStatementIsReportedOnceAndTheBlockGoesOn)
{
    // SUCURSALES.REGIMEN exists already: the first statement of the block fails, the four
    // receipt columns are added all the same, and only the block's closing check speaks.
    ASSERT_TRUE(schema::CreaBaseDatos(db(), kHashPrueba).ok());
    ASSERT_TRUE(
        db().addColumn(QStringLiteral("SUCURSALES"), schema::columna("REGIMEN", schema::tipo::varchar(100)))
            .ok());
    auto e = entorno();
    schema::ActualizaEstructura(e);
    // The refused statement gives no message of its own. The block ends with one check, and that
    // check gives a single message however many of its statements failed.
    ASSERT_EQ(sink.messages.size(), 1) << textos(sink);
    EXPECT_EQ(sink.messages.first().title, QStringLiteral("VARNEL"));
    EXPECT_EQ(sink.messages.first().text,
              QStringLiteral("Ha ocurrio un Error al procesar la conexion a HONORARIOS para el Alter Table"));
    // REGIMEN here is the column of HONORARIOS, not the one of SUCURSALES that was in the way.
    // Finding all four proves that the statements after the failed one were still sent.
    for (const char *c : {"METODOPAGO", "LUGAREXPEDICION", "REGIMEN", "NUMCTAPAG"})
        EXPECT_EQ(columna("HONORARIOS", c).typeName, QStringLiteral("varchar")) << c;
}

TEST_P(Pasos, theTypeChangesKeepTheValuesAndLeaveOtherTypesAlone)
{
    // CANTIDAD as int becomes decimal(19,6); MONEDA already varchar(10) is not a char and stays.
    ASSERT_TRUE(schema::CreaBaseDatos(db(), kHashPrueba).ok());
    // The column is turned into an int before the upgrade and the row goes in afterwards, so the 3
    // is truly stored as an int and has to survive the change to decimal(19,6).
    ASSERT_TRUE(db().alterColumnType(QStringLiteral("DETHONORARIOS"), QStringLiteral("CANTIDAD"),
                                     schema::tipo::entero())
                    .ok());
    ASSERT_TRUE(db().alterColumnType(QStringLiteral("HONORARIOS"), QStringLiteral("MONEDA"),
                                     schema::tipo::varchar(10))
                    .ok());
    ASSERT_TRUE(
        db().exec(QStringLiteral("INSERT INTO DETHONORARIOS (FOLIO, SERIE, CANTIDAD) VALUES (1, 'A', 3)"))
            .ok());
    auto e = entorno();
    schema::ejecutaPasos(e, 1, 4);
    EXPECT_TRUE(sink.messages.isEmpty()) << textos(sink);
    const auto cantidad = columna("DETHONORARIOS", "CANTIDAD");
    EXPECT_EQ(cantidad.type, schema::tipo::decimal(19, 6));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT CANTIDAD FROM DETHONORARIOS"))->toDouble(), 3.0);
    // The step looks at the present type and not only at the column's name: it converts a char, so
    // a varchar(10) must come out with its length unchanged.
    EXPECT_EQ(columna("HONORARIOS", "MONEDA").type, schema::tipo::varchar(10));
}

TEST_P(Pasos, theCancellationTablesOfTheEarlierLayoutAreRebuiltEmpty)
{
    // ARECHAZO of the earlier layout (RSOCIALREC) is dropped and made again; PPENDIENTES, with a
    // column RSOCIALREC that does not mark its earlier layout, keeps its rows.
    ASSERT_TRUE(
        db().exec(QStringLiteral("CREATE TABLE ARECHAZO (UUID varchar(100), RSOCIALREC varchar(200))")).ok());
    ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO ARECHAZO (UUID) VALUES ('u1')")).ok());
    // This table is made from the current definition, with the extra column added by hand. A step
    // that took RSOCIALREC for the mark of the earlier layout in every table would drop it and
    // lose the row u2.
    ASSERT_TRUE(db().createTable(schema::tabla(QStringLiteral("PPENDIENTES"))).ok());
    ASSERT_TRUE(db().addColumn(QStringLiteral("PPENDIENTES"),
                               schema::columna("RSOCIALREC", schema::tipo::varchar(20)))
                    .ok());
    ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO PPENDIENTES (UUID) VALUES ('u2')")).ok());
    auto e = entorno();
    schema::ejecutaPasos(e, 9, 11);
    EXPECT_TRUE(sink.messages.isEmpty()) << textos(sink);
    // The count of 0 proves two things, since a missing table would give -1: ARECHAZO was made
    // again, and its row u1 was not carried over.
    EXPECT_EQ(cuenta(QStringLiteral("ARECHAZO")), 0);
    auto viejo = db().column(QStringLiteral("ARECHAZO"), QStringLiteral("RSOCIALREC"));
    ASSERT_TRUE(viejo.ok());
    EXPECT_FALSE(viejo->has_value());
    EXPECT_EQ(columna("ARECHAZO", "RESPUESTA").type, schema::tipo::varchar(15));
    EXPECT_EQ(cuenta(QStringLiteral("PPENDIENTES")), 1);
    // Nothing in the test made CRELACIONADO, so a count of 0 and not -1 shows that the steps
    // created it.
    EXPECT_EQ(cuenta(QStringLiteral("CRELACIONADO")), 0);
}

TEST_P(Pasos, oneProbeStandsForTheForeignTradeTables)
{
    // COMERCIOEXTERIOR missing, its goods table present: the other two are made, the goods
    // table's creation fails once and is reported by one message.
    ASSERT_TRUE(schema::CreaBaseDatos(db(), kHashPrueba).ok());
    // The step decides by COMERCIOEXTERIOR alone. As that one is missing, it tries to create the
    // whole group, and the goods table, already there, makes its own CREATE fail.
    ASSERT_TRUE(db().createTable(schema::tabla(QStringLiteral("COMERCIOEXTERIORMERCANCIA"))).ok());
    auto e = entorno();
    schema::CreaTablasComercioExterior(e);
    ASSERT_EQ(sink.messages.size(), 1) << textos(sink);
    EXPECT_EQ(sink.messages.first().title, QStringLiteral("VARNELF"));
    EXPECT_EQ(sink.messages.first().text,
              QStringLiteral("Ha ocurrio un Error al procesar la conexion a ZUVORIZ para el Create Table"));
    // The tables around the failed one must all be present, so one refused creation does not end
    // the group.
    EXPECT_TRUE(*db().tableExists(QStringLiteral("COMERCIOEXTERIOR")));
    EXPECT_TRUE(*db().tableExists(QStringLiteral("DESCRIPCIONESESPECIFICAS")));
    EXPECT_TRUE(*db().tableExists(QStringLiteral("CAT_UNIDADADUANA")));
}

TEST_P(Pasos, stagingTablesMadeWithoutTheOperatorGetItAndKeepTheirRows)
{
    struct Caso {
        const char *tabla;
        int desde;
        int hasta;
    };
    // Each staging table is paired with the range of steps that gives it the operator's column;
    // here the range is a single step each time.
    const Caso casos[] = {
        {"TEMP_ADDENDA", 1, 1},        {"TEMP_IMPLOCALES", 12, 12},        {"TEMP_REGINE", 13, 13},
        {"TEMP_CE_MERCANCIA", 14, 14}, {"TEMP_REGSPCONSTRUCCION", 16, 16}, {"TEMP_REGIEDU", 17, 17},
    };
    creaYActualiza();
    for (const auto &c : casos) {
        // The table as it was before it carried the login, with a staged row.
        platform::db::TableDef antigua = schema::tabla(QString::fromUtf8(c.tabla));
        // This relies on QUIEN being the last column of each definition in the table above. If
        // another column were placed after it, this line would remove the wrong one and the step
        // would find nothing to add.
        antigua.columns.removeLast();
        ASSERT_TRUE(db().dropTable(antigua.name).ok());
        ASSERT_TRUE(db().createTable(antigua).ok());
        ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO %1 (SERIE) VALUES ('')").arg(antigua.name)).ok());

        auto e = entorno();
        schema::ejecutaPasos(e, c.desde, c.hasta);
        // and the capture's key, which the complements' staging carries since the 4.0 step
        schema::ejecutaPasos(e, 22, 22);
        EXPECT_TRUE(sink.messages.isEmpty()) << c.tabla << textos(sink);
        // The type shows that the column was added, and the count below that it was done by
        // altering the table: dropping and making it again would have lost the staged row.
        EXPECT_EQ(columna(c.tabla, "QUIEN").type, schema::tipo::varchar(20)) << c.tabla;
        EXPECT_EQ(cuenta(antigua.name), 1) << c.tabla;
    }
    // After all six rounds the whole schema must equal the golden listing again. As columns are
    // compared by position, this also proves that the steps add them in the same order as a new
    // installation does.
    const QString d = schematest::diferencias(schematest::listadoReferencia(), schematest::listado(db()));
    EXPECT_TRUE(d.isEmpty()) << d.toStdString();
}

TEST_P(Pasos, ratesOfEarlierDatabasesTakeTheirFullDecimals)
{
    // An earlier database: exchange rates as money (four decimals), equivalences with six.
    ASSERT_TRUE(schema::CreaBaseDatos(db(), kHashPrueba).ok());
    auto e = entorno();
    // The steps stop before the one under test, so the tables exist but still lack what
    // ActualizaTablas40 brings. The older types are then put in place by hand.
    schema::ejecutaPasos(e, 1, 21);
    for (const char *t : {"HONORARIOS", "PAGOS"})
        ASSERT_TRUE(
            db().alterColumnType(QString::fromLatin1(t), QStringLiteral("TIPOCAMBIO"), schema::tipo::money())
                .ok());
    // EQUIVALENCIA_DR does not exist at this point, which is why it is added and not altered. The
    // step must therefore handle a column that is present but too narrow, and not only one that is
    // missing.
    for (const char *t : {"PAGOS_DETDR", "TEMP_PAGOS_DETDR"})
        ASSERT_TRUE(db().addColumn(QString::fromLatin1(t),
                                   schema::columna("EQUIVALENCIA_DR", schema::tipo::decimal(18, 6)))
                        .ok());
    ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO HONORARIOS (SUCURSAL, FOLIO, SERIE, TIPOCAMBIO) VALUES "
                                         "('1', 1, 'A', 18.4567)"))
                    .ok());
    ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO PAGOS_DETDR (SERIE, FOLIO, EQUIVALENCIA_DR) VALUES "
                                         "('P', 1, 17.123456)"))
                    .ok());
    schema::ActualizaTablas40(e);
    EXPECT_TRUE(sink.messages.isEmpty()) << textos(sink);
    for (const char *t : {"HONORARIOS", "PAGOS"})
        EXPECT_EQ(columna(t, "TIPOCAMBIO").type, schema::tipo::decimal(19, 6)) << t;
    for (const char *t : {"PAGOS_DETDR", "TEMP_PAGOS_DETDR"})
        EXPECT_EQ(columna(t, "EQUIVALENCIA_DR").type, schema::tipo::decimal(28, 10)) << t;
    // The values are compared as Decimal, so 18.4567 and 18.456700 count as equal and only a real
    // change of the amount fails.
    EXPECT_EQ(
        platform::Decimal::fromVariant(*db().scalar(QStringLiteral("SELECT TIPOCAMBIO FROM HONORARIOS")))
            .value(),
        platform::Decimal::parse(QStringLiteral("18.4567")).value());
    EXPECT_EQ(platform::Decimal::fromVariant(
                  *db().scalar(QStringLiteral("SELECT EQUIVALENCIA_DR FROM PAGOS_DETDR")))
                  .value(),
              platform::Decimal::parse(QStringLiteral("17.123456")).value());

    // A ten-decimal equivalence is kept whole.
    ASSERT_TRUE(db().exec(QStringLiteral("UPDATE PAGOS_DETDR SET EQUIVALENCIA_DR = ?"),
                          {QStringLiteral("1.0465711361")})
                    .ok());
    // With six decimals the column would have kept 1.046571. The value was bound as text, so no
    // rounding of a double came before the column's own; on reading, a double holds these eleven
    // digits without loss when printed with ten decimals.
    EXPECT_EQ(
        QString::number(db().scalar(QStringLiteral("SELECT EQUIVALENCIA_DR FROM PAGOS_DETDR"))->toDouble(),
                        'f', 10),
        QStringLiteral("1.0465711361"));
}

TEST_P(Pasos, goodsOfEarlierDatabasesTakeTheDecimalsOfForeignTrade20)
{
    // An earlier database: a good's unit value and dollars with two decimals, saved and staged.
    ASSERT_TRUE(schema::CreaBaseDatos(db(), kHashPrueba).ok());
    auto e = entorno();
    // The upgrade runs first, and only then are the two columns narrowed, so they are the one
    // thing in which this database differs from a current one when the step is called again.
    schema::ejecutaPasos(e, 1, 28);
    const char *const tablas[] = {"COMERCIOEXTERIORMERCANCIA", "TEMP_CE_MERCANCIA"};
    for (const char *t : tablas) {
        for (const char *c : {"VALORUNITARIOADUANA", "VALORDOLARES"})
            ASSERT_TRUE(db().alterColumnType(QString::fromLatin1(t), QString::fromLatin1(c),
                                             schema::tipo::decimal(18, 2))
                            .ok());
        ASSERT_TRUE(
            db().exec(QStringLiteral("INSERT INTO %1 (SERIE, FOLIO, VALORUNITARIOADUANA, VALORDOLARES) "
                                     "VALUES ('A', 1, 57.14, 3.25)")
                          .arg(QLatin1String(t)))
                .ok());
    }
    // Both goods tables exist by now, so this call has nothing to create and shows the widening
    // alone, in the saved and in the staging table.
    schema::CreaTablasComercioExterior(e);
    EXPECT_TRUE(sink.messages.isEmpty()) << textos(sink);
    for (const char *t : tablas) {
        EXPECT_EQ(columna(t, "VALORUNITARIOADUANA").type, schema::tipo::decimal(18, 6)) << t;
        EXPECT_EQ(columna(t, "VALORDOLARES").type, schema::tipo::decimal(18, 4)) << t;
        EXPECT_EQ(
            platform::Decimal::fromVariant(
                *db().scalar(QStringLiteral("SELECT VALORUNITARIOADUANA FROM %1").arg(QLatin1String(t))))
                .value(),
            platform::Decimal::parse(QStringLiteral("57.14")).value())
            << t;
        // The new values use every decimal of the new types, six for the unit value and four for
        // the dollars. A column left at two decimals would store both as 57.14 and fail the
        // comparisons below.
        ASSERT_TRUE(db().exec(QStringLiteral("UPDATE %1 SET VALORUNITARIOADUANA = ?, VALORDOLARES = ?")
                                  .arg(QLatin1String(t)),
                              {QStringLiteral("57.142857"), QStringLiteral("57.1429")})
                        .ok());
        EXPECT_EQ(
            platform::Decimal::fromVariant(
                *db().scalar(QStringLiteral("SELECT VALORUNITARIOADUANA FROM %1").arg(QLatin1String(t))))
                .value(),
            platform::Decimal::parse(QStringLiteral("57.142857")).value())
            << t;
        EXPECT_EQ(platform::Decimal::fromVariant(
                      *db().scalar(QStringLiteral("SELECT VALORDOLARES FROM %1").arg(QLatin1String(t))))
                      .value(),
                  platform::Decimal::parse(QStringLiteral("57.1429")).value())
            << t;
    }
}

TEST_P(Pasos, aColumnRidingOnAnotherColumnsProbeIsNotAdded)
{
    // CLAFIEL with TIPO_DOCUMENTO but without CERTIFICADO keeps lacking it.
    ASSERT_TRUE(schema::CreaBaseDatos(db(), kHashPrueba).ok());
    // The step probes TIPO_DOCUMENTO and adds CERTIFICADO along with it. With the first already
    // present the probe finds nothing to do, and the second is not looked at.
    ASSERT_TRUE(db().addColumn(QStringLiteral("CLAFIEL"),
                               schema::columna("TIPO_DOCUMENTO", schema::tipo::varchar(20)))
                    .ok());
    auto e = entorno();
    schema::ActualizaTablas40(e);
    auto certificado = db().column(QStringLiteral("CLAFIEL"), QStringLiteral("CERTIFICADO"));
    ASSERT_TRUE(certificado.ok());
    EXPECT_FALSE(certificado->has_value());
    // The step went on past CLAFIEL: a column it widens in another table has its new length.
    EXPECT_EQ(columna("VARSIS", "Denominacion").type, schema::tipo::varchar(300));
}

TEST_P(Pasos, theUpgradeMakesItsIndexesOnceAndLeavesThemAlone)
{
    ASSERT_TRUE(schema::CreaBaseDatos(db(), kHashPrueba).ok());
    auto e = entorno();
    schema::actualizaEsquema(e);
    EXPECT_TRUE(sink.messages.isEmpty()) << textos(sink);
    EXPECT_EQ(schematest::indicesQueFaltan(db()), QStringList());
    // The count is taken after the first upgrade. The second one must find each index through its
    // probe, because even a CREATE that failed on an existing name would be reported in the sink.
    const int ddl = db().ddlCount();
    schema::actualizaEsquema(e);
    EXPECT_TRUE(sink.messages.isEmpty()) << textos(sink);
    EXPECT_EQ(db().ddlCount(), ddl) << "the second run makes none again";
    // One of each step's, dropped by hand, comes back when its step runs again.
    struct Caso {
        const char *indice;
        void (*paso)(schema::Entorno &);
    };
    const Caso casos[] = {
        {"IX_PAGOS_RFC", &schema::CreaIndicesDocumentos},
        {"IX_CAT_PAIS_2", &schema::CreaIndicesCatalogos},
        {"IX_PAGOS_DETDR_DOCUMENTO", &schema::CreaIndicesPagos},
    };
    for (const auto &c : casos) {
        const QString indice = QString::fromLatin1(c.indice);
        // Neither engine needs the table's name to drop an index, so the same statement serves
        // both. Each index is restored by the step it is paired with, not by a full upgrade.
        ASSERT_TRUE(db().exec(QStringLiteral("DROP INDEX ") + indice).ok()) << c.indice;
        c.paso(e);
        EXPECT_TRUE(db().indexExists(indice).valueOr(false)) << c.indice;
    }
    // Nothing else was lost or renamed while the three steps ran again.
    EXPECT_EQ(schematest::indicesQueFaltan(db()), QStringList());
}

// The catalogs' indexes are of the key look-ups' own form: the engine answers a look-up by key
// through them.
TEST_P(Pasos, aCatalogLookUpUsesItsIndex)
{
    if (db().engine() != platform::db::Engine::SQLite)
        GTEST_SKIP() << "PostgreSQL's planner scans tables this small";
    creaYActualiza();
    struct Caso {
        const char *tabla;
        const char *columna;
        const char *indice;
    };
    const Caso casos[] = {
        {"CAT_CODIGOPOSTAL", "C_CODIGOPOSTAL", "IX_CAT_CODIGOPOSTAL_1"},
        {"CAT_COLONIA", "CLAVECP", "IX_CAT_COLONIA_1"},
        {"CAT_CLAVEPRODSERV", "C_CLAVEPRODSERV", "IX_CAT_CLAVEPRODSERV_1"},
    };
    for (const auto &c : casos) {
        // The condition comes from keyEquals and is not written by hand, because an index on an
        // expression is used only when the query contains the same expression. If the form of the
        // key comparison and the index's expression drift apart, the plan turns into a scan and
        // this test fails.
        const QString sql =
            QStringLiteral("EXPLAIN QUERY PLAN SELECT * FROM %1 WHERE ").arg(QLatin1String(c.tabla)) +
            db().keyEquals(QString::fromLatin1(c.columna), QStringLiteral("?"));
        auto plan = db().query(sql, {QStringLiteral("x")});
        ASSERT_TRUE(plan.ok()) << sql.toStdString();
        // SQLite describes each step of the plan in the column detail and names the index it uses
        // there. The value looked up need not exist, since EXPLAIN QUERY PLAN does not run the
        // query.
        QStringList pasos;
        for (const auto &f : *plan)
            pasos << f.text(QStringLiteral("detail"));
        EXPECT_TRUE(pasos.join(QLatin1Char(' ')).contains(QLatin1String(c.indice)))
            << c.tabla << ": " << pasos.join(QLatin1Char(' ')).toStdString();
    }
}

} // namespace
