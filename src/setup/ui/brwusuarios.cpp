/*
 * Keeps a two-column grid of logins and names in step with a search box and a field selector, and
 * opens the editor for the chosen row. The constructor only builds and wires the widgets; the
 * first query comes with Form_Load. Typing, choosing in Combo1 and activating the window each pick
 * a FiltroUsuarios through a helper, and consulta runs it with the text of Text1 and refills the
 * grid. The buttons give abreEditor an action number, and it hands that number and the login of
 * the current row to the base class.
 */
#include "setup/ui/brwusuarios.h"

#include "platform/ui/KeyFilter.h"
#include "setup/ui/FrmUsuarios.h"
#include "shell/ErrorGeneral.h"
#include "shell/FiltrosTecla.h"
#include "shell/ui/FormHelpers.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace setup::ui {

brwusuarios::brwusuarios(shell::Contexto &ctx, std::function<void(QWidget *)> muestraVentana, QWidget *parent)
    : ListaEdicion(ctx, std::move(muestraVentana), parent)
{
    setObjectName(QStringLiteral("brwusuarios"));
    setWindowTitle(QStringLiteral("Usuarios"));

    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    platform::ui::installKeyFilter(Text1, {shell::Mayusculas});
    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->setEditable(true);
    Combo1->addItems({QStringLiteral("Login"), QStringLiteral("Nombre")});
    // Nothing is chosen at the start: index -1 and an empty text. As the box is editable, it can
    // also hold a text that is neither of its two items.
    Combo1->setCurrentIndex(-1);
    Combo1->setEditText(QString());

    DGRIDCLIENTE = new QTableWidget(0, 2, this);
    DGRIDCLIENTE->setObjectName(QStringLiteral("DGRIDCLIENTE"));
    DGRIDCLIENTE->setHorizontalHeaderLabels({QStringLiteral("Login"), QStringLiteral("Nombre")});
    DGRIDCLIENTE->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DGRIDCLIENTE->setSelectionBehavior(QAbstractItemView::SelectRows);
    DGRIDCLIENTE->setSelectionMode(QAbstractItemView::SingleSelection);
    DGRIDCLIENTE->verticalHeader()->hide();

    Command1 = new QPushButton(QStringLiteral("&Agregar"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command2 = new QPushButton(QStringLiteral("&Modificar"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command3 = new QPushButton(QStringLiteral("&Eliminar"), this);
    Command3->setObjectName(QStringLiteral("Command3"));
    Command4 = new QPushButton(QStringLiteral("&Salir"), this);
    Command4->setObjectName(QStringLiteral("Command4"));

    auto *busqueda = new QGridLayout;
    busqueda->addWidget(new QLabel(QStringLiteral("Búsqueda"), this), 0, 0);
    busqueda->addWidget(Text1, 1, 0);
    busqueda->addWidget(Combo1, 1, 1);
    auto *botones = new QHBoxLayout;
    for (auto *b : {Command1, Command2, Command3, Command4})
        botones->addWidget(b);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(busqueda);
    layout->addWidget(new QLabel(QStringLiteral("U S U A R I O S   R E G I S T R A D O S"), this));
    layout->addWidget(DGRIDCLIENTE, 1);
    layout->addLayout(botones);

    connect(Text1, &QLineEdit::textChanged, this, &brwusuarios::Text1_Change);
    // activated reports the operator's choice but not a setCurrentIndex made by code, so
    // Form_Activate has to call Combo1_Click itself.
    connect(Combo1, &QComboBox::activated, this, &brwusuarios::Combo1_Click);
    connect(Command1, &QPushButton::clicked, this, &brwusuarios::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &brwusuarios::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &brwusuarios::Command3_Click);
    connect(Command4, &QPushButton::clicked, this, &brwusuarios::Command4_Click);
}

void brwusuarios::Form_Load()
{
    m_cargado = true;
    consulta(FiltroUsuarios::TodosPorNombre);
}

void brwusuarios::Form_Activate()
{
    // This query reads the selector as the operator left it, so it has to run before the selector
    // is set to "Nombre".
    consulta(filtroAlActivar(Combo1->currentText(), Text1->text()));
    // Every activation ends as a search by name.
    Combo1->setCurrentIndex(1);
    Combo1_Click();
}

void brwusuarios::Text1_Change()
{
    consulta(filtroAlEscribir(Combo1->currentText()));
}

void brwusuarios::Combo1_Click()
{
    // A selector text that maps to no filter leaves the grid as it is.
    const auto filtro = filtroAlElegir(Combo1->currentText());
    if (!filtro)
        return;
    consulta(*filtro);
    DGRIDCLIENTE->setColumnWidth(1, 320);
}

void brwusuarios::consulta(FiltroUsuarios filtro)
{
    const auto filas = buscaUsuarios(m_ctx.db(), filtro, Text1->text());
    // On failure the error is shown and the rows already in the grid stay, because they are
    // cleared only once the new result is at hand.
    if (!filas) {
        shell::MuestraErrorGeneral(m_ctx.sink, QStringLiteral("Usuarios"), filas.error(),
                                   m_ctx.ErrorInsercion);
        return;
    }
    // Going through zero rows makes the table delete its old items; it also owns the new ones
    // given to setItem.
    DGRIDCLIENTE->setRowCount(0);
    DGRIDCLIENTE->setRowCount(int(filas->size()));
    for (int i = 0; i < filas->size(); ++i) {
        DGRIDCLIENTE->setItem(i, 0, new QTableWidgetItem(filas->at(i).text(QStringLiteral("LOGIN"))));
        DGRIDCLIENTE->setItem(i, 1, new QTableWidgetItem(filas->at(i).text(QStringLiteral("NOMBRE"))));
    }
    if (!filas->isEmpty())
        DGRIDCLIENTE->setCurrentCell(0, 0);
}

void brwusuarios::abreEditor(int accion)
{
    QString usuario;
    // Action 1 adds and opens the editor with an empty login. Actions 2 and 3 work on an existing
    // row, so on an empty grid they do nothing.
    if (accion != 1) {
        if (DGRIDCLIENTE->rowCount() == 0)
            return;
        // currentRow() is -1 when no cell is current, and qMax turns that into row 0. The item
        // exists because consulta fills both columns of each row.
        const int fila = qMax(0, DGRIDCLIENTE->currentRow());
        usuario = DGRIDCLIENTE->item(fila, 0)->text();
    }
    // The base class must be named: the one-argument abreEditor declared here hides its
    // two-argument one.
    ListaEdicion::abreEditor(accion, usuario);
}

void brwusuarios::Command1_Click()
{
    abreEditor(1);
}

void brwusuarios::Command2_Click()
{
    abreEditor(2);
}

void brwusuarios::Command3_Click()
{
    abreEditor(3);
}

void brwusuarios::Command4_Click()
{
    shell::ui::cierraForma(this);
}

} // namespace setup::ui
