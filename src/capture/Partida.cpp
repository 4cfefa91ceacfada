/*
 * Works out the amounts of one captured line and checks its fields without touching a database.
 * The checks stop at the first failure and return a notice naming the control concerned; an empty
 * optional means that the line passed. The field check includes the text check, which can also run
 * alone, and it trims the SAT keys of the line it is given. The object-of-tax check is separate
 * because catalog look-ups run before it. The remaining functions format amounts and customs
 * numbers as text.
 */
#include "capture/Partida.h"

#include "cfdi/ValoresSat.h"
#include "masterdata/ArticuloImpuestos.h"

namespace capture {

namespace {

// A unit is one millionth, so 10000 units make 0.01.
const Decimal kCentesimo = Decimal::fromUnits(10000); // 0.01

bool soloDigitos(const QString &t)
{
    if (t.isEmpty())
        return false;
    for (const QChar c : t)
        if (!c.isDigit())
            return false;
    return true;
}

// Pads only a text made wholly of digits and never cuts: with a width of 4, " 123 " gives "0123",
// while "12A" and "12345" come back merely trimmed.
QString ceros(const QString &t, int ancho)
{
    const QString s = t.trimmed();
    return soloDigitos(s) && s.size() < ancho ? s.rightJustified(ancho, u'0') : s;
}

} // namespace

void CalcularValores(CapturaPartida &p, QList<ImpuestoPartida> &impuestos)
{
    // Price 100, quantity 2, VAT 16 and discount 10 give a gross of 200, a VAT amount of 16 x 0.01
    // x 2 x 100 = 32, a discount of 20 and a base of 180. A tax row at 0.16 then gets 28.80, not
    // 32, because the rows work on the discounted base.
    const Decimal bruto = p.precio * p.cantidad;
    // The percent box shows whole numbers ("#0"): its text is what counts.
    p.impuesto = p.porcentajeIva.round(0) * kCentesimo * p.cantidad * p.precio;
    if (p.porcentajeDscto > Decimal(0))
        p.descuento = (bruto * p.porcentajeDscto).divide(Decimal(100)).valueOr(Decimal(0));
    p.importe = bruto;
    p.base = p.importe - p.descuento;
    // The rows come last since they need the final base; whatever base and amount they held before
    // is overwritten.
    for (auto &i : impuestos) {
        i.base = p.base;
        i.importe = i.tasa * p.base;
    }
}

Decimal CalcularImpuesto(const QString &tasaTexto, const Decimal &rango, const Decimal &base)
{
    // The range marker has to be tested before parsing, because it is compared as text and the
    // rate then comes from the other argument.
    if (tasaTexto == masterdata::kRango)
        return rango * base;
    const auto tasa = Decimal::parse(tasaTexto);
    return tasa ? *tasa * base : Decimal(0);
}

QString formatoPatente(const QString &patente)
{
    return ceros(patente, 4);
}

QString pedimentoConcatenado(const QDate &fecha, const QString &claveAduana, const QString &patente,
                             const QString &numero)
{
    const QString dosBlancos = QStringLiteral("  ");
    // Only the year of the date enters the number. Patente and number are padded when they are
    // plain digits; otherwise they go in as typed, trimmed.
    return fecha.toString(QStringLiteral("yy")) + dosBlancos + claveAduana.trimmed() + dosBlancos +
           ceros(patente, 4) + dosBlancos + ceros(numero, 7);
}

QString notaDescuento(const Decimal &porcentaje, const Decimal &descuento)
{
    if (descuento.isZero())
        return {};
    return QStringLiteral("\r - ") + porcentaje.toString() + QStringLiteral(" % Desc ") +
           descuento.format(QStringLiteral("$###,###,##0.00##"));
}

std::optional<AvisoPartida> revisaTextosPartida(const CapturaPartida &p)
{
    // NoIdentificacion and Unidad within the shorter of the schema's length and the column's.
    const struct {
        const char *control;
        cfdi::TextoCapturado texto;
    } textos[] = {
        {"txtArticulo", {QStringLiteral("Articulo"), p.articulo, 50}},
        {"txtDescripcion", {QStringLiteral("Descripcion"), p.descripcion, 1000}},
        {"cmbUnidad", {QStringLiteral("Unidad"), p.unidad, 20}},
    };
    const QString titulo = QStringLiteral("TELORIN (Validando campo)");
    // The table's order decides which notice the operator sees when several texts fail.
    for (const auto &t : textos)
        if (auto m = cfdi::ValidaTextoCapturado(t.texto))
            return AvisoPartida{QString::fromLatin1(t.control), titulo, *m};
    // The property account is optional, so an empty one is not checked.
    if (!p.cuentaPredial.isEmpty())
        if (auto m = cfdi::ValidaCuentaPredial(p.cuentaPredial))
            return AvisoPartida{QStringLiteral("txtCuentaPredial"), titulo, *m};
    return std::nullopt;
}

std::optional<AvisoPartida> revisaCamposPartida(CapturaPartida &p)
{
    const QString validando = QStringLiteral("TELORIN (Validando campo)");
    const auto requerido = [](const QString &control, const QString &nombre) {
        return AvisoPartida{control, QStringLiteral("VARNEL (Validando  el campo ") + nombre + u')',
                            QStringLiteral("El campo ") + nombre + QStringLiteral(" es requerido")};
    };
    if (p.unidad.isEmpty())
        return AvisoPartida{QStringLiteral("cmbUnidad"), validando,
                            QStringLiteral("El campo Unidad es requerido")};
    if (p.descripcion.trimmed().isEmpty())
        return requerido(QStringLiteral("txtDescripcion"), QStringLiteral("Descripcion"));
    // The schema's Descripcion holds 1000 characters at most.
    if (const qsizetype letras = cfdi::CuentaCaracteres(p.descripcion); letras > 1000)
        return AvisoPartida{
            // The notice neither paints nor focuses the control, unlike the other field checks,
            // and tells the operator the counted length.
            QStringLiteral("txtDescripcion"),
            QStringLiteral("VARNEL"),
            QStringLiteral("Descripcion muy grande, Reduzca el tamaño hasta 1000 letras, a capturado: ") +
                QString::number(letras),
            platform::Icon::Critical,
            false,
            false};
    // The text check has the same limit of 1000 for the description, so it runs after the length
    // check, whose message gives the count.
    if (auto aviso = revisaTextosPartida(p))
        return aviso;
    // Written as "not above zero" so that both zero and negative quantities stop here; the price
    // check below does the same.
    if (!(p.cantidad > Decimal(0)))
        return AvisoPartida{QStringLiteral("tdbCantidad"), validando,
                            QStringLiteral("La Cantidad debe ser mayor a cero.")};
    if (!(p.precio > Decimal(0)))
        return AvisoPartida{QStringLiteral("tdbPrecio"), validando,
                            QStringLiteral("El Precio debe ser mayor a cero.")};
    // A typed discount beyond its line would leave the line, and the receipt, below zero (a
    // percent below 100 never does).
    if (const Decimal importe = p.precio * p.cantidad;
        !(p.porcentajeDscto > Decimal(0)) && p.descuento > importe) {
        // Only a typed discount gets here, as a percent above 0 skips the comparison. With price
        // 100 and quantity 2, a discount of 200 passes and 200.01 is refused.
        const QString formato = QStringLiteral("$###,###,##0.00####");
        return AvisoPartida{
            QStringLiteral("tdbDescuentoArt"), validando,
            QStringLiteral("El Descuento de la partida (%1) no puede ser mayor que su Importe "
                           "(%2).")
                .arg(p.descuento.format(formato), importe.format(formato))};
    }
    // Trimming comes before the empty tests, so a key of blanks counts as missing. The caller's
    // line keeps the trimmed keys, which the catalog look-ups then use.
    p.claveProdServ = p.claveProdServ.trimmed();
    p.claveUnidad = p.claveUnidad.trimmed();
    if (p.claveProdServ.isEmpty())
        return requerido(QStringLiteral("txtClaveProdServ"), QStringLiteral("ClaveProdServ"));
    if (p.claveUnidad.isEmpty())
        return requerido(QStringLiteral("txtClaveUnidad"), QStringLiteral("ClaveUnidad"));
    return std::nullopt;
}

std::optional<AvisoPartida> revisaObjetoImp(const CapturaPartida &p, const QString &textoObjetoImp,
                                            int numImpuestos)
{
    // Only the code "02" with no tax at all is refused; any other code passes whatever the number
    // of taxes.
    if (p.objetoImp != kObjetoImpConImpuestos || numImpuestos > 0)
        return std::nullopt;
    const QChar comillas = u'"';
    return AvisoPartida{QStringLiteral("txtObjetoImp"),
                        QStringLiteral("Validando Partida"),
                        QStringLiteral("Si el valor de Objeto De Imp es ") + comillas + textoObjetoImp +
                            comillas +
                            QStringLiteral(" se deben agregar Impuestos, si no agregará impuestos puede "
                                           "indicar el valor ") +
                            comillas + QStringLiteral("01 - No objeto de impuesto") + comillas +
                            QStringLiteral(" en el campo Objeto De Imp"),
                        platform::Icon::Warning,
                        false,
                        false};
}

Decimal limiteTotal()
{
    // The first factor is the limit in cents, and 10000 units make a cent. The product, about 9.99
    // x 10^18, is beyond a signed 64-bit integer (about 9.22 x 10^18), so the multiplication has
    // to be done in 128 bits.
    return Decimal::fromUnits(platform::Int128(999999999999999) * 10000);
}

QString formatoMoneda6(const Decimal &d)
{
    return d.format(QStringLiteral("$###,###,###,###,###,##0.000000"));
}

QString formatoMoneda2(const Decimal &d)
{
    return d.format(QStringLiteral("$###,###,##0.00"));
}

QString formatoPlano6(const Decimal &d)
{
    return d.format(QStringLiteral("#################0.000000"));
}

QString formatoTasa6(const Decimal &d)
{
    return d.format(QStringLiteral("######0.000000"));
}

} // namespace capture
