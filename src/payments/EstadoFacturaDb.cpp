#include "payments/ReciboPago.h"

#include "platform/db/Db.h"

namespace payments {

using platform::Error;
using platform::ErrorKind;
using platform::Result;
using platform::Status;
using platform::db::Db;
using platform::db::Row;

namespace {

Error rechazo(const QString &codigo, const QString &mensaje)
{
    return Error{ErrorKind::Validation, QStringLiteral("payments.") + codigo, mensaje, {}};
}

Result<std::optional<FacturaPorPagar>> lee(Db &db, const QString &serie, int folio)
{
    auto h =
        db.query(db.limit(QStringLiteral("SELECT H.SERIE, H.FOLIO, H.MONEDA, H.TIPOCAMBIO, H.METODOPAGO, "
                                         "H.TOTAL, H.RFC, H.CANCELADA, E.UUID FROM HONORARIOS H LEFT JOIN "
                                         "DATOSELECTRONICA E ON E.SERIE = H.SERIE AND E.FOLIO = H.FOLIO "
                                         "WHERE H.SERIE = ? AND H.FOLIO = ?"),
                          1),
                 {serie, folio});
    if (!h)
        return h.error();
    if (h->isEmpty())
        return std::optional<FacturaPorPagar>();
    const Row &f = h->first();
    FacturaPorPagar x;
    x.serie = f.text(QStringLiteral("SERIE")).trimmed();
    x.folio = int(f.integer(QStringLiteral("FOLIO")));
    x.moneda = f.text(QStringLiteral("MONEDA")).trimmed();
    auto tc = Decimal::fromVariant(f.value(QStringLiteral("TIPOCAMBIO")));
    auto total = Decimal::fromVariant(f.value(QStringLiteral("TOTAL")));
    if (!tc || !total)
        return !tc ? tc.error() : total.error();
    x.tipoCambio = *tc;
    x.impuestos.total = *total;
    x.metodoPago = f.text(QStringLiteral("METODOPAGO")).trimmed();
    x.rfc = f.text(QStringLiteral("RFC")).trimmed();
    x.cancelada = f.integer(QStringLiteral("CANCELADA")) != 0;
    x.uuid = f.text(QStringLiteral("UUID")).trimmed();

    // The invoice's taxes by class, tax, factor and rate, at their full base.
    auto imp =
        db.query(QStringLiteral("SELECT RETENCIONOTRASLADO, IMPUESTO, TIPOFACTOR, TASAOCUOTA, SUM(BASE) AS "
                                "BASE FROM IMPUESTOS WHERE SERIE = ? AND FOLIO = ? GROUP BY "
                                "RETENCIONOTRASLADO, IMPUESTO, TIPOFACTOR, TASAOCUOTA ORDER BY "
                                "RETENCIONOTRASLADO, IMPUESTO, TIPOFACTOR, TASAOCUOTA"),
                 {serie, folio});
    if (!imp)
        return imp.error();
    for (const Row &r : *imp) {
        auto base = Decimal::fromVariant(r.value(QStringLiteral("BASE")));
        auto tasa = Decimal::fromVariant(r.value(QStringLiteral("TASAOCUOTA")));
        if (!base || !tasa)
            return !base ? base.error() : tasa.error();
        ImpuestoDocumento i;
        i.retencion = r.text(QStringLiteral("RETENCIONOTRASLADO")).trimmed() != QLatin1String("Traslado");
        i.impuesto = r.text(QStringLiteral("IMPUESTO")).trimmed();
        i.tipoFactor = r.text(QStringLiteral("TIPOFACTOR")).trimmed();
        i.base = *base;
        if (i.tipoFactor != QLatin1String("Exento")) {
            i.tasaOCuota = *tasa;
            i.importe = base->multiply(*tasa);
        }
        x.impuestos.impuestos << i;
    }
    return std::optional<FacturaPorPagar>(x);
}

} // namespace

Result<std::optional<FacturaPorPagar>> buscaFactura(Db &db, const QString &serie, int folio)
{
    return lee(db, serie.trimmed(), folio);
}

Result<std::optional<FacturaPorPagar>> buscaFacturaUuid(Db &db, const QString &uuid)
{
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
    QString serie;
    int folio = 0;
};

Result<std::optional<Row>> ultimoPagoGuardado(Db &db, const QString &uuid, const std::optional<Clave> &clave)
{
    QVariantList params;
    QString donde;
    if (clave) {
        donde = QStringLiteral("D.SERIEF = ? AND D.FOLIOF = ? AND ");
        params << clave->serie << clave->folio;
    }
    params << uuid.trimmed();
    auto r = db.query(
        db.limit(
            QStringLiteral("SELECT D.NUMPARCIALIDAD, D.IMPSALDOINSOLUTO, D.IMPPAGADO, D.SERIEF, D.FOLIOF, "
                           "D.MONEDADR, D.TIPOCAMBIODR, D.METODOPAGODR FROM PAGOS_DETDR D JOIN PAGOS P ON "
                           "P.SERIE = D.SERIE AND P.FOLIO = D.FOLIO LEFT JOIN DATOSELECTRONICA E ON "
                           "E.SERIE = P.SERIE AND E.FOLIO = P.FOLIO WHERE ") +
                donde + db.ciEquals(QStringLiteral("D.IDDOCUMENTO"), QStringLiteral("?")) +
                QStringLiteral(
                    " AND COALESCE(P.CANCELADA, 0) = 0 AND COALESCE(E.CODIGOCANCELACION, '') NOT IN "
                    "('201', '202') AND NOT EXISTS (SELECT 1 FROM COMP_RELACIONADOS C JOIN PAGOS Q ON "
                    "Q.SERIE = C.SERIE AND Q.FOLIO = C.FOLIO WHERE C.TIPORELACION = '04' AND "
                    "COALESCE(Q.CANCELADA, 0) = 0 AND E.UUID <> '' AND ") +
                db.ciEquals(QStringLiteral("C.UUID"), QStringLiteral("E.UUID")) +
                QStringLiteral(
                    ") ORDER BY D.NUMPARCIALIDAD DESC, P.FECHA DESC, P.FOLIO DESC, D.PARTIDA DESC"),
            1),
        params);
    if (!r)
        return r.error();
    if (r->isEmpty())
        return std::optional<Row>();
    return std::optional<Row>(r->first());
}

// The stored state, then the payments of the receipt being captured, in their order.
Result<EstadoFactura> estadoDesde(Db &db, const QString &uuid, const std::optional<Clave> &clave,
                                  const Decimal &total, const QList<PagoCapturado> &captura)
{
    EstadoFactura e;
    e.saldoAnterior = total;
    auto ultimo = ultimoPagoGuardado(db, uuid, clave);
    if (!ultimo)
        return ultimo.error();
    if (*ultimo) {
        auto saldo = Decimal::fromVariant((*ultimo)->value(QStringLiteral("IMPSALDOINSOLUTO")));
        if (!saldo)
            return saldo.error();
        e.parcialidad = int((*ultimo)->integer(QStringLiteral("NUMPARCIALIDAD"))) + 1;
        e.saldoAnterior = *saldo;
    }
    for (const PagoCapturado &p : captura)
        for (const DocumentoPagado &d : p.documentos)
            if (d.idDocumento.compare(uuid.trimmed(), Qt::CaseInsensitive) == 0) {
                e.parcialidad = std::max(e.parcialidad, d.numParcialidad + 1);
                e.saldoAnterior = d.impSaldoInsoluto;
            }
    return e;
}

QList<PagoCapturado> otrosPagos(const QList<PagoCapturado> &captura, int controlRP)
{
    QList<PagoCapturado> otros;
    for (const PagoCapturado &p : captura)
        if (p.controlRP != controlRP)
            otros << p;
    return otros;
}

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

Result<EstadoFactura> estadoFactura(Db &db, const FacturaPorPagar &factura,
                                    const QList<PagoCapturado> &captura)
{
    return estadoDesde(db, factura.uuid, Clave{factura.serie, factura.folio}, factura.impuestos.total,
                       captura);
}

Result<DocumentoPagado> documentoDeFactura(Db &db, const FacturaPorPagar &factura,
                                           const QList<PagoCapturado> &captura, int controlRP,
                                           const std::optional<Decimal> &pagado, const QString &equivalencia)
{
    const QString nombre = QStringLiteral("%1%2").arg(factura.serie).arg(factura.folio);
    if (factura.cancelada)
        return rechazo(QStringLiteral("cancelada"),
                       QStringLiteral("El documento %1 está cancelado: no puede agregarse").arg(nombre));
    if (factura.uuid.isEmpty())
        return rechazo(QStringLiteral("timbre"), QStringLiteral("Ese documento no está timbrado"));
    if (factura.metodoPago.isEmpty() || factura.metodoPago == QLatin1String("PUE"))
        return rechazo(QStringLiteral("pue"),
                       QStringLiteral("El documento %1 se pagó en una sola exhibición (PUE)").arg(nombre));
    if (yaEnElPago(captura, controlRP, factura.uuid))
        return rechazo(QStringLiteral("duplicado"), QStringLiteral("Ese documento ya está registrado."));
    auto estado = estadoFactura(db, factura, otrosPagos(captura, controlRP));
    if (!estado)
        return estado.error();
    if (estado->saldoAnterior.sign() <= 0)
        return rechazo(QStringLiteral("saldado"),
                       QStringLiteral("El documento %1 ya no tiene saldo").arg(nombre));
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
    d.impSaldoInsoluto = estado->saldoAnterior - monto;
    d.equivalenciaDR = equivalencia;
    d.objetoImpDR = factura.impuestos.impuestos.isEmpty() ? QStringLiteral("01") : QStringLiteral("02");
    if (!factura.impuestos.impuestos.isEmpty()) {
        auto impuestos = prorrateaImpuestos(factura.impuestos, monto);
        if (!impuestos)
            return impuestos.error();
        d.impuestos = *impuestos;
    }
    return d;
}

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
    d.objetoImpDR = QStringLiteral("01");
    auto ultimo = ultimoPagoGuardado(db, id, std::nullopt);
    if (!ultimo)
        return ultimo.error();
    if (*ultimo) {
        const Row &r = **ultimo;
        d.serieF = r.text(QStringLiteral("SERIEF")).trimmed();
        d.folioF = int(r.integer(QStringLiteral("FOLIOF")));
        d.monedaDR = r.text(QStringLiteral("MONEDADR")).trimmed();
        d.metodoPagoDR = r.text(QStringLiteral("METODOPAGODR")).trimmed();
        auto tc = Decimal::fromVariant(r.value(QStringLiteral("TIPOCAMBIODR")));
        if (!tc)
            return tc.error();
        d.tipoCambioDR = *tc;
    }
    // Without a stored total the balance starts from the last payment, or from nothing.
    auto estado = estadoDesde(db, id, std::nullopt, Decimal(), otrosPagos(captura, controlRP));
    if (!estado)
        return estado.error();
    d.numParcialidad = estado->parcialidad;
    d.impSaldoAnt = estado->saldoAnterior;
    d.impPagado = estado->saldoAnterior;
    d.impSaldoInsoluto = Decimal();
    return d;
}

