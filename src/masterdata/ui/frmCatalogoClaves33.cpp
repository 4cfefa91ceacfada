/*
 * Finds a catalog key in a list held in memory and writes the chosen one into a text box of the
 * opening form. Showing the dialog reads the catalog from the database into the grid's model and
 * into a BuscadorClaves; a keystroke restarts a timer, and its timeout filters through that
 * searcher and refills the model. CATALOGO has to be set before the dialog is shown, because the
 * load starts in showEvent, and it also decides which box receives the key. Closing drops the
 * loaded name and the searcher, so a later showing reads the database again.
 */
#include "masterdata/ui/frmCatalogoClaves33.h"

#include "platform/Twips.h"
#include "shell/Contexto.h"
#include "shell/ui/FormHelpers.h"

#include <QAbstractTableModel>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace masterdata::ui {

// The grid's rows: the last query's result, read-only.
class ModeloClaves : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Rows and headers change inside one model reset, so the view does not paint new rows under
    // old headers. The reset also drops the view's current index, which is why muestra selects a
    // row afterwards.
    void pon(QList<FilaClave> filas, QStringList encabezados)
    {
        beginResetModel();
        m_filas = std::move(filas);
        m_encabezados = std::move(encabezados);
        endResetModel();
    }
    const QList<FilaClave> &filas() const { return m_filas; }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_filas.size());
    }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : 2; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        // The tooltip gets the same text as the cell, so a description wider than its column can
        // still be read whole.
        if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
            return {};
        const FilaClave &f = m_filas[index.row()];
        return index.column() == 0 ? f.clave : f.descripcion;
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return m_encabezados.value(section);
        return QAbstractTableModel::headerData(section, orientation, role);
    }

private:
    QList<FilaClave> m_filas;
    QStringList m_encabezados;
};

namespace {

// Both the box's entry and the text busca compares with; any other text in the box means a search
// by key.
const QString kPorDescripcion = QStringLiteral("Buscar por Descripción");

} // namespace

