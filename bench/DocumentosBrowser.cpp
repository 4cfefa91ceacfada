#include "Compartido.h"
#include "documents/Documentos.h"

#include <QCoreApplication>
#include <QDateTime>

#include <memory>

using namespace documents;
using namespace platform::db;

namespace {

// 100,000 lease receipts of one branch, spread over series, customers and a year of dates, each
// with its electronic data; created once for every case.
struct Fixture {
    QTemporaryDir dir;
    std::unique_ptr<Db> db;

    Fixture()
    {
        db = benchcomun::abreSqlite(dir, "documentos.sqlite");
        platform::RecordingSink pasos;
        if (!db || !benchcomun::creaEsquema(*db, pasos, QStringLiteral("$bench")))
            return;
        Transaction tx(*db);
        auto h =
            db->prepare(QStringLiteral("INSERT INTO HONORARIOS (SUCURSAL, SERIE, FOLIO, FECHA, NOMBRE, RFC, "
                                       "CANCELADA, CORREO, TOTAL) VALUES (?, ?, ?, ?, ?, ?, 0, ?, ?)"));
        auto d =
            db->prepare(QStringLiteral("INSERT INTO DATOSELECTRONICA (SERIE, FOLIO, UUID, CODIGOCANCELACION) "
                                       "VALUES (?, ?, ?, ?)"));
        const QDateTime inicio(QDate(2024, 1, 1), QTime(8, 0));
        for (int i = 0; i < 100000; ++i) {
            const QString serie = QString(QChar(u'A' + i % 5));
            const int folio = i / 5 + 1;
            const int cliente = i % 2000;
            (void)h->exec({QStringLiteral("MATRIZ"), serie, folio, inicio.addSecs(qint64(i) * 315),
                           QStringLiteral("CLIENTE NUMERO %1 SA DE CV").arg(cliente),
                           QString(QStringLiteral("CLI%1").arg(cliente, 6, 10, QLatin1Char('0')) +
                                   QStringLiteral("AB1")),
                           QStringLiteral("cliente%1@ejemplo.mx").arg(cliente), QStringLiteral("1160.00")});
            (void)d->exec({serie, folio, QStringLiteral("UUID-%1").arg(i),
                           i % 97 == 0 ? QStringLiteral("211") : QString()});
        }
        (void)tx.commit();
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

void corre(benchmark::State &state, const FiltrosDocumentos &f)
{
    Fixture &x = fixture();
    if (!x.db) {
        state.SkipWithError("no fixture");
        return;
    }
    for (auto _ : state) {
        auto filas = BuscaDocumentos(*x.db, f);
        if (!filas) {
            state.SkipWithError("search failed");
            return;
        }
        benchmark::DoNotOptimize(filas->size());
    }
}

FiltrosDocumentos base()
{
    FiltrosDocumentos f;
    f.sucursal = QStringLiteral("MATRIZ");
    f.tipo = TipoDocumento::Arrendamientos;
    return f;
}

} // namespace

// The first page of every filter the window offers, over 100,000 documents.
static void BM_BuscaSucursal(benchmark::State &state)
{
    corre(state, base());
}
static void BM_BuscaNombre(benchmark::State &state)
{
    auto f = base();
    f.nombre = QStringLiteral("cliente numero 1234 sa de cv");
    corre(state, f);
}
static void BM_BuscaRfc(benchmark::State &state)
{
    auto f = base();
    f.rfc = QStringLiteral("CLI001234AB1");
    corre(state, f);
}
static void BM_BuscaSerieFolio(benchmark::State &state)
{
    auto f = base();
    f.serie = QStringLiteral("C");
    f.folio = 12345;
    corre(state, f);
}
static void BM_BuscaFolio(benchmark::State &state)
{
    auto f = base();
    f.folio = 12345;
    corre(state, f);
}
static void BM_BuscaFechas(benchmark::State &state)
{
    auto f = base();
    f.conFecha = true;
    f.desde = QDate(2024, 6, 1);
    f.hasta = QDate(2024, 6, 30);
    corre(state, f);
}
static void BM_TotalTimbrados(benchmark::State &state)
{
    Fixture &x = fixture();
    if (!x.db) {
        state.SkipWithError("no fixture");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(TotalDocumentosTimbrados(*x.db).valueOr(0));
}
BENCHMARK(BM_BuscaSucursal)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuscaNombre)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuscaRfc)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuscaSerieFolio)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuscaFolio)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuscaFechas)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TotalTimbrados)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return benchcomun::corre<QCoreApplication>(argc, argv);
}
