/*
 * Checks the database layer by using it: values, transactions, column probes and schema changes on
 * the engine given as the test's parameter, then SQLite reads, failed opens and the wording of
 * server errors. The parameterized tests create their tables through db(), write with exec and
 * read back with query or scalar, while expectOk unwraps the results and records failures. Where
 * isolation matters, scratch().reopen() supplies a second connection to the same scratch database.
 * Transactions act on the connection they are given, so statements sent through db() fall inside
 * whichever one is open there.
 */
#include "platform/db/Db.h"
#include "platform/db/BeginCheck.h"
#include "platform/db/ReadTransaction.h"
#include "platform/db/ServerReason.h"
#include "support/TestDb.h"

#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using platform::db::ColumnType;
using platform::db::ConnSettings;
using platform::db::Db;
using platform::db::ReadTransaction;
using platform::db::SqlType;
using platform::db::Transaction;
using testsupport::DbTest;

namespace {

// An insert has to supply just RFC: the engine numbers ID, ACTIVO defaults to 1 and the other
// columns accept null. The tests lean on this with their one-column inserts.
platform::db::TableDef sampleTable()
{
    return {
        QStringLiteral("CLIENTES"),
        {{QStringLiteral("ID"), ColumnType::of(SqlType::Int), false, true, true, {}},
         {QStringLiteral("RFC"), ColumnType::varchar(13), false, false, false, {}},
         {QStringLiteral("NOMBRE"), ColumnType::varchar(20), true, false, false, {}},
         {QStringLiteral("SALDO"), ColumnType::decimal(18, 6), true, false, false, {}},
         {QStringLiteral("ACTIVO"), ColumnType::of(SqlType::Bit), true, false, false, QStringLiteral("1")},
         {QStringLiteral("CUANDO"), ColumnType::of(SqlType::DateTime), true, false, false, {}}},
        {}};
}

// The ASSERT returns from this helper, not from the test, so the statements after a failed call
// still run.
void expectOk(const platform::Status &s)
{
    ASSERT_TRUE(s.ok()) << s.error().text().toStdString();
}

// Uses EXPECT because ASSERT needs a function returning void. After a failure the caller goes on
// with a default value, such as no rows or a null QVariant, so the size is asserted before a row
// is indexed.
template <typename T> T expectOk(platform::Result<T> r)
{
    EXPECT_TRUE(r.ok()) << (r.ok() ? std::string() : r.error().text().toStdString());
    return r.ok() ? std::move(r).value() : T{};
}

} // namespace

// Adds nothing to DbTest; it gives these tests a suite name of their own to be instantiated under.
class DbEngineTest : public DbTest {};
TELORINA_DB_TEST_SUITE(DbEngineTest);

TEST_P(DbEngineTest, boundValuesAreStoredLiterallyAndReadByAnyCase)
{
    expectOk(db().createTable(sampleTable()));
    // Cut to the 20 characters NOMBRE holds, this is "O'Brien'); DROP TABL". Its quotes would
    // still end a literal early if the value were pasted into the statement instead of bound.
    const QString hostile = QStringLiteral("O'Brien'); DROP TABLE CLIENTES; --");
    ASSERT_EQ(expectOk(db().exec(QStringLiteral("INSERT INTO CLIENTES (RFC, NOMBRE) VALUES (?, ?)"),
                                 {QStringLiteral("EKU9003173C9"), hostile.left(20)})),
              1);
    // The statement and the look-ups below spell the names in different cases on purpose: engines
    // differ in the case they report for column names, and callers must not notice.
    const platform::db::Rows rows =
        expectOk(db().query(QStringLiteral("SELECT id, rfc, Nombre, activo FROM clientes WHERE rfc = ?"),
                            {QStringLiteral("EKU9003173C9")}));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].text(QStringLiteral("NOMBRE")), hostile.left(20));
    EXPECT_EQ(rows[0].text(QStringLiteral("rFc")), QStringLiteral("EKU9003173C9"));
    EXPECT_EQ(rows[0].integer(QStringLiteral("ACTIVO")), 1) << "default value applies";
    EXPECT_GT(rows[0].integer(QStringLiteral("ID")), 0) << "identity numbered the row";
    EXPECT_TRUE(expectOk(db().tableExists(QStringLiteral("clientes"))));
}

// The reported number is compared with MAX(ID) rather than with 3, so the test does not depend on
// where numbering starts.
TEST_P(DbEngineTest, identityNumbersRowsAndReportsTheLastOne)
{
    expectOk(db().createTable(sampleTable()));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(
            db().exec(QStringLiteral("INSERT INTO CLIENTES (RFC) VALUES (?)"), {QString::number(i)}).ok());
    const qint64 last = expectOk(db().lastInsertId(QStringLiteral("CLIENTES"), QStringLiteral("ID")));
    EXPECT_EQ(last, expectOk(db().scalar(QStringLiteral("SELECT MAX(ID) FROM CLIENTES"))).toLongLong());
    // DISTINCT shows that the three inserts got three different numbers, which the maximum alone
    // would not.
    EXPECT_EQ(expectOk(db().scalar(QStringLiteral("SELECT COUNT(DISTINCT ID) FROM CLIENTES"))).toInt(), 3);
}

