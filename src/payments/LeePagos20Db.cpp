/*
 * Rebuilds the payments complement of one receipt, found by series and folio, from its stored
 * rows. leePagos20 runs the whole read inside a read transaction; within it the totals come first,
 * then each payment followed by its documents and its own taxes. The currency cache and the two
 * roundings last for that one call and pass from row to row, so the order of the queries affects
 * the result. A failed query or conversion ends the read with its error, and no half-built
 * complement is returned.
 */
#include "payments/ReciboPago.h"

#include "platform/db/Db.h"
#include "platform/db/ReadTransaction.h"

#include <QHash>

namespace payments {

using platform::Error;
using platform::ErrorKind;
using platform::Result;
using platform::db::Db;
using platform::db::Row;

namespace {

// Empty text becomes no value, so the optional field stays unset. Nothing is trimmed, so a text of
// blanks counts as present. With a maximo of 100, a text of 120 characters keeps its first 100;
// zero or a negative maximo leaves the length alone.
OptText siHayHasta(const QString &s, int maximo = -1)
{
    if (s.isEmpty())
        return {};
    return maximo > 0 ? s.left(maximo) : s;
}

// The conversion can fail, so callers test the result before using the number and hand the error
// up.
Result<Decimal> numero(const Row &r, const QString &columna)
{
    return Decimal::fromVariant(r.value(columna));
}

// Currency codes and their decimals, read once per receipt.
class Monedas {
public:
    explicit Monedas(Db &db) : m_db(db), m_claves(db) {}
    struct Moneda {
        QString codigo;
        std::optional<int> decimales; // none: not in the catalog
    };
    // Has three outcomes: a catalogued currency gives its key and decimals, one the catalog lacks
    // gives the stored text with no decimals, and a catalogued one without decimals is an error.
    // Callers tell the second case by the empty decimales.
    Result<Moneda> busca(const QString &guardada)
    {
        // The trimmed text serves both the lookup and the cache, so "MXN" and "MXN " share one
        // entry.
        const QString texto = guardada.trimmed();
        if (auto it = m_cache.constFind(texto); it != m_cache.constEnd())
            return *it;
        auto codigo = m_claves.busca(CatalogoPago::Moneda, texto);
        if (!codigo)
            return codigo.error();
        // Starts as the answer for a currency outside the catalog; the block below replaces both
        // fields when the key is found.
        Moneda m{guardada, std::nullopt};
        if (*codigo) {
            // The rtrim lets a key stored with trailing blanks match the bound one.
            auto r = m_db.query(
                m_db.limit(QStringLiteral("SELECT DECIMALES FROM CAT_MONEDA WHERE rtrim(C_MONEDA) = ?"), 1),
                {**codigo});
            if (!r)
                return r.error();
            m.codigo = **codigo;
            // Stopping here keeps a known currency from silently taking the rounding carried over
            // from another one.
            if (r->isEmpty() || r->first().isNull(QStringLiteral("DECIMALES")))
                return Error{ErrorKind::Validation,
                             QStringLiteral("payments.decimales"),
                             QStringLiteral("La moneda %1 no tiene decimales en el catálogo").arg(m.codigo),
                             {}};
            m.decimales = int(r->first().integer(QStringLiteral("DECIMALES")));
        }
        // Currencies missing from the catalog are cached too, so they are not looked up again;
        // errors have already returned and leave no entry.
        m_cache.insert(texto, m);
        return m;
    }

private:
    // Held by reference, so the database must outlive this object.
    Db &m_db;
    ClavesCatalogo m_claves;
    QHash<QString, Moneda> m_cache;
};

// A receipt without a totals row gives an empty optional, which is not an error: the caller copies
// it as it is and the complement has no totals.
Result<std::optional<cfdi::TotalesPagos20>> leeTotales(Db &db, const QString &serie, int folio)
{
    auto r =
        db.query(db.limit(QStringLiteral("SELECT * FROM TOTALES_PAGOS WHERE SERIE = ? AND FOLIO = ?"), 1),
                 {serie, folio});
    if (!r)
        return r.error();
    if (r->isEmpty())
        return std::optional<cfdi::TotalesPagos20>();
    const Row &f = r->first();
    cfdi::TotalesPagos20 t;
    const auto valor = [&f](const char *columna) -> Result<Decimal> {
        auto v = numero(f, QString::fromLatin1(columna));
        if (!v)
            return v.error();
        return v->round(2);
    };
    // Pairs a column with the member it fills, so that one loop can read, check and store these
    // totals alike.
    struct Campo {
        const char *columna;
        OptDecimal cfdi::TotalesPagos20::*destino;
    };
    const Campo campos[] = {
        {"Total_retenciones_iva", &cfdi::TotalesPagos20::totalRetencionesIVA},
        {"Total_retenciones_isr", &cfdi::TotalesPagos20::totalRetencionesISR},
        {"Total_retenciones_ieps", &cfdi::TotalesPagos20::totalRetencionesIEPS},
        {"Total_traslado_base_iva16", &cfdi::TotalesPagos20::totalTrasladosBaseIVA16},
        {"Total_traslado_iva16", &cfdi::TotalesPagos20::totalTrasladosImpuestoIVA16},
        {"Total_traslado_base_iva8", &cfdi::TotalesPagos20::totalTrasladosBaseIVA8},
        {"Total_traslado_iva8", &cfdi::TotalesPagos20::totalTrasladosImpuestoIVA8},
        {"Total_traslado_base_iva0", &cfdi::TotalesPagos20::totalTrasladosBaseIVA0},
        {"Total_traslado_base_iva_exento", &cfdi::TotalesPagos20::totalTrasladosBaseIVAExento},
    };
    for (const auto &c : campos) {
        auto v = valor(c.columna);
        if (!v)
            return v.error();
        // Zero or less leaves the member empty, which means the receipt has no such tax. The test
        // comes after rounding: a stored 0.004 becomes 0.00 and is left out.
        if (v->sign() > 0)
            t.*c.destino = *v;
    }
    // The 0 % IVA amount goes with its base, zero as it normally is.
    if (t.totalTrasladosBaseIVA0) {
        auto v = valor("Total_traslado_iva0");
        if (!v)
            return v.error();
        t.totalTrasladosImpuestoIVA0 = *v;
    }
    // Set even when it is zero, unlike the totals in the loop.
    auto monto = valor("Monto_total_pagos");
    if (!monto)
        return monto.error();
    t.montoTotalPagos = *monto;
    return std::optional<cfdi::TotalesPagos20>(t);
}

// Taxes of one document, matched by the payment's control and the document's own line. Null links
// count as 0 in the query, so the caller must pass 0 for a null control.
Result<cfdi::ImpuestosDR> impuestosDocumento(Db &db, const QString &serie, int folio, qint64 control,
                                             qint64 partida)
{
    auto r = db.query(QStringLiteral("SELECT * FROM IMPUESTOS_PAGOS_DR WHERE SERIE = ? AND FOLIO = ? AND "
                                     "COALESCE(CONTROL_RP, 0) = ? AND COALESCE(PARTIDA_DR, 0) = ? "
                                     "ORDER BY PARTIDA_IMPUESTO"),
                      {serie, folio, control, partida});
    if (!r)
        return r.error();
    cfdi::ImpuestosDR i;
    // Takes the place of a null base, so that the tax line goes out with the smallest six-decimal
    // amount.
    const Decimal minima = Decimal::parse(QStringLiteral("0.000001")).value();
    for (const Row &f : *r) {
        const QString tipo = f.text(QStringLiteral("TIPO_IMPUESTO"));
        auto base = numero(f, QStringLiteral("BASE"));
        auto tasa = numero(f, QStringLiteral("TASA_OCUOTA"));
        auto importe = numero(f, QStringLiteral("IMPORTE"));
        // The three results are tested before any is used; if several failed, the error reported
        // is the first in the order base, rate, amount.
        if (!base || !tasa || !importe)
            return !base ? base.error() : !tasa ? tasa.error() : importe.error();
        const Decimal b = f.isNull(QStringLiteral("BASE")) ? minima : *base;
        const QString impuesto = f.text(QStringLiteral("IMPUESTO"));
        const QString factor = f.text(QStringLiteral("TIPO_FACTOR"));
        // The match is exact, and a row of another type is skipped without an error.
        if (tipo == QLatin1String("Retencion")) {
            i.retenciones.append({b, impuesto, factor, *tasa, *importe});
        } else if (tipo == QLatin1String("Traslado")) {
            // A transferred tax carries its rate and amount only with these two factors. With
            // another one, such as Exento, both stay empty, whatever the row holds.
            const bool conTasa = factor == QLatin1String("Tasa") || factor == QLatin1String("Cuota");
            i.traslados.append({b, impuesto, factor, conTasa ? OptDecimal(*tasa) : OptDecimal(),
                                conTasa ? OptDecimal(*importe) : OptDecimal()});
        }
    }
    return i;
}

// Taxes of the payment itself, from one table for the withheld and another for the transferred.
// Both are tied to the payment by its PARTIDA, not by the control that ties its documents.
Result<cfdi::ImpuestosP> leeImpuestosPago(Db &db, const QString &serie, int folio, qint64 partida)
{
    cfdi::ImpuestosP p;
    auto r = db.query(QStringLiteral("SELECT * FROM IMPUESTOS_RETENCIONESP WHERE SERIE = ? AND FOLIO = ? AND "
                                     "PARTIDA_RP = ? ORDER BY PARTIDA"),
                      {serie, folio, partida});
    if (!r)
        return r.error();
    for (const Row &f : *r) {
        auto importe = numero(f, QStringLiteral("IMPORTEP"));
        if (!importe)
            return importe.error();
        p.retenciones.append({f.text(QStringLiteral("IMPUESTOP")), *importe});
    }
    auto t = db.query(QStringLiteral("SELECT * FROM IMPUESTOS_TRASLADOSP WHERE SERIE = ? AND FOLIO = ? AND "
                                     "PARTIDA_RP = ? ORDER BY PARTIDA"),
                      {serie, folio, partida});
    if (!t)
        return t.error();
    for (const Row &f : *t) {
        auto base = numero(f, QStringLiteral("BASEP"));
        auto tasa = numero(f, QStringLiteral("TASAOCUOTAP"));
        auto importe = numero(f, QStringLiteral("IMPORTEP"));
        if (!base || !tasa || !importe)
            return !base ? base.error() : !tasa ? tasa.error() : importe.error();
        const QString factor = f.text(QStringLiteral("TIPOFACTORP"));
        // Here only Exento empties the rate and amount; a factor of any other text keeps them,
        // unlike in impuestosDocumento.
        const bool exento = factor == QLatin1String("Exento");
        p.traslados.append({*base, f.text(QStringLiteral("IMPUESTOP")), factor,
                            exento ? OptDecimal() : OptDecimal(*tasa),
                            exento ? OptDecimal() : OptDecimal(*importe)});
    }
    return p;
}

} // namespace

namespace {

// A payment's own values; the rounding of its currency carries over to the next payment whose
// currency the catalog lacks.
Result<cfdi::Pago20> leePago(ClavesCatalogo &claves, Monedas &monedas, const Row &f,
                             std::optional<int> &redondeoPago)
{
    cfdi::Pago20 p;
    const QDateTime fecha = f.dateTime(QStringLiteral("FECHAPAGO"));
    // An invalid date gives an empty text and the read goes on.
    p.fechaPago = fecha.isValid() ? fecha.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) : QString();
    auto forma = claves.busca(CatalogoPago::FormaPago, f.text(QStringLiteral("FORMADEPAGOP")));
    if (!forma)
        return forma.error();
    // A form of payment the catalog does not resolve goes out as stored.
    p.formaDePagoP = forma->value_or(f.text(QStringLiteral("FORMADEPAGOP")));
    auto moneda = monedas.busca(f.text(QStringLiteral("MONEDAP")));
    if (!moneda)
        return moneda.error();
    p.monedaP = moneda->codigo;
    // The rounding belongs to the caller and changes only when this currency has decimals. After a
    // payment with 0 decimals, one in an uncatalogued currency is rounded to 0 as well.
    if (moneda->decimales)
        redondeoPago = moneda->decimales;
    // Until a catalogued currency has appeared this says 2, while the amount below keeps its
    // stored digits because there is no rounding to apply.
    p.decimalesP = redondeoPago.value_or(2);
    auto tc = numero(f, QStringLiteral("TIPOCAMBIOP"));
    auto monto = numero(f, QStringLiteral("MONTO"));
    if (!tc || !monto)
        return !tc ? tc.error() : monto.error();
    // A payment in MXN has rate 1 whatever the row says. For another currency, a rate of zero or
    // less is not copied.
    if (p.monedaP == QLatin1String("MXN"))
        p.tipoCambioP = Decimal(1);
    else if (tc->sign() > 0)
        p.tipoCambioP = *tc;
    p.monto = redondeoPago ? monto->round(*redondeoPago) : *monto;
    p.numOperacion = siHayHasta(f.text(QStringLiteral("NUMOPERACION")), 100);
    p.rfcEmisorCtaOrd = siHayHasta(f.text(QStringLiteral("RFCEMISORCTAORD")));
    p.nomBancoOrdExt = siHayHasta(f.text(QStringLiteral("NOMBANEXTORD")), 300);
    // An account shorter than 10 characters is left out whole, so a stored "1234" does not appear;
    // a longer one is cut at 50.
    if (const QString c = f.text(QStringLiteral("CTAORDENANTE")); c.size() >= 10)
        p.ctaOrdenante = c.left(50);
    p.rfcEmisorCtaBen = siHayHasta(f.text(QStringLiteral("RFCEMISORCTABEN")));
    if (const QString c = f.text(QStringLiteral("CTABENEFICIARIO")); c.size() >= 10)
        p.ctaBeneficiario = c.left(50);
    const QString tipoCad = f.text(QStringLiteral("TIPOCADPAGO"));
    const QString cert = f.text(QStringLiteral("CERTPAGO"));
    const QString cad = f.text(QStringLiteral("CADPAGO"));
    const QString sello = f.text(QStringLiteral("SELLOPAGO"));
    // The four parts go together: if one is empty, the other three are dropped too.
    if (!tipoCad.isEmpty() && !cert.isEmpty() && !cad.isEmpty() && !sello.isEmpty()) {
        auto tipo = claves.busca(CatalogoPago::TipoCadenaPago, tipoCad);
        if (!tipo)
            return tipo.error();
        p.tipoCadPago = tipo->value_or(tipoCad);
        // The operator pasted the certificate's Base64: it goes out as stored.
        p.certPago = cert;
        p.cadPago = cad;
        p.selloPago = sello;
    }
    return p;
}

// A document the payment pays, with its taxes when it is subject to them.
Result<cfdi::DoctoRelacionado> leeDocto(Db &db, Monedas &monedas, const QString &serie, int folio,
                                        const Row &g, std::optional<int> &redondeoDocumento)
{
    cfdi::DoctoRelacionado d;
    d.idDocumento = g.text(QStringLiteral("IDDOCUMENTO"));
    d.serie = siHayHasta(g.text(QStringLiteral("SERIEF")));
    // A folio of zero or less means the document has none.
    if (g.integer(QStringLiteral("FOLIOF")) > 0)
        d.folio = QString::number(g.integer(QStringLiteral("FOLIOF")));
    auto mdr = monedas.busca(g.text(QStringLiteral("MONEDADR")));
    if (!mdr)
        return mdr.error();
    d.monedaDR = mdr->codigo;
    // Documents carry a rounding of their own, apart from the payments'; it also passes from the
    // last document of one payment to the first of the next.
    if (mdr->decimales)
        redondeoDocumento = mdr->decimales;
    d.decimalesDR = redondeoDocumento.value_or(2);
    // The stored number is turned into text without passing through Decimal, which keeps six
    // decimals while an equivalence may use ten.
    d.equivalenciaDR = g.isNull(QStringLiteral("EQUIVALENCIA_DR"))
                           ? QStringLiteral("0.000001")
                           : platform::db::numericText(g.value(QStringLiteral("EQUIVALENCIA_DR")));
    d.numParcialidad = QString::number(g.integer(QStringLiteral("NUMPARCIALIDAD")));
    // The two arrays run in parallel: a column must stand at the same position as the member it
    // fills.
    Decimal *importes[] = {&d.impSaldoAnt, &d.impPagado, &d.impSaldoInsoluto};
    const char *columnas[] = {"IMPSALDOANT", "IMPPAGADO", "IMPSALDOINSOLUTO"};
    for (int i = 0; i < 3; ++i) {
        auto v = numero(g, QString::fromLatin1(columnas[i]));
        if (!v)
            return v.error();
        *importes[i] = redondeoDocumento ? v->round(*redondeoDocumento) : *v;
    }
    d.objetoImpDR = g.text(QStringLiteral("OBJETO_IMP_DR"));
    if (d.objetoImpDR == QLatin1String("02")) {
        // Null becomes 0 to agree with the COALESCE in impuestosDocumento.
        const qint64 controlDoc =
            g.isNull(QStringLiteral("CONTROL_RP")) ? 0 : g.integer(QStringLiteral("CONTROL_RP"));
        auto imp = impuestosDocumento(db, serie, folio, controlDoc, g.integer(QStringLiteral("PARTIDA")));
        if (!imp)
            return imp.error();
        d.impuestosDR = *imp;
    }
    return d;
}

// Expects the read transaction to be open already. A receipt without payment rows gives an empty
// list, not an error.
Result<cfdi::Pagos20> leePagos20EnLectura(Db &db, const QString &serie, int folio)
{
    cfdi::Pagos20 out;
    auto t = leeTotales(db, serie, folio);
    if (!t)
        return t.error();
    Monedas monedas(db);
    ClavesCatalogo claves(db);
    auto pagos = db.query(QStringLiteral("SELECT * FROM RECEPCION_PAGOS WHERE SERIE = ? AND FOLIO = ? "
                                         "ORDER BY COALESCE(PARTIDA, 1), COALESCE(CONTROL_RP, 1)"),
                          {serie, folio});
    if (!pagos)
        return pagos.error();
    // A currency missing from the catalog keeps the rounding of the last one found.
    std::optional<int> redondeoPago;
    std::optional<int> redondeoDocumento;
    for (const Row &f : *pagos) {
        // The two numbers have different uses: PARTIDA finds the payment's taxes and CONTROL_RP
        // its documents. Null counts as 1 for both, as in the ORDER BY above.
        const qint64 partida = f.isNull(QStringLiteral("PARTIDA")) ? 1 : f.integer(QStringLiteral("PARTIDA"));
        const qint64 control =
            f.isNull(QStringLiteral("CONTROL_RP")) ? 1 : f.integer(QStringLiteral("CONTROL_RP"));
        auto pago = leePago(claves, monedas, f, redondeoPago);
        if (!pago)
            return pago.error();
        // Refers to the payment held in the result, so the documents and taxes added below are
        // part of what is finally appended.
        cfdi::Pago20 &p = *pago;
        auto docs = db.query(QStringLiteral("SELECT * FROM PAGOS_DETDR WHERE SERIE = ? AND FOLIO = ? AND "
                                            "COALESCE(CONTROL_RP, 0) = ? ORDER BY PARTIDA"),
                             {serie, folio, control});
        if (!docs)
            return docs.error();
        for (const Row &g : *docs) {
            auto d = leeDocto(db, monedas, serie, folio, g, redondeoDocumento);
            if (!d)
                return d.error();
            p.doctos << *d;
        }
        auto propios = leeImpuestosPago(db, serie, folio, partida);
        if (!propios)
            return propios.error();
        // Without taxes the member stays unset, so the payment does not carry an empty block.
        if (!propios->retenciones.isEmpty() || !propios->traslados.isEmpty())
            p.impuestosP = *propios;
        out.pagos << p;
    }
    out.totales = *t;
    return out;
}

} // namespace

Result<cfdi::Pagos20> leePagos20(Db &db, const QString &serie, int folio)
{
    return platform::db::inReadTransaction(db, [&] { return leePagos20EnLectura(db, serie, folio); });
}

} // namespace payments
