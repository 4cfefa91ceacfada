/*
 * Searches the issued documents by type, customer, series, folio and date, and starts the action
 * that fits the status of the row double-clicked. Choosing a type sets `TablaDocumento`, which the
 * search and the actions depend on; `cmdbuscar_Click` then fills the grid. `accion` reads its data
 * back from the grid, hidden columns included, and consults the status, marks the document as
 * cancelled internally or opens the motive dialog. After each of these the search runs again to
 * show the new status.
 */
#include "cancellation/ui/frmCancelacionV20.h"

#include "cancellation/ui/frmCancelacionMotivoV20.h"
#include "masterdata/ui/ClientesTecleados.h"
#include "pac/Cancelacion.h"
#include "shell/Contexto.h"
#include "shell/Restauracion.h"
#include "shell/ui/FormHelpers.h"
#include "shell/ui/MuestraAlFrente.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace cancellation::ui {

using shell::ui::textoCelda;

namespace {

const QString kConfirmacion = QStringLiteral("Confirmación");
const QString kTitulo = QStringLiteral("TELORINA");

// The order is shared by the captions, the row values in `cmdbuscar_Click` and the cells `accion`
// reads, so all must change together. Columns from `Sucursal` on are hidden; a visible one has to
// go before it. `NColumnas` must stay last, as it gives the count.
enum Columna { Accion, Serie, Folio, Fecha, Nombre, Status, Sucursal, Total, UUID, RFCReceptor, NColumnas };

// A box to type in freely, with the catalog as help: typed text is completed in place but not
// added to the list. It must be made editable first, because the completer belongs to the line
// edit which that creates.
QComboBox *listaEditable(QWidget *padre)
{
    auto *c = new QComboBox(padre);
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->completer()->setCompletionMode(QCompleter::InlineCompletion);
    return c;
}

// A grid counts as empty with at most one data row whose cells are all blank.
bool GridVacio(const QTableWidget *g)
{
    // More than one row means a search found something. A single row needs its cells looked at,
    // since an empty result also leaves one row; with no rows the loop does not run and the grid
    // is empty.
    if (g->rowCount() > 1)
        return false;
    for (int c = 0; c < g->columnCount() && g->rowCount() == 1; ++c)
        if (!textoCelda(g, 0, c).trimmed().isEmpty())
            return false;
    return true;
}

} // namespace

