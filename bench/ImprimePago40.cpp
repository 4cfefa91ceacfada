/*
 * Times the printing of a stamped payment receipt to PDF, first by itself and then in turn with a
 * bare drawing of the same pages. Both benchmarks start from a fresh database, which recibo fills
 * with one receipt whose number of payments is the benchmark's argument, and print it into the
 * database's temporary folder. The first repeats the whole print and then looks for the file. The
 * second prints once before its loop to get the laid-out document, which the bare drawing reuses
 * in each round while the program's side starts again from the database.
 */
#include "ReciboBench.h"
#include "Referencia.h"
#include "platform/MessageSink.h"
#include "platform/db/Db.h"
#include "platform/qr/Qr.h"
#include "printing/ui/EntornoImpresion.h"
#include "printing/ui/ImprimePago.h"
#include "support/Filas.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Reduces the insert's result to a bool so that recibo can chain its rows with &&: the first one
// refused stops the rest, and the error's text is not kept.
bool inserta(platform::db::Db &db, const char *tabla, const testsupport::Columnas &valores)
{
    return testsupport::insertaFila(db, tabla, valores).ok();
}

// A stamped Pagos 2.0 receipt of `pagos` payments, each settling two invoices with IVA 16%.
bool recibo(platform::db::Db &db, int pagos)
{
    const QString p = QStringLiteral("A");
    // Both benchmarks ask for series A and folio 1 with literals of their own, and the first looks
    // for A1.PDF, so a change here has to be made there too.
    const int folio = 1;
    auto qr =
        platform::qr::encodeFile(QByteArrayLiteral("https://verificacfdi.facturaelectronica.sat.gob.mx/"
                                                   "default.aspx?id=7C8D9E0F-1A2B-4C3D-8E4F-5A6B7C8D9E0F"),
                                 "PNG");
    // qr.ok() comes first because *qr is read further down the chain, and && keeps that from
    // happening when the encoding failed. The totals are multiples of what the loop below writes
    // for one payment, 2000 of base and 320 of tax: 5 payments give 10000, 1600 and 11600. Change
    // an amount in one place and the receipt no longer adds up.
    bool ok = qr.ok() &&
              inserta(db, "PAGOS",
                      {{"SUCURSAL", QStringLiteral("MATRIZ")},
                       {"SERIE", p},
                       {"FOLIO", folio},
                       {"CANCELADA", 0},
                       {"FECHA", QDateTime(QDate(2024, 5, 2), QTime(12, 0))},
                       {"TOTAL", QStringLiteral("0")},
                       {"MONEDA", QStringLiteral("XXX")},
                       {"NOMBRE", QStringLiteral("XOCHILT CASAS CHAVEZ")},
                       {"RFC", QStringLiteral("CACX7605101P8")},
                       {"PLAZO", 0},
                       {"LUGAREXPEDICION", QStringLiteral("06600")},
                       {"REGIMEN", QStringLiteral("601")},
                       {"USOCFDI", QStringLiteral("CP01")},
                       {"METODOPAGO", QStringLiteral("PUE")},
                       {"VERSIONCFDI", QStringLiteral("4.0")}}) &&
              inserta(db, "DETPAGOS",
                      {{"SERIE", p},
                       {"FOLIO", folio},
                       {"PARTIDA", 1},
                       {"CONTROL", 1},
                       {"CANTIDAD", QStringLiteral("1")},
                       {"PRECIO", QStringLiteral("0")},
                       {"IMPORTE", QStringLiteral("0")},
                       {"CLAVEUNIDAD", QStringLiteral("ACT")},
                       {"CLAVEPRODSERV", QStringLiteral("84111506")},
                       {"OBJETOIMP", QStringLiteral("01")},
                       {"DESCRIPCION", QStringLiteral("Pago")}}) &&
              inserta(db, "DATOSELECTRONICA",
                      {{"SERIE", p},
                       {"FOLIO", folio},
                       {"SELLO", QString(QStringLiteral("SELLO")).repeated(70)},
                       {"UUID", QStringLiteral("7C8D9E0F-1A2B-4C3D-8E4F-5A6B7C8D9E0F")},
                       {"FECHATIMBRADO", QStringLiteral("2024-05-02T12:01:00")},
                       {"SELLOSAT", QString(QStringLiteral("SAT")).repeated(110)},
                       {"CERTIFICADOSAT", QStringLiteral("30001000000400002495")},
                       {"IMGCBBPAC", *qr}}) &&
              inserta(db, "TOTALES_PAGOS",
                      {{"SERIE", p},
                       {"FOLIO", folio},
                       {"Total_traslado_base_iva16", QString::number(2000 * pagos)},
                       {"Total_traslado_iva16", QString::number(320 * pagos)},
                       {"Monto_total_pagos", QString::number(2320 * pagos)}});
    // Each payment adds 6 rows: its own, its tax and two for each of its two invoices. With the 4
    // rows above, a receipt of 1 payment takes 10 inserts and one of 5 takes 34. Testing ok in the
    // condition ends the loop at the first failure, so a later success cannot hide it.
    for (int k = 1; ok && k <= pagos; ++k) {
        ok = inserta(db, "RECEPCION_PAGOS",
                     {{"SERIE", p},
                      {"FOLIO", folio},
                      {"PARTIDA", k},
                      {"CONTROL_RP", k},
                      {"FECHAPAGO", QDateTime(QDate(2024, 5, 1), QTime(9, 0))},
                      {"FORMADEPAGOP", QStringLiteral("03")},
                      {"MONEDAP", QStringLiteral("MXN")},
                      {"TIPOCAMBIOP", QStringLiteral("1")},
                      {"MONTO", QStringLiteral("2320")},
                      {"RFCEMISORCTAORD", QStringLiteral("BBA830831LJ2")},
                      {"NUMOPERACION", QStringLiteral("OP-%1").arg(k)}}) &&
             inserta(db, "IMPUESTOS_TRASLADOSP",
                     {{"SERIE", p},
                      {"FOLIO", folio},
                      {"PARTIDA_RP", k},
                      {"PARTIDA", 1},
                      {"BASEP", QStringLiteral("2000")},
                      {"TIPOFACTORP", QStringLiteral("Tasa")},
                      {"IMPUESTOP", QStringLiteral("002")},
                      {"TASAOCUOTAP", QStringLiteral("0.16")},
                      {"IMPORTEP", QStringLiteral("320")}});
        // The two invoices together make up the payment: each has 1000 of base and 160 of tax, so
        // 1160 is paid, its balance goes from 1160 to 0, and 2 x 1160 is the 2320 of MONTO. An
        // invoice's tax row points back to it by the pair CONTROL_RP and PARTIDA_DR, here k and d,
        // so both rows must use the same values.
        for (int d = 1; ok && d <= 2; ++d)
            ok = inserta(db, "PAGOS_DETDR",
                         {{"SERIE", p},
                          {"FOLIO", folio},
                          {"PARTIDA", d},
                          {"CONTROL_RP", k},
                          {"IDDOCUMENTO", QStringLiteral("6A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D")},
                          {"SERIEF", p},
                          {"FOLIOF", 100 + d},
                          {"MONEDADR", QStringLiteral("MXN")},
                          {"EQUIVALENCIA_DR", QStringLiteral("1")},
                          {"NUMPARCIALIDAD", 1},
                          {"IMPSALDOANT", QStringLiteral("1160")},
                          {"IMPPAGADO", QStringLiteral("1160")},
                          {"IMPSALDOINSOLUTO", QStringLiteral("0")},
                          {"OBJETO_IMP_DR", QStringLiteral("02")}}) &&
                 inserta(db, "IMPUESTOS_PAGOS_DR",
                         {{"SERIE", p},
                          {"FOLIO", folio},
                          {"TIPO_IMPUESTO", QStringLiteral("Traslado")},
                          {"BASE", QStringLiteral("1000")},
                          {"IMPUESTO", QStringLiteral("002")},
                          {"TIPO_FACTOR", QStringLiteral("Tasa")},
                          {"TASA_OCUOTA", QStringLiteral("0.16")},
                          {"IMPORTE", QStringLiteral("160")},
                          {"CONTROL_RP", k},
                          {"PARTIDA_DR", d},
                          {"PARTIDA_IMPUESTO", 1}});
    }
    return ok;
}

} // namespace

