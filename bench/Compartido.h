#pragma once
// What every benchmark sets up alike: where the tax authority's test files are, a fresh SQLite
// database in a temporary folder, with or without the program's schema, and the program's main.

#include "platform/MessageSink.h"
#include "platform/db/Db.h"
#include "platform/sys/LocalZone.h"
#include "schema/Esquema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QString>
#include <QTemporaryDir>
#include <QUuid>

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

namespace benchcomun {

// The tax authority's files, found as the tests find them: TELORINA_SHARED when set, otherwise the
// shared folder beside the checkout, wherever the checkout and its build live.
inline QString satDir()
{
    const QStringList candidatas = {qEnvironmentVariable("TELORINA_SHARED"),
                                    QStringLiteral(TELORINA_SOURCE_DIR "/../shared"),
                                    QStringLiteral("/work/shared")};
    for (const QString &c : candidatas)
        if (!c.isEmpty() && QDir(c).exists(QStringLiteral("sat")))
            return QDir(c).absoluteFilePath(QStringLiteral("sat"));
    return QDir(QStringLiteral(TELORINA_SOURCE_DIR "/../shared")).absoluteFilePath(QStringLiteral("sat"));
}

// Set (to anything) by the test that runs every benchmark once: each runs a single iteration, so
// that the test sees it work, not how fast.
inline bool unaVuelta()
{
    return !qEnvironmentVariableIsEmpty("TELORINA_BENCH_UNA_VUELTA");
}
// The iterations of a benchmark that fixes them, or one under unaVuelta().
inline benchmark::IterationCount vueltas(benchmark::IterationCount n)
{
    return unaVuelta() ? 1 : n;
}
// The minimum time of a benchmark that sets it, or the least there is under unaVuelta().
inline double segundosMinimos(double s)
{
    return unaVuelta() ? 1e-9 : s;
}

// A benchmark that cannot run here (no display, no PostgreSQL server, a tool not installed) says so
// with this mark: it is reported as skipped, not as a failure.
inline constexpr const char *kFalta = "no se puede medir aquí: ";
inline void falta(benchmark::State &state, const QByteArray &que)
{
    const QByteArray texto = QByteArray(kFalta) + que;
    state.SkipWithError(texto.constData());
}

// The console's report, remembering whether a benchmark stopped with an error (a skip for a
// missing prerequisite, kFalta, is none).
class ReporteConErrores : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &r : runs)
            if (r.error_occurred && r.error_message.rfind(kFalta, 0) != 0)
                ++errores;
        ConsoleReporter::ReportRuns(runs);
    }
    int errores = 0;
};

inline const QString kClave = QStringLiteral("$scrypt$bench");

// The SQLite file `archivo` in `dir`; null when it cannot be opened.
inline std::unique_ptr<platform::db::Db> abreSqlite(const QTemporaryDir &dir,
                                                    const char *archivo = "bench.sqlite")
{
    platform::db::ConnSettings s;
    s.path = dir.filePath(QString::fromLatin1(archivo));
    auto abierta = platform::db::Db::open(s);
    if (!abierta)
        return nullptr;
    return std::move(*abierta);
}

// The program's schema created in an empty database and brought up to date, as a first start
// does; the steps report through `sink`. False when the database cannot be created.
inline bool creaEsquema(platform::db::Db &db, platform::MessageSink &sink, const QString &clave = kClave)
{
    if (auto creada = schema::CreaBaseDatos(db, clave); !creada || !*creada)
        return false;
    schema::Entorno e{db, sink, [clave] { return clave; }};
    schema::actualizaEsquema(e);
    return true;
}

// The PostgreSQL server TELORINA_PG names ("host=... port=... user=... password=... dbname=..."),
// or none.
inline std::optional<platform::db::ConnSettings> servidorPg()
{
    const QString spec = qEnvironmentVariable("TELORINA_PG");
    if (spec.trimmed().isEmpty())
        return std::nullopt;
    platform::db::ConnSettings s;
    s.engine = platform::db::Engine::PostgreSQL;
    s.host = QStringLiteral("127.0.0.1");
    s.database = QStringLiteral("postgres");
    static const QRegularExpression par(QStringLiteral("(\\w+)=(\\S*)"));
    for (auto it = par.globalMatch(spec); it.hasNext();) {
        const auto m = it.next();
        const QString clave = m.captured(1), valor = m.captured(2);
        if (clave == QLatin1String("host"))
            s.host = valor;
        else if (clave == QLatin1String("port"))
            s.port = valor.toInt();
        else if (clave == QLatin1String("user"))
            s.user = valor;
        else if (clave == QLatin1String("password"))
            s.password = valor;
        else if (clave == QLatin1String("dbname"))
            s.database = valor;
    }
    return s;
}

