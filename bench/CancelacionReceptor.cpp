/*
 * Times two steps of handling cancellation requests as the receiver: building and signing an
 * answer, and storing a list of pending requests. The inputs are prepared before each timed loop,
 * the key and certificate from test files and the service's answer built in memory. A failed step
 * ends its benchmark with an error instead of a time.
 */
#include "Compartido.h"
#include "cancellation/ReceptorAteb.h"
#include "cancellation/SolicitudCancelacion.h"
#include "cancellation/SolicitudReceptor.h"
#include "pac/EntornoPac.h"
#include "platform/db/Db.h"
#include "schema/Esquema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Gives an empty array when the file cannot be opened. The caller does not test for that; it
// checks only whether the signing succeeded.
QByteArray leeArchivo(const QString &nombre)
{
    QFile f(QDir(benchcomun::satDir() + QStringLiteral("/certs")).filePath(nombre));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Ateb's answer to a pending-requests query listing `n` UUIDs, as its service writes it.
QByteArray respuestaPendientes(int n)
{
    QString acuse = QStringLiteral("<AcusePeticionesPendientes CodEstatus=\"1100\">");
    // Only the first eight hexadecimal digits vary, so the UUIDs are all distinct: i = 255 gives
    // 000000FF-396D-4725-8521-CDC4BDD20CCF.
    for (int i = 0; i < n; ++i)
        acuse += QStringLiteral(
                     "<UUID xmlns=\"http://cancelacfd.sat.gob.mx\">%1-396D-4725-8521-CDC4BDD20CCF</UUID>")
                     .arg(i, 8, 16, QLatin1Char('0'))
                     .toUpper();
    acuse += QStringLiteral("</AcusePeticionesPendientes>");
    // The acknowledgement is a document of its own carried as text inside XmlAcuseSAT, so it is
    // escaped; unescaped, its tags would become elements of the envelope.
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
           "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/"
           "\"><soap:Body><PeticionesPendientesResponse "
           "xmlns=\"https://ateb.example/cancelaservices\"><PeticionesPendientesResult><CodigoError/"
           "><Mensaje/>"
           "<XmlAcuseSAT>" +
           acuse.toHtmlEscaped().toUtf8() +
           "</XmlAcuseSAT></PeticionesPendientesResult></PeticionesPendientesResponse></soap:Body></"
           "soap:Envelope>";
}

} // namespace

// A receiver's answer to a cancellation request, built and signed (enveloped XML signature,
// RSA-2048) with the key already read: what each ticked row of the pending-requests window costs
// before it is sent.
static void BM_FirmaAceptacionRechazo(benchmark::State &state)
{
    // Holds the files' bytes and the key's password, not an opened key, so whatever the signing
    // does to open it is timed on each pass.
    const pac::MaterialSello material{leeArchivo(QStringLiteral("EKU9003173C9.cer")),
                                      leeArchivo(QStringLiteral("EKU9003173C9.key")),
                                      QStringLiteral("12345678a")};
    // A fixed moment, so that every iteration signs the same request.
    const QDateTime fecha(QDate(2026, 12, 14), QTime(1, 45, 7));
    for (auto _ : state) {
        auto firmado = cancellation::FirmaSolicitudCancelacion(
            cancellation::ArmaSolicitudAceptacionRechazo(
                fecha, QStringLiteral("PAC070101AB1"), QStringLiteral("EKU9003173C9"),
                QStringLiteral("5FB2822E-396D-4725-8521-CDC4BDD20CCF"), QStringLiteral("Rechazo")),
            material);
        if (!firmado) {
            state.SkipWithError("the test certificate and key did not sign");
            return;
        }
        benchmark::DoNotOptimize(firmado->size());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FirmaAceptacionRechazo)->Unit(benchmark::kMillisecond);

// Ateb's pending-requests answer read and PPENDIENTES replaced by its UUIDs (SQLite file), with
// the acknowledgement file written.
static void BM_LeePendientesAteb(benchmark::State &state)
{
    QTemporaryDir dir;
    platform::db::ConnSettings s;
    s.path = dir.filePath(QStringLiteral("receptor.sqlite"));
    auto abierta = platform::db::Db::open(s);
    // The test of abierta comes first, as it may be dereferenced only when the opening succeeded.
    if (!abierta || !schema::CreaBaseDatos(**abierta, QStringLiteral("$bench")).ok()) {
        state.SkipWithError("no database");
        return;
    }
    auto &db = **abierta;
    platform::RecordingSink pasos;
    schema::Entorno se{db, pasos, [] { return QStringLiteral("$bench"); }};
    schema::actualizaEsquema(se);
    platform::RecordingSink sink;
    pac::ConfiguracionPac config;
    pac::EstadoPac estado;
    pac::EntornoPac e{db, sink, config, estado, {}, nullptr, nullptr, nullptr};
    const QByteArray respuesta = respuestaPendientes(int(state.range(0)));
    for (auto _ : state) {
        // The same answer goes into the same database each time, so after the first pass the call
        // replaces rows already there instead of filling an empty table.
        if (!cancellation::LeeRespuestaPendientesAteb(e, respuesta, dir.path())) {
            state.SkipWithError("the answer was not stored");
            return;
        }
    }
    // Counts UUIDs, not answers: 5 iterations with 1000 UUIDs are 5000 items.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LeePendientesAteb)->Arg(10)->Arg(1000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return benchcomun::corre<QCoreApplication>(argc, argv);
}
