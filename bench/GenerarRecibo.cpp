#include "EstacionRecibos.h"
#include "GenerarMinimo.h"
#include "Referencia.h"
#include "pac/Configuracion.h"
#include "pac/ImagenQR.h"
#include "printing/ui/EntornoImpresion.h"
#include "printing/ui/ImprimeFactura.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <benchmark/benchmark.h>

#include <optional>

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

// The floor's copy of receipt A`folio`, which the program generated: its texts, its seal and
// UUID, the printout's pages and pictures, the text of its QR code. Nothing when a part is missing.
std::optional<referencia::GenerarMinimo::Modelo> modeloPiso(recibobench::EstacionRecibos &estacion,
                                                            const capture::ResultadoGeneracion &r,
                                                            const platform::report::Document &doc)
{
    const auto fila = estacion.db().query(
        QStringLiteral(
            "SELECT CADENAORIG, SELLO, UUID, IMGCBBPAC FROM DATOSELECTRONICA WHERE SERIE = 'A' AND "
            "FOLIO = ?"),
        {r.folio});
    QFile xml(r.xml);
    const auto valores = pac::LeeValoresDocumento(r.xml);
    if (!fila || fila->size() != 1 || !valores || !xml.open(QIODevice::ReadOnly))
        return std::nullopt;
    referencia::GenerarMinimo::Modelo m;
    const auto &f = fila->first();
    m.cadena = f.text(0);
    m.sello = f.text(1);
    m.uuid = f.text(2);
    m.qr = f.value(3).toByteArray();
    m.xmlFinal = QString::fromUtf8(xml.readAll());
    m.folio = r.folio;
    m.doc = &doc;
    m.controlFolio = QStringLiteral("Field40");
    m.textoQR = pac::ArmaTextoVerificacion(pac::ConfiguracionPac{}.paginaVerificacion, m.uuid,
                                           valores->rfcEmisor, valores->rfcReceptor, valores->total, m.sello);
    const auto imagenes = referencia::fuentesImagenes(doc, estacion.imagenes(QStringLiteral("A"), r.folio));
    if (!imagenes)
        return std::nullopt;
    m.imagenes = *imagenes;
    return m;
}

// "" when the floor's last page and PDF show its own round, not the model: the page prints the
// round's folio and UUID, the PDF prints them too and its QR code says the round's text.
QString revisaPiso(const referencia::GenerarMinimo &piso, const referencia::GenerarMinimo::Modelo &modelo,
                   QString &falta)
{
    bool folio = false, uuid = false;
    for (const auto &p : piso.pagina().pages)
        for (const auto &i : p.items) {
            if (i.text.contains(modelo.uuid))
                return QStringLiteral("the floor's page prints the model's UUID");
            folio = folio || (i.name == modelo.controlFolio && i.text == QString::number(piso.folio()));
            uuid = uuid || i.text.contains(piso.uuid());
        }
    if (!folio || !uuid)
        return QStringLiteral("the floor's page does not print its folio %1 and UUID %2")
            .arg(piso.folio())
            .arg(piso.uuid());
    const auto l = recibobench::leePdf(piso.pdf());
    falta = l.falta;
    if (!falta.isEmpty())
        return {};
    if (l.texto.contains(modelo.uuid))
        return QStringLiteral("the floor's PDF prints the model's UUID");
    return recibobench::revisaPdf(l, piso.pdf(), piso.uuid(), piso.folio(), piso.textoQR());
}

} // namespace

// "Generar Documento" of a 3-line lease receipt as the capture form runs it, for a signed-in
// cashier on SQLite against an in-process provider that stores its stamp at once: save with
// original string and seal, pre-stamp XML, stamp with its QR code, final XML and PDF. In turn with
// the floor (GenerarMinimo.h) doing the same work with the libraries alone. The last PDF of each
// must print its own round's UUID and folio, and its QR code say its own round's text.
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
    // The receipt the floor copies, generated and printed by the program.
    const auto primero = estacion.genera(captura->doc);
    if (const QByteArray falla = fallaGeneracion(primero); !falla.isEmpty()) {
        state.SkipWithError(falla.constData());
        return;
    }
    auto impreso = printing::ui::PreparaFactura(estacion.impresion(), QStringLiteral("4.0"),
                                                QStringLiteral("A"), primero->folio, {});
    if (!impreso || !(*impreso)->Show() || !(*impreso)->reporte().document()) {
        state.SkipWithError("the receipt did not print");
        return;
    }
    const auto modelo = modeloPiso(estacion, *primero, *(*impreso)->reporte().document());
    referencia::GenerarMinimo piso;
    const QString carpetaPiso = estacion.carpeta() + QStringLiteral("/piso");
    const QString fallaPiso =
        !modelo ? QStringLiteral("the generated receipt is incomplete")
        : !QDir().mkpath(carpetaPiso)
            ? QStringLiteral("no folder for the floor")
            : piso.prepara(*modelo, carpetaPiso,
                           benchcomun::satDir() + QStringLiteral("/certs/EKU9003173C9.key"),
                           QByteArrayLiteral("12345678a"));
    if (!fallaPiso.isEmpty()) {
        state.SkipWithError(fallaPiso.toUtf8().constData());
        return;
    }
    capture::ResultadoGeneracion ultimo;
    QByteArray falla;
    referencia::Alternancia a;
    for (auto _ : state)
        if (!a.ronda(
                [&] {
                    const auto r = estacion.genera(captura->doc);
                    falla = fallaGeneracion(r);
                    if (r)
                        ultimo = *r;
                    return falla.isEmpty();
                },
                [&] { return piso.ronda(); })) {
            state.SkipWithError(falla.isEmpty() ? "a round of the floor failed" : falla.constData());
            return;
        }
    QString falta;
    QString mal = estacion.revisaPdf(ultimo.pdf, QStringLiteral("A"), ultimo.folio, &falta);
    if (mal.isEmpty() && falta.isEmpty())
        mal = revisaPiso(piso, *modelo, falta);
    if (!mal.isEmpty()) {
        state.SkipWithError(mal.toUtf8().constData());
        return;
    }
    if (!falta.isEmpty()) {
        benchcomun::falta(state, falta.toUtf8() + " is not installed: the PDFs are not read back");
        return;
    }
    a.reporta(state, "minimo_ms");
    benchcomun::conservaPdf(QFileInfo(ultimo.pdf).absolutePath(), QStringLiteral("recibo.pdf"));
}
BENCHMARK(BM_GenerarRecibo)->Unit(benchmark::kMillisecond)->Iterations(benchcomun::vueltas(50));

// The PDF step of one generated receipt, in turn with a bare QPdfWriter drawing what it placed
// from the same bytes. Both PDFs must print the receipt's UUID and folio and its QR code.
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
    for (const QString &pdf : {r->pdf, piso}) {
        QString falta;
        if (const QString mal = estacion.revisaPdf(pdf, serie, r->folio, &falta); !mal.isEmpty()) {
            state.SkipWithError(mal.toUtf8().constData());
            return;
        }
        if (!falta.isEmpty()) {
            benchcomun::falta(state, falta.toUtf8() + " is not installed: the PDFs are not read back");
            return;
        }
    }
    a.reporta(state, "qt_ms");
}
BENCHMARK(BM_PdfRecibo)->Unit(benchmark::kMillisecond)->Iterations(benchcomun::vueltas(60));

int main(int argc, char **argv)
{
    return benchcomun::corre<QApplication>(argc, argv);
}
