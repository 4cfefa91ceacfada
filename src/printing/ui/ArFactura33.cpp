/*
 * Prints the CFDI 3.3 lease receipt, plain or with one of four complements, each from its own
 * stored layout. The factory fixes the mode and the complement, and the handlers read both later
 * to choose the blocks to add and the tables to clear. The detail handler prints a line, the first
 * group footer adds what follows the lines, and the second settles the totals. In that last step
 * order matters, because rows are placed from the rows above them and the total from the last one.
 * A failed read of currencies or local taxes goes to anota and the rest still prints.
 */
#include "printing/ui/ArFactura33.h"

#include "printing/ConsultaImpresion.h"

#include "printing/ConsultasReporte.h"
#include "printing/VistaPrevia.h"
#include "printing/ui/BloquesImpresion.h"

namespace printing::ui {

using platform::Decimal;
using platform::report::Control;

platform::Result<std::unique_ptr<ArFactura33>> ArFactura33::crea(EntornoImpresion &entorno,
                                                                 const QString &modo, Complemento complemento)
{
    // The mode plays no part in the name: it goes to CargaDiseno as a separate argument, so a
    // preview and its printed receipt share one layout name.
    const QString nombre = complemento == Complemento::INE                ? QStringLiteral("ArFactura33INE")
                           : complemento == Complemento::SPConstruccion   ? QStringLiteral("ArFacturaSPC33")
                           : complemento == Complemento::IEDU             ? QStringLiteral("ArFacturaIEDU33")
                           : complemento == Complemento::ComercioExterior ? QStringLiteral("ArFacturaCe33")
                                                                          : QStringLiteral("ArFactura33");
    auto diseno = CargaDiseno(nombre, modo);
    if (!diseno)
        return diseno.error();
    std::unique_ptr<ArFactura33> r(new ArFactura33(entorno, std::move(*diseno)));
    r->conectaEventos();
    r->m_modo = modo;
    r->m_complemento = complemento;
    // Only the electoral variant replaces the data source. The lambda reads sSerie and lFolio when
    // it is called, not here, so they can be set after creation. It holds a raw pointer to the
    // report and a reference to the database, so both must still exist when it runs.
    if (complemento == Complemento::INE)
        r->setDatos([&db = entorno.db, r = r.get()] { return LeeImpresion33INE(db, r->sSerie, r->lFolio); });
    // Taken from the loaded layout before any line is formatted, so cuentaPredial works from this
    // layout's own line height and not from the 1260 set in the class.
    r->m_alturaDetalle = r->sec("Detail").height;
    return r;
}

platform::Result<std::unique_ptr<ReporteFactura>> CreaFactura33(EntornoImpresion &entorno,
                                                                const QString &modo)
{
    auto r = ArFactura33::crea(entorno, modo);
    if (!r)
        return r.error();
    return std::unique_ptr<ReporteFactura>(std::move(*r));
}

// Chooses what to remove by mode first and complement second. Each complement adds its own stored
// tables, and where it has them its staging tables, to the fixed Honorarios set.
platform::Status ArFactura33::borraPreliminar()
{
    // Without a mode this is not a preview twin, so the base class decides and none of the
    // complement tables below is touched.
    if (m_modo.isEmpty())
        return ReporteFactura::borraPreliminar();
    switch (m_complemento) {
    case Complemento::INE:
        // The electoral staging rows are left as they are: the capture keeps them by its own key.
        return BorraVistaPrevia(m_e.db, sSerie, lFolio, TablasVistaPrevia::Honorarios,
                                {QStringLiteral("REGINE")});
    case Complemento::SPConstruccion:
        return BorraVistaPrevia(m_e.db, sSerie, lFolio, TablasVistaPrevia::Honorarios,
                                {QStringLiteral("REGSPCONSTRUCCION")},
                                {QStringLiteral("TEMP_REGSPCONSTRUCCION")});
    case Complemento::IEDU:
        return BorraVistaPrevia(m_e.db, sSerie, lFolio, TablasVistaPrevia::Honorarios,
                                {QStringLiteral("REGIEDU")}, {QStringLiteral("TEMP_REGIEDU")});
    case Complemento::ComercioExterior:
        // Three stored tables and three staging ones are named because foreign trade keeps general
        // data, goods and specific descriptions apart; a new table of this complement has to be
        // added here too, or its rows stay after the preview.
        return BorraVistaPrevia(m_e.db, sSerie, lFolio, TablasVistaPrevia::Honorarios,
                                {QStringLiteral("COMERCIOEXTERIOR"),
                                 QStringLiteral("COMERCIOEXTERIORMERCANCIA"),
                                 QStringLiteral("DESCRIPCIONESESPECIFICAS")},
                                {QStringLiteral("TEMP_COMERCIOEXTERIOR"), QStringLiteral("TEMP_CE_MERCANCIA"),
                                 QStringLiteral("TEMP_CE_DESCESPECIFICAS")});
    case Complemento::Ninguno: break;
    }
    // Reached only without a complement, since each of the other cases returns by itself.
    return BorraVistaPrevia(m_e.db, sSerie, lFolio, TablasVistaPrevia::Honorarios);
}

ArFactura33::Complemento ComplementoDe(const QString &palabra)
{
    // Blanks around the word are dropped but case counts: " IEDU " gives IEDU, while "iedu" or
    // "CEXTERIOR" gives Ninguno.
    const QString p = palabra.trimmed();
    if (p == QLatin1String("INE"))
        return ArFactura33::Complemento::INE;
    if (p == QLatin1String("SPCONSTRUCCION"))
        return ArFactura33::Complemento::SPConstruccion;
    if (p == QLatin1String("IEDU"))
        return ArFactura33::Complemento::IEDU;
    if (p == QLatin1String("CExterior"))
        return ArFactura33::Complemento::ComercioExterior;
    return ArFactura33::Complemento::Ninguno;
}

void ArFactura33::ReportHeader_Format()
{
    if (auto st = LugarExpedicionSucursal(*this, m_e.db); !st)
        anota(st.error());
    if (m_complemento == Complemento::ComercioExterior)
        comercioExteriorGeneral();
}

void ArFactura33::Detail_Format()
{
    paginasDetalle();
    saltoAddenda();
    lineasSinCantidad();
    titulosDeRetenciones();
    posicionTotal();
    letraPagare();
    cuentaPredial(m_alturaDetalle);
    if (m_e.DetalleImpuestosPDF == 1) {
        // A CONTROL that does not convert to a whole number skips the block, since the tax query
        // needs it to find the line's rows.
        if (const auto control = m_reporte->fields().decimal(QStringLiteral("CONTROL")).toInt64()) {
            const Consulta c = ConsultaImpuestosPartida(sSerie, lFolio, *control);
            if (const auto hay = TieneFilas(m_e.db, c)) {
                // A line without taxes shows none, not the taxes of the line before it.
                if (*hay)
                    pon("SubImpuestos", hijo(m_impuestosPartida, "ArImpuestosPartida"), c);
                else
                    quita("SubImpuestos");
            }
        }
    }
    datosAduanales();
    alturaDetalle();
    ++PartidasFormateadas;
}

void ArFactura33::GroupFooter1_Format()
{
    documentosRelacionados();
    if (m_complemento == Complemento::SPConstruccion)
        pon("SubSPConstruccion", hijo(m_spConstruccion, "ArSPConstruccion"),
            ConsultaSPConstruccion(sSerie, lFolio));
    if (m_complemento == Complemento::IEDU)
        pon("SubIEDU", hijo(m_iedu, "ArIEDU"), ConsultaIEDU(sSerie, lFolio));
    if (m_complemento == Complemento::ComercioExterior)
        comercioExteriorMercancias();
}

void ArFactura33::GroupFooter2_Format()
{
    // The seal's title belongs to the last page, where this footer prints.
    ctl("Label30").visible = true;
    if (ctl("PageBreak1").enabled)
        sec("PageHeader").visible = false;
    // The voucher type is fixed to "I" here, where the CFDI 4.0 receipt passes the type its header
    // found.
    const auto monedas = MonedasDocumento(m_e.db, QStringLiteral("I"), sSerie, lFolio);
    if (!monedas)
        anota(monedas.error());
    // When the read fails an empty list stands in, so the euro totals and the masks below still
    // run.
    const QStringList lasMonedas = monedas ? *monedas : QStringList();
    totalesEnEuros(lasMonedas);
    resumenImpuestos(false);
    columnaImpuestos();
    impuestosLocales();
    colocaFila("lblTituloIsrRet", "lblTituloIsrRet",
               {"txtDescTraslados", "txtTasaTraslado", "lblporc1", "txtTotalTraslados"});
    colocaFila("txtDescTraslados", "txtDescTraslados",
               {"txtDescRetenciones", "txtTasaRetenciones", "lblporc2", "txtRetenciones"});
    // Read after impuestosLocales and colocaFila, which settle whether this line shows and where.
    // With top 1000 and height 200, the total goes to 1250 when the line is visible and to 1050
    // when it is hidden, so a hidden line leaves no gap.
    const Control &retencion = ctl("txtDescRetenciones");
    const int total = (retencion.visible ? retencion.top + retencion.height : retencion.top) + 50;
    ctl("Label20").top = total;
    ctl("Field28").top = total;
    const int inferior = lineaInferior(0);
    mascarasResumen(lasMonedas);
    bloqueSellos(inferior, "Field54");
}

void ArFactura33::impuestosLocales()
{
    // A preview twin prints the capture's staged rows; a stored document its own.
    const auto filas = LeeImpuestosLocales(m_e.db, sSerie, lFolio, !m_modo.isEmpty());
    if (!filas) {
        anota(filas.error());
        return;
    }
    // One printed line: the four controls it fills, then pointers to the members of ImpuestoLocal
    // that feed them. The same loop can so serve both kinds of tax.
    struct Linea {
        const char *descripcion;
        const char *tasa;
        const char *porcentaje;
        const char *importe;
        QString ImpuestoLocal::*texto;
        Decimal ImpuestoLocal::*valorTasa;
        Decimal ImpuestoLocal::*valor;
    };
    static const Linea lineas[] = {
        {"txtDescTraslados", "txtTasaTraslado", "lblporc1", "txtTotalTraslados",
         &ImpuestoLocal::descTrasladados, &ImpuestoLocal::tasaTrasladados,
         &ImpuestoLocal::importeTrasladados},
        {"txtDescRetenciones", "txtTasaRetenciones", "lblporc2", "txtRetenciones",
         &ImpuestoLocal::descRetenciones, &ImpuestoLocal::tasaRetenciones,
         &ImpuestoLocal::importeRetenciones},
    };
    // The capture stores each local tax in a row of its own: each line shows the first row of
    // its kind, so a transferred and a withheld tax both print.
    for (const Linea &l : lineas) {
        for (const ImpuestoLocal &i : *filas) {
            if ((i.*l.valor).isZero())
                continue;
            ctl(l.descripcion).text = i.*l.texto;
            ctl(l.tasa).text = (i.*l.valorTasa).format(QStringLiteral("#,##0.00"));
            ctl(l.importe).text = (i.*l.valor).format(QStringLiteral("$#,##0.00"));
            for (const char *n : {l.descripcion, l.tasa, l.porcentaje, l.importe})
                ctl(n).visible = true;
            break;
        }
    }
}

} // namespace printing::ui
