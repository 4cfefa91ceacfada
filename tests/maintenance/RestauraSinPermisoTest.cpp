// A PostgreSQL user without the right to create databases, as an office's server often gives: a
// backup of the current layout restores; one of an earlier layout, which is brought up to date in a
// database of its own first, is refused with the real cause and what to ask the server's
// administrator for, never as a file that is not a backup, and nothing changes.

#include "maintenance/Respaldo.h"
#include "platform/db/Backup.h"
#include "support/BaseEsquema.h"
#include "support/TestDb.h"

#include <QDir>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

using platform::db::ConnSettings;
using platform::db::Db;

class RestauraSinPermisoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto pg = testsupport::postgresSettings();
        if (!pg)
            GTEST_SKIP() << "TELORINA_PG is not set: PostgreSQL case skipped";
        admin = *pg;
        auto a = Db::open(admin);
        ASSERT_TRUE(a.ok()) << a.error().text().toStdString();
        const QString id = QUuid::createUuid().toString(QUuid::Id128).left(12).toLower();
        usuario = QStringLiteral("sincrear_") + id;
        base = QStringLiteral("sincrear_") + id;
        if (!(*a)->exec(QStringLiteral("CREATE ROLE %1 LOGIN NOCREATEDB PASSWORD 'clave-%1'").arg(usuario)))
            GTEST_SKIP() << "the test server's user may not create roles";
        ASSERT_TRUE((*a)->exec(QStringLiteral("CREATE DATABASE %1 OWNER %2").arg(base, usuario)).ok());
        suya = admin;
        suya.user = usuario;
        suya.password = QStringLiteral("clave-") + usuario;
        suya.database = base;
        {
            auto enBase = Db::open(suya);
            ASSERT_TRUE(enBase.ok()) << enBase.error().text().toStdString();
            ASSERT_TRUE((*enBase)->exec(QStringLiteral("CREATE SCHEMA prueba")).ok());
        }
        // The schema the fixtures' archives were made in.
        suya.schema = QStringLiteral("prueba");
        auto db = Db::open(suya);
        ASSERT_TRUE(db.ok()) << db.error().text().toStdString();
        viva = std::move(*db);
        testsupport::creaEsquema(*viva);
        ASSERT_TRUE(viva->exec(QStringLiteral("INSERT INTO CLIENTES (CONTRIBUYENTE) VALUES ('VIVO')")).ok());
    }
    void TearDown() override
    {
        viva.reset();
        if (usuario.isEmpty())
            return;
        if (auto a = Db::open(admin)) {
            (void)(*a)->exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(base));
            (void)(*a)->exec(QStringLiteral("DROP ROLE IF EXISTS %1").arg(usuario));
        }
    }
    QStringList clientes()
    {
        QStringList out;
        auto filas = viva->query(QStringLiteral("SELECT CONTRIBUYENTE FROM CLIENTES ORDER BY CONTRIBUYENTE"));
        EXPECT_TRUE(filas.ok());
        if (filas)
            for (const auto &f : *filas)
                out << f.text(QStringLiteral("CONTRIBUYENTE"));
        return out;
    }

    ConnSettings admin;
    ConnSettings suya;
    QString usuario;
    QString base;
    std::unique_ptr<Db> viva;
    QTemporaryDir carpeta;
};

} // namespace

TEST_F(RestauraSinPermisoTest, anEarlierLayoutsBackupIsRefusedWithTheRealCauseAndWhatToAskFor)
{
    const QString respaldos = carpeta.filePath(QStringLiteral("Respaldos"));
    const auto r = maintenance::RestauraBaseDatos(
        *viva, testsupport::dataDir() + QStringLiteral("/respaldos/postgres-759b332.bak"), respaldos);
    ASSERT_FALSE(r.ok());
    const QString texto = r.error().message;
    EXPECT_TRUE(texto.contains(QStringLiteral("permission denied to create database")))
        << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("CREATEDB"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(usuario)) << "names the user that lacks it: " << texto.toStdString();
    EXPECT_FALSE(texto.contains(QStringLiteral("no es un respaldo"))) << texto.toStdString();
    EXPECT_EQ(clientes(), QStringList{QStringLiteral("VIVO")});
    EXPECT_TRUE(QDir(respaldos)
                    .entryList({QStringLiteral("*.bak"), QStringLiteral("restaurando-*")}, QDir::Files)
                    .isEmpty());

    // A backup of the current layout needs no database of its own.
    const QString actual = carpeta.filePath(QStringLiteral("actual.bak"));
    ASSERT_TRUE(platform::db::backup(*viva, actual).ok());
    ASSERT_TRUE(viva->exec(QStringLiteral("UPDATE CLIENTES SET CONTRIBUYENTE = 'CAMBIADO'")).ok());
    const auto bien = maintenance::RestauraBaseDatos(*viva, actual, respaldos);
    ASSERT_TRUE(bien.ok()) << bien.error().text().toStdString();
    EXPECT_EQ(clientes(), QStringList{QStringLiteral("VIVO")});
}
