/*
 * Reads the parts of a stored document that its readers share, and turns a missing or unusable
 * value into a Validation error that names the document or line. abre40 finds the header, resolves
 * its values and fills in series, folio, date and certificate number; nodosComunes then works from
 * those resolved values. Results go into the caller's Comprobante step by step, so after a failure
 * it may be partly filled and should not be used. Database errors are passed on unchanged.
 */
#include "cfdi/LecturaComun.h"

#include "shell/TextoUtil.h"

namespace cfdi::comun {

using platform::Decimal;
using platform::Error;
using platform::Result;
using platform::db::Db;
using platform::db::Row;

Error invalido(Familia f, const QString &codigo, const QString &mensaje, const QString &detalle)
{
    // Only the prefix depends on the family: "vacio" becomes "cfdi33.vacio" or "cfdi.vacio".
    const QString prefijo = f == Familia::Cfdi33 ? QStringLiteral("cfdi33.") : QStringLiteral("cfdi.");
    return Error{platform::ErrorKind::Validation, prefijo + codigo, mensaje, detalle};
}

OptText siHay(const QString &s)
{
    // An empty text becomes an absent one, so its attribute is left out instead of written empty.
    // Blanks count as text here, which is why callers trim first.
    return s.isEmpty() ? OptText() : OptText(s);
}

QString limpio(const QString &s)
{
    // Trimming comes last so that blanks left at the ends by the cleaning go too.
    return shell::LimpiaTexto(s).trimmed();
}

Result<Decimal> requerido(Familia f, const Row &r, const QString &columna, const QString &donde)
{
    // NULL is tested before the conversion so that a missing value gets its own code, "vacio",
    // apart from "numero".
    if (r.isNull(columna))
        return invalido(f, QStringLiteral("vacio"), QStringLiteral("%1 no tiene %2").arg(donde, columna));
    auto v = Decimal::fromVariant(r.value(columna));
    if (!v)
        return invalido(f, QStringLiteral("numero"),
                        QStringLiteral("%1: %2 no es un número").arg(donde, columna), v.error().detail);
    return v;
}

platform::Status requeridos(Familia f, const Row &r,
                            std::initializer_list<std::pair<QString, Decimal *>> columnas,
                            const QString &donde)
{
    // Columns before the one refused have already been stored in their destinations; those after
    // it keep what they had.
    for (const auto &[columna, destino] : columnas) {
        auto v = requerido(f, r, columna, donde);
        if (!v)
            return v.error();
        *destino = *v;
    }
    return {};
}

Result<Decimal> opcional(Familia f, const Row &r, const QString &columna, const QString &donde)
{
    if (r.isNull(columna))
        return Decimal();
    // Only NULL reads as 0; text that is no number is still refused.
    return requerido(f, r, columna, donde);
}

Result<std::optional<Row>> filaDocumento(Db &db, const QString &tabla, const QString &serie, int folio)
{
    // The table's name goes into the statement's text because it cannot be bound, so `tabla` must
    // be a fixed name and never captured data. Series and folio are bound.
    auto r =
        db.query(db.limit(QStringLiteral("SELECT * FROM %1 WHERE SERIE = ? AND FOLIO = ?").arg(tabla), 1),
                 {serie, folio});
    if (!r)
        return r.error();
    // A missing row is a successful result with an empty optional, so callers test the result
    // first and then the optional inside it.
    return r->isEmpty() ? std::optional<Row>() : std::optional<Row>(r->first());
}

Result<Encabezado> encabezado(Familia f, Db &db, const QString &tabla, const QString &que,
                              const QString &serie, int folio)
{
    // The series is trimmed only for the message; the query takes it as given.
    const QString documento = QStringLiteral("%1 %2%3").arg(que, serie.trimmed()).arg(folio);
    auto r = filaDocumento(db, tabla, serie, folio);
    if (!r)
        return r.error();
    if (!*r)
        return invalido(f, QStringLiteral("documento"), QStringLiteral("No existe el %1").arg(documento));
    return Encabezado{**r, QStringLiteral("El %1").arg(documento)};
}

platform::Status serieFolioFecha(Familia f, const Encabezado &e, const QString &serie, int folio,
                                 Comprobante &c)
{
    c.serie = siHay(serie.trimmed());
    c.folio = QString::number(folio);
    const QDateTime fecha = e.h.dateTime(QStringLiteral("FECHA"));
    if (!fecha.isValid())
        return invalido(f, QStringLiteral("vacio"), QStringLiteral("%1 no tiene FECHA").arg(e.donde));
    // HH writes the hour from 00 to 23, so five past three in the afternoon is 15:05:00.
    c.fecha = fecha.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    return {};
}

Result<Row> contribuyente(Familia f, Db &db)
{
    auto varsis = db.query(db.limit(QStringLiteral("SELECT * FROM VARSIS"), 1));
    if (!varsis)
        return varsis.error();
    if (varsis->isEmpty())
        return invalido(f, QStringLiteral("emisor"),
                        QStringLiteral("No están capturados los datos del contribuyente"));
    return varsis->first();
}

Result<QList<Concepto>> conceptos(Db &db, const QString &serie, int folio, const LectorConcepto &concepto)
{
    auto lineas =
        db.query(QStringLiteral("SELECT * FROM DETHONORARIOS WHERE SERIE = ? AND FOLIO = ? ORDER BY PARTIDA"),
                 {serie, folio});
    if (!lineas)
        return lineas.error();
    QList<Concepto> out;
    // A receipt without lines gives an empty list, not an error.
    for (const Row &l : *lineas) {
        auto c = concepto(l, QStringLiteral("La partida %1").arg(l.integer(QStringLiteral("PARTIDA"))));
        if (!c)
            return c.error();
        out.append(std::move(*c));
    }
    return out;
}

platform::Status importes(Familia f, const Row &h, bool trasladoOPago, const QString &donde, Comprobante &c)
{
    Decimal subtotal, total;
    // Both amounts are required even for a transfer or payment, whose written values are 0: a NULL
    // TOTAL is refused there too.
    if (auto s = requeridos(
            f, h, {{QStringLiteral("SUBTOTAL"), &subtotal}, {QStringLiteral("TOTAL"), &total}}, donde);
        !s)
        return s;
    auto descuento = opcional(f, h, QStringLiteral("DESCUENTO"), donde);
    if (!descuento)
        return descuento.error();
    c.subTotal = trasladoOPago ? Decimal() : subtotal;
    c.total = trasladoOPago ? Decimal() : total;
    if (!trasladoOPago && descuento->sign() > 0)
        c.descuento = *descuento;
    // The currency is read from `c`, not from the header row, so a currency still empty at this
    // point would count as foreign and require TIPOCAMBIO.
    if (c.moneda != QLatin1String("MXN") && c.moneda != QLatin1String("XXX")) {
        auto tipoCambio = requerido(f, h, QStringLiteral("TIPOCAMBIO"), donde);
        if (!tipoCambio)
            return tipoCambio.error();
        c.tipoCambio = *tipoCambio;
    }
    return {};
}

Result<ImportesPartida> importesPartida(Familia f, const Row &l, const QString &donde)
{
    ImportesPartida x;
    if (auto s = requeridos(f, l,
                            {{QStringLiteral("CANTIDAD"), &x.cantidad},
                             {QStringLiteral("PRECIO"), &x.precio},
                             {QStringLiteral("IMPORTE"), &x.importe}},
                            donde);
        !s)
        return s.error();
    auto descuento = opcional(f, l, QStringLiteral("DESCUENTOART"), donde);
    if (!descuento)
        return descuento.error();
    // A discount of 0 is handed over as 0, whereas importes leaves the document's discount absent;
    // whether to state it is up to the caller.
    x.descuento = *descuento;
    return x;
}

Result<Apertura40> abre40(Db &db, const QString &tabla, const QString &que, const QString &serie, int folio,
                          Comprobante &c)
{
    auto e = encabezado(Familia::Cfdi, db, tabla, que, serie, folio);
    if (!e)
        return e.error();
    auto v = ResuelveValoresComprobante(db, e->h);
    if (!v)
        return v.error();
    // This is the first step that writes into `c`: a document that does not exist or whose values
    // cannot be resolved leaves it untouched.
    if (auto s = serieFolioFecha(Familia::Cfdi, *e, serie, folio, c); !s)
        return s.error();
    auto r =
        db.query(db.limit(QStringLiteral("SELECT CERTIFICADO FROM CLAFIEL WHERE SERIE = ?"), 1), {serie});
    if (!r)
        return r.error();
    c.noCertificado = r->isEmpty() ? QString() : r->first().text(QStringLiteral("CERTIFICADO")).trimmed();
    return Apertura40{std::move(*e), std::move(*v)};
}

namespace {

Result<std::optional<InformacionGlobal>> informacionGlobal(Db &db, const QString &serie, int folio)
{
    auto r = filaDocumento(db, QStringLiteral("INFORMACIONGLOBAL"), serie, folio);
    if (!r)
        return r.error();
    // Having no row is not an error; the node is simply left out.
    if (!*r)
        return std::optional<InformacionGlobal>();
    const Row &g = **r;
    return std::optional<InformacionGlobal>(InformacionGlobal{
        g.text(QStringLiteral("Periodicidad")).trimmed(), g.text(QStringLiteral("Meses")).trimmed(),
        g.text(QStringLiteral("Año")).trimmed()});
}

Result<QList<CfdiRelacionados>> relacionados(Db &db, const QString &serie, int folio)
{
    QList<CfdiRelacionados> out;
    // The order by type is what lets the loop group in one pass; without it, one type could open
    // several groups.
    auto r = db.query(
        QStringLiteral("SELECT TIPORELACION, UUID FROM COMP_RELACIONADOS WHERE SERIE = ? AND FOLIO = ? "
                       "ORDER BY TIPORELACION, UUID"),
        {serie, folio});
    if (!r)
        return r.error();
    QString tipoActual;
    for (const Row &row : *r) {
        const QString tipo = row.text(QStringLiteral("TIPORELACION"));
        // A new group opens when the type changes: rows 01/A, 01/B and 04/C give 01 with two UUIDs
        // and 04 with one. The test for an empty list covers a first row whose type is empty,
        // which equals the initial `tipoActual` and would otherwise reach last() on an empty list.
        if (out.isEmpty() || tipo != tipoActual) {
            out.append({tipo.trimmed(), {}});
            tipoActual = tipo;
        }
        out.last().uuids.append(row.text(QStringLiteral("UUID")).trimmed());
    }
    return out;
}

} // namespace

Result<QString> nodosComunes(Db &db, const QString &serie, int folio, const ValoresComprobante &v,
                             Comprobante &c)
{
    c.tipoDeComprobante = v.tipoDeComprobante.trimmed();
    c.exportacion = v.exportacion.trimmed();
    // For a transfer or payment the member is not touched, so it stays absent only if `c` arrived
    // without one.
    if (!v.esTrasladoOPago())
        c.metodoPago = siHay(v.metodoPago.trimmed());
    c.lugarExpedicion = v.lugarExpedicion.trimmed();
    c.confirmacion = siHay(v.confirmacion.trimmed());

    if (v.publicoEnGeneral) {
        auto g = informacionGlobal(db, serie, folio);
        if (!g)
            return g.error();
        if (*g)
            c.informacionGlobal = *g;
    }
    // The flag decides, not the table: with any other value, stored relations are not even read.
    if (v.compRelacionados == 1) {
        auto rel = relacionados(db, serie, folio);
        if (!rel)
            return rel.error();
        c.relacionados = *rel;
    }

    auto varsis = contribuyente(Familia::Cfdi, db);
    if (!varsis)
        return varsis.error();
    const Row &emisor = *varsis;
    const QString rfc = emisor.text(QStringLiteral("RFC"));
    c.emisor.rfc = rfc.toUpper().trimmed();
    c.emisor.nombre = emisor.text(QStringLiteral("Denominacion")).toUpper().trimmed();
    c.emisor.regimenFiscal = v.regimenEmisor.trimmed();
    c.emisor.facAtrAdquirente = siHay(emisor.text(QStringLiteral("FacAtrAdquirente")).trimmed());

    c.receptor = resuelveReceptor(v);
    // The RFC returned keeps its stored letter case, while the one in `c` is in capitals: a stored
    // "abc" is returned as "abc" and written as "ABC".
    return rfc.trimmed();
}

} // namespace cfdi::comun
