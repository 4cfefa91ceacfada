/*
 * Rebuilds a stored 3.3 lease receipt as a Comprobante, with its queries run in one read
 * transaction. leeComprobante33EnLectura takes the header first, resolves its codes, currency and
 * amounts, and fills the shared parts; then come the lines with their taxes, the tax summary and,
 * last, the complements. A Contexto carries the document's key, its complement and the global sale
 * flag through the line and summary steps. The first error ends the reading and no partial
 * document is returned. Products, units and line taxes whose description has left its catalog
 * count as errors, while header codes may end up empty.
 */
#include "cfdi33/Comprobante33.h"

#include "cfdi/Formato40.h"
#include "cfdi/LecturaComun.h"
#include "cfdi/LeeComprobante.h"
#include "cfdi33/Catalogo33.h"
#include "platform/db/ReadTransaction.h"

namespace cfdi::catalogo33 {

namespace {

Result<Decimal> requerido(const Row &r, const QString &columna, const QString &donde)
{
    return comun::requerido(kFamilia, r, columna, donde);
}

Result<Decimal> opcional(const Row &r, const QString &columna, const QString &donde)
{
    return comun::opcional(kFamilia, r, columna, donde);
}

// The doubled apostrophe of the issuer's name and the article was in the string that was sealed:
// a rewrite must carry it again.
QString conApostrofesDobles(const QString &s)
{
    // replace changes the string it is called on, hence the copy: 12'A becomes 12''A and the
    // argument stays as it was.
    return QString(s).replace(QLatin1Char('\''), QLatin1String("''"));
}

// The comparison is exact, letter case and blanks included: "tasa" or "Tasa " gives false.
bool esTasaOCuota(const QString &factor)
{
    return factor == QLatin1String("Tasa") || factor == QLatin1String("Cuota");
}

// A description that must still be in its catalog: the sealed string holds its code.
Result<QString> codigoObligado(Db &db, const QString &tabla, const QString &columna,
                               const QString &descripcion, const QString &donde, const QString &que,
                               const QString &columnaDescripcion = QStringLiteral("DESCRIPCION"))
{
    auto b = porDescripcion(db, tabla, columna, descripcion, columnaDescripcion);
    if (!b)
        return b.error();
    // Only a missing row is an error. The message names the place, the kind of value and the
    // description, so that the user can find the entry in the document.
    if (!b->hay)
        return comun::invalido(kFamilia, QStringLiteral("catalogo"),
                               QStringLiteral("%1: %2 \"%3\" ya no está en el catálogo del SAT")
                                   .arg(donde, que, descripcion.trimmed()),
                               tabla);
    // A row that exists with a NULL code passes the check above and gives an empty string.
    return b->codigo.toString().trimmed();
}

// What the line and summary steps need to know about the document. It holds the database by
// reference, so it must not outlive the call that created it.
struct Contexto {
    Db &db;
    QString serie;
    int folio;
    // Kept as stored, without trimming, and compared exactly with the complement names.
    QString complemento;
    // Set when INGRESOPOR is exactly kVentaGlobal; the lines then leave out their unit text and
    // the header its payment conditions.
    bool ventaGlobal = false;
};

// Runs one query for each kind of tax, since transfers and withholdings go to separate lists of
// the concept; within each, PARTIDA gives the order. On failure the concept keeps what was
// appended so far, and concepto then drops it.
platform::Status impuestosLinea(Contexto &x, const Row &linea, Concepto &c, const QString &donde)
{
    for (const QString &clase : {QStringLiteral("Traslado"), QStringLiteral("Retencion")}) {
        // The marker inside ciEquals is the fourth of the statement, so `clase` has to stay last
        // in the bound values.
        auto filas =
            x.db.query(QStringLiteral("SELECT * FROM IMPUESTOS WHERE SERIE = ? AND FOLIO = ? AND "
                                      "CONTROL = ? AND %1 ORDER BY PARTIDA")
                           .arg(x.db.ciEquals(QStringLiteral("RETENCIONOTRASLADO"), QStringLiteral("?"))),
                       {x.serie, x.folio, linea.value(QStringLiteral("CONTROL")), clase});
        if (!filas)
            return filas.error();
        for (const Row &t : *filas) {
            auto codigo =
                codigoObligado(x.db, QStringLiteral("CAT_IMPUESTO"), QStringLiteral("C_IMPUESTO"),
                               t.text(QStringLiteral("IMPUESTO")), donde, QStringLiteral("el impuesto"));
            if (!codigo)
                return codigo.error();
            auto base = requerido(t, QStringLiteral("BASE"), donde);
            if (!base)
                return base.error();
            const QString factorGuardado = t.text(QStringLiteral("TIPOFACTOR"));
            const QString factor = limpio(factorGuardado);
            // A withholding must have rate and amount whatever its factor; a transfer only for
            // Tasa or Cuota, so an exempt one carries just its base. The append for withholdings
            // further down opens both optionals unchecked and relies on this condition being true
            // for them.
            const bool conTasa = clase == QLatin1String("Retencion") || esTasaOCuota(factorGuardado);
            OptDecimal tasa;
            OptDecimal importe;
            if (conTasa) {
                auto ta = requerido(t, QStringLiteral("TASAOCUOTA"), donde);
                if (!ta)
                    return ta.error();
                auto im = requerido(t, QStringLiteral("IMPORTE"), donde);
                if (!im)
                    return im.error();
                tasa = *ta;
                importe = *im;
            }
            if (clase == QLatin1String("Traslado"))
                c.traslados.append({*base, formato::codigoImpuesto(*codigo), factor, tasa, importe});
            else
                c.retenciones.append({*base, formato::codigoImpuesto(*codigo), factor, *tasa, *importe});
        }
    }
    return {};
}

// Resolves the line's codes and amounts before it fills any field, then adds taxes and customs
// numbers. `donde` names the line in error messages.
Result<Concepto> concepto(Contexto &x, const Row &l, const QString &donde)
{
    Concepto c;
    auto prodServ = codigoObligado(x.db, QStringLiteral("CAT_CLAVEPRODSERV"),
                                   QStringLiteral("C_CLAVEPRODSERV"), l.text(QStringLiteral("CLAVEPRODSERV")),
                                   donde, QStringLiteral("la clave de producto o servicio"));
    if (!prodServ)
        return prodServ.error();
    // Units are searched by the catalog's NOMBRE column, unlike products and taxes, which use
    // DESCRIPCION.
    auto unidad = codigoObligado(x.db, QStringLiteral("CAT_CLAVEUNIDAD"), QStringLiteral("C_CLAVEUNIDAD"),
                                 l.text(QStringLiteral("CLAVEUNIDAD")), donde,
                                 QStringLiteral("la clave de unidad"), QStringLiteral("NOMBRE"));
    if (!unidad)
        return unidad.error();
    auto importes = comun::importesPartida(kFamilia, l, donde);
    if (!importes)
        return importes.error();

    c.claveProdServ = *prodServ;
    c.noIdentificacion = siHay(limpio(conApostrofesDobles(l.text(QStringLiteral("ARTICULO")))));
    c.cantidad = importes->cantidad;
    c.claveUnidad = limpio(*unidad);
    // A global sale leaves out the free unit text, but its unit code above is still written.
    if (!x.ventaGlobal)
        c.unidad = siHay(limpio(l.text(QStringLiteral("UNIDAD"))));
    c.descripcion = limpio(l.text(QStringLiteral("DESCRIPCION")));
    c.valorUnitario = importes->precio;
    c.importe = importes->importe;
    // A discount of zero is left unset, so that no discount is stated for the line.
    if (importes->descuento.sign() > 0)
        c.descuento = importes->descuento;
    if (auto s = impuestosLinea(x, l, c, donde); !s)
        return s.error();
    // The customs numbers of a line are skipped for the long foreign trade complement name. For
    // other documents a line may have several, and rows with a blank number add nothing.
    if (x.complemento != complemento::kComercioExteriorLargo) {
        auto aduana = x.db.query(QStringLiteral("SELECT NOPEDIMENTOCONCATENADO FROM DATOSADUANALES "
                                                "WHERE SERIE = ? AND FOLIO = ? AND CONTROL = ?"),
                                 {x.serie.trimmed(), x.folio, l.value(QStringLiteral("CONTROL"))});
        if (!aduana)
            return aduana.error();
        for (const Row &a : *aduana) {
            const QString numero = a.text(QStringLiteral("NOPEDIMENTOCONCATENADO")).trimmed();
            if (!numero.isEmpty())
                c.numerosPedimento.append(numero);
        }
    }
    c.cuentaPredial = siHay(l.text(QStringLiteral("CLAVEPREDIAL")).trimmed());
    return c;
}

// The statements of the tax summary, over IMPUESTOS (A) joined to CAT_IMPUESTO (B) by the stored
// description, for one document.
struct ConsultaResumen {
    // Refers to the alias A, which each statement using it has to give to IMPUESTOS.
    QString documento = QStringLiteral("A.SERIE = ? AND A.FOLIO = ?");
    QString retencion;
    QString traslado;
    // COALESCE gives a NULL factor a value to compare. In standard SQL, without it, NOT over an
    // unknown result would be unknown too, and the row would drop out of the non-exempt ones.
    QString noExento;
    // Ends in WHERE, so `documento` has to follow directly. The INNER JOIN silently leaves out
    // taxes whose description has no catalog row; for taxes tied to a line, impuestosLinea has
    // reported that before the summary is built.
    QString union_;
    // Values for the two markers of `documento`. The other conditions use literals, so they can be
    // added in any order without touching this list.
    QVariantList clave;