// The blocks build on each other: the count goes from 0 to 1 with B and stays there, because A, C,
// D and E belong to units that fail or are given up.
TEST_P(DbEngineTest, transactionsCommitRollBackAndJoinWhenNested)
{
    expectOk(db().createTable(sampleTable()));
    const auto count = [&] {
        return expectOk(db().scalar(QStringLiteral("SELECT COUNT(*) FROM CLIENTES"))).toInt();
    };
    {
        // exec is not handed the transaction; the insert falls inside it because both use the same
        // connection.
        Transaction tx(db());
        (void)db().exec(QStringLiteral("INSERT INTO CLIENTES (RFC) VALUES ('A')"));
    } // no commit: rolled back
    EXPECT_EQ(count(), 0);
    {
        Transaction tx(db());
        (void)db().exec(QStringLiteral("INSERT INTO CLIENTES (RFC) VALUES ('B')"));
        expectOk(tx.commit());
    }
    EXPECT_EQ(count(), 1);
    {
        // The inner object joins this unit instead of starting its own, so giving it up dooms the
        // outer one: C is lost together with D.
        Transaction outer(db());
        (void)db().exec(QStringLiteral("INSERT INTO CLIENTES (RFC) VALUES ('C')"));
        {
            Transaction inner(db());
            (void)db().exec(QStringLiteral("INSERT INTO CLIENTES (RFC) VALUES ('D')"));
        } // inner rolled back: the whole unit must fail
        EXPECT_FALSE(outer.commit().ok());
    }
    EXPECT_EQ(count(), 1);
    {
        // PostgreSQL aborts the transaction itself after a failed statement, while SQLite would
        // let a later COMMIT keep E. The same refusal on both engines therefore has to come from
        // the layer.
        Transaction tx(db());
        (void)db().exec(QStringLiteral("INSERT INTO CLIENTES (RFC) VALUES ('E')"));
        EXPECT_FALSE(db().exec(QStringLiteral("INSERT INTO NO_EXISTE (X) VALUES (1)")).ok());
        EXPECT_FALSE(tx.commit().ok()) << "a failed statement inside makes the commit fail";
    }
    EXPECT_EQ(count(), 1);
}

// A connection with a begin check (the restore's, on the program's connection) runs it for every
// row written, in a transaction or not; reads and the schema's statements pass unchecked.
TEST_P(DbEngineTest, aRowWrittenOutsideATransactionPassesTheBeginCheckToo)
{
    expectOk(db().createTable(sampleTable()));
    // The check below captures both variables by reference, so the test can count its calls and
    // switch its answer without installing it again.
    int comprobados = 0;
    bool niega = true;
    // Installed after the table is created and kept by the connection until it is replaced at the
    // end of the test.
    platform::db::setBeginCheck(db(), [&](Db &) -> platform::Status {
        ++comprobados;
        if (niega)
            return platform::Error{
                platform::ErrorKind::Validation, QStringLiteral("negado"), QStringLiteral("negado"), {}};
        return {};
    });
    const auto count = [&] {
        return expectOk(db().scalar(QStringLiteral("SELECT COUNT(*) FROM CLIENTES"))).toInt();
    };
    // Leading blanks and a lower-case verb are included because a write has to be recognised
    // however it is spelled. The UPDATE and DELETE would touch no row here and must be checked all
    // the same.
    const QStringList escrituras = {
        QStringLiteral("INSERT INTO CLIENTES (RFC) VALUES ('A')"),
        QStringLiteral("  update CLIENTES SET RFC = 'B'"),
        QStringLiteral("DELETE FROM CLIENTES"),
    };
    for (const QString &sql : escrituras) {
        SCOPED_TRACE(sql.toStdString());
        // Comparing with the count just before the statement proves one call per write, not merely
        // that the check ran at some time.
        const int antes = comprobados;
        const auto r = db().exec(sql);
        ASSERT_FALSE(r.ok()) << "written past the check";
        EXPECT_EQ(r.error().code, QStringLiteral("negado"));
        EXPECT_EQ(comprobados, antes + 1);
    }
    // The refusal comes when the bulk load is opened, before a row is handed over.
    auto carga = db().bulkInsert(QStringLiteral("CLIENTES"), {QStringLiteral("RFC")});
    EXPECT_FALSE(carga.ok()) << "rows loaded in bulk outside a transaction";
    EXPECT_EQ(count(), 0);
    // Taken while the check still refuses, so the CREATE TABLE below would fail as well as raise
    // the counter if it were checked. The count() just before has already read under the refusal.
    const int lecturas = comprobados;
    expectOk(db().exec(QStringLiteral("CREATE TABLE OTRA (X INTEGER)")));
    EXPECT_EQ(comprobados, lecturas) << "reads and the schema's statements are not checked";

    niega = false;
    // With the check now agreeing, the same INSERT goes through and exec returns the number of
    // rows written, 1.
    EXPECT_EQ(expectOk(db().exec(escrituras.first())), 1);
    EXPECT_EQ(count(), 1);
    {
        Transaction tx(db());
        expectOk(tx.begun());
        // Read after begin, so the check made by the begin itself is already counted and the
        // insert must add nothing.
        const int dentro = comprobados;
        (void)db().exec(QStringLiteral("INSERT INTO CLIENTES (RFC) VALUES ('C')"));
        EXPECT_EQ(comprobados, dentro) << "inside a transaction its begin checked";
        expectOk(tx.commit());
    }
    EXPECT_EQ(count(), 2);
    // Removes the check before the test returns: it refers to local variables that end here, while
    // the connection belongs to the fixture and lives on.
    platform::db::setBeginCheck(db(), {});
}

