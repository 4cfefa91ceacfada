/*
 * Lists the document series and leads to the editor that adds, modifies or deletes them. The
 * search box or the kind combo supplies the criterion, buscaSeries returns the rows and muestra()
 * puts them in the table, from which serieActual() takes the series to act on. Each change first
 * reloads the user's permissions. The table has two layouts, four columns after a search and a
 * single one after Command3_Click, and the code that reads the selected series depends on which is
 * in place.
 */
#include "setup/ui/frmfoliacion.h"

#include "platform/ui/Columns.h"
#include "platform/ui/KeyFilter.h"
#include "setup/ui/frmFiel.h"
#include "shell/ErrorGeneral.h"
#include "shell/FiltrosTecla.h"
#include "shell/ui/FormHelpers.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QShortcut>
#include <QTableWidget>
#include <QVBoxLayout>

namespace setup::ui {

using platform::Answer;
using platform::Buttons;
using platform::Icon;

namespace {

// Database column names in the order of the table's headings. SERIE must stay at index 2, because
// serieActual() reads that column in the four-column layout.
const QStringList kColumnas = {QStringLiteral("SUCURSAL"), QStringLiteral("TIPO_DOCUMENTO"),
                               QStringLiteral("SERIE"), QStringLiteral("RUTA")};

} // namespace

frmfoliacion::frmfoliacion(shell::Contexto &ctx, std::function<void(QWidget *)> muestraVentana,
                           QWidget *parent)
    : ListaEdicion(ctx, std::move(muestraVentana), parent)
{
    setObjectName(QStringLiteral("frmfoliacion"));
    setWindowTitle(QStringLiteral("Registro de Folios de Hacienda"));

    cmbBusqueda = new QComboBox(this);
    cmbBusqueda->setObjectName(QStringLiteral("cmbBusqueda"));
    cmbBusqueda->addItems({QStringLiteral("Serie"), QStringLiteral("TipoDocumento")});
    txtBusqueda = new QLineEdit(this);
    txtBusqueda->setObjectName(QStringLiteral("txtBusqueda"));
    platform::ui::installKeyFilter(txtBusqueda, {shell::Mayusculas});
    cmbTipoDocumento = new QComboBox(this);
    cmbTipoDocumento->setObjectName(QStringLiteral("cmbTipoDocumento"));
    cmbTipoDocumento->setEditable(true);
    cmbTipoDocumento->addItems({kArrendamientos, kPagos});
    cmbTipoDocumento->hide();
    cmdBuscar = new QPushButton(QStringLiteral("Buscar"), this);
    cmdBuscar->setObjectName(QStringLiteral("cmdBuscar"));

    FIELES = new QTableWidget(0, 4, this);
    FIELES->setObjectName(QStringLiteral("FIELES"));
    FIELES->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FIELES->setSelectionBehavior(QAbstractItemView::SelectRows);
    FIELES->setSelectionMode(QAbstractItemView::SingleSelection);
    FIELES->verticalHeader()->hide();
    encabezados();

    cmdAgregar = new QPushButton(QStringLiteral("&Agregar"), this);
    cmdAgregar->setObjectName(QStringLiteral("cmdAgregar"));
    cmdModificar = new QPushButton(QStringLiteral("&Modificar"), this);
    cmdModificar->setObjectName(QStringLiteral("cmdModificar"));
    cmdEliminar = new QPushButton(QStringLiteral("&Eliminar"), this);
    cmdEliminar->setObjectName(QStringLiteral("cmdEliminar"));
    cmdSalir = new QPushButton(QStringLiteral("&Salir"), this);
    cmdSalir->setObjectName(QStringLiteral("cmdSalir"));
    // Below the visible part of the window: reached through their access keys only.
    Command3 = new QPushButton(QStringLiteral("&Desactivar"), this);
    Command3->setObjectName(QStringLiteral("Command3"));
    Command3->hide();
    Command4 = new QPushButton(QStringLiteral("&Borrar"), this);
    Command4->setObjectName(QStringLiteral("Command4"));
    Command4->hide();
    // A hidden button does not answer to the access key in its text, so separate shortcuts call
    // the same slots.
    connect(new QShortcut(QKeySequence(Qt::ALT | Qt::Key_D), this), &QShortcut::activated, this,
            &frmfoliacion::Command3_Click);
    connect(new QShortcut(QKeySequence(Qt::ALT | Qt::Key_B), this), &QShortcut::activated, this,
            &frmfoliacion::Command4_Click);

    auto *busqueda = new QHBoxLayout;
    busqueda->addWidget(new QLabel(QStringLiteral("Búsqueda por:"), this));
    busqueda->addWidget(cmbBusqueda);
    busqueda->addWidget(txtBusqueda, 1);
    busqueda->addWidget(cmbTipoDocumento, 1);
    busqueda->addWidget(cmdBuscar);
    auto *botones = new QHBoxLayout;
    for (auto *b : {cmdAgregar, cmdModificar, cmdEliminar, cmdSalir})
        botones->addWidget(b);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(busqueda);
    layout->addWidget(new QLabel(QStringLiteral("R E G I S T R O   D E   F O L I O S"), this));
    layout->addWidget(FIELES, 1);
    layout->addLayout(botones);

    // activated fires for a choice by the user, not for setCurrentIndex() in code, which is why
    // Form_Load calls cmbBusqueda_Click itself.
    connect(cmbBusqueda, &QComboBox::activated, this, &frmfoliacion::cmbBusqueda_Click);
    connect(cmdBuscar, &QPushButton::clicked, this, &frmfoliacion::cmdBuscar_Click);
    connect(cmdAgregar, &QPushButton::clicked, this, &frmfoliacion::cmdAgregar_Click);
    connect(cmdModificar, &QPushButton::clicked, this, &frmfoliacion::cmdModificar_Click);
    connect(cmdEliminar, &QPushButton::clicked, this, &frmfoliacion::cmdEliminar_Click);
    connect(cmdSalir, &QPushButton::clicked, this, &frmfoliacion::cmdSalir_Click);
    connect(Command3, &QPushButton::clicked, this, &frmfoliacion::Command3_Click);
    connect(Command4, &QPushButton::clicked, this, &frmfoliacion::Command4_Click);
}

void frmfoliacion::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape) {
        cmdSalir_Click();
        return;
    }
    QWidget::keyPressEvent(e);
}

