/*
 * Round-trips a small two-table database through a backup file and compares the rows, read back as
 * text, before and after. The fixture fills the tables, and most tests then back up, alter the
 * data with cambia, restore, and expect the earlier snapshot from contenido. Others check that
 * unusable files are refused with the data untouched, that the external tools follow the
 * connection's TLS mode, and that a stopped dump leaves nothing on disk. The plain test at the end
 * covers only file naming and needs no database.
 */
#include "platform/db/Backup.h"
#include "platform/Progress.h"
#include "support/ServidorTls.h"
#include "support/TestDb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using platform::db::SslMode;
using testsupport::DbTest;

namespace {

// The tables a file must hold to be accepted by restore and validateBackup. SetUp creates these
// same two, so a backup of the fixture's own database qualifies.
const QStringList kTablas = {QStringLiteral("VARSIS"), QStringLiteral("CLIENTES")};

// Every table gets the same columns, which lets contenido read them all with one query. SALDO
// keeps six decimals, so the fixture's 12.500001 shows a loss in the last place.
platform::db::TableDef tabla(const char *nombre)
{
    return {QString::fromLatin1(nombre),
            {{QStringLiteral("ID"),
              platform::db::ColumnType::of(platform::db::SqlType::Int),
              false,
              true,
              true,
              {}},
             {QStringLiteral("NOMBRE"), platform::db::ColumnType::varchar(40), true, false, false, {}},
             {QStringLiteral("SALDO"), platform::db::ColumnType::decimal(18, 6), true, false, false, {}}},
            {}};
}

class BackupTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // A skip in the base SetUp only returns from that function, so it has to be checked here
        // before db() is used.
        if (IsSkipped())
            return;
        for (const char *t : {"VARSIS", "CLIENTES"})
            ASSERT_TRUE(db().createTable(tabla(t)).ok());
        for (const char *n : {"ALFA", "BETA", "GAMMA"})
            inserta(QString::fromLatin1(n), QStringLiteral("12.500001"));
        ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO VARSIS (NOMBRE) VALUES ('EMISOR')")).ok());
    }

    // The ASSERT inside returns from this helper only: the calling test is marked as failed but
    // goes on.
    void inserta(const QString &nombre, const QString &saldo)
    {
        ASSERT_TRUE(
            db().exec(QStringLiteral("INSERT INTO CLIENTES (NOMBRE, SALDO) VALUES (?, ?)"), {nombre, saldo})
                .ok());
    }

    // Every row of both tables as text, in key order.
    QStringList contenido()
    {
        QStringList out;
        for (const char *t : {"VARSIS", "CLIENTES"}) {
            auto rows = db().query(
                QStringLiteral("SELECT ID, NOMBRE, SALDO FROM %1 ORDER BY ID").arg(QLatin1String(t)));
            // EXPECT, because ASSERT cannot be used in a function that returns a value. A table
            // that cannot be read fails the test and adds no rows.
            EXPECT_TRUE(rows.ok()) << (rows ? "" : rows.error().text().toStdString());
            if (!rows)
                continue;
            for (const auto &r : *rows)
                out << QStringLiteral("%1|%2|%3|%4")
                           .arg(QLatin1String(t), r.text(QStringLiteral("ID")),
                                r.text(QStringLiteral("NOMBRE")),
                                platform::db::numericText(r.value(QStringLiteral("SALDO"))));
        }
        return out;
    }

    // Makes each kind of difference a restore has to undo: a changed row, a missing one, an extra
    // one and an emptied table.
    void cambia()
    {
        ASSERT_TRUE(
            db().exec(QStringLiteral("UPDATE CLIENTES SET NOMBRE = 'CAMBIADO' WHERE NOMBRE = 'ALFA'")).ok());
        ASSERT_TRUE(db().exec(QStringLiteral("DELETE FROM CLIENTES WHERE NOMBRE = 'BETA'")).ok());
        inserta(QStringLiteral("NUEVO"), QStringLiteral("1"));
        ASSERT_TRUE(db().exec(QStringLiteral("DELETE FROM VARSIS")).ok());
    }

    // A new folder for each test, deleted with the fixture, so the tests can all use the name
    // respaldo.bak.
    QTemporaryDir carpeta;
};
TELORINA_DB_TEST_SUITE(BackupTest);

} // namespace