    ConsultaResumen(Db &db, const Contexto &x)
        : retencion(db.ciEquals(QStringLiteral("A.RETENCIONOTRASLADO"), QStringLiteral("'Retencion'"))),
          traslado(db.ciEquals(QStringLiteral("A.RETENCIONOTRASLADO"), QStringLiteral("'Traslado'"))),
          noExento(QStringLiteral("NOT (%1)")
                       .arg(db.ciEquals(QStringLiteral("COALESCE(A.TIPOFACTOR, '')"),
                                        QStringLiteral("'Exento'")))),
          union_(QStringLiteral("FROM IMPUESTOS A INNER JOIN CAT_IMPUESTO B ON %1 WHERE ")
                     .arg(db.ciEquals(QStringLiteral("rtrim(A.IMPUESTO)"),
                                      QStringLiteral("rtrim(B.DESCRIPCION)")))),
          clave{x.serie, x.folio}
    {
    }
};

// The header's totals, each only when the document has taxes of its kind (exempt transfers aside).
platform::Status totales(Db &db, const ConsultaResumen &q, const Row &h, const QString &donde, Impuestos &i)
{
    // The sum only serves as a test: SUM over no rows is NULL, and then the total stays unset.
    // With rows, the header's figure is taken even if it differs, so a sum of 15.99 beside a
    // header of 16.00 gives 16.00. A sum of zero is not NULL and keeps the total too.
    auto sumaRet = db.scalar(QStringLiteral("SELECT SUM(A.IMPORTE) FROM IMPUESTOS A WHERE %1 AND %2")
                                 .arg(q.documento, q.retencion),
                             q.clave);
    if (!sumaRet)
        return sumaRet.error();
    auto sumaTras = db.scalar(QStringLiteral("SELECT SUM(A.IMPORTE) FROM IMPUESTOS A WHERE %1 AND %2 AND %3")
                                  .arg(q.documento, q.traslado, q.noExento),
                              q.clave);
    if (!sumaTras)
        return sumaTras.error();
    if (!sumaRet->isNull()) {
        auto t = opcional(h, QStringLiteral("TOTALIMPUESTOSRETENIDOS"), donde);
        if (!t)
            return t.error();
        i.totalImpuestosRetenidos = *t;
    }
    if (!sumaTras->isNull()) {
        auto t = opcional(h, QStringLiteral("TOTALIMPUESTOSTRASLADADOS"), donde);
        if (!t)
            return t.error();
        i.totalImpuestosTrasladados = *t;
    }
    return {};
}

// Gives one entry for each tax code, whatever line the rows belong to: withholdings of 10.00 and
// 5.00 under the same code become one of 15.00.
platform::Status retenciones(Db &db, const ConsultaResumen &q, const QString &donde, Impuestos &i)
{
    auto ret = db.query(QStringLiteral("SELECT B.C_IMPUESTO, SUM(A.IMPORTE) AS IMPORTE ") + q.union_ +
                            q.documento + QStringLiteral(" AND ") + q.retencion +
                            QStringLiteral(" GROUP BY B.C_IMPUESTO ORDER BY B.C_IMPUESTO"),
                        q.clave);
    if (!ret)
        return ret.error();
    for (const Row &r : *ret) {
        auto importe = opcional(r, QStringLiteral("IMPORTE"), donde);
        if (!importe)
            return importe.error();
        i.retenciones.append(
            {formato::codigoImpuesto(r.text(QStringLiteral("C_IMPUESTO")).trimmed()), *importe});
    }
    return {};
}

// Transfers only when the first non-exempt one has a rate or quota, as the documents were stamped.
platform::Status traslados(Db &db, const ConsultaResumen &q, const QString &donde, Impuestos &i)
{
    auto primero =
        db.query(db.limit(QStringLiteral("SELECT A.TIPOFACTOR FROM IMPUESTOS A WHERE %1 AND %2 AND %3")
                              .arg(q.documento, q.traslado, q.noExento),
                          1),
                 q.clave);
    if (!primero)
        return primero.error();
    // A document whose transfers are all exempt has no row here and ends without transfers in its
    // summary; that is not an error.
    if (primero->isEmpty() || !esTasaOCuota(primero->first().text(QStringLiteral("TIPOFACTOR"))))
        return {};
    // Rows merge only when code, factor and rate agree: two at 0.16 with 16.00 and 32.00 give one
    // entry of 48.00, while one at 0.08 stays on its own.
    auto tras = db.query(
        QStringLiteral("SELECT B.C_IMPUESTO, A.TIPOFACTOR, A.TASAOCUOTA, SUM(A.IMPORTE) AS IMPORTE ") +
            q.union_ + q.documento + QStringLiteral(" AND ") + q.traslado +
            QStringLiteral(" GROUP BY B.C_IMPUESTO, A.TIPOFACTOR, A.TASAOCUOTA "
                           "ORDER BY B.C_IMPUESTO, A.TIPOFACTOR, A.TASAOCUOTA"),
        q.clave);
    if (!tras)
        return tras.error();
    for (const Row &r : *tras) {
        const QString factor = r.text(QStringLiteral("TIPOFACTOR"));
        // The grouped statement does not filter by factor, so exempt groups come back with the
        // others and are dropped here.
        if (!esTasaOCuota(factor))
            continue;
        auto tasa = opcional(r, QStringLiteral("TASAOCUOTA"), donde);
        if (!tasa)
            return tasa.error();
        auto importe = opcional(r, QStringLiteral("IMPORTE"), donde);
        if (!importe)
            return importe.error();
        // The first value is the base, left at its default because the 3.3 summary has none.
        i.traslados.append({Decimal(),
                            formato::codigoImpuesto(r.text(QStringLiteral("C_IMPUESTO")).trimmed()), factor,
                            *tasa, *importe});
    }
    return {};
}

// The summary is taken from the tax rows as stored, grouped by the catalog's codes; the totals
// are the header's.
Result<Impuestos> resumen(Contexto &x, const Row &h, const QString &donde)
{
    Impuestos i;
    const ConsultaResumen q(x.db, x);
    auto hay = x.db.scalar(QStringLiteral("SELECT COUNT(*) FROM IMPUESTOS A WHERE ") + q.documento, q.clave);
    if (!hay)
        return hay.error();
    // Without tax rows the summary stays empty and the header's totals are not read.
    if (hay->toInt() == 0)
        return i;
    if (auto s = totales(x.db, q, h, donde, i); !s)
        return s.error();
    if (auto s = retenciones(x.db, q, donde, i); !s)
        return s.error();
    if (auto s = traslados(x.db, q, donde, i); !s)
        return s.error();
    return i;
}

// The currency and its amount mask: MXN in the default mask for a description whose code is NULL;
// neither for a description with no row, nor for a header without one.
platform::Status moneda(Db &db, const Row &h, Comprobante &c)
{
    if (h.isNull(QStringLiteral("MONEDA")))
        return {};
    // The qualified name is needed: this function hides the catalog's function of the same name,
    // which takes a description and a mask.
    auto m = catalogo33::moneda(db, h.text(QStringLiteral("MONEDA")), kMascaraDocumento);
    if (!m)
        return m.error();
    // The outer Result is known to be good here; this tests the optional inside it, which is empty
    // when the catalog has no such currency.
    if (*m) {
        c.moneda = (*m)->codigo;
        c.mascaraImporte = (*m)->mascara;
    }
    return {};
}

// Several steps depend on earlier ones: the type decides which payment data is set, and the
// complements need the issuer's RFC that comunes fills. It is meant to run inside the read
// transaction that leeComprobante33 opens.
Result<Comprobante> leeComprobante33EnLectura(Db &db, const QString &serie, int folio)
{
    auto encabezado = comun::encabezado(kFamilia, db, QStringLiteral("HONORARIOS"),
                                        QStringLiteral("documento"), serie, folio);
    if (!encabezado)
        return encabezado.error();
    // `h` and `donde` refer into `encabezado`, which has to stay alive to the end of the function.
    const Row &h = encabezado->h;
    const QString &donde = encabezado->donde;
    Contexto x{db, serie, folio, h.text(QStringLiteral("COMPLEMENTO")),
               h.text(QStringLiteral("INGRESOPOR")) == kVentaGlobal};

    QString forma, tipo, metodo;
    // NULL columns are skipped, so the defaults do not apply to them: a NULL FORMAPAGO leaves
    // `forma` empty, not "99".
    if (auto s = catalogo33::codigos(
            db, h,
            {
                {"FORMAPAGO", "CAT_FORMAPAGO", "C_FORMAPAGO", "99", &forma},
                {"TIPODECOMPROBANTE", "CAT_TIPODECOMPROBANTE", "C_TIPODECOMPROBANTE", "", &tipo},
                {"METODOPAGO", "CAT_METODOPAGO", "C_METODOPAGO", "PUE", &metodo},
            },
            true);
        !s)
        return s.error();

    Comprobante c;
    c.version = kVersion33;
    if (auto s = moneda(db, h, c); !s)
        return s.error();
    // Types T and P go without payment form, conditions, payment method and tax summary. An empty
    // type counts as an ordinary document.
    const bool tp = tipo == QLatin1String("T") || tipo == QLatin1String("P");
    if (auto s = comun::serieFolioFecha(kFamilia, *encabezado, serie, folio, c); !s)
        return s.error();
    if (!tp && x.complemento != complemento::kRecepcionPagos)
        c.formaPago = siHay(forma);
    // The text follows from the payment method: PUE gives CONTADO and anything else CREDITO, an
    // empty method included.
    if (!tp && !x.ventaGlobal)
        c.condicionesDePago =
            metodo == QLatin1String("PUE") ? QStringLiteral("CONTADO") : QStringLiteral("CREDITO");
    if (auto s = comun::importes(kFamilia, h, tp, donde, c); !s)
        return s.error();
    c.tipoDeComprobante = tipo;
    if (!tp)
        c.metodoPago = siHay(metodo);
    // A global sale turns off the first two options; the second also needs the foreign trade
    // complement.
    const catalogo33::Opciones33 opciones{
        !x.ventaGlobal, x.complemento == complemento::kComercioExterior && !x.ventaGlobal, true};
    if (auto s = catalogo33::comunes(db, h, serie, folio, opciones, c); !s)
        return s.error();

    // The callback reads through `x` by reference and gets, with each row, the text that names
    // that line in errors.
    auto lineas = comun::conceptos(db, serie, folio, [&x](const Row &linea, const QString &dondeLinea) {
        return concepto(x, linea, dondeLinea);
    });
    if (!lineas)
        return lineas.error();
    c.conceptos = *lineas;
    if (x.complemento == complemento::kIedu) {
        // The education node belongs to the document: every concept carries it.
        auto iedu = lectura::instEducativas(db, serie, folio);
        if (!iedu)
            return iedu.error();
        for (auto &con : c.conceptos)
            con.iedu = *iedu;
    }
    // Only the summary depends on the type; the taxes read with each line stay in the concepts for
    // T and P too.
    if (!tp) {
        auto imp = resumen(x, h, donde);
        if (!imp)
            return imp.error();
        c.impuestos = *imp;
    }
    // Has to come after comunes, which sets the issuer's RFC passed here.
    if (auto s = lectura::complementos(db, serie, folio, x.complemento, c.emisor.rfc, cce::kVersion11, c); !s)
        return s.error();
    return c;
}

} // namespace

} // namespace cfdi::catalogo33

namespace cfdi {

// One read transaction spans the header, line, tax and catalog queries, so that they are read as
// one unit.
platform::Result<Comprobante> leeComprobante33(platform::db::Db &db, const QString &serie, int folio)
{
    return platform::db::inReadTransaction(
        db, [&] { return catalogo33::leeComprobante33EnLectura(db, serie, folio); });
}

} // namespace cfdi
