// The SQLite file as other tools and other processes meet it.
#include "platform/db/Db.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDriver>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <future>
#include <thread>

using platform::db::Db;

namespace {

// Sets the path alone, so these tests run on the engine a default ConnSettings carries.
platform::db::ConnSettings sqliteAt(const QString &path)
{
    platform::db::ConnSettings s;
    s.path = path;
    return s;
}

// A failed open is recorded as a test failure with its text and comes back as null, so a caller
// has to check the pointer before using it.
std::unique_ptr<Db> open(const QString &path)
{
    auto db = Db::open(sqliteAt(path));
    EXPECT_TRUE(db.ok()) << (db ? std::string() : db.error().text().toStdString());
    return db ? std::move(db).value() : nullptr;
}

// The standard command-line shell, which knows none of the program's functions.
QString shell(const QString &path, const QString &sql)
{
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {path, sql});
    // Also false when the shell could not be started. The text returned equals neither "ok" nor an
    // empty string, so a check for either one fails instead of hanging.
    if (!p.waitForFinished(30000))
        return QStringLiteral("(sqlite3 did not finish)");
    // Errors are joined to the output, so a statement expected to print nothing fails its check
    // when the shell complains.
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError()).trimmed();
}

// The first three letters in upper case become C_PAIS: "Perú" gives PER, "México" gives MÉX and
// "MEX" gives MEX, so the last two names keep different keys.
const char *const kNames[] = {"ISLAS ÅLAND", "Perú", "PEÑA ÁLVAREZ", "México", "MEX"};

// An ASSERT in here leaves this function alone; the calling test is marked as failed but goes on.
void fill(Db &db)
{
    ASSERT_TRUE(
        db.exec(QStringLiteral("CREATE TABLE CAT_PAIS (C_PAIS varchar(3), DESCRIPCION varchar(100))")));
    // As the catalog import indexes its look-up columns.
    ASSERT_TRUE(db.exec(QStringLiteral("CREATE INDEX IX_PAIS_1 ON CAT_PAIS (lower(DESCRIPCION))")));
    // An index on an expression stores what lower() returned when the row was written. A
    // connection whose lower() answers differently finds such an index inconsistent.
    ASSERT_TRUE(db.exec(QStringLiteral("CREATE INDEX IX_PAIS_2 ON CAT_PAIS (lower(C_PAIS))")));
    for (const char *n : kNames)
        ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO CAT_PAIS VALUES (?, ?)"),
                            {QString::fromUtf8(n).left(3).toUpper(), QString::fromUtf8(n)}));
}

// A failed query gives -1, which matches no expected count and so cannot pass for "not found".
int found(Db &db, const QString &name)
{
    auto n = db.scalar(QStringLiteral("SELECT COUNT(*) FROM CAT_PAIS WHERE ") +
                           db.ciEquals(QStringLiteral("DESCRIPCION"), QStringLiteral("?")),
                       {name});
    return n ? n->toInt() : -1;
}

} // namespace