TEST_P(BackupTest, restoreGivesBackTheBackedUpRows)
{
    const QStringList antes = contenido();
    const QString archivo = carpeta.filePath(QStringLiteral("respaldo.bak"));
    ASSERT_TRUE(backup(db(), archivo).ok());
    EXPECT_EQ(QFileInfo(archivo).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0)
        << "a backup is readable by its user only";
    cambia();
    // Without a real difference here, the comparison after the restore would pass even if restore
    // did nothing.
    ASSERT_NE(contenido(), antes);

    const auto s = restore(db(), archivo, kTablas);
    ASSERT_TRUE(s.ok()) << s.error().text().toStdString();
    EXPECT_EQ(contenido(), antes);

    // The restored database goes on working: identities continue after the restored rows.
    inserta(QStringLiteral("DESPUES"), QStringLiteral("2"));
    // inserta gives no ID, so the database has to choose one itself after the restore.
    EXPECT_EQ(contenido().size(), antes.size() + 1);
    // Another connection (another workstation) sees the restored rows.
    auto otra = scratch().reopen();
    ASSERT_TRUE(otra);
    auto n = otra->scalar(QStringLiteral("SELECT COUNT(*) FROM CLIENTES WHERE NOMBRE = 'ALFA'"));
    ASSERT_TRUE(n.ok());
    // cambia had renamed ALFA, so a connection still seeing the altered data would count 0.
    EXPECT_EQ(n->toInt(), 1);
}

// The server tools take the connection's own TLS mode, not one the workstation's environment
// happens to hold: with "require" inherited, a server without TLS is still reached by a
// connection that chose otherwise, by the program and by the backup tool alike.
TEST_P(BackupTest, theToolsUseTheConnectionsTlsModeNotTheEnvironments)
{
    if (GetParam() != testsupport::Engine::PostgreSQL)
        GTEST_SKIP() << "a PostgreSQL connection's TLS mode";
    // The last part expects Require to be refused, which only a server without TLS does.
    if (testsupport::servidorOfreceTls(db()))
        GTEST_SKIP() << testsupport::kNecesitaSinTls;
    struct Entorno {
        Entorno()
        {
            qputenv("PGSSLMODE", "require");
            qputenv("PGSSLROOTCERT", "/no/existe/ca.pem");
        }
        // Runs on an early return from a failed ASSERT too, so later tests do not inherit these
        // variables.
        ~Entorno()
        {
            qunsetenv("PGSSLMODE");
            qunsetenv("PGSSLROOTCERT");
        }
    } entorno;
    // Both modes can reach a server without TLS, so a failed backup here would point to the
    // inherited "require".
    for (const SslMode modo : {SslMode::Disable, SslMode::Prefer}) {
        platform::db::ConnSettings s = db().settings();
        s.sslMode = modo;
        auto otra = platform::db::Db::open(s);
        ASSERT_TRUE(otra.ok()) << otra.error().text().toStdString();
        const QString archivo = carpeta.filePath(QStringLiteral("respaldo.bak"));
        const auto r = backup(**otra, archivo);
        EXPECT_TRUE(r.ok()) << sslModeName(modo).toStdString() << ": " << r.error().text().toStdString();
    }
    platform::db::ConnSettings requerida = db().settings();
    requerida.sslMode = SslMode::Require;
    const auto fallida = platform::db::Db::open(requerida);
    ASSERT_FALSE(fallida.ok());
    EXPECT_TRUE(fallida.error().message.contains(u"el servidor no ofrece conexión cifrada"))
        << fallida.error().text().toStdString();
}

TEST_P(BackupTest, aSecondBackupReplacesTheFirstWhole)
{
    const QString archivo = carpeta.filePath(QStringLiteral("respaldo.bak"));
    ASSERT_TRUE(backup(db(), archivo).ok());
    inserta(QStringLiteral("SEGUNDO"), QStringLiteral("3"));
    // Taken between the two backups: restoring the first one would lack SEGUNDO and differ.
    const QStringList segundo = contenido();
    ASSERT_TRUE(backup(db(), archivo).ok());
    cambia();
    ASSERT_TRUE(restore(db(), archivo, kTablas).ok());
    EXPECT_EQ(contenido(), segundo) << "the newest backup is the one restored";
    EXPECT_EQ(QDir(carpeta.path()).entryList(QDir::Files), QStringList{QStringLiteral("respaldo.bak")})
        << "no temporary file left behind";
}

TEST_P(BackupTest, foreignFilesAreRefusedAndTheDatabaseStaysAsItWas)
{
    // A backup of a database without the program's tables.
    QTemporaryDir otra;
    platform::db::ConnSettings ajena;
    ajena.path = otra.filePath(QStringLiteral("ajena.db"));
    {
        // The inner block ends this connection before the file is copied below.
        auto db2 = platform::db::Db::open(ajena);
        ASSERT_TRUE(db2.ok());
        ASSERT_TRUE((*db2)->createTable(tabla("OTRA")).ok());
    }
    QFile::copy(ajena.path, carpeta.filePath(QStringLiteral("sqlite-ajena.bak")));

    struct Caso {
        const char *nombre;
        QByteArray contenido;
        const char *porque;
    };
    const Caso casos[] = {
        {"texto.bak", "esto no es un respaldo\n", "a text file"},
        {"vacio.bak", "", "an empty file"},
        {"basura.bak", QByteArray(8192, '\x5a'), "random bytes"},
        {"sqlite-ajena.bak", {}, "a database of another program"},
        {"pg.bak", "PGDMP\x01\x0e\x00\x04\x08\x01\x01", "a truncated dump"},
    };
    const QStringList antes = contenido();
    for (const auto &c : casos) {
        const QString ruta = carpeta.filePath(QString::fromLatin1(c.nombre));
        // The copied database is already in place and must not be overwritten by its empty
        // contents. The empty file does not exist yet, so it is created with zero bytes.
        if (!QFile::exists(ruta)) {
            QFile f(ruta);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.contenido);
        }
        const auto s = restore(db(), ruta, kTablas);
        EXPECT_FALSE(s.ok()) << c.porque;
        // Compared after each file, so a restore that altered data before refusing is tied to the
        // file that caused it.
        EXPECT_EQ(contenido(), antes) << c.porque;
    }
    const auto falta = restore(db(), carpeta.filePath(QStringLiteral("no-existe.bak")), kTablas);
    EXPECT_FALSE(falta.ok());
    EXPECT_EQ(contenido(), antes);
}

