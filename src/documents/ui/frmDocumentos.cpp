/*
 * Lays out the search window and turns its filters into a paged list of documents. Picking a
 * branch and a kind sets m_tipo and m_tabla and refills the customer and series lists; a search
 * then checks the user's right and the filters, freezes them in m_busqueda and reads the first
 * page, and scrolling to the bottom reads the following ones. m_filas runs parallel to the grid
 * rows, so a row number is enough to find its document. The constructor builds and wires the
 * widgets, and carga() has to run after it to fill them. Failed reads go through reporta().
 */
#include "documents/ui/frmDocumentos.h"

#include "masterdata/ui/ClientesTecleados.h"
#include "platform/Twips.h"
#include "platform/ui/Columns.h"
#include "platform/ui/InitialFolder.h"
#include "printing/ui/EntornoImpresion.h"
#include "shell/Contexto.h"
#include "shell/Restauracion.h"
#include "shell/ui/AutocompletaCliente.h"
#include "shell/ui/FormHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace documents::ui {

namespace {

const QString kTituloDocumentos = QStringLiteral("TELORIn");

QLabel *etiqueta(const QString &texto, QWidget *padre)
{
    return new QLabel(texto, padre);
}

// The parent owns the widget. The object name matters beyond styling: ValidaFiltros() finds the
// field to highlight by it, so renaming a control here can silently lose its highlight.
template <typename T> T *control(QWidget *padre, const char *nombre)
{
    auto *c = new T(padre);
    c->setObjectName(QString::fromLatin1(nombre));
    return c;
}

QPushButton *boton(QWidget *padre, const char *nombre, const QString &texto)
{
    auto *b = control<QPushButton>(padre, nombre);
    b->setText(texto);
    return b;
}

} // namespace

