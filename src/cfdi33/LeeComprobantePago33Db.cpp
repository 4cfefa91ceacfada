/*
 * Rebuilds a stored 3.3 payment receipt: the body from PAGOS and, when its complement is
 * "CRPagos", the payment with the documents it pays. The body takes its codes, currency and
 * amounts first and then the parts shared with lease receipts; pagos adds the complement at the
 * end. Within it the payment is read before its documents, since each document's currency is
 * compared with the payment's. An Arrastre goes from one document row to the next, so the order of
 * the rows is part of the result. The complement's amounts become text here, in the mask of their
 * currency.
 */
#include "cfdi33/Comprobante33.h"

#include "cfdi/LecturaComun.h"
#include "cfdi/LeeComprobante.h"
#include "cfdi33/Catalogo33.h"
#include "platform/db/ReadTransaction.h"
#include "platform/text/Base64.h"

namespace cfdi::catalogo33 {

namespace {

// NULL and unreadable numbers read as 0, as the receipts were stamped.
Decimal numero(const Row &r, const QString &columna)
{
    if (r.isNull(columna))
        return Decimal();
    auto v = Decimal::fromVariant(r.value(columna));
    return v ? *v : Decimal();
}

// A currency of a payment or paid document: nothing without a catalog row.
Result<std::optional<Moneda>> monedaPago(Db &db, const QString &descripcion)
{
    // An empty result means that the catalog has no such row; a row with a NULL code still comes
    // back as MXN.
    return catalogo33::moneda(db, descripcion.trimmed(), kMascaraPago);
}

// An empty code passes this test as well, so a payment whose currency has no catalog row still
// gets its exchange rate.
bool monedaConCambio(const QString &m)
{
    return m != QLatin1String("MXN") && m != QLatin1String("XXX");
}

// The payment of RECEPCION_PAGOS's row into `x`, its amount in its currency's mask.
platform::Status pago(Db &db, const Row &r, Pago10 &x)
{
    if (!r.isNull(QStringLiteral("FECHAPAGO")))
        x.fechaPago = r.dateTime(QStringLiteral("FECHAPAGO")).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    if (!r.isNull(QStringLiteral("FORMADEPAGOP"))) {
        auto f = porDescripcion(db, QStringLiteral("CAT_FORMAPAGO"), QStringLiteral("C_FORMAPAGO"),
                                r.text(QStringLiteral("FORMADEPAGOP")));
        if (!f)
            return f.error();
        x.formaDePagoP = f->codigoO(QStringLiteral("99"));
    }
    auto m = monedaPago(db, r.text(QStringLiteral("MONEDAP")));
    if (!m)
        return m.error();
    // Stays empty when the currency has no catalog row, and the amount is then formatted with an
    // empty mask.
    QString mascara;
    if (*m) {
        x.monedaP = (*m)->codigo;
        mascara = (*m)->mascara;
    }
    // Needs monedaP set just before. A rate of 20.5 for USD is written as 20.500000; MXN and XXX
    // get none.
    if (monedaConCambio(x.monedaP))
        x.tipoCambioP = numero(r, QStringLiteral("TIPOCAMBIOP")).format(QStringLiteral("#0.000000"));
    x.monto = numero(r, QStringLiteral("MONTO")).format(mascara);
    x.numOperacion = siHay(r.text(QStringLiteral("NUMOPERACION")));
    x.rfcEmisorCtaOrd = siHay(r.text(QStringLiteral("RFCEMISORCTAORD")));
    x.nomBancoOrdExt = siHay(r.text(QStringLiteral("NOMBANEXTORD")));
    x.ctaOrdenante = siHay(r.text(QStringLiteral("CTAORDENANTE")));
    x.rfcEmisorCtaBen = siHay(r.text(QStringLiteral("RFCEMISORCTABEN")));
    x.ctaBeneficiario = siHay(r.text(QStringLiteral("CTABENEFICIARIO")));
    const QString cadena = r.text(QStringLiteral("TIPOCADPAGO")).trimmed();
    if (!cadena.isEmpty()) {
        auto t =
            porDescripcion(db, QStringLiteral("CAT_TIPOCADENAPAGO"), QStringLiteral("C_TIPOCADENA"), cadena);
        if (!t)
            return t.error();
        // A row in the catalog gives its code; a text without one is written as it was stored.
        x.tipoCadPago = siHay(t->hay ? t->codigoO(QString()).trimmed() : cadena);
    }
    const QString cert = r.text(QStringLiteral("CERTPAGO")).trimmed();
    // Only the certificate is encoded here; chain and seal are taken as stored, apart from outer
    // blanks. An empty certificate skips the encoding and stays unset.
    x.certPago = siHay(cert.isEmpty() ? QString() : platform::text::TextoABase64(cert));
    x.cadPago = siHay(r.text(QStringLiteral("CADPAGO")).trimmed());
    x.selloPago = siHay(r.text(QStringLiteral("SELLOPAGO")).trimmed());
    return {};
}

// Folio, currency and payment method carry over from the row before when a row lacks them,
// as the receipts were stamped.
struct Arrastre {
    // Written as the folio until a row brings its own; currency and method start empty.
    QString folio = QStringLiteral("0");
    Moneda moneda;
    QString metodo;
};

// Updates the carried values first and fills the document from them afterwards. After a row with
// folio 15, MXN and PPD, a row with these three columns NULL is again written with 15, MXN and
// PPD. `a` therefore has to be the same object for all rows of a receipt.
Result<DoctoRelacionado10> docto(Db &db, const Row &d, const QString &monedaP, Arrastre &a)
{
    DoctoRelacionado10 e;
    e.idDocumento = limpio(d.text(QStringLiteral("IDDOCUMENTO")));
    if (!d.text(QStringLiteral("SERIEF")).isEmpty())
        e.serie = d.text(QStringLiteral("SERIEF")).trimmed();
    if (!d.isNull(QStringLiteral("FOLIOF")))
        a.folio = QString::number(d.integer(QStringLiteral("FOLIOF")));
    if (!d.isNull(QStringLiteral("MONEDADR"))) {
        auto m = monedaPago(db, d.text(QStringLiteral("MONEDADR")));
        if (!m)
            return m.error();
        // A description without a catalog row also keeps the currency of the row before, together
        // with its mask.
        if (*m)
            a.moneda = **m;
    }
    if (!d.isNull(QStringLiteral("METODOPAGODR"))) {
        auto mp = porDescripcion(db, QStringLiteral("CAT_METODOPAGO"), QStringLiteral("C_METODOPAGO"),
                                 d.text(QStringLiteral("METODOPAGODR")));
        if (!mp)
            return mp.error();
        if (mp->hay)
            a.metodo = mp->codigoO(QStringLiteral("PPD"));
    }
    e.folio = a.folio;
    e.monedaDR = a.moneda.codigo;
    const Decimal cambio = numero(d, QStringLiteral("TIPOCAMBIODR"));
    // The rate is written only when the document's currency differs from the payment's and the
    // rate is above zero; a NULL rate reads as 0 and is left out.
    if (a.moneda.codigo != monedaP && cambio.sign() > 0)
        e.tipoCambioDR = cambio.format(QStringLiteral("#0.000000"));
    e.metodoDePagoDR = a.metodo;
    if (a.metodo == QLatin1String("PPD") || a.metodo == QLatin1String("PIP"))
        e.numParcialidad = QString::number(d.integer(QStringLiteral("NUMPARCIALIDAD")));
    const Decimal anterior = numero(d, QStringLiteral("IMPSALDOANT"));
    const Decimal pagado = numero(d, QStringLiteral("IMPPAGADO"));
    const Decimal insoluto = numero(d, QStringLiteral("IMPSALDOINSOLUTO"));
    if (anterior.sign() > 0)
        e.impSaldoAnt = anterior.format(a.moneda.mascara);
    if (pagado.sign() > 0)
        e.impPagado = pagado.format(a.moneda.mascara);
    // Unlike the two amounts above, a zero is written here. A document with 100 owed and 100 paid
    // shows a remaining balance of zero, and a NULL balance reads as zero too.
    if (insoluto.sign() >= 0)
        e.impSaldoInsoluto = insoluto.format(a.moneda.mascara);
    return e;
}

// Always gives a complement unless a query fails, even when the receipt has no payment or document
// rows.
Result<Pagos10> pagos(Db &db, const QString &serie, int folio)
{
    Pagos10 p;
    // Refers into `p`, so filling `x` fills the value that is returned.
    Pago10 &x = p.pago;
    auto filas =
        db.query(db.limit(QStringLiteral("SELECT * FROM RECEPCION_PAGOS WHERE FOLIO = ? AND SERIE = ?"), 1),
                 {folio, serie});
    if (!filas)
        return filas.error();
    // Without a payment row the amount is zero and the other fields stay empty; the documents are
    // still read and compared with an empty payment currency.
    if (filas->isEmpty()) {
        x.monto = Decimal().format(QString());
    } else {
        const Row &r = filas->first();
        if (!r.isNull(QStringLiteral("VERSION")))
            p.version = r.text(QStringLiteral("VERSION"));
        if (auto s = pago(db, r, x); !s)
            return s.error();
    }

    // PARTIDA sets the order in which values carry over between documents, so another order could
    // change what a row with NULL columns receives.
    auto docs =
        db.query(QStringLiteral("SELECT * FROM PAGOS_DETDR WHERE FOLIO = ? AND SERIE = ? ORDER BY PARTIDA"),
                 {folio, serie});
    if (!docs)
        return docs.error();
    Arrastre arrastre;
    for (const Row &d : *docs) {
        auto e = docto(db, d, x.monedaP, arrastre);
        if (!e)
            return e.error();
        x.doctos.append(*e);
    }
    return p;
}

Result<ComprobantePago33> leeComprobantePago33EnLectura(Db &db, const QString &serie, int folio)
{
    auto encabezado =
        comun::encabezado(kFamilia, db, QStringLiteral("PAGOS"), QStringLiteral("documento"), serie, folio);
    if (!encabezado)
        return encabezado.error();
    const Row &h = encabezado->h;

    ComprobantePago33 p;
    Comprobante &c = p.comprobante;
    c.version = kVersion33;
    // Trimmed here because the comparisons below are exact: with trailing blanks "CRPagos" would
    // not match and the payment would be left out.
    p.complemento = h.text(QStringLiteral("COMPLEMENTO")).trimmed();

    // NULL columns are not skipped for this receipt: the lookup runs on the column's text and the
    // type is always assigned, straight into the document.
    if (auto s = catalogo33::codigos(db, h,
                                     {{"TIPODECOMPROBANTE", "CAT_TIPODECOMPROBANTE", "C_TIPODECOMPROBANTE",
                                       "P", &c.tipoDeComprobante}},
                                     false);
        !s)
        return s.error();
    auto m = monedaPago(db, h.text(QStringLiteral("MONEDA")));
    if (!m)
        return m.error();
    c.moneda = *m ? (*m)->codigo : QString();
    // The lookup runs before the type is checked, so a failure here ends the reading even for a T
    // or P receipt, which does not use the method.
    auto metodo = porDescripcion(db, QStringLiteral("CAT_METODOPAGO"), QStringLiteral("C_METODOPAGO"),
                                 h.text(QStringLiteral("METODOPAGO")));
    if (!metodo)
        return metodo.error();
    const bool tp = c.tipoDeComprobante == QLatin1String("T") || c.tipoDeComprobante == QLatin1String("P");
    if (!tp)
        c.metodoPago = siHay(metodo->codigoO(QStringLiteral("PPD")).trimmed());

    if (auto s = comun::serieFolioFecha(kFamilia, *encabezado, serie, folio, c); !s)
        return s.error();
    // A NULL or unreadable total becomes 0 and does not stop the reading.
    c.subTotal = numero(h, QStringLiteral("SUBTOTAL"));
    c.total = numero(h, QStringLiteral("TOTAL"));
    const catalogo33::Opciones33 opciones{true, p.complemento == complemento::kComercioExteriorLargo, false};
    if (auto s = catalogo33::comunes(db, h, serie, folio, opciones, c); !s)
        return s.error();

    // The complement is written only for receipts captured with it: its node then opens and
    // closes together.
    if (p.complemento == kRecepcionPagos10) {
        auto pg = pagos(db, serie, folio);
        if (!pg)
            return pg.error();
        p.pagos = *pg;
    }
    return p;
}

} // namespace

} // namespace cfdi::catalogo33

namespace cfdi {

// The body, the payment and its documents come from separate queries, held together by this one
// read transaction.
platform::Result<ComprobantePago33> leeComprobantePago33(platform::db::Db &db, const QString &serie,
                                                         int folio)
{
    return platform::db::inReadTransaction(
        db, [&] { return catalogo33::leeComprobantePago33EnLectura(db, serie, folio); });
}

} // namespace cfdi