TEST(DbSqliteFile, theStandardShellFindsItHealthyAndItsReindexChangesNothing)
{
    if (QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty())
        GTEST_SKIP() << "sqlite3 shell not installed";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("datos.sqlite"));
    {
        // The block closes the program's connection before the shell opens the same file.
        auto db = open(path);
        ASSERT_TRUE(db);
        fill(*db);
        EXPECT_EQ(found(*db, QStringLiteral("islas åland")), 1);
    }
    EXPECT_EQ(shell(path, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    // REINDEX prints nothing when it succeeds. It rebuilds the indexes with the shell's own
    // lower(), so the searches below run on keys the program did not compute.
    EXPECT_EQ(shell(path, QStringLiteral("REINDEX")), QString());
    EXPECT_EQ(shell(path, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    auto db = open(path);
    ASSERT_TRUE(db);
    // Case is folded beyond ASCII (å and Å match) while accents still count, so "Pena Alvarez"
    // finds no row.
    const struct {
        const char *probe;
        int expected;
    } cases[] = {
        {"islas åland", 1}, {"ISLAS ÅLAND", 1}, {"peña álvarez", 1}, {"PERÚ", 1}, {"Pena Alvarez", 0}};
    for (const auto &c : cases)
        EXPECT_EQ(found(*db, QString::fromUtf8(c.probe)), c.expected) << c.probe;
    // The lower-case key must find the row stored as MEX; México's key is MÉX and does not compete
    // with it.
    auto key = db->scalar(QStringLiteral("SELECT DESCRIPCION FROM CAT_PAIS WHERE ") +
                              db->keyEquals(QStringLiteral("C_PAIS"), QStringLiteral("?")),
                          {QStringLiteral("mex")});
    ASSERT_TRUE(key.ok());
    EXPECT_EQ(key->toString(), QStringLiteral("MEX"));
}

TEST(DbSqliteFile, indexesBuiltUnderAReplacedLowerAreRebuiltOnceOnOpen)
{
    if (QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty())
        GTEST_SKIP() << "sqlite3 shell not installed";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("anterior.sqlite"));
    {
        auto db = open(path);
        ASSERT_TRUE(db);
        // What an earlier edition did: lower() replaced by a Unicode one on its connection.
        auto *handle = *static_cast<sqlite3 *const *>(db->handle().driver()->handle().constData());
        // It captures nothing, which lets it convert to the plain function pointer SQLite takes.
        const auto unicodeLower = [](sqlite3_context *ctx, int, sqlite3_value **argv) {
            const QByteArray out =
                QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(argv[0])))
                    .toLower()
                    .toUtf8();
            // SQLITE_TRANSIENT makes SQLite copy the text at once; the byte array it points into
            // is gone when the function returns.
            sqlite3_result_text(ctx, out.constData(), int(out.size()), SQLITE_TRANSIENT);
        };
        // The same name and argument count override the built-in function on this connection.
        // SQLite refuses a function in an index expression unless it is marked deterministic.
        ASSERT_EQ(sqlite3_create_function_v2(handle, "lower", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                             unicodeLower, nullptr, nullptr, nullptr),
                  SQLITE_OK);
        // The indexes are filled through the replaced function: "ISLAS ÅLAND" is stored with å,
        // where the built-in lower() leaves Å.
        fill(*db);
        // Puts the mark back to 0, so the next open meets the file as one whose indexes were not
        // rebuilt yet; the last check expects that open to leave 1.
        ASSERT_TRUE(db->exec(QStringLiteral("PRAGMA user_version = 0")));
    }
    EXPECT_NE(shell(path, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"))
        << "the fixture must hold an index the built-in lower() disagrees with";
    // Opening is the whole action under test, and closing at once leaves the file to the shell.
    open(path).reset();
    EXPECT_EQ(shell(path, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    EXPECT_EQ(shell(path, QStringLiteral("PRAGMA user_version")), QStringLiteral("1"));
}

TEST(DbSqliteFile, aNewFileAndItsFolderAreTheUsersAlone)
{
    QTemporaryDir dir;
    // Neither level of this folder exists yet, so opening the database has to create both.
    const QString folder = dir.filePath(QStringLiteral("ZEV/ZEV"));
    const QString path = folder + QStringLiteral("/datos.sqlite");
    auto db = open(path);
    ASSERT_TRUE(db);
    // A write brings the -wal file into being, and db stays open through the checks because SQLite
    // removes that file when the last connection closes.
    ASSERT_TRUE(db->exec(QStringLiteral("CREATE TABLE T (A int)")));
    const auto owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                        QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    for (const QString &f : QStringList{path, path + QStringLiteral("-wal"), folder}) {
        ASSERT_TRUE(QFileInfo::exists(f)) << f.toStdString();
        const auto p = QFile::permissions(f);
        EXPECT_EQ(p & owner, owner) << f.toStdString();
        EXPECT_EQ(p & others, QFileDevice::Permissions()) << f.toStdString();
    }
}

TEST(DbSqliteFile, aTransactionThatReadsFirstWaitsForAnotherWriter)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("turnos.sqlite"));
    auto db = open(path);
    ASSERT_TRUE(db);
    ASSERT_TRUE(db->exec(QStringLiteral("CREATE TABLE T (A int)")));

    // Signals that the other thread has its transaction open, so the main thread does not begin
    // too early and miss the conflict.
    std::promise<void> holding;
    // The thread opens a connection of its own, since a QtSql connection may be used only from the
    // thread that created it.
    std::thread other([&path, &holding] {
        auto second = Db::open(sqliteAt(path));
        if (!second) {
            // The promise is kept on failure too; otherwise the main thread would wait for ever.
            holding.set_value();
            return;
        }
        platform::db::Transaction tx(**second);
        (void)(*second)->exec(QStringLiteral("INSERT INTO T VALUES (1)"));
        holding.set_value();
        // Holds the write for 600 ms after the signal, so the main thread's begin has to wait for
        // it.
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        (void)tx.commit();
    });
    holding.get_future().wait();
    // Kept outside the block and asserted after join(): an ASSERT that returned earlier would
    // destroy a running thread object and end the process.
    platform::Status outcome;
    {
        platform::db::Transaction tx(*db);
        outcome = tx.begun();
        if (outcome) {
            auto n = db->scalar(QStringLiteral("SELECT COUNT(*) FROM T"));
            // The value inserted tells what the read saw: 1 row gives 11, a stale count of 0 would
            // give 10, and a failed read gives -1.
            auto w = db->exec(QStringLiteral("INSERT INTO T VALUES (?)"), {n ? n->toInt() + 10 : -1});
            outcome = w ? tx.commit() : platform::Status(w.error());
        }
    }
    other.join();
    ASSERT_TRUE(outcome.ok()) << outcome.error().text().toStdString();
    auto rows = db->query(QStringLiteral("SELECT A FROM T ORDER BY A"));
    ASSERT_TRUE(rows.ok());
    ASSERT_EQ(rows->size(), 2);
    EXPECT_EQ(rows->at(1).value(0).toInt(), 11) << "the read saw the other writer's row";
}
