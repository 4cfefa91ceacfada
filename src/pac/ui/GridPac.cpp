/*
 * Gives the PAC forms their environment, and the PAC grids their search bar, model and refresh
 * rules. A new search text, a closed edit form or an activated window calls the subclass's
 * actualiza(), which reads the table and hands its rows to muestra(). The base constructor makes
 * no first read, since actualiza() is pure virtual here: a subclass must do it.
 */
#include "pac/ui/GridPac.h"

#include "platform/Twips.h"
#include "platform/ui/Columns.h"
#include "shell/Contexto.h"
#include "shell/ui/MuestraAlFrente.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace pac::ui {

EntornoForma::EntornoForma(shell::Contexto &ctx)
    : m_ctx(ctx), m_config(LeeConfiguracionPac(ctx.settings, ctx.secretos))
{
}

EntornoPac EntornoForma::entorno()
{
    // Built anew on each call from the current settings, so an earlier usaServicio() is taken into
    // account.
    return EntornoPac{m_ctx.db(),     m_ctx.sink,      m_config,    m_ctx.estadoPac, m_ctx.RFCContribuyente,
                      m_ctx.secretos, &m_ctx.settings, m_ctx.espera};
}

void EntornoForma::usaServicio(const QString &pac, const ServicioPac &servicio)
{
    m_config = ConfiguracionConServicio(m_config, pac, servicio);
}

GridPac::GridPac(shell::Contexto &ctx, const QStringList &encabezados, QWidget *parent)
    : QWidget(parent), m_ctx(ctx)
{
    setWindowFlags(windowFlags() & ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    Label1 = new QLabel(QStringLiteral("Buscar por:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    cmbBuscar = new QComboBox(this);
    cmbBuscar->setObjectName(QStringLiteral("cmbBuscar"));
    cmbBuscar->addItems(ColumnasBusquedaPacs());
    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    DataGrid1 = new QTableView(this);
    DataGrid1->setObjectName(QStringLiteral("DataGrid1"));
    m_modelo = new QStandardItemModel(0, int(encabezados.size()), this);
    m_modelo->setHorizontalHeaderLabels(encabezados);
    DataGrid1->setModel(m_modelo);
    DataGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DataGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DataGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DataGrid1->setMinimumSize(9000 / platform::kTwipsPerPixel, 4000 / platform::kTwipsPerPixel);

    auto *busqueda = new QHBoxLayout;
    busqueda->addWidget(Label1);
    busqueda->addWidget(cmbBuscar);
    busqueda->addWidget(Text1, 1);
    auto *principal = new QVBoxLayout(this);
    principal->addLayout(busqueda);
    principal->addWidget(DataGrid1, 1);

    // Every key typed turns into its upper-case character.
    connect(Text1, &QLineEdit::textEdited, this, [this](const QString &t) {
        // setText() below does not emit textEdited, so this handler does not run itself again.
        if (t == t.toUpper())
            return;
        // setText() moves the cursor to the end. With "b" typed inside "AC" the cursor stands at
        // 2, and must return there in "ABC".
        const int cursor = Text1->cursorPosition();
        Text1->setText(t.toUpper());
        Text1->setCursorPosition(cursor);
    });
    connect(Text1, &QLineEdit::textChanged, this, [this] {
        if (cmbBuscar->currentIndex() >= 0)
            actualiza();
    });
}

void GridPac::muestra(const QList<QStringList> &filas, const QList<int> &anchos)
{
    // Removing the rows keeps the headers, which clear() would drop.
    m_modelo->removeRows(0, m_modelo->rowCount());
    for (const auto &fila : filas) {
        QList<QStandardItem *> celdas;
        for (const auto &valor : fila)
            celdas << new QStandardItem(valor);
        m_modelo->appendRow(celdas);
    }
    for (int i = 0; i < anchos.size() && i < m_modelo->columnCount(); ++i) {
        DataGrid1->setColumnHidden(i, anchos[i] == 0);
        if (anchos[i] > 0)
            platform::ui::setColumnWidth(DataGrid1, i, anchos[i] / platform::kTwipsPerPixel);
    }
    // A refresh always goes back to the first row; the earlier selection is lost.
    if (m_modelo->rowCount() > 0)
        DataGrid1->selectRow(0);
}

int GridPac::filaActual() const
{
    if (m_modelo->rowCount() == 0)
        return -1;
    // Rows without a current index count as standing on row 0.
    const int fila = DataGrid1->currentIndex().row();
    return fila < 0 ? 0 : fila;
}

void GridPac::abreEdicion(QWidget *forma)
{
    // Closing must destroy the form, not just hide it: the refresh below hangs on its destroyed
    // signal.
    forma->setAttribute(Qt::WA_DeleteOnClose);
    forma->setWindowModality(Qt::ApplicationModal);
    connect(forma, &QObject::destroyed, this, [this] { actualiza(); });
    shell::ui::muestraAlFrente(forma, this);
}

bool GridPac::event(QEvent *e)
{
    if (e->type() == QEvent::WindowActivate && isWindow())
        actualiza();
    if (e->type() == QEvent::ParentChange) {
        // Inside an MDI area the grid is not a window, so its subwindow's activation is used. The
        // unique connection keeps a second reparenting from doubling the reads.
        if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
            connect(sub, &QMdiSubWindow::aboutToActivate, this, &GridPac::actualiza, Qt::UniqueConnection);
    }
    return QWidget::event(e);
}

} // namespace pac::ui