// `creaMotivo` supplies the motive dialog, so this window need not know how that one is
// configured. The context is kept by reference and must outlive the window.
frmCancelacionV20::frmCancelacionV20(shell::Contexto &ctx, const pac::ConfiguracionPac &config,
                                     const ConfiguracionConsultaSAT &consulta,
                                     std::function<frmCancelacionMotivoV20 *()> creaMotivo, QWidget *parent)
    : QWidget(parent), m_ctx(ctx), m_config(config), m_consulta(consulta), m_creaMotivo(std::move(creaMotivo))
{
    setObjectName(QStringLiteral("frmCancelacionV20"));
    setWindowTitle(QStringLiteral("Cancelación de Documentos V20"));
    const auto nombra = [](QWidget *w, const char *n) { w->setObjectName(QString::fromLatin1(n)); };

    cmbDocumento = new QComboBox(this);
    // The blank first entry is the starting state: no type chosen, so `ValidaFiltros` refuses the
    // search.
    cmbDocumento->addItem(QString());
    for (const auto &t : TiposDocumento())
        cmbDocumento->addItem(t.entrada);
    cmbDocumento->setToolTip(
        QStringLiteral("Seleccione el Tipo de Documento Factura, Nota de Credito, etc."));
    txtNombreCliente = listaEditable(this);
    txtRFC = listaEditable(this);
    txtSerie = listaEditable(this);
    TDBFolio = new QSpinBox(this);
    // Replaces the spin box's default limit of 99, which would keep larger folios from being
    // typed.
    TDBFolio->setRange(0, 999999999);
    CHKFECHA = new QCheckBox(QStringLiteral("Considerar fecha?:"), this);
    dtpfecha = new QDateEdit(QDate::currentDate(), this);
    dtpfechafin = new QDateEdit(QDate::currentDate(), this);
    for (QDateEdit *d : {dtpfecha, dtpfechafin}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    }
    cmdbuscar = new QPushButton(QStringLiteral("Buscar"), this);
    cmdSalir = new QPushButton(QStringLiteral("&Salir"), this);
    lblTitulo = new QLabel(this);
    lblTitulo->setAlignment(Qt::AlignCenter);
    lblTitulo->setStyleSheet(
        QStringLiteral("font-size: 16pt; font-weight: bold; font-style: italic; color: rgb(0, 100, 0);"));
    // Starts with one blank row, the same look as a search without results, and `GridVacio` treats
    // both as empty.
    GridDocumentos = new QTableWidget(1, NColumnas, this);
    GridDocumentos->setToolTip(QStringLiteral(
        "Para Cancelar un Documento, Debe dar \" Doble Click\" sobre el Registro a Cancelar."));
    GridDocumentos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridDocumentos->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridDocumentos->setSelectionMode(QAbstractItemView::SingleSelection);
    GridDocumentos->verticalHeader()->hide();
    GridDocumentos->setHorizontalHeaderLabels(
        {QStringLiteral("Acción"), QStringLiteral("Serie"), QStringLiteral("Folio"), QStringLiteral("Fecha"),
         QStringLiteral("Nombre"), QStringLiteral("Status"), QStringLiteral("Sucursal"),
         QStringLiteral("Total"), QStringLiteral("UUID"), QStringLiteral("RFCReceptor")});
    // Each column as wide as its caption and values; the name takes what is left, so that the
    // status stays in sight at the window's own size.
    QHeaderView *cabecera = GridDocumentos->horizontalHeader();
    cabecera->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Must follow the call above, which sets the mode of all columns and would undo this one.
    cabecera->setSectionResizeMode(Nombre, QHeaderView::Stretch);
    // Keeps a stretched column from being squeezed below the width of its own caption plus 16
    // pixels when the window is narrow.
    cabecera->setMinimumSectionSize(fontMetrics().horizontalAdvance(QStringLiteral("Nombre")) + 16);
    // Hidden columns still hold their items, and `accion` takes branch, total, UUID and receiver
    // from them.
    for (int c = Sucursal; c < NColumnas; ++c)
        GridDocumentos->setColumnHidden(c, true);
    nombra(cmbDocumento, "cmbDocumento");
    nombra(txtNombreCliente, "txtNombreCliente");
    nombra(txtRFC, "txtRFC");
    nombra(txtSerie, "txtSerie");
    nombra(TDBFolio, "TDBFolio");
    nombra(CHKFECHA, "CHKFECHA");
    nombra(dtpfecha, "dtpfecha");
    nombra(dtpfechafin, "dtpfechafin");
    nombra(cmdbuscar, "cmdbuscar");
    nombra(cmdSalir, "cmdSalir");
    nombra(lblTitulo, "lblTitulo");
    nombra(GridDocumentos, "GridDocumentos");

    auto *filtros = new QGridLayout;
    filtros->addWidget(new QLabel(QStringLiteral("Busqueda de Documentos por:"), this), 0, 0, 1, 4);
    filtros->addWidget(new QLabel(QStringLiteral("Tipo de Documento"), this), 1, 0);
    filtros->addWidget(cmbDocumento, 1, 1);
    filtros->addWidget(new QLabel(QStringLiteral("Nombre/Razón Social:"), this), 2, 0);
    filtros->addWidget(txtNombreCliente, 2, 1, 1, 3);
    filtros->addWidget(new QLabel(QStringLiteral("RFC:"), this), 3, 0);
    filtros->addWidget(txtRFC, 3, 1);
    filtros->addWidget(new QLabel(QStringLiteral("Serie:"), this), 4, 0);
    filtros->addWidget(txtSerie, 4, 1);
    filtros->addWidget(new QLabel(QStringLiteral("Folio:"), this), 4, 2);
    filtros->addWidget(TDBFolio, 4, 3);
    filtros->addWidget(CHKFECHA, 5, 0);
    auto *fechas = new QHBoxLayout;
    fechas->addWidget(new QLabel(QStringLiteral("Desde:"), this));
    fechas->addWidget(dtpfecha);
    fechas->addWidget(new QLabel(QStringLiteral("Hasta:"), this));
    fechas->addWidget(dtpfechafin);
    fechas->addStretch();
    filtros->addLayout(fechas, 5, 1, 1, 3);
    auto *botones = new QHBoxLayout;
    auto *nota = new QLabel(
        QStringLiteral("<b>Importante:</b> Para Cancelar, debe dar \"Doble Click\" sobre el Registro."),
        this);
    botones->addWidget(nota);
    botones->addStretch();
    botones->addWidget(cmdbuscar);
    botones->addWidget(cmdSalir);
    auto *todo = new QVBoxLayout(this);
    todo->addLayout(filtros);
    todo->addLayout(botones);
    todo->addWidget(lblTitulo);
    todo->addWidget(GridDocumentos, 1);
    resize(816, 487);

    // A catalog that cannot be read is reported, but the window opens all the same and the filters
    // can be typed by hand.
    if (auto s = masterdata::ui::llenaClientesCatalogo(txtNombreCliente, txtRFC, m_ctx.db()); !s)
        m_ctx.sink.critical(QStringLiteral("TELORINA"), s.error().message);
    masterdata::ui::autocompletaCatalogo(txtNombreCliente, txtRFC, m_ctx);

    // Runs for the operator's choice, not for changes made from code.
    connect(cmbDocumento, &QComboBox::activated, this, &frmCancelacionV20::tipoElegido);
    connect(cmdbuscar, &QPushButton::clicked, this, &frmCancelacionV20::cmdbuscar_Click);
    connect(cmdSalir, &QPushButton::clicked, this, [this] {
        // Inside an MDI area the frame is what has to be closed; as a window of its own, the form
        // closes itself.
        if (auto *marco = qobject_cast<QMdiSubWindow *>(parentWidget()))
            marco->close();
        else
            close();
    });
    // The column is ignored: a double click on any cell acts on the whole row.
    connect(GridDocumentos, &QTableWidget::cellDoubleClicked, this, [this](int fila, int) { accion(fila); });
}

