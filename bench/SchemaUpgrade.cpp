#include "Compartido.h"

#include <QCoreApplication>

// The schema sequence at a start on an up-to-date SQLite database: every step only probes (and
// the data steps rewrite what they already hold). Part of the start's 0.5 s to the main window.
static void BM_SchemaUpgradeUpToDate(benchmark::State &state)
{
    QTemporaryDir dir;
    platform::RecordingSink sink;
    auto db = benchcomun::baseConEsquema(state, dir, sink);
    if (!db)
        return;
    schema::Entorno e{*db, sink, [] { return benchcomun::kClave; }};
    const int ddl = db->ddlCount();
    for (auto _ : state)
        schema::actualizaEsquema(e);
    if (db->ddlCount() != ddl || !sink.messages.isEmpty())
        state.SkipWithError("the up-to-date schema was changed or reported a failure");
}
BENCHMARK(BM_SchemaUpgradeUpToDate)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return benchcomun::corre<QCoreApplication>(argc, argv);
}
