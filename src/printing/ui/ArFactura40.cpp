/*
 * Prints the CFDI 4.0 receipt section by section, turning catalog keys into descriptions as it
 * goes. State passes between the handlers: the header stores the voucher type that the totals
 * footer needs to read the currencies, and each line stores the complement code that the first
 * group footer acts on. That footer fills the complement blocks and only then stacks those that
 * are visible. The totals footer fills the local-tax slots before it places their rows, and places
 * the total last, under them.
 */
#include "printing/ui/ArFactura40.h"

#include "printing/ConsultasReporte.h"
#include "printing/TextosImpresion.h"

#include <algorithm>

namespace printing::ui {

using platform::Decimal;
using platform::report::Control;

namespace {

const QString kMascaraPeso = QStringLiteral("$###,###,##0.00");
// Vertical gap left under each printed row of complements, in the same unit as the controls' top
// and height.
const int kSeparacionComplementos = 60;

// The names of the four controls that make up one local-tax slot. A slot counts as free while its
// amount control reads "0", so the layout's initial text is part of how the slots are filled.
struct Casilla {
    const char *descripcion;
    const char *tasa;
    const char *porcentaje;
    const char *importe;
};

// The four slots of local transferred taxes and the four of local withheld taxes.
const Casilla kTraslados[] = {
    {"txtDescTraslados", "txtTasaTraslado", "lblporc1", "txtTotalTraslados"},
    {"txtDescTraslados2", "txtTasaTraslado2", "lblporc12", "txtTotalTraslados2"},
    {"txtDescTraslados3", "txtTasaTraslado3", "lblporc13", "txtTotalTraslados3"},
    {"txtDescTraslados4", "txtTasaTraslado4", "lblporc14", "txtTotalTraslados4"},
};
const Casilla kRetenciones[] = {
    {"txtDescRetenciones", "txtTasaRetenciones", "lblporc2", "txtRetenciones"},
    {"txtDescRetenciones2", "txtTasaRetenciones2", "lblporc22", "txtRetenciones2"},
    {"txtDescRetenciones3", "txtTasaRetenciones3", "lblporc23", "txtRetenciones3"},
    {"txtDescRetenciones4", "txtTasaRetenciones4", "lblporc24", "txtRetenciones4"},
};

} // namespace

platform::Result<std::unique_ptr<ArFactura40>> ArFactura40::crea(EntornoImpresion &entorno)
{
    auto diseno = CargaDiseno(QStringLiteral("ArFactura40"));
    if (!diseno)
        return diseno.error();
    std::unique_ptr<ArFactura40> r(new ArFactura40(entorno, std::move(*diseno)));
    r->conectaEventos();
    // Must be read before the first line is formatted, while the section still has the height
    // stored in the layout; it replaces the default of 1185.
    r->m_alturaDetalle = r->sec("Detail").height;
    return r;
}

// ---- Report header ------------------------------------------------------------------------

void ArFactura40::ReportHeader_Format()
{
    lugarYFacAtrAdquirente();

    // A type other than "I" or "E" leaves both the title of the layout and TipoDeComprobante
    // unchanged.
    const QString tipo = m_reporte->fields().text(QStringLiteral("TipodeComprobante"));
    if (tipo == QLatin1String("I")) {
        TipoDeComprobante = QStringLiteral("I");
        const QString rfc = ctl("txtRFC").text;
        // The global title needs a generic RFC and the exact name together: XAXX010101000 with
        // another name still prints as RECIBO DE ARRENDAMIENTO.
        const bool generico = rfc == QLatin1String("XAXX010101000") || rfc == QLatin1String("XEXX010101000");
        ctl("lblFactura").text = generico && ctl("txtNombre").text == QLatin1String("PUBLICO EN GENERAL")
                                     ? QStringLiteral("FACTURA GLOBAL")
                                     : QStringLiteral("RECIBO DE ARRENDAMIENTO");
    } else if (tipo == QLatin1String("E")) {
        TipoDeComprobante = QStringLiteral("E");
        ctl("lblFactura").text = QStringLiteral("NOTA DE CRÉDITO");
    }

    // The short height is set first, so a receipt without global information, or one whose read
    // failed, keeps 4880. Only a row that was found opens the band to 5625, making room for the
    // year, period and months.
    sec("ReportHeader").height = 4880;
    if (const auto global = LeeInformacionGlobal(m_e.db, sSerie, lFolio); !global) {
        anota(global.error());
    } else if (*global) {
        sec("ReportHeader").height = 5625;
        ctl("txtAnio").text = (*global)->anio;
        // An empty key is not looked up, and a failed lookup leaves the control's text as it
        // stands.
        if (!(*global)->periodicidad.isEmpty())
            if (auto d = descripcion("CAT_PERIODICIDAD", (*global)->periodicidad); d)
                ctl("txtPeriodicidad").text = *d;
        if (!(*global)->meses.isEmpty())
            if (auto d = descripcion("CAT_MESES", (*global)->meses); d)
                ctl("txtMeses").text = *d;
    }

    // The controls hold keys until this call and descriptions after it, so code that needs one of
    // these keys from its control has to run earlier.
    descripciones({{"txtRegimen", "CAT_REGIMENFISCAL"},
                   {"txtRegimenFiscalReceptor", "CAT_REGIMENFISCAL"},
                   {"txtUsoCFDI", "CAT_USOCFDI"},
                   {"txtResidenciaFiscal", "CAT_PAIS"}});
    // The receiver's country is kept by its catalog key; earlier receipts kept a name, printed as is.
    if (Control &pais = ctl("Field23"); !pais.text.trimmed().isEmpty())
        if (auto d = descripcion("CAT_PAIS", pais.text); d && !d->isEmpty())
            pais.text = *d;
}

// ---- Lines --------------------------------------------------------------------------------

void ArFactura40::Detail_Format()
{
    const auto &f = m_reporte->fields();
    paginasDetalle();
    saltoAddenda();
    lineasSinCantidad();
    titulosDeRetenciones();
    posicionTotal();
    letraPagare();
    cuentaPredial(m_alturaDetalle);

    clavesConcepto();
    const QString objeto = f.text(QStringLiteral("OBJETOIMP"));
    const auto control = f.decimal(QStringLiteral("CONTROL")).toInt64();
    // The tax block needs both an OBJETOIMP of exactly "02" and a usable CONTROL. In any other
    // case it is taken away, because the control is shared by all lines and would otherwise keep
    // the query of an earlier one.
    if (objeto == QLatin1String("02") && control)
        pon("SubImpuestos", hijo(m_impuestosPartida, "ArImpuestosPartida"),
            ConsultaImpuestosPartida(sSerie, lFolio, *control));
    else
        quita("SubImpuestos");

    datosAduanales();
    alturaDetalle();
    // Kept for GroupFooter1_Format, which reads this member and not the field. The last line
    // formatted decides its value; with no lines it stays empty and only the notaries blocks can
    // be added.
    ComplementoDocumento = f.text(QStringLiteral("Complemento"));
    ++PartidasFormateadas;
}

void ArFactura40::GroupFooter1_Format()
{
    documentosRelacionados();
    if (ComplementoDocumento == QLatin1String("IEDU")) {
        ctl("SubIEDU").visible = true;
        pon("SubIEDU", hijo(m_iedu, "ArIEDU"), ConsultaIEDU(sSerie, lFolio));
    }
    complementos();
}

// The complements print as the XML carries them: the electoral, construction-services and
// foreign-trade ones by the document's complement code, the notaries one by its rows.
void ArFactura40::complementos()
{
    const QString codigo = ComplementoDocumento.trimmed();
    if (codigo == QLatin1String("INE")) {
        ctl("SubINE").visible = true;
        pon("SubINE", hijo(m_ine, "ArINE"), ConsultaINE(sSerie, lFolio));
    }
    if (codigo == QLatin1String("SPCONSTRUCCION")) {
        ctl("SubSPConstruccion").visible = true;
        pon("SubSPConstruccion", hijo(m_spConstruccion, "ArSPConstruccion"),
            ConsultaSPConstruccion(sSerie, lFolio));
    }
    if (codigo == QLatin1String("CExterior")) {
        comercioExteriorGeneral();
        comercioExteriorMercancias();
    }
    // Has to come before the stacking, which gives a place only to blocks already visible.
    notarios();
    apilaComplementos();
}

void ArFactura40::notarios()
{
    const Consulta notario = ConsultaNotarios(sSerie, lFolio);
    // The notary's own rows decide for all three blocks: the properties and the parties are shown
    // without a check of their own. A failed check is noted and, like an empty result, leaves the
    // three as they were.
    const auto hay = TieneFilas(m_e.db, notario);
    if (!hay) {
        anota(hay.error());
        return;
    }
    if (!*hay)
        return;
    ctl("SubNotarios").visible = true;
    pon("SubNotarios", hijo(m_notarios, "ArNotariosPublicos"), notario);
    ctl("SubInmuebles").visible = true;
    pon("SubInmuebles", hijo(m_inmuebles, "ArInmueblesNotarios"), ConsultaInmueblesNotarios(sSerie, lFolio));
    ctl("SubPartesNotario").visible = true;
    pon("SubPartesNotario", hijo(m_partesNotario, "ArPartesNotarios"),
        ConsultaPartesNotarios(sSerie, lFolio));
}

// The layout keeps every complement's placeholder hidden over the transport one (the education
// one over the related documents'); those that print go one row under the other below it (the foreign-trade
// recipient beside its general data), and the band grows to hold them. A placeholder grows with what it
// prints and pushes the rest down.
void ArFactura40::apilaComplementos()
{
    // The order of this table is the printing order from top to bottom, and names in the same
    // braces share one top. A new complement placeholder needs an entry here to be moved out from
    // under the others.
    const std::initializer_list<const char *> filas[] = {
        {"SubIEDU"},        {"SubINE"},           {"SubSPConstruccion"}, {"SubCE", "SubDestinatario"},
        {"SubPropietario"}, {"SubMerca"},         {"SubDescEspe"},       {"SubNotarios"},
        {"SubInmuebles"},   {"SubPartesNotario"},
    };
    const Control &transporte = ctl("SubCartaPorte");
    // Starts under the transport placeholder whether or not that one is visible. If it ends at
    // 1300, a SubINE 200 high goes to 1300 and the next row to 1560; there a SubCE of 400 beside a
    // SubDestinatario of 250 moves the following row to 2020, since the taller one counts.
    int arriba = transporte.top + transporte.height;
    for (const auto &fila : filas) {
        int alto = 0;
        for (const char *n : fila) {
            Control &c = ctl(n);
            // The education block keeps its place over the related documents' unless they print.
            if (!c.visible || (c.name == QLatin1String("SubIEDU") && DRelacionados != 1))
                continue;
            c.top = arriba;
            alto = std::max(alto, c.height);
        }
        // A row with nothing to print has no height and adds no gap, so the rows after it close
        // up.
        if (alto)
            arriba += alto + kSeparacionComplementos;
    }
    auto &banda = sec("GroupFooter1");
    // The band can only grow here; when the stack ends above its present height, that height
    // stays.
    banda.height = std::max(banda.height, arriba);
}

// ---- Totals footer ------------------------------------------------------------------------

void ArFactura40::GroupFooter2_Format()
{
    // The seal's title belongs to the last page, where this footer prints; a footer of an earlier
    // page hid it.
    ctl("Label30").visible = true;
    if (ctl("PageBreak1").enabled)
        sec("PageHeader").visible = false;
    const auto monedas = MonedasDocumento(m_e.db, TipoDeComprobante, sSerie, lFolio);
    if (!monedas)
        anota(monedas.error());
    const QStringList lasMonedas = monedas ? *monedas : QStringList();
    totalesEnEuros(lasMonedas);
    impuestosLocales();
    resumenImpuestos(true);
    // Goes before filasLocalesYTotal, because the local rows hang from the bottom of this column.
    columnaImpuestos();
    filasLocalesYTotal();
    const int inferior = lineaInferior(100);
    mascarasResumen(lasMonedas);
    descripcionesDePago();
    bloqueSellos(inferior, "txtMetodoPago");
}

void ArFactura40::impuestosLocales()
{
    const auto filas = LeeImpuestosLocales(m_e.db, sSerie, lFolio);
    if (!filas) {
        anota(filas.error());
        return;
    }
    // Puts one tax in the first free slot of its group. Writing the amount is also what marks the
    // slot as taken, so the next call moves on to the following one; with all four taken, the call
    // changes nothing. The parameter is a reference to an array of exactly four, so a table of
    // another size does not compile.
    auto llena = [this](const Casilla(&casillas)[4], const QString &desc, const Decimal &tasa,
                        const Decimal &importe) {
        for (const Casilla &c : casillas) {
            if (ctl(c.importe).text != QLatin1String("0"))
                continue;
            ctl(c.descripcion).text = desc;
            ctl(c.tasa).text = tasa.toString();
            ctl(c.importe).text = importe.format(kMascaraPeso);
            for (const char *n : {c.descripcion, c.tasa, c.importe, c.porcentaje})
                ctl(n).visible = true;
            return;
        }
    };
    // A row can feed both groups, and each side needs its total and its own amount to differ from
    // zero. Two transferred taxes of 30 and 20 and a withheld one of 50 fill the first two
    // transferred slots and the first withheld slot.
    for (const ImpuestoLocal &i : *filas) {
        if (!i.totalTrasladados.isZero() && !i.importeTrasladados.isZero())
            llena(kTraslados, i.descTrasladados, i.tasaTrasladados, i.importeTrasladados);
        if (!i.totalRetenciones.isZero() && !i.importeRetenciones.isZero())
            llena(kRetenciones, i.descRetenciones, i.tasaRetenciones, i.importeRetenciones);
    }
    if (filas->isEmpty())
        return;
    for (const auto *grupo : {&kTraslados, &kRetenciones})
        for (const Casilla &c : *grupo) {
            // The amount is read back from the printed text, so "$30.00" counts as 30 and shows
            // its slot, while a slot still at "0", or with text that does not parse, is left as it
            // is.
            const auto n = Decimal::parseDisplay(ctl(c.importe).text);
            if (n && !n->isZero())
                for (const char *nombre : {c.descripcion, c.tasa, c.importe, c.porcentaje})
                    ctl(nombre).visible = true;
        }
}

// The local-tax rows go under the tax column, each under the one above when that one shows;
// the total goes a row and 100 twips under the last of them.
void ArFactura40::filasLocalesYTotal()
{
    // One placement step: the first two names go to colocaFila as its tested and reference
    // controls, and casilla gives the four controls that move together.
    struct Local {
        const char *probado;
        const char *referencia;
        const Casilla &casilla;
    };
    const Local locales[] = {
        {"lblTituloIsrRet", "lblTituloIsrRet", kTraslados[0]},
        {"txtDescTraslados", "txtDescTraslados", kTraslados[1]},
        {"txtDescTraslados2", "txtDescTraslados2", kTraslados[2]},
        {"txtDescTraslados3", "txtDescTraslados3", kTraslados[3]},
        {"txtDescRetenciones", "txtDescTraslados4", kRetenciones[0]},
        {"txtDescRetenciones2", "txtDescRetenciones", kRetenciones[1]},
        {"txtDescRetenciones2", "txtDescRetenciones2", kRetenciones[2]},
        {"txtDescRetenciones3", "txtDescRetenciones3", kRetenciones[3]},
    };
    // The steps must run in table order, since a row placed by one step serves as the reference of
    // a later one: txtDescTraslados is placed first and then positions the second transferred
    // slot.
    for (const Local &l : locales)
        colocaFila(l.probado, l.referencia,
                   {l.casilla.descripcion, l.casilla.tasa, l.casilla.porcentaje, l.casilla.importe});
    // The fourth withheld slot counts with its full height even when hidden: at top 3000 and
    // height 200, the total goes to 3300.
    const int total = ctl("txtDescRetenciones4").top + ctl("txtDescRetenciones4").height + 100;
    ctl("Label20").top = total;
    ctl("Field28").top = total;
}

// Overwrites the payment, currency and voucher keys with their descriptions, so it is called after
// the currency masks have been applied and before the seals are laid out.
void ArFactura40::descripcionesDePago()
{
    descripciones({{"txtFormaPago", "CAT_FORMAPAGO"},
                   {"txtMetodoPago", "CAT_METODOPAGO"},
                   {"txtMoneda", "CAT_MONEDA"},
                   {"txtTipoDeComprobante", "CAT_TIPODECOMPROBANTE"}});
}

} // namespace printing::ui
