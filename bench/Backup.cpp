/*
 * Times how long a SQLite backup and a restore take on databases with 1,000 and 100,000 customers.
 * Each benchmark builds its own Base before the timed loop, skips when its db is null, and works
 * on files inside that Base's temporary directory. The restore benchmark first makes one backup
 * and then restores that same file into the open database on every pass.
 */
#include "platform/db/Backup.h"
#include "Compartido.h"
#include "maintenance/Respaldo.h"
#include "platform/MessageSink.h"
#include "schema/AdministradorInicial.h"
#include "schema/Esquema.h"
#include "setup/EmisorVarsis.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// A set-up SQLite database with the program's whole schema and `clientes` customers.
struct Base {
    // Declared before db because members are destroyed in reverse order: the database closes
    // before its directory is removed.
    QTemporaryDir dir;
    std::unique_ptr<platform::db::Db> db;

    explicit Base(int clientes)
    {
        platform::db::ConnSettings c;
        c.path = dir.filePath(QStringLiteral("VEDUDADIR.sqlite"));
        if (!setup::PreparaBaseDatos(c, [] {
                return schema::hashPasswordAdministrador(
                    QString::fromLatin1(schema::kPasswordAdministradorInicial));
            }))
            return;
        auto abierta = platform::db::Db::open(c);
        if (!abierta)
            return;
        db = std::move(*abierta);
        // Brought up to date as the program's start does, so that a backup of it is of this version.
        platform::RecordingSink pasos;
        schema::Entorno e{*db, pasos, [] { return QString(); }};
        schema::actualizaEsquema(e);
        // One transaction holds all the inserts; without it SQLite would commit once per row,
        // 100,000 times in the larger case.
        platform::db::Transaction tx(*db);
        auto inserta =
            db->prepare(QStringLiteral("INSERT INTO CLIENTES (CONTRIBUYENTE, RFC, DIRECCION, CP) VALUES "
                                       "(?, ?, ?, ?)"));
        if (!inserta)
            return;
        // Only the name and the street vary: i = 7 gives CLIENTE 7 SA DE CV at AV. REFORMA 7, COL.
        // CENTRO, with the RFC and CP repeated.
        for (int i = 0; i < clientes; ++i)
            if (!inserta->exec({QStringLiteral("CLIENTE %1 SA DE CV").arg(i), QStringLiteral("EKU9003173C9"),
                                QStringLiteral("AV. REFORMA %1, COL. CENTRO").arg(i),
                                QStringLiteral("06000")}))
                return;
        if (!tx.commit())
            db.reset();
    }
};

void BM_RespaldoSqlite(benchmark::State &state)
{
    Base base(int(state.range(0)));
    if (!base.db) {
        state.SkipWithError("no se preparó la base");
        return;
    }
    // One path serves all iterations, so from the second on the backup meets the file the previous
    // one left.
    const QString archivo = base.dir.filePath(QStringLiteral("respaldo.bak"));
    for (auto _ : state)
        if (!platform::db::backup(*base.db, archivo))
            state.SkipWithError("falló el respaldo");
}
BENCHMARK(BM_RespaldoSqlite)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Check of the file, safety backup and restore: what the operator waits for.
void BM_RestauraSqlite(benchmark::State &state)
{
    Base base(int(state.range(0)));
    if (!base.db) {
        state.SkipWithError("no se preparó la base");
        return;
    }
    const QString archivo = base.dir.filePath(QStringLiteral("respaldo.bak"));
    // The folder of the safety backups exists, as the backups' folder the operator restores from.
    const QString seguridad = base.dir.filePath(QStringLiteral("seguridad"));
    // The backup is made once and outside the timed loop, so the cost of making it is not counted
    // in the restores.
    if (!QDir().mkpath(seguridad) || !platform::db::backup(*base.db, archivo)) {
        state.SkipWithError("falló el respaldo");
        return;
    }
    for (auto _ : state)
        if (const auto r = maintenance::RestauraBaseDatos(*base.db, archivo, seguridad); !r) {
            state.SkipWithError(qPrintable(QStringLiteral("falló la restauración: ") + r.error().text()));
            return;
        }
}
BENCHMARK(BM_RestauraSqlite)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return benchcomun::corre<QCoreApplication>(argc, argv);
}