TEST_P(DbEngineTest, readTransactionSeesOneStateAndLocksNoWriterOut)
{
    expectOk(db().createTable(sampleTable()));
    ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO CLIENTES (RFC) VALUES ('A')")).ok());
    // A second connection is needed because statements on db() would simply join the read
    // transaction.
    auto other = scratch().reopen();
    ASSERT_TRUE(other);
    const auto count = [](Db &d) {
        return expectOk(d.scalar(QStringLiteral("SELECT COUNT(*) FROM CLIENTES"))).toInt();
    };
    {
        ReadTransaction read(db());
        expectOk(read.begun());
        // This first read has to come before the other connection writes: it fixes the state the
        // later count is compared with.
        EXPECT_EQ(count(db()), 1);
        {
            // Begins, writes and commits while the read is still open; a read that held a lock
            // against writers would make one of these steps fail.
            Transaction write(*other);
            expectOk(write.begun());
            ASSERT_TRUE(other->exec(QStringLiteral("INSERT INTO CLIENTES (RFC) VALUES ('B')")).ok());
            expectOk(write.commit());
        }
        EXPECT_EQ(count(db()), 1) << "the reader keeps the state it began with";
        expectOk(read.commit());
    }
    // Once the read has ended, the same connection sees the row committed meanwhile.
    EXPECT_EQ(count(db()), 2);
}

TEST_P(DbEngineTest, readTransactionKeepsNothingAndLeavesNothingOpen)
{
    expectOk(db().createTable(sampleTable()));
    const auto count = [&] {
        return expectOk(db().scalar(QStringLiteral("SELECT COUNT(*) FROM CLIENTES"))).toInt();
    };
    {
        ReadTransaction read(db());
        expectOk(read.begun());
        EXPECT_TRUE(read.ownsTransaction());
        // The engines differ here: PostgreSQL refuses a write in a read-only transaction, while
        // SQLite accepts it and the row has to vanish when the transaction ends without a commit.
        // Either way the count afterwards is 0.
        if (GetParam() == testsupport::Engine::PostgreSQL) {
            EXPECT_FALSE(db().exec(QStringLiteral("INSERT INTO CLIENTES (RFC) VALUES ('A')")).ok());
        } else {
            ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO CLIENTES (RFC) VALUES ('A')")).ok());
        }
    } // not committed: nothing of it stays
    EXPECT_EQ(count(), 0);

    // A read that fails, by a statement or by the reader's own finding, ends its transaction and
    // hands the failure back as it is.
    const platform::Error finding{
        platform::ErrorKind::Validation, QStringLiteral("mine"), QStringLiteral("m"), {}};
    // Each case supplies the body of a read that ends in failure and the error code expected from
    // it.
    struct Case {
        const char *why;
        std::function<platform::Result<int>()> read;
        const char *code; // empty: the engine's own code
    };
    const Case cases[] = {
        {"a statement fails",
         [&]() -> platform::Result<int> {
             // The error is returned as it came, so what inReadTransaction hands back can be told
             // apart from one of its own.
             auto r = db().scalar(QStringLiteral("SELECT X FROM NO_EXISTE"));
             if (!r)
                 return r.error();
             return 0;
         },
         ""},
        {"the reader refuses what it read",
         [&]() -> platform::Result<int> {
             (void)count();
             // By now a query has succeeded in the transaction, so it is the returned error alone,
             // not a failed statement, that must end it.
             return finding;
         },
         "mine"},
    };
    for (const auto &c : cases) {
        // No using line names this function; the compiler finds it through the namespaces of its
        // arguments.
        const auto r = inReadTransaction(db(), c.read);
        ASSERT_FALSE(r.ok()) << c.why;
        if (*c.code) {
            EXPECT_EQ(r.error().code, QLatin1String(c.code)) << c.why;
        }
        // A real write after each failure proves that the read's transaction is gone; had it
        // stayed open, this write would join it or be refused.
        Transaction write(db());
        expectOk(write.begun());
        ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO CLIENTES (RFC) VALUES ('W')")).ok()) << c.why;
        expectOk(write.commit());
    }
    // One row W for each of the two cases; the failed reads added none.
    EXPECT_EQ(count(), 2);
    // On success the body's value passes through unchanged.
    EXPECT_EQ(expectOk(inReadTransaction(db(), [&]() -> platform::Result<int> { return count(); })), 2);
}

