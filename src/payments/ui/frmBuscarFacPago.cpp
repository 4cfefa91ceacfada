/*
 * Searches a customer's documents that still have a balance and hands the ticked ones to the
 * owning form through two callbacks. The caller fills RFCCLiente and NombreCliente and then calls
 * carga(), which shows them and runs the first search; the search button repeats it with the
 * filters as they stand. A search replaces m_resultados and redraws the grid from it, so a row
 * number serves as index into both. The ticks live in the grid cells alone, and Aceptar() reads
 * them there while taking the invoice from m_resultados.
 */
#include "payments/ui/frmBuscarFacPago.h"

#include "capture/Partida.h"
#include "capture/ui/Controles.h"
#include "shell/Contexto.h"
#include "shell/Titulos.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace payments::ui {

namespace {

using shell::kTituloTelorinr;
// Column of the tick. It has to stay the first entry of the column list in construye() and of the
// rows built in muestra().
constexpr int kMarca = 0;

// Reads an amount as typed: commas and dollar signs are dropped, so "$1,250.50" is parsed as
// 1250.50. An empty box counts as zero; nullopt means that the remaining text is not a number.
std::optional<Decimal> numero(const QLineEdit *e)
{
    const QString t = e->text().trimmed().remove(QLatin1Char(',')).remove(QLatin1Char('$'));
    auto d = Decimal::parse(t.isEmpty() ? QStringLiteral("0") : t);
    return d ? std::optional<Decimal>(*d) : std::nullopt;
}

} // namespace

// Builds the widgets but searches nothing, because the customer is not known until the caller sets
// it and calls carga(). The context is held by reference and must outlive the dialog.
frmBuscarFacPago::frmBuscarFacPago(shell::Contexto &ctx, Receptor receptor, QWidget *parent)
    : QDialog(parent), m_ctx(ctx), m_receptor(std::move(receptor))
{
    setObjectName(QStringLiteral("frmBuscarFacPago"));
    setWindowTitle(QStringLiteral("Buscar Documentos"));
    setModal(false);
    construye();
}

