/*
 * Checks a captured payment receipt and turns it into the model of the payments complement.
 * revisaReciboPago judges the header, then its payments and their documents, and stops at the
 * first objection, a notice that names the control to correct; a Revision without a value means
 * there is nothing to object to. modeloPagos20 copies the capture and adds up the taxes and
 * totals, but does not run those reviews, so they belong before it. Amounts in another currency
 * are converted by dividing by the document's equivalence. What the functions share is constant
 * tables, not changing state.
 */
#include "payments/ReciboPago.h"

#include <QHash>

#include "cfdi/Formato40.h"
#include "cfdi/ResuelveValores.h"
#include "masterdata/Cliente.h"
#include "platform/pki/Certificate.h"
#include "platform/text/Base64.h"

#include <QRegularExpression>

#include <algorithm>

namespace payments {

using platform::Error;
using platform::ErrorKind;
using platform::Result;

namespace {

// Puts the module's prefix on the code: "sintotal" goes out as "payments.sintotal".
Error invalido(const QString &codigo, const QString &mensaje)
{
    return Error{ErrorKind::Validation, QStringLiteral("payments.") + codigo, mensaje, {}};
}

// Text made only of blanks counts as absent, and what remains is returned trimmed.
OptText siHay(const QString &s)
{
    const QString t = s.trimmed();
    return t.isEmpty() ? OptText() : OptText(t);
}

// Divides by the equivalence with its ten decimals: a Decimal keeps six, and rounding the
// equivalence first would move every converted base.
Result<Decimal> entreEquivalencia(const Decimal &valor, const QString &equivalencia)
{
    // Gives no value for an equivalence that is not a number above zero. The steps below rely on
    // the text having a decimal point and no more than ten decimals.
    const auto eq = cfdi::formatoEquivalencia(equivalencia);
    if (!eq)
        return invalido(QStringLiteral("equivalencia"),
                        QStringLiteral("La equivalencia \"%1\" debe ser un número mayor que cero")
                            .arg(equivalencia.trimmed()));
    const qsizetype punto = eq->indexOf(u'.');
    // Filling the fraction to ten digits and dropping the point gives the equivalence times 10^10
    // as a whole number: 17.25 becomes 172500000000.
    const QString fraccion = eq->mid(punto + 1).leftJustified(10, u'0');
    auto escalada = Decimal::parse(eq->left(punto) + fraccion);
    if (!escalada)
        return escalada.error();
    const Decimal diezMil = Decimal(qint64(10000000000));
    // The value is scaled by the same 10^10, so the factor cancels out: 345 by 17.25 is
    // 3450000000000 / 172500000000 = 20. The product needs room for ten more digits than the value
    // has.
    return (valor * diezMil).divide(*escalada);
}

// Two transferred taxes are added together only if tax, factor and rate all agree. A line without
// a rate ends in an empty part, as in "002|Exento|", so exempt lines of the same tax fall into one
// group.
QString claveTraslado(const ImpuestoDocumento &i)
{
    return i.impuesto + QLatin1Char('|') + i.tipoFactor + QLatin1Char('|') +
           (i.tasaOCuota ? i.tasaOCuota->toString() : QString());
}

} // namespace

// Scales the invoice's taxes to the part being paid. With a total of 1160 and 580 paid, a base of
// 1000 becomes 500, and at a rate of 0.16 its amount is 80.
Result<QList<ImpuestoDocumento>> prorrateaImpuestos(const ImpuestosFactura &factura, const Decimal &pagado)
{
    // The total is the divisor below, so zero cannot be used, and a negative one would turn the
    // sign of the bases.
    if (factura.total.sign() <= 0)
        return invalido(QStringLiteral("sintotal"),
                        QStringLiteral("El documento no tiene un total: sus impuestos no pueden "
                                       "prorratearse; captúrelos en el detalle del documento"));
    QList<ImpuestoDocumento> out;
    // Taken by value, so the changes below do not reach the invoice's own list.
    for (ImpuestoDocumento i : factura.impuestos) {
        // Multiplying before dividing avoids rounding the proportion. For a base of 900 with 100
        // paid of 300 this gives exactly 300, while 100 / 300 kept to six decimals would give
        // 299.9997.
        auto base = (i.base * pagado).divide(factura.total);
        if (!base)
            return base.error();
        // Keeps the full base before the next line overwrites it. A value already present wins, so
        // taxes that were prorated earlier keep their first base.
        i.baseDocumento = i.baseDocumento.value_or(i.base);
        i.base = *base;
        // The amount is worked out from the prorated base. A line that is exempt or has no rate
        // keeps the amount it came with.
        if (i.tasaOCuota && i.tipoFactor != QLatin1String("Exento"))
            i.importe = i.base.multiply(*i.tasaOCuota);
        out << i;
    }
    return out;
}

// Adds the taxes of the payment's documents, expressed in the payment's currency. Withheld taxes
// are grouped by tax alone and transferred ones by tax, factor and rate, so the same tax at two
// rates gives two transferred lines but a single withheld one.
Result<cfdi::ImpuestosP> calculaImpuestosP(const PagoCapturado &pago)
{
    // A running sum. The first tax line of the group is kept as a sample, and the output takes its
    // tax, factor and rate from there.
    struct Suma {
        QString clave;
        ImpuestoDocumento impuesto;
        Decimal base;
        Decimal importe;
    };
    QList<Suma> traslados;
    QList<Suma> retenciones;
    for (const auto &d : pago.documentos) {
        // Only documents marked 02 carry taxes; modeloPagos20 applies the same test, so both
        // levels describe the same documents.
        if (d.objetoImpDR != QLatin1String("02"))
            continue;
        // With equal currencies the equivalence is not even read. The codes are compared as
        // captured, so a blank around one makes them differ.
        const bool misma = d.monedaDR == pago.monedaP;
        for (const auto &i : d.impuestos) {
            Decimal base = i.base;
            // A line without an amount, such as an exempt one, adds zero here and still adds its
            // base.
            Decimal importe = i.importe.value_or(Decimal());
            if (!misma) {
                auto b = entreEquivalencia(base, d.equivalenciaDR);
                if (!b)
                    return b.error();
                auto m = entreEquivalencia(importe, d.equivalenciaDR);
                if (!m)
                    return m.error();
                base = *b;
                importe = *m;
            }
            QList<Suma> &grupo = i.retencion ? retenciones : traslados;
            const QString clave = i.retencion ? i.impuesto : claveTraslado(i);
            // A search through the list, not a hash, keeps the groups in the order in which they
            // first appear, and the output follows it.
            auto it =
                std::find_if(grupo.begin(), grupo.end(), [&](const Suma &s) { return s.clave == clave; });
            if (it == grupo.end()) {
                grupo.append({clave, i, Decimal(), Decimal()});
                // Appending can move the list's storage and invalidate the iterator, so it is
                // taken again from the new end.
                it = grupo.end() - 1;
            }
            it->base += base;
            it->importe += importe;
        }
    }
    cfdi::ImpuestosP p;
    // Rounding waits until the sums are complete, so it does not build up line by line. A withheld
    // tax goes out without its base, although the sum has one.
    for (const auto &r : retenciones)
        p.retenciones.append({r.impuesto.impuesto, r.importe.roundHalfEven(6)});
    for (const auto &t : traslados) {
        cfdi::TrasladoP x{t.base.roundHalfEven(6), t.impuesto.impuesto, t.impuesto.tipoFactor, {}, {}};
        // An exempt line leaves rate and amount empty; for the other factors a missing rate is
        // written as zero.
        if (t.impuesto.tipoFactor != QLatin1String("Exento")) {
            x.tasaOCuota = t.impuesto.tasaOCuota.value_or(Decimal());
            x.importe = t.importe.roundHalfEven(6);
        }
        p.traslados.append(x);
    }
    return p;
}

Result<Decimal> calculaMontoPago(const PagoCapturado &pago, int decimales)
{
    Decimal suma;
    for (const auto &d : pago.documentos) {
        if (d.monedaDR == pago.monedaP) {
            suma += d.impPagado;
            continue;
        }
        auto v = entreEquivalencia(d.impPagado, d.equivalenciaDR);
        if (!v)
            return v.error();
        suma += *v;
    }
    return suma.round(decimales);
}

// Builds the complement from the capture. It can fail only through calculaImpuestosP, when an
// equivalence that is needed or a conversion fails; other missing data passes through without
// complaint.
Result<cfdi::Pagos20> modeloPagos20(const QList<PagoCapturado> &pagos)
{
    cfdi::Pagos20 out;
    for (const auto &p : pagos) {
        cfdi::Pago20 x;
        // The capture holds a date without a time, so noon is written as the hour.
        x.fechaPago = QDateTime(p.fechaPago, QTime(12, 0)).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
        x.formaDePagoP = p.formaDePagoP.trimmed();
        x.monedaP = p.monedaP.trimmed();
        // A payment in MXN has rate 1 whatever was captured.
        x.tipoCambioP = x.monedaP == QLatin1String("MXN") ? Decimal(1) : p.tipoCambioP;
        x.monto = p.monto;
        x.numOperacion = siHay(p.numOperacion);
        x.rfcEmisorCtaOrd = siHay(p.rfcEmisorCtaOrd);
        x.nomBancoOrdExt = siHay(p.nomBancoOrdExt);
        x.ctaOrdenante = siHay(p.ctaOrdenante);
        x.rfcEmisorCtaBen = siHay(p.rfcEmisorCtaBen);
        x.ctaBeneficiario = siHay(p.ctaBeneficiario);
        // The chain goes whole or not at all, and a part made of blanks counts as missing.
        if (siHay(p.tipoCadPago) && siHay(p.certPago) && siHay(p.cadPago) && siHay(p.selloPago)) {
            x.tipoCadPago = siHay(p.tipoCadPago);
            x.certPago = siHay(p.certPago);
            x.cadPago = siHay(p.cadPago);
            x.selloPago = siHay(p.selloPago);
        }
        for (const auto &d : p.documentos) {
            cfdi::DoctoRelacionado r;
            r.idDocumento = d.idDocumento.trimmed();
            r.serie = siHay(d.serieF);
            if (d.folioF > 0)
                r.folio = QString::number(d.folioF);
            r.monedaDR = d.monedaDR.trimmed();
            r.equivalenciaDR = d.equivalenciaDR;
            r.numParcialidad = QString::number(d.numParcialidad);
            r.impSaldoAnt = d.impSaldoAnt;
            r.impPagado = d.impPagado;
            r.impSaldoInsoluto = d.impSaldoInsoluto;
            r.objetoImpDR = d.objetoImpDR;
            if (d.objetoImpDR == QLatin1String("02")) {
                cfdi::ImpuestosDR i;
                for (const auto &t : d.impuestos) {
                    // A withheld tax needs both rate and amount, so missing ones become zero. A
                    // transferred tax keeps them empty, as an exempt line requires.
                    if (t.retencion)
                        i.retenciones.append({t.base, t.impuesto, t.tipoFactor,
                                              t.tasaOCuota.value_or(Decimal()),
                                              t.importe.value_or(Decimal())});
                    else
                        i.traslados.append({t.base, t.impuesto, t.tipoFactor, t.tasaOCuota, t.importe});
                }
                r.impuestosDR = i;
            }
            x.doctos << r;
        }
        auto impuestos = calculaImpuestosP(p);
        if (!impuestos)
            return impuestos.error();
        // Without taxes the member stays unset, which keeps an empty block out of the payment.
        if (!impuestos->retenciones.isEmpty() || !impuestos->traslados.isEmpty())
            x.impuestosP = *impuestos;
        out.pagos << x;
    }
    // Computed last, because the totals are taken from the finished payments, with their taxes
    // already in place.
    out.totales = cfdi::calculaTotalesPagos20(out.pagos);
    return out;
}

// Expects the text as a list shows it, key and description: "01 - Efectivo" is judged by
// "Efectivo". The description must match exactly, with its capitals and accents, so the key "01"
// alone gives false.
bool formaSinDatosBancarios(const QString &textoForma)
{
    static const QStringList sinBanco = {
        QStringLiteral("Efectivo"),
        QStringLiteral("Vales de despensa"),
        QStringLiteral("Dación en pago"),
        QStringLiteral("Pago por subrogación"),
        QStringLiteral("Pago por consignación"),
        QStringLiteral("Condonación"),
        QStringLiteral("Compensación"),
        QStringLiteral("Novación"),
        QStringLiteral("Confusión"),
        QStringLiteral("Remisión de deuda"),
        QStringLiteral("Prescripción o caducidad"),
        QStringLiteral("A satisfacción del acreedor"),
        QStringLiteral("Aplicación de anticipos"),
        QStringLiteral("Intermediario pagos"),
    };
    const QString separador = QStringLiteral(" - ");
    const qsizetype corte = textoForma.indexOf(separador);
    // Text without the separator is compared whole. Otherwise the cut is at the first one, so a
    // later " - " stays in the description.
    const QString descripcion = corte < 0 ? textoForma : textoForma.mid(corte + separador.size());
    return sinBanco.contains(descripcion);
}

namespace {

// The lengths an account may have for a form of payment: none when any length will do.
struct LargosCuenta {
    const char *forma;
    QList<qsizetype> ordenante;
    // The wording of the list above for the message; the two must be changed together.
    const char *textoOrdenante;
    QList<qsizetype> beneficiario;
};
// Forms of payment that are not listed here have no rule on account length. An empty beneficiary
// list accepts any length.
const LargosCuenta kLargosCuenta[] = {
    {"02", {11, 18}, "11 o 18", {}},
    {"03", {10, 16, 18}, "10, 16 o 18", {10, 18}},
    {"04", {16}, "16", {}},
    {"28", {16}, "16", {}},
};

// Points into the constant table, so the caller does not own the result. Null means the form has
// no rule, and callers must test for it.
const LargosCuenta *largosCuenta(const QString &forma)
{
    for (const auto &l : kLargosCuenta)
        if (forma.trimmed() == QLatin1String(l.forma))
            return &l;
    return nullptr;
}

} // namespace

// Refuses two choices that a payment cannot have. A number above zero names the payment in the
// message; zero gives the wording for a payment without a number.
shell::Revision revisaFormaYMonedaPago(const PagoCapturado &p, int numero)
{
    const QString delPago =
        numero > 0 ? QStringLiteral(" el Pago %1").arg(numero) : QStringLiteral(" el pago");
    const QString forma = p.formaDePagoP.trimmed();
    // The form may arrive as its key or as its description, so both are recognised, the
    // description in any mix of capitals.
    if (forma == QLatin1String("99") || forma.compare(QLatin1String("Por definir"), Qt::CaseInsensitive) == 0)
        return shell::Aviso{QStringLiteral("txtFormaDePagoP"),
                            QStringLiteral("La Forma de Pago 99 (Por definir) no se admite en un pago: elija "
                                           "la forma en que se recibió") +
                                delPago + QLatin1Char('.')};
    if (p.monedaP.trimmed().compare(QLatin1String("XXX"), Qt::CaseInsensitive) == 0)
        return shell::Aviso{QStringLiteral("txtMonedaP"),
                            QStringLiteral("La moneda XXX (sin moneda) no se admite en un pago: elija la "
                                           "moneda en que se recibió") +
                                delPago + QLatin1Char('.')};
    return std::nullopt;
}

// Checks one payment and returns the first objection, in the order form, currency, exchange rate,
// banks, chain, accounts, documents and amount. The mode mostly changes the wording: for a whole
// receipt the messages carry the payment's number. The payment date and the detail of the
// documents are not looked at here; revisaPagos covers both.
shell::Revision revisaPago(const PagoCapturado &p, int numero, RevisionPago modo)
{
    const bool recibo = modo == RevisionPago::Recibo;
    const QString n = QString::number(numero);
    const auto aviso = [](const char *control, const QString &mensaje) {
        return shell::Aviso{QString::fromLatin1(control), mensaje};
    };
    if (p.formaDePagoP.trimmed().isEmpty())
        return aviso("txtFormaDePagoP", QStringLiteral("Seleccione una Forma de Pago para el Pago ") + n);
    if (p.monedaP.trimmed().isEmpty())
        return recibo ? aviso("txtMonedaP", QStringLiteral("Seleccione la moneda para el Pago ") + n)
                      : shell::Aviso{QStringLiteral("txtMonedaP"),
                                     QStringLiteral("El campo MonedaP es requerido"),
                                     QStringLiteral("TELORINR (Validando  el campo MonedaP)")};
    // Outside a whole receipt a zero is passed, so that the message does not mention a number.
    if (auto a = revisaFormaYMonedaPago(p, recibo ? numero : 0))
        return a;
    // MXN needs no captured rate, because modeloPagos20 writes 1 for it.
    if (p.monedaP.trimmed() != QLatin1String("MXN") && p.tipoCambioP.sign() <= 0)
        return aviso("TDBTipoCambioP",
                     recibo ? QStringLiteral("El Tipo de cambio del Pago %1, no puede ser Cero.").arg(n)
                            : QStringLiteral("El Tipo de Cambio no puede ser Cero"));
    // The banks' RFCs are judged as typed: a blank around one is already a wrong shape.
    const auto rfcBanco = [&](const QString &rfc, const char *control,
                              const char *cuenta) -> shell::Revision {
        // ConfiguraRFC answers true when the RFC is wrong, so its negation is the case with
        // nothing to report. An empty RFC passes because the field is optional.
        if (rfc.trimmed().isEmpty() || !masterdata::ConfiguraRFC(rfc))
            return std::nullopt;
        if (recibo)
            return aviso(control, QStringLiteral("El RFC Emisor Cuenta %1 no es válido para el Pago %2")
                                      .arg(QString::fromLatin1(cuenta), n));
        return shell::Aviso{QString::fromLatin1(control), QStringLiteral("Configuracíon del RFC no valida"),
                            QStringLiteral("TELORINR (validando RFC)")};
    };
    const QString paraPago = recibo ? QStringLiteral(" para el Pago ") + n : QString();
    if (auto a = rfcBanco(p.rfcEmisorCtaOrd, "txtRFCEmisorCtaOrd", "Ordenante"))
        return a;
    // A foreign bank shares its generic RFC with others, so only the name can identify it.
    if (p.rfcEmisorCtaOrd.trimmed() == cfdi::kRfcExtranjero && p.nomBancoOrdExt.trimmed().isEmpty())
        return aviso("txtNomBancoOrdExt",
                     QStringLiteral("El campo Nombre del Banco Ordenante es requerido") + paraPago);
    if (auto a = rfcBanco(p.rfcEmisorCtaBen, "txtRFCEmisorCtaBen", "Beneficiario"))
        return a;
    // The chain of a SPEI payment goes whole or not at all: the writer leaves out a chain with a
    // part missing, so the operator is told which part.
    const struct {
        // The entries refer to the payment's own strings, and the table must not outlive it. Their
        // order decides which missing part is reported first.
        const char *control;
        const char *nombre;
        const QString &valor;
    } cadena[] = {{"txtTipoCadPago", "Tipo Cadena Pago", p.tipoCadPago},
                  {"txtCertPago", "Certificado Pago", p.certPago},
                  {"txtCadPago", "Cadena Pago", p.cadPago},
                  {"txtSelloPago", "Sello Pago", p.selloPago}};
    const bool conCadena = std::any_of(std::begin(cadena), std::end(cadena),
                                       [](const auto &c) { return !c.valor.trimmed().isEmpty(); });
    // With all four parts blank there is no chain to check; one part filled in makes the others
    // required.
    if (conCadena) {
        for (const auto &c : cadena)
            if (c.valor.trimmed().isEmpty())
                return aviso(c.control,
                             QStringLiteral("El campo %1 es requerido").arg(QString::fromLatin1(c.nombre)) +
                                 paraPago);
        // CertPago is the Base64 of the bank's certificate, written as pasted.
        auto der = platform::text::Base64ABytes(p.certPago.trimmed());
        // The text must decode and the bytes must then read as a certificate, so Base64 of
        // something else is refused too. The first test has to come first because the second uses
        // the decoded bytes.
        if (!der || !platform::pki::Certificate::fromData(*der))
            return aviso("txtCertPago",
                         QStringLiteral("El campo Certificado Pago debe ser el certificado en Base64") +
                             paraPago);
    }
    const QString delPago = recibo ? QStringLiteral(" del Pago ") + n : QString();
    // Only the length is compared, not whether the characters are digits. For form 03, an account
    // of 16 is accepted for the payer but not for the beneficiary, which takes 10 or 18.
    if (const LargosCuenta *l = largosCuenta(p.formaDePagoP)) {
        const QString ordenante = p.ctaOrdenante.trimmed();
        if (!ordenante.isEmpty() && !l->ordenante.contains(ordenante.size()))
            return aviso(
                "txtCtaOrdenante",
                QStringLiteral("La cuenta Ordenante%1 no cumple con el patrón requerido (%2 dígitos).")
                    .arg(delPago, QString::fromLatin1(l->textoOrdenante)));
        const QString beneficiario = p.ctaBeneficiario.trimmed();
        // The message below has 10 and 18 written into it, so a table row with other beneficiary
        // lengths would need that text changed as well.
        if (!beneficiario.isEmpty() && !l->beneficiario.isEmpty() &&
            !l->beneficiario.contains(beneficiario.size()))
            return aviso("txtCtaBeneficiario",
                         QStringLiteral(
                             "La cuenta Beneficiario%1 no cumple con el patrón requerido (10 o 18 dígitos).")
                             .arg(delPago));
    }
    // The amount is the sum of the paid documents: without them it cannot be told apart.
    if (p.documentos.isEmpty())
        return aviso("MSFGDR",
                     QStringLiteral("No se han ingresado Documentos relacionados al pago %1.").arg(n));
    // Comes after the test for documents, so a payment without any is reported as such and not as
    // one with a zero amount.
    if (p.monto.sign() <= 0)
        return aviso("TDBMonto", QStringLiteral("El Monto del Pago %1 es Requerido").arg(n));
    return std::nullopt;
}

namespace {

// The related CFDI and the payments, each with its documents.
shell::Revision revisaPagos(const ReciboPagoCaptura &r)
{
    if (r.conRelacionados && r.relacionados.isEmpty())
        return shell::Aviso{QStringLiteral("txtUUID"),
                            QStringLiteral("Debe insertar comprobantes relacionados en la factura"),
                            QStringLiteral("TELORINR (validando partidas)")};
    if (r.pagos.isEmpty())
        return shell::Aviso{QStringLiteral("cmdNuevoPago"), QStringLiteral("Capture al menos un pago")};
    for (qsizetype i = 0; i < r.pagos.size(); ++i) {
        const PagoCapturado &p = r.pagos.at(i);
        const QString n = QString::number(i + 1);
        // Puts the payment's number before the message. Notices from revisaPago are returned
        // without it because they have their own wording.
        const auto aviso = [&n](const char *control, const QString &mensaje) {
            return shell::Aviso{QString::fromLatin1(control), QStringLiteral("Pago %1: ").arg(n) + mensaje};
        };
        if (!p.fechaPago.isValid())
            return aviso("dtpFechaPago", QStringLiteral("capture la fecha del pago"));
        if (auto a = revisaPago(p, int(i + 1), RevisionPago::Recibo))
            return a;
        for (const DocumentoPagado &d : p.documentos) {
            // Names the document by series and folio when its currency differs from the payment's.
            // revisaDocumentoPagado then asks for a valid equivalence even when the currencies are
            // equal.
            if (d.monedaDR != p.monedaP && !cfdi::formatoEquivalencia(d.equivalenciaDR))
                return aviso("txtEquivalenciaDR",
                             QStringLiteral("la equivalencia del documento %1%2 debe ser mayor que cero")
                                 .arg(d.serieF)
                                 .arg(d.folioF));
            // A document from outside comes in with what its earlier payments left; its detail
            // must be completed before it can be saved.
            if (const auto detalle = revisaDocumentoPagado(d))
                return aviso("MSFGDR",
                             QStringLiteral("documento %1: ").arg(d.idDocumento) + detalle->mensaje);
        }
    }
    return std::nullopt;
}

} // namespace

// Accepts only the use for payments. Another use is quoted in the message, as in "; no puede ser
// G03.", while an empty one just closes the sentence.
shell::Revision revisaUsoPago(const EncabezadoPago &e)
{
    const QString uso = e.usoCfdi.trimmed();
    if (uso == kUsoPagos)
        return shell::Revision();
    QString mensaje = QStringLiteral("El Uso CFDI de un recibo de pago es CP01 (Pagos)");
    mensaje += uso.isEmpty() ? QStringLiteral(".") : QStringLiteral("; no puede ser %1.").arg(uso);
    return shell::Revision(shell::Aviso{QStringLiteral("txtUsoCFDI"), mensaje, QStringLiteral("TELORINR")});
}

// Messages are found by the name of the control; a name outside the table gives an empty string.
QString mensajeCatalogoPago(const QString &control)
{
    static const QHash<QString, QString> mensajes = {
        {QStringLiteral("txtLugarExpedicion"), QStringLiteral("El Lugar de Expedición no es Válido.")},
        {QStringLiteral("txtUsoCFDI"), QStringLiteral("El Uso CFDI no es Válido.")},
        {QStringLiteral("txtResidenciaFiscal"), QStringLiteral("La Residencia Fiscal no es Válido.")},
        {QStringLiteral("txtTipoRelacion"), QStringLiteral("El Tipo Relacion no es Válido.")},
    };
    return mensajes.value(control);
}

// Separates two kinds of trouble: an error means a lookup failed, and a Revision with a notice
// means the operator must correct something. An empty clave skips its catalog checks, but pais is
// called untested, so it must be callable whenever a residence was captured.
Result<shell::Revision> revisaReciboPago(const ReciboPagoCaptura &r, const BuscaPais &pais,
                                         const BuscaClave &clave)
{
    const EncabezadoPago &e = r.encabezado;
    // The order of this list decides which missing field is reported first.
    const QList<QPair<const char *, QString>> requeridos = {
        {"txtSerie", e.serie},     {"txtLugarExpedicion", e.lugarExpedicion},
        {"txtRFC", e.rfc},         {"txtNombreCliente", e.nombre},
        {"txtCodigoPostal", e.cp}, {"txtRegimenFiscalReceptor", e.regimenFiscalReceptor},
        {"txtUsoCFDI", e.usoCfdi}};
    for (const auto &[control, texto] : requeridos)
        if (auto a = shell::requerido(QString::fromLatin1(control), texto))
            return a;
    if (auto a = revisaUsoPago(e))
        return a;
    if (r.conRelacionados)
        if (auto a = shell::requerido(QStringLiteral("txtTipoRelacion"), r.tipoRelacion))
            return a;
    // True means the RFC is wrong. It is passed as typed, without trimming.
    if (masterdata::ConfiguraRFC(e.rfc))
        return shell::Revision(shell::Aviso{QStringLiteral("txtRFC"),
                                            QStringLiteral("Configuracíon del RFC no valida"),
                                            QStringLiteral("TELORINR (validando RFC)")});
    if (clave) {
        // The control's name tells the lookup which catalog to search, and it also picks the
        // message when the code is not found.
        for (const char *control : {"txtLugarExpedicion", "txtUsoCFDI"}) {
            const QString nombre = QString::fromLatin1(control);
            const QString codigo = nombre == QLatin1String("txtUsoCFDI") ? e.usoCfdi : e.lugarExpedicion;
            auto hay = clave(nombre, codigo.trimmed());
            if (!hay)
                return hay.error();
            if (!*hay)
                return shell::Revision(
                    shell::Aviso{nombre, mensajeCatalogoPago(nombre), kTituloCatalogoPago});
        }
    }
    const QString residencia = e.residenciaFiscal.trimmed();
    // The residence is optional at this point, but a captured one must be in the catalog. Further
    // down it becomes required for the foreign RFC.
    if (!residencia.isEmpty()) {
        auto hay = pais(residencia);
        if (!hay)
            return hay.error();
        if (!*hay)
            return shell::Revision(shell::Aviso{QStringLiteral("txtResidenciaFiscal"),
                                                mensajeCatalogoPago(QStringLiteral("txtResidenciaFiscal")),
                                                kTituloCatalogoPago});
    }
    // Every relation type the receipt would carry must be the catalog's, not only the combo's: a
    // related CFDI listed without one is refused too.
    if (clave && r.conRelacionados) {
        QStringList tipos = {r.tipoRelacion.trimmed()};
        for (const CfdiRelacionado &c : r.relacionados)
            tipos << c.tipoRelacion.trimmed();
        for (const QString &tipo : tipos) {
            // A blank type counts as not found without asking the catalog, so it gets the same
            // notice as an unknown one.
            auto hay = tipo.isEmpty() ? platform::Result<bool>(false)
                                      : clave(QStringLiteral("txtTipoRelacion"), tipo);
            if (!hay)
                return hay.error();
            if (!*hay)
                return shell::Revision(shell::Aviso{QStringLiteral("txtTipoRelacion"),
                                                    mensajeCatalogoPago(QStringLiteral("txtTipoRelacion")),
                                                    kTituloCatalogoPago});
        }
    }
    // A foreign receiver's registration number goes out only with its country of residence.
    if (e.rfc.trimmed() == cfdi::kRfcExtranjero) {
        if (residencia.isEmpty())
            return shell::Revision(shell::Aviso{QStringLiteral("txtResidenciaFiscal"),
                                                QStringLiteral("El campo Residencia Fiscal es requerido."),
                                                QStringLiteral("TELORINRH")});
        if (e.numRegIdTrib.trimmed().isEmpty())
            return shell::Revision(
                shell::Aviso{QStringLiteral("txtNumIdentificadorReceptor"),
                             QStringLiteral("El campo Registro Fiscal Receptor es requerido."),
                             QStringLiteral("TELORINRH")});
    }
    // The payments are judged last, once the header has nothing left to correct.
    return revisaPagos(r);
}

// Accepts two shapes: the 8-4-4-4-12 hexadecimal groups of a UUID, in capitals or not, or digits
// grouped 3-2-9. The text is not trimmed, so a blank at either end makes it fail.
bool esFolioFiscal(const QString &texto)
{
    static const QRegularExpression forma(
        QStringLiteral("^([a-fA-F0-9]{8}-[a-fA-F0-9]{4}-[a-fA-F0-9]{4}-[a-fA-F0-9]{4}-[a-fA-F0-9]{12}|[0-9]{"
                       "3}-[0-9]{2}-[0-9]{9})\\z")); // not "$", which passes a final line feed
    return forma.match(texto).hasMatch();
}

// True for the two generic RFCs, the one for domestic receivers and the one for foreign ones.
// Blanks around the text are ignored, but lower case does not match.
bool esRfcGenerico(const QString &rfc)
{
    const QString r = rfc.trimmed();
    return r == QLatin1String("XAXX010101000") || r == QLatin1String("XEXX010101000");
}

// Checks one document on its own, without its payment, and returns the first objection. It can
// therefore be used before the document joins a payment, and revisaPagos runs it again for each
// one.
shell::Revision revisaDocumentoPagado(const DocumentoPagado &d)
{
    const auto aviso = [](const char *control, const QString &mensaje) {
        return shell::Aviso{QString::fromLatin1(control), mensaje};
    };
    if (d.numParcialidad <= 0)
        return shell::Aviso{QStringLiteral("txtNumParcialidad"),
                            QStringLiteral("La Parcialidad debe ser diferente a Cero,"),
                            QStringLiteral("TelorIn")};
    // The balances are checked only for a document with method PPD; for any other the review goes
    // straight on to the currency.
    if (d.metodoPagoDR == QLatin1String("PPD")) {
        if (d.impSaldoAnt.sign() <= 0)
            return aviso("TDBImpSaldoAnt",
                         QStringLiteral("El Importe Saldo Anterior debe ser mayor a cero."));
        if (d.impPagado.sign() <= 0)
            return aviso("TDBImpPagado", QStringLiteral("El Importe Pagado debe ser mayor a cero."));
        // Zero is allowed, since it is what remains when the document is paid in full.
        if (d.impSaldoInsoluto.sign() < 0)
            return aviso("TDBImpSaldoInsoluto",
                         QStringLiteral("El Importe Saldo Insoluto debe ser mayor o igual a cero."));
        // Both sides are rounded to cents, so smaller differences do not count. With 1000 before
        // and 400 paid, a balance of 600.001 passes and one of 600.01 is refused.
        if (d.impSaldoInsoluto.round(2) != (d.impSaldoAnt - d.impPagado).round(2))
            return aviso("TDBImpSaldoInsoluto",
                         QStringLiteral("El Importe Saldo Insoluto debe igual al Importe "
                                        "Saldo Anterior menos el Importe Pagado."));
    }
    if (d.monedaDR.trimmed().isEmpty())
        return aviso("txtMonedaDR", QStringLiteral("El campo Moneda DR es requerido."));
    if (!cfdi::formatoEquivalencia(d.equivalenciaDR))
        return aviso("TDBEquivalenciaDR",
                     QStringLiteral("La Equivalencia DR debe ser un número mayor a cero."));
    if (d.objetoImpDR.trimmed().isEmpty())
        return aviso("txtObjetoImp", QStringLiteral("El campo Objeto Imp es requerido."));
    // Without this test modeloPagos20 would give the document a taxes block with nothing in it.
    if (d.objetoImpDR == QLatin1String("02") && d.impuestos.isEmpty())
        return aviso("txtObjetoImp", QStringLiteral("El Campo Objeto Imp es 02 y no se indicaron Impuestos, "
                                                    "agregue impuestos o seleccione otra clave."));
    return std::nullopt;
}

// Removes the payments with this control number and does nothing when there is none. The others
// keep their numbers.
void eliminaPago(QList<PagoCapturado> &pagos, int controlRP)
{
    pagos.removeIf([controlRP](const PagoCapturado &p) { return p.controlRP == controlRP; });
}

// Counts from the highest of the list and the last number given, so that a deleted payment's
// number is not used again. If 1, 2 and 3 were given and 3 was deleted, the next is 4. The caller
// has to remember the last number; with an empty list and 0 the result is 1.
int siguienteControl(const QList<PagoCapturado> &pagos, int ultimoDado)
{
    int mayor = ultimoDado;
    for (const auto &p : pagos)
        mayor = std::max(mayor, p.controlRP);
    return mayor + 1;
}

} // namespace payments
