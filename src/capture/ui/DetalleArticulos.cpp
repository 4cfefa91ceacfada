/*
 * Shows the item lines of an invoice with their taxes and totals, and runs the commands that add,
 * change and delete lines. The lines live in m_partidas; the grids and total boxes are rewritten
 * from it by recalcula, which ends by emitting totalesCambiados. An accepted edit, a deletion and
 * a new currency or VAT rate all lead there. One editor at most is open, created on demand and
 * held in a QPointer because it deletes itself on closing. Commands take the row from the grid and
 * clamp it to the real lines, as an empty grid still has a blank row.
 */
#include "capture/ui/DetalleArticulos.h"

#include "capture/ui/Controles.h"
#include "capture/ui/PanelPlegable.h"
#include "capture/ui/frmDetFactura.h"
#include "masterdata/ui/frmClientes.h"
#include "platform/ui/Columns.h"
#include "shell/Contexto.h"
#include "shell/ErrorGeneral.h"
#include "shell/ui/FormHelpers.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace capture::ui {

using platform::Decimal;

namespace {

const QString kTituloPartidas = QStringLiteral("VARNEL (validando partidas)");
const QString kSinPartidas = QStringLiteral("No existen partidas en la factura");

// A read-only box of the totals, never narrower than `muestra` (the widest value it shows).
QLineEdit *total(QWidget *padre, const char *nombre,
                 const QString &muestra = QStringLiteral("$999,999,999.99"))
{
    auto *t = new QLineEdit(padre);
    t->setObjectName(QLatin1String(nombre));
    t->setAlignment(Qt::AlignRight);
    t->setReadOnly(true);
    t->setFocusPolicy(Qt::NoFocus);
    platform::ui::fitToSample(t, muestra);
    return t;
}

} // namespace

DetalleArticulos::DetalleArticulos(shell::Contexto &ctx, QWidget *parent)
    : QWidget(parent), m_ctx(ctx), m_partidas(ctx.db(), ctx.UsuarioActual)
{
    // Must run before recalcula, which writes into the controls made here. An error in that first
    // computation is reported, and the widget stays usable with its controls built.
    construye();
    if (auto s = recalcula(); !s)
        reporta(s.error());
}

// The editor is a child of this widget, but waiting for QWidget to delete it would be too late:
// members such as m_partidas, which the editor was given, are destroyed before the base class
// deletes its children.
DetalleArticulos::~DetalleArticulos()
{
    // The editor works on this capture's lines: it never outlives them, in a work-area sub-window
    // of its own either.
    if (!m_editor)
        return;
    // Deleting the sub-window deletes the editor inside it. Deleting just the editor would leave
    // its empty frame in the work area.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(m_editor->parentWidget()))
        delete sub;
    else
        delete m_editor.data();
}

