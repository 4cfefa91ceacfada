#include "EstacionRecibos.h"
#include "Referencia.h"
#include "printing/ui/EntornoImpresion.h"
#include "printing/ui/ImprimeFactura.h"

#include <QApplication>
#include <QFileInfo>

#include <benchmark/benchmark.h>

namespace {

// What stopped a generation that should have ended stamped, with its PDF.
QByteArray fallaGeneracion(const platform::Result<capture::ResultadoGeneracion> &r)
{
    if (!r)
        return r.error().text().toUtf8();
    if (!r->timbrado)
        return QByteArrayLiteral("not stamped: ") + r->aviso.toUtf8();
    if (r->pdf.isEmpty())
        return QByteArrayLiteral("no PDF was written");
    return {};
}

} // namespace

// "Generar Documento" of a 3-line lease receipt as the capture form runs it, for a signed-in
// cashier on SQLite against an in-process provider that stores its stamp at once: save with
// original string and seal, pre-stamp XML, stamp with its QR code, final XML and PDF. The last
// PDF must hold the QR code.
static void BM_GenerarRecibo(benchmark::State &state)
{
    recibobench::EstacionRecibos estacion;
    if (!estacion.lista(state))
        return;
    const auto captura =
        estacion.captura({platform::Decimal(1000), platform::Decimal(2500), platform::Decimal(800)});
    if (!captura->aceptada) {
        state.SkipWithError("a line was refused");
        return;
    }
    capture::ResultadoGeneracion ultimo;
    for (auto _ : state) {
        const auto r = estacion.genera(captura->doc);
        if (const QByteArray falla = fallaGeneracion(r); !falla.isEmpty()) {
            state.SkipWithError(falla.constData());
            return;
        }
        ultimo = *r;
    }
    if (const QString falta = estacion.qrEnPdf(ultimo.pdf, QStringLiteral("A"), ultimo.folio);
        !falta.isEmpty()) {
        state.SkipWithError(falta.toUtf8().constData());
        return;
    }
    benchcomun::conservaPdf(QFileInfo(ultimo.pdf).absolutePath(), QStringLiteral("recibo.pdf"));
}
BENCHMARK(BM_GenerarRecibo)->Unit(benchmark::kMillisecond)->Iterations(benchcomun::vueltas(50));

// The PDF step of one generated receipt, in turn with a bare QPdfWriter drawing what it placed
// from the same bytes. Both PDFs must hold the QR code.
static void BM_PdfRecibo(benchmark::State &state)
{
    recibobench::EstacionRecibos estacion;
    if (!estacion.lista(state))
        return;
    const auto captura =
        estacion.captura({platform::Decimal(1000), platform::Decimal(2500), platform::Decimal(800)});
    const auto r = captura->aceptada ? estacion.genera(captura->doc)
                                     : platform::Result<capture::ResultadoGeneracion>(
                                           platform::Error{platform::ErrorKind::Validation,
                                                           QStringLiteral("bench"),
                                                           QStringLiteral("a line was refused"),
                                                           {}});
    if (const QByteArray falla = fallaGeneracion(r); !falla.isEmpty()) {
        state.SkipWithError(falla.constData());
        return;
    }
    const QString serie = QStringLiteral("A");
    auto &impresion = estacion.impresion();
    auto hecho = printing::ui::PreparaFactura(impresion, QStringLiteral("4.0"), serie, r->folio, {});
    if (!hecho || !(*hecho)->Show() || !(*hecho)->reporte().document()) {
        state.SkipWithError("the receipt did not print");
        return;
    }
    const auto doc = (*hecho)->reporte().document();
    const auto imagenes = referencia::fuentesImagenes(*doc, estacion.imagenes(serie, r->folio));
    if (!imagenes) {
        state.SkipWithError("a picture of the receipt comes from none of the bytes it is printed from");
        return;
    }
    const QString piso = estacion.carpeta() + QStringLiteral("/piso.pdf");
    // Each PDF checked below is one the rounds wrote.
    QFile::remove(r->pdf);
    referencia::Alternancia a;
    for (auto _ : state)
        if (!a.ronda(
                [&] {
                    return printing::ui::ImprimeFactura(impresion, QStringLiteral("4.0"), serie, r->folio, {})
                        .ok();
                },
                [&] { return referencia::pdfMinimo(*doc, *imagenes, piso); })) {
            state.SkipWithError("a PDF failed");
            return;
        }
    for (const QString &pdf : {r->pdf, piso})
        if (const QString falta = estacion.qrEnPdf(pdf, serie, r->folio); !falta.isEmpty()) {
            state.SkipWithError(falta.toUtf8().constData());
            return;
        }
    a.reporta(state, "qt_ms");
}
BENCHMARK(BM_PdfRecibo)->Unit(benchmark::kMillisecond)->Iterations(benchcomun::vueltas(60));

int main(int argc, char **argv)
{
    return benchcomun::corre<QApplication>(argc, argv);
}