void frmfoliacion::Form_Load()
{
    m_cargado = true;
    cmbBusqueda->setCurrentIndex(0);
    cmbBusqueda_Click();
    cmdBuscar_Click();
}

// Refreshes the permissions and repeats the current search, so series changed elsewhere show up.
// The selection goes back to the first row, as after any search that finds rows.
void frmfoliacion::Form_Activate()
{
    (void)shell::CargaPermisos(m_ctx.db(), m_ctx.UsuarioActual, m_ctx.PermisosUsuario);
    cmdBuscar_Click();
}

// Swaps the two search inputs, which share one place in the layout. Each switch starts clean: the
// text box is emptied, or the combo goes back to its first kind.
void frmfoliacion::cmbBusqueda_Click()
{
    if (cmbBusqueda->currentText() == QLatin1String("Serie")) {
        txtBusqueda->clear();
        txtBusqueda->setEnabled(true);
        txtBusqueda->show();
        shell::ui::pintaFondo(txtBusqueda, Qt::white);
        cmbTipoDocumento->hide();
        cmbTipoDocumento->setEnabled(false);
    } else {
        cmbTipoDocumento->setEditText(QString());
        cmbTipoDocumento->setEnabled(true);
        cmbTipoDocumento->show();
        cmbTipoDocumento->setCurrentIndex(0);
        txtBusqueda->hide();
    }
}

// Shows a query result, one table column for each name in columnas. The caller must have set the
// column count beforehand, since this method changes only the rows. A failed query is reported and
// leaves the old rows in place.
void frmfoliacion::muestra(const platform::Result<platform::db::Rows> &filas, const QStringList &columnas)
{
    if (!filas) {
        shell::MuestraErrorGeneral(m_ctx.sink, QStringLiteral("Series"), filas.error(), m_ctx.ErrorInsercion);
        return;
    }
    // Going through zero rows removes the old items and the old selection before the new rows are
    // made.
    FIELES->setRowCount(0);
    FIELES->setRowCount(int(filas->size()));
    for (int i = 0; i < filas->size(); ++i) {
        for (int c = 0; c < columnas.size(); ++c)
            FIELES->setItem(i, c, new QTableWidgetItem(filas->at(i).text(columnas.at(c))));
    }
    if (!filas->isEmpty())
        FIELES->setCurrentCell(0, 0);
}

void frmfoliacion::encabezados()
{
    FIELES->setColumnCount(4);
    FIELES->setHorizontalHeaderLabels({QStringLiteral("Sucursal"), QStringLiteral("Tipo Documento"),
                                       QStringLiteral("Serie"),
                                       QStringLiteral("Ubicacion de los documentos")});
    const int anchos[] = {68, 95, 74, 330};
    for (int i = 0; i < 4; ++i)
        platform::ui::setColumnWidth(FIELES, i, anchos[i]);
}

void frmfoliacion::cmdBuscar_Click()
{
    // Restores the four columns, which Command3_Click may have cut down to one; otherwise the
    // kind, series and folder would have no column to go in.
    encabezados();
    if (cmbBusqueda->currentText() == QLatin1String("Serie"))
        muestra(buscaSeries(m_ctx.db(), CriterioSeries::Serie, txtBusqueda->text()), kColumnas);
    else
        muestra(buscaSeries(m_ctx.db(), CriterioSeries::TipoDocumento, cmbTipoDocumento->currentText()),
                kColumnas);
}