void DetalleArticulos::construye()
{
    setObjectName(QStringLiteral("DetalleArticulos"));
    framePartidas = new QGroupBox(this);
    framePartidas->setObjectName(QStringLiteral("framePartidas"));
    // muestraPartidas fills these columns by position, so a column added, removed or moved here
    // needs the same change there. Columns of width 0 are hidden but still take their place in the
    // row.
    MSFGFactura = rejilla(framePartidas, "MSFGFactura",
                          {{"Artículo", 1200},
                           {"Descripción", 2300},
                           {"Cantidad", 800},
                           {"Unidad", 800},
                           {"Precio", 1200},
                           {"Impuesto", 0},
                           {"Descuento", 1200},
                           {"Importe", 1200},
                           {"NoPedimento", 0},
                           {"FechaPedimento", 0},
                           {"Aduana", 0},
                           {"ClaveProdServ", 1200},
                           {"ClaveUnidad", 1200},
                           {"Control", 0},
                           {"ClavePredial", 1200},
                           {"ObjetoImp", 1000}});
    MSFGFactura->setToolTip(QStringLiteral("Doble clic para modificar."));
    // Lets eventFilter see the grid's key presses before the grid handles them.
    MSFGFactura->installEventFilter(this);
    cmdAgregar = new QPushButton(QStringLiteral("Agregar partida"), framePartidas);
    cmdAgregar->setObjectName(QStringLiteral("cmdAgregar"));
    cmdModificar = new QPushButton(QStringLiteral("Modificar Partida"), framePartidas);
    cmdModificar->setObjectName(QStringLiteral("cmdModificar"));
    cmdEliminar = new QPushButton(QStringLiteral("Eliminar partida"), framePartidas);
    cmdEliminar->setObjectName(QStringLiteral("cmdEliminar"));
    auto *partidas = new QVBoxLayout(framePartidas);
    partidas->addWidget(MSFGFactura);
    auto *botones = new QHBoxLayout;
    for (QPushButton *b : {cmdAgregar, cmdModificar, cmdEliminar}) {
        // In a QDialog, Enter can press an auto-default button; here Enter in the grid has to mean
        // changing the line.
        b->setAutoDefault(false);
        botones->addWidget(b);
    }
    botones->addStretch();
    partidas->addLayout(botones);

    auto *tituloImpuestos = new QLabel(QStringLiteral("Detalle Impuestos por Partida "));
    tituloImpuestos->setObjectName(QStringLiteral("lblFrameImpuestos"));
    frameImpuestos = new PanelPlegable(QStringLiteral("frameImpuestos"), tituloImpuestos, false, this);
    frameImpuestos->alternador()->setObjectName(QStringLiteral("cmdVerDetalleImpuestos"));
    QWidget *detalleImpuestos = frameImpuestos->contenido();
    MSFGImpuestos = rejillaImpuestos(detalleImpuestos, "MSFGImpuestos");
    chckDetallado = new QCheckBox(QStringLiteral("Incluir detalle de impuestos en PDF"), detalleImpuestos);
    chckDetallado->setObjectName(QStringLiteral("chckDetallado"));
    auto *impuestos = new QVBoxLayout(detalleImpuestos);
    impuestos->addWidget(MSFGImpuestos);
    impuestos->addWidget(chckDetallado);

    frameTotales = new QGroupBox(this);
    frameTotales->setObjectName(QStringLiteral("frameTotales"));
    tdbSubtotal = total(frameTotales, "tdbSubtotal");
    // A read-only box serving as the caption of the discount row, so it is sized to its own text
    // instead of an amount.
    txtDescuento = total(frameTotales, "txtDescuento", QStringLiteral("Descuento:"));
    txtDescuento->setText(QStringLiteral("Descuento:"));
    txtDescuento->setAlignment(Qt::AlignLeft);
    tdbDescuento = total(frameTotales, "tdbDescuento");
    TDBTotalImpuestosTraslados = total(frameTotales, "TDBTotalImpuestosTraslados");
    TDBTotalImpuestosRetenidos = total(frameTotales, "TDBTotalImpuestosRetenidos");
    tdbTotal = total(frameTotales, "tdbTotal");
    txtImporteLetra = total(frameTotales, "txtImporteLetra",
                            QStringLiteral("( NOVENTA Y NUEVE MIL NOVECIENTOS PESOS 00/100 M.N.)"));
    txtImporteLetra->setAlignment(Qt::AlignLeft);
    auto *t = new QGridLayout(frameTotales);
    int fila = 0;
    for (auto [etiqueta, caja] : {std::pair{"&Subtotal:", tdbSubtotal}, std::pair{"", tdbDescuento},
                                  std::pair{"&Total Impuestos Traslados:", TDBTotalImpuestosTraslados},
                                  std::pair{"&Total Impuestos Retenidos", TDBTotalImpuestosRetenidos},
                                  std::pair{"&Total:", tdbTotal}}) {
        // An empty label marks the discount row, which takes txtDescuento as its caption instead
        // of a new QLabel. The other labels get their box as buddy, so that the Alt shortcut has a
        // target, although these boxes refuse the focus.
        if (*etiqueta) {
            auto *l = new QLabel(QString::fromUtf8(etiqueta), frameTotales);
            l->setBuddy(caja);
            t->addWidget(l, fila, 0);
        } else {
            t->addWidget(txtDescuento, fila, 0);
        }
        t->addWidget(caja, fila++, 1);
    }
    // The loop has filled rows 0 to 4, so this caption goes in row 5 and the amount in words in
    // row 6, both across the two columns.
    t->addWidget(new QLabel(QStringLiteral("Importe con letra:"), frameTotales), fila++, 0, 1, 2);
    t->addWidget(txtImporteLetra, fila, 0, 1, 2);

    auto *abajo = new QHBoxLayout;
    abajo->addWidget(frameImpuestos, 3, Qt::AlignTop);
    abajo->addWidget(frameTotales, 2);
    auto *principal = new QVBoxLayout(this);
    principal->addWidget(framePartidas, 1);
    principal->addLayout(abajo);

    connect(cmdAgregar, &QPushButton::clicked, this, &DetalleArticulos::cmdAgregar_Click);
    connect(cmdModificar, &QPushButton::clicked, this, &DetalleArticulos::cmdModificar_Click);
    // Qt drops the signal's row and column, as the slot takes no arguments. The slot uses the
    // grid's current row instead.
    connect(MSFGFactura, &QTableWidget::cellDoubleClicked, this, &DetalleArticulos::cmdModificar_Click);
    connect(cmdEliminar, &QPushButton::clicked, this, &DetalleArticulos::cmdEliminar_Click);
}

