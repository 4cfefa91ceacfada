/*
 * Times the document browser's search against the bare SQLite library over one shared database. A
 * case fills the filters from base() and passes sentencia() the same condition written by hand;
 * corre() then runs both through an Alternancia. The two descriptions of a filter must change
 * together, or the rounds compare different queries. The reference reads the file through its own
 * connection, so it sees the fixture's rows only because their transaction is committed first.
 */
#include "Compartido.h"
#include "Referencia.h"
#include "documents/Documentos.h"

#include <QCoreApplication>
#include <QDateTime>

#include <memory>

#include <sqlite3.h>

namespace {

// 100,000 lease receipts of one branch, spread over series, customers and a year of dates, each
// with its electronic data; created once for every case.
struct Fixture {
    // Declared before db so that it is destroyed after it: the connection closes before the folder
    // is removed.
    QTemporaryDir dir;
    std::unique_ptr<platform::db::Db> db;

    Fixture()
    {
        db = benchcomun::abreSqlite(dir, "documentos.sqlite");
        platform::RecordingSink pasos;
        if (!db || !benchcomun::creaEsquema(*db, pasos, QStringLiteral("$bench")))
            return;
        platform::db::Transaction tx(*db);
        auto h =
            db->prepare(QStringLiteral("INSERT INTO HONORARIOS (SUCURSAL, SERIE, FOLIO, FECHA, NOMBRE, RFC, "
                                       "CANCELADA, CORREO, TOTAL) VALUES (?, ?, ?, ?, ?, ?, 0, ?, ?)"));
        auto d =
            db->prepare(QStringLiteral("INSERT INTO DATOSELECTRONICA (SERIE, FOLIO, UUID, CODIGOCANCELACION) "
                                       "VALUES (?, ?, ?, ?)"));
        // Steps of 315 seconds spread the 100,000 rows from 1 January to late on 30 December 2024,
        // so a month's filter takes in roughly 8,200 of them.
        const QDateTime inicio(QDate(2024, 1, 1), QTime(8, 0));
        for (int i = 0; i < 100000; ++i) {
            // The remainder picks series A to E and the quotient the folio, 1 to 20,000, so no
            // pair repeats and the join finds one electronic row per receipt. Row 61722 gives C
            // and 12345, the document BM_BuscaSerieFolio looks for.
            const QString serie = QString(QChar(u'A' + i % 5));
            const int folio = i / 5 + 1;
            // Each of the 2,000 customers gets 50 receipts, so a search by name or RFC fits in one
            // page of 200.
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
    // Built on the first call, which the cases make ahead of their timing loop, so that filling
    // the tables is not measured.
    static Fixture f;
    return f;
}

// The same statement through the SQLite library on the same file, each column read as text, as the
// sqlite3 shell runs it (its lower() in place of the program's Unicode-aware one).
class Sqlite3 {
public:
    explicit Sqlite3(const QString &archivo)
    {
        if (sqlite3_open_v2(archivo.toUtf8().constData(), &m_db, SQLITE_OPEN_READONLY, nullptr) !=
            SQLITE_OK) {
            // SQLite can hand back a connection even when opening fails, and it still has to be
            // closed. The null left afterwards makes corre() return false and the destructor's
            // close do nothing.
            sqlite3_close(m_db);
            m_db = nullptr;
        }
    }
    ~Sqlite3() { sqlite3_close(m_db); }
    Sqlite3(const Sqlite3 &) = delete;
    Sqlite3 &operator=(const Sqlite3 &) = delete;

    // False when the statement fails.
    bool corre(const QByteArray &sql, const QList<QByteArray> &valores)
    {
        sqlite3_stmt *st = nullptr;
        if (!m_db || sqlite3_prepare_v2(m_db, sql.constData(), int(sql.size()), &st, nullptr) != SQLITE_OK)
            return false;
        // SQLite numbers parameters from 1, while the list starts at 0.
        for (int i = 0; i < valores.size(); ++i)
            sqlite3_bind_text(st, i + 1, valores[i].constData(), int(valores[i].size()), SQLITE_TRANSIENT);
        int rc;
        qint64 bytes = 0;
        // Touching the first byte of every non-null column makes SQLite produce its text, as a
        // real reader would need; the sum serves only to keep those reads from being optimized
        // away. The loop also ends on an error, hence the check for SQLITE_DONE below.
        while ((rc = sqlite3_step(st)) == SQLITE_ROW)
            for (int c = 0; c < sqlite3_column_count(st); ++c)
                if (const unsigned char *t = sqlite3_column_text(st, c))
                    bytes += t[0];
        benchmark::DoNotOptimize(bytes);
        sqlite3_finalize(st);
        return rc == SQLITE_DONE;
    }

private:
    sqlite3 *m_db = nullptr;
};

// The browser's statement for a filter, written out for the reference.
QByteArray sentencia(const char *donde, bool filtrado)
{
    // `donde` is appended to an open WHERE, so it must be empty or begin with " AND". With
    // `filtrado` the folio leads the order instead of the series, which changes the rows that make
    // up the first page.
    return QByteArray(
               "SELECT F.SERIE, F.FOLIO, F.SERIEANTERIOR, F.FOLIOANTERIOR, F.FECHA, F.NOMBRE, "
               "CASE WHEN F.CANCELADA = 0 THEN CASE WHEN COALESCE(D.UUID, '') <> '' THEN "
               "CASE WHEN D.CODIGOCANCELACION = '211' OR D.CODIGOCANCELACION = '214' THEN "
               "'En Proceso De Cancelación' ELSE 'Timbrada' END ELSE 'Sin Timbrar' END ELSE 'Cancelada' END "
               "AS STATUS, F.CORREO, F.SUCURSAL, F.TOTAL, D.UUID, F.RFC FROM HONORARIOS AS F INNER JOIN "
               "DATOSELECTRONICA AS D ON F.SERIE = D.SERIE AND F.FOLIO = D.FOLIO WHERE F.SUCURSAL = "
               "'MATRIZ'") +
           donde + (filtrado ? " ORDER BY F.FOLIO, F.SERIE" : " ORDER BY F.SERIE, F.FOLIO") +
           " LIMIT 200 OFFSET 0";
}

// Our search in turn with the same statement in sqlite3: the medians and their ratio.
void corre(benchmark::State &state, const documents::FiltrosDocumentos &f, const QByteArray &sql,
           const QList<QByteArray> &valores = {})
{
    Fixture &x = fixture();
    if (!x.db) {
        state.SkipWithError("no fixture");
        return;
    }
    // Opened once outside the loop, so that connecting is not timed; preparing the statement is,
    // since corre() does it in each run.
    Sqlite3 ref(x.dir.filePath(QStringLiteral("documentos.sqlite")));
    referencia::Alternancia a;
    for (auto _ : state) {
        const auto nuestro = [&] {
            auto filas = BuscaDocumentos(*x.db, f);
            if (filas)
                benchmark::DoNotOptimize(filas->size());
            return filas.ok();
        };
        if (!a.ronda(nuestro, [&] { return ref.corre(sql, valores); })) {
            state.SkipWithError("search failed");
            return;
        }
    }
    a.reporta(state, "sqlite3_ms");
}

documents::FiltrosDocumentos base()
{
    documents::FiltrosDocumentos f;
    f.sucursal = QStringLiteral("MATRIZ");
    f.tipo = documents::TipoDocumento::Arrendamientos;
    return f;
}

} // namespace

// The first page of every filter the window offers, over 100,000 documents.
static void BM_BuscaSucursal(benchmark::State &state)
{
    corre(state, base(), sentencia("", false));
}
static void BM_BuscaNombre(benchmark::State &state)
{
    // Lower case on purpose: the stored name is in capitals, so only a comparison that ignores
    // case finds it. The names are plain ASCII, which SQLite's own lower() folds too.
    auto f = base();
    f.nombre = QStringLiteral("cliente numero 1234 sa de cv");
    corre(state, f, sentencia(" AND lower(F.NOMBRE) = lower(?)", true), {f.nombre.toUtf8()});
}
static void BM_BuscaRfc(benchmark::State &state)
{
    auto f = base();
    f.rfc = QStringLiteral("CLI001234AB1");
    corre(state, f, sentencia(" AND lower(F.RFC) = lower(?)", true), {f.rfc.toUtf8()});
}
static void BM_BuscaSerieFolio(benchmark::State &state)
{
    auto f = base();
    f.serie = QStringLiteral("C");
    f.folio = 12345;
    corre(state, f, sentencia(" AND F.SERIE = 'C' AND F.FOLIO = 12345", true));
}
static void BM_BuscaFolio(benchmark::State &state)
{
    auto f = base();
    f.folio = 12345;
    // Without a series the folio matches five receipts, one in each of A to E.
    corre(state, f, sentencia(" AND F.FOLIO = 12345", true));
}
static void BM_BuscaFechas(benchmark::State &state)
{
    auto f = base();
    f.conFecha = true;
    f.desde = QDate(2024, 6, 1);
    // The reference covers the whole of 30 June by stopping before midnight of 1 July.
    f.hasta = QDate(2024, 6, 30);
    corre(state, f,
          sentencia(" AND F.FECHA >= '2024-06-01 00:00:00' AND F.FECHA < '2024-07-01 00:00:00'", true));
}
static void BM_TotalTimbrados(benchmark::State &state)
{
    Fixture &x = fixture();
    if (!x.db) {
        state.SkipWithError("no fixture");
        return;
    }
    // No reference runs here: the figure is the library's own timing of the call.
    for (auto _ : state)
        benchmark::DoNotOptimize(documents::TotalDocumentosTimbrados(*x.db).valueOr(0));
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
