/*
 * Builds a form with two tabs, one for a month's documents and one for a detailed selection, and
 * shows each resulting report in a viewer. Each report button's handler turns its tab's controls
 * into a Parametros and a Seleccion and passes them to muestraReporte, which runs the layout and
 * opens a viewer only when there are rows. Messages go through the context's sink, which the
 * viewers also keep by reference, so the context must outlive both the form and its open viewers.
 */
#include "reports/ui/FRMREPORTES.h"

#include "masterdata/ui/ClientesTecleados.h"
#include "platform/db/Db.h"
#include "platform/ui/ReportViewer.h"
#include "printing/ui/frmDestinoExportar.h"
#include "shell/Contexto.h"
#include "shell/ui/ConfiguraVisorReporte.h"
#include "shell/ui/MuestraAlFrente.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace reports::ui {

namespace {

// The parent owns the new control, so nothing here deletes it. The name is decoded as UTF-8, which
// "dtpAño" needs.
template <typename T> T *control(QWidget *padre, const char *nombre)
{
    auto *c = new T(padre);
    c->setObjectName(QString::fromUtf8(nombre));
    return c;
}

// The order matters: CmdSHP_Click takes the month number from the position in this list.
const char *const kMeses[] = {"Enero", "Febrero", "Marzo",      "Abril",   "Mayo",      "Junio",
                              "Julio", "Agosto",  "Septiembre", "Octubre", "Noviembre", "Diciembre"};

// Keeps the layout (and its totals) alive as long as its viewer.
class Sosten : public QObject {
public:
    // Made a child of the viewer, it is destroyed along with it, and the report goes at that
    // moment.
    Sosten(std::unique_ptr<ReporteMensual> r, QObject *padre) : QObject(padre), reporte(std::move(r)) {}
    std::unique_ptr<ReporteMensual> reporte;
};

} // namespace