// Built for each call from the context and this window's PAC configuration, so it holds the
// present state and not that of the window's opening.
pac::EntornoPac frmCancelacionV20::entorno()
{
    return pac::EntornoPac{
        m_ctx.db(),     m_ctx.sink,      m_config,    m_ctx.estadoPac, m_ctx.RFCContribuyente,
        m_ctx.secretos, &m_ctx.settings, m_ctx.espera};
}

// Used by the opening offer and by a double click on a row in process. It returns nothing, so a
// caller that shows rows has to search again to see the new status.
void frmCancelacionV20::consulta(const QString &serie, int folio, const QString &tabla)
{
    auto e = entorno();
    // Part of cancelling: the cancelling right, as the database holds it now.
    ConsultaEstatusSATOperador(e, {m_ctx.UsuarioActual, shell::Permiso::p_cancelar_documentos}, m_consulta,
                               serie, folio, tabla);
}

// Asks its question only if some document is in process; with none, the window opens without
// interruption. A yes consults the one document that was found.
void frmCancelacionV20::ofreceConsulta()
{
    const auto doc = PrimerDocumentoEnProceso(m_ctx.db());
    if (!doc) {
        m_ctx.sink.critical(kTitulo, doc.error().text());
        return;
    }
    if (!doc->has_value())
        return;
    if (m_ctx.sink.ask(
            kConfirmacion,
            QStringLiteral("Si tiene Documentos con un Status \"En Proceso De Cancelación\", Puede "
                           "mandar a Consultar Nuevamente su Estatus, ¿Desea Consultar el Status de "
                           "sus Documentos.?")) != platform::Answer::Yes)
        return;
    // The operator asked for it: the answer is shown, as the status button shows it.
    consulta((*doc)->serie, (*doc)->folio, (*doc)->tabla);
}

void frmCancelacionV20::tipoElegido()
{
    // Cleared before the search through the types, so the blank entry, which matches none, leaves
    // no table from the previous choice.
    TablaDocumento.clear();
    lblTitulo->clear();
    for (const auto &t : TiposDocumento()) {
        if (t.entrada == cmbDocumento->currentText()) {
            TablaDocumento = t.tabla;
            lblTitulo->setText(t.titulo);
        }
    }
    // Removes the yellow that `ValidaFiltros` puts on the box when no type is chosen.
    cmbDocumento->setStyleSheet({});
    // The series listed belong to the former table, so they go even when no new type follows.
    txtSerie->clear();
    if (TablaDocumento.isEmpty())
        return;
    if (auto series = LeeSeriesSucursales(m_ctx.db(), TablaDocumento))
        txtSerie->addItems(*series);
    else
        m_ctx.sink.critical(kTitulo, series.error().text());
    // Filling an empty list selects its first series. Going back to -1 keeps that series from
    // becoming a filter the operator did not ask for.
    txtSerie->setCurrentIndex(-1);
}