// Creates the widgets behind the public pointers, which hold no valid address before this has run.
// Qt's parent ownership deletes them with the dialog.
void frmBuscarFacPago::construye()
{
    auto *raiz = new QVBoxLayout(this);
    auto *cliente = new QHBoxLayout;
    LblRfcCliente = new QLabel(this);
    LblRfcCliente->setObjectName(QStringLiteral("LblRfcCliente"));
    LblNombreCliente = new QLabel(this);
    LblNombreCliente->setObjectName(QStringLiteral("LblNombreCliente"));
    for (QLabel *l : {LblRfcCliente, LblNombreCliente}) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        l->setStyleSheet(QStringLiteral("color: #004040;"));
    }
    cliente->addWidget(new QLabel(QStringLiteral("Cliente:"), this));
    cliente->addWidget(LblRfcCliente);
    cliente->addWidget(LblNombreCliente, 1);
    raiz->addLayout(cliente);

    auto *filtros = new QHBoxLayout;
    auto *fecha = new QGroupBox(this);
    fecha->setObjectName(QStringLiteral("frameConsiderarFecha"));
    auto *gf = new QGridLayout(fecha);
    // Starts unticked, so the first search after construction has no date limits even though both
    // date boxes show today.
    CHKFECHA = new QCheckBox(QStringLiteral("Considerar fecha?:"), fecha);
    CHKFECHA->setObjectName(QStringLiteral("CHKFECHA"));
    dtpFecha = new QDateEdit(QDate::currentDate(), fecha);
    dtpFecha->setObjectName(QStringLiteral("dtpFecha"));
    dtpFechaFin = new QDateEdit(QDate::currentDate(), fecha);
    dtpFechaFin->setObjectName(QStringLiteral("dtpFechaFin"));
    for (QDateEdit *d : {dtpFecha, dtpFechaFin}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    }
    gf->addWidget(CHKFECHA, 0, 0, 1, 2);
    gf->addWidget(new QLabel(QStringLiteral("Desde:"), fecha), 1, 0);
    gf->addWidget(dtpFecha, 1, 1);
    gf->addWidget(new QLabel(QStringLiteral("Hasta:"), fecha), 2, 0);
    gf->addWidget(dtpFechaFin, 2, 1);
    filtros->addWidget(fecha);

    auto *saldo = new QGroupBox(this);
    saldo->setObjectName(QStringLiteral("frameConsiderarSaldo"));
    auto *gs = new QGridLayout(saldo);
    chkSaldo = new QCheckBox(QStringLiteral("Considerar saldo?:"), saldo);
    chkSaldo->setObjectName(QStringLiteral("chkSaldo"));
    // Both limits are read only while chkSaldo is ticked. Ticking it without touching these texts
    // asks for a range from 0 to 0.
    tdbSaldoMin = new QLineEdit(QStringLiteral("0.00"), saldo);
    tdbSaldoMin->setObjectName(QStringLiteral("tdbSaldoMin"));
    tdbSaldoMax = new QLineEdit(QStringLiteral("0.00"), saldo);
    tdbSaldoMax->setObjectName(QStringLiteral("tdbSaldoMax"));
    for (QLineEdit *e : {tdbSaldoMin, tdbSaldoMax})
        e->setAlignment(Qt::AlignRight);
    gs->addWidget(chkSaldo, 0, 0, 1, 2);
    gs->addWidget(new QLabel(QStringLiteral("Saldo Min."), saldo), 1, 0);
    gs->addWidget(tdbSaldoMin, 1, 1);
    gs->addWidget(new QLabel(QStringLiteral("Saldo Max."), saldo), 2, 0);
    gs->addWidget(tdbSaldoMax, 2, 1);
    filtros->addWidget(saldo);

    cmdBuscar = new QPushButton(QStringLiteral("Buscar"), this);
    cmdBuscar->setObjectName(QStringLiteral("cmdBuscar"));
    filtros->addWidget(cmdBuscar, 0, Qt::AlignBottom);
    raiz->addLayout(filtros);

    // The order here is a contract with muestra(), which fills the cells by position and
    // right-aligns columns 4 and 7. "Ult. Parcialidad" and "FolioFiscal" get width 0, but their
    // cells are still filled so that the positions agree.
    MSFGDocumentos = capture::ui::rejilla(this, "MSFGDocumentos",
                                          {{" ", 300},
                                           {"Serie", 900},
                                           {"Folio", 900},
                                           {"Fecha", 1500},
                                           {"Total", 1600},
                                           {"Moneda", 1700},
                                           {"Ult. Parcialidad", 0},
                                           {"Saldo", 1600},
                                           {"FolioFiscal", 0}});
    MSFGDocumentos->setToolTip(QStringLiteral("Marque los documentos que desea agregar al pago."));
    raiz->addWidget(MSFGDocumentos, 1);

    auto *botones = new QHBoxLayout;
    botones->addStretch();
    cmdAceptar = new QPushButton(QStringLiteral("Agregar a Factura"), this);
    cmdAceptar->setObjectName(QStringLiteral("cmdAceptar"));
    botones->addWidget(cmdAceptar);
    raiz->addLayout(botones);
    resize(620, 360);

    connect(cmdBuscar, &QPushButton::clicked, this, [this] { BuscarFacturasPendientes(); });
    connect(MSFGDocumentos, &QTableWidget::cellClicked, this, [this](int fila, int columna) {
        if (columna == kMarca)
            marca(fila);
    });
    connect(cmdAceptar, &QPushButton::clicked, this, [this] { Aceptar(); });
}

// Needs RFCCLiente and NombreCliente set beforehand, since both the labels and the filter read
// them. The dates go back to today before the search; the two check boxes and the balance limits
// keep what they had from an earlier use.
void frmBuscarFacPago::carga()
{
    LblRfcCliente->setText(RFCCLiente);
    LblNombreCliente->setText(NombreCliente);
    dtpFecha->setDate(QDate::currentDate());
    dtpFechaFin->setDate(QDate::currentDate());
    BuscarFacturasPendientes();
}