// The PDF of a stamped Pagos 2.0 receipt through its layout and sub-reports, as Generar writes it
// (query, nested sub-reports, PDF file), for receipts of 1 and 5 payments of two documents each.
static void BM_ImprimePago40(benchmark::State &state)
{
    // Declared before the printing environment, which is built on its database and sink, so it is
    // destroyed after it. Filling it stays outside the timed loop.
    recibobench::BaseRecibos base;
    if (!base.db || !recibo(*base.db, int(state.range(0)))) {
        state.SkipWithError("cannot prepare the database");
        return;
    }
    const QTemporaryDir &dir = base.dir;
    printing::ui::EntornoImpresion impresion(*base.db, base.sink);
    // The same folder is searched for the PDF after the loop.
    impresion.carpetaPrograma = dir.path();
    for (auto _ : state) {
        const auto st =
            printing::ui::ImprimePago(impresion, {}, QStringLiteral("4.0"), QStringLiteral("A"), 1, {});
        if (!st) {
            state.SkipWithError(qPrintable(st.error().text()));
            return;
        }
    }
    // A print that reports success is not enough: the benchmark also fails if the file is not
    // there.
    if (!QFile::exists(dir.filePath(QStringLiteral("A1.PDF"))))
        state.SkipWithError("no PDF was written");
    // The argument goes into the name, so the runs of 1 and 5 payments give pago40-1.pdf and
    // pago40-5.pdf and not one name for both.
    benchcomun::conservaPdf(dir.path(), QStringLiteral("pago40-%1.pdf").arg(state.range(0)));
}
BENCHMARK(BM_ImprimePago40)
    ->Arg(1)
    ->Arg(5)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(benchcomun::vueltas(20));

