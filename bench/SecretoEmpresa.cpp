// One company secret opened and sealed with the company key open, as a receipt's seal and a
// form's save do: each first checks, in the database, that the key is the current one.

#include "Compartido.h"
#include "Estacion.h"
#include "companykey/LlaveEmpresa.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

const QString kPassword = QStringLiteral("CLAVE-ADMIN");

// A workstation whose administrator signed in: the key made and open, one series password sealed.
struct Abierta {
    benchcomun::Estacion estacion{{}, {}, kPassword};
    std::unique_ptr<platform::db::Db> db;
    QString sellado;
    bool lista = false;

    Abierta()
    {
        if (!estacion.lista)
            return;
        db = benchcomun::abreSqlite(estacion.dir, "VEDUDADIR.sqlite");
        if (!db)
            return;
        const auto llave =
            companykey::AbreLlaveEmpresa(*db, *estacion.secretos, QStringLiteral("ADMIN"), kPassword);
        if (!llave || !llave->abierta)
            return;
        // A seal is taken only inside the transaction that writes it.
        platform::db::Transaction tx(*db);
        auto s = companykey::SellaSecretoEmpresa(*db, *estacion.secretos, QStringLiteral("12345678a"),
                                                 companykey::LugarClaveSerie(QStringLiteral("A")));
        if (!s || !tx.commit())
            return;
        sellado = *s;
        lista = true;
    }
};

void BM_AbreSecretoEmpresa(benchmark::State &state)
{
    Abierta a;
    if (!a.lista) {
        state.SkipWithError("cannot set the workstation up");
        return;
    }
    for (auto _ : state) {
        auto claro = companykey::AbreSecretoEmpresa(*a.db, &*a.estacion.secretos, a.sellado,
                                                    companykey::LugarClaveSerie(QStringLiteral("A")));
        if (!claro) {
            state.SkipWithError("the secret did not open");
            return;
        }
        benchmark::DoNotOptimize(claro);
    }
}
BENCHMARK(BM_AbreSecretoEmpresa)->Unit(benchmark::kMicrosecond);

// Inside one transaction, as a save seals: the commit the save pays anyway is left out.
void BM_SellaSecretoEmpresa(benchmark::State &state)
{
    Abierta a;
    if (!a.lista) {
        state.SkipWithError("cannot set the workstation up");
        return;
    }
    platform::db::Transaction tx(*a.db);
    for (auto _ : state) {
        auto sellado =
            companykey::SellaSecretoEmpresa(*a.db, *a.estacion.secretos, QStringLiteral("12345678a"),
                                            companykey::LugarClaveSerie(QStringLiteral("A")));
        if (!sellado) {
            state.SkipWithError("the secret was not sealed");
            return;
        }
        benchmark::DoNotOptimize(sellado);
    }
    tx.rollback();
}
BENCHMARK(BM_SellaSecretoEmpresa)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    return benchcomun::corre<QCoreApplication>(argc, argv);
}