FRMREPORTES::FRMREPORTES(shell::Contexto &ctx, std::function<void(QWidget *)> muestra, QWidget *parent)
    : QWidget(parent), m_ctx(ctx), m_muestra(std::move(muestra))
{
    setObjectName(QStringLiteral("FRMREPORTES"));
    setWindowTitle(QStringLiteral("Reportes"));
    auto *lay = new QVBoxLayout(this);
    SSTab1 = control<QTabWidget>(this, "SSTab1");
    SSTab1->setUsesScrollButtons(false); // both captions whole
    lay->addWidget(SSTab1);

    auto *mensual = new QWidget;
    auto *marco = new QGroupBox(QStringLiteral("Reporte Documentos"), mensual);
    auto *fm = new QFormLayout(marco);
    CmbPeriodo = control<QComboBox>(marco, "CmbPeriodo");
    for (const char *m : kMeses)
        CmbPeriodo->addItem(QString::fromLatin1(m));
    // Adding items to an empty combo selects the first one, so the selection is cleared again;
    // CmdSHP_Click reads -1 as no month chosen.
    CmbPeriodo->setCurrentIndex(-1);
    dtpAnio = control<QDateEdit>(marco, "dtpAño");
    // Only the year is shown and used; the day and month of today stay hidden in the date.
    dtpAnio->setDisplayFormat(QStringLiteral("yyyy"));
    dtpAnio->setDate(QDate::currentDate());
    optFacturas = control<QRadioButton>(marco, "optFacturas");
    optFacturas->setText(QStringLiteral("Arrendamientos"));
    // Both radio buttons share the parent `marco`, which makes them exclusive. With one checked
    // from the start, CmdSHP_Click needs to test only optRecPag.
    optFacturas->setChecked(true);
    optRecPag = control<QRadioButton>(marco, "optRecPag");
    optRecPag->setText(QStringLiteral("Recibo de Pagos"));
    fm->addRow(QStringLiteral("Periodo"), CmbPeriodo);
    fm->addRow(QStringLiteral("Año"), dtpAnio);
    fm->addRow(optFacturas);
    fm->addRow(optRecPag);
    CmdSHP = control<QPushButton>(mensual, "CmdSHP");
    CmdSHP->setText(QStringLiteral("Documentos Emitidos"));
    cmdSalir = control<QPushButton>(mensual, "cmdSalir");
    cmdSalir->setText(QStringLiteral("Salir"));
    auto *lm = new QVBoxLayout(mensual);
    lm->addWidget(marco);
    auto *bm = new QHBoxLayout;
    bm->addWidget(CmdSHP);
    bm->addWidget(cmdSalir);
    lm->addLayout(bm);
    SSTab1->addTab(mensual, QStringLiteral("Reporte Documentos Electronicos"));

    auto *detalle = new QWidget;
    auto *marcoD = new QGroupBox(QStringLiteral("Reporte Documentos "), detalle);
    auto *fd = new QFormLayout(marcoD);
    txtRFC = control<QComboBox>(marcoD, "txtRFC");
    txtRFC->setToolTip(QStringLiteral("Escriba y Busque a su Cliente por su RFC"));
    txtNombreCliente = control<QComboBox>(marcoD, "txtNombreCliente");
    txtNombreCliente->setToolTip(QStringLiteral("Escriba y Busque a su Cliente por su Nombre"));
    txtSerie = control<QComboBox>(marcoD, "txtSerie");
    txtSerie->setEditable(true);
    // Typed text does not join the list, but currentText() still returns it, so a series that is
    // not listed can be asked for.
    txtSerie->setInsertPolicy(QComboBox::NoInsert);
    CHKFECHA = control<QCheckBox>(marcoD, "CHKFECHA");
    CHKFECHA->setText(QStringLiteral("Considerar fecha?:"));
    dtpfecha = control<QDateEdit>(marcoD, "dtpfecha");
    dtpfechafin = control<QDateEdit>(marcoD, "dtpfechafin");
    // Both ends start at today, so ticking CHKFECHA without touching them asks for a single day.
    for (QDateEdit *d : {dtpfecha, dtpfechafin}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setDate(QDate::currentDate());
    }
    fd->addRow(QStringLiteral("RFC:"), txtRFC);
    fd->addRow(QStringLiteral("Nombre/Razón Social:"), txtNombreCliente);
    fd->addRow(QStringLiteral("Serie"), txtSerie);
    fd->addRow(CHKFECHA);
    auto *fechas = new QHBoxLayout;
    fechas->addWidget(dtpfecha);
    fechas->addWidget(dtpfechafin);
    fd->addRow(fechas);
    Option2 = control<QRadioButton>(detalle, "Option2");
    Option2->setText(QStringLiteral("Exportar Reporte General de Documentos a Excel"));
    Option2->setChecked(true);
    CmdExportarPDF = control<QPushButton>(detalle, "CmdExportarPDF");
    CmdExportarPDF->setText(QStringLiteral("Reporte"));
    CmdSalirReporte = control<QPushButton>(detalle, "CmdSalirReporte");
    CmdSalirReporte->setText(QStringLiteral("Salir"));
    auto *ld = new QVBoxLayout(detalle);
    ld->addWidget(marcoD);
    ld->addWidget(Option2);
    auto *bd = new QHBoxLayout;
    bd->addWidget(CmdExportarPDF);
    bd->addWidget(CmdSalirReporte);
    ld->addLayout(bd);
    SSTab1->addTab(detalle, QStringLiteral("Reporte Detallado de Documentos"));

    // The report buttons take no focus, so going from a combo straight to them runs no fill.
    CmdSHP->setFocusPolicy(Qt::NoFocus);
    CmdExportarPDF->setFocusPolicy(Qt::NoFocus);
    masterdata::ui::autocompletaCatalogo(txtNombreCliente, txtRFC, m_ctx);

    connect(CmdSHP, &QPushButton::clicked, this, &FRMREPORTES::CmdSHP_Click);
    connect(CmdExportarPDF, &QPushButton::clicked, this, &FRMREPORTES::CmdExportarPDF_Click);
    connect(cmdSalir, &QPushButton::clicked, this, &QWidget::close);
    connect(CmdSalirReporte, &QPushButton::clicked, this, &QWidget::close);
    resize(527, 229);
    // Comes last because it fills combos created above. A failed read shows a message and the form
    // still opens.
    LlenaCombosReportes();
}

void FRMREPORTES::LlenaCombosReportes()
{
    // Clearing first keeps a second call from listing the series twice, and leaves the list empty
    // when a read fails.
    txtSerie->clear();
    const auto clientes = masterdata::ui::llenaClientesCatalogo(txtNombreCliente, txtRFC, m_ctx.db());
    auto series = SeriesSucursales(m_ctx.db());
    // Both reads have run by now; if both failed, only the customers' error is shown.
    if (!clientes || !series) {
        m_ctx.sink.critical(QStringLiteral("TELORINA"),
                            !clientes ? clientes.error().message : series.error().message);
        return;
    }
    txtSerie->addItems(*series);
    // The first series starts selected, so the detailed report looks up its table unless the
    // operator changes or clears the text.
    txtSerie->setCurrentIndex(series->isEmpty() ? -1 : 0);
}

void FRMREPORTES::CmdSHP_Click()
{
    if (CmbPeriodo->currentIndex() < 0) {
        m_ctx.sink.show({QStringLiteral("TELORINA"), QStringLiteral("No se ha especificado Periodo y Año"),
                         platform::Icon::None, platform::Buttons::Ok});
        return;
    }
    Parametros p;
    // Combo positions start at 0 and months at 1: "Enero" gives 0 + 1 = 1, "Diciembre" 11 + 1 =
    // 12.
    p.mes = CmbPeriodo->currentIndex() + 1;
    p.anio = dtpAnio->date().year();
    muestraReporte(optRecPag->isChecked() ? Seleccion::M2 : Seleccion::M1, p);
}

