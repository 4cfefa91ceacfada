/*
 * Drives three invoice-like reports through their section events. In each, crea() loads the layout
 * and connects the handlers, the detail handler works on the current line, and the footer handlers
 * decide what shows on which page. The handlers share state through the report's fields and
 * controls: the detail of ARFACTURA sets the page count its page footer compares with, and an
 * enabled PageBreak1 tells the report footers to drop the page header.
 */
#include "printing/ui/ARFACTURA.h"

#include "printing/ConsultasReporte.h"
#include "printing/TextosImpresion.h"

namespace printing::ui {

namespace {

// The original string the page footer holds; the rest goes to the report footer.
constexpr int kCadenaEnPie = 800;

// The two generic RFCs, compared exactly; the page footer uses this to hide the tax breakdown.
bool receptorGenerico(const QString &rfc)
{
    return rfc == QLatin1String("XAXX010101000") || rfc == QLatin1String("XEXX010101000");
}

} // namespace

platform::Result<std::unique_ptr<ARFACTURA>> ARFACTURA::crea(EntornoImpresion &entorno)
{
    auto diseno = CargaDiseno(QStringLiteral("ARFACTURA"));
    if (!diseno)
        return diseno.error();
    std::unique_ptr<ARFACTURA> r(new ARFACTURA(entorno, std::move(*diseno)));
    r->conectaEventos();
    // The handler keeps a plain pointer: the report lives on the heap, so its address stays the
    // same when the unique_ptr is returned or moved.
    r->sec("ReportFooter").onFormat = [p = r.get()] { p->ReportFooter_Format(); };
    return r;
}

void ARFACTURA::Detail_Format()
{
    const auto &f = m_reporte->fields();
    // A measured page wins over the estimate: without one, 49 lines at 24 a page give 3.
    paginas = paginasFijas > 0 ? paginasFijas : PaginasDe(registros, 24);
    detalleCfd(ReglaSalto::SiNoVaciaOImagenes);
    const QString cadena = f.text(QStringLiteral("CADENAORIG"));
    // A string of 1000 characters puts 800 in Field16 and the other 200 in Field34 of the report
    // footer, which then needs its page break. A string of exactly 800 stays whole.
    if (cadena.size() > kCadenaEnPie) {
        ctl("PageBreak1").enabled = true;
        ctl("Field16").text = cadena.left(kCadenaEnPie);
        ctl("Field34").text = cadena.mid(kCadenaEnPie);
    }
    ++PartidasFormateadas;
}

void ARFACTURA::totales(bool visibles)
{
    // The seal's caption goes with the seal: once hidden on a first page it was lost for good.
    for (const char *n :
         {"Label30", "Label28", "lblLetra", "Label23", "Field9",  "Label35", "Field16", "Label18", "Label40",
          "Label19", "Label20", "Label67",  "Label68", "Label69", "Label70", "txtIva",  "Label5",  "Field18",
          "Field21", "Field17", "Field28",  "Field29", "Field30", "Field31", "Field32", "Field33"})
        ctl(n).visible = visibles;
}

void ARFACTURA::PageFooter_Format()
{
    // The footer binds the whole string again as it prints: cut it there too.
    const QString cadena = m_reporte->fields().text(QStringLiteral("CADENAORIG"));
    if (cadena.size() > kCadenaEnPie)
        ctl("Field16").text = cadena.left(kCadenaEnPie);
    // Text that is no number reads as 0, which counts as a page before the last, so the totals
    // stay hidden.
    const int pagina = ctl("Field20").text.trimmed().toInt();
    if (pagina == paginas) {
        totales(true);
        // For a generic receiver without a breakdown these three amounts print as zero; this has
        // to happen on the page where the totals show.
        if (receptorGenerico(ctl("txtRFC").text) && DESGLOCE == 0)
            for (const char *n : {"Field18", "Field21", "Field17"})
                ctl(n).text = QStringLiteral("0.00");
        return;
    }
    totales(false);
    // Pages after the one with the last line hold only the rest of the document, so the subtotal
    // and currency captions go as well; totales() does not touch those two.
    if (pagina > paginas) {
        if (promo == 1)
            ctl("ImgPromocion").visible = true;
        ctl("lblSubTotal").visible = false;
        ctl("LBLmoneda").visible = false;
    }
}

void ARFACTURA::ReportFooter_Format()
{
    // The break starts a new page for the footer, where the column headings would stand over no
    // lines.
    if (ctl("PageBreak1").enabled)
        sec("PageHeader").visible = false;
    if (promo == 1)
        ctl("ImgPromocion").visible = true;
}

platform::Result<std::unique_ptr<ARFACTURAMODBDR>> ARFACTURAMODBDR::crea(EntornoImpresion &entorno)
{
    auto diseno = CargaDiseno(QStringLiteral("ARFACTURAMODBDR"));
    if (!diseno)
        return diseno.error();
    std::unique_ptr<ARFACTURAMODBDR> r(new ARFACTURAMODBDR(entorno, std::move(*diseno)));
    r->conectaEventos();
    r->sec("ReportFooter").onFormat = [p = r.get()] { p->ReportFooter_Format(); };
    return r;
}

void ARFACTURAMODBDR::Detail_Format()
{
    const auto &f = m_reporte->fields();
    paginas = PaginasDe(registros, 16);
    detalleCfd(ReglaSalto::SiNoVacia);
    // A control that cannot be read selects the taxes kept under control 0.
    const qint64 control = f.decimal(QStringLiteral("CONTROL")).toInt64().value_or(0);
    // Runs for every line, so the tax subreport is given a new query with that line's control each
    // time.
    pon("SubReport1", hijo(m_impuestosPartida, "ArImpuestosPartida"),
        ConsultaImpuestosPartida(sSerie, lFolio, control));
    ++PartidasFormateadas;
}

void ARFACTURAMODBDR::ReportFooter_Format()
{
    if (ctl("PageBreak1").enabled)
        sec("PageHeader").visible = false;
    pon("SubReport2", hijo(m_subDR, "ArSubDR"), ConsultaDocRelacionados(sSerie, lFolio));
    pieHastaElContenido();
    const auto monedas = MonedasDocumento(m_e.db, QStringLiteral("I"), sSerie, lFolio);
    // A failed currency query is noted and the footer still prints, with the masks it already has.
    if (!monedas) {
        anota(monedas.error());
        return;
    }
    // One euro entry in the list is enough to give all the amounts the euro mask.
    for (const QString &m : *monedas) {
        const QString t = m.trimmed();
        if (t == QLatin1String("EUROS") || t == QLatin1String("E"))
            for (const char *n :
                 {"Field18", "Field21", "Field17", "Field29", "Field30", "Field31", "Field32", "Field28"})
                remascara(ctl(n), QStringLiteral("€###,###,##0.00"));
    }
}

platform::Result<std::unique_ptr<ArNotas32>> ArNotas32::crea(EntornoImpresion &entorno)
{
    auto diseno = CargaDiseno(QStringLiteral("ArNotas32"));
    if (!diseno)
        return diseno.error();
    std::unique_ptr<ArNotas32> r(new ArNotas32(entorno, std::move(*diseno)));
    r->conectaEventos();
    r->sec("ReportFooter").onFormat = [p = r.get()] { p->ReportFooter_Format(); };
    return r;
}

void ArNotas32::Detail_Format()
{
    const auto &f = m_reporte->fields();
    saltoAddenda(ReglaSalto::QuitaSiVacia);
    // A null description leaves the label's present text in place.
    if (!f.isNull(QStringLiteral("DESCRIPRET1")))
        ctl("Label68").text = f.text(QStringLiteral("DESCRIPRET1"));
    ++PartidasFormateadas;
}

void ArNotas32::PageFooter_Format()
{
    // The totals belong to the page of the last line: on the pages before it they would be read
    // as the total of what is printed so far, so none of them shows there. The legend shows on
    // every page.
    const int pagina = ctl("Field20").text.trimmed().toInt();
    // Without a measured page the first one counts as the last, so a note of several pages needs
    // paginasFijas set to show its totals at the end.
    const bool ultima = pagina == (paginasFijas > 0 ? paginasFijas : 1);
    for (const char *n :
         {"Label30", "lblLetra", "Label28", "Label23", "Label18", "Label19", "Label20", "txtIva", "Label5",
          "Label85", "Label67", "Label68", "Field18", "Field17", "Field25", "Field29", "Field30", "Field24"})
        ctl(n).visible = ultima;
    ctl("Label34").visible = true;
}

void ArNotas32::ReportFooter_Format()
{
    // Same rule as in the invoices: no page header on a page that the break opened for the footer.
    if (ctl("PageBreak1").enabled)
        sec("PageHeader").visible = false;
}

} // namespace printing::ui
