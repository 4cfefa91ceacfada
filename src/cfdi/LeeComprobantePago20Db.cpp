#include "cfdi/LeeComprobante.h"
#include "cfdi/Pagos20.h"
#include "platform/db/ReadTransaction.h"
#include "shell/TextoUtil.h"

namespace cfdi {

using platform::Decimal;
using platform::Error;
using platform::ErrorKind;
using platform::Result;
using platform::db::Db;
using platform::db::Row;

namespace {

Error invalido(const QString &codigo, const QString &mensaje, const QString &detalle = {})
{
    return Error{ErrorKind::Validation, QStringLiteral("cfdi.") + codigo, mensaje, detalle};
}

OptText siHay(const QString &s)
{
    return s.isEmpty() ? OptText() : OptText(s);
}

Result<Decimal> requerido(const Row &r, const QString &columna, const QString &donde)
{
    if (r.isNull(columna))
        return invalido(QStringLiteral("vacio"), QStringLiteral("%1 no tiene %2").arg(donde, columna));
    auto v = Decimal::fromVariant(r.value(columna));
    if (!v)
        return invalido(QStringLiteral("numero"),
                        QStringLiteral("%1: %2 no es un número").arg(donde, columna), v.error().detail);
    return v;
}

} // namespace

namespace {

Result<ComprobantePago20> leeComprobantePago20EnLectura(Db &db, const QString &serie, int folio)
{
    const QString documento = QStringLiteral("%1%2").arg(serie.trimmed()).arg(folio);
    auto encabezado = db.query(
        db.limit(QStringLiteral("SELECT * FROM PAGOS WHERE SERIE = ? AND FOLIO = ?"), 1), {serie, folio});
    if (!encabezado)
        return encabezado.error();
    if (encabezado->isEmpty())
        return invalido(QStringLiteral("documento"),
                        QStringLiteral("No existe el recibo de pago %1").arg(documento));
    const Row &h = encabezado->first();
    auto valores = ResuelveValoresComprobante(db, h);
    if (!valores)
        return valores.error();
    const ValoresComprobante &v = *valores;
    const QString donde = QStringLiteral("El recibo de pago %1").arg(documento);

    ComprobantePago20 p;
    p.complemento = v.complemento.trimmed();
    Comprobante &c = p.comprobante;
    if (!serie.trimmed().isEmpty())
        c.serie = serie.trimmed();
    c.folio = QString::number(folio);
    const QDateTime fecha = h.dateTime(QStringLiteral("FECHA"));
    if (!fecha.isValid())
        return invalido(QStringLiteral("vacio"), QStringLiteral("%1 no tiene FECHA").arg(donde));
    c.fecha = fecha.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));

    auto clafiel =
        db.query(db.limit(QStringLiteral("SELECT CERTIFICADO FROM CLAFIEL WHERE SERIE = ?"), 1), {serie});
    if (!clafiel)
        return clafiel.error();
    if (!clafiel->isEmpty())
        c.noCertificado = clafiel->first().text(QStringLiteral("CERTIFICADO")).trimmed();
    // A receipt with the payments complement states no payment terms; otherwise they follow the
    // credit days (none stored counts as credit).
    if (p.complemento != kRecepcionPagos20)
        c.condicionesDePago = !h.isNull(QStringLiteral("PLAZO")) && h.integer(QStringLiteral("PLAZO")) == 0
                                  ? QStringLiteral("CONTADO")
                                  : QStringLiteral("CREDITO");

    auto subtotal = requerido(h, QStringLiteral("SUBTOTAL"), donde);
    if (!subtotal)
        return subtotal.error();
    auto total = requerido(h, QStringLiteral("TOTAL"), donde);
    if (!total)
        return total.error();
    c.subTotal = *subtotal;
    c.total = *total;
    c.mascaraImporte = QStringLiteral("0");
    c.moneda = v.moneda;
    c.tipoDeComprobante = v.tipoDeComprobante.trimmed();
    c.exportacion = v.exportacion.trimmed();
    if (!v.esTrasladoOPago())
        c.metodoPago = siHay(v.metodoPago.trimmed());
    c.lugarExpedicion = v.lugarExpedicion.trimmed();
    c.confirmacion = siHay(v.confirmacion.trimmed());

    if (v.publicoEnGeneral) {
        auto g = db.query(
            db.limit(QStringLiteral("SELECT * FROM INFORMACIONGLOBAL WHERE Serie = ? AND Folio = ?"), 1),
            {serie, folio});
        if (!g)
            return g.error();
        if (!g->isEmpty())
            c.informacionGlobal = InformacionGlobal{g->first().text(QStringLiteral("Periodicidad")).trimmed(),
                                                    g->first().text(QStringLiteral("Meses")).trimmed(),
                                                    g->first().text(QStringLiteral("Año")).trimmed()};
    }
    if (v.compRelacionados == 1) {
        auto r = db.query(
            QStringLiteral("SELECT TIPORELACION, UUID FROM COMP_RELACIONADOS WHERE SERIE = ? AND FOLIO = ? "
                           "ORDER BY TIPORELACION, UUID"),
            {serie, folio});
        if (!r)
            return r.error();
        QString tipoActual;
        for (const Row &row : *r) {
            const QString tipo = row.text(QStringLiteral("TIPORELACION"));
            if (c.relacionados.isEmpty() || tipo != tipoActual) {
                c.relacionados.append({tipo.trimmed(), {}});
                tipoActual = tipo;
            }
            c.relacionados.last().uuids.append(row.text(QStringLiteral("UUID")).trimmed());
        }
    }

    auto varsis = db.query(db.limit(QStringLiteral("SELECT * FROM VARSIS"), 1));
    if (!varsis)
        return varsis.error();
    if (varsis->isEmpty())
        return invalido(QStringLiteral("emisor"),
                        QStringLiteral("No están capturados los datos del contribuyente"));
    const Row &emisor = varsis->first();
    c.emisor.rfc = emisor.text(QStringLiteral("RFC")).toUpper().trimmed();
    c.emisor.nombre = emisor.text(QStringLiteral("Denominacion")).toUpper().trimmed();
    // A payment receipt keeps the issuer's regime whatever the global period.
    c.emisor.regimenFiscal = v.regimenEmisor.trimmed();
    c.emisor.facAtrAdquirente = siHay(emisor.text(QStringLiteral("FacAtrAdquirente")).trimmed());

    c.receptor = resuelveReceptor(v);
    // A payment receipt for a foreign receiver states the residence and the registration number
    // captured with it, both or neither: the standard asks for the residence with the number.
    const QString residencia = shell::LimpiaTexto(v.residenciaFiscal).trimmed();
    const QString registro = shell::LimpiaTexto(v.numRegIdTrib).trimmed();
    if (p.complemento == kRecepcionPagos20 && c.receptor.rfc == kRfcExtranjero && !residencia.isEmpty() &&
        !registro.isEmpty()) {
        c.receptor.residenciaFiscal = residencia;
        c.receptor.numRegIdTrib = registro;
    }
    return p;
}

} // namespace

Result<ComprobantePago20> leeComprobantePago20(Db &db, const QString &serie, int folio)
{
    return platform::db::inReadTransaction(db,
                                           [&] { return leeComprobantePago20EnLectura(db, serie, folio); });
}

} // namespace cfdi