// Leaves the branch list, the grid columns and the total empty; carga() fills them.
frmDocumentos::frmDocumentos(shell::Contexto &ctx, EntornoDocumentos entorno, QWidget *parent)
    : QWidget(parent), m_ctx(ctx), m_e(std::move(entorno)),
      m_impresion(std::make_unique<printing::ui::EntornoImpresion>(ctx.db(), ctx.sink))
{
    setObjectName(QStringLiteral("frmDocumentos"));
    setWindowTitle(QStringLiteral("Documentos Electrónicos"));
    m_impresion->carpetaPrograma = m_e.carpetaPrograma;
    // A dialog supplied by the caller wins. The default can capture this because m_e is a member
    // and dies with the form.
    if (!m_e.guardarComo)
        m_e.guardarComo = [this](const QString &propuesto) {
            return QFileDialog::getSaveFileName(this, QString(), platform::ui::initialFolder(propuesto),
                                                QStringLiteral("Archivos XML (*.XML *.xml)"));
        };

    auto *lay = new QVBoxLayout(this);
    auto *busqueda = new QGridLayout;
    lay->addLayout(busqueda);
    auto *encabezado = control<QLabel>(this, "LblBusquedaPor");
    encabezado->setText(QStringLiteral("Busqueda de Documentos por:"));
    busqueda->addWidget(encabezado, 0, 0, 1, 4);

    cmbSucursal = control<QComboBox>(this, "cmbSucursal");
    cmbDocumento = control<QComboBox>(this, "cmbDocumento");
    cmbDocumento->addItems({textoTipo(TipoDocumento::Arrendamientos), textoTipo(TipoDocumento::RecibosPago)});
    // Adding items to an empty combo box selects the first one. Index -1 undoes that, so the text
    // stays empty until the operator picks a kind, which is what tipoElegido() and
    // cmbSucursal_Click() test.
    cmbDocumento->setCurrentIndex(-1);
    cmbDocumento->setToolTip(
        QStringLiteral("Seleccione el Tipo de Documento Factura, Nota de Credito, etc."));
    txtNombreCliente = control<QComboBox>(this, "txtNombreCliente");
    txtRFC = control<QComboBox>(this, "txtRFC");
    txtSerie = control<QComboBox>(this, "txtSerie");
    txtSerie->setEditable(true);
    // A typed series serves as a filter without being added to the list.
    txtSerie->setInsertPolicy(QComboBox::NoInsert);
    TDBFolio = control<QSpinBox>(this, "TDBFolio");
    TDBFolio->setRange(0, 999999999);
    CHKFECHA = control<QCheckBox>(this, "CHKFECHA");
    CHKFECHA->setText(QStringLiteral("FECHA"));
    dtpfecha = control<QDateEdit>(this, "dtpfecha");
    dtpfechafin = control<QDateEdit>(this, "dtpfechafin");
    for (QDateEdit *d : {dtpfecha, dtpfechafin}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    }
    cmdbuscar = boton(this, "cmdbuscar", QStringLiteral("Buscar"));
    cmdSalir = boton(this, "cmdSalir", QStringLiteral("&Salir"));

    busqueda->addWidget(etiqueta(QStringLiteral("Sucursal:"), this), 1, 0);
    busqueda->addWidget(cmbSucursal, 1, 1);
    busqueda->addWidget(etiqueta(QStringLiteral("Tipo de Documento"), this), 1, 2);
    busqueda->addWidget(cmbDocumento, 1, 3);
    busqueda->addWidget(etiqueta(QStringLiteral("Nombre/Razón Social:"), this), 2, 0);
    busqueda->addWidget(txtNombreCliente, 2, 1, 1, 3);
    busqueda->addWidget(etiqueta(QStringLiteral("RFC:"), this), 3, 0);
    busqueda->addWidget(txtRFC, 3, 1);
    busqueda->addWidget(cmdbuscar, 3, 2);
    busqueda->addWidget(cmdSalir, 3, 3);
    busqueda->addWidget(etiqueta(QStringLiteral("Serie:"), this), 4, 0);
    busqueda->addWidget(txtSerie, 4, 1);
    busqueda->addWidget(etiqueta(QStringLiteral("Folio:"), this), 4, 2);
    busqueda->addWidget(TDBFolio, 4, 3);
    busqueda->addWidget(etiqueta(QStringLiteral("Considerar fecha?:"), this), 5, 0);
    busqueda->addWidget(CHKFECHA, 5, 1);
    auto *fechas = new QHBoxLayout;
    fechas->addWidget(etiqueta(QStringLiteral("Desde:"), this));
    fechas->addWidget(dtpfecha);
    fechas->addWidget(etiqueta(QStringLiteral("Hasta:"), this));
    fechas->addWidget(dtpfechafin);
    busqueda->addLayout(fechas, 5, 2, 1, 2);

    auto *acciones = new QHBoxLayout;
    cmdVisualizarPDF = boton(this, "cmdVisualizarPDF", QStringLiteral("Visualizar PDF"));
    cmdDuplicadoXML = boton(this, "cmdDuplicadoXML", QStringLiteral("Duplicar XML"));
    cmdEnviarDocto = boton(this, "cmdEnviarDocto", QStringLiteral("Enviar Documento"));
    cmdStatusXML = boton(this, "cmdStatusXML", QStringLiteral("Estatus SAT"));
    cmdCancelarXML = boton(this, "cmdCancelarXML", QStringLiteral("Cancelar Documento"));
    for (QPushButton *b : {cmdVisualizarPDF, cmdDuplicadoXML, cmdEnviarDocto, cmdStatusXML, cmdCancelarXML})
        acciones->addWidget(b);
    lay->addLayout(acciones);

    lblTitulo = control<QLabel>(this, "lblTitulo");
    QFont titulo(QStringLiteral("Arial"), 14, QFont::Bold, true);
    lblTitulo->setFont(titulo);
    lblTitulo->setAlignment(Qt::AlignCenter);
    lblTitulo->setStyleSheet(QStringLiteral("color: rgb(0, 100, 0);"));
    lay->addWidget(lblTitulo);
    GridDocumentos = control<QTableWidget>(this, "GridDocumentos");
    GridDocumentos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridDocumentos->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The actions work on one document, which seleccion() takes from the current row.
    GridDocumentos->setSelectionMode(QAbstractItemView::SingleSelection);
    GridDocumentos->verticalHeader()->hide();
    lay->addWidget(GridDocumentos, 1);
    lblTotalDocumentos = control<QLabel>(this, "lblTotalDocumentos");
    QFont total(QStringLiteral("Sylfaen"), 10, QFont::Bold);
    lblTotalDocumentos->setFont(total);
    lblTotalDocumentos->setStyleSheet(QStringLiteral("color: red;"));
    lay->addWidget(lblTotalDocumentos);
    resize(1047, 523);

    // The lookup reads m_tipo when it runs, not now, so it follows the kind chosen last. Lookup
    // errors go to reporta(), and tipoElegido() is handed over as the check that a kind has been
    // chosen.
    m_autocompleta = new shell::ui::AutocompletaCliente(txtNombreCliente, txtRFC,
                                                        masterdata::ui::buscaTecleado(
                                                            [this](bool porNombre, const QString &valor) {
                                                                return BuscaClienteDocumento(
                                                                    m_ctx.db(), m_tipo, porNombre, valor);
                                                            },
                                                            [this](const platform::Error &e) { reporta(e); }),
                                                        [this] { return tipoElegido(); });

    // activated fires on the operator's choice only, unlike currentIndexChanged. The Llena methods
    // can therefore clear, fill and reset these boxes without setting off the handlers.
    connect(cmbSucursal, qOverload<int>(&QComboBox::activated), this, &frmDocumentos::cmbSucursal_Click);
    connect(cmbDocumento, qOverload<int>(&QComboBox::activated), this, &frmDocumentos::cmbDocumento_Click);
    connect(txtSerie, qOverload<int>(&QComboBox::activated), this, &frmDocumentos::txtSerie_Click);
    connect(cmdbuscar, &QPushButton::clicked, this, &frmDocumentos::cmdbuscar_Click);
    connect(cmdSalir, &QPushButton::clicked, this, &QWidget::close);
    connect(cmdVisualizarPDF, &QPushButton::clicked, this, &frmDocumentos::cmdVisualizarPDF_Click);
    connect(cmdDuplicadoXML, &QPushButton::clicked, this, &frmDocumentos::cmdDuplicadoXML_Click);
    connect(cmdEnviarDocto, &QPushButton::clicked, this, &frmDocumentos::cmdEnviarDocto_Click);
    connect(cmdStatusXML, &QPushButton::clicked, this, &frmDocumentos::cmdStatusXML_Click);
    connect(cmdCancelarXML, &QPushButton::clicked, this, &frmDocumentos::cmdCancelarXML_Click);
    // Reaching the bottom of the list reads the next page. m_hayMas stops this once a short page
    // or a failed read has ended the search.
    connect(GridDocumentos->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) {
        if (m_hayMas && v >= GridDocumentos->verticalScrollBar()->maximum())
            cargaPagina();
    });
}