// The same PDF in turn with a bare QPdfWriter drawing what it placed.
static void BM_PdfPago40(benchmark::State &state)
{
    recibobench::BaseRecibos base;
    if (!base.db || !recibo(*base.db, int(state.range(0)))) {
        state.SkipWithError("cannot prepare the database");
        return;
    }
    printing::ui::EntornoImpresion impresion(*base.db, base.sink);
    impresion.carpetaPrograma = base.dir.path();
    // The checks go in this order because each needs the one before: a prepared report, then a
    // successful Show, then the document it leaves. This print is not timed.
    auto hecho = printing::ui::PreparaPago(impresion, {}, QStringLiteral("4.0"), QStringLiteral("A"), 1, {});
    if (!hecho || !(*hecho)->Show() || !(*hecho)->reporte().document()) {
        state.SkipWithError("the receipt did not print");
        return;
    }
    // Taken from the report in hecho, which stays in scope until the rounds are over.
    const auto doc = (*hecho)->reporte().document();
    // A name other than A1.PDF, so the two sides of a round do not write to the same file.
    const QString piso = base.dir.filePath(QStringLiteral("piso.pdf"));
    referencia::Alternancia a;
    for (auto _ : state) {
        // This side queries, lays out and writes the receipt anew each time, while the other only
        // draws pages already laid out. The gap between them therefore includes the queries and
        // the layout, not just the PDF writing.
        const auto nuestro = [&] {
            return printing::ui::ImprimePago(impresion, {}, QStringLiteral("4.0"), QStringLiteral("A"), 1, {})
                .ok();
        };
        if (!a.ronda(nuestro, [&] { return referencia::pdfMinimo(*doc, piso); })) {
            state.SkipWithError("a PDF failed");
            return;
        }
    }
    // Reached only when no round failed, since a failure returns from inside the loop.
    a.reporta(state, "qt_ms");
}
BENCHMARK(BM_PdfPago40)->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond)->Iterations(benchcomun::vueltas(40));

// Drawing text with Qt needs a GUI application object, so a QCoreApplication would not do here.
int main(int argc, char **argv)
{
    return benchcomun::corre<QApplication>(argc, argv);
}
