#include "cfdi/LecturaComun.h"
#include "cfdi/Pagos20.h"
#include "platform/db/ReadTransaction.h"
#include "shell/TextoUtil.h"

namespace cfdi {

using platform::Result;
using platform::db::Db;
using platform::db::Row;

namespace {

Result<ComprobantePago20> leeComprobantePago20EnLectura(Db &db, const QString &serie, int folio)
{
    ComprobantePago20 p;
    Comprobante &c = p.comprobante;
    auto apertura =
        comun::abre40(db, QStringLiteral("PAGOS"), QStringLiteral("recibo de pago"), serie, folio, c);
    if (!apertura)
        return apertura.error();
    const Row &h = apertura->e.h;
    const ValoresComprobante &v = apertura->v;
    p.complemento = v.complemento.trimmed();

    // A receipt with the payments complement states no payment terms; otherwise they follow the
    // credit days (none stored counts as credit).
    if (p.complemento != kRecepcionPagos20)
        c.condicionesDePago = !h.isNull(QStringLiteral("PLAZO")) && h.integer(QStringLiteral("PLAZO")) == 0
                                  ? QStringLiteral("CONTADO")
                                  : QStringLiteral("CREDITO");

    if (auto s = comun::requeridos(
            comun::Familia::Cfdi, h,
            {{QStringLiteral("SUBTOTAL"), &c.subTotal}, {QStringLiteral("TOTAL"), &c.total}},
            apertura->e.donde);
        !s)
        return s.error();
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
