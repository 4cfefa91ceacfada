/*
 * Shows the customer catalogue in a searchable grid that has two uses, fixed by Accion at
 * construction. As a catalogue it opens the modal customer editor and reads the grid again when
 * the editor reports a save. In selection mode, opened by BuscaCliente, the three buttons are
 * hidden and a double click copies the current customer into the form that asked, then closes the
 * list. Full reads and searches both take the restore mark first and then pass through muestra,
 * which keeps m_filas and the grid rows in step.
 */
#include "masterdata/ui/frmGridClientes.h"

#include "masterdata/ClienteDb.h"
#include "masterdata/ui/GridCatalogo.h"
#include "masterdata/ui/frmClientes.h"
#include "platform/Twips.h"
#include "shell/Contexto.h"
#include "shell/ErrorGeneral.h"
#include "shell/FiltrosTecla.h"
#include "shell/Restauracion.h"
#include "shell/ui/FormHelpers.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace masterdata::ui {

namespace {

// valores fills these by position, so both lists must keep the same 17 entries in the same order;
// ESTADO, for one, comes before DELEGACION in both. The entries with width 0 get their values too.
const ColumnaGrid kColumnasClientes[] = {
    {"CLIENTE", 700},
    {"RFC", 1500},
    {"CONTRIBUYENTE", 2500},
    {"DIRECCION", 3800},
    {"COLONIA", 0},
    {"CIUDAD", 0},
    {"ESTADO", 0},
    {"DELEGACION", 0},
    {"CP", 0},
    {"PAIS", 0},
    {"PLAZO", 0},
    {"CORREO", 0},
    {"METODOPAGO", 0},
    {"NUMCTAPAG", 0},
    {"RETIVA", 0},
    {"RETISR", 0},
    {"REGIMENFISCALRECEPTOR", 0},
};

// The term is optional: a customer without one gives an empty cell, while a term of 0 gives "0",
// so the two cases stay distinct.
QStringList valores(const Cliente &c)
{
    return {QString::number(c.id),
            c.rfc,
            c.contribuyente,
            c.direccion,
            c.colonia,
            c.ciudad,
            c.estado,
            c.delegacion,
            c.cp,
            c.pais,
            c.plazo ? QString::number(*c.plazo) : QString(),
            c.correo,
            c.metodoPago,
            c.numCtaPag,
            QString::number(c.retIva),
            QString::number(c.retIsr),
            c.regimen};
}

} // namespace

// Matches by object name: each pair from camposSeleccionCliente names a control to look for at any
// depth under `captura`, and the value to put in it. A form may lack some of the controls, because
// a null result fails both casts and is skipped. `captura` itself must not be null.
void escribeClienteEnCaptura(QWidget *captura, const Cliente &c)
{
    for (const auto &[nombre, valor] : camposSeleccionCliente(c)) {
        QWidget *campo = captura->findChild<QWidget *>(nombre);
        if (auto *combo = qobject_cast<QComboBox *>(campo)) {
            // An editable combo takes the text even if it is not among its entries. A fixed one
            // can only show an entry it has: for a value it lacks, findText gives -1 and the combo
            // is left with nothing chosen.
            if (combo->isEditable())
                combo->setEditText(valor);
            else
                combo->setCurrentIndex(combo->findText(valor));
        } else if (auto *edit = qobject_cast<QLineEdit *>(campo)) {
            edit->setText(valor);
        }
    }
}

