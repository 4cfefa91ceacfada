/*
 * Stores a captured payment receipt as one header, one fixed concept line, its payments with their
 * documents and taxes, and a row of totals, all keyed by series and folio. `GuardaReciboPago` runs
 * its checks and computes the tax model first, then passes `capture::GuardaEnSerie` a callback
 * that writes the rows once a folio is known. The callback ends by reading those rows back to
 * build the original string, so that step has to follow the inserts. The insert helpers return a
 * Status, and the first failure ends the callback. `MarcaReciboGenerado` is a separate, later
 * update of the header.
 */
#include "payments/ReciboPago.h"

#include "capture/Documento.h"
#include "capture/ReglasSat.h"
#include "cfdi/ValoresSat.h"
#include "platform/db/Db.h"
#include "platform/db/Values.h"

namespace payments {

using platform::Error;
using platform::ErrorKind;
using platform::Result;
using platform::Status;
using platform::db::Db;
using platform::db::Transaction;

namespace {

using platform::db::execute;

// `valores` must match `columnas` in length and order, because values are bound by position. Three
// columns, for example, give `VALUES (?, ?, ?)`. Table and column names go into the SQL text
// itself and can't be bound, so callers pass fixed literals.
Status inserta(Db &db, const QString &tabla, const QStringList &columnas, const QVariantList &valores)
{
    QStringList marcas;
    for (qsizetype i = 0; i < columnas.size(); ++i)
        marcas << QStringLiteral("?");
    return execute(db,
                   QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                       .arg(tabla, columnas.join(QStringLiteral(", ")), marcas.join(QStringLiteral(", "))),
                   valores);
}

// A row as its columns and their values, one pair a column.
using Columnas = QList<QPair<QString, QVariant>>;

// Splits the pairs into the two parallel lists the other overload needs. Keeping each value beside
// its column lets the long header be built and reordered without shifting a value into the wrong
// column.
Status inserta(Db &db, const QString &tabla, const Columnas &fila)
{
    QStringList columnas;
    QVariantList valores;
    for (const auto &[columna, valor] : fila) {
        columnas << columna;
        valores << valor;
    }
    return inserta(db, tabla, columnas, valores);
}

// Amounts are bound as their decimal text, so no conversion to a binary floating-point number
// happens here and no digits are lost to it.
QVariant dec(const Decimal &d)
{
    return d.toString();
}

// An absent value becomes an empty QVariant, not zero, so a tax with no rate or amount, as an
// exempt one has, stays distinct from a tax at rate 0. Compare `totales`, which stores 0 for what
// is absent.
QVariant opcional(const std::optional<Decimal> &d)
{
    return d ? dec(*d) : QVariant();
}

// Built on each save, before anyone knows whether the series exists, and handed to
// `capture::GuardaEnSerie` along with the series data.
platform::Message avisoSinSerie(const QString &serie)
{
    return {QStringLiteral("TELORINR (validando folios)"),
            QStringLiteral("No existe la Serie:\" ") + serie +
                QStringLiteral("\" para RECIBOS DE PAGO , Ingrese la Serie en Foliacion por favor."),
            platform::Icon::Warning, platform::Buttons::Ok};
}

// The document's identity; a payment receipt carries no amounts of its own.
Columnas columnasDocumento(const EncabezadoPago &e, int folio, const QDateTime &ahora)
{
    // XXX is the SAT currency code for a document with no currency, which goes with the zero
    // amounts. FECHA is set two minutes before the moment of saving: a save at 10:00:00 is dated
    // 09:58:00. CUANDO, in the fiscal columns, keeps the unshifted time.
    return {
        {QStringLiteral("CANCELADA"), 0},
        {QStringLiteral("SUCURSAL"), e.sucursal},
        {QStringLiteral("FOLIO"), folio},
        {QStringLiteral("SERIE"), e.serie},
        {QStringLiteral("MONEDA"), QStringLiteral("XXX")},
        {QStringLiteral("TIPOCAMBIO"), 0},
        {QStringLiteral("FECHA"), ahora.addSecs(-120)},
        {QStringLiteral("SUBTOTAL"), 0},
        {QStringLiteral("TOTALIMPUESTO"), 0},
        {QStringLiteral("IEPS"), 0},
        {QStringLiteral("PORCENTAJEIEPS"), 0},
        {QStringLiteral("DESCRIPDESCUENTO"), QString()},
        {QStringLiteral("DESCUENTO"), 0},
        {QStringLiteral("TOTAL"), 0},
    };
}

// The address texts go through `ConvertirMay`, but name, RFC and postal code are stored exactly as
// captured. CFDI 4.0 has those three match the taxpayer's registration, so they must not be
// altered on the way in.
Columnas columnasReceptor(const EncabezadoPago &e)
{
    using capture::ConvertirMay;
    return {
        {QStringLiteral("CLIENTE"), QStringLiteral("1")},
        {QStringLiteral("NOMBRE"), e.nombre},
        {QStringLiteral("DIRECCION"), ConvertirMay(e.direccion)},
        {QStringLiteral("COLONIA"), ConvertirMay(e.colonia)},
        {QStringLiteral("CIUDAD"), ConvertirMay(e.ciudad)},
        {QStringLiteral("ESTADO"), ConvertirMay(e.estado)},
        {QStringLiteral("DELEGACION"), ConvertirMay(e.delegacion)},
        {QStringLiteral("CP"), e.cp},
        {QStringLiteral("RFC"), e.rfc},
        {QStringLiteral("PAIS"), ConvertirMay(e.pais)},
    };
}

// The capture's texts and the issuer's printed legends.
Columnas columnasCaptura(const EncabezadoPago &e, const cfdi::Sesion &sesion)
{
    using capture::ConvertirMay;
    // FOLIOANTERIOR is a number column: an empty box stores nothing.
    const QVariant folioAnterior =
        e.folioAnterior.trimmed().isEmpty() ? QVariant() : QVariant(e.folioAnterior.trimmed());
    // GENFACTURA starts as 'S' and turns to 'A' in `MarcaReciboGenerado`, so a receipt that was
    // saved but never completed can be told apart by this column.
    return {
        {QStringLiteral("PLAZO"), 0},
        {QStringLiteral("VENDEDOR"), 1},
        {QStringLiteral("NOMVENDEDOR"), sesion.usuario},
        {QStringLiteral("FOLIOANTERIOR"), folioAnterior},
        {QStringLiteral("SERIEANTERIOR"), e.serieAnterior},
        {QStringLiteral("CORREO"), e.correo},
        {QStringLiteral("OBSERVACIONES"), ConvertirMay(e.observaciones)},
        {QStringLiteral("GENFACTURA"), QStringLiteral("S")},
        {QStringLiteral("INGRESOPOR"), e.ingresoPor},
        {QStringLiteral("PORCENTAJEIVA"), dec(e.porcentajeIva)},
        {QStringLiteral("IMPUESTOPARTIDA"), 0},
        {QStringLiteral("PAGARE"), e.leyendaPagare},
        {QStringLiteral("GARANTIA"), e.leyendaGarantia},
        {QStringLiteral("SERVICIO"), e.leyendaServicio},
        {QStringLiteral("PROMOCION"), e.leyendaPromocion},
        {QStringLiteral("CUPON"), e.leyendaCupon},
    };
}

// Who saved it, and the fiscal header of a Pagos 2.0 receipt.
Columnas columnasFiscales(const ReciboPagoCaptura &r, const cfdi::Sesion &sesion, const QDateTime &ahora)
{
    // METODOPAGO and FORMAPAGO stay empty because the form of payment belongs to each payment and
    // is stored in RECEPCION_PAGOS. LETRA is the fixed wording for a total of zero and has to
    // agree with TOTAL. COMP_RELACIONADOS comes from the same flag that decides whether related
    // documents are written, so the header and those rows agree.
    const EncabezadoPago &e = r.encabezado;
    return {
        {QStringLiteral("DESGLOCE"), 1},
        {QStringLiteral("RETIVA"), 0},
        {QStringLiteral("RETISR"), 0},
        {QStringLiteral("RETENCION1"), 0},
        {QStringLiteral("RETENCION2"), 0},
        {QStringLiteral("DESCRIPRET1"), QStringLiteral("Retención IVA:")},
        {QStringLiteral("DESCRIPRET2"), QStringLiteral("Otras Retenciones:")},
        {QStringLiteral("LETRA"), QStringLiteral("(CERO PESOS 00/100 M.N.)")},
        {QStringLiteral("QUE"), QStringLiteral("A")},
        {QStringLiteral("QUIEN"), sesion.usuario},
        {QStringLiteral("CUANDO"), ahora},
        {QStringLiteral("DONDE"), sesion.equipo},
        {QStringLiteral("METODOPAGO"), QString()},
        {QStringLiteral("LUGAREXPEDICION"), e.lugarExpedicion},
        {QStringLiteral("REGIMEN"), e.regimen},
        {QStringLiteral("NUMCTAPAG"), e.numCtaPag},
        {QStringLiteral("COMPLEMENTO"), cfdi::kRecepcionPagos20},
        {QStringLiteral("FORMAPAGO"), QString()},
        {QStringLiteral("TIPODECOMPROBANTE"), e.tipoComprobante},
        {QStringLiteral("CONFIRMACION"), e.confirmacion},
        {QStringLiteral("COMP_RELACIONADOS"), r.conRelacionados ? 1 : 0},
        {QStringLiteral("RESIDENCIAFISCAL"), e.residenciaFiscal},
        {QStringLiteral("NUMREGIDTRIB"), e.numRegIdTrib},
        {QStringLiteral("USOCFDI"), e.usoCfdi},
        {QStringLiteral("TOTALIMPUESTOSTRASLADADOS"), 0},
        {QStringLiteral("TOTALIMPUESTOSRETENIDOS"), 0},
        {QStringLiteral("ADDENDA"), QString()},
        {QStringLiteral("VERSIONCFDI"), QStringLiteral("4.0")},
        {QStringLiteral("REGIMENFISCALRECEPTOR"), e.regimenFiscalReceptor},
        {QStringLiteral("EXPORTACION"), QStringLiteral("01")},
    };
}

Status encabezado(Db &db, const ReciboPagoCaptura &r, const cfdi::Sesion &sesion, int folio,
                  const QDateTime &ahora)
{
    const EncabezadoPago &e = r.encabezado;
    // The four groups are joined into a single INSERT, so a column may appear in only one of them;
    // SQL refuses a column named twice. A new header column therefore goes into whichever group
    // suits it, once.
    return inserta(db, QStringLiteral("PAGOS"),
                   columnasDocumento(e, folio, ahora) + columnasReceptor(e) + columnasCaptura(e, sesion) +
                       columnasFiscales(r, sesion, ahora));
}

// A payment receipt has exactly one concept line, number 1, with quantity 1 and zero price and
// amounts, whatever the number of payments. The bound values start with the folio and then the
// series, the reverse of the other inserts here, so keep that order when adding a placeholder.
Status concepto(Db &db, const QString &serie, int folio, const cfdi::Sesion &sesion, const QDateTime &ahora)
{
    return execute(
        db,
        QStringLiteral("INSERT INTO DETPAGOS (FOLIO, SERIE, PARTIDA, ARTICULO, DESCRIPCION, CANTIDAD, "
                       "UNIDAD, PRECIO, IMPUESTO, DESCUENTOART, IMPORTE, QUE, QUIEN, CUANDO, DONDE, "
                       "CONTROL, CLAVEPRODSERV, CLAVEUNIDAD, CLAVEPREDIAL, OBJETOIMP) VALUES (?, ?, 1, "
                       "'', 'PAGO', 1, 'ACT', 0, 0, 0, 0, 'A', ?, ?, ?, 0, ?, ?, '', ?)"),
        {folio, serie, sesion.usuario, ahora, sesion.equipo, cfdi::conceptoPago::kClaveProdServ,
         cfdi::conceptoPago::kClaveUnidad, cfdi::conceptoPago::kObjetoImp});
}

// `partida` is the payment's position in the receipt, counted from 1. Document and document tax
// rows don't carry it; they point to their payment through CONTROL_RP, so `controlRP` has to
// differ between the payments of one receipt. The two tax totals are written as 0 because the
// amounts go to their own tables.
Status pago(Db &db, const QString &serie, int folio, int partida, const PagoCapturado &p)
{
    // The capture holds only a day, while the payment complement asks for a date and time, so noon
    // is used: a payment of 5 March is stored as 5 March 12:00:00.
    const QDateTime fecha(p.fechaPago, QTime(12, 0));
    return inserta(db, QStringLiteral("RECEPCION_PAGOS"),
                   {QStringLiteral("SERIE"),
                    QStringLiteral("FOLIO"),
                    QStringLiteral("VERSION"),
                    QStringLiteral("FECHAPAGO"),
                    QStringLiteral("FORMADEPAGOP"),
                    QStringLiteral("MONEDAP"),
                    QStringLiteral("TIPOCAMBIOP"),
                    QStringLiteral("MONTO"),
                    QStringLiteral("NUMOPERACION"),
                    QStringLiteral("RFCEMISORCTAORD"),
                    QStringLiteral("NOMBANEXTORD"),
                    QStringLiteral("CTAORDENANTE"),
                    QStringLiteral("RFCEMISORCTABEN"),
                    QStringLiteral("CTABENEFICIARIO"),
                    QStringLiteral("TIPOCADPAGO"),
                    QStringLiteral("CERTPAGO"),
                    QStringLiteral("CADPAGO"),
                    QStringLiteral("SELLOPAGO"),
                    QStringLiteral("TOTALIMPUESTOSTRASLADADOS"),
                    QStringLiteral("TOTALIMPUESTOSRETENIDOS"),
                    QStringLiteral("PARTIDA"),
                    QStringLiteral("CONTROL_RP")},
                   {serie,
                    folio,
                    QStringLiteral("2.0"),
                    fecha,
                    p.formaDePagoP.trimmed(),
                    p.monedaP.trimmed(),
                    dec(p.tipoCambioP),
                    dec(p.monto),
                    p.numOperacion.trimmed(),
                    p.rfcEmisorCtaOrd.trimmed(),
                    p.nomBancoOrdExt.trimmed(),
                    p.ctaOrdenante.trimmed(),
                    p.rfcEmisorCtaBen.trimmed(),
                    p.ctaBeneficiario.trimmed(),
                    p.tipoCadPago.trimmed(),
                    p.certPago.trimmed(),
                    p.cadPago.trimmed(),
                    p.selloPago.trimmed(),
                    0,
                    0,
                    partida,
                    p.controlRP});
}

// `partida` restarts at 1 for each payment, so only `control` separates the first document of one
// payment from the first of another. When `formatoEquivalencia` yields no text, "1" is stored, the
// factor for a document in the same currency as its payment.
Status documento(Db &db, const QString &serie, int folio, int partida, int control, const DocumentoPagado &d)
{
    return inserta(
        db, QStringLiteral("PAGOS_DETDR"),
        {QStringLiteral("SERIE"), QStringLiteral("FOLIO"), QStringLiteral("PARTIDA"),
         QStringLiteral("IDDOCUMENTO"), QStringLiteral("SERIEF"), QStringLiteral("FOLIOF"),
         QStringLiteral("MONEDADR"), QStringLiteral("TIPOCAMBIODR"), QStringLiteral("METODOPAGODR"),
         QStringLiteral("NUMPARCIALIDAD"), QStringLiteral("IMPSALDOANT"), QStringLiteral("IMPPAGADO"),
         QStringLiteral("IMPSALDOINSOLUTO"), QStringLiteral("CONTROL_RP"), QStringLiteral("EQUIVALENCIA_DR"),
         QStringLiteral("OBJETO_IMP_DR")},
        {serie, folio, partida, d.idDocumento.trimmed(), d.serieF.trimmed(), d.folioF, d.monedaDR.trimmed(),
         dec(d.tipoCambioDR), d.metodoPagoDR, d.numParcialidad, dec(d.impSaldoAnt), dec(d.impPagado),
         dec(d.impSaldoInsoluto), control,
         cfdi::formatoEquivalencia(d.equivalenciaDR).value_or(QStringLiteral("1")), d.objetoImpDR});
}

// Withheld and transferred taxes share this table and one running number, and TIPO_IMPUESTO tells
// them apart. A row is located by `control` (the payment), `partidaDr` (the document within it)
// and `partida` (the tax within that document). A document with one transfer and then one
// withholding gets numbers 1 and 2.
Status impuestoDocumento(Db &db, const QString &serie, int folio, int control, int partidaDr, int partida,
                         const ImpuestoDocumento &i)
{
    return inserta(db, QStringLiteral("IMPUESTOS_PAGOS_DR"),
                   {QStringLiteral("SERIE"), QStringLiteral("FOLIO"), QStringLiteral("TIPO_IMPUESTO"),
                    QStringLiteral("BASE"), QStringLiteral("IMPUESTO"), QStringLiteral("TIPO_FACTOR"),
                    QStringLiteral("TASA_OCUOTA"), QStringLiteral("IMPORTE"), QStringLiteral("CONTROL_RP"),
                    QStringLiteral("PARTIDA_DR"), QStringLiteral("PARTIDA_IMPUESTO")},
                   {serie, folio, i.retencion ? QStringLiteral("Retencion") : QStringLiteral("Traslado"),
                    dec(i.base), i.impuesto, i.tipoFactor, opcional(i.tasaOCuota), opcional(i.importe),
                    control, partidaDr, partida});
}

// Stores the taxes summed for a whole payment, linked by its position, `partidaRp`, and not by
// CONTROL_RP as the document taxes are. Each of the two tables has its own numbering: two
// withholdings and one transfer are stored as 1 and 2 in the first table and 1 in the second.
Status impuestosPago(Db &db, const QString &serie, int folio, int partidaRp, const cfdi::ImpuestosP &p)
{
    int k = 0;
    for (const auto &r : p.retenciones)
        if (auto s =
                inserta(db, QStringLiteral("IMPUESTOS_RETENCIONESP"),
                        {QStringLiteral("SERIE"), QStringLiteral("FOLIO"), QStringLiteral("PARTIDA_RP"),
                         QStringLiteral("PARTIDA"), QStringLiteral("IMPUESTOP"), QStringLiteral("IMPORTEP")},
                        {serie, folio, partidaRp, ++k, r.impuesto, dec(r.importe)});
            !s)
            return s;
    // Restarted because the transfers go to another table with its own count.
    k = 0;
    for (const auto &t : p.traslados)
        if (auto s = inserta(db, QStringLiteral("IMPUESTOS_TRASLADOSP"),
                             {QStringLiteral("SERIE"), QStringLiteral("FOLIO"), QStringLiteral("PARTIDA_RP"),
                              QStringLiteral("PARTIDA"), QStringLiteral("BASEP"),
                              QStringLiteral("TIPOFACTORP"), QStringLiteral("IMPUESTOP"),
                              QStringLiteral("TASAOCUOTAP"), QStringLiteral("IMPORTEP")},
                             {serie, folio, partidaRp, ++k, dec(t.base), t.tipoFactor, t.impuesto,
                              opcional(t.tasaOCuota), opcional(t.importe)});
            !s)
            return s;
    return {};
}

Status totales(Db &db, const QString &serie, int folio, const cfdi::TotalesPagos20 &t,
               const cfdi::Sesion &sesion, const QDateTime &ahora)
{
    // An absent total is stored as 0, so this row doesn't show whether a tax was missing or came
    // to zero. `montoTotalPagos` isn't optional and goes through `dec` directly.
    const auto v = [](const OptDecimal &d) { return d ? dec(*d) : QVariant(0); };
    return inserta(db, QStringLiteral("TOTALES_PAGOS"),
                   {QStringLiteral("SERIE"), QStringLiteral("FOLIO"), QStringLiteral("TOTAL_RETENCIONES_IVA"),
                    QStringLiteral("TOTAL_RETENCIONES_ISR"), QStringLiteral("TOTAL_RETENCIONES_IEPS"),
                    QStringLiteral("TOTAL_TRASLADO_BASE_IVA16"), QStringLiteral("TOTAL_TRASLADO_IVA16"),
                    QStringLiteral("TOTAL_TRASLADO_BASE_IVA8"), QStringLiteral("TOTAL_TRASLADO_IVA8"),
                    QStringLiteral("TOTAL_TRASLADO_BASE_IVA0"), QStringLiteral("TOTAL_TRASLADO_IVA0"),
                    QStringLiteral("TOTAL_TRASLADO_BASE_IVA_EXENTO"), QStringLiteral("MONTO_TOTAL_PAGOS"),
                    QStringLiteral("QUE"), QStringLiteral("QUIEN"), QStringLiteral("CUANDO"),
                    QStringLiteral("DONDE")},
                   {serie, folio, v(t.totalRetencionesIVA), v(t.totalRetencionesISR),
                    v(t.totalRetencionesIEPS), v(t.totalTrasladosBaseIVA16), v(t.totalTrasladosImpuestoIVA16),
                    v(t.totalTrasladosBaseIVA8), v(t.totalTrasladosImpuestoIVA8), v(t.totalTrasladosBaseIVA0),
                    v(t.totalTrasladosImpuestoIVA0), v(t.totalTrasladosBaseIVAExento), dec(t.montoTotalPagos),
                    QStringLiteral("A"), sesion.usuario, ahora, sesion.equipo});
}

// Builds the original string from the stored rows, not from the capture, so what gets validated
// and turned into the string is what the database actually holds. It must run on the connection
// that wrote the rows, since they may not be committed yet and another connection wouldn't see
// them.
Status cadena(Db &db, const cfdi::Sesion &sesion, const QString &serie, int folio)
{
    auto recibo = cfdi::leeComprobantePago20(db, serie, folio);
    if (!recibo)
        return recibo.error();
    auto pagos = leePagos20(db, serie, folio);
    if (!pagos)
        return pagos.error();
    // The header is read without relying on its payments; they are attached here, before
    // `ValidaPagos20` and the string generator use them. Validation comes before
    // `GuardaCadenaOriginal`, so a receipt that breaks a rule gets no string stored.
    recibo->pagos = std::move(*pagos);
    if (auto s = cfdi::ValidaPagos20(*recibo->pagos); !s)
        return s;
    return cfdi::GuardaCadenaOriginal(db, sesion, serie, folio, cfdi::GeneraCadena40Pagos20(*recibo));
}

} // namespace

// The checks go from those that need only the capture to those that query the database, and each
// refusal returns before `capture::GuardaEnSerie` is called. `falla` is an optional hook asked
// before each step of the save; an error from it ends the save at that point.
Result<int> GuardaReciboPago(Db &db, platform::MessageSink &sink, const ReciboPagoCaptura &recibo,
                             const cfdi::Sesion &sesion, const cfdi::OpcionesSello &sello,
                             const FallaPago &falla)
{
    // Refused before the save: PostgreSQL would refuse an over-long value or a NUL with its own
    // words, and SQLite would keep what no schema check can pass.
    if (auto m = cfdi::ValidaTextosCapturados(cfdi::textosEncabezado(recibo.encabezado)))
        return Error{ErrorKind::Validation, QStringLiteral("payments.texto"), *m, {}};
    // What the authority would refuse at the stamp must not take a folio first.
    for (qsizetype i = 0; i < recibo.pagos.size(); ++i)
        if (const auto a = revisaFormaYMonedaPago(recibo.pagos.at(i), int(i + 1)))
            return Error{ErrorKind::Validation, QStringLiteral("payments.sat"), a->mensaje, a->campo};
    const EncabezadoPago &e = recibo.encabezado;
    if (const auto a = revisaUsoPago(e))
        return Error{ErrorKind::Validation, QStringLiteral("payments.sat"), a->mensaje, a->campo};
    // Two levels of outcome: an error in the outer result means the check itself could not be
    // made, while a value inside it means the check ran and refused the receipt. The outer one has
    // to be tested first, since `*registro` is only valid without an error. The issuer's regime
    // check below works the same way.
    auto registro = revisaRegistroPago(db, e);
    if (!registro)
        return registro.error();
    if (*registro)
        return Error{ErrorKind::Validation, QStringLiteral("payments.sat"), (*registro)->mensaje,
                     (*registro)->campo};
    auto emisor = capture::revisaRegimenEmisor(db, e.regimen);
    if (!emisor)
        return emisor.error();
    // The refusal names `txtRegimen` itself as the field at fault, where the other checks supply
    // their own field.
    if (*emisor)
        return Error{ErrorKind::Validation, QStringLiteral("payments.sat"), (*emisor)->mensaje,
                     QStringLiteral("txtRegimen")};
    // With no `falla` given, this returns an empty Status, which counts as success, so the save
    // runs through all its steps.
    const auto paso = [&falla](PasoPago p) -> Status { return falla ? falla(p) : Status{}; };
    // Everything the rows carry is computed before the first write.
    auto modelo = modeloPagos20(recibo.pagos);
    if (!modelo)
        return modelo.error();

    // The first callback takes only the hook's answer for the folio step, and the second does the
    // writing. Both capture locals by reference, so they can be used only while this function is
    // running. The one `ahora` passed in dates all the rows that carry a time, so the rows of a
    // save agree.
    return capture::GuardaEnSerie(
        db, sink,
        {{QStringLiteral("PAGOS"), cfdi::kPagos, e.serie, e.sucursal},
         avisoSinSerie(e.serie),
         Error{ErrorKind::Validation,
               QStringLiteral("payments.sello"),
               QStringLiteral("El recibo de pago no pudo sellarse; no se guardó."),
               {}},
         sello},
        [&paso] { return paso(PasoPago::Folio); },
        [&](int folio, const QDateTime &ahora) -> Status {
            // The same pattern repeats below: ask the hook, then write, and return the first error
            // as it is. An error returned here reaches `capture::GuardaEnSerie` as the callback's
            // failure.
            if (auto s = paso(PasoPago::Encabezado); !s)
                return s.error();
            if (auto s = encabezado(db, recibo, sesion, folio, ahora); !s)
                return s.error();
            if (auto s = paso(PasoPago::Concepto); !s)
                return s.error();
            if (auto s = concepto(db, e.serie, folio, sesion, ahora); !s)
                return s.error();
            // The flag decides, not the list: relations left in the capture with the flag off are
            // not written, in line with the 0 in COMP_RELACIONADOS.
            if (recibo.conRelacionados)
                for (const CfdiRelacionado &r : recibo.relacionados) {
                    if (auto s = paso(PasoPago::Relacionados); !s)
                        return s.error();
                    if (auto s = capture::GuardaRelacionado(db, e.serie, folio, r.tipoRelacion,
                                                            r.uuid.trimmed(), ahora);
                        !s)
                        return s.error();
                }
            // Each payment writes its own row, then its documents with their taxes, then its
            // summed taxes. Take two payments with controls 7 and 8, the first with two documents
            // and the second with one: the payments get positions 1 and 2, and the documents get
            // (control 7, 1), (control 7, 2) and (control 8, 1).
            for (qsizetype i = 0; i < recibo.pagos.size(); ++i) {
                const PagoCapturado &p = recibo.pagos.at(i);
                const int partida = int(i + 1);
                if (auto s = paso(PasoPago::Pago); !s)
                    return s.error();
                if (auto s = pago(db, e.serie, folio, partida, p); !s)
                    return s.error();
                for (qsizetype j = 0; j < p.documentos.size(); ++j) {
                    const DocumentoPagado &d = p.documentos.at(j);
                    if (auto s = paso(PasoPago::Documentos); !s)
                        return s.error();
                    if (auto s = documento(db, e.serie, folio, int(j + 1), p.controlRP, d); !s)
                        return s.error();
                    // Declared inside the document loop so that tax numbers start again at 1 for
                    // each document.
                    int k = 0;
                    for (const ImpuestoDocumento &imp : d.impuestos)
                        if (auto s = impuestoDocumento(db, e.serie, folio, p.controlRP, int(j + 1), ++k, imp);
                            !s)
                            return s.error();
                }
                if (auto s = paso(PasoPago::Impuestos); !s)
                    return s.error();
                // The model is read by the capture's index, so `modeloPagos20` has to return one
                // payment for each captured payment, in the same order. A payment without taxes
                // has no `impuestosP` and writes no rows here.
                const auto &propios = modelo->pagos.at(i).impuestosP;
                if (propios)
                    if (auto s = impuestosPago(db, e.serie, folio, partida, *propios); !s)
                        return s.error();
            }
            if (auto s = paso(PasoPago::Totales); !s)
                return s.error();
            // Relies on a successful model having its totals filled in, and writes one row for the
            // receipt after all its payments.
            if (auto s = totales(db, e.serie, folio, *modelo->totales, sesion, ahora); !s)
                return s.error();

            if (auto s = paso(PasoPago::Cadena); !s)
                return s.error();
            // Must stay after the inserts: it reads header, payments, documents and taxes back,
            // and a row added later would be left out of the original string.
            if (auto s = cadena(db, sesion, e.serie, folio); !s)
                return s.error();
            if (auto s = paso(PasoPago::Sello); !s)
                return s.error();
            return {};
        });
}

// Touches only the header's flag, so running it again for the same receipt changes nothing more.
// Success means that the statement ran; a series and folio with no row also ends in success.
Status MarcaReciboGenerado(Db &db, const QString &serie, int folio)
{
    auto r = db.exec(QStringLiteral("UPDATE PAGOS SET GENFACTURA = 'A' WHERE SERIE = ? AND FOLIO = ?"),
                     {serie, folio});
    if (!r)
        return r.error();
    return {};
}

} // namespace payments
