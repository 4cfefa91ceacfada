/*
 * Fills an invoice layout while its sections are being formatted. conectaEventos ties the section
 * events to the handlers, and the other methods are steps those handlers can combine: detail steps
 * read the current record and adapt the line, footer steps write the tax summary, hide what does
 * not apply and move the rest up. Child reports are created on first use, kept in a slot and given
 * a new query by pon. Some steps leave state for later ones, such as m_conDescuento, m_conPredial
 * and m_tipoOperacion, so their order matters.
 */
#include "printing/ui/ReporteFactura.h"

#include "masterdata/CatalogoConsultas.h"
#include "printing/ConsultasReporte.h"
#include "printing/TextosImpresion.h"

#include <algorithm>

namespace printing::ui {

using platform::Decimal;
using platform::report::Control;
using platform::report::Section;

void ReporteFactura::conectaEventos()
{
    struct Evento {
        const char *seccion;
        void (ReporteFactura::*metodo)();
    };
    const Evento eventos[] = {
        {"ReportHeader", &ReporteFactura::ReportHeader_Format},
        {"Detail", &ReporteFactura::Detail_Format},
        {"GroupFooter1", &ReporteFactura::GroupFooter1_Format},
        {"GroupFooter2", &ReporteFactura::GroupFooter2_Format},
        {"PageFooter", &ReporteFactura::PageFooter_Format},
    };
    // A section the layout lacks is skipped without a note, which sec() would make. The method
    // pointer is copied into each handler because the table is local to this call.
    for (const Evento &e : eventos)
        if (Section *s = m_reporte->section(QString::fromLatin1(e.seccion)))
            s->onFormat = [this, m = e.metodo] { (this->*m)(); };
}

// The slot is passed by reference and filled on the first call, so later lines reuse the same
// child. A child that cannot be loaded is noted and gives null, and the next call tries again.
SubReporte *ReporteFactura::hijo(std::unique_ptr<SubReporte> &ranura, const char *nombre)
{
    if (!ranura) {
        auto creado = SubReporte::crea(QString::fromLatin1(nombre), m_e.db);
        if (!creado) {
            anota(creado.error());
            return nullptr;
        }
        ranura = std::move(*creado);
    }
    return ranura.get();
}

void ReporteFactura::pon(const char *marcador, SubReporte *h, const Consulta &consulta)
{
    Control &c = ctl(marcador);
    // A null child means hijo could not load it; the placeholder is emptied so that it does not
    // keep an earlier child.
    if (!h) {
        c.subReport = nullptr;
        return;
    }
    h->asigna(consulta);
    c.subReport = &h->reporte();
}

void ReporteFactura::quita(const char *marcador)
{
    ctl(marcador).subReport = nullptr;
}

void ReporteFactura::remascara(Control &c, const QString &mascara)
{
    // Text that does not parse as a number is left as it stands.
    if (auto n = Decimal::parseDisplay(c.text))
        c.text = n->format(mascara);
}

void ReporteFactura::ActiveReport_ReportStart()
{
    // PageFooter_Format compares this counter with `registros`, so a new run must start from zero.
    PartidasFormateadas = 0;
    ReporteDocumento::ActiveReport_ReportStart();
}

void ReporteFactura::PageFooter_Format()
{
    // Once the lines counted so far reach `registros`, no lines remain for later pages, and
    // PageHeader is switched off for them.
    if (registros == PartidasFormateadas)
        sec("PageHeader").visible = false;
    // Field20 must hold the page number as text. Text that is not a number reads as 0, which
    // counts as a page before the last. With `paginas` 3, pages 1 and 2 hide Label30 and page 3
    // shows the totals.
    const int pagina = ctl("Field20").text.trimmed().toInt();
    if (pagina == paginas) {
        for (const char *n : {"Label28", "lblLetra", "Label23", "Field9", "Label35", "Field16", "Label18",
                              "Label19", "Label20", "txtIva", "Label5"})
            ctl(n).visible = true;
        const QString rfc = ctl("txtRFC").text;
        // These are the generic RFCs for the general public and for foreign residents. With them
        // and DESGLOCE 0 the three amounts print as 0.00 instead of their stored values.
        if ((rfc == QLatin1String("XAXX010101000") || rfc == QLatin1String("XEXX010101000")) && DESGLOCE == 0)
            for (const char *n : {"Field18", "Field21", "Field17"})
                ctl(n).text = QStringLiteral("0.00");
        for (const char *n : {"Field18", "Field17"})
            ctl(n).visible = true;
        // Field21 may have been set to 0.00 above, but it still shows only when
        // titulosDeRetenciones found a discount greater than zero.
        for (const char *n : {"Label40", "Field21"})
            ctl(n).visible = m_conDescuento;
    } else if (pagina < paginas) {
        ctl("Label30").visible = false;
    }
}

void ReporteFactura::marcaVistaPrevia()
{
    const QString marca = QStringLiteral("VISTA PREVIA — SIN VALIDEZ FISCAL");
    for (const char *n : {"Field9", "FieldSelloSat", "Field16", "Field5", "Field38", "Field39", "txtFolio"}) {
        Control &c = ctl(n);
        // The binding is cleared along with the text, since a bound control would take its value
        // from the record again during the run. The call therefore belongs before the run.
        c.dataField.clear();
        c.text.clear();
    }
    Control &qr = ctl("imgCBB");
    qr.dataField.clear();
    qr.picture = {};
    ctl("Field9").text = marca;
    Control &pie = ctl("Label34");
    pie.text = marca;
    pie.style.bold = true;
    pie.style.fore = Qt::red;
}

platform::Status ReporteFactura::borraPreliminar()
{
    return BorraDocumentoPreliminar(m_e.db, sSerie, lFolio, borraInformacionGlobal());
}

// ---- Detail steps shared by both versions ---------------------------------------------------

namespace {

bool esCero(const platform::report::Record &f, const char *columna)
{
    // A null column is not zero here, so rules built on this test do not apply to missing values.
    const QString c = QString::fromLatin1(columna);
    return !f.isNull(c) && f.decimal(c).isZero();
}

} // namespace

void ReporteFactura::paginasDetalle()
{
    // `registros` must be set before this call, and PageFooter_Format needs the result to
    // recognise the last page.
    paginas = PaginasDe(registros);
}

// The rules differ on a missing addendum. With ConTexto a null ADDENDA turns the page break off
// and hides Field19, just as an empty text does. With the other rules only an empty, non-null text
// counts as empty, so a null one leaves Field19 alone.
void ReporteFactura::saltoAddenda(ReglaSalto regla)
{
    const auto &f = m_reporte->fields();
    const QString addenda = f.text(QStringLiteral("ADDENDA"));
    // A zero-length text is not the same as a missing one.
    const bool vacia = !f.isNull(QStringLiteral("ADDENDA")) && addenda.isEmpty();
    Control &salto = ctl("PageBreak1");
    switch (regla) {
    case ReglaSalto::ConTexto: salto.enabled = !addenda.isEmpty(); break;
    case ReglaSalto::SiNoVacia: salto.enabled = !vacia; break;
    case ReglaSalto::SiNoVaciaOImagenes: salto.enabled = !vacia || mostrarimg == 1; break;
    // This rule can only switch the break off; otherwise the break keeps the state it had.
    case ReglaSalto::QuitaSiVacia:
        if (vacia)
            salto.enabled = false;
        break;
    }
    if (regla == ReglaSalto::ConTexto ? addenda.isEmpty() : vacia) {
        ctl("Field19").visible = false;
        ctl("Field19").height = 0;
    }
}

// Blanks the zeros of lines that carry only a description. With quantity 0 and price 0, the three
// controls and the tax are cleared. With quantity 0, price 50 and amount 0, only the second test
// applies and txtPrecio keeps its text. A null `impuesto` leaves the tax out.
void ReporteFactura::lineasSinCantidad(const char *impuesto)
{
    const auto &f = m_reporte->fields();
    const auto blanquea = [this, impuesto](std::initializer_list<const char *> controles) {
        for (const char *n : controles)
            ctl(n).text.clear();
        if (impuesto)
            ctl(impuesto).text.clear();
    };
    if (esCero(f, "CANTIDAD") && esCero(f, "PRECIO"))
        blanquea({"Field27", "txtPrecio", "Field25"});
    if (esCero(f, "CANTIDAD") && esCero(f, "IMPORTE"))
        blanquea({"Field27", "Field25"});
}

void ReporteFactura::detalleCfd(ReglaSalto regla)
{
    const auto &f = m_reporte->fields();
    lineasSinCantidad("FLDIMPUESTO");
    titulosDeRetenciones();
    // A null LETRA keeps the text lblLetra already has; an empty one clears it.
    if (!f.isNull(QStringLiteral("LETRA")))
        ctl("lblLetra").text = f.text(QStringLiteral("LETRA"));
    posicionTotal();
    saltoAddenda(regla);
    letraPagare();
}

void ReporteFactura::titulosDeRetenciones()
{
    const auto &f = m_reporte->fields();
    struct Titulo {
        const char *control;
        const char *columna;
    };
    const Titulo titulos[] = {{"Label68", "DESCRIPRET1"},
                              {"Label69", "DESCRIPRET2"},
                              {"Label40", "DESCRIPDESCUENTO"},
                              {"Label70", "PORIEPS"}};
    // A blank column keeps the caption from the layout, so a row is not left without a title.
    for (const Titulo &t : titulos)
        if (const QString titulo = f.text(QString::fromLatin1(t.columna)); !titulo.trimmed().isEmpty())
            ctl(t.control).text = titulo;
    // Kept in a member because PageFooter_Format sets the visibility of the same two controls
    // again on the last page.
    m_conDescuento =
        !f.isNull(QStringLiteral("DESCUENTO")) && f.decimal(QStringLiteral("DESCUENTO")).sign() > 0;
    for (const char *n : {"Label40", "Field21"})
        ctl(n).visible = m_conDescuento;
}

// Moves the total up over rows that are not used. With no IEPS and an unused second retention it
// goes to 1270 and both rows are hidden. With an IEPS of 8.00 and an unused second retention it
// goes to 1620, below the IEPS row. In other cases it stays where it is. A null RETENCION2 does
// not count as unused, because esCero is false for null.
void ReporteFactura::posicionTotal()
{
    const auto &f = m_reporte->fields();
    const QString desc2 = f.text(QStringLiteral("DESCRIPRET2"));
    // "Otras Retenciones" is treated as a default caption, so it counts as no description.
    const bool desc2Vacia = desc2.isEmpty() || desc2 == QLatin1String("Otras Retenciones");
    const bool sinSegunda = esCero(f, "RETENCION2") && desc2Vacia;
    const bool iepsNulo = f.isNull(QStringLiteral("IEPS")) || f.decimal(QStringLiteral("IEPS")).isZero();
    if (iepsNulo && sinSegunda) {
        ctl("Label20").top = 1270;
        ctl("Field28").top = 1270;
        for (const char *n : {"Label69", "Label70", "Field31", "Field32"})
            ctl(n).visible = false;
    } else if (!f.isNull(QStringLiteral("IEPS")) && f.decimal(QStringLiteral("IEPS")) > Decimal(0) &&
               esCero(f, "RETENCION2") && !f.isNull(QStringLiteral("DESCRIPRET2")) && desc2Vacia) {
        ctl("Label20").top = 1620;
        ctl("Field28").top = 1620;
    }
}

void ReporteFactura::letraPagare()
{
    // The amount in words is copied only while ANIPAGA is visible.
    if (ctl("ANIPAGA").visible)
        ctl("Label49").text = m_reporte->fields().text(QStringLiteral("LETRA"));
}

void ReporteFactura::cuentaPredial(int alturaOriginal)
{
    const auto &f = m_reporte->fields();
    // Cleared first, so each early return below leaves it false and alturaDetalle then sets the
    // height of the band. That method must run after this one.
    m_conPredial = false;
    if (f.text(QStringLiteral("CLAVEPREDIAL")).isEmpty()) {
        ctl("SubClavPredial").visible = false;
        sec("Detail").height = 585;
        return;
    }
    // A CONTROL value that does not convert to a whole number cannot select the rows of this line,
    // so the step ends there.
    const auto control = f.decimal(QStringLiteral("CONTROL")).toInt64();
    if (!control)
        return;
    const Consulta c = ConsultaCuentaPredial(sSerie, lFolio, *control);
    const auto hay = TieneFilas(m_e.db, c);
    if (!hay)
        return;
    if (*hay)
        pon("SubClavPredial", hijo(m_cuentaPredial, "ArCuentaPredial"), c);
    else
        quita("SubClavPredial");
    ctl("SubClavPredial").visible = true;
    // An earlier line without a property account shrank the band: this one needs its room.
    sec("Detail").height = alturaOriginal;
    m_conPredial = true;
}

void ReporteFactura::datosAduanales()
{
    // Both switches must be 1: the one of the environment and the one the launcher sets for this
    // document.
    if (m_e.DetalleImpuestosPDF != 1 || DAduanales != 1)
        return;
    const auto control = m_reporte->fields().decimal(QStringLiteral("CONTROL")).toInt64();
    if (!control)
        return;
    const Consulta c = ConsultaDatosAduanales(sSerie, lFolio, *control);
    const auto hay = TieneFilas(m_e.db, c);
    if (!hay)
        return;
    if (*hay)
        pon("SubAduanales", hijo(m_datosAduanales, "ArDatosAduanales"), c);
    else
        quita("SubAduanales");
}

void ReporteFactura::alturaDetalle()
{
    if (m_conPredial)
        return;
    // The band of a line without property account shrinks, but not over the taxes or customs data
    // the line prints.
    int altura = 585;
    // Must run after the child reports are attached, since a placeholder without a child does not
    // count. With SubImpuestos ending at 900 the band becomes 900; ending at 400 it stays at 585.
    for (const char *n : {"SubImpuestos", "SubAduanales"}) {
        const Control &c = ctl(n);
        if (c.visible && c.subReport)
            altura = std::max(altura, c.bottom());
    }
    sec("Detail").height = altura;
}

void ReporteFactura::pieHastaElContenido()
{
    int abajo = 0;
    // Hidden controls, page breaks and controls without height do not hold the footer open, so
    // visibility and positions must be final before this runs. A lowest edge of 1500 gives a
    // height of 1560; with nothing visible it is 60.
    for (const auto &c : sec("ReportFooter").controls)
        if (c->visible && c->kind != platform::report::Kind::PageBreak && c->height > 0)
            abajo = std::max(abajo, c->bottom());
    sec("ReportFooter").height = abajo + 60;
}

void ReporteFactura::documentosRelacionados()
{
    if (DRelacionados != 1)
        return;
    if (ArDocRelacionados *d = docRelacionados()) {
        // Unlike relacionadosDelPago, this does not check for rows first; the launcher states
        // through DRelacionados that there are some.
        d->asigna(ConsultaDocRelacionados(sSerie, lFolio));
        ctl("SubRelacionados").subReport = &d->reporte();
    }
}

void ReporteFactura::comercioExteriorGeneral()
{
    // Read afresh for each document: a document without the complement shows none of it, whatever
    // the document printed before it had.
    auto claves = LeeClavesComercioExterior(m_e.db, sSerie, lFolio);
    if (!claves) {
        anota(claves.error());
        return;
    }
    const ClavesComercioExterior c = claves->value_or(ClavesComercioExterior{});
    const bool v20 = comercioExterior20();
    // Set on every document and read again by comercioExteriorMercancias, which must therefore run
    // later. It is left empty for version 2.0, so the "A" case below cannot apply there.
    m_tipoOperacion = v20 ? QString() : c.tipoOperacion;
    auto tipo = TipoComprobanteRecibo(m_e.db, sSerie, lFolio);
    if (!tipo) {
        anota(tipo.error());
        return;
    }
    const bool general = m_tipoOperacion != QLatin1String("A");
    ctl("SubCE").visible = general;
    if (general) {
        SubReporte *h = hijo(m_compExt, "ArCompExt");
        pon("SubCE", h, ConsultaCompExt(sSerie, lFolio));
        // The operation type and subdivision (with their captions) exist in 1.1 only.
        if (h)
            for (const char *n : {"Label98", "Field56", "Label103", "Field58"})
                if (platform::report::Control *x = h->reporte().control(QString::fromLatin1(n)))
                    x->visible = !v20;
    }
    if (c.motivoTraslado == QLatin1String("05")) {
        ctl("SubPropietario").visible = true;
        pon("SubPropietario", hijo(m_propietario, "ArPropietario"), ConsultaPropietario(sSerie, lFolio));
    }
    // The receipt type is accepted both as the code "T" and as the full word.
    if (*tipo == QLatin1String("T") || *tipo == QLatin1String("Traslado")) {
        ctl("SubDestinatario").visible = true;
        pon("SubDestinatario", hijo(m_destinatario, "ArDestinatarios"), ConsultaDestinatario(sSerie, lFolio));
    }
}

void ReporteFactura::comercioExteriorMercancias()
{
    // Relies on m_tipoOperacion from comercioExteriorGeneral: type "A" prints no goods, just as it
    // prints no general block there.
    if (m_tipoOperacion == QLatin1String("A")) {
        ctl("SubMerca").visible = false;
        return;
    }
    ctl("SubMerca").visible = true;
    pon("SubMerca", hijo(m_mercancias, "ArMercancias"), ConsultaMercancias(sSerie, lFolio));
    const Consulta descripciones = ConsultaDescEspecificas(sSerie, lFolio);
    // The rows are checked first, so that the block for specific descriptions appears only when it
    // has something to print.
    const auto hay = TieneFilas(m_e.db, descripciones);
    if (!hay) {
        anota(hay.error());
        return;
    }
    if (*hay) {
        ctl("SubDescEspe").visible = true;
        pon("SubDescEspe", hijo(m_descEspecificas, "ArDescEspecificas"), descripciones);
    }
}

// ---- Totals footer steps shared by both versions ----------------------------------------------

namespace {

const QString kMascaraEuro = QStringLiteral("€###,###,##0.00");
const QString kMascaraPesoResumen = QStringLiteral("$###,###,##0.00");

} // namespace

// Only a euro in the list changes anything; for other currencies the totals keep the format they
// have. The controls must already hold their amounts, because the mask is applied to their text.
void ReporteFactura::totalesEnEuros(const QStringList &monedas)
{
    for (const QString &m : monedas)
        if (EsMonedaEuro(m))
            for (const char *n : {"Field18", "Field21", "Field17", "Field29", "Field30", "Field31", "Field32",
                                  "Field28", "txtTotalImpuestosRetenidos", "txtTotalImpuestosTrasladados"})
                remascara(ctl(n), kMascaraEuro);
}

void ReporteFactura::resumenImpuestos(bool porCodigo)
{
    // Both reads and the summary get the same `porCodigo`, so that the taxes are matched in the
    // form in which they were read.
    const auto trasladados = LeeImpuestosTrasladados(m_e.db, sSerie, lFolio, porCodigo);
    const auto retenidos = LeeImpuestosRetenidos(m_e.db, sSerie, lFolio, porCodigo);
    // On a failure nothing has been written yet, so the controls stay as they were; if both reads
    // failed, the error of the transferred taxes is the one noted.
    if (!trasladados || !retenidos) {
        anota(!trasladados ? trasladados.error() : retenidos.error());
        return;
    }
    const ResumenImpuestos r = ResumeImpuestos(*trasladados, *retenidos, porCodigo);
    struct Linea {
        const char *titulo;
        const char *importe;
        Decimal valor;
        bool muestra;
    };
    const Linea lineas[] = {
        {"lblTituloIvaTras", "txtIvaTras", r.ivaTrasladado, r.muestraIvaTrasladado()},
        {"lblTituloIvaRet", "txtIvaRet", r.ivaRetenido, r.muestraIvaRetenido()},
        {"lblTituloIepsTras", "txtIepsTras", r.iepsTrasladado, r.muestraIepsTrasladado()},
        {"lblTituloIepsRet", "txtIepsRet", r.iepsRetenido, r.muestraIepsRetenido()},
        {"lblTituloIsrTras", "txtIsrTras", r.isrTrasladado, r.muestraIsrTrasladado()},
        {"lblTituloIsrRet", "txtIsrRet", r.isrRetenido, r.muestraIsrRetenido()},
    };
    for (const Linea &l : lineas) {
        // The amount is written even when its row is then hidden. It is plain text here, and
        // mascarasResumen can format it afterwards.
        ctl(l.importe).text = l.valor.toString();
        if (!l.muestra) {
            ctl(l.titulo).visible = false;
            ctl(l.importe).visible = false;
        }
    }
    const struct {
        const char *titulo;
        const char *importe;
        bool exento;
    } exentos[] = {{"lblIvaExento", "txtIvaExento", r.ivaExento},
                   {"lblIepsExento", "txtIepsExento", r.iepsExento},
                   {"lblIsrExento", "txtIsrExento", r.isrExento}};
    for (const auto &e : exentos)
        if (!e.exento) {
            ctl(e.titulo).visible = false;
            ctl(e.importe).visible = false;
        }
    // The common heading goes only when none of the three retained rows is left, so this test must
    // follow the loop that hides them.
    if (!ctl("lblTituloIvaRet").visible && !ctl("lblTituloIepsRet").visible &&
        !ctl("lblTituloIsrRet").visible)
        ctl("lblImpuestosRetenidos").visible = false;
}

// Places a whole row below the reference control, or at its height when the tested control is
// hidden. With a reference at 1000 and 200 high, the row goes to 1200 if `probado` is visible and
// to 1000 if not.
void ReporteFactura::colocaFila(const char *probado, const char *referencia,
                                std::initializer_list<const char *> fila)
{
    const Control &ref = ctl(referencia);
    const int top = ctl(probado).visible ? ref.top + ref.height : ref.top;
    for (const char *n : fila)
        ctl(n).top = top;
}

void ReporteFactura::columnaImpuestos()
{
    auto despues = [this](const char *arriba, const char *movido, const char *probado) {
        const Control &a = ctl(arriba);
        ctl(movido).top = ctl(probado).visible ? a.top + a.height : a.top;
    };
    struct Fila {
        const char *probado;
        const char *etiquetaArriba;
        const char *etiqueta;
        const char *campoArriba;
        const char *campo;
    };
    // The entries must stay in order from top to bottom, since each row is placed from the final
    // position of the one before. With rows 200 high, IVA visible at 1000 and its exempt row
    // hidden, the exempt row goes to 1200 and IEPS also to 1200, closing the gap. Visibility must
    // be settled by resumenImpuestos first.
    const Fila trasladados[] = {
        {"lblTituloIvaTras", "lblTituloIvaTras", "lblIvaExento", "txtIvaTras", "txtIvaExento"},
        {"lblIvaExento", "lblIvaExento", "lblTituloIepsTras", "txtIvaExento", "txtIepsTras"},
        {"lblTituloIepsTras", "lblTituloIepsTras", "lblIepsExento", "txtIepsTras", "txtIepsExento"},
        {"lblIepsExento", "lblIepsExento", "lblTituloIsrTras", "txtIepsExento", "txtIsrTras"},
        {"lblTituloIsrTras", "lblTituloIsrTras", "lblIsrExento", "txtIsrTras", "txtIsrExento"},
    };
    for (const Fila &f : trasladados) {
        despues(f.etiquetaArriba, f.etiqueta, f.probado);
        despues(f.campoArriba, f.campo, f.probado);
    }
    // The retained taxes start below the last exempt row, and the height of that row is added even
    // when it is hidden. The heading shares its top with the first retained row.
    const int retenidos = ctl("lblIsrExento").top + ctl("lblIsrExento").height;
    for (const char *n : {"lblImpuestosRetenidos", "lblTituloIvaRet", "txtIvaRet"})
        ctl(n).top = retenidos;
    const Fila retencion[] = {
        {"lblTituloIvaRet", "lblTituloIvaRet", "lblTituloIepsRet", "txtIvaRet", "txtIepsRet"},
        {"lblTituloIepsRet", "lblTituloIepsRet", "lblTituloIsrRet", "txtIepsRet", "txtIsrRet"},
    };
    for (const Fila &f : retencion) {
        despues(f.etiquetaArriba, f.etiqueta, f.probado);
        despues(f.campoArriba, f.campo, f.probado);
    }
}

// Gives the lower edge of the totals area, an edge such as bloqueSellos starts from. With a total
// ending at 1500 and a margin of 100, empty observations give 1600. Observations ending at 1900
// give 1900, without the margin.
int ReporteFactura::lineaInferior(int margenSinObservaciones)
{
    Control &observaciones = ctl("Field33");
    const Control &total = ctl("Field28");
    if (observaciones.text.isEmpty()) {
        observaciones.height = 0;
        return total.bottom() + margenSinObservaciones;
    }
    return std::max(observaciones.bottom(), total.bottom());
}

// Applies the euro or the peso mask to the text of the nine summary amounts, so it must follow
// resumenImpuestos. An empty list leaves them as plain numbers, and with several currencies the
// masks are applied in list order.
void ReporteFactura::mascarasResumen(const QStringList &monedas)
{
    for (const QString &m : monedas) {
        const QString &mascara = EsMonedaEuro(m) ? kMascaraEuro : kMascaraPesoResumen;
        for (const char *n : {"txtIvaTras", "txtIepsTras", "txtIsrTras", "txtIvaRet", "txtIepsRet",
                              "txtIsrRet", "txtIvaExento", "txtIepsExento", "txtIsrExento"})
            remascara(ctl(n), mascara);
    }
}

void ReporteFactura::bloqueSellos(int inferior, const char *metodoPago)
{
    ctl("Label78").top = inferior + 90;
    ctl(metodoPago).top = inferior + 90;
    const char *const cadena[] = {"Label78",       "Label30", "Field9", "LabelSelloSat",
                                  "FieldSelloSat", "Label35", "Field16"};
    // Starts at 1 because Label78 is already placed; each control then sits directly under the one
    // before it. With `inferior` 2000, Label78 goes to 2090, and if it is 200 high Label30 goes to
    // 2290. Heights must be final before this loop.
    for (size_t i = 1; i < std::size(cadena); ++i) {
        const Control &antes = ctl(cadena[i - 1]);
        ctl(cadena[i]).top = antes.top + antes.height;
    }
    ctl("imgCBB").top = ctl("Label78").top + 60;
    // Frame and section are sized last because they depend on where the chain ended. With Field16
    // ending at 5000 the frame gets a height of 5200, and the section closes 30 below the frame.
    ctl("Shape6").height = ctl("Field16").bottom() + 200;
    sec("GroupFooter2").height = ctl("Shape6").bottom() + 30;
}

} // namespace printing::ui
