/*
 * Adds up a capture's amounts: the item grid into subtotal, discount, tax and a provisional total,
 * and the taxes into withheld and transferred sums. TotalesImpuestos reads the staged rows and
 * hands them to SumaImpuestos, which does the arithmetic without a database. Both calculations
 * take their decimals from the currency mask and finish by asking importeLetra for the total in
 * words.
 */
#include "capture/TotalesCaptura.h"

#include "platform/db/Db.h"
#include "shell/NumeroALetras.h"

#include <QMap>

namespace capture {

int decimalesMascara(const QString &mascara)
{
    const qsizetype punto = mascara.indexOf(QLatin1Char('.'));
    // A mask without a point means whole units.
    if (punto < 0)
        return 0;
    int n = 0;
    for (qsizetype i = punto + 1; i < mascara.size(); ++i) {
        if (mascara.at(i) == u'0' || mascara.at(i) == u'#')
            ++n;
    }
    return n;
}

// A text without a hyphen is taken whole, so a bare "MXN" also works.
QString claveMoneda(const QString &textoCombo)
{
    return textoCombo.section(QLatin1Char('-'), 0, 0).trimmed();
}

QString importeLetra(const Decimal &total, const QString &textoMoneda, const QString &letraActual)
{
    static const Decimal limite = *Decimal::parse(QStringLiteral("999999999.99"));
    // The limit itself is still put into words; one cent more gives an empty text.
    if (total > limite)
        return {};
    const QString clave = claveMoneda(textoMoneda).toUpper();
    if (clave == u"MXN")
        return shell::NumeroALetras(total, QStringLiteral("PESOS"));
    if (clave == u"USD")
        return shell::NumeroALetras(total, QStringLiteral("DOLARES"));
    if (clave == u"EUR")
        return shell::NumeroALetras(total, QStringLiteral("EUROS"));
    return letraActual;
}

TotalesPartidas CalculaTotalesPartidas(const EntradaTotalesPartidas &e)
{
    const int decimales = decimalesMascara(e.formatoMoneda);
    TotalesPartidas t;
    Decimal importes;
    Decimal descuentos;
    for (const auto &p : e.partidas) {
        importes += p.importe;
        descuentos += p.descuento;
        // Tax per line is added up, but the general rate is assigned anew from the running sums,
        // so the last pass holds the tax of the whole grid. At 16 percent, lines of 100 and 50
        // with a discount of 10 on the second give 16 and then 22.4, not their sum.
        if (e.impuestoPorPartida)
            t.impuesto += p.impuesto;
        else
            t.impuesto = *Decimal::parse(QStringLiteral("0.01")) * e.porcentajeIva * (importes - descuentos);
    }
    // The sums are rounded, not the lines, and the total below starts from these rounded figures
    // while the tax enters it unrounded.
    t.subtotal = importes.round(decimales);
    t.descuento = descuentos.round(decimales);
    t.total =
        t.subtotal - t.descuento + t.impuesto - e.retencionIsr - e.retencionIva - e.otrasRetenciones + e.ieps;
    t.letra = importeLetra(t.total, e.moneda, e.letra);
    return t;
}

platform::Result<TotalesImpuestosCaptura> TotalesImpuestos(platform::db::Db &db, int folioTemp,
                                                           const QString &usuario, const QString &captura,
                                                           const Decimal &subtotal, const Decimal &descuento,
                                                           const QString &formatoMoneda,
                                                           const QString &moneda, const QString &letraActual)
{
    // The LEFT JOIN keeps rows whose description names no catalog tax. The alias CLAVE tells the
    // staged code from the catalog's column of the same name.
    const auto filas =
        db.query(QStringLiteral("SELECT A.RETENCIONOTRASLADO, A.IMPORTE, A.TIPOFACTOR, A.TASAOCUOTA, "
                                "A.C_IMPUESTO AS CLAVE, B.C_IMPUESTO "
                                "FROM TEMP_IMPUESTOS A LEFT JOIN CAT_IMPUESTO B ON ") +
                     db.ciEquals(QStringLiteral("A.IMPUESTO"), QStringLiteral("B.DESCRIPCION")) +
                     QStringLiteral(" WHERE A.FOLIO_TEMP = ? AND A.CAPTURA = ? AND ") +
                     db.ciEquals(QStringLiteral("A.QUIEN"), QStringLiteral("?")),
                 {folioTemp, captura, usuario});
    if (!filas)
        return filas.error();

    QList<ImpuestoTotal> impuestos;
    for (const auto &f : *filas) {
        if (f.isNull(QStringLiteral("IMPORTE")))
            continue; // SUM leaves NULLs out
        const auto importe = Decimal::fromVariant(f.value(QStringLiteral("IMPORTE")));
        // An unreadable amount stops the calculation, since skipping it would give a total that is
        // silently wrong.
        if (!importe)
            return importe.error();
        QString impuesto = f.text(QStringLiteral("CLAVE")).trimmed();
        if (impuesto.isEmpty())
            impuesto = f.text(QStringLiteral("C_IMPUESTO"));
        // An unreadable rate does not stop it: it becomes an empty text and serves as a group key
        // like the others.
        const auto tasa = Decimal::fromVariant(f.value(QStringLiteral("TASAOCUOTA")));
        impuestos.append({f.text(QStringLiteral("RETENCIONOTRASLADO")), impuesto,
                          f.text(QStringLiteral("TIPOFACTOR")), tasa ? tasa->toString() : QString(),
                          *importe});
    }
    return SumaImpuestos(impuestos, subtotal, descuento, formatoMoneda, moneda, letraActual);
}

TotalesImpuestosCaptura SumaImpuestos(const QList<ImpuestoTotal> &impuestos, const Decimal &subtotal,
                                      const Decimal &descuento, const QString &formatoMoneda,
                                      const QString &moneda, const QString &letraActual)
{
    const int decimales = decimalesMascara(formatoMoneda);
    // Each group is summed exactly, as the server's SUM did, and rounded once.
    QMap<QString, Decimal> retenciones;
    // Keyed by tax, factor and rate, as in "002|TASA|0.16". The factor is upper-cased so that
    // "Tasa" and "TASA" share a group.
    QMap<QString, Decimal> traslados;
    for (const ImpuestoTotal &i : impuestos) {
        if (i.clave.isEmpty())
            continue; // no tax of the catalog
        // A type that is neither word is left out of both sums.
        if (i.tipo.compare(QLatin1String("Retencion"), Qt::CaseInsensitive) == 0)
            retenciones[i.clave] += i.importe;
        else if (i.tipo.compare(QLatin1String("Traslado"), Qt::CaseInsensitive) == 0)
            traslados[i.clave + QLatin1Char('|') + i.factor.toUpper() + QLatin1Char('|') + i.tasa] +=
                i.importe;
    }
    TotalesImpuestosCaptura t;
    // Rounding per group matters: two groups of 1.004 at two decimals give 1.00 each and 2.00
    // together, whereas rounding their sum would give 2.01.
    for (const auto &suma : std::as_const(retenciones))
        t.retenidos += suma.round(decimales);
    for (const auto &suma : std::as_const(traslados))
        t.trasladados += suma.round(decimales);
    t.total = (subtotal - descuento + t.trasladados - t.retenidos).round(decimales);
    t.letra = importeLetra(t.total, moneda, letraActual);
    return t;
}

} // namespace capture