frmGridClientes::frmGridClientes(shell::Contexto &ctx, int accion, QWidget *captura, QWidget *parent)
    : QWidget(parent), Accion(accion), m_ctx(ctx), m_captura(captura)
{
    setObjectName(QStringLiteral("frmGridClientes"));
    setWindowTitle(QStringLiteral("Catálogo de Clientes"));
    setWindowFlags(windowFlags() & ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));

    Label1 = new QLabel(QStringLiteral("Buscar por:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont negrita = Label1->font();
    negrita.setBold(true);
    Label1->setFont(negrita);
    cmbBuscar = new QComboBox(this);
    cmbBuscar->setObjectName(QStringLiteral("cmbBuscar"));
    cmbBuscar->addItems(itemsBusquedaCliente());
    cmbBuscar->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setMinimumWidth(6465 / platform::kTwipsPerPixel);
    instalaFiltroTeclas(Text1, shell::Mayusculas);
    DataGrid1 = new QTableView(this);
    DataGrid1->setObjectName(QStringLiteral("DataGrid1"));
    m_modelo = modeloGrid(DataGrid1, kColumnasClientes);
    DataGrid1->setMinimumSize(9120 / platform::kTwipsPerPixel, 5400 / platform::kTwipsPerPixel);
    // Mouse events of a table view arrive at its viewport, so a filter on DataGrid1 itself would
    // not see the double click.
    DataGrid1->viewport()->installEventFilter(this);
    cmdAgregar = new QPushButton(QStringLiteral("&Agregar"), this);
    cmdAgregar->setObjectName(QStringLiteral("cmdAgregar"));
    cmdModificar = new QPushButton(QStringLiteral("&Modificar"), this);
    cmdModificar->setObjectName(QStringLiteral("cmdModificar"));
    cmdEliminar = new QPushButton(QStringLiteral("&Eliminar"), this);
    cmdEliminar->setObjectName(QStringLiteral("cmdEliminar"));
    // The window's cancel button: it is never seen, Esc presses it.
    Command1 = new QPushButton(QStringLiteral("Salir"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setVisible(false);
    auto *esc = new QAction(this);
    esc->setShortcut(Qt::Key_Escape);
    // Limits Esc to the moments when the focus is in this list or its children, so other windows
    // keep their own use of the key.
    esc->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(esc);

    auto *busqueda = new QHBoxLayout;
    busqueda->addWidget(Label1);
    busqueda->addWidget(cmbBuscar);
    busqueda->addWidget(Text1, 1);
    auto *botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(cmdAgregar);
    botones->addWidget(cmdModificar);
    botones->addWidget(cmdEliminar);
    auto *principal = new QVBoxLayout(this);
    principal->addLayout(busqueda);
    principal->addWidget(DataGrid1, 1);
    principal->addLayout(botones);

    connect(Text1, &QLineEdit::textChanged, this, &frmGridClientes::Text1_Change);
    connect(cmdAgregar, &QPushButton::clicked, this, &frmGridClientes::cmdAgregar_Click);
    connect(cmdModificar, &QPushButton::clicked, this, &frmGridClientes::cmdModificar_Click);
    connect(cmdEliminar, &QPushButton::clicked, this, &frmGridClientes::cmdEliminar_Click);
    connect(Command1, &QPushButton::clicked, this, &frmGridClientes::Command1_Click);
    connect(esc, &QAction::triggered, this, &frmGridClientes::Command1_Click);

    // A list opened to choose a customer offers no editing; the double click and Esc are what
    // remain.
    if (Accion == kSeleccion) {
        cmdAgregar->setVisible(false);
        cmdModificar->setVisible(false);
        cmdEliminar->setVisible(false);
    }
    ActualizaGridClientes();
}

// Creates a new list on each call and returns at once; the choice comes later, through the fields
// of `captura` and the signal clienteElegido. The list deletes itself on closing, so the returned
// pointer is valid just until then.
frmGridClientes *frmGridClientes::BuscaCliente(shell::Contexto &ctx, QWidget *captura)
{
    auto *lista = new frmGridClientes(ctx, kSeleccion, captura);
    lista->setAttribute(Qt::WA_DeleteOnClose);
    muestraJuntoA(lista, captura);
    // Once the list is gone the work area would activate whichever window comes next in its
    // order; the form it served comes back in front instead.
    if (captura)
        connect(
            lista, &QObject::destroyed, captura,
            [captura] {
                // The search starts at `captura` itself and climbs its parents to the sub-window
                // that holds it. If there is none in a work area, the form's top-level window is
                // raised instead.
                for (QWidget *w = captura; w; w = w->parentWidget())
                    if (auto *sub = qobject_cast<QMdiSubWindow *>(w); sub && sub->mdiArea()) {
                        sub->mdiArea()->setActiveSubWindow(sub);
                        return;
                    }
                captura->window()->raise();
                captura->window()->activateWindow();
            },
            Qt::QueuedConnection);
    return lista;
}

// Serves the first load, the return to the window and the editor's clienteGuardado. It shows the
// customers unfiltered and sets cmbBuscar back to its first entry; if the read fails, the grid
// keeps its previous rows.
void frmGridClientes::ActualizaGridClientes()
{
    // Read before the customers, so that a restore between the two steps leaves the rows with the
    // older mark, not with one newer than they are.
    m_marca = shell::MarcaLectura(m_ctx.db());
    auto clientes = leeClientes(m_ctx.db());
    if (!clientes) {
        shell::MuestraErrorGeneral(m_ctx.sink, clientes.error().code, clientes.error(), m_ctx.ErrorInsercion);
        return;
    }
    muestra(*clientes);
    InicializarGridClientes();
}

void frmGridClientes::muestra(const QList<Cliente> &clientes)
{
    // The records are kept whole beside the grid text, in the same order, because clienteActual
    // answers from them and not from the cells.
    m_filas = clientes;
    QList<QStringList> filas;
    for (const auto &c : clientes)
        filas << valores(c);
    llenaGrid(DataGrid1, m_modelo, kColumnasClientes, filas);
}

void frmGridClientes::AjustarColumnasClientes()
{
    ajustaColumnas(DataGrid1, kColumnasClientes);
}

// For full reloads; a search calls just AjustarColumnasClientes, as going back to the first entry
// would change the field being searched.
void frmGridClientes::InicializarGridClientes()
{
    AjustarColumnasClientes();
    cmbBuscar->setCurrentIndex(0);
}

std::optional<Cliente> frmGridClientes::clienteActual() const
{
    return registroActual(DataGrid1, m_filas);
}

// Searches again on each change of the text. Choosing another entry in cmbBuscar runs no query by
// itself; the new field applies from the next change of the text.
void frmGridClientes::Text1_Change()
{
    const auto campo = busquedaCliente(cmbBuscar->currentText());
    if (!campo)
        return;
    m_marca = shell::MarcaLectura(m_ctx.db());
    auto clientes = buscaClientes(m_ctx.db(), *campo, Text1->text());
    if (!clientes) {
        shell::MuestraErrorGeneral(m_ctx.sink, clientes.error().code, clientes.error(), m_ctx.ErrorInsercion);
        return;
    }
    muestra(*clientes);
    AjustarColumnasClientes();
}

// The right to add is checked before the editor exists, so an operator without it sees the message
// and nothing opens.
void frmGridClientes::cmdAgregar_Click()
{
    if (!shell::Permitido(m_ctx.PermisosUsuario, shell::Permiso::p_agregar_clientes)) {
        m_ctx.sink.info(QStringLiteral("TELORIN"), shell::MensajeSinPermiso(m_ctx.UsuarioActual));
        return;
    }
    abreEditor(1);
}

void frmGridClientes::cmdModificar_Click()
{
    abreEditor(2);
}

void frmGridClientes::cmdEliminar_Click()
{
    abreEditor(3);
}

// Takes 1 (add), 2 (modify) or 3 (delete); the last two do nothing without a current row. The
// modal editor blocks input to this list while it is open, so a second request cannot come from
// its buttons.
void frmGridClientes::abreEditor(int accion)
{
    std::optional<Cliente> actual;
    if (accion != 1) {
        actual = clienteActual();
        if (!actual)
            return;
    }
    auto *editor = new frmClientes(m_ctx, accion, this);
    editor->setAttribute(Qt::WA_DeleteOnClose);
    editor->setWindowModality(Qt::ApplicationModal);
    // The record and the mark of its read travel together, since the editor's save depends on that
    // mark. An add has no record and skips this.
    if (actual)
        editor->EscribeCliente(*actual, m_marca);
    connect(editor, &frmClientes::clienteGuardado, this, &frmGridClientes::ActualizaGridClientes);
    m_editor = editor;
    // show() does not wait for the operator: the method returns here and the outcome arrives
    // through clienteGuardado, connected above.
    editor->show();
}

// Chooses a customer in selection mode and does nothing in the catalogue. The fields are filled
// before clienteElegido is emitted, so its receivers find the form already written. The list
// closes afterwards even if no row was current.
void frmGridClientes::DataGrid1_DblClick()
{
    if (Accion != kSeleccion)
        return;
    if (const auto c = clienteActual(); c && m_captura) {
        escribeClienteEnCaptura(m_captura, *c);
        emit clienteElegido(*c);
    }
    shell::ui::cierraForma(this);
}

void frmGridClientes::Command1_Click()
{
    shell::ui::cierraForma(this);
}

bool frmGridClientes::event(QEvent *e)
{
    // Coming back to the window shows every customer again.
    recargaAlActivar(this, e, &frmGridClientes::ActualizaGridClientes);
    return QWidget::event(e);
}

// The double click is consumed here in both modes, so the table view does not process it as well;
// other events pass on untouched.
bool frmGridClientes::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == DataGrid1->viewport() && e->type() == QEvent::MouseButtonDblClick) {
        DataGrid1_DblClick();
        return true;
    }
    return QWidget::eventFilter(watched, e);
}

} // namespace masterdata::ui
