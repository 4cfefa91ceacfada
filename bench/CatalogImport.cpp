// Import of a full-size catalog template (about 300,000 rows: 95k postal codes, 145k
// neighbourhoods, 52k product keys and the small catalogs) into SQLite, all 34 catalogs as
// "Importar Todos" runs them, from an .xlsx and from an .xls; beside it the same rows stored the
// plain way through SQLite's C interface (the floor) and by the sqlite3 program's own .import.
// When TELORINA_PG names a PostgreSQL server ("host=... port=... user=... password=... dbname=..."),
// the import from the .xlsx into a fresh schema there, beside the same rows sent straight through
// the layer's COPY stream (the floor on that engine).

#include "Compartido.h"
#include "Referencia.h"
#include "masterdata/CatalogoPlantilla.h"
#include "masterdata/ImportaCatalogos.h"
#include "platform/db/Db.h"
#include "schema/Esquema.h"
#include "shell/Restauracion.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUuid>

#include <benchmark/benchmark.h>

#include <sqlite3.h>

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

// The file of a new database with the schema, closed; empty when it could not be made.
QString rutaNueva(const QTemporaryDir &dir)
{
    auto db = baseNueva(dir);
    return db ? db->settings().path : QString();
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
        const shell::Guardante admin{QStringLiteral("ADMIN"), shell::MarcaLectura(*db)};
        masterdata::ContextoImportacion ctx{*db, sink, admin, &sesion};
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

// The template's rows as texts, per catalog table in column order, with the indexes the import
// builds: what the two floors below load.
struct Filas {
    QString tabla;
    QStringList columnas;        // the table's, in the order of the rows' cells
    QList<QByteArrayList> filas; // UTF-8
    QStringList indices;         // "CREATE INDEX ..." statements
    QStringList caidas;          // "DROP INDEX ..." of those, run before the rows as the import does
};

const QList<Filas> &filasPorTabla()
{
    static const QList<Filas> todas = [] {
        QList<Filas> out;
        for (const masterdata::Catalogo &cat : masterdata::catalogos40()) {
            Filas f{cat.tabla, {}, {}, {}, {}};
            for (const auto &col : cat.columnas)
                f.columnas << col.columna;
            for (const auto &h : plantilla().hojas)
                if (cat.hojas.contains(h.name))
                    for (qsizetype r = 1; r < h.rows.size(); ++r) {
                        QByteArrayList v;
                        for (const auto &c : h.rows[r])
                            v << c.toText().toUtf8();
                        f.filas << v;
                    }
            for (int i = 0; i < cat.indices.size(); ++i) {
                f.indices << QStringLiteral("CREATE INDEX IX_%1_%2 ON %1 (%3)")
                                 .arg(cat.tabla)
                                 .arg(i + 1)
                                 .arg(cat.indices[i]);
                f.caidas << QStringLiteral("DROP INDEX IF EXISTS IX_%1_%2").arg(cat.tabla).arg(i + 1);
            }
            out << f;
        }
        return out;
    }();
    return todas;
}

// The floor on SQLite's C interface, the plain way: per table one transaction, one prepared
// INSERT, each text bound with sqlite3_bind_text, the indexes after the rows; no workbook, no
// cleaning, masks or duplicate check.
void BM_InsercionPlanaSqlite3(benchmark::State &state)
{
    const auto &porTabla = filasPorTabla();
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        const QString ruta = rutaNueva(dir);
        sqlite3 *h = nullptr;
        if (ruta.isEmpty() || sqlite3_open(ruta.toUtf8().constData(), &h) != SQLITE_OK) {
            sqlite3_close(h);
            state.SkipWithError("no database");
            return;
        }
        sqlite3_exec(h, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
        state.ResumeTiming();
        bool bien = true;
        for (const Filas &t : porTabla) {
            sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
            for (const QString &i : t.caidas)
                bien =
                    sqlite3_exec(h, i.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK && bien;
            sqlite3_exec(h, QByteArray("DELETE FROM " + t.tabla.toUtf8()).constData(), nullptr, nullptr,
                         nullptr);
            const int n = t.filas.isEmpty() ? 0 : int(t.filas.first().size());
            const QByteArray sql = "INSERT INTO " + t.tabla.toUtf8() + " (" +
                                   t.columnas.mid(0, n).join(u',').toUtf8() + ") VALUES(" +
                                   QByteArrayList(n, "?").join(',') + ")";
            sqlite3_stmt *ins = nullptr;
            if (n > 0 && sqlite3_prepare_v2(h, sql.constData(), -1, &ins, nullptr) != SQLITE_OK)
                bien = false;
            for (const QByteArrayList &f : t.filas) {
                if (!ins)
                    break;
                for (int k = 0; k < n; ++k)
                    sqlite3_bind_text(ins, k + 1, f[k].constData(), int(f[k].size()), SQLITE_STATIC);
                bien = sqlite3_step(ins) == SQLITE_DONE && bien;
                sqlite3_reset(ins);
            }
            sqlite3_finalize(ins);
            for (const QString &i : t.indices)
                bien =
                    sqlite3_exec(h, i.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK && bien;
            bien = sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK && bien;
        }
        state.PauseTiming();
        sqlite3_close(h);
        state.ResumeTiming();
        if (!bien) {
            state.SkipWithError("a row or index failed");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * plantilla().filas);
}

// The sqlite3 program; empty, the benchmark skipped, when there is none.
QString programaSqlite3(benchmark::State &state)
{
    const QString sqlite3 = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (sqlite3.isEmpty())
        benchcomun::falta(state, "no sqlite3 program");
    return sqlite3;
}

// The table's rows as a CSV file in `csvs`, every field quoted: its path, empty when it cannot be
// written.
QString escribeCsv(const QTemporaryDir &csvs, const Filas &t)
{
    const QString csv = csvs.filePath(t.tabla + QStringLiteral(".csv"));
    QByteArray texto;
    for (const QByteArrayList &fila : t.filas) {
        for (qsizetype k = 0; k < fila.size(); ++k)
            texto += (k ? ",\"" : "\"") + QByteArray(fila[k]).replace('"', "\"\"") + '"';
        texto += '\n';
    }
    QFile f(csv);
    return f.open(QIODevice::WriteOnly) && f.write(texto) == texto.size() ? csv : QString();
}

// The yardstick: the sqlite3 program's own ".import --csv" of the same rows as CSV files, one
// per table, then the same indexes, the whole process timed.
void BM_Sqlite3Import(benchmark::State &state)
{
    const QString sqlite3 = programaSqlite3(state);
    if (sqlite3.isEmpty())
        return;
    QTemporaryDir csvs;
    QByteArray guion = "PRAGMA synchronous=NORMAL;\n";
    for (const Filas &t : filasPorTabla()) {
        const QString csv = escribeCsv(csvs, t);
        if (csv.isEmpty()) {
            state.SkipWithError("cannot write the CSV files");
            return;
        }
        for (const QString &i : t.caidas)
            guion += i.toUtf8() + ";\n";
        guion += "DELETE FROM " + t.tabla.toUtf8() + ";\n.import --csv '" + csv.toUtf8() + "' " +
                 t.tabla.toUtf8() + "\n";
        for (const QString &i : t.indices)
            guion += i.toUtf8() + ";\n";
    }
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        const QString ruta = rutaNueva(dir);
        if (ruta.isEmpty()) {
            state.SkipWithError("no database");
            return;
        }
        QProcess p;
        state.ResumeTiming();
        p.start(sqlite3, {QStringLiteral("-bail"), ruta});
        p.write(guion);
        p.closeWriteChannel();
        const bool bien = p.waitForFinished(600000) && p.exitCode() == 0;
        if (!bien) {
            state.SkipWithError(p.readAllStandardError().left(200).constData());
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * plantilla().filas);
}

// ---- Whole processes ------------------------------------------------------------------------

// The child's part of BM_ProcesoImportaVsSqlite3: a new database at `ruta` with the program's schema,
// then "Importar Todos" from the workbook, as one process. Prints the milliseconds from its start to
// main (its Qt application made), of the schema and of the import; exits 1 when a step fails.
int importaEnProceso(const QString &libro, const QString &ruta, qint64 inicio)
{
    QElapsedTimer t;
    t.start();
    platform::db::ConnSettings s;
    s.path = ruta;
    auto db = platform::db::Db::open(s);
    if (!db || !schema::CreaBaseDatos(**db, QStringLiteral("$scrypt$bench")).ok())
        return 1;
    platform::RecordingSink sink;
    schema::Entorno e{**db, sink, [] { return QStringLiteral("$scrypt$bench"); }};
    schema::actualizaEsquema(e);
    const qint64 esquema = t.restart();
    masterdata::SesionLibro sesion;
    const shell::Guardante admin{QStringLiteral("ADMIN"), shell::MarcaLectura(**db)};
    masterdata::ContextoImportacion ctx{**db, sink, admin, &sesion};
    for (const QString &nombre : masterdata::nombresCatalogos40())
        if (!masterdata::ImportaCatalogo(ctx, libro, nombre))
            return 1;
    db->reset();
    std::printf("%lld %lld %lld\n", static_cast<long long>(inicio), static_cast<long long>(esquema),
                static_cast<long long>(t.elapsed()));
    return 0;
}

// The catalog tables as the program creates them, for sqlite3 to create in its own new database.
QByteArray tablasCatalogo()
{
    QTemporaryDir dir;
    auto db = baseNueva(dir);
    if (!db)
        return {};
    QByteArray out;
    for (const Filas &t : filasPorTabla()) {
        auto sql = db->scalar(
            QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?"), {t.tabla});
        if (!sql || sql->toString().isEmpty())
            return {};
        out += sql->toString().toUtf8() + ";\n";
    }
    return out;
}

// The whole process on a new database, in turn with the sqlite3 program making the same catalog
// tables in a new database and importing the same rows with ".import --csv" before the same
// indexes. Counters: the medians of both (ms) and of the rounds' ratios (`razon`), and of our child:
// from its start to main (`inicio_ms`), the schema (`esquema_ms`) and the import (`importa_ms`).
void BM_ProcesoImportaVsSqlite3(benchmark::State &state)
{
    const QString sqlite3 = programaSqlite3(state);
    if (sqlite3.isEmpty())
        return;
    QTemporaryDir csvs;
    QByteArray guion = "PRAGMA synchronous=NORMAL;\n" + tablasCatalogo();
    if (guion.size() < 40) {
        state.SkipWithError("no catalog tables");
        return;
    }
    for (const Filas &t : filasPorTabla()) {
        const QString csv = escribeCsv(csvs, t);
        if (csv.isEmpty()) {
            state.SkipWithError("cannot write the CSV files");
            return;
        }
        guion += "BEGIN;\n.import --csv '" + csv.toUtf8() + "' " + t.tabla.toUtf8() + "\n";
        for (const QString &i : t.indices)
            guion += i.toUtf8() + ";\n";
        guion += "COMMIT;\n";
    }
    referencia::Alternancia a;
    std::vector<double> inicio, esquema, importa;
    for (auto _ : state) {
        QTemporaryDir dir;
        QProcess nuestro, ref;
        QByteArray salida;
        const bool bien = a.ronda(
            [&] {
                nuestro.start(QCoreApplication::applicationFilePath(),
                              {QStringLiteral("--importa-proceso"), plantilla().xlsx,
                               dir.filePath(QStringLiteral("nuestra.db")),
                               QString::number(QDateTime::currentMSecsSinceEpoch())});
                const bool ok = nuestro.waitForFinished(600000) && nuestro.exitCode() == 0;
                salida = nuestro.readAllStandardOutput();
                return ok;
            },
            [&] {
                ref.start(sqlite3, {QStringLiteral("-bail"), dir.filePath(QStringLiteral("sqlite3.db"))});
                ref.write(guion);
                ref.closeWriteChannel();
                return ref.waitForFinished(600000) && ref.exitCode() == 0;
            });
        const QList<QByteArray> partes = salida.trimmed().split(' ');
        if (!bien || partes.size() != 3) {
            state.SkipWithError(QByteArray(nuestro.readAllStandardError() + ref.readAllStandardError())
                                    .left(200)
                                    .constData());
            return;
        }
        inicio.push_back(partes[0].toDouble());
        esquema.push_back(partes[1].toDouble());
        importa.push_back(partes[2].toDouble());
    }
    a.reporta(state, "sqlite3_ms");
    state.counters["inicio_ms"] = referencia::mediana(inicio);
    state.counters["esquema_ms"] = referencia::mediana(esquema);
    state.counters["importa_ms"] = referencia::mediana(importa);
}

// ---- PostgreSQL ----------------------------------------------------------------------------

using benchcomun::servidorPg;

// A schema of its own on the server with the program's tables, dropped at the end.
class EsquemaPg {
public:
    explicit EsquemaPg(const platform::db::ConnSettings &servidor)
        : m_servidor(servidor),
          m_nombre(QStringLiteral("bench_") + QUuid::createUuid().toString(QUuid::Id128).left(16))
    {
        auto admin = platform::db::Db::open(m_servidor);
        if (!admin || !(*admin)->exec(QStringLiteral("CREATE SCHEMA ") + m_nombre))
            return;
        platform::db::ConnSettings s = m_servidor;
        s.schema = m_nombre;
        auto db = platform::db::Db::open(s);
        if (!db || !schema::CreaBaseDatos(**db, QStringLiteral("$scrypt$bench")).ok())
            return;
        platform::RecordingSink sink;
        schema::Entorno e{**db, sink, [] { return QStringLiteral("$scrypt$bench"); }};
        schema::actualizaEsquema(e);
        m_db = std::move(*db);
    }
    ~EsquemaPg()
    {
        m_db.reset();
        if (auto admin = platform::db::Db::open(m_servidor)) {
            (void)(*admin)->exec(QStringLiteral("SET client_min_messages TO warning"));
            (void)(*admin)->exec(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(m_nombre));
        }
    }
    platform::db::Db *db() { return m_db.get(); }

private:
    platform::db::ConnSettings m_servidor;
    QString m_nombre;
    std::unique_ptr<platform::db::Db> m_db;
};

void BM_ImportaTodosXlsxPostgres(benchmark::State &state)
{
    const auto servidor = servidorPg();
    if (!servidor) {
        benchcomun::falta(state, "TELORINA_PG is not set");
        return;
    }
    Plantilla &p = plantilla();
    int fallidos = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto esquema = std::make_unique<EsquemaPg>(*servidor);
        if (!esquema->db()) {
            state.SkipWithError("no database");
            return;
        }
        platform::RecordingSink sink;
        state.ResumeTiming();

        masterdata::SesionLibro sesion;
        const shell::Guardante admin{QStringLiteral("ADMIN"), shell::MarcaLectura(*esquema->db())};
        masterdata::ContextoImportacion ctx{*esquema->db(), sink, admin, &sesion};
        for (const QString &nombre : masterdata::nombresCatalogos40())
            fallidos += masterdata::ImportaCatalogo(ctx, p.xlsx, nombre) ? 0 : 1;

        state.PauseTiming();
        esquema.reset();
        state.ResumeTiming();
    }
    if (fallidos)
        state.SkipWithError("a catalog failed to import");
    state.SetItemsProcessed(state.iterations() * p.filas);
}

using platform::db::SqlType;

// Whether a column of this type takes the text as it stands.
bool cabe(SqlType tipo, const QByteArray &texto)
{
    bool ok = true;
    switch (tipo) {
    case SqlType::Char:
    case SqlType::VarChar:
    case SqlType::VarCharMax:
    case SqlType::NVarChar:
    case SqlType::Text: return true;
    case SqlType::Bit:
    case SqlType::TinyInt:
    case SqlType::SmallInt:
    case SqlType::Int:
    case SqlType::BigInt: (void)texto.toLongLong(&ok); return ok;
    default: (void)texto.toDouble(&ok); return ok;
    }
}

// The floor on PostgreSQL: per table one transaction, the rows as texts through the layer's COPY
// stream, the indexes after them; no workbook, no cleaning, masks or duplicate check.
void BM_CopiaPlanaPostgres(benchmark::State &state)
{
    const auto servidor = servidorPg();
    if (!servidor) {
        benchcomun::falta(state, "TELORINA_PG is not set");
        return;
    }
    const auto &porTabla = filasPorTabla();
    for (auto _ : state) {
        state.PauseTiming();
        auto esquema = std::make_unique<EsquemaPg>(*servidor);
        platform::db::Db *db = esquema->db();
        if (!db) {
            state.SkipWithError("no database");
            return;
        }
        // Texts go as they are; a cell that a column of another type cannot take as it stands (empty,
        // or the percentage the workbook keeps as a fraction in an integer column) goes as NULL.
        QHash<QString, QStringList> columnas;
        QHash<QString, QList<SqlType>> tipos;
        for (const Filas &t : porTabla) {
            auto c = db->columns(t.tabla);
            if (!c) {
                state.SkipWithError("no table");
                return;
            }
            for (const auto &info : *c) {
                columnas[t.tabla] << info.name;
                tipos[t.tabla] << info.type.type;
            }
        }
        state.ResumeTiming();
        bool bien = true;
        for (const Filas &t : porTabla) {
            platform::db::Transaction tx(*db);
            const int n = t.filas.isEmpty() ? 0 : int(t.filas.first().size());
            for (const QString &i : t.caidas)
                bien = db->exec(i).ok() && bien;
            bien = db->exec(QStringLiteral("DELETE FROM ") + t.tabla).ok() && bien;
            if (n > 0) {
                auto ins = db->bulkInsert(t.tabla, columnas[t.tabla].mid(0, n));
                if (!ins) {
                    bien = false;
                    continue;
                }
                const QList<SqlType> &tipo = tipos[t.tabla];
                for (const QByteArrayList &f : t.filas) {
                    for (int k = 0; k < n; ++k) {
                        if (cabe(tipo.value(k), f[k]))
                            (*ins)->text(QString::fromUtf8(f[k]));
                        else
                            (*ins)->null();
                    }
                    bien = (*ins)->endRow().ok() && bien;
                }
                bien = (*ins)->finish().ok() && bien;
            }
            for (const QString &i : t.indices)
                bien = db->exec(i).ok() && bien;
            bien = tx.commit().ok() && bien;
        }
        state.PauseTiming();
        esquema.reset();
        state.ResumeTiming();
        if (!bien) {
            state.SkipWithError("a row or index failed");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * plantilla().filas);
}

BENCHMARK(BM_ImportaTodosXlsx)->Unit(benchmark::kMillisecond)->Iterations(benchcomun::vueltas(3));
BENCHMARK(BM_ImportaTodosXls)->Unit(benchmark::kMillisecond)->Iterations(benchcomun::vueltas(3));
BENCHMARK(BM_InsercionPlanaSqlite3)->Unit(benchmark::kMillisecond)->Iterations(benchcomun::vueltas(3));
BENCHMARK(BM_Sqlite3Import)->Unit(benchmark::kMillisecond)->Iterations(benchcomun::vueltas(3));
BENCHMARK(BM_ProcesoImportaVsSqlite3)->Unit(benchmark::kMillisecond)->Iterations(benchcomun::vueltas(5));
BENCHMARK(BM_ImportaTodosXlsxPostgres)->Unit(benchmark::kMillisecond)->Iterations(benchcomun::vueltas(3));
BENCHMARK(BM_CopiaPlanaPostgres)->Unit(benchmark::kMillisecond)->Iterations(benchcomun::vueltas(3));

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 5 && qstrcmp(argv[1], "--importa-proceso") == 0)
        return importaEnProceso(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                                QDateTime::currentMSecsSinceEpoch() - QByteArray(argv[4]).toLongLong());
    benchmark::Initialize(&argc, argv);
    plantilla();
    return benchcomun::corrida(argc, argv);
}
