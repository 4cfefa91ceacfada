// What a stamped payment receipt's rewrite spends finding the rule it was sealed under, beside
// what writing its file costs: the original string under the rule in force (one build), under the
// earlier rule (two) and for a receipt changed after its seal (two, then the refusal).

#include "Compartido.h"
#include "cfdi/Pagos20.h"
#include "cfdi/XmlPago20.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

platform::Decimal dec(const char *s)
{
    return platform::Decimal::parse(QString::fromLatin1(s)).value();
}

// A receipt of `pagos` SPEI payments, each paying two invoices with IVA 16 %.
cfdi::ComprobantePago20 recibo(int pagos)
{
    cfdi::ComprobantePago20 r;
    cfdi::Comprobante &c = r.comprobante;
    c.version = QStringLiteral("4.0");
    c.serie = QStringLiteral("P");
    c.folio = QStringLiteral("1");
    c.fecha = QStringLiteral("2024-05-17T12:00:00");
    c.noCertificado = QStringLiteral("30001000000500003416");
    c.moneda = QStringLiteral("XXX");
    c.mascaraImporte = QStringLiteral("0");
    c.tipoDeComprobante = QStringLiteral("P");
    c.exportacion = QStringLiteral("01");
    c.lugarExpedicion = QStringLiteral("06600");
    c.emisor = {
        QStringLiteral("EKU9003173C9"), QStringLiteral("ESCUELA KEMPER URGATE"), QStringLiteral("601"), {}};
    c.receptor.rfc = QStringLiteral("URE180429TM6");
    c.receptor.nombre = QStringLiteral("UNIVERSIDAD ROBOTICA ESPAÑOLA");
    c.receptor.domicilioFiscalReceptor = QStringLiteral("86991");
    c.receptor.regimenFiscalReceptor = QStringLiteral("601");
    c.receptor.usoCFDI = QStringLiteral("CP01");
    r.complemento = cfdi::kRecepcionPagos20;
    cfdi::Pagos20 p;
    const QString cert = QString::fromLatin1(QByteArray(1500, 'C').toBase64());
    for (int i = 0; i < pagos; ++i) {
        cfdi::Pago20 pago;
        pago.fechaPago = QStringLiteral("2024-05-17T12:00:00");
        pago.formaDePagoP = QStringLiteral("03");
        pago.monedaP = QStringLiteral("MXN");
        pago.tipoCambioP = platform::Decimal(1);
        pago.monto = dec("2320");
        pago.tipoCadPago = QStringLiteral("01");
        pago.certPago = cert;
        pago.cadPago = QStringLiteral("||1|17052024|12:00:00|BANXICO||");
        pago.selloPago = QStringLiteral("c2VsbG8gU1BFSQ==");
        for (int d = 0; d < 2; ++d) {
            cfdi::DoctoRelacionado docto;
            docto.idDocumento =
                QStringLiteral("6F1A2B3C-0000-4000-8000-%1").arg(i * 2 + d, 12, 10, QLatin1Char('0'));
            docto.monedaDR = QStringLiteral("MXN");
            docto.equivalenciaDR = QStringLiteral("1");
            docto.numParcialidad = QStringLiteral("1");
            docto.impSaldoAnt = dec("1160");
            docto.impPagado = dec("1160");
            docto.objetoImpDR = QStringLiteral("02");
            docto.impuestosDR =
                cfdi::ImpuestosDR{{},
                                  {cfdi::TrasladoDR{dec("1000"), QStringLiteral("002"),
                                                    QStringLiteral("Tasa"), dec("0.16"), dec("160")}}};
            pago.doctos << docto;
        }
        pago.impuestosP =
            cfdi::ImpuestosP{{},
                             {cfdi::TrasladoP{dec("2000"), QStringLiteral("002"), QStringLiteral("Tasa"),
                                              dec("0.16"), dec("320")}}};
        p.pagos << pago;
    }
    r.pagos = p;
    return r;
}

} // namespace

// The writer's file of the receipt, for scale.
static void BM_EscribePago(benchmark::State &state)
{
    const auto r = recibo(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(cfdi::GeneraXMLTimbrado40Pagos20(r, std::nullopt, std::nullopt));
}
BENCHMARK(BM_EscribePago)->Arg(1)->Arg(20)->Unit(benchmark::kMicrosecond);

// Arg 1: 0 sealed under the rule in force, 1 under the earlier rule, 2 changed after its seal.
static void BM_ComoFueSellado(benchmark::State &state)
{
    const auto r = recibo(int(state.range(0)));
    auto sellada = r;
    if (state.range(1) == 1)
        for (auto &p : sellada.pagos->pagos)
            p.certPago = QString::fromLatin1(p.certPago->toLatin1().toBase64());
    if (state.range(1) == 2)
        sellada.comprobante.receptor.nombre = QStringLiteral("OTRO CLIENTE");
    const QString cadena = cfdi::GeneraCadena40Pagos20(sellada);
    for (auto _ : state)
        benchmark::DoNotOptimize(cfdi::comoFueSellado(r, cadena));
}
BENCHMARK(BM_ComoFueSellado)->ArgsProduct({{1, 20}, {0, 1, 2}})->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    return benchcomun::corre<QCoreApplication>(argc, argv);
}
