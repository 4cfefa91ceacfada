/*
 * Exercises bulk loading and the reuse of prepared statements against a real database. A load runs
 * inside a transaction: bulkInsert opens it for a list of columns, the fields of a row are sent in
 * that order, endRow closes the row, finish ends the load and commit keeps it. The tests compare
 * what was stored with a bound INSERT, break a load in four ways to see that nothing of it stays,
 * and change the schema under statements that were already used. Each test creates the table
 * itself.
 */
#include "platform/db/Db.h"
#include "support/TestDb.h"

#include <gtest/gtest.h>

using platform::db::ColumnType;
using testsupport::DbTest;

namespace {

platform::db::TableDef catalogo()
{
    // CLAVE is the column that refuses NULL, which the rollback test relies on; the others accept
    // it. TASA holds 18 digits, 6 of them decimals, so 999999999999.999999 is the largest value it
    // takes.
    return {
        QStringLiteral("CAT_PRUEBA"),
        {{QStringLiteral("CLAVE"), ColumnType::varchar(20), false, false, false, {}},
         {QStringLiteral("DESCRIPCION"), ColumnType::varchar(200), true, false, false, {}},
         {QStringLiteral("DECIMALES"), ColumnType::of(platform::db::SqlType::Int), true, false, false, {}},
         {QStringLiteral("TASA"), ColumnType::decimal(18, 6), true, false, false, {}}},
        {}};
}

struct Fila {
    QString clave;
    std::optional<QString> descripcion; // nothing: NULL
    std::optional<qint64> decimales;
    // Kept as text so that a decimal reaches the database without passing through binary floating
    // point.
    QString tasa;
};

void envia(platform::db::BulkInsert &b, const Fila &f)
{
    // The order of the calls is what assigns values to columns, so it must match the column list
    // given to bulkInsert. The row is left open: the caller ends it, and one case below adds a
    // surplus field first.
    b.text(f.clave);
    if (f.descripcion)
        b.text(*f.descripcion);
    else
        b.null();
    if (f.decimales)
        b.integer(*f.decimales);
    else
        b.null();
    b.text(f.tasa);
}

int cuenta(platform::db::Db &db)
{
    auto n = db.scalar(QStringLiteral("SELECT COUNT(*) FROM CAT_PRUEBA"));
    // A failed query gives -1, which no expected count equals, so a missing table cannot pass for
    // an empty one.
    return n ? n->toInt() : -1;
}

} // namespace

// The tests are value-parameterised, so a body must hold for each parameter of the suite; where
// engines differ, it asks db().engine().
class DbBulkTest : public DbTest {};
TELORINA_DB_TEST_SUITE(DbBulkTest);

// What the bulk path stores must read back exactly as what a bound INSERT stores.
TEST_P(DbBulkTest, storesWhatABoundInsertStores)
{
    ASSERT_TRUE(db().createTable(catalogo()).ok());
    // Row 02 holds empty text, 03 holds NULL, and 06 holds a null QString, which counts as empty
    // text because the optional has a value. Row 04 carries tab, line break, backslash and \N,
    // which are the separator, row end, escape and NULL marker of PostgreSQL's COPY text format
    // and must come back as plain data. Rows 05 and 06 use the limits of a 32-bit integer, and 05
    // has a character outside the BMP.
    const QList<Fila> filas = {
        {QStringLiteral("01"), QStringLiteral("Efectivo"), 2, QStringLiteral("0.160000")},
        {QStringLiteral("02"), QStringLiteral(""), 0, QStringLiteral("0")},
        {QStringLiteral("03"), std::nullopt, std::nullopt, QStringLiteral("1.5")},
        {QStringLiteral("04"), QStringLiteral("tab\there, line\nbreak, cr\rback\\slash \\N"), -3,
         QStringLiteral("-12.25")},
        {QStringLiteral("05"), QStringLiteral("Año ñandú «comillas» 'simples' € 𝄞"), 2147483647,
         QStringLiteral("999999999999.999999")},
        {QStringLiteral("06"), QString(), -2147483648LL, QStringLiteral("0.000001")},
    };
    {
        // Declared before the loader, so that on an early return the loader is destroyed first and
        // the transaction after it.
        platform::db::Transaction tx(db());
        auto b = db().bulkInsert(QStringLiteral("CAT_PRUEBA"),
                                 {QStringLiteral("CLAVE"), QStringLiteral("DESCRIPCION"),
                                  QStringLiteral("DECIMALES"), QStringLiteral("TASA")});
        ASSERT_TRUE(b.ok()) << b.error().text().toStdString();
        for (const Fila &f : filas) {
            envia(**b, f);
            ASSERT_TRUE((*b)->endRow().ok());
        }
        ASSERT_TRUE((*b)->finish().ok());
        ASSERT_TRUE(tx.commit().ok());
    }
    // The same rows through a bound INSERT, into a twin table, to compare value by value.
    platform::db::TableDef gemela = catalogo();
    gemela.name = QStringLiteral("CAT_GEMELA");
    ASSERT_TRUE(db().createTable(gemela).ok());
    // A null QString is bound as a real empty string, because here it means text; NULL is bound as
    // an empty QVariant that still carries the column's type.
    for (const Fila &f : filas)
        ASSERT_TRUE(
            db().exec(QStringLiteral("INSERT INTO CAT_GEMELA VALUES (?, ?, ?, ?)"),
                      {f.clave,
                       f.descripcion ? QVariant(f.descripcion->isNull() ? QStringLiteral("") : *f.descripcion)
                                     : QVariant(QMetaType(QMetaType::QString)),
                       f.decimales ? QVariant(*f.decimales) : QVariant(QMetaType(QMetaType::LongLong)),
                       f.tasa})
                .ok());
    // The engine itself computes SIN_DESC, so NULL and empty text stay distinct even if both were
    // read back alike. Sorting by CLAVE puts the rows in the order of filas, which lets the loop
    // compare them by index.
    const QString sel = QStringLiteral(
        "SELECT CLAVE, DESCRIPCION, DECIMALES, TASA, DESCRIPCION IS NULL AS SIN_DESC FROM %1 ORDER BY CLAVE");
    auto masiva = db().query(sel.arg(QStringLiteral("CAT_PRUEBA")));
    auto ligada = db().query(sel.arg(QStringLiteral("CAT_GEMELA")));
    ASSERT_TRUE(masiva.ok() && ligada.ok());
    ASSERT_EQ(masiva->size(), filas.size());
    ASSERT_EQ(ligada->size(), filas.size());
    for (qsizetype i = 0; i < filas.size(); ++i) {
        SCOPED_TRACE(filas[i].clave.toStdString());
        for (int c = 0; c < 5; ++c)
            EXPECT_EQ((*masiva)[i].value(c), (*ligada)[i].value(c)) << "column " << c;
        EXPECT_EQ((*masiva)[i].isNull(QStringLiteral("DESCRIPCION")), !filas[i].descripcion.has_value());
        if (filas[i].descripcion) {
            EXPECT_EQ((*masiva)[i].text(QStringLiteral("DESCRIPCION")), *filas[i].descripcion);
        }
    }
}

