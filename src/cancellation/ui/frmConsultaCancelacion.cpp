/*
 * Builds the window for cancellation requests received from other issuers and turns its buttons
 * into PAC calls and database reads. The chosen query type steers everything: it enables the
 * inputs that apply, brings up the matching tab and picks the branch that runs. Pending requests
 * and related documents are asked of the PAC first and then read from the database into the grid,
 * while past answers come from the database alone. Answering goes through the ticked requests one
 * by one and ends by reloading the pending grid. PAC failures show the reason kept in the
 * context's PAC state.
 */
#include "cancellation/ui/frmConsultaCancelacion.h"

#include "cancellation/Receptor.h"
#include "platform/ui/Columns.h"
#include "shell/Contexto.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace cancellation::ui {

namespace {

// Builds an empty, read-only grid whose columns come from the titles. Widths pair with titles by
// position, so a shorter width list would leave the last columns at their default. The parent
// passed in owns the grid.
QTableWidget *grid(QWidget *padre, const char *nombre, const QStringList &titulos, const QList<int> &anchos)
{
    auto *g = new QTableWidget(0, int(titulos.size()), padre);
    g->setObjectName(QString::fromLatin1(nombre));
    g->setHorizontalHeaderLabels(titulos);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->verticalHeader()->hide();
    for (int i = 0; i < anchos.size(); ++i)
        platform::ui::setColumnWidth(g, i, anchos[i]);
    return g;
}

} // namespace

