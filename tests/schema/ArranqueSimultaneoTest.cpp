// Two workstations starting at the same moment on one empty database.
#include "EsquemaFixture.h"

#include <thread>

namespace {

// Two threads each open the same scratch database, create or find the schema and then run the
// startup update. An open or create error ends that thread's run and is kept in its Estacion,
// while the update reports into the sink; the main thread reads both only after the joins. A
// second round repeats this on the database the first one filled, and the end state must hold one
// USUARIOS row and match the reference listing.
class ArranqueSimultaneo : public schematest::EsquemaTest {};
TELORINA_DB_TEST_SUITE(ArranqueSimultaneo);

struct Estacion {
    QString falla;
    platform::RecordingSink sink;
};

TEST_P(ArranqueSimultaneo, bothCreateOrFindTheSchemaAndTheSecondWaits)
{
    const auto ajustes = scratch().settings();
    Estacion estaciones[2];
    const auto arranca = [&ajustes](Estacion &estacion) {
        auto abierta = platform::db::Db::open(ajustes);
        if (!abierta) {
            estacion.falla = abierta.error().text();
            return;
        }
        auto &db = **abierta;
        if (auto creada = schema::CreaBaseDatos(db, schematest::kHashPrueba); !creada) {
            estacion.falla = creada.error().text();
            return;
        }
        schema::Entorno e{db, estacion.sink, [] { return schematest::kHashPrueba; }};
        schema::actualizaEsquema(e);
    };
    // The same two Estacion objects serve both rounds, so anything recorded in round 0 is reported
    // again in round 1.
    for (int ronda = 0; ronda < 2; ++ronda) {
        std::thread primera(arranca, std::ref(estaciones[0]));
        std::thread segunda(arranca, std::ref(estaciones[1]));
        primera.join();
        segunda.join();
        for (const auto &estacion : estaciones) {
            EXPECT_TRUE(estacion.falla.isEmpty())
                << "round " << ronda << ": " << estacion.falla.toStdString();
            EXPECT_TRUE(estacion.sink.messages.isEmpty())
                << "round " << ronda << ": " << schematest::textos(estacion.sink);
        }
    }
    EXPECT_EQ(cuenta(QStringLiteral("USUARIOS")), 1) << "one administrator, not two";
    const QString d = schematest::diferencias(schematest::listadoReferencia(), schematest::listado(db()));
    EXPECT_TRUE(d.isEmpty()) << d.toStdString();
}

} // namespace