// Defined here because the header only forward-declares EntornoImpresion, and unique_ptr needs the
// complete type to delete it.
frmDocumentos::~frmDocumentos() = default;

void frmDocumentos::reporta(const platform::Error &e)
{
    // The log receives the full e.text(), the operator only e.message. Passing the text through %s
    // keeps a percent sign in it from being taken as a format.
    qWarning("documents: %s", qUtf8Printable(e.text()));
    m_ctx.sink.critical(QStringLiteral("TELORINA"), e.message);
}

// A failure to load permissions, branches or the total is reported and the start-up goes on. The
// cancellation question comes last, when the lists and the grid are already set up.
void frmDocumentos::carga()
{
    if (auto s = shell::CargaPermisos(m_ctx.db(), m_ctx.UsuarioActual, m_ctx.PermisosUsuario); !s)
        reporta(s.error());
    dtpfecha->setDate(QDate::currentDate());
    dtpfechafin->setDate(QDate::currentDate());
    InicializarGridDocumentos();
    LlenaSucursales();
    actualizaTotal();
    // Three outcomes: an error is reported, an empty optional means no document is in
    // cancellation, and a value names the table, series and folio to ask about.
    auto enProceso = DocumentoEnCancelacion(m_ctx.db());
    if (!enProceso) {
        reporta(enProceso.error());
        return;
    }
    if (!*enProceso)
        return;
    const QString pregunta =
        QStringLiteral("Tiene Documentos con Estatus \"En Proceso De Cancelación\", Puede mandar a Consultar "
                       "Nuevamente su Estatus, ¿Desea Consultar el Estatus de sus Documentos.?");
    if (m_ctx.sink.ask(QStringLiteral("Confirmación"), pregunta) == platform::Answer::Yes)
        consultaEstatus(Accion::EstatusSAT, (*enProceso)->tabla, (*enProceso)->serie, (*enProceso)->folio);
}