// A nested read differs from a nested Transaction: giving it up without a commit does not doom the
// unit it joined.
TEST_P(DbEngineTest, readInsideAWriteJoinsItAndItsEndChangesNothing)
{
    expectOk(db().createTable(sampleTable()));
    const auto count = [&] {
        return expectOk(db().scalar(QStringLiteral("SELECT COUNT(*) FROM CLIENTES"))).toInt();
    };
    {
        Transaction write(db());
        ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO CLIENTES (RFC) VALUES ('A')")).ok());
        {
            // Since it joined the write, it owns no transaction, and its end has nothing to roll
            // back or commit.
            ReadTransaction read(db());
            expectOk(read.begun());
            EXPECT_FALSE(read.ownsTransaction());
            EXPECT_EQ(count(), 1) << "the read sees the write's own rows";
        } // given up without a commit
        {
            // The second read ends by commit, the other way out; it must leave the write open as
            // well.
            ReadTransaction read(db());
            expectOk(read.commit());
        }
        ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO CLIENTES (RFC) VALUES ('B')")).ok())
            << "still a write transaction";
        expectOk(write.commit());
    }
    // Both A, written before the nested reads, and B, written after them, are kept by the one
    // outer commit.
    EXPECT_EQ(count(), 2);
}

// A read begun inside another one, after the outer one's statements: on the server a statement's
// end is still pending then, and the inner read took that for no transaction, began one of its own
// and, ending it, ended the outer one's state too.
TEST_P(DbEngineTest, readInsideAReadJoinsItAndTheOuterOneKeepsItsState)
{
    expectOk(db().createTable(sampleTable()));
    ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO CLIENTES (RFC) VALUES ('A')")).ok());
    auto other = scratch().reopen();
    ASSERT_TRUE(other);
    const auto count = [](Db &d) {
        return expectOk(d.scalar(QStringLiteral("SELECT COUNT(*) FROM CLIENTES"))).toInt();
    };
    // Declared outside a block so that it spans the inner read and the other connection's write;
    // the explicit commit further down ends it.
    ReadTransaction outer(db());
    expectOk(outer.begun());
    EXPECT_EQ(count(db()), 1);
    {
        // Begun after a query of the outer read has run, because that order matters for
        // recognising the open transaction.
        ReadTransaction inner(db());
        expectOk(inner.begun());
        EXPECT_FALSE(inner.ownsTransaction());
        EXPECT_EQ(count(db()), 1);
        expectOk(inner.commit());
    }
    {
        // Commits a row between the end of the inner read and the next outer count. If the inner
        // end had closed the outer state, that count would be 2.
        Transaction write(*other);
        ASSERT_TRUE(other->exec(QStringLiteral("INSERT INTO CLIENTES (RFC) VALUES ('B')")).ok());
        expectOk(write.commit());
    }
    EXPECT_EQ(count(db()), 1) << "the outer read keeps the state it began with";
    expectOk(outer.commit());
    EXPECT_EQ(count(db()), 2);
}

TEST_P(DbEngineTest, probesReportSqlServerTypesAndLengths)
{
    // Pairs a declared type with the name and length the probe must report for it.
    struct Case {
        ColumnType type;
        const char *typeName;
        int maxLength;
    };
    // Lengths are bytes of storage, so nvarchar of 30 gives 60 and decimals grow with precision: 9
    // digits take 5, 18 take 9 and 28 take 13. -1 marks types without a fixed limit, while text
    // and image report 16.
    const Case cases[] = {
        {ColumnType::chr(1), "char", 1},
        {ColumnType::varchar(50), "varchar", 50},
        {ColumnType::of(SqlType::VarCharMax), "varchar", -1},
        {{SqlType::NVarChar, 30, 0, 0}, "nvarchar", 60},
        {ColumnType::of(SqlType::Text), "text", 16},
        {ColumnType::of(SqlType::Xml), "xml", -1},
        {ColumnType::of(SqlType::Bit), "bit", 1},
        {ColumnType::of(SqlType::TinyInt), "tinyint", 1},
        {ColumnType::of(SqlType::SmallInt), "smallint", 2},
        {ColumnType::of(SqlType::Int), "int", 4},
        {ColumnType::of(SqlType::BigInt), "bigint", 8},
        {ColumnType::decimal(18, 2), "decimal", 9},
        {ColumnType::decimal(9, 6), "decimal", 5},
        {ColumnType::decimal(28, 6), "decimal", 13},
        {ColumnType::of(SqlType::Money), "money", 8},
        {ColumnType::of(SqlType::Float), "float", 8},
        {ColumnType::of(SqlType::DateTime), "datetime", 8},
        {ColumnType::of(SqlType::Date), "date", 3},
        {ColumnType::of(SqlType::Image), "image", 16},
    };
    // One table holds a column per case, named after its index from C0 to C18, so a failure's
    // index points at the case.
    platform::db::TableDef t{QStringLiteral("TIPOS"), {}, {}};
    for (size_t i = 0; i < std::size(cases); ++i)
        t.columns.append({QStringLiteral("C%1").arg(i), cases[i].type, true, false, false, {}});
    expectOk(db().createTable(t));
    for (size_t i = 0; i < std::size(cases); ++i) {
        // Probed in lower case although the table and its columns were declared in upper case.
        const auto info = expectOk(db().column(QStringLiteral("tipos"), QStringLiteral("c%1").arg(i)));
        ASSERT_TRUE(info.has_value()) << i;
        EXPECT_EQ(info->typeName, QLatin1String(cases[i].typeName)) << i;
        EXPECT_EQ(info->maxLength, cases[i].maxLength) << i;
        // The whole type has to come back, not just its name: varchar(50) and the unlimited
        // varchar share the name "varchar".
        EXPECT_EQ(info->type, cases[i].type) << i;
    }
    // Asking for a missing column is not an error: the result succeeds and holds an empty
    // optional.
    EXPECT_FALSE(expectOk(db().column(QStringLiteral("TIPOS"), QStringLiteral("NADA"))).has_value());
    EXPECT_FALSE(expectOk(db().tableExists(QStringLiteral("NADA"))));
}