// Any failure while loading leaves the table as it was before the transaction began.
TEST_P(DbBulkTest, aFailureRollsBackEveryRow)
{
    ASSERT_TRUE(db().createTable(catalogo()).ok());
    // Stored outside the transactions below, so it is the one row that must survive each failed
    // load.
    ASSERT_TRUE(
        db().exec(QStringLiteral("INSERT INTO CAT_PRUEBA (CLAVE) VALUES (?)"), {QStringLiteral("VIEJA")})
            .ok());
    enum class Falla { NullEnColumnaObligada, FilaCorta, FilaLarga, NumeroNoValido };
    for (Falla falla :
         {Falla::NullEnColumnaObligada, Falla::FilaCorta, Falla::FilaLarga, Falla::NumeroNoValido}) {
        SCOPED_TRACE(int(falla));
        {
            // The inner block ends the transaction before the count is taken. The DELETE belongs
            // to it as well, so the rollback has to bring the old row back and not just drop the
            // new ones.
            platform::db::Transaction tx(db());
            ASSERT_TRUE(db().exec(QStringLiteral("DELETE FROM CAT_PRUEBA")).ok());
            auto b = db().bulkInsert(QStringLiteral("CAT_PRUEBA"),
                                     {QStringLiteral("CLAVE"), QStringLiteral("DESCRIPCION"),
                                      QStringLiteral("DECIMALES"), QStringLiteral("TASA")});
            ASSERT_TRUE(b.ok());
            // Enough rows before the bad one that some have surely reached the engine.
            for (int i = 0; i < 5000; ++i) {
                envia(**b, {QString::number(i), QStringLiteral("fila %1").arg(i), i, QStringLiteral("1")});
                ASSERT_TRUE((*b)->endRow().ok());
            }
            platform::Status st;
            // Four ways to spoil the last row: NULL in CLAVE, one field where four are due, five
            // fields, and text in a decimal column.
            switch (falla) {
            case Falla::NullEnColumnaObligada:
                (*b)->null();
                (*b)->null();
                (*b)->null();
                (*b)->null();
                st = (*b)->endRow();
                break;
            case Falla::FilaCorta:
                (*b)->text(QStringLiteral("X"));
                st = (*b)->endRow();
                break;
            case Falla::FilaLarga:
                envia(**b, {QStringLiteral("X"), std::nullopt, 1, QStringLiteral("1")});
                (*b)->text(QStringLiteral("de más"));
                st = (*b)->endRow();
                break;
            case Falla::NumeroNoValido:
                // SQLite keeps such a text as it is; PostgreSQL refuses it.
                envia(**b, {QStringLiteral("X"), std::nullopt, 1, QStringLiteral("no es número")});
                st = (*b)->endRow();
                break;
            }
            // A bad value may come to light as late as finish(), so a row that was accepted does
            // not yet count as a success.
            if (st.ok())
                st = (*b)->finish();
            // In the one case that succeeds, SQLite with the bad number, commit is not called, so
            // leaving the block must undo the load there too.
            const bool debeFallar =
                !(falla == Falla::NumeroNoValido && db().engine() == platform::db::Engine::SQLite);
            EXPECT_EQ(!st.ok(), debeFallar);
            if (debeFallar) {
                EXPECT_FALSE((*b)->endRow().ok()) << "a failed load stays failed";
                // Destroys the loader, so that the commit is tried with no load still open on the
                // connection.
                b->reset();
                EXPECT_FALSE(tx.commit().ok()) << "the transaction knows a part of it failed";
            }
        }
        // One row means that both the DELETE and the 5000 loaded rows were undone.
        EXPECT_EQ(cuenta(db()), 1);
        auto vieja = db().scalar(QStringLiteral("SELECT CLAVE FROM CAT_PRUEBA"));
        ASSERT_TRUE(vieja.ok());
        EXPECT_EQ(vieja->toString(), QStringLiteral("VIEJA"));
    }
}