Result<QList<FacturaPendiente>> buscaFacturasPendientes(Db &db, const FiltroPendientes &filtro,
                                                        const QList<PagoCapturado> &captura)
{
    QString sql = QStringLiteral(
        "SELECT H.SERIE, H.FOLIO, H.FECHA FROM HONORARIOS H JOIN DATOSELECTRONICA E ON E.SERIE = H.SERIE "
        "AND E.FOLIO = H.FOLIO WHERE COALESCE(H.CANCELADA, 0) = 0 AND H.METODOPAGO IN ('PPD', 'Pago en "
        "parcialidades o diferido') AND E.UUID IS NOT NULL AND E.UUID <> '' AND H.RFC = ?");
    QVariantList params{filtro.rfc.trimmed()};
    if (esRfcGenerico(filtro.rfc)) {
        // The generic RFCs stand for many customers: their name tells them apart.
        sql += QStringLiteral(" AND H.NOMBRE = ?");
        params << filtro.nombre.trimmed();
    }
    if (filtro.desde && filtro.hasta) {
        sql += QStringLiteral(" AND H.FECHA >= ? AND H.FECHA < ?");
        params << QDateTime(*filtro.desde, QTime(0, 0)) << QDateTime(filtro.hasta->addDays(1), QTime(0, 0));
    }
    sql += QStringLiteral(" ORDER BY H.FECHA, H.SERIE, H.FOLIO");
    auto filas = db.query(sql, params);
    if (!filas)
        return filas.error();
    QList<FacturaPendiente> out;
    for (const Row &f : *filas) {
        auto factura =
            lee(db, f.text(QStringLiteral("SERIE")).trimmed(), int(f.integer(QStringLiteral("FOLIO"))));
        if (!factura)
            return factura.error();
        if (!*factura)
            continue;
        auto estado = estadoFactura(db, **factura, captura);
        if (!estado)
            return estado.error();
        const Decimal &saldo = estado->saldoAnterior;
        const bool listada = filtro.saldoMinimo && filtro.saldoMaximo
                                 ? *filtro.saldoMinimo <= saldo && saldo <= *filtro.saldoMaximo
                                 : saldo.sign() > 0;
        if (listada)
            out << FacturaPendiente{**factura, f.dateTime(QStringLiteral("FECHA")), *estado};
    }
    return out;
}

} // namespace payments
