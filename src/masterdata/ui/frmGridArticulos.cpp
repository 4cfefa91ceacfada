/*
 * Shows the article catalogue in a searchable grid and opens the editor that adds, modifies or
 * deletes an article. Full and filtered reads both go through muestra, which keeps the records in
 * m_filas and writes the same rows, in the same order, to the grid, so the current row leads back
 * to its record. abreEditor hands a copy of that record to the editor together with m_marca, the
 * restore mark taken before the read. When the editor reports a stored article, the list is read
 * again and that article chosen. g_ventana remembers the open window so that Muestra can reuse it.
 */
#include "masterdata/ui/frmGridArticulos.h"

#include "masterdata/ArticuloDb.h"
#include "masterdata/ui/GridCatalogo.h"
#include "masterdata/ui/frmArticulos.h"
#include "masterdata/ui/frmClientes.h"
#include "platform/Twips.h"
#include "shell/Contexto.h"
#include "shell/ErrorGeneral.h"
#include "shell/FiltrosTecla.h"
#include "shell/Restauracion.h"
#include "shell/ui/FormHelpers.h"
#include "shell/ui/MuestraAlFrente.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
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

// The order is a contract with muestra, which fills the cells by position: PRECIO is the fourth
// entry here, so precioLista(a.precio) must stay the fourth value there. A column added, removed
// or moved here needs the same change in that list.
const ColumnaGrid kColumnas[] = {
    {"CLAVE", 700},       {"ARTICULO", 1500},      {"DESCRIPCION", 3800}, {"PRECIO", 1100, true},
    {"UNIDAD", 0},        {"GRAVADO", 1100},       {"PGRAVADO", 1100},    {"DESCRIPDESCUENTO", 1100},
    {"PDESCUENTO", 1100}, {"CLAVEPRODSERV", 1100}, {"CLAVEUNIDAD", 1100}, {"ObjetoImp", 0},
};

// A QPointer turns null by itself when the window is destroyed, so a closed list is not mistaken
// for an open one.
QPointer<frmGridArticulos> g_ventana;

} // namespace

// `desde` counts just when a new window is made; a list that is already open stays where it is and
// is brought forward.
frmGridArticulos *frmGridArticulos::Muestra(shell::Contexto &ctx, QWidget *desde)
{
    if (g_ventana) {
        QWidget *ventana = g_ventana;
        // Inside the work area the list's parent is a QMdiSubWindow. That wrapper has to be
        // activated and raised, because raising the inner widget would not lift it above the other
        // sub-windows.
        if (auto *sub = qobject_cast<QMdiSubWindow *>(g_ventana->parentWidget())) {
            ventana = sub;
            if (sub->mdiArea())
                sub->mdiArea()->setActiveSubWindow(sub);
        }
        ventana->show();
        ventana->raise();
        ventana->activateWindow();
        return g_ventana;
    }
    g_ventana = new frmGridArticulos(ctx);
    // Closing must delete the window and not just hide it: a hidden list would keep g_ventana set.
    g_ventana->setAttribute(Qt::WA_DeleteOnClose);
    muestraJuntoA(g_ventana, desde);
    return g_ventana;
}

