/*
 * Lays out an invoice whose totals are adjusted while its lines are formatted. The detail handler
 * blanks the tax of lines without amounts, hides unused withholding rows and moves the total up
 * beneath the last visible one. The report footer then applies the currency mask, zeroes the
 * breakdown for generic receivers and fits its height, in that order.
 */
#include "printing/ui/ArFactura32.h"

#include "printing/ConsultasReporte.h"
#include "printing/TextosImpresion.h"

#include <algorithm>

namespace printing::ui {

using platform::Decimal;
using platform::report::Control;

platform::Result<std::unique_ptr<ArFactura32>> ArFactura32::crea(EntornoImpresion &entorno)
{
    auto diseno = CargaDiseno(QStringLiteral("ArFactura32"));
    if (!diseno)
        return diseno.error();
    std::unique_ptr<ArFactura32> r(new ArFactura32(entorno, std::move(*diseno)));
    r->conectaEventos();
    r->sec("ReportFooter").onFormat = [p = r.get()] { p->ReportFooter_Format(); };
    return r;
}

void ArFactura32::Detail_Format()
{
    const auto &f = m_reporte->fields();
    // A null column is not zero here: the test holds only for a stored value of 0.
    const auto cero = [&f](const char *c) {
        const QString col = QString::fromLatin1(c);
        return !f.isNull(col) && f.decimal(col).isZero();
    };
    // Quantity 0 with either a zero price or a zero amount clears the tax text; quantity 0, price
    // 50 and amount 0 is caught by the second test.
    if (cero("CANTIDAD") && cero("PRECIO"))
        ctl("FLDIMPUESTO").text.clear();
    if (cero("CANTIDAD") && cero("IMPORTE"))
        ctl("FLDIMPUESTO").text.clear();
    lineasSinCantidad();
    titulosDeRetenciones();
    const QString desc2 = f.text(QStringLiteral("DESCRIPRET2"));
    // Here null does count as zero, unlike in cero().
    const bool iepsNulo = f.isNull(QStringLiteral("IEPS")) || f.decimal(QStringLiteral("IEPS")).isZero();
    // Both rows are hidden together, and only if RETENCION2 holds a 0 and its description is empty
    // or the generic one; a description of its own keeps them.
    if (iepsNulo && cero("RETENCION2") && (desc2.isEmpty() || desc2 == QLatin1String("Otras Retenciones")))
        for (const char *n : {"Label69", "Field31", "Label70", "Field32"})
            ctl(n).visible = false;
    // The total goes under the last row that still shows.
    int abajo = ctl("Field17").bottom();
    for (const char *n : {"Field29", "Field30", "Field31", "Field32"})
        if (ctl(n).visible)
            abajo = std::max(abajo, ctl(n).bottom());
    ctl("Label20").top = abajo + 90;
    ctl("Field28").top = abajo + 90;
    saltoAddenda();
    letraPagare();
    ++PartidasFormateadas;
}

void ArFactura32::ReportFooter_Format()
{
    if (ctl("PageBreak1").enabled)
        sec("PageHeader").visible = false;
    const auto monedas = MonedasDocumento(m_e.db, QStringLiteral("I"), sSerie, lFolio);
    if (!monedas)
        anota(monedas.error());
    else
        for (const QString &m : *monedas)
            if (EsMonedaEuro(m))
                for (const char *n :
                     {"Field18", "Field21", "Field17", "Field29", "Field30", "Field31", "Field32", "Field28"})
                    remascara(ctl(n), QStringLiteral("€###,###,##0.00"));
    const QString rfc = ctl("txtRFC").text;
    // Written after the masks, so these zeros carry no euro sign.
    if ((rfc == QLatin1String("XAXX010101000") || rfc == QLatin1String("XEXX010101000")) && DESGLOCE == 0)
        for (const char *n : {"Field18", "Field21", "Field17"})
            ctl(n).text = QStringLiteral("0.00");
    pieHastaElContenido();
}

} // namespace printing::ui
