/*
 * Decides which selection the operator's criteria lead to, turns foreign amounts into pesos and
 * drives the events of the two report layouts. A ReporteMensual loads its layout from the
 * resources; the start event clears the running totals, each detail row colours itself and adds
 * its amounts unless cancelled, and the footer prints the sums. The totals are kept by position,
 * in the order of the field tables that both detalle and pie walk.
 */
#include "reports/Reportes.h"

#include <QColor>

// Resources of a static library are registered by hand, outside any namespace.
static void registraReportes()
{
    Q_INIT_RESOURCE(reportes_mensuales);
}

namespace reports {

using platform::Decimal;

Disposicion disposicionDe(Seleccion s)
{
    switch (s) {
    case Seleccion::M2:
    case Seleccion::D2:
    case Seleccion::D5:
    case Seleccion::D9:
    case Seleccion::D11: return Disposicion::Pagos;
    // A new payment selection must be listed above, or it falls here and DatosReporte gives it the
    // document query and columns.
    default: return Disposicion::Documentos;
    }
}

std::variant<Seleccion, QString> EligeDetalle(const CriteriosDetalle &c, const QString &tablaSerie)
{
    const QString insuficiente =
        QStringLiteral("Debe de Seleccionar Serie, RazonSocial y/o Fecha para realizar la busqueda");
    const bool cliente = !c.rfc.trimmed().isEmpty() && !c.nombre.trimmed().isEmpty();
    const bool serie = !c.serie.trimmed().isEmpty();
    // Dates alone are not enough: without RFC, name or series the answer is the message.
    if (c.rfc.trimmed().isEmpty() && c.nombre.trimmed().isEmpty() && !serie)
        return insuficiente;
    const bool hon = tablaSerie == QStringLiteral("HONORARIOS");
    const bool pag = tablaSerie == QStringLiteral("PAGOS");
    // With a customer, dates and a PAGOS series give D2, and the same without dates D5; a series
    // found in neither table ends in the message.
    if (cliente) {
        if (c.conFecha && serie && hon)
            return Seleccion::D1;
        if (c.conFecha && serie && pag)
            return Seleccion::D2;
        if (!c.conFecha && !serie)
            return Seleccion::D3;
        if (c.conFecha && !serie)
            return Seleccion::D4;
        if (!c.conFecha && serie && pag)
            return Seleccion::D5;
        if (!c.conFecha && serie && hon)
            return Seleccion::D6;
        return insuficiente;
    }
    // The raw text is tested here, so a series of blanks does not give D7 but goes on to the tests
    // by table.
    if (c.conFecha && c.serie.isEmpty())
        return Seleccion::D7;
    if (c.conFecha && hon)
        return Seleccion::D8;
    if (c.conFecha && pag)
        return Seleccion::D9;
    if (!c.conFecha && hon)
        return Seleccion::D10;
    if (!c.conFecha && pag)
        return Seleccion::D11;
    return insuficiente;
}

// Outer blanks and case are ignored: " mxn " is domestic and "usd" foreign. An empty currency and
// XXX, the ISO code for no currency, count as pesos.
bool esMonedaExtranjera(const QString &moneda)
{
    const QString m = moneda.trimmed().toUpper();
    return !(m.isEmpty() || m.startsWith(QStringLiteral("MXN")) || m == QStringLiteral("PESO MEXICANO") ||
             m == QStringLiteral("XXX"));
}

// A missing, zero or negative rate leaves the amount as it is; 100 USD at 17.50 become 1750 pesos.
Decimal enPesos(const Decimal &importe, const QString &moneda, const Decimal &tipoCambio)
{
    if (!esMonedaExtranjera(moneda) || !tipoCambio.isValid() || tipoCambio.sign() <= 0)
        return importe;
    return importe * tipoCambio;
}

// ---- The layouts ------------------------------------------------------------------------------

namespace {

const QColor kRojoCancelado(255, 128, 128);

struct Campos {
    const char *dato;
    const char *total;
};
// The amounts each layout sums, with the footer field of each sum.
const Campos kCamposDocumento[] = {{"SUBTOTAL", "TSubtotal"},
                                   {"DESCUENTO", "TDesc"},
                                   {"IVATRAS", "TIVA"},
                                   {"IVARET", "TRet"},
                                   {"TOTAL", "TTotal"}};
// Slot 0 of the totals is the invoices and slot 1 the payments, which pie relies on for the
// overall balance.
const Campos kCamposPago[] = {
    {"TOTALFAC", "txtTTotalFac"}, {"ABONO", "txtTTotalAbono"}, {"SALDOFAC", "txtTTotalSaldo"}};

QString montoTexto(const Decimal &d)
{
    return d.format(QStringLiteral("$#,##0.00"));
}

} // namespace

platform::Result<std::unique_ptr<ReporteMensual>> ReporteMensual::crea(Disposicion d)
{
    // A static's initialiser runs once, so the resources are registered a single time, and before
    // the load below that reads from them.
    static const bool registrados = (registraReportes(), true);
    Q_UNUSED(registrados);
    const QString nombre =
        d == Disposicion::Documentos ? QStringLiteral("ARREPDOC") : QStringLiteral("ARREPCOBRANZAPAG");
    auto r = platform::report::Report::load(QStringLiteral(":/reportes_mensuales/") + nombre +
                                            QStringLiteral(".json"));
    if (!r)
        return r.error();
    std::unique_ptr<ReporteMensual> out(new ReporteMensual(d, std::move(*r)));
    return out;
}

ReporteMensual::ReporteMensual(Disposicion d, std::unique_ptr<platform::report::Report> r)
    : m_disposicion(d), m_reporte(std::move(r))
{
    m_reporte->caption = QStringLiteral("Reporte Mensual");
    m_reporte->onReportStart = [this] {
        // These sizes are the lengths of the two field tables; detalle indexes the list without a
        // check of its own.
        const int n = m_disposicion == Disposicion::Documentos ? 5 : 3;
        m_totales = QList<Decimal>(n, Decimal(0));
    };
    if (auto *s = m_reporte->section(QStringLiteral("Detail")))
        s->onFormat = [this] { detalle(); };
    if (auto *s = m_reporte->section(QStringLiteral("ReportFooter")))
        s->onFormat = [this] { pie(); };
}

void ReporteMensual::detalle()
{
    const auto &f = m_reporte->fields();
    const bool documentos = m_disposicion == Disposicion::Documentos;
    const bool cancelada = f.text(documentos ? QStringLiteral("STATUS") : QStringLiteral("ESTATUS")) == u"C";
    // White is set as well, because the controls serve row after row and would keep the red of a
    // cancelled one.
    const QColor fondo = cancelada ? kRojoCancelado : QColor(Qt::white);
    if (auto *s = m_reporte->section(QStringLiteral("Detail")))
        for (const auto &c : s->controls)
            c->style.back = fondo;
    if (!documentos) {
        // The payment rows carry G when not cancelled; the report shows A.
        if (auto *c = m_reporte->control(QStringLiteral("txtStatus")))
            c->text = cancelada ? QStringLiteral("C") : QStringLiteral("A");
    }
    if (cancelada)
        return;
    int i = 0;
    if (documentos) {
        for (const auto &c : kCamposDocumento) {
            // A missing amount prints and adds as zero.
            const QString campo = QString::fromLatin1(c.dato);
            const Decimal v = f.decimal(campo);
            m_totales[i++] += v.isValid() ? v : Decimal(0);
        }
        for (const char *control : {"txtSubtotal", "TxtDesc", "txtIVA", "TxtIvaRet", "txtTotal"}) {
            auto *c = m_reporte->control(QString::fromLatin1(control));
            if (c && c->value.isNull())
                c->text = montoTexto(Decimal(0));
        }
    } else {
        for (const auto &c : kCamposPago) {
            const Decimal v = f.decimal(QString::fromLatin1(c.dato));
            m_totales[i++] += v.isValid() ? v : Decimal(0);
        }
    }
}

void ReporteMensual::pie()
{
    const bool documentos = m_disposicion == Disposicion::Documentos;
    int i = 0;
    if (documentos) {
        for (const auto &c : kCamposDocumento)
            if (auto *ctl = m_reporte->control(QString::fromLatin1(c.total)))
                ctl->text = montoTexto(m_totales.value(i++));
        return;
    }
    for (const auto &c : kCamposPago)
        if (auto *ctl = m_reporte->control(QString::fromLatin1(c.total)))
            ctl->text = montoTexto(m_totales.value(i++));
    // Invoices less payments, taken from the sums: 1000 and 400 print 600, whatever the SALDOFAC
    // column adds up to.
    if (auto *ctl = m_reporte->control(QStringLiteral("txtSaldoTotal")))
        ctl->text = montoTexto(m_totales.value(0) - m_totales.value(1));
}

} // namespace reports
