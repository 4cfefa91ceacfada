/*
 * Edits the list of documents related to a payment receipt. m_filas holds the rows, each a type
 * text and a UUID, and the table is only a picture of it that muestra redraws after each change,
 * so a table row number is also an index into the list. A search by series and folio fills the
 * UUID and goes through the same add step as manual entry. m_modificando decides whether that step
 * replaces the current row or appends one.
 */
#include "payments/ui/RelacionadosPago.h"

#include "capture/Receptor.h"
#include "capture/ui/Controles.h"
#include "capture/ui/PanelPlegable.h"
#include "masterdata/ClienteComun.h"
#include "platform/MessageSink.h"
#include "shell/Titulos.h"
#include "shell/ui/FormHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace payments::ui {

using platform::Buttons;
using platform::Icon;

namespace {

using shell::kTituloTelorina;

} // namespace

RelacionadosPago::RelacionadosPago(platform::db::Db &db, platform::MessageSink &sink, QWidget *parent)
    : QWidget(parent), m_db(db), m_sink(sink)
{
    setObjectName(QStringLiteral("RelacionadosPago"));
    auto *raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    chkTipoRelacion = new QCheckBox(QStringLiteral("¿Agregar Documentos Relacionados?"));
    chkTipoRelacion->setObjectName(QStringLiteral("chkTipoRelacion"));
    frameRelacionados =
        new capture::ui::PanelPlegable(QStringLiteral("frameRelacionados"), chkTipoRelacion, true, this);
    frameRelacionados->alternador()->setObjectName(QStringLiteral("cmdVerCompRelacionados"));
    raiz->addWidget(frameRelacionados);

    QWidget *padre = frameRelacionados->contenido();
    auto *v = new QVBoxLayout(padre);
    auto *fila = new QHBoxLayout;
    lblTipoRelacion = new QLabel(QStringLiteral("Tipo Relación:"), padre);
    lblTipoRelacion->setObjectName(QStringLiteral("lblTipoRelacion"));
    txtTipoRelacion = capture::ui::nuevoCombo(padre, "txtTipoRelacion", false);
    fila->addWidget(lblTipoRelacion);
    fila->addWidget(txtTipoRelacion, 1);
    v->addLayout(fila);
    frmTipoRel = new QGroupBox(QStringLiteral("Comprobantes Relacionados "), padre);
    frmTipoRel->setObjectName(QStringLiteral("frmTipoRel"));
    auto *g = new QGridLayout(frmTipoRel);
    txtSerieRelacionado = capture::ui::nuevoTexto(frmTipoRel, "txtSerieRelacionado");
    txtFolioRelacionado = capture::ui::nuevoTexto(frmTipoRel, "txtFolioRelacionado");
    txtUUID = capture::ui::nuevoTexto(frmTipoRel, "txtUUID");
    // The stored column holds 100 characters.
    txtUUID->setMaxLength(100);
    for (QLineEdit *e : {txtSerieRelacionado, txtFolioRelacionado, txtUUID})
        e->setToolTip(QStringLiteral("Presione Enter para agregar el documento."));
    cmdBuscaRelacionado =
        capture::ui::nuevoBoton(frmTipoRel, "cmdBuscaRelacionado", QStringLiteral("Buscar"));
    cmdAgregaRelacionado =
        capture::ui::nuevoBoton(frmTipoRel, "cmdAgregaRelacionado", QStringLiteral("Agregar partida"));
    cmdModificaRelacionado =
        capture::ui::nuevoBoton(frmTipoRel, "cmdModificaRelacionado", QStringLiteral("Modificar Partida"));
    cmdEliminaRelacionado =
        capture::ui::nuevoBoton(frmTipoRel, "cmdEliminaRelacionado", QStringLiteral("Eliminar partida"));
    g->addWidget(new QLabel(QStringLiteral("Serie:"), frmTipoRel), 0, 0);
    g->addWidget(txtSerieRelacionado, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Folio:"), frmTipoRel), 0, 2);
    g->addWidget(txtFolioRelacionado, 0, 3);
    g->addWidget(cmdBuscaRelacionado, 0, 4);
    g->addWidget(new QLabel(QStringLiteral("UUID:"), frmTipoRel), 1, 0);
    g->addWidget(txtUUID, 1, 1, 1, 3);
    g->addWidget(cmdAgregaRelacionado, 1, 4);
    MSFGrelacionados =
        capture::ui::rejilla(frmTipoRel, "MSFGrelacionados", {{"TipoRelacion", 5200}, {"UUID", 4000}});
    g->addWidget(MSFGrelacionados, 2, 0, 1, 5);
    g->addWidget(cmdModificaRelacionado, 3, 3);
    g->addWidget(cmdEliminaRelacionado, 3, 4);
    v->addWidget(frmTipoRel);
    // The check box starts cleared, so its dependents start disabled. Disabling the group box also
    // disables the fields, buttons and table inside it.
    for (QWidget *w : std::initializer_list<QWidget *>{lblTipoRelacion, txtTipoRelacion, frmTipoRel})
        w->setEnabled(false);

    // clicked answers only to the operator, not to setChecked, so code that changes the box must
    // call the handler itself, as limpia does.
    connect(chkTipoRelacion, &QCheckBox::clicked, this, [this] { chkTipoRelacion_Click(); });
    connect(cmdBuscaRelacionado, &QPushButton::clicked, this, [this] { cmdBuscaRelacionado_Click(); });
    // Enter in series or folio starts the search, while in the UUID field it adds the row
    // directly.
    for (QLineEdit *e : {txtSerieRelacionado, txtFolioRelacionado})
        connect(e, &QLineEdit::returnPressed, this, [this] { cmdBuscaRelacionado_Click(); });
    connect(cmdAgregaRelacionado, &QPushButton::clicked, this, [this] { cmdAgregaRelacionado_Click(); });
    connect(txtUUID, &QLineEdit::returnPressed, this, [this] { cmdAgregaRelacionado_Click(); });
    connect(cmdModificaRelacionado, &QPushButton::clicked, this, [this] { cmdModificaRelacionado_Click(); });
    connect(MSFGrelacionados, &QTableWidget::cellDoubleClicked, this,
            [this] { cmdModificaRelacionado_Click(); });
    connect(cmdEliminaRelacionado, &QPushButton::clicked, this, [this] { cmdEliminaRelacionado_Click(); });
}

// Enables and unfolds the section, or disables and folds it. The rows stay in m_filas when the box
// is cleared, so ticking it again shows them as they were.
void RelacionadosPago::chkTipoRelacion_Click()
{
    const bool activo = chkTipoRelacion->isChecked();
    for (QWidget *w : std::initializer_list<QWidget *>{lblTipoRelacion, txtTipoRelacion, frmTipoRel})
        w->setEnabled(activo);
    frameRelacionados->pliega(!activo);
}

void RelacionadosPago::cmdBuscaRelacionado_Click()
{
    bool numero = false;
    // Only the success flag matters; the number is discarded and the search gets the text. An
    // empty folio or "12A" ends here silently, with the UUID and the edit mode intact.
    txtFolioRelacionado->text().trimmed().toInt(&numero);
    if (!numero)
        return;
    // The old UUID goes first, so a failed search cannot leave it there to be added by mistake.
    // Leaving the edit mode makes a document that is found a new row instead of a replacement.
    txtUUID->clear();
    m_modificando = false;
    auto b = capture::buscaRelacionado(m_db, txtSerieRelacionado->text(), txtFolioRelacionado->text());
    if (!b) {
        m_sink.critical(kTituloTelorina, b.error().message);
        return;
    }
    using E = capture::BusquedaRelacionado::Estado;
    if (b->estado == E::NoExiste) {
        m_sink.show({kTituloTelorina, QStringLiteral("No existe ese documento"), Icon::None, Buttons::Ok});
    } else if (b->estado == E::SinTimbre) {
        m_sink.show(
            {kTituloTelorina, QStringLiteral("Ese documento no está timbrado"), Icon::None, Buttons::Ok});
    } else if (b->estado == E::Encontrado) {
        txtUUID->setText(b->uuid);
        // Reuses the add step, so a document that is found enters the list without another click,
        // under the relation type chosen at that moment.
        cmdAgregaRelacionado_Click();
    }
}

// Stops when CampoRequerido reports the UUID field; otherwise stores the row and redraws the
// table.
void RelacionadosPago::cmdAgregaRelacionado_Click()
{
    if (shell::ui::CampoRequerido(txtUUID, m_sink))
        return;
    const QStringList fila = {txtTipoRelacion->currentText().trimmed(), txtUUID->text().trimmed()};
    const int actual = MSFGrelacionados->currentRow();
    // Replacing needs the edit mode and a valid current row, which is -1 when there is none; in
    // any other case the row is appended.
    if (m_modificando && actual >= 0 && actual < m_filas.size()) {
        m_filas[actual] = fila;
        // The type is reset only after a replacement. After an append it stays chosen, so several
        // documents can be added under one type by entering just their UUIDs.
        txtTipoRelacion->setCurrentIndex(-1);
        m_modificando = false;
    } else {
        m_filas << fila;
    }
    m_modificando = false;
    txtUUID->clear();
    muestra();
}

// Copies the current row back into the fields and turns on the edit mode; the list itself changes
// only when the add step runs. Without a valid row nothing happens.
void RelacionadosPago::cmdModificaRelacionado_Click()
{
    const int actual = MSFGrelacionados->currentRow();
    if (actual < 0 || actual >= m_filas.size())
        return;
    // Column 0 keeps the full combo text, so an exact search finds the entry again; a text no
    // longer listed gives -1 and leaves no type selected.
    txtTipoRelacion->setCurrentIndex(txtTipoRelacion->findText(m_filas.at(actual).at(0)));
    txtUUID->setText(m_filas.at(actual).at(1));
    txtUUID->setFocus(Qt::OtherFocusReason);
    m_modificando = true;
}

void RelacionadosPago::cmdEliminaRelacionado_Click()
{
    const int actual = MSFGrelacionados->currentRow();
    if (actual >= 0 && actual < m_filas.size())
        m_filas.removeAt(actual);
    muestra();
    // Shown whenever the list ends up empty, both after removing the last row and when there was
    // nothing to remove.
    if (m_filas.isEmpty())
        m_sink.show({QStringLiteral("VARNEL (validando partidas)"),
                     QStringLiteral("No existen partidas de Comprobantes Relacionados"), Icon::Information,
                     Buttons::Ok});
}

// Returns the rows in table order, with the type cut down to its code. The check box is not
// consulted here.
QList<CfdiRelacionado> RelacionadosPago::relacionados() const
{
    QList<CfdiRelacionado> out;
    for (const QStringList &f : m_filas)
        out << CfdiRelacionado{masterdata::TraeClaveCombo(f.at(0), QStringLiteral("-"), -1), f.at(1)};
    return out;
}

// Empties the list and returns the section to its folded, disabled state.
void RelacionadosPago::limpia()
{
    m_filas.clear();
    m_modificando = false;
    muestra();
    chkTipoRelacion->setChecked(false);
    // setChecked does not emit clicked, so without this call the section would stay open and
    // enabled with its box cleared.
    chkTipoRelacion_Click();
}

void RelacionadosPago::muestra()
{
    capture::ui::llenaRejilla(MSFGrelacionados, m_filas);
}

} // namespace payments::ui
