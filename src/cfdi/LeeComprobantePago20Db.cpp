#include "cfdi/LecturaComun.h"
#include "cfdi/Pagos20.h"
#include "platform/db/ReadTransaction.h"
#include "shell/TextoUtil.h"

namespace cfdi {

using platform::Result;
using platform::db::Db;
using platform::db::Row;

namespace {

constexpr auto kFamilia = comun::Familia::Cfdi;

Result<ComprobantePago20> leeComprobantePago20EnLectura(Db &db, const QString &serie, int folio)
{
    const QString documento = QStringLiteral("%1%2").arg(serie.trimmed()).arg(folio);
    auto encabezado = comun::encabezado(kFamilia, db, QStringLiteral("PAGOS"), serie, folio,
                                        QStringLiteral("No existe el recibo de pago %1").arg(documento));
    if (!encabezado)
        return encabezado.error();
    const Row &h = *encabezado;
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
    auto fecha = comun::fecha(kFamilia, h, donde);
    if (!fecha)
        return fecha.error();
    c.fecha = *fecha;

    auto certificado = comun::noCertificado(db, serie);
    if (!certificado)
        return certificado.error();
    c.noCertificado = *certificado;
    // A receipt with the payments complement states no payment terms; otherwise they follow the
    // credit days (none stored counts as credit).
    if (p.complemento != kRecepcionPagos20)
        c.condicionesDePago = !h.isNull(QStringLiteral("PLAZO")) && h.integer(QStringLiteral("PLAZO")) == 0
                                  ? QStringLiteral("CONTADO")
                                  : QStringLiteral("CREDITO");

    auto subtotal = comun::requerido(kFamilia, h, QStringLiteral("SUBTOTAL"), donde);
    if (!subtotal)
        return subtotal.error();
    auto total = comun::requerido(kFamilia, h, QStringLiteral("TOTAL"), donde);
    if (!total)
        return total.error();
    c.subTotal = *subtotal;
    c.total = *total;
    c.mascaraImporte = QStringLiteral("0");
    c.moneda = v.moneda;

    // A payment receipt keeps the issuer's regime whatever the global period.
    if (auto rfcEmisor = comun::nodosComunes(db, serie, folio, v, c); !rfcEmisor)
        return rfcEmisor.error();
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