// Return and the keypad's Enter open the current line for change. Returning true ends the event
// there, so the grid does not act on the key as well; the rest goes on to the base class.
bool DetalleArticulos::eventFilter(QObject *objeto, QEvent *evento)
{
    if (objeto == MSFGFactura && evento->type() == QEvent::KeyPress) {
        const auto *tecla = static_cast<QKeyEvent *>(evento);
        if (tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter) {
            cmdModificar_Click();
            return true;
        }
    }
    return QWidget::eventFilter(objeto, evento);
}

// Null before the first opening and again after the editor is destroyed, because the QPointer
// clears itself.
frmDetFactura *DetalleArticulos::editor() const
{
    return m_editor;
}

int DetalleArticulos::DetalleImpuestosPDF() const
{
    return chckDetallado->isChecked() ? 1 : 0;
}

bool DetalleArticulos::reporta(const platform::Error &e)
{
    shell::MuestraErrorGeneral(m_ctx.sink, e.code, e, m_ctx.ErrorInsercion);
    return false;
}

// Both values are stored before the single recalcula, so no total is computed with the new
// currency and shown with the old mask.
void DetalleArticulos::fijaMoneda(const QString &textoMoneda, const QString &formatoMoneda)
{
    m_parametros.moneda = textoMoneda;
    m_parametros.formatoMoneda = formatoMoneda;
    if (auto s = recalcula(); !s)
        reporta(s.error());
}

void DetalleArticulos::fijaPorcentajeIva(const Decimal &porcentaje)
{
    m_parametros.porcentajeIva = porcentaje;
    if (auto s = recalcula(); !s)
        reporta(s.error());
}

// Returns the open editor or creates one, without choosing its mode or showing it; the callers do
// both. Closing destroys the editor and clears m_editor, so the next call builds a fresh one.
frmDetFactura *DetalleArticulos::abreEditor()
{
    if (!m_editor) {
        // The editor gets a function instead of a copy of the parameters, so a currency or VAT
        // rate changed while it is open is seen the next time it asks.
        m_editor = new frmDetFactura(
            m_ctx, m_partidas, [this] { return m_parametros; }, this);
        m_editor->setAttribute(Qt::WA_DeleteOnClose);
        // The handler takes no line from the signal: recalcula reads everything again from
        // m_partidas.
        connect(m_editor, &frmDetFactura::partidaAceptada, this, [this] {
            if (auto s = recalcula(); !s)
                reporta(s.error());
        });
    }
    return m_editor;
}

void DetalleArticulos::cmdAgregar_Click()
{
    // Must be read before abreEditor, after which m_editor is set in either case.
    const bool abierto = !m_editor.isNull();
    frmDetFactura *e = abreEditor();
    // An editor with a line under way keeps its mode: the operator finishes it or goes back first.
    if (!abierto || !e->enCaptura())
        e->abreNueva();
    masterdata::ui::muestraJuntoA(e, this);
}

void DetalleArticulos::cmdModificar_Click()
{
    // The blank row of an empty grid can still be double-clicked. This check also gives the clamp
    // below a valid range, as with no lines its upper limit would be -1.
    if (m_partidas.Partida() <= 0)
        return;
    const int r = std::clamp(MSFGFactura->currentRow(), 0, m_partidas.Partida() - 1);
    const bool abierto = !m_editor.isNull();
    // An editor with a line under way is just brought into view; the selected line is not loaded
    // over it.
    if (abierto && m_editor->enCaptura()) {
        masterdata::ui::muestraJuntoA(m_editor, this);
        return;
    }
    // Read before abreEditor, so that a failed read does not leave a newly created editor without
    // a line.
    auto linea = m_partidas.leePartida(r);
    if (!linea) {
        reporta(linea.error());
        return;
    }
    frmDetFactura *e = abreEditor();
    e->abreCambio(*linea);
    masterdata::ui::muestraJuntoA(e, this);
}

