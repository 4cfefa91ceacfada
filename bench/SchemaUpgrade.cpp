#include "platform/MessageSink.h"
#include "platform/db/Db.h"
#include "schema/Esquema.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace platform::db;

// The schema sequence at a start on an up-to-date SQLite database: every step only probes (and
// the data steps rewrite what they already hold). Part of the start's 0.5 s to the main window.
static void BM_SchemaUpgradeUpToDate(benchmark::State &state)
{
    QTemporaryDir dir;
    ConnSettings s;
    s.path = dir.filePath(QStringLiteral("bench.sqlite"));
    auto db = Db::open(s);
    if (!db) {
        state.SkipWithError("cannot open SQLite");
        return;
    }
    platform::RecordingSink sink;
    schema::Entorno e{**db, sink, [] { return QStringLiteral("$scrypt$bench"); }};
    if (auto creada = schema::CreaBaseDatos(**db, QStringLiteral("$scrypt$bench")); !creada || !*creada) {
        state.SkipWithError("cannot create the database");
        return;
    }
    schema::actualizaEsquema(e);
    const int ddl = (*db)->ddlCount();
    for (auto _ : state)
        schema::actualizaEsquema(e);
    if ((*db)->ddlCount() != ddl || !sink.messages.isEmpty())
        state.SkipWithError("the up-to-date schema was changed or reported a failure");
}
BENCHMARK(BM_SchemaUpgradeUpToDate)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