TEST_P(DbBulkTest, refusesNamesThatAreNoIdentifiers)
{
    // Table and column names cannot be bound as parameters, so bulkInsert must turn down what is
    // not a plain identifier, and an empty column list too. The count of 0 at the end shows that
    // the table still exists, since a missing one would give -1.
    ASSERT_TRUE(db().createTable(catalogo()).ok());
    EXPECT_FALSE(db().bulkInsert(QStringLiteral("CAT_PRUEBA; DROP TABLE X"), {QStringLiteral("CLAVE")}).ok());
    EXPECT_FALSE(db().bulkInsert(QStringLiteral("CAT_PRUEBA"), {QStringLiteral("CLAVE) --")}).ok());
    EXPECT_FALSE(db().bulkInsert(QStringLiteral("CAT_PRUEBA"), {}).ok());
    EXPECT_EQ(cuenta(db()), 0);
}

// exec() and query() reuse what they prepared; the reuse must never show stale columns or rows,
// keep a failed statement, or hold a read that blocks another connection's write.
TEST_P(DbBulkTest, reusedStatementsFollowSchemaChangesAndReleaseTheirReads)
{
    ASSERT_TRUE(db().createTable(catalogo()).ok());
    const QString insert = QStringLiteral("INSERT INTO CAT_PRUEBA (CLAVE, DECIMALES) VALUES (?, ?)");
    // The text must stay the same for the whole test, since repeating it is what brings the reuse
    // about. SELECT * makes a change of columns visible without a change of text.
    const QString porClave = QStringLiteral("SELECT * FROM CAT_PRUEBA WHERE CLAVE = ?");
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(db().exec(insert, {QString::number(i), i}).ok());
    for (int i = 0; i < 3; ++i) {
        auto r = db().query(porClave, {QString::number(i)});
        ASSERT_TRUE(r.ok());
        ASSERT_EQ(r->size(), 1);
        EXPECT_EQ(r->first().integer(QStringLiteral("DECIMALES")), i) << "fresh values each run";
    }

    // Another connection writes while this one has run its reads.
    auto otra = scratch().reopen();
    ASSERT_TRUE(otra);
    EXPECT_TRUE(otra->exec(insert, {QStringLiteral("9"), 9}).ok()) << "no read left open";
    auto r = db().query(porClave, {QStringLiteral("9")});
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r->size(), 1) << "the reused statement sees the other connection's row";

    // A new column shows in the same SELECT * text.
    ASSERT_TRUE(db().addColumn(QStringLiteral("CAT_PRUEBA"),
                               {QStringLiteral("NUEVA"), ColumnType::varchar(5), true, false, false, {}})
                    .ok());
    r = db().query(porClave, {QStringLiteral("1")});
    ASSERT_TRUE(r.ok());
    ASSERT_EQ(r->size(), 1);
    EXPECT_TRUE(r->first().has(QStringLiteral("NUEVA")));

    // The table dropped and made again with other columns.
    ASSERT_TRUE(db().dropTable(QStringLiteral("CAT_PRUEBA")).ok());
    // This failure must not stick to the text: the same query has to work again once the table is
    // back.
    EXPECT_FALSE(db().query(porClave, {QStringLiteral("1")}).ok());
    ASSERT_TRUE(
        db().createTable({QStringLiteral("CAT_PRUEBA"),
                          {{QStringLiteral("CLAVE"), ColumnType::varchar(20), false, false, false, {}},
                           {QStringLiteral("OTRA"), ColumnType::varchar(5), true, false, false, {}}},
                          {}})
            .ok());
    // With no column list, the values go by the order of the new table: CLAVE, then OTRA.
    ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO CAT_PRUEBA VALUES (?, ?)"),
                          {QStringLiteral("1"), QStringLiteral("x")})
                    .ok());
    r = db().query(porClave, {QStringLiteral("1")});
    ASSERT_TRUE(r.ok()) << r.error().text().toStdString();
    ASSERT_EQ(r->size(), 1);
    EXPECT_EQ(r->first().text(QStringLiteral("OTRA")), QStringLiteral("x"));
    EXPECT_FALSE(r->first().has(QStringLiteral("DECIMALES")));
}