// Covers what a type change could lose if the table is rebuilt for it: the rows, the other
// columns' values, the index and the numbering.
TEST_P(DbEngineTest, changingAColumnTypeKeepsRowsAndIndexes)
{
    expectOk(db().createTable(sampleTable()));
    expectOk(db().createIndex(QStringLiteral("IX_CLIENTES_RFC"), QStringLiteral("CLIENTES"),
                              {QStringLiteral("RFC")}));
    // Five rows, numbered 1 to 5, are in place before the type changes; the later checks on the
    // count and on MAX(ID) rely on that.
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(
            db().exec(QStringLiteral("INSERT INTO CLIENTES (RFC, NOMBRE, SALDO) VALUES (?, ?, ?)"),
                      {QStringLiteral("R%1").arg(i), QStringLiteral("N%1").arg(i), QStringLiteral("1.5")})
                .ok());
    expectOk(
        db().alterColumnType(QStringLiteral("CLIENTES"), QStringLiteral("NOMBRE"), ColumnType::varchar(250)));
    const auto info = expectOk(db().column(QStringLiteral("CLIENTES"), QStringLiteral("NOMBRE")));
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->maxLength, 250);
    // SALDO is not the column being changed, so finding 1.5 five times shows that its values came
    // through as numbers.
    EXPECT_EQ(
        expectOk(db().scalar(QStringLiteral("SELECT COUNT(*) FROM CLIENTES WHERE SALDO = 1.5"))).toInt(), 5);
    EXPECT_TRUE(expectOk(db().indexExists(QStringLiteral("IX_CLIENTES_RFC"))));
    // 200 characters fit the new limit of 250 but not the old one of 20, so this insert tests the
    // column itself and not only what the probe reports.
    const QString longName(200, QLatin1Char('x'));
    EXPECT_TRUE(
        db().exec(QStringLiteral("INSERT INTO CLIENTES (RFC, NOMBRE) VALUES ('Z', ?)"), {longName}).ok());
    // Identity keeps numbering after the rebuild.
    const qint64 maxId = expectOk(db().scalar(QStringLiteral("SELECT MAX(ID) FROM CLIENTES"))).toLongLong();
    // Five rows came before and the long one is the sixth. Numbering that restarted would have
    // collided or left a lower maximum.
    EXPECT_EQ(maxId, 6);

    expectOk(db().addColumn(QStringLiteral("CLIENTES"),
                            {QStringLiteral("CURP"), ColumnType::varchar(18), true, false, false, {}}));
    EXPECT_TRUE(expectOk(db().column(QStringLiteral("CLIENTES"), QStringLiteral("curp"))).has_value());
    // Changing a column that does not exist must be reported, not passed over as nothing to do.
    EXPECT_FALSE(
        db().alterColumnType(QStringLiteral("CLIENTES"), QStringLiteral("NADA"), ColumnType::varchar(5))
            .ok());
}

TEST_P(DbEngineTest, ddlStatementsAreCounted)
{
    const int before = db().ddlCount();
    expectOk(db().createTable(sampleTable()));
    // Tested as "greater" because one createTable may take more than one statement.
    EXPECT_GT(db().ddlCount(), before);
    // The starting point for the calls below, which read, write and probe; their results are
    // dropped because only the counter matters here.
    const int afterCreate = db().ddlCount();
    (void)db().query(QStringLiteral("SELECT * FROM CLIENTES"));
    (void)db().exec(QStringLiteral("INSERT INTO CLIENTES (RFC) VALUES ('X')"));
    (void)db().tableExists(QStringLiteral("CLIENTES"));
    (void)db().column(QStringLiteral("CLIENTES"), QStringLiteral("RFC"));
    EXPECT_EQ(db().ddlCount(), afterCreate) << "queries and probes are not schema statements";
}

