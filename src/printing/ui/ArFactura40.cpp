#include "printing/ui/ArFactura40.h"

#include "printing/ConsultasReporte.h"
#include "printing/TextosImpresion.h"

#include <algorithm>

namespace printing::ui {

using platform::Decimal;
using platform::report::Control;

namespace {

const QString kMascaraEuro = QStringLiteral("€###,###,##0.00");
const QString kMascaraPeso = QStringLiteral("$###,###,##0.00");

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
    r->m_alturaDetalle = r->sec("Detail").height;
    return r;
}

// ---- Report header ------------------------------------------------------------------------

void ArFactura40::ReportHeader_Format()
{
    Control &expedido = ctl("txtExpedidoEn");
    if (const auto lugar = SucursalPorCodigoPostal(m_e.db, expedido.text.trimmed()); !lugar)
        anota(lugar.error());
    else if (*lugar)
        expedido.text = expedido.text + QStringLiteral(" - ") + (*lugar)->ciudad + QStringLiteral(", ") +
                        (*lugar)->estado;

    const QString tipo = m_reporte->fields().text(QStringLiteral("TipodeComprobante"));
    if (tipo == QLatin1String("I")) {
        TipoDeComprobante = QStringLiteral("I");
        const QString rfc = ctl("txtRFC").text;
        const bool generico = rfc == QLatin1String("XAXX010101000") || rfc == QLatin1String("XEXX010101000");
        ctl("lblFactura").text = generico && ctl("txtNombre").text == QLatin1String("PUBLICO EN GENERAL")
                                     ? QStringLiteral("FACTURA GLOBAL")
                                     : QStringLiteral("RECIBO DE ARRENDAMIENTO");
    } else if (tipo == QLatin1String("E")) {
        TipoDeComprobante = QStringLiteral("E");
        ctl("lblFactura").text = QStringLiteral("NOTA DE CRÉDITO");
    }

    if (const auto fac = FacAtrAdquirenteEmisor(m_e.db); !fac) {
        anota(fac.error());
    } else if (*fac) {
        const bool hay = !(*fac)->isEmpty();
        ctl("lblFacAtrAdquierente").visible = hay;
        ctl("txtFacAtrAdquierente").visible = hay;
        if (hay)
            ctl("txtFacAtrAdquierente").text = **fac;
    }

    sec("ReportHeader").height = 4880;
    if (const auto global = LeeInformacionGlobal(m_e.db, sSerie, lFolio); !global) {
        anota(global.error());
    } else if (*global) {
        sec("ReportHeader").height = 5625;
        ctl("txtAnio").text = (*global)->anio;
        if (!(*global)->periodicidad.isEmpty())
            if (auto d = descripcion("CAT_PERIODICIDAD", (*global)->periodicidad); d)
                ctl("txtPeriodicidad").text = *d;
        if (!(*global)->meses.isEmpty())
            if (auto d = descripcion("CAT_MESES", (*global)->meses); d)
                ctl("txtMeses").text = *d;
    }

    struct Clave {
        const char *control;
        const char *catalogo;
    };
    const Clave claves[] = {{"txtRegimen", "CAT_REGIMENFISCAL"},
                            {"txtRegimenFiscalReceptor", "CAT_REGIMENFISCAL"},
                            {"txtUsoCFDI", "CAT_USOCFDI"},
                            {"txtResidenciaFiscal", "CAT_PAIS"}};
    for (const Clave &c : claves) {
        Control &campo = ctl(c.control);
        if (campo.text.isEmpty())
            continue;
        if (auto d = descripcion(c.catalogo, campo.text); d)
            campo.text = *d;
        else
            anota(d.error());
    }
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

    struct Clave {
        const char *control;
        const char *catalogo;
    };
    for (const Clave &c :
         {Clave{"txtClaveUnidad", "CAT_CLAVEUNIDAD"}, Clave{"txtClaveProdServ", "CAT_CLAVEPRODSERV"}}) {
        Control &campo = ctl(c.control);
        if (!campo.text.isEmpty())
            if (auto d = descripcion(c.catalogo, campo.text); d)
                campo.text = *d;
    }

    const QString objeto = f.text(QStringLiteral("OBJETOIMP"));
    if (!objeto.isEmpty())
        if (auto d = descripcion("CAT_OBJETOIMP", objeto); d)
            ctl("txtObjetoImp").text = *d;
    const auto control = f.decimal(QStringLiteral("CONTROL")).toInt64();
    if (objeto == QLatin1String("02") && control)
        pon("SubImpuestos", hijo(m_impuestosPartida, "ArImpuestosPartida"),
            ConsultaImpuestosPartida(sSerie, lFolio, *control));
    else
        quita("SubImpuestos");

    datosAduanales(m_alturaDetalle);
    ComplementoDocumento = f.text(QStringLiteral("Complemento"));
    ++PartidasFormateadas;
}

void ArFactura40::GroupFooter1_Format()
{
    if (DRelacionados == 1) {
        if (!m_docRelacionados) {
            auto creado = ArDocRelacionados::crea(m_e.db);
            if (!creado) {
                anota(creado.error());
            } else {
                m_docRelacionados = std::move(*creado);
                m_docRelacionados->alFallar = [this](const platform::Error &e) { anota(e); };
            }
        }
        if (m_docRelacionados) {
            m_docRelacionados->asigna(ConsultaDocRelacionados(sSerie, lFolio));
            ctl("SubRelacionados").subReport = &m_docRelacionados->reporte();
        }
    }
    if (ComplementoDocumento == QLatin1String("IEDU")) {
        ctl("SubIEDU").visible = true;
        pon("SubIEDU", hijo(m_iedu, "ArIEDU"), ConsultaIEDU(sSerie, lFolio));
    }
}

// ---- Totals footer ------------------------------------------------------------------------

void ArFactura40::GroupFooter2_Format()
{
    // The seal's title belongs to the last page, where this footer prints; a footer of an earlier
    // page hid it.
    ctl("Label30").visible = true;
    if (ctl("PageBreak1").enabled)
        sec("PageHeader").visible = false;
    totalesEnEuros();
    impuestosLocales();
    resumenImpuestos();
    reacomodaColumnaImpuestos();
    const int inferior = lineaInferior();
    mascarasResumen();
    formaDePagoYSellos(inferior);
}

void ArFactura40::totalesEnEuros()
{
    const auto monedas = MonedasDocumento(m_e.db, TipoDeComprobante, sSerie, lFolio);
    if (!monedas) {
        anota(monedas.error());
        return;
    }
    for (const QString &m : *monedas)
        if (EsMonedaEuro(m))
            for (const char *n : {"Field18", "Field21", "Field17", "Field29", "Field30", "Field31", "Field32",
                                  "Field28", "txtTotalImpuestosRetenidos", "txtTotalImpuestosTrasladados"})
                remascara(ctl(n), kMascaraEuro);
}

void ArFactura40::impuestosLocales()
{
    const auto filas = LeeImpuestosLocales(m_e.db, sSerie, lFolio);
    if (!filas) {
        anota(filas.error());
        return;
    }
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
            const auto n = Decimal::parseDisplay(ctl(c.importe).text);
            if (n && !n->isZero())
                for (const char *nombre : {c.descripcion, c.tasa, c.importe, c.porcentaje})
                    ctl(nombre).visible = true;
        }
}