frmCatalogoClaves33::frmCatalogoClaves33(shell::Contexto &ctx, QWidget *parent)
    : QWidget(parent), m_ctx(ctx), m_modelo(new ModeloClaves(this))
{
    setObjectName(QStringLiteral("frmCatalogoClaves33"));
    setWindowTitle(QStringLiteral("Catálogo de Claves"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    cmbBuscarPor = new QComboBox(this);
    cmbBuscarPor->setObjectName(QStringLiteral("cmbBuscarPor"));
    cmbBuscarPor->setEditable(true);
    cmbBuscarPor->setInsertPolicy(QComboBox::NoInsert);
    cmbBuscarPor->addItems({QStringLiteral("Buscar por Clave"), kPorDescripcion});
    cmbBuscarPor->setCurrentIndex(1);
    cmbBuscarPor->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    DataGrid1 = new QTableView(this);
    DataGrid1->setObjectName(QStringLiteral("DataGrid1"));
    DataGrid1->setModel(m_modelo);
    DataGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DataGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DataGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DataGrid1->verticalHeader()->setDefaultSectionSize(18);
    DataGrid1->setMinimumSize(6945 / platform::kTwipsPerPixel, 5505 / platform::kTwipsPerPixel);
    cmdAceptar =
        new QPushButton(style()->standardIcon(QStyle::SP_DialogApplyButton), QStringLiteral("Aceptar"), this);
    cmdAceptar->setObjectName(QStringLiteral("cmdAceptar"));
    cmdCerrar =
        new QPushButton(style()->standardIcon(QStyle::SP_DialogCloseButton), QStringLiteral("Cerrar"), this);
    cmdCerrar->setObjectName(QStringLiteral("cmdCerrar"));

    // Laid out, not placed: captions and headers keep their whole text on any font.
    auto *busqueda = new QHBoxLayout;
    busqueda->addWidget(cmbBuscarPor);
    busqueda->addWidget(Text1, 1);
    auto *botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(cmdAceptar);
    botones->addWidget(cmdCerrar);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(busqueda);
    layout->addWidget(DataGrid1, 1);
    layout->addLayout(botones);

    // The search waits for a pause in the typing; each one then filters the catalog in memory.
    m_espera = new QTimer(this);
    m_espera->setSingleShot(true);
    m_espera->setInterval(150);
    connect(m_espera, &QTimer::timeout, this, &frmCatalogoClaves33::busca);

    connect(Text1, &QLineEdit::textChanged, this, &frmCatalogoClaves33::Text1_Change);
    connect(cmdAceptar, &QPushButton::clicked, this, &frmCatalogoClaves33::cmdAceptar_Click);
    connect(DataGrid1, &QTableView::doubleClicked, this, &frmCatalogoClaves33::cmdAceptar_Click);
    connect(cmdCerrar, &QPushButton::clicked, this, &frmCatalogoClaves33::cmdCerrar_Click);
}

void frmCatalogoClaves33::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    Form_Load();
}

void frmCatalogoClaves33::closeEvent(QCloseEvent *event)
{
    // Without the blocker, clear() would reach Text1_Change and start the timer for a dialog that
    // is closing.
    const QSignalBlocker bloqueo(Text1);
    Text1->clear();
    cmbBuscarPor->setCurrentIndex(1);
    m_catalogoCargado.clear();
    m_textoBuscado.clear();
    m_espera->stop();
    m_buscador.reset();
    QWidget::closeEvent(event);
}

void frmCatalogoClaves33::Form_Load()
{
    // A dialog that is merely shown again, for instance after being minimized, keeps its rows and
    // its search. The second test matters before the first load: an empty CATALOGO equals the
    // still empty loaded name and must not pass for a loaded catalog.
    if (m_catalogoCargado.compare(CATALOGO, Qt::CaseInsensitive) == 0 && !m_catalogoCargado.isEmpty())
        return;
    move(0, 0); // the top left corner of the main window's work area
    CargaCatalogo();
}

void frmCatalogoClaves33::CargaCatalogo()
{
    const auto catalogo = catalogoClaves(CATALOGO);
    // Noted before the read, so showing the dialog again does not repeat a read that failed; the
    // next search does, because it finds no searcher for this catalog.
    m_catalogoCargado = CATALOGO;
    if (!catalogo) {
        m_modelo->pon({}, {});
        return;
    }
    const auto filas = leeCatalogoClaves(m_ctx.db(), *catalogo);
    if (filas) {
        // The searcher and m_buscadorDe change together, since busca relies on the pair to tell
        // whose rows are in memory.
        m_buscador.emplace(*catalogo, *filas);
        m_buscadorDe = *catalogo;
    }
    muestra(filas, *catalogo);
}

bool frmCatalogoClaves33::busquedaPendiente() const
{
    return m_espera->isActive();
}

void frmCatalogoClaves33::AjustaColumnas()
{
    DataGrid1->setColumnWidth(0, 1500 / platform::kTwipsPerPixel);
    DataGrid1->setColumnWidth(1, 4800 / platform::kTwipsPerPixel);
}

void frmCatalogoClaves33::muestra(const platform::Result<QList<FilaClave>> &filas, CatalogoClaves catalogo)
{
    if (!filas) {
        // The grid keeps what it showed; the operator learns why it did not change.
        m_ctx.sink.critical(QStringLiteral("Catálogo de Claves"), filas.error().text());
        return;
    }
    m_modelo->pon(*filas, encabezadosClaves(catalogo));
    AjustaColumnas();
    // The first row becomes current so that "Aceptar" has a choice without a click.
    if (m_modelo->rowCount() > 0)
        DataGrid1->setCurrentIndex(m_modelo->index(0, 0));
}

void frmCatalogoClaves33::Text1_Change(const QString &texto)
{
    m_textoBuscado = texto;
    // start() on a running timer begins the 150 ms again: keys at 0, 100 and 200 ms give one
    // search, at 350 ms.
    m_espera->start();
}

void frmCatalogoClaves33::busca()
{
    // A direct call takes the place of the waiting one, which would otherwise run the same search
    // twice.
    m_espera->stop();
    const auto catalogo = catalogoClaves(CATALOGO);
    if (!catalogo)
        return;
    const bool porDescripcion = cmbBuscarPor->currentText() == kPorDescripcion;
    // The rows are read here when the load failed or CATALOGO was changed while the dialog stayed
    // open. A failed read goes to muestra, which reports it and leaves the grid as it was.
    if (!m_buscador || m_buscadorDe != *catalogo) {
        const auto filas = leeCatalogoClaves(m_ctx.db(), *catalogo);
        if (!filas) {
            muestra(filas, *catalogo);
            return;
        }
        m_buscador.emplace(*catalogo, *filas);
        m_buscadorDe = *catalogo;
    }
    muestra(m_buscador->busca(porDescripcion, m_textoBuscado), *catalogo);
}

void frmCatalogoClaves33::cmdAceptar_Click()
{
    const auto catalogo = catalogoClaves(CATALOGO);
    // FORMULARIO is a QPointer and turns null when the opening form is destroyed, so a dialog that
    // outlives it just closes. An empty grid hands over nothing and leaves the box's text alone.
    if (m_modelo->rowCount() > 0 && catalogo && FORMULARIO) {
        const QString destino = *catalogo == CatalogoClaves::ClaveProdServ
                                    ? QStringLiteral("txtClaveProdServ")
                                    : QStringLiteral("txtClaveUnidad");
        const QModelIndex actual = DataGrid1->currentIndex();
        const int fila = actual.isValid() ? actual.row() : 0;
        // The box is found by its object name, so the opening form has to name its QLineEdit
        // exactly so; if there is none, the key is dropped.
        if (auto *caja = FORMULARIO->findChild<QLineEdit *>(destino))
            caja->setText(m_modelo->filas().at(fila).clave);
    }
    shell::ui::cierraForma(this);
}

void frmCatalogoClaves33::cmdCerrar_Click()
{
    shell::ui::cierraForma(this);
}

} // namespace masterdata::ui
