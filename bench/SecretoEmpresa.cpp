// One company secret opened and sealed with the company key open, as a receipt's seal and a
// form's save do: each first checks, in the database, that the key is the current one. On SQLite
// and, when TELORINA_PG names a server, on PostgreSQL.

#include "Compartido.h"
#include "Estacion.h"
#include "companykey/LlaveEmpresa.h"
#include "shell/Sesion.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

const QString kPassword = QStringLiteral("CLAVE-ADMIN");

// A workstation whose administrator signed in: the key made and open, one series password sealed.
struct Abierta {
    benchcomun::Estacion estacion{{}, {}, kPassword};
    std::optional<platform::settings::SecretStore> &secretos = estacion.secretos;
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

// The same on PostgreSQL: a schema of its own with the program's tables, the administrator's
// password set as his first sign-in sets it, and his sign-in at a workstation of keys alone.
struct AbiertaPg {
    std::optional<benchcomun::EsquemaPg> esquema;
    QTemporaryDir dir;
    std::optional<platform::settings::SecretStore> secretos;
    platform::db::Db *db = nullptr;
    QString sellado;
    bool lista = false;

    AbiertaPg()
    {
        const auto servidor = benchcomun::servidorPg();
        if (!servidor)
            return;
        esquema.emplace(*servidor);
        db = esquema->db();
        auto s = platform::settings::SecretStore::open(dir.path());
        if (!db || !s)
            return;
        secretos.emplace(std::move(*s));
        if (!shell::GuardaPassword(*db, nullptr, QStringLiteral("ADMIN"), kPassword, true))
            return;
        const auto llave = companykey::AbreLlaveEmpresa(*db, *secretos, QStringLiteral("ADMIN"), kPassword);
        if (!llave || !llave->abierta)
            return;
        platform::db::Transaction tx(*db);
        auto sellada = companykey::SellaSecretoEmpresa(*db, *secretos, QStringLiteral("12345678a"),
                                                       companykey::LugarClaveSerie(QStringLiteral("A")));
        if (!sellada || !tx.commit())
            return;
        sellado = *sellada;
        lista = true;
    }
};

template <class Base> void abre(benchmark::State &state, Base &a)
{
    for (auto _ : state) {
        auto claro = companykey::AbreSecretoEmpresa(*a.db, &*a.secretos, a.sellado,
                                                    companykey::LugarClaveSerie(QStringLiteral("A")));
        if (!claro) {
            state.SkipWithError("the secret did not open");
            return;
        }
        benchmark::DoNotOptimize(claro);
    }
}

// Inside one transaction, as a save seals: the commit the save pays anyway is left out.
template <class Base> void sella(benchmark::State &state, Base &a)
{
    platform::db::Transaction tx(*a.db);
    for (auto _ : state) {
        auto sellado = companykey::SellaSecretoEmpresa(*a.db, *a.secretos, QStringLiteral("12345678a"),
                                                       companykey::LugarClaveSerie(QStringLiteral("A")));
        if (!sellado) {
            state.SkipWithError("the secret was not sealed");
            return;
        }
        benchmark::DoNotOptimize(sellado);
    }
    tx.rollback();
}

template <class Base> void mide(benchmark::State &state, void (*que)(benchmark::State &, Base &))
{
    if constexpr (std::is_same_v<Base, AbiertaPg>)
        if (!benchcomun::servidorPg()) {
            benchcomun::falta(state, "TELORINA_PG is not set");
            return;
        }
    Base a;
    if (!a.lista) {
        state.SkipWithError("cannot set the workstation up");
        return;
    }
    que(state, a);
}

void BM_AbreSecretoEmpresa(benchmark::State &state)
{
    mide<Abierta>(state, abre<Abierta>);
}
BENCHMARK(BM_AbreSecretoEmpresa)->Unit(benchmark::kMicrosecond);

void BM_SellaSecretoEmpresa(benchmark::State &state)
{
    mide<Abierta>(state, sella<Abierta>);
}
BENCHMARK(BM_SellaSecretoEmpresa)->Unit(benchmark::kMicrosecond);

void BM_AbreSecretoEmpresaPostgres(benchmark::State &state)
{
    mide<AbiertaPg>(state, abre<AbiertaPg>);
}
BENCHMARK(BM_AbreSecretoEmpresaPostgres)->Unit(benchmark::kMicrosecond);

void BM_SellaSecretoEmpresaPostgres(benchmark::State &state)
{
    mide<AbiertaPg>(state, sella<AbiertaPg>);
}
BENCHMARK(BM_SellaSecretoEmpresaPostgres)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    return benchcomun::corre<QCoreApplication>(argc, argv);
}
