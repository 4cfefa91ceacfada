#include "printing/DatosImpresion.h"

#include "platform/db/Db.h"
#include "printing/TextosImpresion.h"

namespace printing {

using platform::Error;
using platform::ErrorKind;

namespace {

Error falta(const QString &que, const QString &detalle)
{
    return Error{ErrorKind::Validation, QStringLiteral("printing.datos"),
                 QStringLiteral("No se puede imprimir el documento: ") + que, detalle};
}

QString documento(const QString &serie, int folio)
{
    return serie + QLatin1Char(' ') + QString::number(folio);
}

} // namespace

platform::Result<EmisorImpresion> LeeEmisorImpresion(platform::db::Db &db)
{
    auto varsis = db.query(db.limit(QStringLiteral("SELECT * FROM VARSIS"), 1));
    if (!varsis)
        return varsis.error();
    if (varsis->isEmpty())
        return falta(QStringLiteral("no están capturados los datos del emisor"), QStringLiteral("VARSIS"));
    const auto &v = varsis->first();
    EmisorImpresion e;
    e.empresa = v.text(QStringLiteral("EMPRESA"));
    e.contribuyente = v.text(QStringLiteral("CONTRIBUYENTE"));
    if (e.contribuyente == e.empresa)
        e.contribuyente.clear();
    e.lineaDireccion =
        LineaDireccionEmisor(v.text(QStringLiteral("DIRECCION")), v.text(QStringLiteral("COLONIA")));
    e.lineaCiudad = LineaCiudadEmisor(v.text(QStringLiteral("CIUDAD")), v.text(QStringLiteral("ESTADO")),
                                      v.text(QStringLiteral("DELEGACION")));
    e.lineaRfc = LineaRfcEmisor(v.text(QStringLiteral("RFC")), v.text(QStringLiteral("CP")),
                                v.text(QStringLiteral("LADA")), v.text(QStringLiteral("TELEFONO")));
    e.logotipo = v.text(QStringLiteral("LOGOTIPO"));
    return e;
}

platform::Result<DatosImpresionFactura> LeeDatosImpresionFactura(platform::db::Db &db, const QString &serie,
                                                                 int folio)
{
    const QString s = serie.trimmed();
    DatosImpresionFactura d;

    auto lineas = db.scalar(
        QStringLiteral("SELECT COUNT(FOLIO) FROM DETHONORARIOS WHERE SERIE=? AND FOLIO=?"), {s, folio});
    if (!lineas)
        return lineas.error();
    d.registros = lineas->toDouble();

    auto clafiel = db.query(db.limit(QStringLiteral("SELECT RUTA FROM CLAFIEL WHERE SERIE=?"), 1), {s});
    if (!clafiel)
        return clafiel.error();
    if (clafiel->isEmpty() || clafiel->first().isNull(QStringLiteral("RUTA")))
        return falta(QStringLiteral("la serie no tiene carpeta de salida"), s);
    d.ruta = clafiel->first().text(QStringLiteral("RUTA"));

    auto encabezado = db.query(
        db.limit(QStringLiteral("SELECT * FROM HONORARIOS WHERE SERIE=? AND FOLIO=?"), 1), {s, folio});
    if (!encabezado)
        return encabezado.error();
    QDateTime fecha;
    bool sinFecha = true;
    bool sinPlazo = true;
    int plazo = 0;
    if (!encabezado->isEmpty()) {
        const auto &h = encabezado->first();
        d.hayDocumento = true;
        d.sucursal = h.text(QStringLiteral("SUCURSAL"));
        const QVariant cancelada = h.value(QStringLiteral("CANCELADA"));
        d.cancelada = !cancelada.isNull() && cancelada.toInt() != 0;
        d.pagare = h.text(QStringLiteral("PAGARE"));
        d.promocion = h.text(QStringLiteral("PROMOCION"));
        d.servicio = h.text(QStringLiteral("SERVICIO"));
        d.cupon = h.text(QStringLiteral("CUPON"));
        d.garantia = h.text(QStringLiteral("GARANTIA"));
        d.direccionCliente = h.text(QStringLiteral("DIRECCION"));
        d.nombreCliente = h.text(QStringLiteral("NOMBRE"));
        d.coloniaCliente = h.text(QStringLiteral("COLONIA"));
        d.DRelacionados = int(h.integer(QStringLiteral("COMP_RELACIONADOS")));
        sinFecha = h.isNull(QStringLiteral("FECHA"));
        fecha = h.dateTime(QStringLiteral("FECHA"));
        sinPlazo = h.isNull(QStringLiteral("PLAZO"));
        plazo = int(h.integer(QStringLiteral("PLAZO")));
    }

    auto aduanas = db.scalar(QStringLiteral("SELECT COUNT(*) FROM DATOSADUANALES WHERE SERIE=? AND FOLIO=?"),
                             {s, folio});
    if (!aduanas)
        return aduanas.error();
    d.DAduanales = aduanas->toInt() > 0 ? 1 : 0;

    auto totales =
        db.query(db.limit(QStringLiteral("SELECT TOTAL,MONEDA FROM HONORARIOS WHERE FOLIO=? AND SERIE=?"), 1),
                 {folio, s});
    if (!totales)
        return totales.error();
    if (totales->isEmpty())
        return falta(QStringLiteral("el documento no existe"), documento(s, folio));
    const auto &t = totales->first();
    const QString moneda = t.text(QStringLiteral("MONEDA"));
    auto total = platform::Decimal::fromVariant(t.value(QStringLiteral("TOTAL")));
    if (!total)
        return total.error();

    if (!d.pagare.isEmpty()) {
        if (sinFecha || sinPlazo || !fecha.isValid())
            return falta(QStringLiteral("el pagaré necesita la fecha y el plazo del documento"),
                         documento(s, folio));
        d.tasaPagare = TasaPagare(d.pagare);
        d.plazoPagare = PlazoPagare(d.pagare);
        d.fechaPagare = FechaPagare(fecha);
        d.vencimientoPagare = VencimientoPagare(fecha, plazo);
        d.anioPagare = fecha.date().year();
        d.importePagare = total->format(QStringLiteral("$ ###,##0.00"));
    }

    if (!PalabraMoneda(moneda).isEmpty()) {
        if (t.isNull(QStringLiteral("TOTAL")))
            return falta(QStringLiteral("el documento no tiene total"), documento(s, folio));
        d.letra = ImporteConLetra(*total, moneda);
    }

    auto emisor = LeeEmisorImpresion(db);
    if (!emisor)
        return emisor.error();
    d.emisor = *emisor;

    auto sucursal = db.query(
        db.limit(QStringLiteral("SELECT CIUDAD,ESTADO FROM SUCURSALES WHERE SUCURSAL=?"), 1), {d.sucursal});
    if (!sucursal)
        return sucursal.error();
    if (sucursal->isEmpty())
        return falta(QStringLiteral("no existe la sucursal del documento"), d.sucursal);
    d.lineaSucursal = sucursal->first().text(QStringLiteral("CIUDAD")) + QStringLiteral(", ") +
                      sucursal->first().text(QStringLiteral("ESTADO"));
    return d;
}

} // namespace printing
