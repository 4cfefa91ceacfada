/*
 * Drives the CFDI 4.0 payment receipt and the tree of sub-reports beneath it. The receipt creates
 * the payments sub-report, which places totals and payments; a payment places its taxes and
 * settled documents, and a document places its own taxes. Children are built on first use, kept by
 * their parent and given a new query for each parent row, with series, folio and row keys read
 * from the current record. Errors climb the same tree through alFallar to the receipt. Layout
 * changes happen in format events, so conecta must run before a report is used.
 */
#include "printing/ui/ArPago40.h"

#include "masterdata/CatalogoConsultas.h"
#include "platform/report/Format.h"
#include "printing/ConsultasPago40.h"
#include "printing/ConsultasReporte.h"
#include "printing/VistaPrevia.h"

#include <cmath>

namespace printing::ui {

using platform::report::Control;
using platform::report::Section;

namespace {

constexpr int kFilasPorPagina = 16;
constexpr int kAlturaPie = 2620;

// A sub-report of the complement from its stored layout, with its events connected.
template <class T> platform::Result<std::unique_ptr<T>> creaSub(const char *nombre, platform::db::Db &db)
{
    // conecta looks up sections by name, so it needs the loaded layout and comes after
    // construction. Since it is called here, no caller can receive a child whose events are not
    // bound.
    auto r = CargaDiseno(QString::fromLatin1(nombre));
    if (!r)
        return r.error();
    auto s = std::make_unique<T>(db, std::move(*r));
    s->conecta();
    return s;
}

// Reads a key column as int. `nulo` stands in both for a NULL column and for a decimal that
// toInt64 cannot turn into an integer, so callers get one fallback for both cases.
int enteroDeColumna(const platform::report::Record &f, const char *columna, int nulo)
{
    const QString c = QString::fromLatin1(columna);
    if (f.isNull(c))
        return nulo;
    return static_cast<int>(f.decimal(c).toInt64().value_or(nulo));
}

} // namespace

platform::Result<std::unique_ptr<ArPago40>> ArPago40::crea(EntornoImpresion &entorno, const QString &modo)
{
    auto diseno = CargaDiseno(QStringLiteral("ArPago40"), modo);
    if (!diseno)
        return diseno.error();
    std::unique_ptr<ArPago40> r(new ArPago40(entorno, std::move(*diseno)));
    struct Evento {
        const char *seccion;
        void (ArPago40::*metodo)();
    };
    const Evento eventos[] = {
        {"ReportHeader", &ArPago40::ReportHeader_Format}, {"Detail", &ArPago40::Detail_Format},
        {"GroupFooter2", &ArPago40::GroupFooter2_Format}, {"GroupFooter1", &ArPago40::GroupFooter1_Format},
        {"PageFooter", &ArPago40::PageFooter_Format},     {"ReportFooter", &ArPago40::ReportFooter_Format},
    };
    // Capturing the raw pointer lets the handlers outlive this function: moving the unique_ptr to
    // the caller does not move the report object.
    for (const Evento &e : eventos)
        r->sec(e.seccion).onFormat = [p = r.get(), m = e.metodo] { (p->*m)(); };
    return r;
}

// Defined here because the header only forward-declares ArSubPagos, and unique_ptr needs the
// complete type to delete it. The other destructors defaulted in this file follow the same rule.
ArPago40::~ArPago40() = default;

platform::Result<std::unique_ptr<ReporteDocumento>> CreaPago40(EntornoImpresion &entorno, const QString &modo)
{
    auto r = ArPago40::crea(entorno, modo);
    if (!r)
        return r.error();
    return std::unique_ptr<ReporteDocumento>(std::move(*r));
}

void ArPago40::ReportHeader_Format()
{
    lugarYFacAtrAdquirente();
    descripciones({{"txtRegimen", "CAT_REGIMENFISCAL"},
                   {"txtRegimenFiscalReceptor", "CAT_REGIMENFISCAL"},
                   {"txtUsoCFDI", "CAT_USOCFDI"}});
}

void ArPago40::Detail_Format()
{
    // Each step stands alone: a failing look-up leaves its field as it is.
    paginas = registros > kFilasPorPagina ? std::ceil(registros / kFilasPorPagina) : 1;
    const auto &f = m_reporte->fields();
    const auto cero = [&f](const char *columna) {
        const QString c = QString::fromLatin1(columna);
        return f.decimal(c).isZero();
    };
    // The two tests differ in what they spare. With quantity, price and amount all zero, the three
    // boxes end up blank; with quantity 0, price 5 and amount 0, only the second test holds and
    // the price still prints.
    if (cero("CANTIDAD") && cero("PRECIO"))
        for (const char *n : {"txtCantidad", "txtPrecio", "txtImporte"})
            ctl(n).text.clear();
    if (cero("CANTIDAD") && cero("IMPORTE"))
        for (const char *n : {"txtCantidad", "txtImporte"})
            ctl(n).text.clear();
    clavesConcepto();
}

void ArPago40::GroupFooter2_Format()
{
    Control &sub = ctl("SubComplementoPagos");
    if (!m_subPagos) {
        auto creado = creaSub<ArSubPagos>("ArSubPagos", m_e.db);
        if (!creado) {
            anota(creado.error());
            return;
        }
        m_subPagos = std::move(*creado);
        // Must be set before the child runs, because pon copies this handler into each grandchild
        // as it creates it. From there an error at any depth reaches the receipt's anota.
        m_subPagos->alFallar = [this](const platform::Error &e) { anota(e); };
    }
    m_subPagos->asigna(ConsultaPagosRecibo(sSerie, lFolio));
    sub.subReport = &m_subPagos->reporte();
}

void ArPago40::GroupFooter1_Format()
{
    relacionadosDelPago();
}

void ArPago40::PageFooter_Format()
{
    // The page count is an estimate from the related documents; the seal's caption stays with the
    // seal in the report footer whatever page that lands on, so it is never hidden here.
    if (ctl("Field20").text.trimmed().toInt() == static_cast<int>(paginas))
        for (const char *n : {"Field9", "Label35", "Field16"})
            ctl(n).visible = true;
}

void ArPago40::ReportFooter_Format()
{
    if (ctl("PageBreak1").enabled)
        sec("PageHeader").visible = false;
    sec("ReportFooter").height = kAlturaPie;
    Control &metodo = ctl("Field43");
    metodo.text = metodo.text.toUpper();
}

platform::Status ArPago40::borraPreliminar()
{
    // The Pagos 2.0 tables go with the receipt, in the same transaction.
    return BorraVistaPrevia(m_e.db, sSerie, lFolio, TablasVistaPrevia::Pagos,
                            {QStringLiteral("IMPUESTOS_PAGOS_DR"), QStringLiteral("TOTALES_PAGOS"),
                             QStringLiteral("IMPUESTOS_RETENCIONESP"),
                             QStringLiteral("IMPUESTOS_TRASLADOSP")});
}

// Returns a reference so that callers need no null test. A name the layout lacks is reported, and
// the caller writes into a spare control that belongs to no report.
Control &SubReportePago::ctl(const char *nombre)
{
    if (Control *c = m_reporte->control(QString::fromLatin1(nombre)))
        return *c;
    falla(platform::Error{
        platform::ErrorKind::Internal, QStringLiteral("printing.control"),
        QStringLiteral("El diseño del reporte no tiene el control %1").arg(QLatin1String(nombre)),
        m_reporte->name});
    // Reset on each miss so that text or positions written for one missing name do not show up
    // under the next. All missing names share this one object, so two such references must not be
    // used side by side.
    m_vacio = Control{};
    return m_vacio;
}

// Works as ctl does for sections: a missing one is reported and the caller's changes land in a
// spare section.
Section &SubReportePago::sec(const char *nombre)
{
    if (Section *s = m_reporte->section(QString::fromLatin1(nombre)))
        return *s;
    falla(platform::Error{
        platform::ErrorKind::Internal, QStringLiteral("printing.control"),
        QStringLiteral("El diseño del reporte no tiene la sección %1").arg(QLatin1String(nombre)),
        m_reporte->name});
    m_seccionVacia.controls.clear();
    return m_seccionVacia;
}

void SubReportePago::falla(const platform::Error &e)
{
    // The handler is optional, and calling an empty std::function would throw.
    if (alFallar)
        alFallar(e);
}

// The caller's member keeps ownership of the child and the placeholder gets only a plain pointer,
// so the child has to live as long as this report may print. The query is replaced on each call,
// which is what stops rows of the previous payment from showing.
template <class Hijo>
void SubReportePago::pon(const char *marcador, std::unique_ptr<Hijo> &hijo, const char *nombre,
                         const Consulta &consulta)
{
    Control &sub = ctl(marcador);
    if (!hijo) {
        auto creado = creaSub<Hijo>(nombre, m_db);
        if (!creado) {
            falla(creado.error());
            // `hijo` is still null at this point, so the next row tries to create it again.
            sub.subReport = nullptr;
            return;
        }
        hijo = std::move(*creado);
        // The handler is copied once, at creation; replacing the parent's alFallar later would not
        // reach this child.
        hijo->alFallar = alFallar;
    }
    hijo->asigna(consulta);
    sub.subReport = &hijo->reporte();
}

// Asks for rows before touching the child, so a layout is not loaded for a query with nothing to
// show. A failed check is reported and then treated like an empty result.
template <class Hijo>
void SubReportePago::ponSiHay(const char *marcador, std::unique_ptr<Hijo> &hijo, const char *nombre,
                              const Consulta &consulta)
{
    Control &sub = ctl(marcador);
    const auto hay = TieneFilas(m_db, consulta);
    if (!hay)
        falla(hay.error());
    if (!hay || !*hay) {
        // Only the link is cut. The child itself stays in `hijo`, ready for a later row that does
        // have data.
        sub.subReport = nullptr;
        return;
    }
    pon(marcador, hijo, nombre, consulta);
}

// A failed look-up is reported and gives an empty string, so the box goes blank instead of keeping
// the bare code.
QString SubReportePago::descripcion(const char *catalogo, const QString &clave)
{
    auto d = masterdata::TraeDescripcionCatalogoPDF(m_db, QString::fromLatin1(catalogo),
                                                    QStringLiteral("Clave"), clave);
    if (!d) {
        falla(d.error());
        return {};
    }
    return *d;
}

void SubReportePago::llena(std::initializer_list<Campo> campos)
{
    const auto &f = m_reporte->fields();
    for (const Campo &c : campos) {
        const QString columna = QString::fromLatin1(c.columna);
        Control &control = ctl(c.control);
        // The NULL text is written as it stands, without mask or catalog: a NULL MONTO prints "0",
        // not "$0.00", and a NULL EQUIVALENCIADR prints "1E-06".
        if (f.isNull(columna)) {
            control.text = QString::fromLatin1(c.nulo);
            continue;
        }
        control.text = platform::report::formatValue(f.value(columna), QString::fromLatin1(c.mascara));
        // The text just formatted is the look-up key, so catalog columns use an empty mask. An
        // empty code skips the query.
        if (c.catalogo && !control.text.isEmpty())
            control.text = descripcion(c.catalogo, control.text);
    }
}

ArSubPagos::~ArSubPagos() = default;

void ArSubPagos::conecta()
{
    sec("GroupHeader1").onFormat = [this] { GroupHeader1_Format(); };
    sec("Detail").onFormat = [this] { Detail_Format(); };
}

void ArSubPagos::GroupHeader1_Format()
{
    const auto &f = m_reporte->fields();
    // The event can arrive without a current record; with no keys to read there is nothing to
    // query.
    if (!f.isValid())
        return;
    // The totals belong to the whole receipt, so series and folio are key enough; the payments
    // placed in Detail_Format also need PARTIDA.
    pon("SubTotalesPagos", m_totales, "ArSubTotalesPagos",
        ConsultaTotalesPagosRecibo(f.text(QStringLiteral("SERIE")), enteroDeColumna(f, "FOLIO", 0)));
}

void ArSubPagos::Detail_Format()
{
    const auto &f = m_reporte->fields();
    if (!f.isValid())
        return;
    pon("SubRecepcionPagosP", m_recepcion, "ArSubRecepcionPagos",
        ConsultaRecepcionPago(f.text(QStringLiteral("SERIE")), enteroDeColumna(f, "FOLIO", 0),
                              enteroDeColumna(f, "PARTIDA", 0)));
}

namespace {

// The totals in their printed order, each with the grid slot of the same rank.
struct Total {
    const char *campo;
    int left;
    int top;
};
// The position in this table does three jobs: it indexes the values from LeeTotalesPagos, gives
// the frame number (index + 1) and names a grid slot. Index 4, for example, is
// TotalTrasladosImpuestoIVA16, its frame is frm5 and the slot of that rank is at 3975, 525.
// Reordering the rows therefore needs matching changes in the query result and the layout. The
// names must also match the layout's lbl and txt controls.
const Total kTotales[] = {
    {"TotalRetencionesIVA", 0, 225},
    {"TotalRetencionesISR", 3975, 225},
    {"TotalRetencionesIEPS", 7890, 225},
    {"TotalTrasladosBaseIVA16", 0, 525},
    {"TotalTrasladosImpuestoIVA16", 3975, 525},
    {"TotalTrasladosBaseIVA8", 7890, 525},
    {"TotalTrasladosImpuestoIVA8", 0, 840},
    {"TotalTrasladosBaseIVA0", 3975, 840},
    {"TotalTrasladosImpuestoIVA0", 7890, 840},
    {"TotalTrasladosBaseIVAExento", 0, 1185},
    {"MontoTotalPagos", 3975, 1185},
};
constexpr int kAltoCasilla = 285;
constexpr int kMargenTotales = 50;
const QString kMascaraMoneda = QStringLiteral("$0.00");

} // namespace

void ArSubTotalesPagos::conecta()
{
    sec("Detail").onFormat = [this] { Detail_Format(); };
}

void ArSubTotalesPagos::Detail_Format()
{
    const auto &f = m_reporte->fields();
    if (!f.isValid())
        return;
    const auto totales =
        LeeTotalesPagos(m_db, f.text(QStringLiteral("SERIE")), enteroDeColumna(f, "FOLIO", 0));
    if (!totales) {
        falla(totales.error());
        return;
    }
    // Slots come from the grid, not from where the frames stand: a second run of the same report
    // finds them moved.
    int ocupadas = 0;
    for (size_t i = 0; i < std::size(kTotales); ++i) {
        const Total &t = kTotales[i];
        const QString nombre = QString::fromLatin1(t.campo);
        const QByteArray marco = "frm" + QByteArray::number(int(i) + 1);
        const QByteArray etiqueta = "lbl" + nombre.toLatin1();
        const QByteArray valor = "txt" + nombre.toLatin1();
        // A receipt without a stored totals row counts as all zeros, which hides each frame
        // instead of raising an error.
        const platform::Decimal importe = *totales ? (**totales)[i] : platform::Decimal();
        Control &v = ctl(valor.constData());
        v.text = importe.format(kMascaraMoneda);
        // Strictly above zero: a zero or negative total is hidden and takes no slot.
        const bool muestra = importe.sign() > 0;
        for (const QByteArray &n : {marco, etiqueta, valor})
            ctl(n.constData()).visible = muestra;
        if (!muestra)
            continue;
        // Slots are handed out by count, not by index. If only the base and tax at 16% and
        // MontoTotalPagos are above zero, they take slots 0, 1 and 2, all at top 225.
        const Total &casilla = kTotales[ocupadas++];
        Control &m = ctl(marco.constData());
        // The shift is worked out before the loop because the frame is itself one of the controls
        // moved. MontoTotalPagos going from its own slot to slot 2 shifts by 3915 and -960; label
        // and value move by the same amounts and keep their place inside the frame.
        const int dx = casilla.left - m.left;
        const int dy = casilla.top - m.top;
        for (const QByteArray &n : {marco, etiqueta, valor}) {
            Control &c = ctl(n.constData());
            c.left += dx;
            c.top += dy;
        }
    }
    // Height follows the next free slot, held to the last index so that eleven shown totals do not
    // read past the table. No totals give 225 + 285 + 50 = 560; all eleven give 1185 + 285 + 50 =
    // 1520.
    const int libre = std::min<int>(ocupadas, int(std::size(kTotales)) - 1);
    sec("Detail").height = kTotales[libre].top + kAltoCasilla + kMargenTotales;
}

ArSubRecepcionPagos::~ArSubRecepcionPagos() = default;

void ArSubRecepcionPagos::conecta()
{
    sec("Detail").onFormat = [this] { Detail_Format(); };
}

namespace {

// The controls of a frame move and hide with it.
const char *const kMarcoBanco[] = {
    "lblNumOperacion",    "txtNumOperacion",    "lblRfcEmisorCtaOrd", "txtRfcEmisorCtaOrd",
    "lblNomBancoOrdExt",  "txtNomBancoOrdExt",  "lblCtaOrdenante",    "txtCtaOrdenante",
    "lblRfcEmisorCtaBen", "txtRfcEmisorCtaBen", "lblCtaBeneficiario", "txtCtaBeneficiario",
    "lblTipoCadPago",     "txtTipoCadPago",     "lblCertPago",        "txtCertPago",
    "lblCadPago",         "txtCadPago",         "lblSelloPago",       "txtSelloPago"};
// The frame must come first in these two lists, since coloca measures the move from element 0.
const char *const kMarcoImpuestos[] = {"frmImpP", "lblmpuestosP", "SubImpP"};
const char *const kMarcoDocumentos[] = {"frmDoctosPagadosRel", "lblDoctosPagadosRel", "subDoctosRelPagados"};
constexpr int kAltoBanco = 1860;
constexpr int kSeparacionMarcos = 100;

} // namespace

// The steps depend on each other: texts are filled first, the bank test reads one of them, the
// children are chosen, and only then are the frames stacked and the section height taken.
void ArSubRecepcionPagos::Detail_Format()
{
    const auto &f = m_reporte->fields();
    if (!f.isValid())
        return;
    const QString serie = f.text(QStringLiteral("SERIE"));
    const int folio = enteroDeColumna(f, "FOLIO", 0);
    const int partida = enteroDeColumna(f, "PARTIDA", 1);
    const int control = enteroDeColumna(f, "CONTROL_RP", 1);
    llena({
        {"txtFechaPago", "FECHAPAGO", "yyyy-mm-ddThh:mm:ss", ""},
        {"txtFormaDePagoP", "FORMADEPAGOP", "", "", "CAT_FORMAPAGO"},
        {"txtMonedaP", "MONEDAP", "", "", "CAT_MONEDA"},
        {"txtTipoCambioP", "TIPOCAMBIOP", "$0.000000", "0"},
        {"txtMonto", "MONTO", "$0.00", "0"},
        {"txtNumOperacion", "NUMOPERACION", "", ""},
        {"txtRfcEmisorCtaOrd", "RFCEMISORCTAORD", "", ""},
        {"txtNomBancoOrdExt", "NOMBANEXTORD", "", ""},
        {"txtCtaOrdenante", "CTAORDENANTE", "", ""},
        {"txtRfcEmisorCtaBen", "RFCEMISORCTABEN", "", ""},
        {"txtCtaBeneficiario", "CTABENEFICIARIO", "", ""},
        {"txtTipoCadPago", "TIPOCADPAGO", "", ""},
        {"txtCertPago", "CERTPAGO", "", ""},
        {"txtCadPago", "CADPAGO", "", ""},
        {"txtSelloPago", "SELLOPAGO", "", ""},
    });

    // Without the ordering account's RFC none of the bank data prints, whatever else is given.
    Control &banco = ctl("frmBanco");
    // Reads the box that llena has just filled, so a NULL and an empty RFC are handled alike.
    const bool conBanco = !ctl("txtRfcEmisorCtaOrd").text.isEmpty();
    banco.visible = conBanco;
    // Hiding alone would leave a gap; the height of 0 is what lets the next frame start at the
    // bank frame's top instead of 1860 below it.
    banco.height = conBanco ? kAltoBanco : 0;
    for (const char *n : kMarcoBanco)
        ctl(n).visible = conBanco;

    // The two queries use different keys: taxes are found by PARTIDA, settled documents by
    // CONTROL_RP.
    ponSiHay("SubImpP", m_impuestos, "ArSubImpuestosP", ConsultaHayImpuestosPago(serie, folio, partida));
    ponSiHay("subDoctosRelPagados", m_documentos, "ArDocRelPagos40",
             ConsultaDocumentosPago(serie, folio, control));

    // Moves a whole group by the distance its frame has to travel, so the inner offsets hold. The
    // distance comes from the current position, which makes a repeat for the next payment correct
    // wherever the last one left the frames.
    const auto coloca = [this](const auto &marco, int top) {
        const int dy = top - ctl(marco[0]).top;
        for (const char *n : marco)
            ctl(n).top += dy;
    };
    // Taxes go before documents because the documents are placed from the taxes' new bottom edge.
    // Swapping the two calls would stack the documents on the previous row's position.
    coloca(kMarcoImpuestos, banco.top + banco.height);
    const Control &impuestos = ctl("frmImpP");
    coloca(kMarcoDocumentos, impuestos.top + impuestos.height + kSeparacionMarcos);
    const Control &documentos = ctl("frmDoctosPagadosRel");
    // Taken last, when the documents frame has its final top; that frame is the lowest one and
    // sets the section's end.
    sec("Detail").height = documentos.top + documentos.height;
}

ArDocRelPagos40::~ArDocRelPagos40() = default;

void ArDocRelPagos40::conecta()
{
    sec("Detail").onFormat = [this] { Detail_Format(); };
}

void ArDocRelPagos40::Detail_Format()
{
    const auto &f = m_reporte->fields();
    if (!f.isValid())
        return;
    llena({
        {"txtIdDocumento", "IDDOCUMENTO", "", ""},
        {"txtSerieF", "SERIEF", "", ""},
        {"txtFolioF", "FOLIOF", "", "0"},
        {"txtMonedaDR", "MONEDADR", "", "", "CAT_MONEDA"},
        {"txtEquivalenciaDR", "EQUIVALENCIADR", "0.000000", "1E-06"},
        {"txtNumparcialidad", "NUMPARCIALIDAD", "", "0"},
        {"txtImpSaldoAnt", "IMPSALDOANT", "$0.00", "$0.00"},
        {"txtImpPagado", "IMPPAGADO", "$0.00", "$0.00"},
        {"txtImpSaldoInsoluto", "IMPSALDOINSOLUTO", "$0.00", "$0.00"},
        {"txtObjetoImpDR", "OBJETOIMPDR", "", "", "CAT_OBJETOIMP"},
    });
    const QString serie = f.text(QStringLiteral("SERIE"));
    const int folio = enteroDeColumna(f, "FOLIO", 0);
    // The taxes of one document need all four keys; series and folio alone would cover the whole
    // receipt.
    ponSiHay("SubImpDR", m_impuestos, "ArSubImpuestosDR",
             ConsultaDocumentoPago(serie, folio, enteroDeColumna(f, "PARTIDA", 0),
                                   enteroDeColumna(f, "CONTROL_RP", 0)));
}

ArSubImpuestosPago::~ArSubImpuestosPago() = default;

void ArSubImpuestosPago::conecta()
{
    // One class serves two layouts with different control names, so the name decides which branch
    // Detail_Format takes. It is settled here, before the first event, because asking for a
    // control of the other layout would be reported as an error.
    m_documento = m_reporte->name == QLatin1String("ArSubImpuestosDR");
    sec("Detail").onFormat = [this] { Detail_Format(); };
}

void ArSubImpuestosPago::Detail_Format()
{
    const auto &f = m_reporte->fields();
    if (!f.isValid())
        return;
    const QString serie = f.text(QStringLiteral("SERIE"));
    const int folio = enteroDeColumna(f, "FOLIO", 0);
    // Retained taxes are looked at first; each side shows only when this row has taxes of its kind.
    if (m_documento) {
        const int partida = enteroDeColumna(f, "PARTIDA", 0);
        const int control = enteroDeColumna(f, "CONTROL_RP", 0);
        ponSiHay("SubImpRDR", m_retenciones, "ArSubImpRetDR",
                 ConsultaImpuestosDocumentoPago(serie, folio, partida, control, true));
        ponSiHay("SubImpTDR", m_traslados, "ArSubImpTrasDR",
                 ConsultaImpuestosDocumentoPago(serie, folio, partida, control, false));
        // ponSiHay leaves the link null when there are no rows or the query failed, so the link
        // itself tells whether this side has something to show.
        ctl("SubImpRDR").visible = ctl("SubImpRDR").subReport != nullptr;
        ctl("SubImpTDR").visible = ctl("SubImpTDR").subReport != nullptr;
        return;
    }
    // In the payment layout the payment's key comes in PARTIDA_RP, not in PARTIDA as for
    // documents.
    const int partida = enteroDeColumna(f, "PARTIDA_RP", 0);
    ponSiHay("SubImpRP", m_retenciones, "ArSubImpRetP", ConsultaRetencionesPago(serie, folio, partida));
    ponSiHay("SubImpTP", m_traslados, "ArSubImpTrasP", ConsultaTrasladosPago(serie, folio, partida));
}

void ArSubListaImpuestos::conecta()
{
    sec("Detail").onFormat = [this] { Detail_Format(); };
}

void ArSubListaImpuestos::Detail_Format()
{
    if (!m_reporte->fields().isValid())
        return;
    // The layout name picks the columns. Both document lists, transferred and retained, fall to
    // the last branch because they share control and column names; a new list layout would land
    // there too unless it gets its own test.
    const QString &lista = m_reporte->name;
    if (lista == QLatin1String("ArSubImpTrasP"))
        llena({{"txtBaseP", "BASEP", "0.000000", "0"},
               {"txtImpuestoP", "IMPUESTOP", "", ""},
               {"txtTipoFactorP", "TIPOFACTORP", "", ""},
               {"txtTasaoCuotaP", "TASAOCUOTAP", "0.000000", "0"},
               {"txtImporteP", "IMPORTEP", "0.000000", "0"}});
    else if (lista == QLatin1String("ArSubImpRetP"))
        llena({{"txtImpuestoP", "IMPUESTOP", "", ""}, {"txtImporteP", "IMPORTEP", "0.000000", "0"}});
    else
        llena({{"txtBaseDR", "BASE", "0.000000", "1E-06"},
               {"txtImpuestoDR", "IMPUESTO", "", ""},
               {"txtTipoFactorDR", "TIPO_FACTOR", "", ""},
               {"txtTasaoCuotaDR", "TASA_OCUOTA", "0.000000", "0"},
               {"txtImporteDR", "IMPORTE", "0.000000", "0.000000"}});
}

} // namespace printing::ui
