#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

namespace capture {

// The rules that tie the capture form's fiscal header fields to each other. Pure: the form reads
// the catalogs and applies what these return.

// The amount mask of a currency with that many decimals: "$##,###,###,##0", then ".0" and one
// more "0" for each further decimal.
QString FormatoMonedaDecimales(int decimales);

// The currencies whose exchange rate is always 1 (the peso and "no currency").
bool TipoCambioUnitario(const QString &claveMoneda);

// What choosing a payment method does to the payment form already chosen: it changes only what
// contradicts the method. PUE (one payment) never goes with 99 (Por definir): 99 is emptied, any
// other form stays (the customer's 03 survives a PUE typed after it); PPD (paid in parts or later)
// goes only with 99, which takes the place of any other. Codes, letter case aside; nullopt when
// the payment form stays (another method, or nothing contradicts it), else the code to show ("" or
// "99").
std::optional<QString> FormaPagoPorMetodo(const QString &claveMetodo, const QString &claveFormaPago);

// The use of a CFDI that belongs to payment receipts alone (CP01, Pagos): a lease receipt neither
// offers it nor goes out with it.
inline const QString kUsoPagos = QStringLiteral("CP01");

// What the exchange rate typed for a currency says before a save: nullopt when it can go out, else
// the words that refuse it. A rate takes at most the six decimals the schema allows; more are
// refused, never cut. The peso and "no currency" go out at 1 whatever is typed.
std::optional<QString> avisoTipoCambio(const QString &claveMoneda, const QString &tecleado);

// The codes a regime or use choice narrows the other list by, and remembers.
QString claveRegimenElegido(const QString &textoRegimen); // the first three characters
QString claveUsoElegido(const QString &textoUso);         // the first four, trimmed

// What choosing a periodicity does: the bimonthly one (05) puts the issuer under regime 621 and
// offers the two-month periods; any other offers every month and puts the branch's regime and
// postal code back.
struct ReglaPeriodicidad {
    QString meses;              // the periodicity whose months are offered: "05" or ""
    QString regimen;            // "621", or "" when the branch's own is restored
    bool datosSucursal = false; // the branch's regime and postal code (into the receiver's) return
};
ReglaPeriodicidad reglaPeriodicidad(const QString &textoPeriodicidad);

// The months a global invoice's Meses covers: 01 to 12 one month, 13 to 18 the two-month periods
// (13 January-February ... 18 November-December); nothing for another code.
struct MesesPeriodo {
    int primero = 0;
    int ultimo = 0;
};
std::optional<MesesPeriodo> mesesPeriodo(const QString &claveMeses);

// The year of a global invoice's period: it is issued after its period, so a period that begins
// after the month of the document's date belongs to the year before. 0 for an unknown Meses.
int anioPeriodoGlobal(const QString &claveMeses, const QDate &fecha);

// Whether the period has ended by the document's date. A daily, weekly or fortnightly receipt
// (01 to 03) covers a part of its month, which may be the current one; a monthly or bimonthly
// one (04, 05) only its whole months, which must lie before the document's month.
bool periodoTerminado(const QString &clavePeriodicidad, const QString &claveMeses, int anio,
                      const QDate &fecha);

// The words that tell the operator which chosen receiver's regime or use a generic receiver
// (XAXX010101000, XEXX010101000) goes out without: the authority takes it only with 616 and S01,
// which the receipt carries instead. Nothing for another receiver or when nothing was replaced
// (the codes already those, or none chosen).
std::optional<QString> avisoReceptorGenerico(const QString &rfc, const QString &claveRegimen,
                                             const QString &claveUso);

// The reminder that an export of goods (02) needs the foreign-trade complement; nothing when the
// code is another or the complement is chosen.
std::optional<QString> avisoExportacion(const QString &textoExportacion, const QString &complemento);

// The voucher-type words an operator may type into the voucher combo, and what each does to the
// other header fields. The list entry "I - Ingreso" matches none.
struct ReglaTipoComprobante {
    enum class Metodo { UnaExhibicion, Catalogo, Parcialidades } metodo;
    bool relacionadosActivos; // the related-document buttons stay usable
    QString usoCfdi;          // the text the use combo takes
    bool detalleVisible;      // the tab of lines stays
    bool monedaCatalogo;      // the currency list is rebuilt (otherwise emptied, "no currency")
    QString formaPago;        // the text the payment-form combo ends with
};
std::optional<ReglaTipoComprobante> reglaTipoComprobante(const QString &texto);
inline const QString kMetodoUnaExhibicion = QStringLiteral("Pago en una sola exhibición");
inline const QString kMetodoParcialidades = QStringLiteral("Pago en parcialidades o diferido");
inline const QString kMonedaNinguna =
    QStringLiteral("Los códigos asignados para las transacciones en que intervenga ninguna moneda");

// The customer addenda and the complements the capture form offers, in the order of its lists,
// with the form each one opens.
struct ModuloCaptura {
    QString texto;
    QString forma;
};
const QList<ModuloCaptura> &addendasCaptura();
const QList<ModuloCaptura> &complementosCaptura();
// The form a title or kind opens; "" for a text not in the list (typed texts open nothing).
QString formaModulo(const QList<ModuloCaptura> &lista, const QString &texto);
inline const QString kComercioExterior = QStringLiteral("COMERCIO EXTERIOR");
inline const QString kModuloNoDisponible =
    QStringLiteral("Este módulo aún no está disponible en esta versión");

// The payment method's own key filter: capitals (Ñ and the accented ones too), digits, "-", ".",
// "," and the blank, while the
// method's trimmed text is shorter than 99 characters; Enter and Backspace always pass.
int SoloLetras(int tecla, const QString &textoMetodo);

} // namespace capture