void frmDocumentos::actualizaTotal()
{
    if (auto n = TotalDocumentosTimbrados(m_ctx.db()))
        lblTotalDocumentos->setText(QStringLiteral("TOTAL DE DOCUMENTOS TIMBRADOS: ") + QString::number(*n));
    else
        reporta(n.error());
}

bool frmDocumentos::event(QEvent *e)
{
    // The type is tested first because events such as the title change arrive during construction,
    // before the label exists. The empty text then holds back counting until carga() has shown a
    // first total.
    if (e->type() == QEvent::WindowActivate && !lblTotalDocumentos->text().isEmpty())
        actualizaTotal();
    return QWidget::event(e);
}

void frmDocumentos::InicializarGridDocumentos()
{
    const QStringList encabezados = encabezadosDocumentos();
    // The columns must exist before the loop below can size or hide them.
    GridDocumentos->setColumnCount(int(encabezados.size()));
    GridDocumentos->setHorizontalHeaderLabels(encabezados);
    GridDocumentos->setRowCount(0);
    // Widths in twips, converted to pixels below; 0 means hidden, so columns 8 to 11 hold data
    // without being shown. The loop bound of 12 has to change together with this table.
    const int anchos[] = {800, 800, 1500, 1500, 1200, 4500, 2100, 3000, 0, 0, 0, 0};
    for (int c = 0; c < 12; ++c) {
        if (anchos[c] == 0)
            GridDocumentos->setColumnHidden(c, true);
        else
            platform::ui::setColumnWidth(GridDocumentos, c, anchos[c] / platform::kTwipsPerPixel);
    }
}

// The branches are read before anything is cleared, so a failed read leaves the lists as they
// were.
void frmDocumentos::LlenaSucursales()
{
    auto s = LeeSucursales(m_ctx.db());
    if (!s) {
        reporta(s.error());
        return;
    }
    cmbSucursal->clear();
    txtNombreCliente->clear();
    txtRFC->clear();
    cmbSucursal->addItems(*s);
    // An office of one branch has nothing to choose: it is chosen.
    cmbSucursal->setCurrentIndex(s->size() == 1 ? 0 : -1);
}

void frmDocumentos::LlenaClientes()
{
    // No table name means no usable kind yet, hence no customers to ask for.
    if (m_tabla.isEmpty())
        return;
    // Customers depend on the kind alone, not on the branch.
    auto listas = ClientesDe(m_ctx.db(), m_tipo);
    if (!listas) {
        reporta(listas.error());
        return;
    }
    txtRFC->clear();
    txtNombreCliente->clear();
    txtRFC->addItems(listas->rfcs);
    txtNombreCliente->addItems(listas->nombres);
    // Filling the boxes selected their first items; without this reset the first customer would
    // become a filter nobody chose.
    txtRFC->setCurrentIndex(-1);
    txtNombreCliente->setCurrentIndex(-1);
    txtRFC->setEditText(QString());
    txtNombreCliente->setEditText(QString());
}

