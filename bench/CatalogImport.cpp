// Import of a full-size catalog template (about 300,000 rows: 95k postal codes, 145k
// neighbourhoods, 52k product keys and the small catalogs) into SQLite, all 34 catalogs as
// "Importar Todos" runs them, from an .xlsx and from an .xls; and, as the floor, the same rows
// stored by a plain prepared-insert loop, one transaction per catalog, with no workbook at all.

#include "masterdata/CatalogoPlantilla.h"
#include "masterdata/ImportaCatalogos.h"
#include "platform/db/Db.h"
#include "schema/Esquema.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

struct Plantilla {
    QTemporaryDir dir;
    QList<testwb::Sheet> hojas;
    QString xlsx, xls;
    qint64 filas = 0;

    Plantilla()
    {
        hojas = catalogotest::plantilla(catalogotest::tamanosCompletos());
        for (const auto &h : hojas)
            filas += h.rows.size() - 1;
        xlsx = dir.filePath(QStringLiteral("PlantillaCatalogos.xlsx"));
        xls = dir.filePath(QStringLiteral("PlantillaCatalogos.xls"));
        if (!testwb::writeXlsx(xlsx, hojas).ok() || !testwb::writeXls(xls, hojas))
            std::fprintf(stderr, "no se pudo escribir la plantilla\n");
    }
};

Plantilla &plantilla()
{
    static Plantilla p;
    return p;
}

std::unique_ptr<platform::db::Db> baseNueva(const QTemporaryDir &dir)
{
    platform::db::ConnSettings s;
    s.path = dir.filePath(QStringLiteral("telorina.db"));
    auto db = platform::db::Db::open(s);
    if (!db)
        return nullptr;
    platform::RecordingSink sink;
    if (!schema::CreaBaseDatos(**db, QStringLiteral("$scrypt$bench")).ok())
        return nullptr;
    schema::Entorno e{**db, sink, [] { return QStringLiteral("$scrypt$bench"); }};
    schema::actualizaEsquema(e);
    return std::move(*db);
}

void importaTodos(benchmark::State &state, bool xls)
{
    Plantilla &p = plantilla();
    int fallidos = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        auto db = baseNueva(dir);
        if (!db) {
            state.SkipWithError("no database");
            return;
        }
        platform::RecordingSink sink;
        state.ResumeTiming();

        masterdata::SesionLibro sesion;
        masterdata::ContextoImportacion ctx{*db, sink, &sesion};
        for (const QString &nombre : masterdata::nombresCatalogos40())
            fallidos += masterdata::ImportaCatalogo(ctx, xls ? p.xls : p.xlsx, nombre) ? 0 : 1;

        state.PauseTiming();
        db.reset();
        state.ResumeTiming();
    }
    if (fallidos)
        state.SkipWithError("a catalog failed to import");
    state.SetItemsProcessed(state.iterations() * p.filas);
    state.counters["filas"] = double(p.filas);
}

void BM_ImportaTodosXlsx(benchmark::State &state)
{
    importaTodos(state, false);
}
void BM_ImportaTodosXls(benchmark::State &state)
{
    importaTodos(state, true);
}

// The floor: the template's rows, already in memory as texts, stored with one prepared INSERT
// per catalog inside one transaction per catalog; no reading, cleaning, masks or duplicate check.
void BM_InsercionPlana(benchmark::State &state)
{
    Plantilla &p = plantilla();
    QList<QPair<QString, QList<QVariantList>>> porTabla;
    for (const masterdata::Catalogo &cat : masterdata::catalogos40()) {
        QList<QVariantList> filas;
        for (const auto &h : p.hojas)
            if (cat.hojas.contains(h.name))
                for (qsizetype r = 1; r < h.rows.size(); ++r) {
                    QVariantList v;
                    for (const auto &c : h.rows[r])
                        v << (c.isEmpty() ? QStringLiteral("") : c.toText());
                    filas << v;
                }
        porTabla << qMakePair(cat.tabla, filas);
    }
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        auto db = baseNueva(dir);
        state.ResumeTiming();
        for (const auto &[tabla, filas] : porTabla) {
            platform::db::Transaction tx(*db);
            (void)db->exec(QStringLiteral("DELETE FROM ") + tabla);
            const int n = filas.isEmpty() ? 0 : int(filas.first().size());
            QStringList marcas(n, QStringLiteral("?"));
            auto ins = db->prepare(
                QStringLiteral("INSERT INTO %1 VALUES(%2)").arg(tabla, marcas.join(QLatin1Char(','))));
            if (!ins) {
                state.SkipWithError(ins.error().text().toUtf8().constData());
                return;
            }
            for (const auto &f : filas)
                (void)ins->exec(f);
            (void)tx.commit();
        }
        state.PauseTiming();
        db.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * p.filas);
}

BENCHMARK(BM_ImportaTodosXlsx)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ImportaTodosXls)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_InsercionPlana)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    plantilla();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