TEST_P(DbEngineTest, decimalTextAndDatesRoundTrip)
{
    expectOk(db().createTable(sampleTable()));
    // Bound as text, since passing through a double could change digits. They cover large and
    // small values and a negative one, within the six decimals of SALDO.
    const QStringList amounts = {QStringLiteral("123456789.123456"), QStringLiteral("0.000001"),
                                 QStringLiteral("-999999999.999999"), QStringLiteral("0.1")};
    const QDateTime when(QDate(2026, 12, 13), QTime(18, 30, 5));
    for (int i = 0; i < amounts.size(); ++i)
        ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO CLIENTES (RFC, SALDO, CUANDO) VALUES (?, ?, ?)"),
                              {QString::number(i), amounts[i], when})
                        .ok());
    for (int i = 0; i < amounts.size(); ++i) {
        const QString &a = amounts[i];
        const platform::db::Rows r = expectOk(db().query(
            QStringLiteral("SELECT SALDO, CUANDO FROM CLIENTES WHERE RFC = ?"), {QString::number(i)}));
        ASSERT_EQ(r.size(), 1);
        // PostgreSQL pads to the column's scale; compare as numbers written exactly.
        EXPECT_EQ(platform::db::numericText(r[0].value(QStringLiteral("SALDO"))).toDouble(), a.toDouble())
            << a.toStdString();
        // Drops the padding before comparing text with text: "0.100000" becomes "0.1". The test
        // for a point keeps the zeros of a whole number such as "100" from being cut.
        QString got = platform::db::numericText(r[0].value(QStringLiteral("SALDO")));
        if (got.contains(QLatin1Char('.')))
            while (got.endsWith(QLatin1Char('0')))
                got.chop(1);
        EXPECT_EQ(got, a) << "no digit lost";
        EXPECT_EQ(r[0].dateTime(QStringLiteral("CUANDO")), when);
    }
    const QDateTime now = expectOk(db().now());
    // Two minutes allow for clocks that differ a little, while a mistaken time zone would be off
    // by far more.
    EXPECT_LT(qAbs(now.secsTo(QDateTime::currentDateTime())), 120) << "server time is local time";
    // The limit is one second after the stored 18:30:05, so the four rows count only if the bound
    // date and the stored ones compare down to the second.
    const int later = expectOk(db().scalar(QStringLiteral("SELECT COUNT(*) FROM CLIENTES WHERE CUANDO < ?"),
                                           {QDateTime(QDate(2026, 12, 13), QTime(18, 30, 6))}))
                          .toInt();
    EXPECT_EQ(later, 4) << "dates compare as dates";
}

// The row is stored in upper case with Ñ and Á, letters a fold limited to ASCII would leave as
// they are.
TEST_P(DbEngineTest, caseInsensitiveComparisonFoldsSpanishLetters)
{
    expectOk(db().createTable(sampleTable()));
    ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO CLIENTES (RFC, NOMBRE) VALUES ('1', ?)"),
                          {QStringLiteral("PEÑA ÁLVAREZ")})
                    .ok());
    // ciEquals supplies the text of the condition around the placeholder, and the probe is then
    // bound to it as an ordinary value.
    const auto found = [&](const QString &probe) {
        return expectOk(db().scalar(QStringLiteral("SELECT COUNT(*) FROM CLIENTES WHERE ") +
                                        db().ciEquals(QStringLiteral("NOMBRE"), QStringLiteral("?")),
                                    {probe}))
            .toInt();
    };
    EXPECT_EQ(found(QStringLiteral("peña álvarez")), 1);
    EXPECT_EQ(found(QStringLiteral("Peña Álvarez")), 1);
    EXPECT_EQ(found(QStringLiteral("PENA ALVAREZ")), 0) << "accents still count";
    const QString limited = db().limit(QStringLiteral("SELECT RFC FROM CLIENTES ORDER BY RFC"), 1);
    EXPECT_EQ(expectOk(db().query(limited)).size(), 1);
    // The insert above left SALDO out, so it is null and the coalesce has to supply the 0.
    EXPECT_EQ(expectOk(db().scalar(QStringLiteral("SELECT ") +
                                   db().coalesce(QStringLiteral("SALDO"), QStringLiteral("0")) +
                                   QStringLiteral(" FROM CLIENTES")))
                  .toInt(),
              0);
}

TEST_P(DbEngineTest, secondConnectionSeesCommittedRows)
{
    expectOk(db().createTable(sampleTable()));
    // Opened before the row is written, so the row has to become visible to a connection that
    // already exists.
    auto other = scratch().reopen();
    ASSERT_TRUE(other);
    {
        Transaction tx(db());
        ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO CLIENTES (RFC) VALUES ('W')")).ok());
        expectOk(tx.commit());
    }
    EXPECT_EQ(expectOk(other->scalar(QStringLiteral("SELECT COUNT(*) FROM CLIENTES"))).toInt(), 1);
}