bool frmCancelacionV20::ValidaFiltros()
{
    if (TablaDocumento.isEmpty()) {
        cmbDocumento->setStyleSheet(QStringLiteral("background-color: rgb(255, 255, 128);"));
        m_ctx.sink.warning(
            kTitulo, QStringLiteral(
                         "Seleccione un Tipo de Documento para realizar la busqueda del Documento Fiscal."));
        return false;
    }
    // The dates matter only with the box checked. Equal dates pass, which allows a search for one
    // day: 05/03 to 05/03 is accepted, 06/03 to 05/03 is refused.
    if (CHKFECHA->isChecked() && dtpfecha->date() > dtpfechafin->date()) {
        m_ctx.sink.warning(kTitulo,
                           QStringLiteral("La Fecha Inicial no puede ser mayor que la Fecha Final."));
        return false;
    }
    return true;
}

// Serves the button and also every refresh after an action or a sent cancellation. It reads the
// filters as they stand at that moment, so a refresh follows any filter changed since the last
// search.
void frmCancelacionV20::cmdbuscar_Click()
{
    if (!ValidaFiltros())
        return;
    FiltroDocumentos f;
    f.tabla = TablaDocumento;
    f.nombre = txtNombreCliente->currentText();
    f.rfc = txtRFC->currentText();
    f.serie = txtSerie->currentText();
    f.folio = TDBFolio->value();
    f.conFecha = CHKFECHA->isChecked();
    f.desde = dtpfecha->date();
    f.hasta = dtpfechafin->date();
    // Taken before the rows are read: a restore that happens in between then leaves the rows with
    // the older mark, not with one newer than their data.
    m_marca = shell::MarcaLectura(m_ctx.db());
    const auto filas = BuscaDocumentos(m_ctx.db(), f);
    if (!filas) {
        m_ctx.sink.critical(kTitulo, filas.error().text());
        return;
    }
    GridDocumentos->clearContents();
    // The grid keeps at least one row: 0 results give 1 blank row, 25 results give 25.
    // `clearContents` has emptied the cells but left the captions.
    GridDocumentos->setRowCount(std::max<qsizetype>(1, filas->size()));
    if (filas->isEmpty()) {
        lblTitulo->setText(QStringLiteral("No se encontró Información del Documento de ") +
                           cmbDocumento->currentText());
        return;
    }
    // An earlier search without results may have replaced the title with its notice, so the type's
    // own title is put back.
    for (const auto &t : TiposDocumento())
        if (t.tabla == TablaDocumento)
            lblTitulo->setText(t.titulo);
    for (int i = 0; i < filas->size(); ++i) {
        const FilaDocumento &d = filas->at(i);
        // The values must follow the order of `Columna`, because the loop below uses the position
        // as the column.
        const QString valores[NColumnas] = {QStringLiteral("Cancelar"),
                                            d.serie,
                                            QString::number(d.folio),
                                            d.fecha.toString(QStringLiteral("yyyy-MM-dd")),
                                            d.nombre,
                                            d.estado,
                                            d.sucursal,
                                            d.total,
                                            d.uuid,
                                            d.rfc};
        for (int c = 0; c < NColumnas; ++c)
            GridDocumentos->setItem(i, c, new QTableWidgetItem(valores[c]));
    }
}

