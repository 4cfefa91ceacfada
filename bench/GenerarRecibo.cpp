#include "ReciboBench.h"
#include "capture/Documento.h"
#include "cfdi/XmlComprobante40.h"
#include "cfdi/XmlTimbrado40.h"
#include "pac/Timbrado.h"
#include "pac/TimbreFiscal.h"
#include "platform/MessageSink.h"
#include "platform/db/Db.h"
#include "printing/ui/EntornoImpresion.h"
#include "printing/ui/ImprimeFactura.h"
#include "schema/Esquema.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QUuid>

#include <benchmark/benchmark.h>

using namespace platform::db;

// "Generar Documento" of a 3-line receipt on SQLite against an in-process provider that stores its
// stamp at once: save with original string and seal, pre-stamp XML, stamp, final XML and PDF.
// Each stage's mean time per receipt is reported as a counter (ms).
static void BM_GenerarRecibo(benchmark::State &state)
{
    recibobench::ReciboCapturado r;
    if (!r.listo(state))
        return;
    Db &db = *r.db;

    pac::ConfiguracionPac config;
    pac::EstadoPac estado;
    pac::EntornoPac entorno{db,      r.sink,  config, estado, QStringLiteral("EKU9003173C9"),
                            nullptr, nullptr, nullptr};
    const pac::ClienteTimbrado proveedor = [&db](pac::EntornoPac &en, const pac::SolicitudTimbrado &sol) {
        auto sello =
            db.scalar(QStringLiteral("SELECT SELLO FROM DATOSELECTRONICA WHERE SERIE = ? AND FOLIO = ?"),
                      {sol.serie, sol.folio});
        pac::ValoresTimbre v;
        v.UUID = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        v.FechaTimbrado = QStringLiteral("2024-03-05T10:25:00");
        v.RfcProvCertif = QStringLiteral("SPR190613I52");
        v.SelloCFD = sello ? sello->toString() : QString();
        v.NoCertificadoSAT = QStringLiteral("30001000000500003456");
        v.SelloSAT = QString::fromLatin1(QByteArray(256, '\x5a').toBase64());
        const QString timbre = pac::ArmaTimbre(v);
        return pac::GuardaTimbre(en, sol.serie, sol.folio, sol.ruta, timbre, v, false);
    };
    const pac::ClientesTimbrado clientes{proveedor, proveedor, proveedor};
    printing::ui::EntornoImpresion impresion(db, r.sink);
    impresion.carpetaPrograma = r.dir.path();

    double etapas[5] = {};
    QElapsedTimer t;
    for (auto _ : state) {
        t.start();
        auto folio = capture::GuardarDocumento(db, r.sink, r.captura->doc, r.captura->sesion);
        etapas[0] += double(t.nsecsElapsed());
        t.start();
        auto xml = folio && *folio ? cfdi::GeneraXML40(db, r.captura->e.serie, *folio)
                                   : platform::Result<std::optional<QString>>(std::optional<QString>());
        etapas[1] += double(t.nsecsElapsed());
        if (!xml || !*xml) {
            state.SkipWithError("save or pre-stamp XML failed");
            return;
        }
        t.start();
        const bool timbrado = pac::TimbraDocumento(entorno, **xml, r.captura->e.serie, *folio, clientes);
        etapas[2] += double(t.nsecsElapsed());
        t.start();
        auto final = cfdi::GeneraXMLTimbrado40(db, r.captura->e.serie, *folio);
        etapas[3] += double(t.nsecsElapsed());
        t.start();
        const auto pdf = printing::ui::ImprimeFactura(impresion, {}, QStringLiteral("4.0"),
                                                      r.captura->e.serie, *folio, 1, 0, 1, 0, false, false);
        etapas[4] += double(t.nsecsElapsed());
        if (!timbrado || !final || !pdf) {
            state.SkipWithError("stamp, final XML or PDF failed");
            return;
        }
    }
    const double n = double(state.iterations()) * 1e6;
    const char *nombres[] = {"guardar_ms", "xml_previo_ms", "timbrar_ms", "xml_final_ms", "pdf_ms"};
    for (int i = 0; i < 5; ++i)
        state.counters[nombres[i]] = etapas[i] / n;
}
BENCHMARK(BM_GenerarRecibo)->Unit(benchmark::kMillisecond)->Iterations(50);

int main(int argc, char **argv)
{
    return benchcomun::corre<QApplication>(argc, argv);
}
