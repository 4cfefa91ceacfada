// Two workstations started for the first time at the same moment on one empty server database,
// each with the connection its own first-run dialog saved (no schema named: the server's default).
#include "SetupPrueba.h"
#include "setup/Configuracion.h"
#include "setup/EmisorVarsis.h"
#include "support/TestDb.h"

#include <QUuid>

#include <gtest/gtest.h>

#include <thread>

namespace {

using platform::db::Db;

// A fixed text takes the place of a computed hash. The test counts administrators and never signs
// in, so it need not match any password.
const QString kHash = QStringLiteral("$scrypt$prueba");

// One per thread, so the two starts share no data. `falla` stays empty on success and is read only
// after both joins, which is why no lock is needed.
struct Arranque {
    platform::db::ConnSettings conexion;
    QString falla;
};

void arranca(Arranque &a)
{
    setup::DatosEmisor emisor;
    emisor.nombre = QStringLiteral("ESCUELA KEMPER URGATE");
    emisor.rfc = QStringLiteral("EKU9003173C9");
    // The issuer can be saved only once the database is prepared, so a failure here ends the
    // start. Errors are kept as text for the main thread to report.
    if (auto s = setup::PreparaBaseDatos(a.conexion, [] { return platform::Result<QString>(kHash); }); !s) {
        a.falla = s.error().text();
        return;
    }
    if (auto c = setup::ConectaYGuardaEmisor(a.conexion, emisor); !c)
        a.falla = c.error().text();
}

TEST(PrimerArranqueServidor, twoFirstStartsOnOneEmptyDatabaseBothSucceed)
{
    const auto servidor = testsupport::postgresSettings();
    if (!servidor)
        GTEST_SKIP() << "TELORINA_PG is not set";
    auto admin = Db::open(*servidor);
    ASSERT_TRUE(admin) << admin.error().text().toStdString();

    // A clash depends on timing, so the race is run ten times, each on a new database name that
    // nothing has created yet.
    for (int ronda = 0; ronda < 10; ++ronda) {
        // Lower case, as `CREATE DATABASE` without quotes leaves a name.
        const QString nombre =
            QStringLiteral("arranque_") + QUuid::createUuid().toString(QUuid::Id128).left(12).toLower();
        pruebas::Estacion estaciones[2];
        Arranque arranques[2];
        for (int i = 0; i < 2; ++i) {
            platform::db::ConnSettings escrita = *servidor;
            escrita.database = nombre;
            escrita.schema.clear();
            ASSERT_TRUE(setup::GuardaDatos(*estaciones[i].settings, &*estaciones[i].secretos, escrita, {}));
            // Reads back what was just saved, so each thread connects with the settings a real
            // start would load.
            const auto leidos = setup::LeeDatosGuardados(*estaciones[i].settings, &*estaciones[i].secretos);
            ASSERT_TRUE(leidos) << leidos.error().text().toStdString();
            ASSERT_EQ(leidos->conexion.database, nombre);
            arranques[i].conexion = leidos->conexion;
        }
        std::thread primera(arranca, std::ref(arranques[0]));
        std::thread segunda(arranca, std::ref(arranques[1]));
        primera.join();
        segunda.join();
        for (const auto &a : arranques)
            EXPECT_TRUE(a.falla.isEmpty()) << "round " << ronda << ": " << a.falla.toStdString();

        {
            // The block closes this connection before the database is dropped.
            auto db = Db::open(arranques[0].conexion);
            ASSERT_TRUE(db) << db.error().text().toStdString();
            EXPECT_EQ((*db)->scalar(QStringLiteral("SELECT count(*) FROM USUARIOS"))->toInt(), 1)
                << "round " << ronda << ": one administrator, not two";
            EXPECT_EQ((*db)->scalar(QStringLiteral("SELECT count(*) FROM VARSIS"))->toInt(), 1)
                << "round " << ronda << ": one issuer row";
        }
        // Goes through the `admin` connection, since PostgreSQL cannot drop the database a session
        // is connected to. FORCE ends any sessions still open on it.
        ASSERT_TRUE(
            (*admin)->exec(QStringLiteral("DROP DATABASE ") + nombre + QStringLiteral(" WITH (FORCE)")));
        if (HasFailure())
            break;
    }
}

} // namespace