// Reads on SQLite go through SQLite's own interface; every value and bound parameter must come
// back as QtSql's driver gives it, or the documents written from them would change.
TEST(DbSqliteReads, valuesAndBindingsMatchQtSql)
{
    // Uses its own scratch database instead of the fixture, since it concerns SQLite alone.
    testsupport::ScratchDb scratch(testsupport::Engine::SQLite);
    ASSERT_TRUE(scratch.available());
    Db &db = scratch.db();
    expectOk(
        db.createTable({QStringLiteral("VALORES"),
                        {{QStringLiteral("N"), ColumnType::of(SqlType::Int), true, false, false, {}},
                         {QStringLiteral("D"), ColumnType::decimal(18, 6), true, false, false, {}},
                         {QStringLiteral("F"), ColumnType::of(SqlType::Float), true, false, false, {}},
                         {QStringLiteral("T"), ColumnType::varchar(40), true, false, false, {}},
                         {QStringLiteral("B"), ColumnType::of(SqlType::Image), true, false, false, {}},
                         {QStringLiteral("W"), ColumnType::of(SqlType::DateTime), true, false, false, {}}},
                        {}}));
    // Chosen for what a conversion could spoil: an integer beyond what a double holds exactly
    // (2^53 + 1, negative), bytes with a zero inside, empty against null for text and bytes, and a
    // time with milliseconds.
    const QVariantList filas[] = {
        {qint64(42), QStringLiteral("123.456789"), 0.1, QStringLiteral("Año ñandú"),
         QByteArray("\x01\x00z", 3), QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5))},
        {qint64(-9007199254740993LL), 1e20, -12.5, QStringLiteral(""), QByteArray(""), QVariant()},
        {QVariant(), QVariant(), QVariant(), QString(), QByteArray(), QDateTime()},
        {true, QStringLiteral("0.16"), 1.0 / 3.0, QStringLiteral("\"comillas\""), QVariant(),
         QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5, 600))},
    };
    for (const auto &f : filas)
        ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO VALORES VALUES (?, ?, ?, ?, ?, ?)"), f).ok());

    struct Consulta {
        const char *sql;
        QVariantList params;
    };
    // They cover a renamed column, parameters of mixed types, null against empty, an integer too
    // wide for 32 bits and the type a bound "7" arrives with.
    const Consulta consultas[] = {
        {"SELECT * FROM VALORES ORDER BY rowid", {}},
        {"SELECT N AS \"Cuenta\", T, T || ? AS X FROM VALORES WHERE N = ? OR T = ? OR F = ? ORDER BY rowid",
         {QStringLiteral("é"), 42, QStringLiteral(""), -12.5}},
        {"SELECT ? IS NULL, ? IS NULL, ?, ?, ?, typeof(?)",
         {QString(), QVariant(), true, qint64(1) << 40, QByteArray("ab"), QStringLiteral("7")}},
        {"SELECT count(*), sum(F), max(W) FROM VALORES WHERE W > ?", {QStringLiteral("2024-01-01")}},
    };
    for (const auto &c : consultas) {
        const QString sql = QString::fromUtf8(c.sql);
        auto nativas = db.query(sql, c.params);
        ASSERT_TRUE(nativas.ok()) << c.sql << ": " << nativas.error().text().toStdString();
        // Runs the same statement on the same connection through QtSql, so a difference can come
        // only from the way it is bound and read.
        QSqlQuery qt(db.handle());
        // The policy affects the type in which the driver hands numbers over, so it is set
        // explicitly for the reference side.
        qt.setNumericalPrecisionPolicy(QSql::HighPrecision);
        ASSERT_TRUE(qt.prepare(sql)) << c.sql;
        for (int i = 0; i < c.params.size(); ++i)
            qt.bindValue(i, c.params[i]);
        ASSERT_TRUE(qt.exec()) << c.sql;
        int r = 0;
        while (qt.next()) {
            // Stops before at(r) would read past the end; the check after the loop catches the
            // opposite case, rows QtSql did not return.
            ASSERT_LT(r, nativas->size()) << c.sql;
            const platform::db::Row &row = nativas->at(r);
            ASSERT_EQ(row.count(), qt.record().count()) << c.sql;
            for (int i = 0; i < row.count(); ++i) {
                EXPECT_EQ(row.columns().at(i), qt.record().fieldName(i)) << c.sql;
                // Types are compared on their own because QVariant counts an int and a qint64 of
                // the same value as equal.
                EXPECT_EQ(row.value(i).metaType(), qt.value(i).metaType())
                    << c.sql << " row " << r << " col " << i;
                // Nullness is compared separately too, since a null string and an empty one
                // compare equal.
                EXPECT_EQ(row.value(i).isNull(), qt.value(i).isNull())
                    << c.sql << " row " << r << " col " << i;
                EXPECT_EQ(row.value(i), qt.value(i)) << c.sql << " row " << r << " col " << i;
            }
            ++r;
        }
        EXPECT_EQ(r, nativas->size()) << c.sql;
    }
    // One placeholder and two values: the surplus has to be refused, not dropped.
    const auto mala = db.query(QStringLiteral("SELECT abs(?)"), {QStringLiteral("x"), 2});
    EXPECT_FALSE(mala.ok()) << "too many values";
    // The statement prepares without trouble, and the broken JSON is found when it runs, which
    // exercises the error path after preparation.
    const auto fallida = db.query(QStringLiteral("SELECT json_extract(?, '$')"), {QStringLiteral("{malo")});
    ASSERT_FALSE(fallida.ok()) << "an error while stepping";
    EXPECT_EQ(fallida.error().kind, platform::ErrorKind::Database);
    EXPECT_TRUE(db.query(QStringLiteral("SELECT json_extract(?, '$')"), {QStringLiteral("{}")}).ok())
        << "the same statement runs again after its failure";
}

