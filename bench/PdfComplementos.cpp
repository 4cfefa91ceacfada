/*
 * Times the printing of one saved receipt to PDF, with and without complement blocks. Each run
 * prepares its own database, captures three lines, saves them as a receipt and, for Arg 1, adds
 * the complement rows straight into the tables. Only then does the timed loop start, printing the
 * same series and folio again and again. A step that fails skips the benchmark with an error.
 */
#include "ReciboBench.h"
#include "capture/Documento.h"
#include "platform/MessageSink.h"
#include "platform/db/Db.h"
#include "printing/ui/EntornoImpresion.h"
#include "printing/ui/ImprimeFactura.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using recibobench::ejecuta;

namespace {

// The rows of the foreign-trade (three goods) and notaries (two properties, three persons)
// complements of a saved receipt.
bool complementos(platform::db::Db &db, const QString &serie, int folio)
{
    // Bound to the two placeholders by position, so each statement that takes k must name the
    // series first and the folio second.
    const QVariantList k{serie, folio};
    // The receipt must be saved before this runs: an UPDATE that matches no row is not an SQL
    // error, so ok would stay true.
    bool ok = ejecuta(
        db, QStringLiteral("UPDATE HONORARIOS SET COMPLEMENTO = 'CExterior' WHERE SERIE = ? AND FOLIO = ?"),
        k);
    ok = ok &&
         ejecuta(db,
                 QStringLiteral("INSERT INTO COMERCIOEXTERIOR (SERIE, FOLIO, MOTIVOTRASLADO, TIPOOPERACION, "
                                "INCOTERM, PNUMREGIDTRIB, PRESIDENCIAFISCAL) VALUES (?, ?, '05', '2', 'FOB', "
                                "'P-1', 'USA')"),
                 k);
    for (int p = 1; ok && p <= 3; ++p)
        ok = ejecuta(
            db,
            QStringLiteral("INSERT INTO COMERCIOEXTERIORMERCANCIA (SERIE, FOLIO, PARTIDA, NOIDENTIFICACION, "
                           "FRACCIONARANCELARIA, CANTIDADADUANA, UNIDADADUANA, VALORUNITARIOADUANA, "
                           "VALORDOLARES) VALUES (?, ?, ?, 'M', '8471300100', 1, '06', 100, 100)"),
            {serie, folio, p});
    ok = ok &&
         ejecuta(db,
                 QStringLiteral("INSERT INTO NOTARIOSPUBLICOS (SERIE, FOLIO, NUMINSTRUMENTONOTARIAL, "
                                "FECHAINSTNOTARIAL, MONTOOPERACION, SUBTOTAL, IVA, CURP, NUMNOTARIA, "
                                "ENTIDADFEDERATIVA) VALUES (?, ?, 45, '2024-03-05', 2500000, 10000, 1600, "
                                "'GOMA700101HNLMRR01', 62, 'Nuevo León')"),
                 k);
    for (int p = 1; ok && p <= 2; ++p)
        ok = ejecuta(db,
                     QStringLiteral(
                         "INSERT INTO DESCINMUEBLES (SERIE, FOLIO, PARTIDA, TIPOINMUEBLE, CALLE, MUNICIPIO, "
                         "ESTADO, PAIS, CODIGOPOSTAL) VALUES (?, ?, ?, 'Casa habitación', 'CALLE', "
                         "'GARCIA', 'Nuevo León', 'México', '66220')"),
                     {serie, folio, p});
    // Two sellers and one buyer, all with PARTIDA 1. The two seller rows are identical, so the
    // table has to accept duplicates for this function to return true.
    for (const char *quien : {"Enajenante", "Enajenante", "Adquiriente"})
        ok = ok &&
             ejecuta(db,
                     QStringLiteral("INSERT INTO ENAJENANTESYADQUIRIENTES (SERIE, FOLIO, PARTIDA, "
                                    "ENAJENANTEOADQUIRIENTE, NOMBRE, RFC, PORCENTAJE) VALUES (?, ?, 1, ?, "
                                    "'NOMBRE', 'XAXX010101000', 50)"),
                     {serie, folio, QString::fromLatin1(quien)});
    return ok;
}

} // namespace

// The PDF of a saved 3-line CFDI 4.0 receipt: Arg 0 without complements, Arg 1 with the
// foreign-trade and notaries blocks after the lines (eight more sub-reports).
static void BM_PdfComplementos(benchmark::State &state)
{
    recibobench::ReciboCapturado r;
    if (!r.listo(state))
        return;
    // Valid only after listo() has returned true, since db is null when the preparation failed.
    platform::db::Db &db = *r.db;
    auto folio = capture::GuardarDocumento(db, r.sink, r.captura->doc, r.captura->sesion, r.sello());
    // A folio of 0 counts as not saved. The order of the tests matters: complementos() runs only
    // for Arg 1 and only once there is a folio to attach its rows to.
    if (!folio || !*folio || (state.range(0) == 1 && !complementos(db, r.captura->e.serie, *folio))) {
        state.SkipWithError("cannot save the receipt or its complements");
        return;
    }
    printing::ui::EntornoImpresion impresion(db, r.sink);
    // The same folder that BaseRecibos hands to guardaLogoPrueba, so the issuer's logo lies under
    // it.
    impresion.carpetaPrograma = r.dir.path();
    for (auto _ : state) {
        const auto pdf =
            printing::ui::ImprimeFactura(impresion, QStringLiteral("4.0"), r.captura->e.serie, *folio, {});
        if (!pdf) {
            state.SkipWithError("the PDF failed");
            return;
        }
    }
}
// With a fixed iteration count the library makes no trial runs to find one, so the costly
// preparation is not repeated for them.
BENCHMARK(BM_PdfComplementos)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(benchcomun::vueltas(30));

int main(int argc, char **argv)
{
    return benchcomun::corre<QApplication>(argc, argv);
}