frmGridArticulos::frmGridArticulos(shell::Contexto &ctx, QWidget *parent) : QWidget(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("frmGridArticulos"));
    // The main window's command creates the list too; the line editor's "Agregar Nuevo" then finds it.
    if (!g_ventana)
        g_ventana = this;
    setWindowTitle(QStringLiteral("Catálogo de Artículos"));
    setWindowFlags(windowFlags() & ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));

    Label1 = new QLabel(QStringLiteral("Buscar por:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont negrita = Label1->font();
    negrita.setBold(true);
    Label1->setFont(negrita);
    cmbBuscar = new QComboBox(this);
    cmbBuscar->setObjectName(QStringLiteral("cmbBuscar"));
    cmbBuscar->addItems(itemsBusquedaArticulo());
    cmbBuscar->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setMinimumWidth(5070 / platform::kTwipsPerPixel);
    instalaFiltroTeclas(Text1, shell::Mayusculas);
    DataGrid1 = new QTableView(this);
    DataGrid1->setObjectName(QStringLiteral("DataGrid1"));
    m_modelo = modeloGrid(DataGrid1, kColumnas);
    DataGrid1->setMinimumSize(7545 / platform::kTwipsPerPixel, 5400 / platform::kTwipsPerPixel);
    cmdAgregar = new QPushButton(QStringLiteral("&Agregar"), this);
    cmdAgregar->setObjectName(QStringLiteral("cmdAgregar"));
    cmdModificar = new QPushButton(QStringLiteral("&Modificar"), this);
    cmdModificar->setObjectName(QStringLiteral("cmdModificar"));
    cmdEliminar = new QPushButton(QStringLiteral("&Eliminar"), this);
    cmdEliminar->setObjectName(QStringLiteral("cmdEliminar"));
    Command1 = new QPushButton(QStringLiteral("Salir"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    // The button stays hidden and out of the layouts; Esc reaches Command1_Click through the
    // action below.
    Command1->setVisible(false);
    auto *esc = new QAction(this);
    esc->setShortcut(Qt::Key_Escape);
    // Esc works while the focus is in the list or one of its children, and does not close it when
    // another window has the focus.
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

    connect(Text1, &QLineEdit::textChanged, this, &frmGridArticulos::Text1_Change);
    connect(cmdAgregar, &QPushButton::clicked, this, &frmGridArticulos::cmdAgregar_Click);
    connect(cmdModificar, &QPushButton::clicked, this, &frmGridArticulos::cmdModificar_Click);
    connect(cmdEliminar, &QPushButton::clicked, this, &frmGridArticulos::cmdEliminar_Click);
    connect(Command1, &QPushButton::clicked, this, &frmGridArticulos::Command1_Click);
    connect(esc, &QAction::triggered, this, &frmGridArticulos::Command1_Click);

    move(0, 0);
    // The read comes last because it writes to the grid, its model and cmbBuscar, which must exist
    // by then.
    recarga();
}

void frmGridArticulos::recarga()
{
    // Taken before the rows: if a restore lands between the two reads, the rows carry the older
    // mark. The reverse order could give old rows a new mark.
    m_marca = shell::MarcaLectura(m_ctx.db());
    auto articulos = leeArticulos(m_ctx.db());
    if (!articulos) {
        shell::MuestraErrorGeneral(m_ctx.sink, articulos.error().code, articulos.error(),
                                   m_ctx.ErrorInsercion);
        return;
    }
    muestra(*articulos);
    InicializarGridArticulos();
}

void frmGridArticulos::muestra(const QList<Articulo> &articulos)
{
    // Grid row i must show m_filas[i]; the selection after a save relies on it. The cells hold
    // display text, while the editor gets its record from here, so the formatting of a price does
    // not feed back into the article.
    m_filas = articulos;
    QList<QStringList> filas;
    for (const auto &a : articulos)
        filas << QStringList{QString::number(a.id),  a.articulo,         a.descripcion,
                             precioLista(a.precio),  a.unidad,           QString::number(a.gravado),
                             a.pgravado.toGeneral(), a.descripDescuento, a.pdescuento.toGeneral(),
                             a.claveProdServ,        a.claveUnidad,      a.objetoImp};
    llenaGrid(DataGrid1, m_modelo, kColumnas, filas);
}

void frmGridArticulos::AjustarColumnasArticulos()
{
    ajustaColumnas(DataGrid1, kColumnas);
}

// Kept apart from the column adjustment because a search also adjusts the columns but must leave
// cmbBuscar alone; a reset there would switch the search field while the operator is typing.
void frmGridArticulos::InicializarGridArticulos()
{
    AjustarColumnasArticulos();
    cmbBuscar->setCurrentIndex(0);
}

std::optional<Articulo> frmGridArticulos::articuloActual() const
{
    return registroActual(DataGrid1, m_filas);
}

// Queries on each change of the text, by the field cmbBuscar names at that moment. A name that
// busquedaArticulo does not map leaves the rows as they are, and so does a failed query, after its
// error is shown.
void frmGridArticulos::Text1_Change()
{
    const auto campo = busquedaArticulo(cmbBuscar->currentText());
    if (!campo)
        return;
    m_marca = shell::MarcaLectura(m_ctx.db());
    auto articulos = buscaArticulos(m_ctx.db(), *campo, Text1->text());
    if (!articulos) {
        shell::MuestraErrorGeneral(m_ctx.sink, articulos.error().code, articulos.error(),
                                   m_ctx.ErrorInsercion);
        return;
    }
    muestra(*articulos);
    AjustarColumnasArticulos();
}

void frmGridArticulos::cmdAgregar_Click()
{
    if (!shell::Permitido(m_ctx.PermisosUsuario, shell::Permiso::p_agregar_articulos)) {
        m_ctx.sink.info(QStringLiteral("TELORIN"), shell::MensajeSinPermiso(m_ctx.UsuarioActual));
        return;
    }
    abreEditor(1);
}

void frmGridArticulos::cmdModificar_Click()
{
    abreEditor(2);
}

void frmGridArticulos::cmdEliminar_Click()
{
    abreEditor(3);
}

// Takes 1 (add), 2 (modify) or 3 (delete). The row is checked before the open editor, so a modify
// without a current row does nothing even while an editor is open; an add needs no row.
void frmGridArticulos::abreEditor(int accion)
{
    std::optional<Articulo> actual;
    if (accion != 1) {
        actual = articuloActual();
        if (!actual)
            return;
    }
    // There is one editor: while it is open, a new request brings it forward and changes nothing
    // of what the operator has entered in it.
    if (m_editor && m_editor->isVisible()) {
        m_editor->raise();
        m_editor->activateWindow();
        return;
    }
    // An add passes 0 as the id; a modify of article 57 passes 57.
    auto *editor = new frmArticulos(m_ctx, accion, actual ? actual->id : 0);
    editor->setAttribute(Qt::WA_DeleteOnClose);
    if (actual) {
        // A copy, so the replaced keys go to the editor and m_filas keeps what was read.
        Articulo a = *actual;
        // The SAT keys reach the editor as catalog codes, also when stored as descriptions.
        for (auto [campo, catalogo] : {std::pair{&Articulo::claveProdServ, CatalogoClaves::ClaveProdServ},
                                       std::pair{&Articulo::claveUnidad, CatalogoClaves::ClaveUnidad}}) {
            // The member pointers let one lookup and one error path serve both keys: the first
            // pass rewrites a.claveProdServ, the second a.claveUnidad.
            auto clave = TraeClaveCatalogo(m_ctx.db(), a.*campo, catalogo);
            if (!clave) {
                shell::MuestraErrorGeneral(m_ctx.sink, clave.error().code, clave.error(),
                                           m_ctx.ErrorInsercion);
                // The editor has not been shown, so no close will delete it through
                // WA_DeleteOnClose and it is released here. m_editor does not point to it yet.
                editor->deleteLater();
                return;
            }
            a.*campo = *clave;
        }
        editor->EscribeArticulo(a, m_marca);
        editor->DespliegaCampos();
    }
    // The list shows what the editor stored at once, the stored article chosen.
    connect(editor, &frmArticulos::articuloGuardado, this, [this](qint64 id) {
        // The reload comes first since it replaces m_filas and the rows. With ids 4, 9 and 12 and
        // a stored id of 9, the loop matches at i = 1 and chooses row 1; an id that is no longer
        // listed matches nothing.
        recarga();
        for (int i = 0; i < m_filas.size(); ++i)
            if (m_filas.at(i).id == id)
                DataGrid1->setCurrentIndex(m_modelo->index(i, 0));
    });
    // This pointer clears when the editor is deleted on closing, so the next request creates a new
    // one.
    m_editor = editor;
    shell::ui::muestraAlFrente(editor, this);
}

void frmGridArticulos::Command1_Click()
{
    shell::ui::cierraForma(this);
}

bool frmGridArticulos::event(QEvent *e)
{
    // Coming back to the window (after the editor, for one) shows every article again.
    recargaAlActivar(this, e, &frmGridArticulos::recarga);
    // The event still gets its normal QWidget handling; the reload is added to it and does not
    // replace it.
    return QWidget::event(e);
}

} // namespace masterdata::ui