void frmBuscarFacPago::BuscarFacturasPendientes()
{
    // Cleared before anything can fail, so that a rejected filter or a failed query leaves no rows
    // of an earlier search to be accepted.
    m_resultados.clear();
    FiltroPendientes f;
    f.rfc = RFCCLiente;
    f.nombre = NombreCliente;
    // With the box unticked the dates are not passed on, and the filter keeps its default for
    // them.
    if (CHKFECHA->isChecked()) {
        f.desde = dtpFecha->date();
        f.hasta = dtpFechaFin->date();
    }
    if (chkSaldo->isChecked()) {
        f.saldoMinimo = numero(tdbSaldoMin);
        f.saldoMaximo = numero(tdbSaldoMax);
        // Either limit failing to parse stops the search. An empty box does not end here, because
        // numero() turns it into zero.
        if (!f.saldoMinimo || !f.saldoMaximo) {
            m_ctx.sink.warning(kTituloTelorinr,
                               QStringLiteral("El saldo mínimo y el máximo deben ser números."));
            // The grid still shows the previous search; drawing the cleared list brings both back
            // to the same rows.
            muestra();
            return;
        }
    }
    // The payments are asked for again on each search, so documents added since the last one are
    // taken into account. Without the callback the search runs with an empty list.
    auto r = buscaFacturasPendientes(m_ctx.db(), f,
                                     m_receptor.captura ? m_receptor.captura() : QList<PagoCapturado>());
    if (!r) {
        // The log gets the full error text and the operator the message alone; m_resultados stays
        // empty and is drawn that way below.
        qWarning("frmBuscarFacPago: %s", qUtf8Printable(r.error().text()));
        m_ctx.sink.critical(QStringLiteral("TELORINA"), r.error().message);
    } else {
        m_resultados = *r;
    }
    muestra();
}

void frmBuscarFacPago::muestra()
{
    // Each row follows the column order of construye(). The first text is empty because that cell
    // carries the tick. The state's partiality less one goes under "Ult. Parcialidad": a state at
    // 3 shows 2, and one at 1 shows 0.
    QList<QStringList> filas;
    for (const FacturaPendiente &p : m_resultados)
        filas << QStringList{QString(),
                             p.factura.serie,
                             QString::number(p.factura.folio),
                             p.fecha.date().toString(QStringLiteral("dd/MMM/yyyy")),
                             capture::formatoMoneda2(p.factura.impuestos.total),
                             p.factura.moneda,
                             QString::number(p.estado.parcialidad - 1),
                             capture::formatoMoneda2(p.estado.saldoAnterior),
                             p.factura.uuid};
    capture::ui::llenaRejilla(MSFGDocumentos, filas);
    // Done after the fill, which provides the cells that item() returns here. Each row starts
    // unticked, so a new search drops the earlier selection.
    for (int i = 0; i < m_resultados.size(); ++i) {
        auto *celda = MSFGDocumentos->item(i, kMarca);
        celda->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        celda->setCheckState(Qt::Unchecked);
    }
    // Columns 4 and 7 are the total and the balance.
    for (int c : {4, 7})
        for (int i = 0; i < MSFGDocumentos->rowCount(); ++i)
            MSFGDocumentos->item(i, c)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

void frmBuscarFacPago::marca(int fila)
{
    // A row with no result behind it is ignored, which also covers a click while the list is
    // cleared and the old rows are still on screen.
    if (fila < 0 || fila >= m_resultados.size())
        return;
    auto *celda = MSFGDocumentos->item(fila, kMarca);
    celda->setCheckState(celda->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

int frmBuscarFacPago::DocumentosSeleccionados() const
{
    // Counts over m_resultados rather than over the grid's rows; each result needs its cell in the
    // tick column, as muestra() leaves it.
    int n = 0;
    for (int i = 0; i < m_resultados.size(); ++i)
        if (MSFGDocumentos->item(i, kMarca)->checkState() == Qt::Checked)
            ++n;
    return n;
}

bool frmBuscarFacPago::Aceptar()
{
    if (DocumentosSeleccionados() <= 0) {
        m_ctx.sink.warning(kTituloTelorinr, QStringLiteral("No hay Documentos seleccionados."));
        return false;
    }
    for (int i = 0; i < m_resultados.size(); ++i) {
        if (MSFGDocumentos->item(i, kMarca)->checkState() != Qt::Checked)
            continue;
        // A missing callback counts as a refusal. With rows 1, 3 and 5 ticked and row 3 refused,
        // row 1 is added and loses its tick, rows 3 and 5 keep theirs, and the dialog stays open
        // for another try.
        if (!m_receptor.agrega || !m_receptor.agrega(m_resultados.at(i).factura))
            return false;
        // Added: it cannot be added twice if the operator presses again after a refusal.
        MSFGDocumentos->item(i, kMarca)->setCheckState(Qt::Unchecked);
    }
    // Reached only when each ticked row was taken, so an accepted dialog means that nothing was
    // left behind.
    accept();
    return true;
}

} // namespace payments::ui