void ArFactura40::resumenImpuestos()
{
    const auto trasladados = LeeImpuestosTrasladados(m_e.db, sSerie, lFolio);
    const auto retenidos = LeeImpuestosRetenidos(m_e.db, sSerie, lFolio);
    if (!trasladados || !retenidos) {
        anota(!trasladados ? trasladados.error() : retenidos.error());
        return;
    }
    const ResumenImpuestos r = ResumeImpuestos(*trasladados, *retenidos);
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
    if (!ctl("lblTituloIvaRet").visible && !ctl("lblTituloIepsRet").visible &&
        !ctl("lblTituloIsrRet").visible)
        ctl("lblImpuestosRetenidos").visible = false;
}

// Lines left visible move up under each other: a line goes below the one above it when the tested
// control is visible and takes its place when it is hidden.
void ArFactura40::reacomodaColumnaImpuestos()
{
    auto despues = [this](const char *arriba, const char *movido, const char *probado) {
        Control &a = ctl(arriba);
        ctl(movido).top = ctl(probado).visible ? a.top + a.height : a.top;
    };
    struct Fila {
        const char *probado;
        const char *etiquetaArriba;
        const char *etiqueta;
        const char *campoArriba;
        const char *campo;
    };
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
    for (const Local &l : locales) {
        Control &ref = ctl(l.referencia);
        const int top = ctl(l.probado).visible ? ref.top + ref.height : ref.top;
        for (const char *n : {l.casilla.descripcion, l.casilla.tasa, l.casilla.porcentaje, l.casilla.importe})
            ctl(n).top = top;
    }
    const int total = ctl("txtDescRetenciones4").top + ctl("txtDescRetenciones4").height + 100;
    ctl("Label20").top = total;
    ctl("Field28").top = total;
}

int ArFactura40::lineaInferior()
{
    Control &observaciones = ctl("Field33");
    Control &total = ctl("Field28");
    if (observaciones.text.isEmpty()) {
        observaciones.height = 0;
        return total.bottom() + 100;
    }
    return std::max(observaciones.bottom(), total.bottom());
}

void ArFactura40::mascarasResumen()
{
    const auto monedas = MonedasDocumento(m_e.db, TipoDeComprobante, sSerie, lFolio);
    if (!monedas) {
        anota(monedas.error());
        return;
    }
    for (const QString &m : *monedas) {
        const QString &mascara = EsMonedaEuro(m) ? kMascaraEuro : kMascaraPeso;
        for (const char *n : {"txtIvaTras", "txtIepsTras", "txtIsrTras", "txtIvaRet", "txtIepsRet",
                              "txtIsrRet", "txtIvaExento", "txtIepsExento", "txtIsrExento"})
            remascara(ctl(n), mascara);
    }
}

void ArFactura40::formaDePagoYSellos(int inferior)
{
    struct Clave {
        const char *control;
        const char *catalogo;
    };
    const Clave claves[] = {{"txtFormaPago", "CAT_FORMAPAGO"},
                            {"txtMetodoPago", "CAT_METODOPAGO"},
                            {"txtMoneda", "CAT_MONEDA"},
                            {"txtTipoDeComprobante", "CAT_TIPODECOMPROBANTE"}};
    for (const Clave &c : claves) {
        Control &campo = ctl(c.control);
        if (campo.text.isEmpty())
            continue;
        if (auto d = descripcion(c.catalogo, campo.text); d)
            campo.text = *d;
        else
            anota(d.error());
    }
    ctl("Label78").top = inferior + 90;
    ctl("txtMetodoPago").top = inferior + 90;
    const char *const cadena[] = {"Label78",       "Label30", "Field9", "LabelSelloSat",
                                  "FieldSelloSat", "Label35", "Field16"};
    for (size_t i = 1; i < std::size(cadena); ++i) {
        const Control &antes = ctl(cadena[i - 1]);
        ctl(cadena[i]).top = antes.top + antes.height;
    }
    ctl("imgCBB").top = ctl("Label78").top + 60;
    ctl("Shape6").height = ctl("Field16").bottom() + 200;
    sec("GroupFooter2").height = ctl("Shape6").bottom() + 30;
}

} // namespace printing::ui
