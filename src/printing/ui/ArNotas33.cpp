#include "printing/ui/ArNotas33.h"

#include "printing/ConsultasReporte.h"
#include "printing/VistaPrevia.h"
#include "printing/ui/BloquesImpresion.h"

namespace printing::ui {

namespace {

const QString kModoVistaPrevia = QStringLiteral("preview");

} // namespace

platform::Result<std::unique_ptr<ArNotas33>> ArNotas33::crea(EntornoImpresion &entorno, const QString &modo)
{
    auto diseno = CargaDiseno(QStringLiteral("ArNotas33"), modo);
    if (!diseno)
        return diseno.error();
    std::unique_ptr<ArNotas33> r(new ArNotas33(entorno, std::move(*diseno)));
    r->m_vistaPrevia = modo == kModoVistaPrevia;
    r->conectaEventos();
    r->sec("ReportFooter").onFormat = [p = r.get()] { p->ReportFooter_Format(); };
    return r;
}

platform::Result<std::unique_ptr<ReporteDocumento>> CreaNotas33(EntornoImpresion &entorno,
                                                                const QString &modo)
{
    auto r = ArNotas33::crea(entorno, modo);
    if (!r)
        return r.error();
    return std::unique_ptr<ReporteDocumento>(std::move(*r));
}

void ArNotas33::ReportHeader_Format()
{
    if (auto st = LugarExpedicionSucursal(*this, m_e.db); !st)
        anota(st.error());
}

void ArNotas33::Detail_Format()
{
    const auto &f = m_reporte->fields();
    // The words stored with the note replace the launcher's; a row without them keeps those.
    if (!f.text(QStringLiteral("LETRA")).isEmpty())
        ctl("lblLetra").text = f.text(QStringLiteral("LETRA"));
    if (f.has(QStringLiteral("DESCRIPRET1")))
        ctl("Label68").text = f.text(QStringLiteral("DESCRIPRET1"));
    ++PartidasFormateadas;
    // A line without rows of its own prints no sub-report rather than the previous line's.
    quita("SubImpuestos");
    quita("SubAduanales");
    if (m_e.DetalleImpuestosPDF != 1)
        return;
    const auto control = f.decimal(QStringLiteral("CONTROL")).toInt64();
    if (!control)
        return;
    const Consulta impuestos = ConsultaImpuestosPartida(sSerie, lFolio, *control);
    if (const auto hay = TieneFilas(m_e.db, impuestos); hay && *hay)
        pon("SubImpuestos", hijo(m_impuestosPartida, "ArImpuestosPartida"), impuestos);
    if (DAduanales != 1)
        return;
    const Consulta aduanales = ConsultaDatosAduanales(sSerie, lFolio, *control);
    if (const auto hay = TieneFilas(m_e.db, aduanales); hay && *hay)
        pon("SubAduanales", hijo(m_datosAduanales, "ArDatosAduanales"), aduanales);
}

void ArNotas33::GroupFooter1_Format()
{
    documentosRelacionados();
}

void ArNotas33::PageFooter_Format()
{
    // The totals, the amount in words and the seals print once, whole, in the report footer, which
    // stands after the last line; hiding them by page number only lost them on longer notes. The
    // legend belongs on every page.
    ctl("Label34").visible = true;
}

void ArNotas33::ReportFooter_Format()
{
    // The break before the addenda is made only for addenda text; without it the footer ends at
    // the seals.
    saltoAddenda();
    if (!m_vistaPrevia && ctl("PageBreak1").enabled)
        sec("PageHeader").visible = false;
}

void ArNotas33::ActiveReport_ReportEnd()
{
    // The printed note writes its PDF and closes only when asked to; the preview stays open and
    // removes the note.
    IsPreview = m_vistaPrevia;
    MustStateOpen = m_vistaPrevia || opcion != 1;
    ReporteFactura::ActiveReport_ReportEnd();
}

platform::Status ArNotas33::borraPreliminar()
{
    // The note's tables come from a fixed list, never from the caller's text.
    QStringList nota;
    switch (Tabla) {
    case 1: nota << QStringLiteral("NOTASCRED") << QStringLiteral("DETNCRED"); break;
    case 2: nota << QStringLiteral("NOTASCARGO") << QStringLiteral("DETNCARGO"); break;
    case 3: nota << QStringLiteral("NOTASDESC") << QStringLiteral("DETNDESC"); break;
    default: break;
    }
    return BorraVistaPrevia(m_e.db, sSerie, lFolio, TablasVistaPrevia::Nota, nota);
}

} // namespace printing::ui
