/*
 * Times two database reads used when a payment is entered: finding one customer's open invoices
 * and reading the state of a single invoice. Both benchmarks take the same SQLite database from
 * fixture(), which fills it on the first call, before the timed loop, and keeps it until the
 * program ends. Neither benchmark adds rows of its own, so the counts in the constructor fix the
 * result sizes.
 */
#include "Compartido.h"
#include "payments/ReciboPago.h"

#include <QCoreApplication>
#include <QDateTime>

#include <memory>

namespace {

// 20,000 stamped lease receipts paid in parts (PPD) of 200 customers, each with its IVA line,
// and 10,000 saved payment receipts, each paying one partiality of one of them; created once.
struct Fixture {
    // Declared before db so that it is destroyed after it: the connection closes before the folder
    // with its file is removed.
    QTemporaryDir dir;
    std::unique_ptr<platform::db::Db> db;

    Fixture()
    {
        db = benchcomun::abreSqlite(dir, "pagos.sqlite");
        platform::RecordingSink pasos;
        if (!db || !benchcomun::creaEsquema(*db, pasos, QStringLiteral("$bench")))
            return;
        // One transaction holds all 90,000 inserts, three per invoice and three more per payment
        // receipt; without it SQLite would commit each insert on its own, which is far slower.
        platform::db::Transaction tx(*db);
        auto h = db->prepare(QStringLiteral(
            "INSERT INTO HONORARIOS (SUCURSAL, SERIE, FOLIO, FECHA, NOMBRE, RFC, CANCELADA, "
            "METODOPAGO, MONEDA, TIPOCAMBIO, TOTAL) VALUES ('MATRIZ', 'A', ?, ?, ?, ?, 0, 'PPD', "
            "'MXN', 1, 1160)"));
        auto i = db->prepare(
            QStringLiteral("INSERT INTO IMPUESTOS (SERIE, FOLIO, CONTROL, RETENCIONOTRASLADO, IMPUESTO, "
                           "TIPOFACTOR, TASAOCUOTA, BASE, IMPORTE) VALUES ('A', ?, 1, 'Traslado', '002', "
                           "'Tasa', 0.16, 1000, 160)"));
        // The series is a parameter here because this statement serves both invoices (A) and
        // payment receipts (P).
        auto d =
            db->prepare(QStringLiteral("INSERT INTO DATOSELECTRONICA (SERIE, FOLIO, UUID) VALUES (?, ?, ?)"));
        auto p = db->prepare(QStringLiteral(
            "INSERT INTO PAGOS (SUCURSAL, SERIE, FOLIO, FECHA, CANCELADA) VALUES ('MATRIZ', 'P', ?, ?, 0)"));
        auto dr = db->prepare(QStringLiteral(
            "INSERT INTO PAGOS_DETDR (SERIE, FOLIO, PARTIDA, IDDOCUMENTO, SERIEF, FOLIOF, MONEDADR, "
            "NUMPARCIALIDAD, IMPSALDOANT, IMPPAGADO, IMPSALDOINSOLUTO, CONTROL_RP) VALUES ('P', ?, 1, ?, "
            "'A', "
            "?, 'MXN', 1, 1160, 580, 580, 1)"));
        const QDateTime inicio(QDate(2024, 1, 1), QTime(8, 0));
        for (int n = 1; n <= 20000; ++n) {
            const int cliente = n % 200;
            // The same text goes into the payment's IDDOCUMENTO, which ties the payment to its
            // invoice.
            const QString uuid =
                QStringLiteral("6F1A2B3C-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'));
            (void)h->exec({n, inicio.addSecs(qint64(n) * 1500), QStringLiteral("CLIENTE %1").arg(cliente),
                           QStringLiteral("CLI%1AB1").arg(cliente, 6, 10, QLatin1Char('0'))});
            (void)i->exec({n});
            (void)d->exec({QStringLiteral("A"), n, uuid});
            // Invoice 12346, for example, is paid by receipt 6173: 580 of its 1160, leaving 580.
            if (n % 2 == 0) {
                const int recibo = n / 2;
                (void)p->exec({recibo, inicio.addSecs(qint64(n) * 1600)});
                (void)d->exec(
                    {QStringLiteral("P"), recibo,
                     QStringLiteral("AAAAAAAA-0000-4000-8000-%1").arg(recibo, 12, 10, QLatin1Char('0'))});
                (void)dr->exec({recibo, uuid, n});
            }
        }
        (void)tx.commit();
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

} // namespace

// The open-invoice search of one customer: 100 invoices, half of them paid in part.
static void BM_BuscaFacturasPendientes(benchmark::State &state)
{
    Fixture &x = fixture();
    if (!x.db) {
        state.SkipWithError("no fixture");
        return;
    }
    payments::FiltroPendientes f;
    // Customer 123, padded as in the constructor. Its invoices run 123, 323 and so on to 19923,
    // which gives the 100 checked below.
    f.rfc = QStringLiteral("CLI000123AB1");
    for (auto _ : state) {
        auto r = buscaFacturasPendientes(*x.db, f, {});
        if (!r || r->size() != 100) {
            state.SkipWithError("search failed");
            return;
        }
        benchmark::DoNotOptimize(r->size());
    }
}
BENCHMARK(BM_BuscaFacturasPendientes)->Unit(benchmark::kMillisecond);

// One invoice's last state, as the entry by folio or UUID reads it.
static void BM_EstadoFactura(benchmark::State &state)
{
    Fixture &x = fixture();
    if (!x.db) {
        state.SkipWithError("no fixture");
        return;
    }
    // Looked up once, outside the loop, so that only estadoFactura is timed. The second test
    // catches a query that worked but found no invoice.
    auto f = payments::buscaFactura(*x.db, QStringLiteral("A"), 12346);
    if (!f || !*f) {
        state.SkipWithError("no invoice");
        return;
    }
    for (auto _ : state) {
        auto e = estadoFactura(*x.db, **f, {});
        benchmark::DoNotOptimize(e.ok());
    }
}
BENCHMARK(BM_EstadoFactura)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return benchcomun::corre<QCoreApplication>(argc, argv);
}