TEST(DbOpen, badConnectionsGiveClearErrors)
{
    QTemporaryDir dir;
    QFile junk(dir.filePath(QStringLiteral("junk.sqlite")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // 4096 bytes of x lack the header a SQLite file starts with.
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    // An ordinary file, so that the path "plain/sub" further down cannot be made into a folder.
    QFile plain(dir.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();

    struct Case {
        const char *why;
        ConnSettings settings;
    };
    const auto sqliteAt = [](const QString &path) {
        ConnSettings s;
        s.path = path;
        return s;
    };
    // A vector rather than an array, because the server cases are added at run time.
    std::vector<Case> cases = {
        {"a folder instead of a file", sqliteAt(dir.path())},
        {"a file that is not a database", sqliteAt(junk.fileName())},
        {"a folder that cannot be made", sqliteAt(dir.filePath(QStringLiteral("plain/sub/db.sqlite")))},
        {"no path at all", sqliteAt({})},
    };
    ConnSettings unreachable;
    unreachable.engine = platform::db::Engine::PostgreSQL;
    unreachable.host = QStringLiteral("127.0.0.1");
    unreachable.port = 1; // nothing listens there
    unreachable.user = QStringLiteral("postgres");
    // A recognisable text that the loop below looks for in the error.
    unreachable.password = QStringLiteral("s3cr3t-value");
    unreachable.database = QStringLiteral("postgres");
    // Bounds the wait should the connection hang instead of being refused.
    unreachable.connectTimeoutSeconds = 2;
    cases.push_back({"an unreachable server", unreachable});
    // Without a configured server the two cases inside are left out and the rest of the test still
    // runs.
    if (auto pg = testsupport::postgresSettings()) {
        // A copy of working settings with one field changed, so the failure can come only from
        // that field.
        ConnSettings wrong = *pg;
        wrong.password = QStringLiteral("s3cr3t-value");
        cases.push_back({"a wrong password", wrong});
        ConnSettings nobody = *pg;
        nobody.user = QStringLiteral("telorina_nobody");
        cases.push_back({"an unknown user", nobody});
    }
    for (const auto &c : cases) {
        auto db = Db::open(c.settings);
        ASSERT_FALSE(db.ok()) << c.why;
        // The same kind is expected for a bad file and a bad server, so a caller need not know the
        // engine to recognise a failed open.
        EXPECT_EQ(db.error().kind, platform::ErrorKind::Connection) << c.why;
        EXPECT_TRUE(db.error().message.startsWith(QStringLiteral("No se pudo abrir la base de datos")))
            << c.why;
        EXPECT_FALSE(db.error().text().contains(QStringLiteral("s3cr3t-value")))
            << c.why << ": password leaked";
    }
}

namespace {

struct RazonCase {
    // The SQLSTATE sent by the server; empty for a failed connection, where the text alone has to
    // decide.
    const char *code;
    const char *text;
    const char *words; // "" when no words of ours fit
};
// Texts as PostgreSQL 15 and its client library write them.
const RazonCase kRazones[] = {
    {"",
     "connection to server at \"127.0.0.1\", port 5432 failed: FATAL:  database \"oficina\" does not exist\n",
     "la base de datos no existe en el servidor"},
    {"", "connection to server at \"127.0.0.1\", port 5432 failed: FATAL:  role \"caja\" does not exist\n",
     "el usuario no existe en el servidor"},
    {"",
     "connection to server at \"127.0.0.1\", port 5432 failed: FATAL:  password authentication failed for "
     "user "
     "\"caja\"",
     "el usuario o la contraseña no son correctos"},
    {"",
     "connection to server at \"127.0.0.1\", port 1 failed: Connection refused\n\tIs the server running on "
     "that "
     "host and accepting TCP/IP connections?",
     "el servidor no responde en esa dirección y puerto"},
    {"", "could not translate host name \"servidorx\" to address: Name or service not known",
     "no se encontró el servidor con ese nombre"},
    {"42P04", "ERROR:  database \"oficina\" already exists", "la base de datos ya existe"},
    {"42501", "ERROR:  permission denied to create database",
     "el usuario no tiene permiso para esta operación"},
    {"42P01", "ERROR:  relation \"varsis\" does not exist", ""},
    {"", "something else entirely", ""},
};

TEST(DbServerReason, operatorWordsFromTheCodeOrTheClientText)
{
    // The rows without a code are settled by the client's text, and the two that expect an empty
    // string show that an error without words of its own is left unnamed, not given a near match.
    // The expected words are read as UTF-8 because of their accents.
    for (const auto &c : kRazones)
        EXPECT_EQ(platform::db::serverReason(QString::fromLatin1(c.code), QString::fromUtf8(c.text)),
                  QString::fromUtf8(c.words))
            << c.code << " " << c.text;
}

TEST(DbServerReason, refusedServerConnectionIsInOurWordsWithTheServerText)
{
    auto pg = testsupport::postgresSettings();
    if (!pg)
        GTEST_SKIP() << "TELORINA_PG is not set";
    // The server, user and password stay valid, so the missing database is the one reason left for
    // the refusal.
    pg->database = QStringLiteral("no_existe_esta_base");
    const auto r = Db::open(*pg);
    ASSERT_FALSE(r);
    // The reason closes the message, after the general words about the failed open.
    EXPECT_TRUE(r.error().message.endsWith(u"la base de datos no existe en el servidor"))
        << r.error().message.toStdString();
    // The server's own text, which names the database, is kept in detail for diagnosis and stays
    // out of the message.
    EXPECT_TRUE(r.error().detail.contains(u"no_existe_esta_base")) << r.error().detail.toStdString();
    // These are the words QtSql's driver puts before its own errors; the operator must not meet
    // them.
    EXPECT_FALSE(r.error().text().contains(u"Unable to connect"));
}

} // namespace
