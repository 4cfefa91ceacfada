#pragma once

#include "cfdi/CadenaOriginal40.h"
#include "cfdi/Pagos20.h"
#include "cfdi/Sello.h"
#include "platform/MessageSink.h"
#include "platform/Result.h"
#include "platform/text/Decimal.h"
#include "shell/Aviso.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace platform::db {
class Db;
}

namespace payments {

using cfdi::OptDecimal;
using cfdi::OptText;
using platform::Decimal;

// A tax of a paid document as the capture holds it: codes, not catalog texts.
struct ImpuestoDocumento {
    bool retencion = false;
    QString impuesto;   // "002"
    QString tipoFactor; // "Tasa", "Cuota", "Exento"
    Decimal base;
    std::optional<Decimal> tasaOCuota; // none for "Exento"
    std::optional<Decimal> importe;
    // The tax's base on the whole document, against which a change of the paid amount prorates
    // the base again; none for a tax captured without one.
    std::optional<Decimal> baseDocumento;
};

// A document paid by a payment (DoctoRelacionado) while it is captured.
struct DocumentoPagado {
    QString idDocumento; // the invoice's UUID
    QString serieF;
    int folioF = 0;
    QString monedaDR;
    Decimal tipoCambioDR;
    QString metodoPagoDR;
    int numParcialidad = 1;
    Decimal impSaldoAnt;
    Decimal impPagado;
    Decimal impSaldoInsoluto;
    // Units of the document's currency per unit of the payment's; stored with up to ten
    // decimals, hence text. "1" when both currencies are the same.
    QString equivalenciaDR = QStringLiteral("1");
    QString objetoImpDR = QStringLiteral("02");
    bool estaEnElSistema = true;
    QList<ImpuestoDocumento> impuestos;
};

// A payment of the receipt. `controlRP` is given once per capture and never reused: it keys the
// payment's documents and their taxes, so removing another payment never moves them.
struct PagoCapturado {
    int controlRP = 0;
    QDate fechaPago;
    QString formaDePagoP;
    QString monedaP = QStringLiteral("MXN");
    Decimal tipoCambioP = Decimal(1);
    Decimal monto;
    QString numOperacion;
    QString rfcEmisorCtaOrd;
    QString nomBancoOrdExt;
    QString ctaOrdenante;
    QString rfcEmisorCtaBen;
    QString ctaBeneficiario;
    QString tipoCadPago;
    QString certPago;
    QString cadPago;
    QString selloPago;
    QList<DocumentoPagado> documentos;
};

// The taxes of an invoice grouped as a paid document carries them (by retention or transfer,
// tax, factor and rate), at the invoice's full base.
struct ImpuestosFactura {
    QList<ImpuestoDocumento> impuestos;
    Decimal total; // the invoice's total, against which a payment prorates them
};

// The invoice's taxes for a payment of `pagado`: each base in proportion of the paid amount to
// the invoice's total (six decimals), its amount the rate times that base. Fails with a message
// for the operator when the invoice has no total to prorate against.
platform::Result<QList<ImpuestoDocumento>> prorrateaImpuestos(const ImpuestosFactura &factura,
                                                              const Decimal &pagado);

// The payment's own taxes (ImpuestosP): its documents' taxes converted to the payment's currency
// through each document's equivalence, summed by tax (retentions) and by tax, factor and rate
// (transfers), rounded half to even to six decimals. Fails when an equivalence is not a number
// greater than zero.
platform::Result<cfdi::ImpuestosP> calculaImpuestosP(const PagoCapturado &pago);

// The sum the payment covers in its own currency: each document's paid amount divided by its
// equivalence, rounded to the payment currency's decimals.
platform::Result<Decimal> calculaMontoPago(const PagoCapturado &pago, int decimales = 2);

// The captured payments as the Pagos 2.0 complement writes them, with each payment's ImpuestosP
// and the receipt's totals computed from them (per payment, at its own rate).
platform::Result<cfdi::Pagos20> modeloPagos20(const QList<PagoCapturado> &pagos);

// Removes the payment with that control number; the others keep theirs and their documents.
void eliminaPago(QList<PagoCapturado> &pagos, int controlRP);

// The next control number of a capture: one above the highest given, never one reused.
int siguienteControl(const QList<PagoCapturado> &pagos, int ultimoDado);

// The only use of the CFDI a payment receipt takes, whoever its receiver.
inline const QString kUsoPagos = QStringLiteral("CP01");

// The header of a payment receipt as the form holds it, combo values reduced to their codes.
struct EncabezadoPago {
    QString sucursal;
    QString serie;
    QString nombre;
    QString direccion;
    QString colonia;
    QString ciudad;
    QString estado;
    QString delegacion;
    QString cp;
    QString rfc;
    QString pais;
    QString folioAnterior;
    QString serieAnterior;
    QString correo;
    QString observaciones;
    QString ingresoPor = QStringLiteral("PAGO");
    Decimal porcentajeIva;
    QString leyendaPagare;
    QString leyendaGarantia;
    QString leyendaServicio;
    QString leyendaPromocion;
    QString leyendaCupon;
    QString lugarExpedicion;
    QString regimen;
    QString numCtaPag;
    QString tipoComprobante = QStringLiteral("P");
    QString confirmacion;
    QString residenciaFiscal;
    QString numRegIdTrib;
    QString usoCfdi = kUsoPagos;
    QString regimenFiscalReceptor;
};

// A payment receipt goes out with the use CP01 (kUsoPagos) and no other: the finding names the
// use's control. The checks before the save and the save ask it.
shell::Revision revisaUsoPago(const EncabezadoPago &e);

// The foreign receiver's registration number against its country's pattern in the catalog, as a
// lease receipt's (capture::revisaRegistroTributario), for the receipt that carries both: the
// finding names the number's control. The checks before the save and the save ask it.
platform::Result<shell::Revision> revisaRegistroPago(platform::db::Db &db, const EncabezadoPago &e);

// A related CFDI of the receipt: the two-character relation code and the UUID.
struct CfdiRelacionado {
    QString tipoRelacion;
    QString uuid;
};

struct ReciboPagoCaptura {
    EncabezadoPago encabezado;
    bool conRelacionados = false;
    QString tipoRelacion; // the code the relation-type combo shows for the next related CFDI
    QList<CfdiRelacionado> relacionados;
    QList<PagoCapturado> pagos;
};

// The SAT catalogs whose codes a payment receipt carries.
enum class CatalogoPago { FormaPago, Moneda, MetodoPago, TipoCadenaPago };

// The catalog code of a stored value, which rows of older captures may hold as the code, as the
// combo's "code - description" or as the description alone (letter case, accents and trailing
// blanks aside). Each distinct value is looked up once per instance, so a list of documents asks
// the catalog once per value, not once per document.
class ClavesCatalogo {
public:
    explicit ClavesCatalogo(platform::db::Db &db);
    // Nothing when the catalog holds the value in none of those forms.
    platform::Result<std::optional<QString>> busca(CatalogoPago catalogo, const QString &guardado);
    // The code, or the stored value trimmed when the catalog has none.
    platform::Result<QString> clave(CatalogoPago catalogo, const QString &guardado);

private:
    platform::db::Db &m_db;
    QHash<QString, std::optional<QString>> m_vistas;
};

// Whether the country catalog (CAT_PAIS) holds a code; the checks before the save ask it.
using BuscaPais = std::function<platform::Result<bool>(const QString &codigo)>;
// CAT_PAIS's answer, letter case and trailing blanks aside.
platform::Result<bool> paisEnCatalogo(platform::db::Db &db, const QString &codigo);

// True when the form of payment, as the combo shows it ("code - description") or as its bare
// description, is one that moves no bank: its bank and payment-chain fields stay empty.
bool formaSinDatosBancarios(const QString &textoForma);

// Whose checks of a payment: the payment being edited, before another one is opened (the
// messages of the fields on screen), or each payment of the receipt before the save (the
// messages name the payment).
enum class RevisionPago { EnCaptura, Recibo };

// The checks of one payment, numbered `numero` in the list, in the order the complement's rules
// are told to the operator: form of payment, currency, exchange rate, amount, the banks' RFC
// shape, a foreign ordering bank's name, the chain of a payment-chain type, the accounts'
// lengths for the form of payment, and at least one paid document.
shell::Revision revisaPago(const PagoCapturado &p, int numero, RevisionPago modo);

// What the authority refuses of a payment beyond its schema: the form of payment 99 ("Por
// definir", also by its description) and the currency XXX: a payment records money received, in a
// currency, in a known way. The finding names the control and, with `numero` > 0, the payment.
// The save asks it of every payment before it takes a folio.
shell::Revision revisaFormaYMonedaPago(const PagoCapturado &p, int numero);

// The checks before the save, over the form's values: the first finding, with the control to
// focus (the payment fields name the payment in the message). A fiscal residence must be a
// country of the catalog; the generic foreign RFC needs both the residence and the registration
// number, which the receipt carries only together. Fails when the catalog cannot be read.
// Whether the catalog behind a header control (txtLugarExpedicion: CAT_CODIGOPOSTAL, txtUsoCFDI:
// CAT_USOCFDI, txtTipoRelacion: CAT_TIPORELACION) holds the code; the checks before the save ask it.
using BuscaClave = std::function<platform::Result<bool>(const QString &control, const QString &codigo)>;
platform::Result<bool> claveEnCatalogoPago(platform::db::Db &db, const QString &control,
                                           const QString &codigo);

// Also the receiver's RFC must have the shape of an RFC, related CFDI need the relation type
// chosen, and with `clave` the place of issue, the use of the CFDI and the relation types (the
// combo's and every listed one's, none empty) must be codes of their catalogs.
platform::Result<shell::Revision> revisaReciboPago(const ReciboPagoCaptura &r, const BuscaPais &pais,
                                                   const BuscaClave &clave = {});

// The words (under kTituloCatalogoPago) the checks have for a header control whose value is not of
// its catalog ("txtResidenciaFiscal": "La Residencia Fiscal no es Válido."); "" for one they have
// none for.
QString mensajeCatalogoPago(const QString &control);
inline const QString kTituloCatalogoPago = QStringLiteral("TELORINR");

// The steps of the save, in order; a test names one to make it fail.
enum class PasoPago {
    Folio,
    Encabezado,
    Concepto,
    Relacionados,
    Pago,
    Documentos,
    Impuestos,
    Totales,
    Cadena,
    Sello
};
using FallaPago = std::function<platform::Status(PasoPago)>;

// Saves the receipt under the next folio of its series and branch (PAGOS), with its concept,
// related CFDI, payments, their documents and taxes, the payments' own taxes and the totals
// computed from the payments, then its original string and seal: one transaction, so any failure
// leaves no row and consumes no folio. Concurrent saves in one series take turns on the series'
// CLAFIEL row. Returns the folio, or 0 after the "no series" message (nothing written).
platform::Result<int> GuardaReciboPago(platform::db::Db &db, platform::MessageSink &sink,
                                       const ReciboPagoCaptura &recibo, const cfdi::Sesion &sesion,
                                       const cfdi::OpcionesSello &sello = {}, const FallaPago &falla = {});

// A lease receipt that a payment may pay, as found by its series and folio or its UUID.
struct FacturaPorPagar {
    QString uuid;
    QString serie;
    int folio = 0;
    QString moneda;
    Decimal tipoCambio;
    QString metodoPago;
    QString rfc;
    bool cancelada = false;
    ImpuestosFactura impuestos;
    QString tipoComprobante; // as the receipt keeps it: "I", or an earlier capture's "Ingreso"
};

// The lease receipt of that series and folio, or with that UUID (letter case aside); nothing
// when there is none.
platform::Result<std::optional<FacturaPorPagar>> buscaFactura(platform::db::Db &db, const QString &serie,
                                                              int folio);
platform::Result<std::optional<FacturaPorPagar>> buscaFacturaUuid(platform::db::Db &db, const QString &uuid);
// The kind of document a series is kept for (CLAFIEL.TIPO_DOCUMENTO: "Arrendamientos", "Pagos"),
// in any branch; nothing when no branch keeps it: a folio of an unknown series is no document.
platform::Result<std::optional<QString>> tipoDocumentoSerie(platform::db::Db &db, const QString &serie);

// Only a lease receipt of the income or expense kind (I, E) takes a payment: not a payment receipt,
// nor a transfer. The words for any other document of the system, by folio or by UUID.
inline const QString kDocumentoSinPagos =
    QStringLiteral("El Tipo de Documento no permite Pagos, ya que es Diferente a un Ingreso o Egreso.");
// True when the UUID is the stamp of a document of the system that no payment pays: one of a
// series kept for another kind than lease receipts (a payment receipt, say), or a payment receipt
// whose series was deleted since. Letter case aside.
platform::Result<bool> uuidSinPagos(platform::db::Db &db, const QString &uuid);

// Where an invoice stands before the payment being captured.
struct EstadoFactura {
    int parcialidad = 1;
    Decimal saldoAnterior;
};

// The one rule for an invoice's last state, for the entry by folio or UUID and for the search
// alike: its latest payment in a saved receipt that is neither cancelled nor replaced (relation
// 04), ordered by partiality, then the receipt's date and folio; then the payments of the
// receipt being captured, in their order. Without any: partiality 1 and the invoice's total.
platform::Result<EstadoFactura> estadoFactura(platform::db::Db &db, const FacturaPorPagar &factura,
                                              const QList<PagoCapturado> &captura);

// The invoice as a document of the payment, paying `pagado` (nothing: the whole balance) at
// `equivalencia`: partiality and balances from estadoFactura, its taxes prorated to the amount
// paid. Refuses a receipt of another kind than income or expense (kDocumentoSinPagos), a cancelled
// invoice, one without a stamp, one paid in one payment (PUE), one already in this payment, and an
// amount above the balance.
platform::Result<DocumentoPagado> documentoDeFactura(platform::db::Db &db, const FacturaPorPagar &factura,
                                                     const QList<PagoCapturado> &captura, int controlRP,
                                                     const std::optional<Decimal> &pagado = {},
                                                     const QString &equivalencia = QStringLiteral("1"));

// A related document from outside the system, by the UUID the operator typed: the series, folio,
// currency, rate and method of its last earlier payment (empty when none), partiality and balance
// by the same rule as estadoFactura, without a total of its own (a first payment starts at 0),
// object of tax "01" and no taxes. Refuses an empty text, a text that is not a UUID and a
// document already in this payment.
platform::Result<DocumentoPagado> documentoExterno(platform::db::Db &db, const QString &uuid,
                                                   const QList<PagoCapturado> &captura, int controlRP);

// True for the two forms of IdDocumento the complement accepts: a UUID (8-4-4-4-12 hexadecimal
// digits) or the "999-99-999999999" folio of older documents.
bool esFolioFiscal(const QString &texto);
// True for the generic RFCs of the public and of foreigners.
bool esRfcGenerico(const QString &rfc);

// The search for open invoices of a customer: the RFC, and for a generic RFC also the name;
// optionally a range of dates (both days included) and of balance (both ends included; without
// it, only invoices with a balance above zero).
struct FiltroPendientes {
    QString rfc;
    QString nombre;
    std::optional<QDate> desde;
    std::optional<QDate> hasta;
    std::optional<Decimal> saldoMinimo;
    std::optional<Decimal> saldoMaximo;
};
struct FacturaPendiente {
    FacturaPorPagar factura;
    QDateTime fecha;
    EstadoFactura estado; // partiality the next payment takes, and the balance before it
};
// The stamped, uncancelled lease receipts paid in parts (PPD) of the customer, by date, each with
// its state by the rule of estadoFactura (the receipt being captured included).
platform::Result<QList<FacturaPendiente>> buscaFacturasPendientes(platform::db::Db &db,
                                                                  const FiltroPendientes &filtro,
                                                                  const QList<PagoCapturado> &captura);

// The checks of a related document's detail before it is stored back in its payment, with the
// detail form's controls: the partiality; for a document paid in parts (PPD) its balances, the
// outstanding one equal to the previous one less the paid amount at two decimals; a currency;
// an equivalence above zero; an object of tax, and taxes when it is "02".
shell::Revision revisaDocumentoPagado(const DocumentoPagado &d);

// Marks a stamped receipt's final file as written (PAGOS.GENFACTURA = 'A').
platform::Status MarcaReciboGenerado(platform::db::Db &db, const QString &serie, int folio);

// Reads a stored receipt's Pagos 2.0 complement from the payment tables (a cfdi::LectorPagos20):
// the totals row (none: computed from the payments), the payments by their position, each one's
// documents by its control number, a document's taxes by its line and control number, and the
// payment's own taxes by its position; every list in the order of its key. Currency codes are
// those of CAT_MONEDA (trimmed), whose decimals round the amounts; TipoCambioP is "1" for MXN and
// absent for another currency without a rate; the accounts below ten characters are left out.
platform::Result<cfdi::Pagos20> leePagos20(platform::db::Db &db, const QString &serie, int folio);

} // namespace payments
