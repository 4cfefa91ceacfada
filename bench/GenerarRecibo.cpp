#include "ReciboBench.h"
#include "Referencia.h"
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

namespace {

// A database ready for receipts, with a three-line receipt captured, and what Generar needs around
// it: an in-process provider that stores its stamp at once and the printing environment.
struct Generador {
    recibobench::ReciboCapturado r;
    pac::ConfiguracionPac config;
    pac::EstadoPac estado;
    std::optional<pac::EntornoPac> entorno;
    pac::ClientesTimbrado clientes;
    std::optional<printing::ui::EntornoImpresion> impresion;

    // False, the benchmark skipped, when the database or a line is refused.
    bool listo(benchmark::State &state)
    {
        if (!r.listo(state))
            return false;
        platform::db::Db &db = *r.db;
        entorno.emplace(pac::EntornoPac{db, r.sink, config, estado, QStringLiteral("EKU9003173C9"),
                                        &*r.secretos, nullptr, nullptr});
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
        clientes = pac::ClientesTimbrado{proveedor, proveedor, proveedor};
        impresion.emplace(db, r.sink);
        impresion->carpetaPrograma = r.dir.path();
        return true;
    }

    const QString &serie() const { return r.captura->e.serie; }
    platform::Status pdf(int folio)
    {
        return printing::ui::ImprimeFactura(*impresion, QStringLiteral("4.0"), serie(), folio, {});
    }
};

} // namespace

// "Generar Documento" of a 3-line receipt on SQLite against an in-process provider that stores its
// stamp at once: save with original string and seal, pre-stamp XML, stamp, final XML and PDF.
// Each stage's mean time per receipt is reported as a counter (ms).
static void BM_GenerarRecibo(benchmark::State &state)
{
    Generador g;
    if (!g.listo(state))
        return;
    platform::db::Db &db = *g.r.db;
    auto &captura = *g.r.captura;

    double etapas[5] = {};
    QElapsedTimer t;
    for (auto _ : state) {
        t.start();
        auto folio = capture::GuardarDocumento(db, g.r.sink, captura.doc, captura.sesion, g.r.sello());
        etapas[0] += double(t.nsecsElapsed());
        t.start();
        auto xml = folio && *folio ? cfdi::GeneraXML40(db, g.serie(), *folio)
                                   : platform::Result<std::optional<QString>>(std::optional<QString>());
        etapas[1] += double(t.nsecsElapsed());
        if (!xml || !*xml) {
            state.SkipWithError("save or pre-stamp XML failed");
            return;
        }
        t.start();
        const bool timbrado = pac::TimbraDocumento(*g.entorno, **xml, g.serie(), *folio, g.clientes);
        etapas[2] += double(t.nsecsElapsed());
        t.start();
        auto final = cfdi::GeneraXMLTimbrado40(db, g.serie(), *folio);
        etapas[3] += double(t.nsecsElapsed());
        t.start();
        const auto pdf = g.pdf(*folio);
        etapas[4] += double(t.nsecsElapsed());
        if (!timbrado || !final || !pdf) {
            state.SkipWithError("stamp, final XML or PDF failed");
            return;
        }
    }
    benchcomun::conservaPdf(g.r.dir.path(), QStringLiteral("recibo.pdf"));
    const double n = double(state.iterations()) * 1e6;
    const char *nombres[] = {"guardar_ms", "xml_previo_ms", "timbrar_ms", "xml_final_ms", "pdf_ms"};
    for (int i = 0; i < 5; ++i)
        state.counters[nombres[i]] = etapas[i] / n;
}
BENCHMARK(BM_GenerarRecibo)->Unit(benchmark::kMillisecond)->Iterations(benchcomun::vueltas(50));

// The PDF step of one stamped receipt, in turn with a bare QPdfWriter drawing what it placed.
static void BM_PdfRecibo(benchmark::State &state)
{
    Generador g;
    if (!g.listo(state))
        return;
    platform::db::Db &db = *g.r.db;
    auto &captura = *g.r.captura;
    auto folio = capture::GuardarDocumento(db, g.r.sink, captura.doc, captura.sesion, g.r.sello());
    auto xml = folio && *folio ? cfdi::GeneraXML40(db, g.serie(), *folio)
                               : platform::Result<std::optional<QString>>(std::optional<QString>());
    if (!xml || !*xml || !pac::TimbraDocumento(*g.entorno, **xml, g.serie(), *folio, g.clientes) ||
        !cfdi::GeneraXMLTimbrado40(db, g.serie(), *folio)) {
        state.SkipWithError("the receipt was not stamped");
        return;
    }
    auto hecho = printing::ui::PreparaFactura(*g.impresion, QStringLiteral("4.0"), g.serie(), *folio, {});
    if (!hecho || !(*hecho)->Show() || !(*hecho)->reporte().document()) {
        state.SkipWithError("the receipt did not print");
        return;
    }
    const auto doc = (*hecho)->reporte().document();
    const QString piso = g.r.dir.filePath(QStringLiteral("piso.pdf"));
    referencia::Alternancia a;
    for (auto _ : state)
        if (!a.ronda([&] { return g.pdf(*folio).ok(); }, [&] { return referencia::pdfMinimo(*doc, piso); })) {
            state.SkipWithError("a PDF failed");
            return;
        }
    a.reporta(state, "qt_ms");
}
BENCHMARK(BM_PdfRecibo)->Unit(benchmark::kMillisecond)->Iterations(benchcomun::vueltas(60));

int main(int argc, char **argv)
{
    return benchcomun::corre<QApplication>(argc, argv);
}