// Creates the widgets, sets their starting state, reads the database and connects the signals
// last, so nothing done while building runs a handler. A database error here is reported but does
// not keep the window from opening. With an empty issuer table m_rfc stays empty and no message
// appears.
frmConsultaCancelacion::frmConsultaCancelacion(shell::Contexto &ctx, const pac::ConfiguracionPac &config,
                                               pac::ClientesCancelacion clientes, QWidget *parent)
    : QWidget(parent), m_ctx(ctx), m_config(config), m_clientes(std::move(clientes))
{
    setObjectName(QStringLiteral("frmConsultaCancelacion"));
    setWindowTitle(QStringLiteral("Servicios De Cancelación"));
    const auto nombra = [](QWidget *w, const char *n) { w->setObjectName(QString::fromLatin1(n)); };

    auto *FrmDbOpciones = new QGroupBox(QStringLiteral("Datos de Búsqueda"), this);
    CmbCon = new QComboBox(FrmDbOpciones);
    CmbCon->addItems({kPendientes, kAceptacionRechazo, kRelacionados});
    // No type is chosen at the start, so consultar() asks for one until the operator picks it. The
    // signal is not yet connected, so consultaElegida() does not run for this change.
    CmbCon->setCurrentIndex(-1);
    CmdConsultar = new QPushButton(QStringLiteral("Consultar"), FrmDbOpciones);
    cmbStatus = new QComboBox(FrmDbOpciones);
    cmbStatus->addItems({QStringLiteral("Todos"), QStringLiteral("Aceptacion"), QStringLiteral("Rechazo")});
    TxtUuid = new QLineEdit(FrmDbOpciones);
    Frame1 = new QGroupBox(QStringLiteral("Seleccionar Acción"), FrmDbOpciones);
    Opt1 = new QRadioButton(QStringLiteral("Aceptacion"), Frame1);
    Opt2 = new QRadioButton(QStringLiteral("Rechazo"), Frame1);
    cmdAceptar = new QPushButton(QStringLiteral("&Aceptar"), Frame1);
    CHKFECHA = new QCheckBox(QStringLiteral("Considerar Fecha"), FrmDbOpciones);
    dtpfecha = new QDateEdit(QDate::currentDate(), FrmDbOpciones);
    dtpfechafin = new QDateEdit(QDate::currentDate(), FrmDbOpciones);
    for (QDateEdit *d : {dtpfecha, dtpfechafin}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    }
    SSTDOCUMENTO = new QTabWidget(this);
    SSTDOCUMENTO->setUsesScrollButtons(false); // every caption whole
    // The widths of each of the three grids add up to 606, here 67 + 273 + 133 + 133, so the tabs
    // fill the same width.
    MSFPeticiones = grid(SSTDOCUMENTO, "MSFPeticiones",
                         {QStringLiteral("Seleccionar"), QStringLiteral("Folio Fiscal"),
                          QStringLiteral("Fecha"), QStringLiteral("Status")},
                         {67, 273, 133, 133});
    MSFAR = grid(SSTDOCUMENTO, "MSFAR",
                 {QStringLiteral("Folio Fiscal"), QStringLiteral("Fecha"), QStringLiteral("Status")},
                 {233, 133, 240});
    MSFDR = grid(SSTDOCUMENTO, "MSFDR",
                 {QStringLiteral("RFC Emisor"), QStringLiteral("Folio Fiscal"),
                  QStringLiteral("Tipo Relacion"), QStringLiteral("Fecha")},
                 {100, 273, 100, 133});
    // The order of the tabs is fixed: consultaElegida() selects them by index, 0 for pending
    // requests, 1 for answers and 2 for related documents.
    SSTDOCUMENTO->addTab(MSFPeticiones, QStringLiteral("Peticiones Pendientes"));
    SSTDOCUMENTO->addTab(MSFAR, QStringLiteral("Aceptacion o Rechazo"));
    SSTDOCUMENTO->addTab(MSFDR, QStringLiteral("Documentos Relacionados"));
    cmdCerrar = new QPushButton(QStringLiteral("Cerrar"), this);
    nombra(FrmDbOpciones, "FrmDbOpciones");
    nombra(CmbCon, "CmbCon");
    nombra(CmdConsultar, "CmdConsultar");
    nombra(cmbStatus, "cmbStatus");
    nombra(TxtUuid, "TxtUuid");
    nombra(Frame1, "Frame1");
    nombra(Opt1, "Opt1");
    nombra(Opt2, "Opt2");
    nombra(cmdAceptar, "cmdAceptar");
    nombra(CHKFECHA, "CHKFECHA");
    nombra(dtpfecha, "dtpfecha");
    nombra(dtpfechafin, "dtpfechafin");
    nombra(SSTDOCUMENTO, "SSTDOCUMENTO");
    nombra(cmdCerrar, "cmdCerrar");

    auto *accion = new QHBoxLayout(Frame1);
    accion->addWidget(Opt1);
    accion->addWidget(Opt2);
    accion->addWidget(cmdAceptar);
    auto *busqueda = new QGridLayout(FrmDbOpciones);
    busqueda->addWidget(new QLabel(QStringLiteral("Tipo de Consulta:"), FrmDbOpciones), 0, 0);
    busqueda->addWidget(CmbCon, 0, 1);
    busqueda->addWidget(CmdConsultar, 0, 2);
    busqueda->addWidget(new QLabel(QStringLiteral("Filtrar por Status:"), FrmDbOpciones), 1, 0);
    busqueda->addWidget(cmbStatus, 1, 1);
    busqueda->addWidget(new QLabel(QStringLiteral("UUID"), FrmDbOpciones), 2, 0);
    busqueda->addWidget(TxtUuid, 2, 1, 1, 2);
    busqueda->addWidget(Frame1, 3, 0, 1, 3);
    auto *fechas = new QHBoxLayout;
    fechas->addWidget(CHKFECHA);
    fechas->addWidget(new QLabel(QStringLiteral("Desde:"), FrmDbOpciones));
    fechas->addWidget(dtpfecha);
    fechas->addWidget(new QLabel(QStringLiteral("Hasta:"), FrmDbOpciones));
    fechas->addWidget(dtpfechafin);
    fechas->addStretch();
    busqueda->addLayout(fechas, 4, 0, 1, 3);
    auto *pie = new QHBoxLayout;
    pie->addStretch();
    pie->addWidget(cmdCerrar);
    auto *todo = new QVBoxLayout(this);
    todo->addWidget(FrmDbOpciones);
    // The stretch of 1 gives the tabs the extra height when the window grows; the search box and
    // the footer keep theirs.
    todo->addWidget(SSTDOCUMENTO, 1);
    todo->addLayout(pie);
    resize(632, 459);

    // Matches the state with no type chosen. Disabling Frame1 also disables the two options and
    // the accept button inside it.
    for (QWidget *w :
         std::initializer_list<QWidget *>{cmbStatus, TxtUuid, Frame1, CHKFECHA, dtpfecha, dtpfechafin})
        w->setEnabled(false);

    // The issuer answers as receiver with its own RFC; the first row of the issuer table.
    if (const auto c = LeeContribuyentes(m_ctx.db()); c && !c->isEmpty())
        m_rfc = c->first().rfc;
    else if (!c)
        m_ctx.sink.critical(QStringLiteral("TELORINA"), c.error().text());
    // The list of waiting requests is fetched anew each time the window opens.
    if (const auto s = BorraPendientes(m_ctx.db()); !s)
        m_ctx.sink.critical(QStringLiteral("TELORINA"), s.error().text());

    connect(CmbCon, &QComboBox::currentIndexChanged, this, &frmConsultaCancelacion::consultaElegida);
    connect(CmdConsultar, &QPushButton::clicked, this, &frmConsultaCancelacion::consultar);
    connect(cmdAceptar, &QPushButton::clicked, this, &frmConsultaCancelacion::aceptar);
    connect(MSFPeticiones, &QTableWidget::cellClicked, this, [this](int fila, int columna) {
        auto *marca = MSFPeticiones->item(fila, 0);
        if (columna != 0 || !marca)
            return;
        marca->setCheckState(marca->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    });
    // Inside an MDI area the frame around the widget is what has to close; without one the widget
    // closes itself.
    connect(cmdCerrar, &QPushButton::clicked, this, [this] {
        if (auto *marco = qobject_cast<QMdiSubWindow *>(parentWidget()))
            marco->close();
        else
            close();
    });
}

// Gathers what a PAC call needs from the shell's context, anew for each query and each answer. The
// initializers go by position, so their order has to follow the fields of EntornoPac. The RFC in
// here is the context's; the calls receive m_rfc as a separate argument.
pac::EntornoPac frmConsultaCancelacion::entorno()
{
    return pac::EntornoPac{
        m_ctx.db(),     m_ctx.sink,      m_config,    m_ctx.estadoPac, m_ctx.RFCContribuyente,
        m_ctx.secretos, &m_ctx.settings, m_ctx.espera};
}

void frmConsultaCancelacion::aviso(const QString &texto)
{
    m_ctx.sink.show({QStringLiteral("TELORINA"), texto, platform::Icon::None, platform::Buttons::Ok});
}

void frmConsultaCancelacion::consultaElegida()
{
    const QString c = CmbCon->currentText();
    const bool pendientes = c == kPendientes;
    const bool respuestas = c == kAceptacionRechazo;
    for (QWidget *w : std::initializer_list<QWidget *>{Frame1, cmdAceptar, Opt1, Opt2})
        w->setEnabled(pendientes);
    cmbStatus->setEnabled(respuestas);
    // The UUID serves as a filter for the answers and as the required key for related documents.
    // Pending requests do not use it, so it is also emptied for them.
    TxtUuid->setEnabled(!pendientes && !c.isEmpty());
    if (pendientes)
        TxtUuid->clear();
    for (QWidget *w : std::initializer_list<QWidget *>{CHKFECHA, dtpfecha, dtpfechafin})
        w->setEnabled(respuestas);
    SSTDOCUMENTO->setCurrentIndex(pendientes ? 0 : respuestas ? 1 : 2);
}

// Writes each string list as one row, after emptying the grid unless `agrega` is set. The pending
// grid has a tick box in column 0, so its data starts at column 1: a list of three texts fills
// columns 1 to 3 there, but 0 to 2 in the answers grid. The texts must come in the order of the
// headers. The grid takes ownership of the items.
void frmConsultaCancelacion::agregaFilas(QTableWidget *g, const QList<QStringList> &filas, bool agrega)
{
    if (!agrega)
        g->setRowCount(0);
    const bool marca = g == MSFPeticiones;
    for (const QStringList &f : filas) {
        const int r = g->rowCount();
        g->insertRow(r);
        int c = 0;
        if (marca) {
            auto *m = new QTableWidgetItem;
            m->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            m->setCheckState(Qt::Unchecked);
            g->setItem(r, c++, m);
        }
        for (const QString &t : f)
            g->setItem(r, c++, new QTableWidgetItem(t));
    }
}

// Shows the pending requests as the database holds them, without asking the PAC. The old rows are
// dropped only after a successful read, so an error leaves the grid as it was.
void frmConsultaCancelacion::llenaPendientes()
{
    const auto filas = LeePendientes(m_ctx.db());
    if (!filas) {
        m_ctx.sink.critical(QStringLiteral("TELORINA"), filas.error().text());
        return;
    }
    agregaFilas(MSFPeticiones, *filas, false);
}

void frmConsultaCancelacion::consultar()
{
    const QString c = CmbCon->currentText();
    if (c.isEmpty()) {
        aviso(QStringLiteral("Seleccione el Tipo de Consulta a Realizar."));
        return;
    }
    if (c == kRelacionados && TxtUuid->text().isEmpty()) {
        aviso(QStringLiteral("Debe ingresar un Folio Fiscal."));
        return;
    }
    auto e = entorno();
    // Emptied before the call, so that avisaFalla() does not show the reason of an earlier failure
    // as the reason of this one.
    e.estado.MensajeErrorPAC.clear();
    if (c == kPendientes) {
        if (pac::ConsultaPeticionesPendientes(e, m_rfc, m_clientes))
            llenaPendientes();
        else
            avisaFalla();
    } else if (c == kRelacionados) {
        // The same trimmed UUID goes to the PAC and to the database read, so the rows shown belong
        // to the document asked about.
        const QString uuid = TxtUuid->text().trimmed();
        // Emptied before asking, so a failed query does not leave another document's relations on
        // screen.
        MSFDR->setRowCount(0);
        if (!pac::ConsultaDocumentosRelacionados(e, m_rfc, uuid, m_clientes)) {
            avisaFalla();
        } else {
            const auto filas = LeeRelacionados(m_ctx.db(), uuid);
            if (filas)
                agregaFilas(MSFDR, *filas, false);
            else
                m_ctx.sink.critical(QStringLiteral("TELORINA"), filas.error().text());
        }
    } else {
        // Past answers need no PAC call. Both dates are always filled in, and conFecha tells
        // whether the operator wants them considered.
        FiltroRespuestas f;
        f.status = cmbStatus->currentText();
        f.uuid = TxtUuid->text();
        f.conFecha = CHKFECHA->isChecked();
        f.desde = dtpfecha->date();
        f.hasta = dtpfechafin->date();
        const auto filas = LeeRespuestas(m_ctx.db(), f);
        if (filas)
            agregaFilas(MSFAR, *filas, false);
        else
            m_ctx.sink.critical(QStringLiteral("TELORINA"), filas.error().text());
    }
}

void frmConsultaCancelacion::avisaFalla()
{
    // An empty or blank reason gives "No se obtuvo respuesta del PAC."; a reason "X" gives "No se
    // obtuvo respuesta del PAC: X", with no period added.
    const QString motivo = m_ctx.estadoPac.MensajeErrorPAC.trimmed();
    m_ctx.sink.critical(QStringLiteral("TELORINA"),
                        QStringLiteral("No se obtuvo respuesta del PAC") +
                            (motivo.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + motivo));
}

void frmConsultaCancelacion::aceptar()
{
    // The accept button is enabled only for pending requests; this check keeps the rule even if
    // the method is reached another way.
    if (CmbCon->currentText() != kPendientes)
        return;
    if (!Opt1->isChecked() && !Opt2->isChecked()) {
        aviso(QStringLiteral("Debe elegir una accion a realizar Aceptacion o Rechazo."));
        return;
    }
    // The caption of the option is itself the answer handed to the PAC call, "Aceptacion" or
    // "Rechazo". Rewording it or adding a shortcut mark would change that argument.
    const QString respuesta = Opt1->isChecked() ? Opt1->text() : Opt2->text();
    if (MSFPeticiones->rowCount() == 0) {
        aviso(QStringLiteral("Debe seleccionar un registro."));
        return;
    }
    // The UUIDs are collected before the first sending, so a later change of the ticks does not
    // alter this batch. Column 1 holds the UUID because column 0 is the tick box.
    QStringList marcados;
    for (int r = 0; r < MSFPeticiones->rowCount(); ++r)
        if (MSFPeticiones->item(r, 0) && MSFPeticiones->item(r, 0)->checkState() == Qt::Checked)
            marcados << MSFPeticiones->item(r, 1)->text();
    // Stays true until one answer has been read back and shown. If the first of three sendings
    // fails, the second clears the grid and the third adds to it.
    bool primera = true;
    for (const QString &uuid : marcados) {
        auto e = entorno();
        e.estado.MensajeErrorPAC.clear();
        // The answer reads the operator's right as the database holds it now.
        const auto enviada =
            pac::EnviaAceptacionRechazo(e, m_ctx.UsuarioActual, m_rfc, uuid, respuesta, m_clientes);
        // An error ends the whole batch: the remaining UUIDs are not sent and the pending grid is
        // not reloaded. A plain false, handled next, concerns this UUID alone and the loop goes
        // on.
        if (!enviada) {
            m_ctx.sink.critical(QStringLiteral("TELORINA"), enviada.error().message);
            return;
        }
        if (!*enviada) {
            avisaFalla();
            continue;
        }
        const auto filas = LeeRespuestasUUID(m_ctx.db(), uuid);
        if (!filas) {
            m_ctx.sink.critical(QStringLiteral("TELORINA"), filas.error().text());
            continue;
        }
        // The answers of this sending replace what the grid showed before it.
        agregaFilas(MSFAR, *filas, !primera);
        primera = false;
    }
    // Rebuilds the rows from the database, which also clears the ticks, since each row is created
    // unchecked.
    llenaPendientes();
}

} // namespace cancellation::ui