void FRMREPORTES::CmdExportarPDF_Click()
{
    Parametros p;
    p.detalle.rfc = txtRFC->currentText().trimmed();
    p.detalle.nombre = txtNombreCliente->currentText().trimmed();
    // Kept with its blanks, unlike the two texts above: only the emptiness test below trims it, so
    // TablaDeSerie receives it exactly as typed.
    p.detalle.serie = txtSerie->currentText();
    // The dates are passed on whether or not the box is ticked; this flag is what tells the two
    // cases apart.
    p.detalle.conFecha = CHKFECHA->isChecked();
    p.detalle.desde = dtpfecha->date();
    p.detalle.hasta = dtpfechafin->date();
    QString tabla;
    // Without a series there is no table to look up, and EligeDetalle gets an empty `tabla`.
    if (!p.detalle.serie.trimmed().isEmpty()) {
        auto t = TablaDeSerie(m_ctx.db(), p.detalle.serie);
        if (!t) {
            m_ctx.sink.critical(QStringLiteral("TELORINA"), t.error().message);
            return;
        }
        tabla = *t;
    }
    const auto eleccion = EligeDetalle(p.detalle, tabla);
    // EligeDetalle answers with either a message for the operator or a Seleccion. Returning on the
    // message keeps std::get below from throwing.
    if (const auto *mensaje = std::get_if<QString>(&eleccion)) {
        m_ctx.sink.show({QStringLiteral("TELORINA"), *mensaje, platform::Icon::None, platform::Buttons::Ok});
        return;
    }
    muestraReporte(std::get<Seleccion>(eleccion), p);
}

void FRMREPORTES::muestraReporte(Seleccion s, const Parametros &p)
{
    auto r = ReporteMensual::crea(disposicionDe(s));
    if (!r) {
        m_ctx.sink.critical(QStringLiteral("TELORINA"), r.error().message);
        return;
    }
    // The report outlives this call inside its viewer, so its data source copies `s` and `p`; the
    // database is held by reference and must last as long.
    platform::db::Db &db = m_ctx.db();
    (*r)->reporte().setDataSource([&db, s, p] { return DatosReporte(db, s, p); });
    // An empty `avance` gives a null progress, and the layout then runs without a progress window.
    auto progreso = avance ? avance(this, QStringLiteral("Reporte Mensual")) : nullptr;
    const auto st = (*r)->reporte().run(progreso.get());
    progreso.reset(); // closed before any message or the viewer, which it would stand over
    // A stop by the operator also arrives as an error, so it is told apart and reported as
    // information, not as a failure.
    if (!st) {
        if (platform::isStopped(st.error()))
            m_ctx.sink.info(QStringLiteral("TELORINA"),
                            QStringLiteral("Reporte detenido; no se mostró nada."));
        else
            m_ctx.sink.critical(QStringLiteral("TELORINA"), st.error().message);
        return;
    }
    // Checked after the run and before a viewer exists, so an empty report is simply dropped and
    // ultimoVisor() keeps its earlier value.
    if ((*r)->reporte().rowCount() == 0) {
        m_ctx.sink.show({QStringLiteral("TELORINA"), QStringLiteral("No existe información"),
                         platform::Icon::None, platform::Buttons::Ok});
        return;
    }
    auto *visor = new platform::ui::ReportViewer;
    // Closing the viewer deletes it, and with it the Sosten that holds the report.
    visor->setAttribute(Qt::WA_DeleteOnClose);
    visor->setWindowTitle(QStringLiteral("Reporte Mensual"));
    visor->setMessageSink(&m_ctx.sink);
    // From here on `r` holds a null pointer, so the report must be reached through `sosten`.
    auto *sosten = new Sosten(std::move(*r), visor);
    shell::ui::ConfiguraVisorReporte(visor->toolBar(), false);
    visor->setDocument(sosten->reporte->reporte().document());
    platform::MessageSink &sink = m_ctx.sink;
    QWidget *principal = window();
    // With the viewer as context object, the connection ends when the viewer does, so the captured
    // `visor` is valid whenever the handler runs.
    connect(visor, &platform::ui::ReportViewer::toolTriggered, visor, [visor, &sink, principal](int id) {
        switch (id) {
        case shell::ui::kExportar:
            printing::ui::frmDestinoExportar::muestra(visor->document(), sink, principal);
            break;
        case shell::ui::kRegla: visor->setRulerVisible(!visor->rulerVisible()); break;
        case shell::ui::kInicio: visor->showPage(0); break;
        // Pages count from 0: in a report of 12 pages the last is page 11.
        case shell::ui::kFin: visor->showPage(visor->pageCount() - 1); break;
        default: break;
        }
    });
    m_ultimo = visor;
    if (m_muestra)
        m_muestra(visor);
    else
        shell::ui::muestraAlFrente(visor, this);
}

} // namespace reports::ui
