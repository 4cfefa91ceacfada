/*
 * Loads the stored receipt layout and reshapes its sections while the report lays them out. The
 * factory binds each section's format event to a method here; those methods hide empty boxes, pull
 * frames up and plug in the sub-report of related payments. They read the texts already in the
 * controls and the series and folio kept in the base class, so the document's data has to be in
 * place before the report runs. Errors are passed to anota and the layout goes on.
 */
#include "printing/ui/ArPago33.h"

#include "printing/ConsultasAnteriores.h"
#include "printing/ConsultasReporte.h"
#include "printing/VistaPrevia.h"
#include "printing/ui/BloquesImpresion.h"

namespace printing::ui {

platform::Result<std::unique_ptr<ArPago33>> ArPago33::crea(EntornoImpresion &entorno, const QString &modo)
{
    auto diseno = CargaDiseno(QStringLiteral("ArPago33"), modo);
    if (!diseno)
        return diseno.error();
    std::unique_ptr<ArPago33> r(new ArPago33(entorno, std::move(*diseno)));
    struct Evento {
        const char *seccion;
        void (ArPago33::*metodo)();
    };
    const Evento eventos[] = {
        {"ReportHeader", &ArPago33::ReportHeader_Format},
        {"GroupHeader1", &ArPago33::GroupHeader1_Format},
        {"Detail", &ArPago33::Detail_Format},
        {"GroupFooter1", &ArPago33::GroupFooter1_Format},
        {"ReportFooter", &ArPago33::ReportFooter_Format},
    };
    // The handlers hold the raw pointer, which stays good when the unique_ptr moves to the caller
    // because the object itself stays put. They must not run once the object is gone.
    for (const Evento &e : eventos)
        r->sec(e.seccion).onFormat = [p = r.get(), m = e.metodo] { (p->*m)(); };
    return r;
}

platform::Result<std::unique_ptr<ReporteDocumento>> CreaPago33(EntornoImpresion &entorno, const QString &modo)
{
    auto r = ArPago33::crea(entorno, modo);
    if (!r)
        return r.error();
    return std::unique_ptr<ReporteDocumento>(std::move(*r));
}

void ArPago33::ReportHeader_Format()
{
    if (auto st = LugarExpedicionSucursal(*this, m_e.db); !st)
        anota(st.error());
}

void ArPago33::GroupHeader1_Format()
{
    // True only when each text is blank after trimming, so a box holding just spaces counts as
    // empty.
    const auto vacios = [this](std::initializer_list<const char *> campos) {
        for (const char *c : campos)
            if (!ctl(c).text.trimmed().isEmpty())
                return false;
        return true;
    };
    const auto oculta = [this](std::initializer_list<const char *> controles) {
        for (const char *c : controles)
            ctl(c).visible = false;
    };
    // `abajo` is the new bottom edge, not a height: a line whose top is 300 gets 930 for a bottom
    // of 1230. The band ends at that same edge, so the side lines close exactly on it.
    const auto cierraMarco = [this](int abajo) {
        for (const char *n : {"Line22", "Line23"})
            ctl(n).height = abajo - ctl(n).top;
        sec("GroupHeader1").height = abajo;
    };
    const auto cadena = {"Field79",  "Field80",  "Field81",  "Field82", "Label119",
                         "Label120", "Label121", "Label122", "Line21"};
    if (vacios({"Field68", "Field69", "Field70", "Field71", "Field72"})) {
        // Without bank rows the payment chain goes too, whatever it holds.
        oculta({"Field68", "Field69", "Field70", "Field71", "Field72", "Label108", "Label109", "Label110",
                "Label111", "Label112", "Line24"});
        for (const char *c : cadena)
            ctl(c).visible = false;
        cierraMarco(1230);
    } else if (vacios({"Field79", "Field80", "Field81", "Field82"})) {
        for (const char *c : cadena)
            ctl(c).visible = false;
        cierraMarco(2085);
    } else {
        sec("GroupHeader1").height = 3075;
    }
}

void ArPago33::Detail_Format()
{
    const Consulta c = ConsultaDocRelPagos(sSerie, lFolio);
    const auto hay = TieneFilas(m_e.db, c);
    if (!hay) {
        anota(hay.error());
        return;
    }
    platform::report::Control &sub = ctl("SubReportPagosRel");
    // No rows is a normal case, not an error: the placeholder is emptied and the band shrinks to
    // nothing.
    if (!*hay) {
        sub.visible = false;
        sub.subReport = nullptr;
        sec("Detail").height = 0;
        return;
    }
    // The child is built on first use and kept, since the placeholder holds only a plain pointer
    // to its report. Later passes just give it a new query.
    if (!m_pagosRelacionados) {
        auto creado = SubReporte::crea(QStringLiteral("ArDocRelPagos"), m_e.db);
        if (!creado) {
            anota(creado.error());
            return;
        }
        m_pagosRelacionados = std::move(*creado);
    }
    m_pagosRelacionados->asigna(c);
    sub.subReport = &m_pagosRelacionados->reporte();
    sub.visible = true;
}

void ArPago33::GroupFooter1_Format()
{
    relacionadosDelPago();
}

void ArPago33::ReportFooter_Format()
{
    if (ctl("PageBreak1").enabled)
        sec("PageHeader").visible = false;
    sec("ReportFooter").height = 2620;
    platform::report::Control &metodo = ctl("Field43");
    metodo.text = metodo.text.toUpper();
}

platform::Status ArPago33::borraPreliminar()
{
    return BorraVistaPrevia(m_e.db, sSerie, lFolio, TablasVistaPrevia::Pagos);
}

} // namespace printing::ui