// Series depend on both branch and kind. The old ones are cleared before the read, so after a
// failure no series of another branch remains on offer.
void frmDocumentos::LlenaSeries()
{
    txtSerie->clear();
    auto series = SeriesDe(m_ctx.db(), cmbSucursal->currentText(), m_tipo);
    if (!series) {
        reporta(series.error());
        return;
    }
    txtSerie->addItems(*series);
    txtSerie->setCurrentIndex(-1);
    txtSerie->setEditText(QString());
}

void frmDocumentos::cmbSucursal_Click()
{
    shell::ui::pintaFondo(cmbSucursal, Qt::white);
    // A new branch makes the series list stale, so the kind's handler runs again to refill it.
    // With no kind chosen there is nothing to refill yet.
    if (!cmbSucursal->currentText().isEmpty() && !cmbDocumento->currentText().isEmpty())
        cmbDocumento_Click();
}

void frmDocumentos::cmbDocumento_Click()
{
    shell::ui::pintaFondo(cmbDocumento, Qt::white);
    cmdStatusXML->setEnabled(true);
    // Set before the lists are filled, because LlenaClientes() and LlenaSeries() query by m_tipo.
    // Both members keep the new kind even when the branch is still missing and the method ends in
    // the warning.
    m_tipo = tipoDeTexto(cmbDocumento->currentText());
    // Qualified because the member TablaDocumento(), which takes no argument, hides the free
    // function.
    m_tabla = documents::TablaDocumento(m_tipo);
    // The kind as the search will title it, never its table's name.
    lblTitulo->setText(cmbDocumento->currentText().toUpper());
    if (!cmbSucursal->currentText().isEmpty()) {
        LlenaClientes();
        LlenaSeries();
        return;
    }
    shell::ui::pintaFondo(cmbSucursal, shell::ui::kAmarilloRequerido);
    m_ctx.sink.warning(
        QStringLiteral("TELORINA"),
        QStringLiteral("Seleccione una Sucursal para realizar la busqueda del Documento Fiscal."));
}

void frmDocumentos::txtSerie_Click()
{
    if (!cmbSucursal->currentText().isEmpty())
        return;
    shell::ui::pintaFondo(cmbSucursal, shell::ui::kAmarilloRequerido);
    m_ctx.sink.warning(
        QStringLiteral("TELORINA"),
        QStringLiteral("Seleccione una Sucursal para realizar la busqueda del Documento Fiscal."));
}

// Returns true when a kind is chosen; otherwise marks the box yellow, warns, and moves the focus
// there. The yellow goes away when cmbDocumento_Click() runs.
bool frmDocumentos::tipoElegido()
{
    if (!cmbDocumento->currentText().isEmpty())
        return true;
    shell::ui::pintaFondo(cmbDocumento, shell::ui::kAmarilloRequerido);
    m_ctx.sink.warning(QStringLiteral("ZEV (Validando  el campo Documento)"),
                       QStringLiteral("El campo Documento es requerido"));
    cmbDocumento->setFocus();
    return false;
}

// A snapshot of the controls as they stand. The kind comes from m_tipo, which cmbDocumento_Click()
// sets, and not from the text of the box.
FiltrosDocumentos frmDocumentos::filtros() const
{
    FiltrosDocumentos f;
    f.sucursal = cmbSucursal->currentText();
    f.tipo = m_tipo;
    f.nombre = txtNombreCliente->currentText();
    f.rfc = txtRFC->currentText();
    f.serie = txtSerie->currentText();
    f.folio = TDBFolio->value();
    f.conFecha = CHKFECHA->isChecked();
    f.desde = dtpfecha->date();
    f.hasta = dtpfechafin->date();
    return f;
}