void DetalleArticulos::cmdEliminar_Click()
{
    if (m_partidas.Partida() == 0) {
        m_ctx.sink.info(kTituloPartidas, kSinPartidas);
        return;
    }
    const int r = std::clamp(MSFGFactura->currentRow(), 0, m_partidas.Partida() - 1);
    // The editor knows its line by control number, not by grid position. It has to be taken before
    // elimina, after which position r may hold another line or none.
    const int control = m_partidas.partidas().at(r).control;
    // The editor changing this very line has nothing left to change.
    if (m_editor && m_editor->estado().modo() == ModoEditor::Modificar &&
        m_editor->estado().control() == control)
        shell::ui::cierraForma(m_editor);
    // On failure the grids and totals stay as they were, since recalcula is skipped.
    if (auto s = m_partidas.elimina(r); !s) {
        reporta(s.error());
        return;
    }
    if (auto s = recalcula(); !s)
        reporta(s.error());
    // Deleting the last line gives the same notice as pressing the button with no lines.
    if (m_partidas.Partida() == 0)
        m_ctx.sink.info(kTituloPartidas, kSinPartidas);
}

void DetalleArticulos::muestraPartidas()
{
    QList<QStringList> filas;
    for (const auto &l : m_partidas.partidas()) {
        const CapturaPartida &p = l.datos;
        // The order is that of the columns in construye. The three blanks stand for NoPedimento,
        // FechaPedimento and Aduana, and without them claveProdServ would land in column 8 instead
        // of 11. The discount note and the "01" for an empty objetoImp exist only in the grid; the
        // line itself is not changed.
        filas << QStringList{p.articulo,
                             p.descripcion + notaDescuento(p.porcentajeDscto, p.descuento),
                             p.cantidad.toString(),
                             p.unidad,
                             formatoMoneda6(p.precio),
                             formatoMoneda2(p.impuesto),
                             formatoMoneda6(p.descuento),
                             formatoMoneda6(p.importe),
                             QString(),
                             QString(),
                             QString(),
                             p.claveProdServ,
                             p.claveUnidad,
                             QString::number(l.control),
                             p.cuentaPredial,
                             p.objetoImp.isEmpty() ? QStringLiteral("01") : p.objetoImp};
    }
    llenaRejilla(MSFGFactura, filas);
}

// Works in stages, and an error leaves the later ones undone. If the taxes cannot be read, the
// item grid is new but the tax grid and totals are the previous ones. If the totals fail, both
// grids are new while m_totales and its boxes keep their old values, and no signal is sent.
platform::Status DetalleArticulos::recalcula()
{
    muestraPartidas();
    auto impuestos = m_partidas.impuestos();
    if (!impuestos)
        return impuestos.error();
    QList<QStringList> filas;
    for (const auto &i : std::as_const(*impuestos))
        filas << QStringList{i.articulo,
                             i.tipo,
                             formatoPlano6(i.base),
                             i.impuesto,
                             i.factor,
                             formatoTasa6(i.tasa),
                             formatoPlano6(i.importe),
                             QString::number(i.control),
                             QString::number(i.partida)};
    llenaRejilla(MSFGImpuestos, filas);

    // The words now in the box go into the computation, and the resulting words replace them
    // below. The box is therefore an input too, which is why descarta clears it before
    // recomputing.
    m_parametros.letra = txtImporteLetra->text();
    auto t = m_partidas.totales(m_parametros);
    if (!t)
        return t.error();
    // Replaced only after success, so totales() keeps returning the last result that could be
    // computed.
    m_totales = *t;
    const QString &mascara = m_parametros.formatoMoneda;
    tdbSubtotal->setText(m_totales.subtotal.format(mascara));
    tdbDescuento->setText(m_totales.descuento.format(mascara));
    TDBTotalImpuestosTraslados->setText(m_totales.trasladados.format(mascara));
    TDBTotalImpuestosRetenidos->setText(m_totales.retenidos.format(mascara));
    tdbTotal->setText(m_totales.total.format(mascara));
    txtImporteLetra->setText(m_totales.letra);
    // Shows the start of a text too long for the box, as setText leaves the cursor at the end.
    txtImporteLetra->setCursorPosition(0);
    // Sent last, so a receiver that reads totales() or the boxes finds the new values.
    emit totalesCambiados(m_totales);
    return {};
}

// The editor is closed first, because it works on the lines about to go. If discarding fails, the
// grids, totals and words stay on screen and the error goes back to the caller, not to the
// operator.
platform::Status DetalleArticulos::descarta()
{
    if (m_editor)
        shell::ui::cierraForma(m_editor);
    if (auto s = m_partidas.descarta(); !s)
        return s;
    txtImporteLetra->clear();
    return recalcula();
}

} // namespace capture::ui
