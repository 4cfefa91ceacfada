#pragma once

#include "cfdi/Comprobante.h"
#include "platform/Result.h"
#include "platform/xml/XmlWriter.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace platform::db {
class Db;
}

namespace cfdi {

// A payment receipt (CFDI 4.0 of type P) and its Pagos 2.0 complement, with their values settled
// once, as in Comprobante: texts as they go into the file, amounts as exact Decimals that the
// writers format with the rule of their attribute, an empty optional an attribute or node that
// is not written. The original string of a receipt and its XML are both written from this one
// value.

namespace ns {
inline const QString kPagos20 = QStringLiteral("http://www.sat.gob.mx/Pagos20");
inline const QString kPagos20Xsd =
    QStringLiteral("http://www.sat.gob.mx/sitio_internet/cfd/Pagos/Pagos20.xsd");
} // namespace ns

// The complement name that payment receipts store (PAGOS.COMPLEMENTO).
inline const QString kRecepcionPagos20 = QStringLiteral("CRPagos2.0");
// The kind of a payment-receipt series (CLAFIEL.TIPO_DOCUMENTO).
inline const QString kPagos = QStringLiteral("Pagos");

// The one concept every payment receipt carries, with its values as written.
namespace conceptoPago {
inline const QString kClaveProdServ = QStringLiteral("84111506");
inline const QString kCantidad = QStringLiteral("1");
inline const QString kClaveUnidad = QStringLiteral("ACT");
inline const QString kDescripcion = QStringLiteral("Pago");
inline const QString kValorUnitario = QStringLiteral("0");
inline const QString kImporte = QStringLiteral("0");
inline const QString kObjetoImp = QStringLiteral("01");
} // namespace conceptoPago

// Totals of the receipt, in pesos ("0.00"); an absent total is not written.
struct TotalesPagos20 {
    OptDecimal totalRetencionesIVA;
    OptDecimal totalRetencionesISR;
    OptDecimal totalRetencionesIEPS;
    OptDecimal totalTrasladosBaseIVA16;
    OptDecimal totalTrasladosImpuestoIVA16;
    OptDecimal totalTrasladosBaseIVA8;
    OptDecimal totalTrasladosImpuestoIVA8;
    OptDecimal totalTrasladosBaseIVA0;
    OptDecimal totalTrasladosImpuestoIVA0;
    OptDecimal totalTrasladosBaseIVAExento;
    Decimal montoTotalPagos;
};

// Taxes of a paid document ("0.000000"); an exempt transfer carries neither rate nor amount.
struct RetencionDR {
    Decimal base;
    QString impuesto;
    QString tipoFactor;
    Decimal tasaOCuota;
    Decimal importe;
};

struct TrasladoDR {
    Decimal base;
    QString impuesto;
    QString tipoFactor;
    OptDecimal tasaOCuota;
    OptDecimal importe;
};

struct ImpuestosDR {
    QList<RetencionDR> retenciones;
    QList<TrasladoDR> traslados;
};

struct DoctoRelacionado {
    QString idDocumento;
    OptText serie;
    OptText folio;
    QString monedaDR;
    int decimalesDR = 2; // the decimals of MonedaDR in CAT_MONEDA
    // The rate as stored, exact (up to ten decimals, which the schema allows and a Decimal cannot
    // hold); written "1" when the document is in the payment's currency.
    QString equivalenciaDR;
    QString numParcialidad;
    Decimal impSaldoAnt; // with the decimals of MonedaDR, as the three amounts below
    Decimal impPagado;
    Decimal impSaldoInsoluto;
    QString objetoImpDR;
    // Required for an object of tax "02", which without taxes is refused before writing.
    std::optional<ImpuestosDR> impuestosDR;
};

// Taxes of a payment ("0.000000").
struct RetencionP {
    QString impuesto;
    Decimal importe;
};

struct TrasladoP {
    Decimal base;
    QString impuesto;
    QString tipoFactor;
    OptDecimal tasaOCuota;
    OptDecimal importe;
};

struct ImpuestosP {
    QList<RetencionP> retenciones;
    QList<TrasladoP> traslados;
};

struct Pago20 {
    QString fechaPago; // yyyy-MM-ddTHH:mm:ss
    QString formaDePagoP;
    QString monedaP;
    int decimalesP = 2;     // the decimals of MonedaP in CAT_MONEDA
    OptDecimal tipoCambioP; // "1" for MXN, else six decimals
    Decimal monto;          // with the decimals of MonedaP
    OptText numOperacion;
    OptText rfcEmisorCtaOrd;
    OptText nomBancoOrdExt;
    OptText ctaOrdenante;
    OptText rfcEmisorCtaBen;
    OptText ctaBeneficiario;
    // The payment chain: the four together or none.
    OptText tipoCadPago;
    OptText certPago;
    OptText cadPago;
    OptText selloPago;
    QList<DoctoRelacionado> doctos;
    std::optional<ImpuestosP> impuestosP;
};

struct Pagos20 {
    QString version = QStringLiteral("2.0");
    // The receipt's stored totals; without them the totals are computed from the payments, as
    // pago20:Totales is always written.
    std::optional<TotalesPagos20> totales;
    QList<Pago20> pagos;
};

// The totals of the payments in pesos: every payment's amount and its IVA, ISR and IEPS taxes
// times its exchange rate, summed and rounded to two decimals; a total that comes to zero is
// absent (the 0 % IVA amount goes with its base).
TotalesPagos20 calculaTotalesPagos20(const QList<Pago20> &pagos);

// The receipt's values that the schema cannot check or would take wrongly: a related document
// of object of tax "02" without taxes, an equivalence that is no positive number of at most
// ten decimals. Fails with a Validation error naming the related document.
platform::Status ValidaPagos20(const Pagos20 &p);

// EquivalenciaDR as written: at least six decimals and up to ten, rounded half away from zero
// at the tenth; nothing when the text is no plain positive number.
std::optional<QString> formatoEquivalencia(const QString &texto);

// A payment receipt: the CFDI 4.0 body (with no concepts and no taxes of its own: its fixed
// concept belongs to the writers) and its complement.
struct ComprobantePago20 {
    Comprobante comprobante;
    QString complemento; // PAGOS.COMPLEMENTO, trimmed
    std::optional<Pagos20> pagos;
};

// The pago20:Pagos element; its prefix is declared on the document's root. Pure; the receipt
// is checked by ValidaPagos20 first.
platform::xml::Element NodoPagos20(const Pagos20 &p);

// The cfdi:Comprobante element of a payment receipt: the root declares pago20 with its schema
// location, the fixed concept, and one cfdi:Complemento holding pago20:Pagos when the receipt
// carries it. Pure.
platform::xml::Element NodoComprobantePago20(const ComprobantePago20 &p);

// The original string of a payment receipt: the CFDI 4.0 fields with the fixed concept, then
// the Pagos 2.0 fields read off the same node the XML writes, so both carry the same values.
// Pure.
QString GeneraCadena40Pagos20(const ComprobantePago20 &p);

// The receipt as it was sealed. A stamped receipt is written again under the rule of its writer
// that gave the original string it was sealed with (`cadena`), tried from the rule in force back
// to the earliest: in force, the public in general's use is CP01 and CertPago goes out as stored
// (the Base64 the operator pasted); before, that use was S01; earlier still, CertPago went out as
// the Base64 of the stored text. Nothing when no rule gives `cadena`: the values
// changed after the seal, and no file of them would verify. Pure.
std::optional<ComprobantePago20> comoFueSellado(const ComprobantePago20 &p, const QString &cadena);

// Reads a saved payment receipt's body (PAGOS and the tables of its nodes) into the model; the
// complement is left empty for the reader of the payment tables. NoCertificado is the series'
// CLAFIEL.CERTIFICADO; Sello and Certificado are left empty. SubTotal and Total are written as
// whole numbers. Fails with a Validation error when the receipt or the issuer's row is missing or
// its date, subtotal or total is empty.
platform::Result<ComprobantePago20> leeComprobantePago20(platform::db::Db &db, const QString &serie,
                                                         int folio);

// Reads a receipt's Pagos 2.0 complement from the payment tables.
using LectorPagos20 =
    std::function<platform::Result<Pagos20>(platform::db::Db &db, const QString &serie, int folio)>;

} // namespace cfdi