// The free function decides and returns nothing when the filters are valid; this method only shows
// its complaint.
bool frmDocumentos::ValidaFiltros()
{
    const auto r = documents::ValidaFiltros(filtros());
    if (!r)
        return true;
    // campo is an object name. When it is empty or matches no child, the message still appears,
    // just without a highlighted field.
    if (!r->campo.isEmpty()) {
        if (auto *w = findChild<QWidget *>(r->campo))
            shell::ui::pintaFondo(w, shell::ui::kAmarilloRequerido);
    }
    m_ctx.sink.show({r->titulo, r->mensaje, platform::Icon::Warning, platform::Buttons::Ok});
    return false;
}

void frmDocumentos::cmdbuscar_Click()
{
    // Blocks a second click while the search runs; each path below reaches the line that enables
    // it again.
    cmdbuscar->setEnabled(false);
    lblTitulo->setText(cmbDocumento->currentText().toUpper());
    if (!shell::Permitido(m_ctx.PermisosUsuario, shell::Permiso::p_visualizar_documentos)) {
        m_ctx.sink.info(kTituloDocumentos,
                        m_ctx.UsuarioActual + QStringLiteral(" no tiene permisos para Consultar Documentos"));
    } else if (ValidaFiltros()) {
        // Later pages use this copy, so editing the filters while scrolling cannot mix two
        // searches in one list.
        m_busqueda = filtros();
        // Taken once per search, before its first page, and kept for the pages that follow.
        m_marca = shell::MarcaLectura(m_ctx.db());
        // Must be emptied before cargaPagina(), which uses its size as the offset: a leftover 50
        // rows would make the new search start at row 50.
        m_filas.clear();
        GridDocumentos->setRowCount(0);
        m_hayMas = true;
        cargaPagina();
        actualizaTotal();
        if (m_filas.isEmpty()) {
            lblTitulo->setText(QStringLiteral("No se encontró Información del Documento de ") +
                               cmbDocumento->currentText());
            // A blank row with no entry in m_filas, so seleccion() returns nothing for it.
            GridDocumentos->setRowCount(1);
        }
    }
    cmdbuscar->setEnabled(true);
}

// Appends one page after the rows already read. With P as kFilasPorPagina, the first call starts
// at offset 0 and, after a full page, the second starts at P.
void frmDocumentos::cargaPagina()
{
    auto pagina = BuscaDocumentos(m_ctx.db(), m_busqueda, int(m_filas.size()), kFilasPorPagina);
    if (!pagina) {
        // Ends the paging, so that scrolling does not repeat the same error; a new search allows
        // it again.
        m_hayMas = false;
        reporta(pagina.error());
        return;
    }
    // A full page suggests more rows. If the total is an exact multiple of the page size, one
    // further read returns zero rows and turns this off.
    m_hayMas = pagina->size() == kFilasPorPagina;
    // Repainting waits until the whole page is in.
    GridDocumentos->setUpdatesEnabled(false);
    for (const auto &f : *pagina) {
        const int r = GridDocumentos->rowCount();
        GridDocumentos->insertRow(r);
        const QStringList celdas = f.celdas();
        for (int c = 0; c < celdas.size(); ++c)
            GridDocumentos->setItem(r, c, new QTableWidgetItem(celdas.at(c)));
        // Appended in the same order as the grid rows; sorting or removing rows in the grid alone
        // would make seleccion() return the wrong document.
        m_filas.append(f);
    }
    GridDocumentos->setUpdatesEnabled(true);
}

std::optional<FilaDocumento> frmDocumentos::seleccion() const
{
    const int r = GridDocumentos->currentRow();
    // currentRow() is -1 when there is no current row, and the blank row of an empty search has no
    // document behind it.
    if (m_filas.isEmpty() || r < 0 || r >= m_filas.size())
        return std::nullopt;
    return m_filas.at(r);
}

QSize frmDocumentos::sizeHint() const
{
    // expandedTo takes the larger value of each dimension: a layout hint of 1500 x 600 gives 1500
    // x 768.
    return QWidget::sizeHint().expandedTo(QSize(1366, 768));
}

} // namespace documents::ui
