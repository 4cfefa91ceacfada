/*
 * Measures bulk insertion through the program's own database layer. The table is created once in a
 * temporary SQLite file; each round empties it off the clock, then times a transaction from its
 * opening, through the prepare and the row inserts, to the commit.
 */
#include "Compartido.h"

#include <QCoreApplication>

// Rows per second of a prepared insert in one transaction on SQLite: the pattern of every bulk
// load (catalog imports, document lines).
static void BM_SqlitePreparedInsert(benchmark::State &state)
{
    QTemporaryDir dir;
    auto db = benchcomun::abreSqlite(state, dir);
    if (!db)
        return;
    platform::db::TableDef t{
        QStringLiteral("CAT_PRUEBA"),
        {{QStringLiteral("CLAVE"), platform::db::ColumnType::varchar(10), false, false, false, {}},
         {QStringLiteral("DESCRIPCION"), platform::db::ColumnType::varchar(250), true, false, false, {}},
         {QStringLiteral("TASA"), platform::db::ColumnType::decimal(18, 6), true, false, false, {}}},
        {}};
    if (!db->createTable(t)) {
        state.SkipWithError("cannot create table");
        return;
    }
    const int rows = int(state.range(0));
    for (auto _ : state) {
        // Without this the table would grow by 100,000 rows a round, and later rounds would insert
        // into a fuller table than earlier ones.
        state.PauseTiming();
        (void)db->exec(QStringLiteral("DELETE FROM CAT_PRUEBA"));
        state.ResumeTiming();
        platform::db::Transaction tx(*db);
        auto ins =
            db->prepare(QStringLiteral("INSERT INTO CAT_PRUEBA (CLAVE, DESCRIPCION, TASA) VALUES (?, ?, ?)"));
        for (int i = 0; i < rows; ++i)
            (void)ins->exec({QString::number(i), QStringLiteral("Descripción del renglón número %1").arg(i),
                             QStringLiteral("0.160000")});
        (void)tx.commit();
    }
    // Counts rows, not rounds: three rounds of 100,000 make 300,000 items, from which the library
    // derives the rate.
    state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_SqlitePreparedInsert)->Arg(100000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return benchcomun::corre<QCoreApplication>(argc, argv);
}
