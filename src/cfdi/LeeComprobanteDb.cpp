/*
 * Turns the stored rows of one document into a Comprobante under a single read transaction. The
 * header is opened first and yields the resolved values that steer what follows: amounts, common
 * nodes, lines, the tax summary and the complements. The summary is added up from the lines just
 * read, so it can only be built after them. A Contexto travels through the line readers with the
 * document's key and the rows and catalog keys already fetched. The first failure ends the
 * reading, so a caller gets a whole document or an error.
 */
#include "cfdi/LeeComprobante.h"

#include "cfdi/Formato40.h"
#include "cfdi/LecturaComun.h"
#include "platform/db/ReadTransaction.h"
#include "shell/TextoUtil.h"

#include <QHash>

#include <algorithm>
#include <map>
#include <optional>
#include <tuple>

namespace cfdi {

using platform::Decimal;
using platform::Error;
using platform::ErrorKind;
using platform::Result;
using platform::db::Db;
using platform::db::Row;
using platform::db::Rows;

namespace {

using comun::limpio;
using comun::siHay;

constexpr auto kFamilia = comun::Familia::Cfdi;

Error invalido(const QString &codigo, const QString &mensaje, const QString &detalle = {})
{
    return comun::invalido(kFamilia, codigo, mensaje, detalle);
}

Result<Decimal> requerido(const Row &r, const QString &columna, const QString &donde)
{
    return comun::requerido(kFamilia, r, columna, donde);
}

bool esComercioExterior(const QString &complemento)
{
    return complemento == complemento::kComercioExterior ||
           complemento == complemento::kComercioExteriorLargo;
}

// Holds references to the database and to the resolved values, so it must not outlive either. The
// caches below are keyed without series or folio, which makes an instance good for one document
// only.
struct Contexto {
    Db &db;
    QString serie;
    int folio;
    const ValoresComprobante &v;
    // Catalog keys already found for this document: the lines mostly repeat a few.
    QHash<QString, QString> claves;
    // The taxes and customs numbers of every line, read once for the document by CONTROL.
    std::optional<QHash<qint64, Rows>> impuestos;
    // An unset optional means the table has not been queried yet; a set but empty hash means it
    // was and gave no rows, so the query is not repeated.
    std::optional<QHash<qint64, Rows>> aduanas;
};

// The rows of a document's table grouped by line (CONTROL), each line's rows in the query's order;
// a row without CONTROL belongs to no line.
Result<QHash<qint64, Rows>> porLinea(Db &db, const QString &sql, const QVariantList &params)
{
    auto r = db.query(sql, params);
    if (!r)
        return r.error();
    QHash<qint64, Rows> out;
    for (const Row &row : *r)
        if (!row.isNull(QStringLiteral("CONTROL")))
            out[row.integer(QStringLiteral("CONTROL"))].append(row);
    return out;
}

// The rows of one line from a table read by porLinea; none when the line has no CONTROL.
Rows deLinea(const QHash<qint64, Rows> &grupos, const Row &linea)
{
    if (linea.isNull(QStringLiteral("CONTROL")))
        return {};
    return grupos.value(linea.integer(QStringLiteral("CONTROL")));
}

// Builds a transfer from a tax row whose catalog key the caller has already found. The base is
// needed for every factor, the rate and the amount only for Tasa and Cuota. With another factor,
// such as Exento, both stay unset even if the row holds values, and resumen uses the unset amount
// to leave the group without one.
Result<Traslado> traslado(const Row &t, const QString &codigo, const QString &donde)
{
    Traslado x;
    auto base = requerido(t, QStringLiteral("BASE"), donde);
    if (!base)
        return base.error();
    x.base = *base;
    x.impuesto = formato::codigoImpuesto(codigo);
    x.tipoFactor = limpio(t.text(QStringLiteral("TIPOFACTOR")));
    if (x.tipoFactor == QLatin1String("Tasa") || x.tipoFactor == QLatin1String("Cuota")) {
        auto tasa = requerido(t, QStringLiteral("TASAOCUOTA"), donde);
        if (!tasa)
            return tasa.error();
        auto importe = requerido(t, QStringLiteral("IMPORTE"), donde);
        if (!importe)
            return importe.error();
        x.tasaOCuota = *tasa;
        x.importe = *importe;
    }
    return x;
}

// Unlike a transfer, a retention must have its base, rate and amount whatever its factor is, so a
// row that lacks one of them fails the whole reading.
Result<Retencion> retencion(const Row &t, const QString &codigo, const QString &donde)
{
    Retencion x;
    if (auto s = comun::requeridos(kFamilia, t,
                                   {{QStringLiteral("BASE"), &x.base},
                                    {QStringLiteral("TASAOCUOTA"), &x.tasaOCuota},
                                    {QStringLiteral("IMPORTE"), &x.importe}},
                                   donde);
        !s)
        return s.error();
    x.impuesto = formato::codigoImpuesto(codigo);
    x.tipoFactor = limpio(t.text(QStringLiteral("TIPOFACTOR")));
    return x;
}

Result<QString> claveObligada(Contexto &x, const QString &tabla, const QString &columna, const QString &valor,
                              const QString &donde, const QString &que)
{
    // The separator keeps the three parts apart, so that table "AB" with column "C" cannot share
    // an entry with table "A" and column "BC".
    const QString memo = tabla + QChar(0x1F) + columna + QChar(0x1F) + valor;
    if (const auto it = x.claves.constFind(memo); it != x.claves.cend())
        return *it;
    auto c = claveCatalogo(x.db, tabla, columna, valor);
    if (!c)
        return c.error();
    if (!*c)
        return invalido(
            QStringLiteral("catalogo"),
            QStringLiteral("%1: %2 \"%3\" no está en el catálogo del SAT").arg(donde, que, valor.trimmed()),
            tabla);
    x.claves.insert(memo, **c);
    return **c;
}

// Adds the line's transfers and retentions to `c`, whose objetoImp must already be set, because it
// decides whether the tax table is looked at.
platform::Status impuestosConcepto(Contexto &x, const Row &linea, Concepto &c, const QString &donde)
{
    // Only an object of tax "02" carries taxes, whatever the tax table holds for the line.
    if (c.objetoImp != QLatin1String("02"))
        return {};
    // One query brings the taxes of the whole document when the first taxed line arrives. Later
    // lines pick theirs from the groups, and a document with no taxed line skips the query.
    if (!x.impuestos) {
        auto r = porLinea(
            x.db,
            QStringLiteral("SELECT * FROM IMPUESTOS WHERE SERIE = ? AND FOLIO = ? "
                           "ORDER BY CONTROL, PARTIDA, IMPUESTO, TIPOFACTOR, TASAOCUOTA, BASE, IMPORTE"),
            {x.serie, x.folio});
        if (!r)
            return r.error();
        x.impuestos = std::move(*r);
    }
    for (const Row &t : deLinea(*x.impuestos, linea)) {
        const QString clase = t.text(QStringLiteral("RETENCIONOTRASLADO"));
        const bool esTraslado = clase == QLatin1String("Traslado");
        // Rows of an unknown class are passed over, and so are the retentions of a global invoice,
        // before their tax code is looked up in the catalog.
        if (!esTraslado && (clase != QLatin1String("Retencion") || x.v.publicoEnGeneral))
            continue;
        auto codigo = claveObligada(x, QStringLiteral("CAT_IMPUESTO"), QStringLiteral("C_IMPUESTO"),
                                    t.text(QStringLiteral("IMPUESTO")), donde, QStringLiteral("el impuesto"));
        if (!codigo)
            return codigo.error();
        if (esTraslado) {
            auto tr = traslado(t, *codigo, donde);
            if (!tr)
                return tr.error();
            c.traslados.append(*tr);
        } else {
            auto re = retencion(t, *codigo, donde);
            if (!re)
                return re.error();
            c.retenciones.append(*re);
        }
    }
    return {};
}

// Checks the line's stored keys, amounts and description first and fills the concept afterwards. A
// global invoice goes through the same checks although fixed texts then replace its product, unit
// and description, so an unknown key in such a line still stops the reading.
Result<Concepto> leeConcepto(Contexto &x, const Row &l, const QString &donde)
{
    const bool global = x.v.publicoEnGeneral;
    Concepto c;
    auto prodServ = claveObligada(x, QStringLiteral("CAT_CLAVEPRODSERV"), QStringLiteral("C_CLAVEPRODSERV"),
                                  l.text(QStringLiteral("CLAVEPRODSERV")), donde,
                                  QStringLiteral("la clave de producto o servicio"));
    if (!prodServ)
        return prodServ.error();
    auto unidad =
        claveObligada(x, QStringLiteral("CAT_CLAVEUNIDAD"), QStringLiteral("C_CLAVEUNIDAD"),
                      l.text(QStringLiteral("CLAVEUNIDAD")), donde, QStringLiteral("la clave de unidad"));
    if (!unidad)
        return unidad.error();
    auto objeto =
        claveObligada(x, QStringLiteral("CAT_OBJETOIMP"), QStringLiteral("C_OBJETOIMP"),
                      l.text(QStringLiteral("OBJETOIMP")), donde, QStringLiteral("el objeto de impuesto"));
    if (!objeto)
        return objeto.error();
    auto importes = comun::importesPartida(kFamilia, l, donde);
    if (!importes)
        return importes.error();
    if (l.isNull(QStringLiteral("DESCRIPCION")))
        return invalido(QStringLiteral("vacio"), QStringLiteral("%1 no tiene DESCRIPCION").arg(donde));

    c.claveProdServ = global ? QStringLiteral("01010101") : *prodServ;
    c.noIdentificacion = siHay(limpio(l.text(QStringLiteral("ARTICULO"))));
    c.cantidad = global ? Decimal(1) : importes->cantidad;
    c.claveUnidad = global ? QStringLiteral("ACT") : limpio(*unidad);
    if (!global)
        c.unidad = siHay(limpio(l.text(QStringLiteral("UNIDAD"))));
    c.descripcion = global ? QStringLiteral("Venta") : limpio(l.text(QStringLiteral("DESCRIPCION")));
    c.importe = importes->importe;
    // A global invoice's line counts once: its unit value is its amount, so that the amount
    // stays quantity times unit value.
    c.valorUnitario = global ? importes->importe : importes->precio;
    if (importes->descuento.sign() > 0)
        c.descuento = importes->descuento;
    c.objetoImp = *objeto;
    if (auto s = impuestosConcepto(x, l, c, donde); !s)
        return s.error();

    if (!global && !esComercioExterior(x.v.complemento)) {
        if (!x.aduanas) {
            auto r = porLinea(x.db,
                              QStringLiteral("SELECT CONTROL, NOPEDIMENTOCONCATENADO FROM DATOSADUANALES "
                                             "WHERE SERIE = ? AND FOLIO = ? "
                                             "ORDER BY CONTROL, PARTIDA, NOPEDIMENTOCONCATENADO"),
                              {x.serie.trimmed(), x.folio});
            if (!r)
                return r.error();
            x.aduanas = std::move(*r);
        }
        for (const Row &a : deLinea(*x.aduanas, l)) {
            const QString numero = a.text(QStringLiteral("NOPEDIMENTOCONCATENADO")).trimmed();
            if (!numero.isEmpty())
                c.numerosPedimento.append(numero);
        }
    }
    if (!global)
        c.cuentaPredial = siHay(l.text(QStringLiteral("CLAVEPREDIAL")).trimmed());
    return c;
}

// The summary of the taxes the lines carry: retentions by tax, transfers by tax, factor and
// rate; the totals are the header's.
Impuestos resumen(const QList<Concepto> &conceptos, const ValoresComprobante &v)
{
    Impuestos i;
    if (v.esTrasladoOPago())
        return i;
    // std::map keeps its keys sorted, so the retentions come out by tax code and not in the order
    // of the lines.
    std::map<QString, Decimal> retenciones;
    using Clave = std::tuple<QString, QString, bool, Decimal>;
    // The flag records whether there is a rate, since a missing one is replaced by 0 in the key.
    // Two transfers of tax 002, Tasa and 0.16, with bases 100 and 50 and amounts 16 and 8, fall in
    // one group with base 150 and amount 24; an exempt transfer of the same tax opens a group of
    // its own.
    std::map<Clave, TrasladoResumen> traslados;
    for (const auto &c : conceptos) {
        for (const auto &r : c.retenciones)
            retenciones[r.impuesto] += r.importe;
        for (const auto &t : c.traslados) {
            const Clave k{t.impuesto, t.tipoFactor, t.tasaOCuota.has_value(),
                          t.tasaOCuota.value_or(Decimal())};
            auto [it, nuevo] = traslados.try_emplace(k);
            TrasladoResumen &g = it->second;
            if (nuevo) {
                g.impuesto = t.impuesto;
                g.tipoFactor = t.tipoFactor;
                g.tasaOCuota = t.tasaOCuota;
                if (t.importe)
                    g.importe = Decimal();
            }
            g.base += t.base;
            if (t.importe)
                g.importe = g.importe.value_or(Decimal()) + *t.importe;
        }
    }
    // A global invoice shows neither retentions nor their total. Otherwise the header's total is
    // taken over only if some line has a retention, so that it does not stand without its detail.
    if (!v.publicoEnGeneral) {
        for (const auto &[codigo, importe] : retenciones)
            i.retenciones.append({codigo, importe});
        if (!retenciones.empty())
            i.totalImpuestosRetenidos = v.totalImpuestosRetenidos;
    }
    // Exempt transfers carry no amount, and the tax authority refuses the total when every
    // transfer is exempt, whatever the header stores for it.
    bool conImporte = false;
    for (const auto &[clave, g] : traslados) {
        i.traslados.append(g);
        conImporte = conImporte || g.importe.has_value();
    }
    if (conImporte)
        i.totalImpuestosTrasladados = v.totalImpuestosTrasladados;
    return i;
}

} // namespace

Result<std::optional<QString>> tipoDocumentoSerie(Db &db, const QString &serie)
{
    auto r =
        db.query(db.limit(QStringLiteral("SELECT TIPO_DOCUMENTO FROM CLAFIEL WHERE SERIE = ?"), 1), {serie});
    if (!r)
        return r.error();
    if (r->isEmpty())
        return std::optional<QString>();
    return std::optional<QString>(r->first().text(QStringLiteral("TIPO_DOCUMENTO")));
}

namespace {

// Expects to run inside the read transaction opened by leeComprobante40. The order counts: the
// resolved values come from abre40, the issuer must be filled before its regime is replaced, the
// concepts before they are summed, and the complements before the CPorte2.0 flag is worked out.
Result<Comprobante> leeComprobante40EnLectura(Db &db, const QString &serie, int folio)
{
    Comprobante c;
    auto apertura =
        comun::abre40(db, QStringLiteral("HONORARIOS"), QStringLiteral("documento"), serie, folio, c);
    if (!apertura)
        return apertura.error();
    const Row &h = apertura->e.h;
    const QString &donde = apertura->e.donde;
    const ValoresComprobante &v = apertura->v;
    Contexto x{db, serie, folio, v, {}, {}, {}};

    const bool tp = v.esTrasladoOPago();
    // The payment form is left out not only for transfer and payment documents but also when the
    // stored complement is the payments one, whatever the document type.
    if (!tp && v.complemento != complemento::kRecepcionPagos)
        c.formaPago = siHay(v.formaPago.trimmed());
    if (!tp)
        c.condicionesDePago = v.condicionesDePago.toUpper().trimmed();

    c.moneda = v.moneda;
    if (auto s = comun::importes(kFamilia, h, tp, donde, c); !s)
        return s.error();
    c.mascaraImporte = v.mascaraImporte;

    auto rfcEmisor = comun::nodosComunes(db, serie, folio, v, c);
    if (!rfcEmisor)
        return rfcEmisor.error();
    // A bimonthly global invoice is issued under the regime of the small-taxpayer incorporation.
    if (c.informacionGlobal && c.informacionGlobal->periodicidad == QLatin1String("05"))
        c.emisor.regimenFiscal = QStringLiteral("621");

    auto lineas = comun::conceptos(db, serie, folio, [&x](const Row &linea, const QString &dondeLinea) {
        return leeConcepto(x, linea, dondeLinea);
    });
    if (!lineas)
        return lineas.error();
    c.conceptos = *lineas;
    // The IEDU data is read for the document and hung on the last concept alone. The check for an
    // empty list guards last(), which needs an element.
    if (v.complemento == complemento::kIedu && !c.conceptos.isEmpty()) {
        auto iedu = lectura::instEducativas(db, serie, folio);
        if (!iedu)
            return iedu.error();
        c.conceptos.last().iedu = *iedu;
    }
    c.impuestos = resumen(c.conceptos, v);

    if (auto s = lectura::complementos(db, serie, folio, v.complemento, *rfcEmisor, cce::kVersion20, c); !s)
        return s.error();
    // Depends on complementos having run, since c.impuestosLocales is filled there. A document
    // with local taxes does not raise the flag even if its code is CPorte2.0.
    c.declaraCartaPorte20 = v.complemento == complemento::kCartaPorte20 && !c.impuestosLocales;
    return c;
}

} // namespace

Result<Comprobante> leeComprobante40(Db &db, const QString &serie, int folio)
{
    return platform::db::inReadTransaction(db, [&] { return leeComprobante40EnLectura(db, serie, folio); });
}

} // namespace cfdi