// Gives the series name in the selected row. With no selection currentRow() is -1, which qMax
// turns into row 0. The name sits in column 0 of the one-column layout and in column 2 of the full
// one. On an empty table there is no item and the result is an empty text.
QString frmfoliacion::serieActual() const
{
    const int fila = qMax(0, FIELES->currentRow());
    const int columna = FIELES->columnCount() == 1 ? 0 : 2;
    const auto *item = FIELES->item(fila, columna);
    return item ? item->text() : QString();
}

// Asks for a permission just before it is used and tells the user when it is missing, so callers
// only have to stop on false.
bool frmfoliacion::permitido(shell::Permiso flag)
{
    // The flags as the database holds them now, not as when the list was last in front.
    (void)shell::CargaPermisos(m_ctx.db(), m_ctx.UsuarioActual, m_ctx.PermisosUsuario);
    if (shell::Permitido(m_ctx.PermisosUsuario, flag))
        return true;
    m_ctx.sink.info(QStringLiteral("TELORIN"), shell::MensajeSinPermiso(m_ctx.UsuarioActual));
    return false;
}

void frmfoliacion::abreEditor(int accion, const QString &serie)
{
    // The base class receives the steps that fit the editor to this list: the certificate folder,
    // the way to open further windows and, last, preparaEditor if set, which can thus override the
    // first two.
    ListaEdicion::abreEditor(accion, serie, [this](frmFiel *editor) {
        editor->setCarpetaCsd(m_carpetaCsd);
        editor->muestraVentana = m_muestraVentana;
        if (preparaEditor)
            preparaEditor(editor);
    });
}

void frmfoliacion::cmdAgregar_Click()
{
    if (permitido(shell::Permiso::p_agregar_series))
        abreEditor(1, QString());
}

void frmfoliacion::cmdModificar_Click()
{
    if (!permitido(shell::Permiso::p_modificar_series))
        return;
    // With no rows there is no series to modify, and an empty name would reach the editor.
    if (FIELES->rowCount() == 0)
        return;
    abreEditor(2, serieActual());
}

// Deletes the selected series straight from the list after a yes/no question. Command4_Click is
// the other way: it opens the editor in delete mode, where the deletion happens on saving.
void frmfoliacion::cmdEliminar_Click()
{
    if (FIELES->rowCount() == 0)
        return;
    // Deleting needs its own flag: the list is also reached from the capture forms.
    if (!permitido(shell::Permiso::p_eliminar_series))
        return;
    // Read before the question is shown, so the name the user confirms is the very one passed to
    // eliminaSerie.
    const QString serie = serieActual();
    const auto respuesta =
        m_ctx.sink.show({QStringLiteral("Confirmación"),
                         QStringLiteral("¿Desea Eliminar la Serie ") + serie + QStringLiteral("? "),
                         Icon::None, Buttons::YesNo});
    if (respuesta != Answer::Yes)
        return;
    const SesionUsuario sesion{m_ctx.UsuarioActual, m_ctx.NombreEquipo, m_ctx.PermisosUsuario};
    const auto hecho = eliminaSerie(m_ctx.db(), m_ctx.sink, sesion, serie);
    if (!hecho) {
        shell::MuestraErrorGeneral(m_ctx.sink, QStringLiteral("cmdEliminar"), hecho.error(),
                                   m_ctx.ErrorInsercion);
        return;
    }
    // Not deleted, though without an error: the list stays as it is and no success message
    // follows.
    if (!*hecho)
        return;
    m_ctx.sink.show(
        {QStringLiteral("TELORINA"), QStringLiteral("La Serie ha sido eliminada."), Icon::None, Buttons::Ok});
    // The search runs again so that the deleted series leaves the table.
    cmdBuscar_Click();
}

void frmfoliacion::cmdSalir_Click()
{
    shell::ui::cierraForma(this);
}

void frmfoliacion::Command3_Click()
{
    // The column count is cut before muestra() runs, and it is also how serieActual() knows to
    // read column 0. The next search brings the four columns back.
    FIELES->setColumnCount(1);
    FIELES->setHorizontalHeaderLabels({QStringLiteral("SERIE")});
    muestra(nombresSeries(m_ctx.db()), {QStringLiteral("SERIE")});
}

void frmfoliacion::Command4_Click()
{
    if (FIELES->rowCount() == 0)
        return;
    // Mode 3 opens the editor on the selected series for deletion, under the same permission that
    // cmdEliminar_Click asks for.
    if (permitido(shell::Permiso::p_eliminar_series))
        abreEditor(3, serieActual());
}

} // namespace setup::ui