// Decides by status and UUID, in this order: in process, no UUID, already cancelled, and last the
// normal cancellation. Answering no to one of the first two questions does not end the method; the
// later cases are still tested.
void frmCancelacionV20::accion(int fila)
{
    // The blank row left by an empty search can be double-clicked too; it must not start anything.
    if (GridVacio(GridDocumentos) || fila < 0 || fila >= GridDocumentos->rowCount())
        return;
    const QString serie = textoCelda(GridDocumentos, fila, Serie);
    const int folio = textoCelda(GridDocumentos, fila, Folio).toInt();
    const QString estado = textoCelda(GridDocumentos, fila, Status);
    const QString uuid = textoCelda(GridDocumentos, fila, UUID).trimmed();
    // Ends each question. The last one uses it whole; the first two skip its first two characters,
    // the space and the "e", so that "de" plus "l Documento" reads "del Documento" and "a" plus "l
    // Documento" reads "al Documento".
    const QString documento = QStringLiteral(" el Documento con Serie ") + serie +
                              QStringLiteral(" y Folio ") + QString::number(folio) + QStringLiteral(" de ") +
                              cmbDocumento->currentText() + QStringLiteral(" ?");
    const auto si = [this](const QString &pregunta) {
        return m_ctx.sink.ask(kConfirmacion, pregunta) == platform::Answer::Yes;
    };
    // A no falls through: a document in process that has a UUID then reaches the question about
    // cancelling it.
    if (estado == kEnProcesoCancelacion &&
        si(QStringLiteral(
               "El Documento se encuentra en Proceso de Cancelación. ¿Desea Consultar el Nuevo Status "
               "en el SAT de") +
           documento.mid(2))) {
        consulta(serie, folio, TablaDocumento);
        cmdbuscar_Click();
        return;
    }
    // The internal cancellation marks the row in the database and sends nothing to the PAC. The
    // question is part of the condition, so a no goes on to the check for an empty UUID below,
    // which ends the method.
    if (estado != kCancelada && uuid.isEmpty() &&
        si(QStringLiteral(
               "El Documento no cuenta con un Folio Fiscal. ¿Desea realizar una Cancelación Interna "
               "a") +
           documento.mid(2))) {
        // The right and the row are the database's now: the mark checks both.
        if (const auto r =
                pac::MarcaCancelado(m_ctx.db(), {m_ctx.UsuarioActual, m_marca}, TablaDocumento, serie, folio);
            !r) {
            // A validation refusal is an answer for the operator, shown as information; other
            // kinds are shown as errors with their full text.
            if (r.error().kind == platform::ErrorKind::Validation)
                m_ctx.sink.info(kTitulo, r.error().message);
            else
                m_ctx.sink.critical(kTitulo, r.error().text());
        }
        // The search runs after a failure as well, since the row on screen may no longer match the
        // database.
        cmdbuscar_Click();
        return;
    }
    if (estado == kCancelada) {
        m_ctx.sink.show({kTitulo, QStringLiteral("El Documento ya ha sido Cancelado."), platform::Icon::None,
                         platform::Buttons::Ok});
        return;
    }
    // A document without a UUID that the operator did not cancel internally has nothing to send.
    if (uuid.isEmpty() || !si(QStringLiteral("¿Esta Seguro de Cancelar") + documento))
        return;
    // The factory may be unset or return nothing; in both cases there is no dialog to open and the
    // method ends quietly.
    auto *dialogo = m_creaMotivo ? m_creaMotivo() : nullptr;
    if (!dialogo)
        return;
    // A window of the browser's, modal to it: the browser, raised again when the question closes,
    // cannot come over it.
    dialogo->setParent(this, Qt::Window);
    // Each cancellation gets its own dialog, which is freed on closing, so no pointer to it may be
    // kept here.
    dialogo->setAttribute(Qt::WA_DeleteOnClose);
    dialogo->setWindowModality(Qt::WindowModal);
    DocumentoCancelar d;
    d.sucursal = textoCelda(GridDocumentos, fila, Sucursal);
    d.serie = serie;
    d.folio = folio;
    // A total that cannot be parsed becomes a default `Decimal` and does not stop the
    // cancellation.
    d.total = platform::Decimal::parse(textoCelda(GridDocumentos, fila, Total)).valueOr({});
    d.uuid = uuid;
    d.tabla = TablaDocumento;
    d.rfcReceptor = textoCelda(GridDocumentos, fila, RFCReceptor);
    // The document is loaded before the dialog is shown, so the operator never sees it empty and
    // cannot send without a document.
    dialogo->carga(d);
    // The dialog emits this after an attempt whatever its result, and the grid is then read again
    // with the present filters.
    connect(dialogo, &frmCancelacionMotivoV20::enviada, this, &frmCancelacionV20::cmdbuscar_Click);
    shell::ui::muestraAlFrente(dialogo, this);
}

} // namespace cancellation::ui
