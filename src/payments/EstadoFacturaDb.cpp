/*
 * Works out what an invoice still owes and builds from it the related-document entry of a payment
 * receipt. The state starts from the last stored payment that counts, or from the invoice's total
 * without one, and then takes in the payments of the receipt being captured, in that order.
 * buscaFactura and buscaFacturaUuid read the invoice that documentoDeFactura checks and turns into
 * an entry, while documentoExterno does so from a UUID alone. buscaFacturasPendientes gets the
 * same state for a whole list in bulk, sharing the SQL pieces that decide which payment is the
 * last. The database is only read.
 */
#include "payments/ReciboPago.h"

#include "cfdi/LeeComprobante.h"
#include "platform/db/Db.h"

#include <QHash>

namespace payments {

using platform::Error;
using platform::ErrorKind;
using platform::Result;
using platform::Status;
using platform::db::Db;
using platform::db::Row;

namespace {

// Builds the validation errors of this code; the code "pue" becomes "payments.pue".
Error rechazo(const QString &codigo, const QString &mensaje)
{
    return Error{ErrorKind::Validation, QStringLiteral("payments.") + codigo, mensaje, {}};
}

// Queries that use these columns must name HONORARIOS H and DATOSELECTRONICA E. facturaDeFila
// reads them back by name, so a column dropped here leaves it without a value.
const QString kColumnasFactura = QStringLiteral(
    "H.SERIE, H.FOLIO, H.FECHA, H.MONEDA, H.TIPOCAMBIO, H.METODOPAGO, H.TOTAL, H.RFC, H.CANCELADA, E.UUID, "
    "H.TIPODECOMPROBANTE");

// The catalog codes of a row's currency and payment method (the columns MONEDA and METODOPAGO,
// with a suffix).
Status monedaYMetodo(ClavesCatalogo &claves, const Row &f, const QString &sufijo, QString &moneda,
                     QString &metodo)
{
    // The suffix selects the column set: empty reads MONEDA and METODOPAGO, "DR" reads MONEDADR
    // and METODOPAGODR.
    auto m = claves.clave(CatalogoPago::Moneda, f.text(QStringLiteral("MONEDA") + sufijo));
    auto p = claves.clave(CatalogoPago::MetodoPago, f.text(QStringLiteral("METODOPAGO") + sufijo));
    if (!m || !p)
        return !m ? m.error() : p.error();
    // Assigned only once both lookups have succeeded, so on an error the caller's two values are
    // untouched.
    moneda = *m;
    metodo = *p;
    return {};
}

// The invoice of a header row joined with its stamp; its currency and payment method as catalog
// codes, whatever form the row keeps them in.
Result<FacturaPorPagar> facturaDeFila(ClavesCatalogo &claves, const Row &f)
{
    // Fills everything but the list of taxes, which the caller adds from its own query.
    FacturaPorPagar x;
    x.serie = f.text(QStringLiteral("SERIE")).trimmed();
    x.folio = int(f.integer(QStringLiteral("FOLIO")));
    if (auto s = monedaYMetodo(claves, f, QString(), x.moneda, x.metodoPago); !s)
        return s.error();
    auto tc = Decimal::fromVariant(f.value(QStringLiteral("TIPOCAMBIO")));
    auto total = Decimal::fromVariant(f.value(QStringLiteral("TOTAL")));
    // An amount that cannot be converted fails the whole invoice; it is not taken as zero, which
    // would pass for a settled one.
    if (!tc || !total)
        return !tc ? tc.error() : total.error();
    x.tipoCambio = *tc;
    x.impuestos.total = *total;
    x.rfc = f.text(QStringLiteral("RFC")).trimmed();
    x.cancelada = f.integer(QStringLiteral("CANCELADA")) != 0;
    x.uuid = f.text(QStringLiteral("UUID")).trimmed();
    x.tipoComprobante = f.text(QStringLiteral("TIPODECOMPROBANTE")).trimmed();
    return x;
}

// The invoice's taxes by class, tax, factor and rate, at their full base: the columns of a row
// of the grouped query below.
const QString kColumnasImpuestos =
    QStringLiteral("I.RETENCIONOTRASLADO, I.IMPUESTO, I.TIPOFACTOR, I.TASAOCUOTA");

Result<ImpuestoDocumento> impuestoDeFila(const Row &r)
{
    auto base = Decimal::fromVariant(r.value(QStringLiteral("BASE")));
    auto tasa = Decimal::fromVariant(r.value(QStringLiteral("TASAOCUOTA")));
    if (!base || !tasa)
        return !base ? base.error() : tasa.error();
    ImpuestoDocumento i;
    // Whatever is not exactly "Traslado" counts as a withholding.
    i.retencion = r.text(QStringLiteral("RETENCIONOTRASLADO")).trimmed() != QLatin1String("Traslado");
    i.impuesto = r.text(QStringLiteral("IMPUESTO")).trimmed();
    i.tipoFactor = r.text(QStringLiteral("TIPOFACTOR")).trimmed();
    i.base = *base;
    // An exempt tax keeps its base but gets neither rate nor amount. For the others the amount
    // comes from the summed base: 1000 at 0.16 gives 160.
    if (i.tipoFactor != QLatin1String("Exento")) {
        i.tasaOCuota = *tasa;
        i.importe = base->multiply(*tasa);
    }
    return i;
}

Result<std::optional<FacturaPorPagar>> lee(Db &db, const QString &serie, int folio)
{
    // The LEFT JOIN keeps an invoice that has no stamp, so documentoDeFactura can answer that it
    // is not stamped instead of not finding it.
    auto h =
        db.query(db.limit(QStringLiteral("SELECT ") + kColumnasFactura +
                              QStringLiteral(" FROM HONORARIOS H LEFT JOIN DATOSELECTRONICA E ON E.SERIE "
                                             "= H.SERIE AND E.FOLIO = H.FOLIO WHERE H.SERIE = ? AND "
                                             "H.FOLIO = ?"),
                          1),
                 {serie, folio});
    if (!h)
        return h.error();
    if (h->isEmpty())
        return std::optional<FacturaPorPagar>();
    ClavesCatalogo claves(db);
    auto x = facturaDeFila(claves, h->first());
    if (!x)
        return x.error();
    // Lines that share class, tax, factor and rate become one: bases of 100 and 50 at 0.16 give a
    // single tax with base 150 and amount 24. The ORDER BY keeps their order the same between
    // readings.
    auto imp = db.query(QStringLiteral("SELECT ") + kColumnasImpuestos +
                            QStringLiteral(", SUM(I.BASE) AS BASE FROM IMPUESTOS I WHERE I.SERIE = ? AND "
                                           "I.FOLIO = ? GROUP BY ") +
                            kColumnasImpuestos + QStringLiteral(" ORDER BY ") + kColumnasImpuestos,
                        {serie, folio});
    if (!imp)
        return imp.error();
    for (const Row &r : *imp) {
        auto i = impuestoDeFila(r);
        if (!i)
            return i.error();
        x->impuestos.impuestos << *i;
    }
    return std::optional<FacturaPorPagar>(*x);
}

} // namespace

// An invoice that does not exist is an empty optional, not an error.
Result<std::optional<FacturaPorPagar>> buscaFactura(Db &db, const QString &serie, int folio)
{
    return lee(db, serie.trimmed(), folio);
}

// An empty optional means that the series is not in CLAFIEL, which uuidSinPagos tells apart from a
// series with another document type.
Result<std::optional<QString>> tipoDocumentoSerie(Db &db, const QString &serie)
{
    auto r = db.query(db.limit(QStringLiteral("SELECT TIPO_DOCUMENTO FROM CLAFIEL WHERE SERIE = ?"), 1),
                      {serie.trimmed()});
    if (!r)
        return r.error();
    if (r->isEmpty())
        return std::optional<QString>();
    return std::optional<QString>(r->first().text(QStringLiteral("TIPO_DOCUMENTO")).trimmed());
}

// True when the UUID belongs to a document of the system that takes no payments. The series
// decides by its type, and PAGOS is asked only when the series is gone. An unknown UUID gives
// false, so documents from outside are let through.
Result<bool> uuidSinPagos(Db &db, const QString &uuid)
{
    auto r = db.query(db.limit(QStringLiteral("SELECT SERIE, FOLIO FROM DATOSELECTRONICA WHERE ") +
                                   db.ciEquals(QStringLiteral("UUID"), QStringLiteral("?")),
                               1),
                      {uuid.trimmed()});
    if (!r)
        return r.error();
    if (r->isEmpty())
        return false; // a document from outside the system
    const QString serie = r->first().text(QStringLiteral("SERIE"));
    auto tipo = tipoDocumentoSerie(db, serie);
    if (!tipo)
        return tipo.error();
    if (*tipo)
        return *tipo != cfdi::kArrendamientos;
    // Its series deleted since: a payment receipt of the system is still one.
    auto pago = db.query(db.limit(QStringLiteral("SELECT FOLIO FROM PAGOS WHERE SERIE = ? AND FOLIO = ?"), 1),
                         {serie, r->first().value(QStringLiteral("FOLIO"))});
    if (!pago)
        return pago.error();
    return !pago->isEmpty();
}

Result<std::optional<FacturaPorPagar>> buscaFacturaUuid(Db &db, const QString &uuid)
{
    // The JOIN with HONORARIOS leaves out stamps of other documents, such as payment receipts.
    // Only the key is taken here; lee reads the invoice, so both searches return the same data.
    auto r = db.query(
        db.limit(QStringLiteral("SELECT E.SERIE, E.FOLIO FROM DATOSELECTRONICA E JOIN HONORARIOS H ON "
                                "H.SERIE = E.SERIE AND H.FOLIO = E.FOLIO WHERE ") +
                     db.ciEquals(QStringLiteral("E.UUID"), QStringLiteral("?")),
                 1),
        {uuid.trimmed()});
    if (!r)
        return r.error();
    if (r->isEmpty())
        return std::optional<FacturaPorPagar>();
    return lee(db, r->first().text(QStringLiteral("SERIE")),
               int(r->first().integer(QStringLiteral("FOLIO"))));
}

namespace {

// The one rule for an invoice's last stored payment: the related-document row of a saved receipt
// that is neither cancelled (flag or the authority's acceptance code) nor replaced by a receipt
// still standing (relation 04), the highest partiality first, then the latest receipt.
// A lease receipt of the system is looked for by its series and folio too, which the index on
// them answers; a document from outside by its UUID alone.
struct Clave {
    // The invoice paid, as PAGOS_DETDR names it in SERIEF and FOLIOF, not the receipt that pays
    // it.
    QString serie;
    int folio = 0;
};

// The payment rows that count: of a saved receipt (P, its stamp S) neither cancelled nor replaced.
QString pagoVigente(Db &db)
{
    // Needs the aliases P and S of kPagosDocumento. COALESCE lets a receipt without a stamp row
    // count, since a comparison with NULL would drop it. A receipt replaced by one whose cancelled
    // flag is set counts again, because that replacement is not found. The text has no
    // placeholders, so it can be inserted without shifting the parameters.
    return QStringLiteral(
               "COALESCE(P.CANCELADA, 0) = 0 AND COALESCE(S.CODIGOCANCELACION, '') NOT IN ('201', '202') "
               "AND NOT EXISTS (SELECT 1 FROM COMP_RELACIONADOS C JOIN PAGOS Q ON Q.SERIE = C.SERIE AND "
               "Q.FOLIO = C.FOLIO WHERE C.TIPORELACION = '04' AND COALESCE(Q.CANCELADA, 0) = 0 AND S.UUID "
               "<> '' AND ") +
           db.ciEquals(QStringLiteral("C.UUID"), QStringLiteral("S.UUID")) + QLatin1Char(')');
}

// The inner JOIN ignores details whose receipt is not in PAGOS; the LEFT JOIN keeps receipts that
// have no stamp row.
const QString kPagosDocumento =
    QStringLiteral("PAGOS_DETDR D JOIN PAGOS P ON P.SERIE = D.SERIE AND P.FOLIO = D.FOLIO LEFT JOIN "
                   "DATOSELECTRONICA S ON S.SERIE = P.SERIE AND S.FOLIO = P.FOLIO");
// Used by the search for one invoice and by the ranking of the list. Changing it in one place only
// would make the two disagree on the balance. PARTIDA settles ties within the same receipt.
const QString kOrdenUltimoPago =
    QStringLiteral("D.NUMPARCIALIDAD DESC, P.FECHA DESC, P.FOLIO DESC, D.PARTIDA DESC");

Result<std::optional<Row>> ultimoPagoGuardado(Db &db, const QString &uuid, const std::optional<Clave> &clave)
{
    QVariantList params;
    QString donde;
    // With a key the row must match series, folio and UUID; without one, the UUID alone.
    if (clave) {
        donde = QStringLiteral("D.SERIEF = ? AND D.FOLIOF = ? AND ");
        params << clave->serie << clave->folio;
    }
    // Goes in after the key, because its placeholder comes after those of SERIEF and FOLIOF in the
    // statement.
    params << uuid.trimmed();
    auto r = db.query(
        db.limit(
            QStringLiteral("SELECT D.NUMPARCIALIDAD, D.IMPSALDOINSOLUTO, D.IMPPAGADO, D.SERIEF, D.FOLIOF, "
                           "D.MONEDADR, D.TIPOCAMBIODR, D.METODOPAGODR FROM ") +
                kPagosDocumento + QStringLiteral(" WHERE ") + donde +
                db.ciEquals(QStringLiteral("D.IDDOCUMENTO"), QStringLiteral("?")) + QStringLiteral(" AND ") +
                pagoVigente(db) + QStringLiteral(" ORDER BY ") + kOrdenUltimoPago,
            1),
        params);
    if (!r)
        return r.error();
    if (r->isEmpty())
        return std::optional<Row>();
    return std::optional<Row>(r->first());
}

// The stored state of a row that carries the last payment's NUMPARCIALIDAD and IMPSALDOINSOLUTO;
// without one, partiality 1 and the total.
Result<EstadoFactura> estadoGuardado(const std::optional<Row> &ultimo, const Decimal &total)
{
    // For a total of 1000 whose last stored payment was partiality 2 with 400 left, the result is
    // partiality 3 and a previous balance of 400.
    EstadoFactura e;
    e.saldoAnterior = total;
    if (ultimo) {
        auto saldo = Decimal::fromVariant(ultimo->value(QStringLiteral("IMPSALDOINSOLUTO")));
        // A stored balance that cannot be converted is an error: falling back on the total would
        // offer again what was already paid.
        if (!saldo)
            return saldo.error();
        e.parcialidad = int(ultimo->integer(QStringLiteral("NUMPARCIALIDAD"))) + 1;
        e.saldoAnterior = *saldo;
    }
    return e;
}

// Then the payments of the receipt being captured, in their order.
void sumaCaptura(EstadoFactura &e, const QString &uuid, const QList<PagoCapturado> &captura)
{
    // Each match replaces the balance, so the last one in the list decides and the order of the
    // capture matters. The partiality can only grow. From partiality 3 and 400, a captured
    // document with partiality 3 that leaves 150 gives partiality 4 and 150.
    for (const PagoCapturado &p : captura)
        for (const DocumentoPagado &d : p.documentos)
            if (d.idDocumento.compare(uuid.trimmed(), Qt::CaseInsensitive) == 0) {
                e.parcialidad = std::max(e.parcialidad, d.numParcialidad + 1);
                e.saldoAnterior = d.impSaldoInsoluto;
            }
}

Result<EstadoFactura> estadoDesde(Db &db, const QString &uuid, const std::optional<Clave> &clave,
                                  const Decimal &total, const QList<PagoCapturado> &captura)
{
    // The stored payment must come first, since the captured ones continue from it. An error in
    // either step returns before the capture is added.
    auto ultimo = ultimoPagoGuardado(db, uuid, clave);
    if (!ultimo)
        return ultimo.error();
    auto e = estadoGuardado(*ultimo, total);
    if (e)
        sumaCaptura(*e, uuid, captura);
    return e;
}

// Copies the captured payments except those with this controlRP, keeping their order, on which
// sumaCaptura depends.
QList<PagoCapturado> otrosPagos(const QList<PagoCapturado> &captura, int controlRP)
{
    QList<PagoCapturado> otros;
    for (const PagoCapturado &p : captura)
        if (p.controlRP != controlRP)
            otros << p;
    return otros;
}

// A document may appear once in each payment, but may be repeated in other payments of the same
// receipt; that is why only those with this controlRP are searched. UUIDs are compared without
// regard to case, as in sumaCaptura.
bool yaEnElPago(const QList<PagoCapturado> &captura, int controlRP, const QString &uuid)
{
    for (const PagoCapturado &p : captura)
        if (p.controlRP == controlRP)
            for (const DocumentoPagado &d : p.documentos)
                if (d.idDocumento.compare(uuid.trimmed(), Qt::CaseInsensitive) == 0)
                    return true;
    return false;
}

} // namespace

// Counts every captured payment it is given; a caller that wants one left out must filter the list
// first, as documentoDeFactura does.
Result<EstadoFactura> estadoFactura(Db &db, const FacturaPorPagar &factura,
                                    const QList<PagoCapturado> &captura)
{
    return estadoDesde(db, factura.uuid, Clave{factura.serie, factura.folio}, factura.impuestos.total,
                       captura);
}

// The checks run in order and the first that fails gives the message. Those that need only the
// invoice and the capture go before the balance, which has to query the stored payments.
Result<DocumentoPagado> documentoDeFactura(Db &db, const FacturaPorPagar &factura,
                                           const QList<PagoCapturado> &captura, int controlRP,
                                           const std::optional<Decimal> &pagado, const QString &equivalencia)
{
    // Series and folio together, for the messages: series A and folio 15 read as A15.
    const QString nombre = QStringLiteral("%1%2").arg(factura.serie).arg(factura.folio);
    // The voucher's kind by its code or its name ("I - Ingreso", "Ingreso"); a receipt kept without
    // one is not judged here.
    const QString tipo = factura.tipoComprobante.section(QLatin1Char('-'), 0, 0).trimmed();
    if (!tipo.isEmpty() && !QStringList{QStringLiteral("I"), QStringLiteral("E"), QStringLiteral("Ingreso"),
                                        QStringLiteral("Egreso")}
                                .contains(tipo, Qt::CaseInsensitive))
        return rechazo(QStringLiteral("tipodocumento"), kDocumentoSinPagos);
    if (factura.cancelada)
        return rechazo(QStringLiteral("cancelada"),
                       QStringLiteral("El documento %1 está cancelado: no puede agregarse").arg(nombre));
    if (factura.uuid.isEmpty())
        return rechazo(QStringLiteral("timbre"), QStringLiteral("Ese documento no está timbrado"));
    // A receipt without a method cannot be told from one paid at once: neither takes a payment.
    if (factura.metodoPago.trimmed().isEmpty())
        return rechazo(QStringLiteral("pue"),
                       QStringLiteral("El Documento no cuenta con un Metodo de Pago, por "
                                      "lo que no se le puede aplicar un Pago."));
    // The description is compared as well as the code, because ClavesCatalogo returns the stored
    // text when the catalog has no match for it.
    if (factura.metodoPago == QLatin1String("PUE") ||
        factura.metodoPago == QStringLiteral("Pago en una sola exhibición"))
        return rechazo(QStringLiteral("pue"),
                       QStringLiteral("El Documento tiene un Metodo de Pago: ") + factura.metodoPago +
                           QStringLiteral(", por lo que no se le puede aplicar un Pago."));
    if (yaEnElPago(captura, controlRP, factura.uuid))
        return rechazo(QStringLiteral("duplicado"), QStringLiteral("Ese documento ya está registrado."));
    auto estado = estadoFactura(db, factura, otrosPagos(captura, controlRP));
    if (!estado)
        return estado.error();
    // Checked before the amount, so a settled invoice gets its own message and not the one about
    // an invalid amount.
    if (estado->saldoAnterior.sign() <= 0)
        return rechazo(QStringLiteral("saldado"),
                       QStringLiteral("El documento %1 ya no tiene saldo").arg(nombre));
    // Without a given amount the document pays its whole balance. With 400 left, 400 is accepted,
    // while 0 and 400.01 are refused.
    const Decimal monto = pagado.value_or(estado->saldoAnterior);
    if (monto.sign() <= 0 || monto > estado->saldoAnterior)
        return rechazo(
            QStringLiteral("importe"),
            QStringLiteral("El importe pagado del documento %1 debe ser mayor que cero y no mayor que "
                           "su saldo de %2")
                .arg(nombre, estado->saldoAnterior.toFixed(2)));
    DocumentoPagado d;
    d.idDocumento = factura.uuid;
    d.serieF = factura.serie;
    d.folioF = factura.folio;
    d.monedaDR = factura.moneda;
    d.tipoCambioDR = factura.tipoCambio;
    d.metodoPagoDR = factura.metodoPago;
    d.numParcialidad = estado->parcialidad;
    d.impSaldoAnt = estado->saldoAnterior;
    d.impPagado = monto;
    // Cannot fall below zero, since the amount was limited to the balance above: 400 less 150
    // leaves 250. This is the figure the next payment of the invoice starts from.
    d.impSaldoInsoluto = estado->saldoAnterior - monto;
    d.equivalenciaDR = equivalencia;
    // "01" goes with an invoice without tax rows and "02" with one that has them. The same
    // condition decides below whether taxes are attached, so the code and the list agree.
    d.objetoImpDR = factura.impuestos.impuestos.isEmpty() ? QStringLiteral("01") : QStringLiteral("02");
    if (!factura.impuestos.impuestos.isEmpty()) {
        // The invoice's taxes are at their full base; the document carries what prorrateaImpuestos
        // returns for the amount paid. An error there refuses the whole document.
        auto impuestos = prorrateaImpuestos(factura.impuestos, monto);
        if (!impuestos)
            return impuestos.error();
        d.impuestos = *impuestos;
    }
    return d;
}

// Builds the entry from the UUID and what earlier receipts stored about it, as there is no invoice
// to read. The empty value, the form of the UUID and the repetition are checked before the first
// query.
Result<DocumentoPagado> documentoExterno(Db &db, const QString &uuid, const QList<PagoCapturado> &captura,
                                         int controlRP)
{
    const QString id = uuid.trimmed();
    if (id.isEmpty())
        return rechazo(QStringLiteral("sinuuid"),
                       QStringLiteral("Ingrese el Folio Fiscal de un Documento Relacionado."));
    if (!esFolioFiscal(id))
        return rechazo(QStringLiteral("formauuid"),
                       QStringLiteral("El Folio Fiscal %1 no tiene la forma de un UUID "
                                      "(8-4-4-4-12 dígitos hexadecimales)")
                           .arg(id));
    if (yaEnElPago(captura, controlRP, id))
        return rechazo(QStringLiteral("duplicado"), QStringLiteral("Ese documento ya está registrado."));
    DocumentoPagado d;
    d.idDocumento = id;
    d.estaEnElSistema = false;
    // No taxes are read for a document from outside, so it goes without them and with the matching
    // code.
    d.objetoImpDR = QStringLiteral("01");
    auto ultimo = ultimoPagoGuardado(db, id, std::nullopt);
    if (!ultimo)
        return ultimo.error();
    // Series, folio, currency, method and exchange rate are taken from the last payment stored for
    // this UUID. Without one they keep their defaults. The amounts are not taken here but from
    // estadoDesde below.
    if (*ultimo) {
        const Row &r = **ultimo;
        d.serieF = r.text(QStringLiteral("SERIEF")).trimmed();
        d.folioF = int(r.integer(QStringLiteral("FOLIOF")));
        ClavesCatalogo claves(db);
        if (auto s = monedaYMetodo(claves, r, QStringLiteral("DR"), d.monedaDR, d.metodoPagoDR); !s)
            return s.error();
        auto tc = Decimal::fromVariant(r.value(QStringLiteral("TIPOCAMBIODR")));
        if (!tc)
            return tc.error();
        d.tipoCambioDR = *tc;
    }
    // Without a stored total the balance starts from the last payment, or from nothing.
    auto estado = estadoDesde(db, id, std::nullopt, Decimal(), otrosPagos(captura, controlRP));
    if (!estado)
        return estado.error();
    // Proposes to pay everything that is left: if the last payment left 300, it pays 300 and
    // leaves zero. With no earlier payment it is partiality 1 with zero amounts. A zero balance is
    // therefore not refused here, unlike in documentoDeFactura.
    d.numParcialidad = estado->parcialidad;
    d.impSaldoAnt = estado->saldoAnterior;
    d.impPagado = estado->saldoAnterior;
    d.impSaldoInsoluto = Decimal();
    return d;
}

Result<QList<FacturaPendiente>> buscaFacturasPendientes(Db &db, const FiltroPendientes &filtro,
                                                        const QList<PagoCapturado> &captura)
{
    // The invoices listed (H, with its stamp E), the same in each of the two statements below.
    QString donde = QStringLiteral(
        "COALESCE(H.CANCELADA, 0) = 0 AND H.METODOPAGO IN ('PPD', 'Pago en parcialidades o diferido', "
        "'PPD - Pago en parcialidades o diferido') AND E.UUID IS NOT NULL AND E.UUID <> '' AND H.RFC = ?");
    // The values must follow the order of the placeholders in the condition: each part added to it
    // below appends its own at the same time.
    QVariantList filtros{filtro.rfc.trimmed()};
    if (esRfcGenerico(filtro.rfc)) {
        // The generic RFCs stand for many customers: their name tells them apart.
        donde += QStringLiteral(" AND H.NOMBRE = ?");
        filtros << filtro.nombre.trimmed();
    }
    // The dates filter only when both are given; one alone is ignored.
    if (filtro.desde && filtro.hasta) {
        donde += QStringLiteral(" AND H.FECHA >= ? AND H.FECHA < ?");
        // The upper limit is the start of the following day, excluded: up to March 31 means before
        // April 1 at 00:00, so invoices from any hour of the last day are listed.
        filtros << QDateTime(*filtro.desde, QTime(0, 0)) << QDateTime(filtro.hasta->addDays(1), QTime(0, 0));
    }
    // Each invoice with its last payment by the rule of ultimoPagoGuardado, in one statement: the
    // payments of the listed invoices ranked per invoice, the first of each joined to it.
    const QString documento = db.ciFold(QStringLiteral("D.IDDOCUMENTO"));
    // The condition appears twice, inside U and in the outer query, hence the filters doubled at
    // the end. Payments that do not count are removed before the ranking, so a cancelled one
    // cannot take first place. ORDEN = 1 belongs to the LEFT JOIN and not to the WHERE, where it
    // would drop invoices without payments. The UUID is part of the partition and of the join, so
    // a payment with the same series and folio but another UUID is not taken for this invoice's.
    auto filas = db.query(
        QStringLiteral("WITH U AS (SELECT D.SERIEF, D.FOLIOF, ") + documento +
            QStringLiteral(" AS DOCUMENTO, D.NUMPARCIALIDAD, D.IMPSALDOINSOLUTO, ROW_NUMBER() OVER "
                           "(PARTITION BY D.SERIEF, D.FOLIOF, ") +
            documento + QStringLiteral(" ORDER BY ") + kOrdenUltimoPago + QStringLiteral(") AS ORDEN FROM ") +
            kPagosDocumento +
            QStringLiteral(" JOIN HONORARIOS H ON TRIM(H.SERIE) = D.SERIEF AND H.FOLIO = D.FOLIOF JOIN "
                           "DATOSELECTRONICA E ON E.SERIE = H.SERIE AND E.FOLIO = H.FOLIO WHERE ") +
            donde + QStringLiteral(" AND ") + pagoVigente(db) + QStringLiteral(") SELECT ") +
            kColumnasFactura + QStringLiteral(", U.ORDEN, U.NUMPARCIALIDAD, U.IMPSALDOINSOLUTO") +
            QStringLiteral(" FROM HONORARIOS H JOIN DATOSELECTRONICA E ON E.SERIE = H.SERIE AND E.FOLIO = "
                           "H.FOLIO LEFT JOIN U ON U.SERIEF = TRIM(H.SERIE) AND U.FOLIOF = H.FOLIO AND "
                           "U.DOCUMENTO = ") +
            db.ciFold(QStringLiteral("TRIM(E.UUID)")) + QStringLiteral(" AND U.ORDEN = 1 WHERE ") + donde +
            QStringLiteral(" ORDER BY H.FECHA, H.SERIE, H.FOLIO"),
        filtros + filtros);
    if (!filas)
        return filas.error();
    // Their taxes, in a second statement for the whole list.
    auto impuestos =
        db.query(QStringLiteral("SELECT I.SERIE, I.FOLIO, ") + kColumnasImpuestos +
                     QStringLiteral(", SUM(I.BASE) AS BASE FROM IMPUESTOS I JOIN HONORARIOS H ON "
                                    "I.SERIE = TRIM(H.SERIE) AND I.FOLIO = H.FOLIO JOIN "
                                    "DATOSELECTRONICA E ON E.SERIE = H.SERIE AND E.FOLIO = "
                                    "H.FOLIO WHERE ") +
                     donde + QStringLiteral(" GROUP BY I.SERIE, I.FOLIO, ") + kColumnasImpuestos +
                     QStringLiteral(" ORDER BY I.SERIE, I.FOLIO, ") + kColumnasImpuestos,
                 filtros);
    if (!impuestos)
        return impuestos.error();
    // The key is the trimmed series and the folio. The query joins on TRIM(H.SERIE) and
    // facturaDeFila trims too, so an invoice finds its taxes even if its series is stored with
    // spaces.
    QHash<QPair<QString, int>, QList<ImpuestoDocumento>> porFactura;
    for (const Row &r : *impuestos) {
        auto i = impuestoDeFila(r);
        if (!i)
            return i.error();
        porFactura[{r.text(QStringLiteral("SERIE")), int(r.integer(QStringLiteral("FOLIO")))}] << *i;
    }

    // One object for the whole list: a currency or method repeated in many invoices is searched in
    // the catalog once.
    ClavesCatalogo claves(db);
    QList<FacturaPendiente> out;
    for (const Row &f : *filas) {
        auto factura = facturaDeFila(claves, f);
        if (!factura)
            return factura.error();
        // An invoice without tax rows gets an empty list.
        factura->impuestos.impuestos = porFactura.value({factura->serie, factura->folio});
        // ORDEN is null when the LEFT JOIN found no payment. Otherwise the invoice's row also
        // carries the payment's columns, so it can be passed to estadoGuardado as the last
        // payment.
        const bool conPago = !f.isNull(QStringLiteral("ORDEN"));
        auto estado =
            estadoGuardado(conPago ? std::optional<Row>(f) : std::nullopt, factura->impuestos.total);
        if (!estado)
            return estado.error();
        // All captured payments are counted, so an invoice settled in the receipt being captured
        // shows a zero balance and leaves the default list before anything is saved.
        sumaCaptura(*estado, factura->uuid, captura);
        const Decimal &saldo = estado->saldoAnterior;
        // The range applies only with both limits, which are included, and it replaces the test
        // for a pending balance: from 0 to 100 also lists settled invoices. With one limit or
        // none, those with a balance above zero are listed.
        const bool listada = filtro.saldoMinimo && filtro.saldoMaximo
                                 ? *filtro.saldoMinimo <= saldo && saldo <= *filtro.saldoMaximo
                                 : saldo.sign() > 0;
        if (listada)
            out << FacturaPendiente{*factura, f.dateTime(QStringLiteral("FECHA")), *estado};
    }
    return out;
}

} // namespace payments
