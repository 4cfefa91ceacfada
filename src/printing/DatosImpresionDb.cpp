/*
 * Collects what a launcher needs to print a lease receipt, a payment receipt or a note. The three
 * readers share one course: comienzo counts the lines, finds the output folder and fetches the
 * header row, then the header's values are taken, and emisorYSucursal adds the issuer and the
 * branch. The helpers fill a single DatosImpresion passed by reference and hand back a status, and
 * the first failure ends the read. For both kinds of receipt the header must come before the
 * branch, since it names the branch to look up.
 */
#include "printing/DatosImpresion.h"

#include "platform/db/Db.h"
#include "printing/TextosImpresion.h"
#include "shell/NumeroALetras.h"

namespace printing {

using platform::Decimal;
using platform::Error;
using platform::ErrorKind;

namespace {

// `que` completes the Spanish sentence after the colon, and `detalle` carries what identifies the
// case, such as the "A 15" that documento makes of series A and folio 15.
Error falta(const QString &que, const QString &detalle)
{
    return Error{ErrorKind::Validation, QStringLiteral("printing.datos"),
                 QStringLiteral("No se puede imprimir el documento: ") + que, detalle};
}

QString documento(const QString &serie, int folio)
{
    return serie + QLatin1Char(' ') + QString::number(folio);
}

// Rows of a document by its key in a table of the program's own list (never from input).
platform::Result<platform::db::Rows> porClave(platform::db::Db &db, const char *sql, const QString &serie,
                                              int folio)
{
    return db.query(QString::fromLatin1(sql), {serie, folio});
}

// The table name goes into the SQL text, so it must be a literal of this program. The series is
// bound as it comes, here and in the other helpers, so the readers trim it beforehand. A document
// without lines counts 0, which is no error.
platform::Status cuenta(platform::db::Db &db, const char *tabla, const QString &serie, int folio,
                        double &destino)
{
    auto n = db.scalar(
        QStringLiteral("SELECT COUNT(FOLIO) FROM %1 WHERE SERIE=? AND FOLIO=?").arg(QLatin1String(tabla)),
        {serie, folio});
    if (!n)
        return n.error();
    destino = n->toDouble();
    return {};
}

platform::Status ruta(platform::db::Db &db, const QString &serie, QString &destino)
{
    auto clafiel = db.query(db.limit(QStringLiteral("SELECT RUTA FROM CLAFIEL WHERE SERIE=?"), 1), {serie});
    if (!clafiel)
        return clafiel.error();
    // A series without a row and one whose RUTA is NULL give the same error; a RUTA that is empty
    // but not NULL passes.
    if (clafiel->isEmpty() || clafiel->first().isNull(QStringLiteral("RUTA")))
        return falta(QStringLiteral("la serie no tiene carpeta de salida"), serie);
    destino = clafiel->first().text(QStringLiteral("RUTA"));
    return {};
}

// The header row's branch, state and optional texts, and the promissory note's values.
platform::Status encabezado(const platform::db::Row &h, const QString &clave, DatosImpresion &d)
{
    d.hayDocumento = true;
    d.sucursal = h.text(QStringLiteral("SUCURSAL"));
    const QVariant cancelada = h.value(QStringLiteral("CANCELADA"));
    // NULL and 0 both mean not cancelled.
    d.cancelada = !cancelada.isNull() && cancelada.toInt() != 0;
    d.pagare = h.text(QStringLiteral("PAGARE"));
    d.promocion = h.text(QStringLiteral("PROMOCION"));
    d.servicio = h.text(QStringLiteral("SERVICIO"));
    d.cupon = h.text(QStringLiteral("CUPON"));
    d.garantia = h.text(QStringLiteral("GARANTIA"));
    d.direccionCliente = h.text(QStringLiteral("DIRECCION"));
    d.nombreCliente = h.text(QStringLiteral("NOMBRE"));
    d.coloniaCliente = h.text(QStringLiteral("COLONIA"));
    // Without a promissory note the remaining fields keep their defaults, and a missing date, term
    // or total does not stop the printing.
    if (d.pagare.isEmpty())
        return {};
    const QDateTime fecha = h.dateTime(QStringLiteral("FECHA"));
    // The due date is worked out from both values, so they are checked before any field of the
    // note is filled.
    if (!fecha.isValid() || h.isNull(QStringLiteral("PLAZO")))
        return falta(QStringLiteral("el pagaré necesita la fecha y el plazo del documento"), clave);
    auto total = Decimal::fromVariant(h.value(QStringLiteral("TOTAL")));
    if (!total)
        return total.error();
    // The rate and the printed term are taken from the PAGARE text itself, whereas the due date
    // below uses the header's PLAZO column.
    d.tasaPagare = TasaPagare(d.pagare);
    d.plazoPagare = PlazoPagare(d.pagare);
    d.fechaPagare = FechaPagare(fecha);
    d.vencimientoPagare = VencimientoPagare(fecha, int(h.integer(QStringLiteral("PLAZO"))));
    d.anioPagare = fecha.date().year();
    d.importePagare = total->format(QStringLiteral("$ ###,##0.00"));
    return {};
}

platform::Status aduanas(platform::db::Db &db, const QString &serie, int folio, DatosImpresion &d)
{
    auto n = db.scalar(QStringLiteral("SELECT COUNT(*) FROM DATOSADUANALES WHERE SERIE=? AND FOLIO=?"),
                       {serie, folio});
    if (!n)
        return n.error();
    // Reduces the count to a flag: five customs rows give 1, none gives 0.
    d.DAduanales = n->toInt() > 0 ? 1 : 0;
    return {};
}

platform::Status lineaSucursal(platform::db::Db &db, const QString &sucursal, DatosImpresion &d)
{
    auto r = db.query(db.limit(QStringLiteral("SELECT CIUDAD,ESTADO FROM SUCURSALES WHERE SUCURSAL=?"), 1),
                      {sucursal});
    if (!r)
        return r.error();
    if (r->isEmpty())
        return falta(QStringLiteral("no existe la sucursal del documento"), sucursal);
    d.lineaSucursal = r->first().text(QStringLiteral("CIUDAD")) + QStringLiteral(", ") +
                      r->first().text(QStringLiteral("ESTADO"));
    return {};
}

// The line count (from `lineas`) and the output folder of a document, and its header row by
// `sqlEncabezado` (none when the document does not exist).
platform::Result<platform::db::Rows> comienzo(platform::db::Db &db, const char *lineas,
                                              const char *sqlEncabezado, const QString &serie, int folio,
                                              DatosImpresion &d)
{
    // The count and the folder come before the header, so a series without a folder is reported
    // even when the document does not exist. An empty result is passed on for each reader to deal
    // with.
    if (auto st = cuenta(db, lineas, serie, folio, d.registros); !st)
        return st.error();
    if (auto st = ruta(db, serie, d.ruta); !st)
        return st.error();
    return porClave(db, sqlEncabezado, serie, folio);
}

// The issuer block and the line of the branch `sucursal`, which close every reading.
platform::Status emisorYSucursal(platform::db::Db &db, const QString &sucursal, DatosImpresion &d,
                                 bool denominacion = false)
{
    auto emisor = LeeEmisorImpresion(db, denominacion);
    if (!emisor)
        return emisor.error();
    d.emisor = *emisor;
    return lineaSucursal(db, sucursal, d);
}

} // namespace

platform::Result<EmisorImpresion> LeeEmisorImpresion(platform::db::Db &db, bool denominacion)
{
    auto varsis = db.query(db.limit(QStringLiteral("SELECT * FROM VARSIS"), 1));
    if (!varsis)
        return varsis.error();
    if (varsis->isEmpty())
        return falta(QStringLiteral("no están capturados los datos del emisor"), QStringLiteral("VARSIS"));
    const auto &v = varsis->first();
    EmisorImpresion e;
    e.empresa = v.text(QStringLiteral("EMPRESA"));
    e.contribuyente = v.text(denominacion ? QStringLiteral("Denominacion") : QStringLiteral("CONTRIBUYENTE"));
    // The comparison is exact, so two names that differ only in letter case are both printed.
    if (e.contribuyente == e.empresa)
        e.contribuyente.clear();
    e.lineaDireccion =
        LineaDireccionEmisor(v.text(QStringLiteral("DIRECCION")), v.text(QStringLiteral("COLONIA")));
    e.lineaCiudad = LineaCiudadEmisor(v.text(QStringLiteral("CIUDAD")), v.text(QStringLiteral("ESTADO")),
                                      v.text(QStringLiteral("DELEGACION")));
    e.lineaRfc = LineaRfcEmisor(v.text(QStringLiteral("RFC")), v.text(QStringLiteral("CP")),
                                v.text(QStringLiteral("LADA")), v.text(QStringLiteral("TELEFONO")));
    e.logotipo = v.text(QStringLiteral("LOGOTIPO"));
    e.datosLogotipo = v.value(QStringLiteral("DATOSLOGOTIPO")).toByteArray();
    return e;
}

platform::Result<DatosImpresion> LeeDatosImpresionFactura(platform::db::Db &db, const QString &serie,
                                                          int folio)
{
    const QString s = serie.trimmed();
    const QString clave = documento(s, folio);
    DatosImpresion d;
    auto fila =
        comienzo(db, "DETHONORARIOS", "SELECT * FROM HONORARIOS WHERE SERIE=? AND FOLIO=?", s, folio, d);
    if (!fila)
        return fila.error();
    // A missing row is let through at this point and reported only after the customs query, so a
    // database error there comes first.
    if (!fila->isEmpty()) {
        d.DRelacionados = int(fila->first().integer(QStringLiteral("COMP_RELACIONADOS")));
        d.complemento = fila->first().text(QStringLiteral("COMPLEMENTO")).trimmed();
        if (auto st = encabezado(fila->first(), clave, d); !st)
            return st.error();
    }
    if (auto st = aduanas(db, s, folio, d); !st)
        return st.error();
    if (fila->isEmpty())
        return falta(QStringLiteral("el documento no existe"), clave);
    const auto &t = fila->first();
    const QString moneda = t.text(QStringLiteral("MONEDA"));
    // A currency without a word needs no total: the amount in words stays empty and the TOTAL
    // column is not looked at here.
    if (!PalabraMoneda(moneda).isEmpty()) {
        // The separate NULL test gives an error that names the document.
        if (t.isNull(QStringLiteral("TOTAL")))
            return falta(QStringLiteral("el documento no tiene total"), clave);
        auto total = Decimal::fromVariant(t.value(QStringLiteral("TOTAL")));
        if (!total)
            return total.error();
        d.letra = ImporteConLetra(*total, moneda);
    }
    if (auto st = emisorYSucursal(db, d.sucursal, d); !st)
        return st.error();
    return d;
}

platform::Result<DatosImpresion> LeeDatosImpresionPago(platform::db::Db &db, const QString &serie, int folio)
{
    const QString s = serie.trimmed();
    DatosImpresion d;
    auto fila = comienzo(db, "PAGOS_DETDR", "SELECT * FROM PAGOS WHERE SERIE=? AND FOLIO=?", s, folio, d);
    if (!fila)
        return fila.error();
    // Without a header row d.sucursal stays empty, so a missing receipt comes out as the branch
    // lookup's error rather than as one about the document.
    if (!fila->isEmpty())
        if (auto st = encabezado(fila->first(), documento(s, folio), d); !st)
            return st.error();
    // The final `true` takes the name beside the company from Denominacion instead of
    // CONTRIBUYENTE.
    if (auto st = emisorYSucursal(db, d.sucursal, d, true); !st)
        return st.error();
    return d;
}

platform::Result<DatosImpresion> LeeDatosImpresionNota(platform::db::Db &db, const QString &serie, int folio,
                                                       int tipoNota)
{
    struct Tipo {
        const char *lineas;
        const char *encabezado;
        const char *titulo;
    };
    // The entries stand in the order of the note kinds, so kind 1 is index 0 and kind 3 is index
    // 2. The range check below must grow with this table, because any other kind would index
    // outside it.
    static const Tipo tipos[] = {
        {"DETNCRED", "SELECT * FROM NOTASCRED WHERE SERIE=? AND FOLIO=?", "NOTA CREDITO"},
        {"DETNCARGO", "SELECT * FROM NOTASCARGO WHERE SERIE=? AND FOLIO=?", "NOTA CARGO"},
        {"DETNDESC", "SELECT * FROM NOTASDESC WHERE SERIE=? AND FOLIO=?", "NOTA DESCTO"}};
    if (tipoNota < 1 || tipoNota > 3)
        return falta(QStringLiteral("tipo de nota desconocido"), QString::number(tipoNota));
    const Tipo &t = tipos[tipoNota - 1];
    const QString s = serie.trimmed();
    DatosImpresion d;
    d.titulo = QString::fromLatin1(t.titulo);
    auto fila = comienzo(db, t.lineas, t.encabezado, s, folio, d);
    if (!fila)
        return fila.error();
    QString moneda;
    platform::Decimal total;
    // A missing note is not an error in this reader: the currency stays empty, no words are made,
    // and the read goes on with the fixed branch. The caller has to look at hayDocumento. When the
    // row does exist its TOTAL must convert, whatever the currency.
    if (!fila->isEmpty()) {
        const auto &h = fila->first();
        d.hayDocumento = true;
        const QVariant cancelada = h.value(QStringLiteral("Cancelada"));
        d.cancelada = !cancelada.isNull() && cancelada.toInt() != 0;
        moneda = h.text(QStringLiteral("Moneda")).trimmed().toUpper();
        d.DRelacionados = int(h.integer(QStringLiteral("Comp_Relacionados")));
        auto t2 = Decimal::fromVariant(h.value(QStringLiteral("TOTAL")));
        if (!t2)
            return t2.error();
        total = *t2;
    }
    if (auto st = aduanas(db, s, folio, d); !st)
        return st.error();
    // The text was trimmed and put in capitals above, so " usd " gives DOLARES. Accents are not
    // removed, so "DÓLAR AMERICANO" matches nothing, and any unknown currency leaves `letra`
    // empty.
    QString palabra;
    if (moneda == QLatin1String("MXN") || moneda == QLatin1String("PESO MEXICANO"))
        palabra = QStringLiteral("PESOS");
    else if (moneda == QLatin1String("USD") || moneda == QLatin1String("DOLAR AMERICANO"))
        palabra = QStringLiteral("DOLARES");
    else if (moneda == QLatin1String("EUR") || moneda == QLatin1String("EURO"))
        palabra = QStringLiteral("EUROS");
    if (!palabra.isEmpty())
        d.letra = shell::NumeroALetras(total, palabra);
    // Branch "1" must exist in SUCURSALES, or no note can be printed. The note's own branch is not
    // read, and d.sucursal stays empty.
    if (auto st = emisorYSucursal(db, QStringLiteral("1"), d); !st)
        return st.error();
    return d;
}

} // namespace printing
