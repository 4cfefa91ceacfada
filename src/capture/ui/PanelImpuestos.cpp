/*
 * Edits the taxes of one item line. Type, tax, factor and rate form a chain of boxes in which a
 * change clears and reloads what depends on it, and the rate and base give the amount. Because
 * signals drive that chain, code that fills the boxes must go from type to rate and write the
 * amount last. The rows belong to m_editor.impuestos(), and muestra redraws the grid from them.
 * When the rate box holds kRango, the rate comes from a separate box limited by m_maximoRango.
 */
#include "capture/ui/PanelImpuestos.h"

#include "capture/ui/CajaImporte.h"
#include "capture/ui/Controles.h"
#include "masterdata/ArticuloDb.h"
#include "masterdata/ArticuloImpuestos.h"
#include "masterdata/ui/CajaCatalogo.h"
#include "masterdata/ui/CatalogoCombos.h"
#include "masterdata/ui/frmClientes.h"
#include "shell/Contexto.h"
#include "shell/ErrorGeneral.h"
#include "shell/ui/FormHelpers.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QToolButton>

namespace capture::ui {

using masterdata::kExento;
using masterdata::kRango;
using masterdata::kRetencion;
using masterdata::kTraslado;
using masterdata::ui::agregaSinElegir;
using masterdata::ui::boton;
using masterdata::ui::combo;
using platform::Decimal;

namespace {

const QString kMascaraImporte = QStringLiteral("$###,###,##0.00####");
const Decimal kMaximo = Decimal::fromUnits(999999999999999); // 999999999.999999

} // namespace

PanelImpuestos::PanelImpuestos(shell::Contexto &ctx, EditorPartida &editor, std::function<QString()> articulo,
                               QWidget *parent)
    : QWidget(parent), m_ctx(ctx), m_editor(editor), m_articulo(std::move(articulo))
{
    // The controls must exist before conecta. Connecting after they are built also keeps the setup
    // itself from running the handlers.
    construye();
    conecta();
    habilitaRango(false);
}

void PanelImpuestos::conecta()
{
    connect(txtTipoImpuesto, &QComboBox::currentIndexChanged, this, &PanelImpuestos::txtTipoImpuesto_Change);
    // The flag tells cambiaTasas which box changed: true for the tax, false for the factor.
    connect(txtImpuesto, &QComboBox::editTextChanged, this, [this] { cambiaTasas(true); });
    connect(txtTipoFactor, &QComboBox::editTextChanged, this, [this] {
        cambiaTasas(false);
        // An exempt tax has neither rate nor amount to type. Any other factor, a blank one
        // included, enables both boxes again.
        const bool exento = txtTipoFactor->currentText() == kExento;
        txtTasaOCuota->setEnabled(!exento);
        tdbImporteImpuesto->setEnabled(!exento);
    });
    connect(txtTasaOCuota, &QComboBox::editTextChanged, this, &PanelImpuestos::txtTasaOCuota_Change);
    // The typed rate is adjusted when the operator leaves the box, not at each key. Setting the
    // text from code does not emit editingFinished, so this cannot loop, and the amount has to be
    // recomputed explicitly.
    connect(tdbRangoTasaOCuota, &QLineEdit::editingFinished, this, [this] {
        ponRango(masterdata::ajustaRango(valorRango(), m_maximoRango));
        CalcularImpuesto();
    });
    // The arrows move the rate one step up or down, with the maximum of the current list passed
    // along as the limit.
    connect(cmdSubeRango, &QToolButton::clicked, this, [this] {
        ponRango(masterdata::pasoRango(valorRango(), +1, m_maximoRango));
        CalcularImpuesto();
    });
    connect(cmdBajaRango, &QToolButton::clicked, this, [this] {
        ponRango(masterdata::pasoRango(valorRango(), -1, m_maximoRango));
        CalcularImpuesto();
    });
    connect(tdbBaseImpuesto, &QLineEdit::editingFinished, this, &PanelImpuestos::CalcularImpuesto);
    connect(cmdAgregaImpuesto, &QPushButton::clicked, this, &PanelImpuestos::cmdAgregaImpuesto_Click);
    connect(cmdModificaImpuesto, &QPushButton::clicked, this, &PanelImpuestos::cmdModificaImpuesto_Click);
    connect(cmdEliminaImpuesto, &QPushButton::clicked, this, &PanelImpuestos::cmdEliminaImpuesto_Click);
}

// The three combos are filled while the list of results is being built, so a failure in one does
// not stop the others. The first error in this order is returned. The constructor does not call
// this.
platform::Status PanelImpuestos::llenaCatalogos()
{
    auto &db = m_ctx.db();
    for (const auto &s :
         {masterdata::ui::LlenaTasaOCuota(db, txtTasaOCuota),
          masterdata::ui::LlenaTipoFactor(db, txtTipoFactor), masterdata::ui::LlenaImpuesto(db, txtImpuesto)})
        if (!s)
            return s;
    return {};
}

void PanelImpuestos::reporta(const platform::Error &e)
{
    shell::MuestraErrorGeneral(m_ctx.sink, e.code, e, m_ctx.ErrorInsercion);
}

void PanelImpuestos::habilitaRango(bool si)
{
    for (QWidget *w :
         std::initializer_list<QWidget *>{tdbRangoTasaOCuota, cmdSubeRango, cmdBajaRango, lblRangoTasaOCuota})
        w->setEnabled(si);
}

void PanelImpuestos::construye()
{
    QWidget *tab = this;
    txtTipoImpuesto = combo(tab, "txtTipoImpuesto", false);
    txtTipoImpuesto->addItems({kRetencion, kTraslado});
    // Adding entries to an empty combo selects the first one; this leaves the type unchosen.
    txtTipoImpuesto->setCurrentIndex(-1);
    txtImpuesto = combo(tab, "txtImpuesto", true);
    txtImpuesto->lineEdit()->setMaxLength(50);
    txtTipoFactor = combo(tab, "txtTipoFactor", true);
    txtTipoFactor->lineEdit()->setMaxLength(20);
    txtTasaOCuota = combo(tab, "txtTasaOCuota", true);
    masterdata::ui::cajaCatalogo(txtImpuesto, QStringLiteral("Impuesto"));
    masterdata::ui::cajaCatalogo(txtTipoFactor, QStringLiteral("TipoFactor"));
    masterdata::ui::cajaCatalogo(txtTasaOCuota, QStringLiteral("TasaOCuota"));
    tdbRangoTasaOCuota = new QLineEdit(tab);
    tdbRangoTasaOCuota->setObjectName(QStringLiteral("tdbRangoTasaOCuota"));
    tdbRangoTasaOCuota->setAlignment(Qt::AlignRight);
    shell::ui::anchoParaTexto(tdbRangoTasaOCuota, QStringLiteral("0.000000"));
    cmdSubeRango = new QToolButton(tab);
    cmdSubeRango->setObjectName(QStringLiteral("cmdSubeRango"));
    cmdSubeRango->setArrowType(Qt::UpArrow);
    cmdBajaRango = new QToolButton(tab);
    cmdBajaRango->setObjectName(QStringLiteral("cmdBajaRango"));
    cmdBajaRango->setArrowType(Qt::DownArrow);
    lblRangoTasaOCuota = new QLabel(QStringLiteral("- - -"), tab);
    lblRangoTasaOCuota->setObjectName(QStringLiteral("lblRangoTasaOCuota"));
    tdbBaseImpuesto = new CajaImporte("tdbBaseImpuesto", kMascaraImporte, Decimal(0), kMaximo, tab);
    tdbImporteImpuesto = new CajaImporte("tdbImporteImpuesto", kMascaraImporte, Decimal(0), kMaximo, tab);
    cmdAgregaImpuesto = boton(tab, "cmdAgregaImpuesto", QStringLiteral("Agregar"));
    cmdModificaImpuesto = boton(tab, "cmdModificaImpuesto", QStringLiteral("Modificar"));
    cmdEliminaImpuesto = boton(tab, "cmdEliminaImpuesto", QStringLiteral("Eliminar"));
    MSFGDetImpuestos = rejillaImpuestos(tab, "MSFGDetImpuestos");

    auto *g = new QGridLayout(tab);
    const std::pair<const char *, QWidget *> campos[] = {
        {"Tipo de Impuesto:", txtTipoImpuesto}, {"Impuesto:", txtImpuesto}, {"Tipo Factor:", txtTipoFactor},
        {"Tasa o Cuota:", txtTasaOCuota},       {"Base:", tdbBaseImpuesto}, {"Importe:", tdbImporteImpuesto}};
    int fila = 0;
    for (const auto &[etiqueta, w] : campos) {
        g->addWidget(new QLabel(QString::fromUtf8(etiqueta), tab), fila, 0);
        g->addWidget(w, fila++, 1);
    }
    auto *rango = new QHBoxLayout;
    rango->addWidget(tdbRangoTasaOCuota);
    rango->addWidget(cmdSubeRango);
    rango->addWidget(cmdBajaRango);
    rango->addWidget(lblRangoTasaOCuota);
    g->addLayout(rango, fila++, 1);
    auto *botones = new QHBoxLayout;
    botones->addWidget(cmdAgregaImpuesto);
    botones->addWidget(cmdModificaImpuesto);
    botones->addWidget(cmdEliminaImpuesto);
    g->addLayout(botones, fila, 0, 1, 2);
    // The six fields take rows 0 to 5, the range row 6 and the buttons row 7, so fila + 1 makes
    // the grid span all 8 rows beside them.
    g->addWidget(MSFGDetImpuestos, 0, 2, fila + 1, 1);
}

// Fills the columns in the order of rejillaImpuestos. The control number appears only while an
// existing line is being changed, and the Partida column stays blank for a row that has no number
// yet.
void PanelImpuestos::muestra()
{
    QList<QStringList> filas;
    for (const auto &i : m_editor.impuestos().filas())
        filas << QStringList{i.articulo,
                             i.tipo,
                             formatoMoneda6(i.base),
                             i.impuesto,
                             i.factor,
                             formatoTasa6(i.tasa),
                             formatoMoneda6(i.importe),
                             m_editor.modo() == ModoEditor::Modificar ? QString::number(m_editor.control())
                                                                      : QString(),
                             i.partida ? QString::number(*i.partida) : QString()};
    llenaRejilla(MSFGDetImpuestos, filas);
}

void PanelImpuestos::txtTipoImpuesto_Change()
{
    // Blanking the factor and the tax also runs cambiaTasas through their text signals, so the
    // rates of the former type disappear with them. If the factors cannot be read, the list stays
    // empty.
    txtTipoFactor->clear();
    txtTipoFactor->setEditText(QString());
    txtImpuesto->setEditText(QString());
    auto factores = masterdata::leeTiposFactorArticulo(m_ctx.db(), txtTipoImpuesto->currentText());
    if (!factores) {
        reporta(factores.error());
        return;
    }
    agregaSinElegir(txtTipoFactor, *factores);
}

void PanelImpuestos::cambiaTasas(bool porImpuesto)
{
    // Everything that depends on the old rate is reset before the query, so a failed read leaves
    // an empty list, a maximum of 0 and the range controls disabled, not the rates of another tax.
    txtTasaOCuota->clear();
    txtTasaOCuota->setEditText(QString());
    tdbImporteImpuesto->ponValor(Decimal(0));
    m_maximoRango = Decimal(0);
    ponRango(Decimal(0));
    lblRangoTasaOCuota->setText(QStringLiteral("- - -"));
    habilitaRango(false);
    auto filas = masterdata::leeTasasArticulo(
        m_ctx.db(), porImpuesto ? masterdata::CambioTasa::Impuesto : masterdata::CambioTasa::Factor,
        txtImpuesto->currentText(), txtTipoFactor->currentText(), txtTipoImpuesto->currentText());
    if (!filas) {
        reporta(filas.error());
        return;
    }
    const masterdata::ListaTasas lista = masterdata::armaListaTasas(*filas);
    // Set before the list is filled, because txtTasaOCuota_Change uses it for the range label if
    // the rate text changes.
    m_maximoRango = lista.maximo;
    agregaSinElegir(txtTasaOCuota, lista.items);
}

// Runs at each change of the text, half-typed rates included, so the amount follows the typing.
// Only the entry kRango opens the range controls.
void PanelImpuestos::txtTasaOCuota_Change()
{
    const bool rango = txtTasaOCuota->currentText() == kRango;
    if (rango)
        lblRangoTasaOCuota->setText(masterdata::etiquetaRango(m_maximoRango));
    habilitaRango(rango);
    CalcularImpuesto();
}

// The box is the only place where the range rate is kept. Empty or unreadable text counts as 0.
Decimal PanelImpuestos::valorRango() const
{
    return Decimal::parse(tdbRangoTasaOCuota->text()).valueOr(Decimal(0));
}

void PanelImpuestos::ponRango(const Decimal &v)
{
    tdbRangoTasaOCuota->setText(masterdata::formatoTasa(v));
}

void PanelImpuestos::CalcularImpuesto()
{
    // An exempt tax is computed with an empty rate, whatever text the rate box still shows.
    const QString tasa = txtTipoFactor->currentText() == kExento ? QString() : txtTasaOCuota->currentText();
    // The capture:: prefix is needed: without it the name would find this method and not the free
    // function. That function gets both the rate text and the range value.
    tdbImporteImpuesto->ponValor(capture::CalcularImpuesto(tasa, valorRango(), tdbBaseImpuesto->valor()));
}

// Stores the boxes as a tax row, either a new one or the one being changed after
// cmdModificaImpuesto_Click. Two checks come first, one for required values and one for entries of
// the lists, and each stops at the first box that fails, with nothing stored.
void PanelImpuestos::cmdAgregaImpuesto_Click()
{
    // Gives the rate text to store. For a range it first adjusts the value and writes it back to
    // its box, so what is stored is also what is shown. An exempt tax gives an empty text.
    const auto leeTasa = [this] {
        QString tasa = txtTasaOCuota->currentText();
        if (tasa == kRango) {
            ponRango(masterdata::ajustaRango(valorRango(), m_maximoRango));
            tasa = masterdata::formatoTasa(valorRango());
        }
        return txtTipoFactor->currentText() == kExento ? QString() : tasa;
    };
    const auto aviso = masterdata::validaCapturaImpuesto(
        txtTipoImpuesto->currentText(), txtImpuesto->currentText(), txtTipoFactor->currentText(), leeTasa());
    // The notice names its box by object name, so renaming a control breaks the match. Boxes ahead
    // of the failing one turn white and later ones keep their colour: with a notice for
    // txtTipoFactor, type and tax turn white, the factor is highlighted and the rate is not
    // touched.
    for (QWidget *w :
         std::initializer_list<QWidget *>{txtTipoImpuesto, txtImpuesto, txtTipoFactor, txtTasaOCuota}) {
        if (aviso && w->objectName() == aviso->control) {
            shell::ui::pintaFondo(w, shell::ui::kAmarilloRequerido);
            m_ctx.sink.warning(aviso->titulo, aviso->texto);
            w->setFocus(Qt::OtherFocusReason);
            return;
        }
        shell::ui::pintaFondo(w, Qt::white);
    }
    // What is typed in the catalog boxes is an entry of their lists, shown whole, or the row is not
    // added; an exempt tax has no rate.
    QList<QComboBox *> cajas{txtImpuesto, txtTipoFactor};
    if (txtTipoFactor->currentText() != kExento)
        cajas << txtTasaOCuota;
    // Kept from before cajaSinEntrada, to tell afterwards whether that call changed the text.
    const QString tasaTecleada = txtTasaOCuota->currentText();
    if (QComboBox *caja = masterdata::ui::cajaSinEntrada(cajas)) {
        shell::ui::pintaFondo(caja, shell::ui::kAmarilloRequerido);
        m_ctx.sink.warning(QStringLiteral("TELORIN"), masterdata::ui::mensajeCajaSinEntrada(caja));
        caja->setFocus(Qt::OtherFocusReason);
        return;
    }
    // A rate typed short ("0.16") now shows its entry: the amount follows the rate stored.
    if (txtTasaOCuota->currentText() != tasaTecleada)
        CalcularImpuesto();
    const QString factor = txtTipoFactor->currentText();
    // Read again, because the list check may have replaced the rate text since the first reading.
    const QString tasa = leeTasa();
    ImpuestoPartida fila;
    fila.articulo = m_articulo ? m_articulo() : QString();
    fila.tipo = txtTipoImpuesto->currentText();
    fila.impuesto = txtImpuesto->currentText();
    fila.factor = factor;
    fila.base = tdbBaseImpuesto->valor();
    // The empty rate of an exempt tax does not parse and is stored as 0.
    fila.tasa = Decimal::parse(tasa).valueOr(Decimal(0));
    fila.importe = factor == kExento ? Decimal(0) : tdbImporteImpuesto->valor();
    if (m_editor.impuestos().modo() != 0) {
        // A change keeps the article the row was added with.
        const int r = m_editor.impuestos().renglon();
        // The row number is checked before use, as at() requires an existing index.
        if (r >= 0 && r < m_editor.impuestos().cuenta())
            fila.articulo = m_editor.impuestos().filas().at(r).articulo;
    }
    // The same call serves a new row and a changed one; the mode held in impuestos() tells them
    // apart.
    m_editor.impuestos().agrega(fila);
    muestra();
    LimpiaCamposImpuesto();
}

// Loads the selected row into the boxes for cmdAgregaImpuesto_Click to store. The grid does not
// change until then.
void PanelImpuestos::cmdModificaImpuesto_Click()
{
    const auto fila = m_editor.impuestos().modifica(MSFGDetImpuestos->currentRow());
    if (!fila)
        return;
    {
        // The signal is blocked and the handler called by hand below, so it runs exactly once,
        // even when the type is already the selected one and no signal would come.
        const QSignalBlocker bloqueo(txtTipoImpuesto);
        txtTipoImpuesto->setCurrentIndex(txtTipoImpuesto->findText(fila->tipo));
    }
    txtTipoImpuesto_Change();
    tdbBaseImpuesto->ponValor(fila->base);
    // These two texts run cambiaTasas, which reloads the rates and resets the amount. The rate can
    // be chosen only after them.
    txtImpuesto->setEditText(fila->impuesto);
    txtTipoFactor->setEditText(fila->factor);
    const QString tasa = masterdata::formatoTasa(fila->tasa);
    const QStringList items = textos(txtTasaOCuota);
    // A stored rate found in the list is selected as it is. Otherwise, if the list offers a range,
    // kRango goes in first to open the range box, and then the rate is placed in it. A rate that
    // fits neither case is shown as plain text, or blank when exempt.
    if (items.contains(tasa)) {
        txtTasaOCuota->setEditText(tasa);
    } else if (items.contains(kRango)) {
        txtTasaOCuota->setEditText(kRango);
        ponRango(masterdata::ajustaRango(fila->tasa, m_maximoRango));
    } else {
        txtTasaOCuota->setEditText(fila->factor == kExento ? QString() : tasa);
    }
    // Must come last: the changes above recompute or clear the amount, and the stored one may have
    // been typed by hand.
    tdbImporteImpuesto->ponValor(fila->importe);
}

void PanelImpuestos::cmdEliminaImpuesto_Click()
{
    // The notice depends on the result of elimina, but the grid is redrawn and the boxes are
    // blanked in either case.
    if (m_editor.impuestos().elimina(MSFGDetImpuestos->currentRow()))
        m_ctx.sink.info(QStringLiteral("VARNEL (validando partidas)"),
                        QStringLiteral("No existen Impuestos"));
    muestra();
    LimpiaCamposImpuesto();
}

// The type and the base stay, ready for another tax on the same base. Blanking the texts runs
// their handlers, which recompute the amount, so it is set to 0 at the end.
void PanelImpuestos::LimpiaCamposImpuesto()
{
    txtImpuesto->setEditText(QString());
    txtTipoFactor->setEditText(QString());
    txtTasaOCuota->setEditText(QString());
    tdbImporteImpuesto->ponValor(Decimal(0));
}

} // namespace capture::ui