TEST_P(BackupTest, aBackupMissingARequiredTableIsRefused)
{
    const QString archivo = carpeta.filePath(QStringLiteral("respaldo.bak"));
    ASSERT_TRUE(backup(db(), archivo).ok());
    const auto valido = validateBackup(db(), archivo, kTablas);
    EXPECT_TRUE(valido.ok()) << (valido.ok() ? std::string() : valido.error().text().toStdString());
    // The same file has just passed with kTablas, so the refusal can come only from the added
    // name.
    const auto s = validateBackup(db(), archivo, kTablas + QStringList{QStringLiteral("SUCURSALES")});
    ASSERT_FALSE(s.ok());
    EXPECT_TRUE(s.error().detail.contains(QStringLiteral("SUCURSALES")));
}

// The server's dump tool can write the names of many tables between two looks at it: the stop is
// taken at the report it was asked on, none is reported after it, and no file is left.
TEST_P(BackupTest, aStopIsTakenAtTheReportItWasAskedOnHoweverQuicklyTheToolWrites)
{
    if (GetParam() != testsupport::Engine::PostgreSQL)
        GTEST_SKIP() << "the server's dump tool";
    QTemporaryDir bin;
    {
        // A substitute dump tool. printf repeats its format for each argument, giving twenty
        // lines, t1 to t20. exec puts sleep in the shell's place, so ending the process leaves no
        // child behind.
        QFile f(bin.filePath(QStringLiteral("pg_dump")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Twenty tables named in one write, then a while before the tool ends.
        f.write("#!/bin/sh\n"
                "printf 'pg_dump: dumping contents of table \"public.t%s\"\\n' "
                "$(seq 1 20) >&2\n"
                "exec sleep 3\n");
        // Closed before it is run: the script must be fully written, and Linux refuses to execute
        // a file still open for writing.
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    const QByteArray ruta = qgetenv("PATH");
    // Placed first so that it is found before the real tool; the rest of PATH stays because the
    // script needs seq and sleep.
    qputenv("PATH", QFile::encodeName(bin.path()) + ':' + ruta);
    struct Detiene : platform::Progress {
        QList<qint64> hechos;
        bool advance(qint64 done, qint64, const QString &) override
        {
            hechos << done;
            // Returning false asks for the stop: a report of 1 goes on, 2 stops, and a later 3
            // would show up as the last entry of hechos.
            return done < 2;
        }
    } detiene;
    const QString archivo = carpeta.filePath(QStringLiteral("respaldo.bak"));
    const auto s = backup(db(), archivo, &detiene);
    // Put back before the first ASSERT, which could otherwise return with the substitute still on
    // PATH.
    qputenv("PATH", ruta);
    ASSERT_FALSE(s.ok());
    EXPECT_TRUE(platform::isStopped(s.error())) << s.error().text().toStdString();
    ASSERT_FALSE(detiene.hechos.isEmpty());
    EXPECT_EQ(detiene.hechos.last(), 2) << "nothing reported after the stop";
    // Hidden files count too, so a partial dump under a dotted name would be noticed. The script
    // lives in bin, outside this folder.
    EXPECT_TRUE(QDir(carpeta.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST(BackupName, endsInItsExtensionOnce)
{
    struct Caso {
        const char *entrada;
        const char *salida;
    };
    // An extension already there is kept in either case, so .BAK gains no second one. A dot in a
    // folder name, as in base.DATA, does not count as the file's extension.
    const Caso casos[] = {
        {"/datos/VEDUDADIR", "/datos/VEDUDADIR.bak"},
        {"/datos/VEDUDADIR.bak", "/datos/VEDUDADIR.bak"},
        {"/datos/VEDUDADIR.BAK", "/datos/VEDUDADIR.BAK"},
        {"/DATA/base.DATA/respaldo", "/DATA/base.DATA/respaldo.bak"},
    };
    for (const auto &c : casos)
        EXPECT_EQ(platform::db::withBackupSuffix(QString::fromLatin1(c.entrada)),
                  QString::fromLatin1(c.salida))
            << c.entrada;
}