// A schema of its own on the server with the program's tables up to date, dropped at the end.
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
        platform::RecordingSink sink;
        if (!db || !creaEsquema(**db, sink))
            return;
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
    EsquemaPg(const EsquemaPg &) = delete;
    EsquemaPg &operator=(const EsquemaPg &) = delete;
    platform::db::Db *db() { return m_db.get(); }

private:
    platform::db::ConnSettings m_servidor;
    QString m_nombre;
    std::unique_ptr<platform::db::Db> m_db;
};

// An open SQLite database in `dir`; null, the benchmark skipped, when it cannot be opened.
inline std::unique_ptr<platform::db::Db> abreSqlite(benchmark::State &state, const QTemporaryDir &dir)
{
    auto db = abreSqlite(dir);
    if (!db)
        state.SkipWithError("cannot open SQLite");
    return db;
}

// A SQLite database in `dir` with the program's schema up to date; null, the benchmark skipped
// with the failing step, when it cannot be opened or created.
inline std::unique_ptr<platform::db::Db> baseConEsquema(benchmark::State &state, const QTemporaryDir &dir,
                                                        platform::MessageSink &sink)
{
    auto db = abreSqlite(state, dir);
    if (db && !creaEsquema(*db, sink)) {
        state.SkipWithError("cannot create the database");
        return nullptr;
    }
    return db;
}

// The newest PDF in `carpeta` copied as `nombre` into the folder TELORINA_BENCH_PDF names, when it
// is set: what the benchmark printed, to compare the text and its places before and after a change.
inline void conservaPdf(const QString &carpeta, const QString &nombre)
{
    const QString destino = qEnvironmentVariable("TELORINA_BENCH_PDF");
    if (destino.isEmpty())
        return;
    const QFileInfoList pdfs = QDir(carpeta).entryInfoList({QStringLiteral("*.PDF"), QStringLiteral("*.pdf")},
                                                           QDir::Files, QDir::Time);
    if (pdfs.isEmpty())
        return;
    const QString copia = QDir(destino).filePath(nombre);
    QFile::remove(copia);
    QFile::copy(pdfs.first().absoluteFilePath(), copia);
}

// The test that runs every benchmark once also has each program run one more that stops as
// TELORINA_BENCH_FORZADA says, to see that the program's exit tells an error ("error") from a
// missing prerequisite ("falta").
inline void registraForzada()
{
    const QByteArray modo = qgetenv("TELORINA_BENCH_FORZADA");
    if (modo.isEmpty())
        return;
    benchmark::RegisterBenchmark("BM_Forzada", [modo](benchmark::State &state) {
        if (modo == "falta")
            falta(state, "prueba del informe");
        else
            state.SkipWithError("error forzado");
        for (auto _ : state) {
        }
    });
}

// Runs the benchmarks chosen on the command line, once benchmark::Initialize has read it. A
// benchmark that stopped with an error fails the program (1), so that the test that runs them all
// sees it; 2 for an argument nobody knows.
inline int corrida(int argc, char **argv)
{
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;
    registraForzada();
    ReporteConErrores reporte;
    benchmark::RunSpecifiedBenchmarks(&reporte);
    benchmark::Shutdown();
    return reporte.errores == 0 ? 0 : 1;
}

// Runs the program's benchmarks under its Qt application: `App` is QCoreApplication, or
// QApplication on the offscreen platform for those that lay out or print.
template <class App> int corre(int argc, char **argv)
{
    // As the program starts.
    platform::sys::pinLocalTimeZone();
    if constexpr (std::is_base_of_v<QGuiApplication, App>)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A benchmark is not the program: it names the build's helpers, as the tests do.
    if (qEnvironmentVariableIsEmpty("TELORINA_LIBEXEC_DIR"))
        qputenv("TELORINA_LIBEXEC_DIR", TELORINA_LIBEXEC_BUILD);
    App app(argc, argv);
    benchmark::Initialize(&argc, argv);
    return corrida(argc, argv);
}

} // namespace benchcomun
