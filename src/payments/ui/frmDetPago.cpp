/*
 * Edits one paid document on a copy and gives it back only when it passes the checks. llena()
 * spreads m_original over the fields and the tax editor, documento() gathers them into a new
 * DocumentoPagado, and Aceptar() stores that as the result. Taxes exist in two forms: the panel
 * holds them on the document's whole base, and documento() scales them to the amount paid when
 * m_total is positive. The lower grid is drawn from documento() itself, so it shows the figures
 * that accepting would store.
 */
#include "payments/ui/frmDetPago.h"
#include "payments/ui/ClaveCombo.h"

#include "capture/Partida.h"
#include "capture/PartidasCaptura.h"
#include "capture/ui/CajaImporte.h"
#include "capture/ui/Controles.h"
#include "capture/ui/PanelImpuestos.h"
#include "masterdata/ArticuloImpuestos.h"
#include "masterdata/ClienteComun.h"
#include "masterdata/ui/CajaCatalogo.h"
#include "masterdata/ui/CatalogoCombos.h"
#include "platform/ui/Columns.h"
#include "platform/ui/KeyFilter.h"
#include "shell/Contexto.h"
#include "shell/FiltrosTecla.h"
#include "shell/ui/FormHelpers.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QFont>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace payments::ui {

namespace {

const QString kMascaraSaldo = QStringLiteral("###,###,###,###,##0.00");
// Fifteen nines, as many as the masks have integer places. Its negative is the floor of the
// outstanding balance box.
const Decimal kMaximo = Decimal::fromUnits(999999999999999);

// Selects the entry whose code, as clave() takes it from the entry's text, equals the given one;
// the first match wins. A code that is not in the list is handled by the kind of box, so that
// opening the form does not silently change the document.
void eligePorClave(QComboBox *c, const QString &codigo)
{
    for (int i = 0; i < c->count(); ++i)
        if (clave(c->itemText(i)) == codigo) {
            c->setCurrentIndex(i);
            return;
        }
    if (c->isEditable()) {
        // In an editable box the unknown code stays as typed text, and Aceptar() then asks for an
        // entry of the list.
        c->setEditText(codigo);
    } else if (!codigo.isEmpty()) {
        // A code the catalog no longer holds is still the document's: it stays visible.
        c->addItem(codigo);
        c->setCurrentIndex(c->count() - 1);
    } else {
        // No code means no selection. Leaving the first entry selected would give the document a
        // code it never had.
        c->setCurrentIndex(-1);
    }
}

// Turns a stored tax into a row of the editor. The whole-document base is preferred and the plain
// base is the fallback. The amount is worked out again from that base, because the stored one may
// belong to the payment's share: a base of 1000 at 0.16 gives 160. A tax without a rate gets zero
// for both rate and amount.
capture::ImpuestoPartida filaDe(const ImpuestoDocumento &i)
{
    capture::ImpuestoPartida f;
    f.tipo = i.retencion ? masterdata::kRetencion : masterdata::kTraslado;
    f.impuesto = i.impuesto;
    f.factor = i.tipoFactor;
    f.base = i.baseDocumento.value_or(i.base);
    f.tasa = i.tasaOCuota.value_or(Decimal());
    f.importe = i.tasaOCuota ? f.base.multiply(*i.tasaOCuota) : Decimal();
    return f;
}

} // namespace

frmDetPago::frmDetPago(shell::Contexto &ctx, const DocumentoPagado &documento,
                       std::optional<Decimal> totalDocumento, QWidget *parent)
    : QDialog(parent), m_ctx(ctx), m_original(documento), m_total(std::move(totalDocumento))
{
    setObjectName(QStringLiteral("frmDetPago"));
    setWindowTitle(QStringLiteral("Detalle de Documento"));
    // The order matters: the combos must exist before the catalogs fill them, and the catalogs
    // must be loaded before llena() looks for the document's codes in them.
    construye();
    auto &db = m_ctx.db();
    // The four loads all run while the list is being built, so one failing does not keep the
    // others from filling. A failure is reported and the form still opens.
    for (const auto &s : {masterdata::ui::LlenaMonedaDR(db, txtMonedaDR),
                          masterdata::ui::LlenaMetodoPagoDR(db, txtMetodoPagoDR),
                          masterdata::ui::LlenaObjetoImpDR(db, txtObjetoImp), impuestos->llenaCatalogos()})
        if (!s) {
            qWarning("frmDetPago: %s", qUtf8Printable(s.error().text()));
            m_ctx.sink.critical(QStringLiteral("TELORINA"), s.error().message);
        }
    llena();
}

frmDetPago::~frmDetPago() = default;

void frmDetPago::construye()
{
    auto *raiz = new QVBoxLayout(this);
    auto *arriba = new QHBoxLayout;
    arriba->addWidget(new QLabel(QStringLiteral("UUID:"), this));
    lblUUID = new QLabel(this);
    lblUUID->setObjectName(QStringLiteral("lblUUID"));
    QFont negrita = lblUUID->font();
    negrita.setBold(true);
    lblUUID->setFont(negrita);
    lblUUID->setTextInteractionFlags(Qt::TextSelectableByMouse);
    arriba->addWidget(lblUUID, 1);
    raiz->addLayout(arriba);

    auto *datos = new QGroupBox(QStringLiteral("Documento"), this);
    auto *f = new QFormLayout(datos);
    // Object names are plain ASCII, while the tooltips are read as UTF-8 because some hold
    // accented letters.
    const auto texto = [datos](const char *nombre, const char *ayuda) {
        auto *e = new QLineEdit(datos);
        e->setObjectName(QString::fromLatin1(nombre));
        e->setToolTip(QString::fromUtf8(ayuda));
        return e;
    };
    const auto lista = [datos](const char *nombre, bool editable, const char *ayuda) {
        auto *c = new QComboBox(datos);
        c->setObjectName(QString::fromLatin1(nombre));
        c->setEditable(editable);
        c->setToolTip(QString::fromUtf8(ayuda));
        return c;
    };
    const auto caja = [datos](const char *nombre, const QString &mascara, const Decimal &minimo,
                              const char *ayuda) {
        auto *c = new capture::ui::CajaImporte(nombre, mascara, minimo, kMaximo, datos);
        c->setToolTip(QString::fromUtf8(ayuda));
        return c;
    };
    txtSerieDR = texto("txtSerieDR", "");
    txtSerieDR->setMaxLength(25);
    tdbFolioDR = texto("tdbFolioDR", "");
    txtNumParcialidad = texto("txtNumParcialidad", "Numero de parcialidad.");
    txtMetodoPagoDR = lista("txtMetodoPagoDR", true, "Metodo de pago con el que se generó el documento.");
    txtMonedaDR = lista("txtMonedaDR", true, "Moneda del documento.");
    TDBEquivalenciaDR =
        texto("TDBEquivalenciaDR", "Equivalencia del documento cuando la moneda con la que se "
                                   "paga es diferente a la moneda del documento");
    TDBTCambioDR = caja("TDBTCambioDR", QStringLiteral("###,###,###,###,##0.000000"), Decimal(), "");
    // Hidden and left out of the form layout, but still needed: it carries the exchange rate from
    // llena() to documento().
    TDBTCambioDR->setVisible(false);
    txtObjetoImp = lista("txtObjetoImp", false, "");
    for (const auto &[c, campo] : {std::pair<QComboBox *, const char *>{txtMetodoPagoDR, "MetodoPagoDR"},
                                   {txtMonedaDR, "MonedaDR"},
                                   {txtObjetoImp, "ObjetoImpDR"}})
        masterdata::ui::cajaCatalogo(c, QString::fromLatin1(campo));
    TDBImpSaldoAnt = caja("TDBImpSaldoAnt", kMascaraSaldo, Decimal(), "Saldo anterior del documento.");
    TDBImpPagado =
        caja("TDBImpPagado", kMascaraSaldo, Decimal(), "Importe del pago que aplica a este documento.");
    // Negative only to show what the check refuses.
    TDBImpSaldoInsoluto =
        caja("TDBImpSaldoInsoluto", kMascaraSaldo, Decimal() - kMaximo, "Importe saldo Insoluto");
    // The casts give the braced list a single element type, which mixed pointer types would not
    // allow.
    for (QLineEdit *e : {static_cast<QLineEdit *>(TDBImpSaldoAnt), static_cast<QLineEdit *>(TDBImpPagado),
                         static_cast<QLineEdit *>(TDBImpSaldoInsoluto), TDBEquivalenciaDR})
        e->setAlignment(Qt::AlignRight);
    // Digits only, because documento() reads both texts with toInt(), which yields 0 for an empty
    // text or a number too large for an int.
    platform::ui::installKeyFilter(txtNumParcialidad, {shell::SoloDigitos});
    platform::ui::installKeyFilter(tdbFolioDR, {shell::SoloDigitos});
    f->addRow(QStringLiteral("Serie:"), txtSerieDR);
    f->addRow(QStringLiteral("Folio:"), tdbFolioDR);
    f->addRow(QStringLiteral("Num Parcialidad:"), txtNumParcialidad);
    f->addRow(QStringLiteral("Metodo de Pago DR:"), txtMetodoPagoDR);
    f->addRow(QStringLiteral("Moneda DR:"), txtMonedaDR);
    f->addRow(QStringLiteral("Equivalencia DR:"), TDBEquivalenciaDR);
    f->addRow(QStringLiteral("Objeto de Imp.:"), txtObjetoImp);
    f->addRow(QStringLiteral("Importe Saldo Anterior:"), TDBImpSaldoAnt);
    f->addRow(QStringLiteral("Importe Pagado:"), TDBImpPagado);
    f->addRow(QStringLiteral("Importe Saldo Insoluto:"), TDBImpSaldoInsoluto);
    auto *medio = new QHBoxLayout;
    medio->addWidget(datos);

    auto *marco = new QGroupBox(QStringLiteral("Impuestos"), this);
    auto *vi = new QVBoxLayout(marco);
    // The panel works on m_editor, the object that llena() loads and documento() reads, so the
    // taxes need no copying between panel and form.
    impuestos = new capture::ui::PanelImpuestos(m_ctx, m_editor, {}, marco);
    // The line taxes' article and line columns say nothing of a paid document.
    for (int c : {0, 7, 8})
        impuestos->MSFGDetImpuestos->setColumnHidden(c, true);
    const QString baseDocumento = QStringLiteral("Base del documento");
    impuestos->MSFGDetImpuestos->horizontalHeaderItem(2)->setText(baseDocumento);
    // Sized from the new caption plus 24 pixels of room, so that the longer text is not cut.
    impuestos->MSFGDetImpuestos->setColumnWidth(
        2, impuestos->MSFGDetImpuestos->fontMetrics().horizontalAdvance(baseDocumento) + 24);
    vi->addWidget(impuestos);
    lblProrrateo = new QLabel(marco);
    lblProrrateo->setObjectName(QStringLiteral("lblProrrateo"));
    lblProrrateo->setWordWrap(true);
    vi->addWidget(lblProrrateo);
    // Same column order as the rows that muestraProrrateo() builds.
    MSFGImpuestosPago = capture::ui::rejilla(marco, "MSFGImpuestosPago",
                                             {{"TipoImpuesto", 1100},
                                              {"Impuesto", 800},
                                              {"TipoFactor", 900},
                                              {"TasaOCuota", 1100},
                                              {"Base", 1600},
                                              {"Importe", 1600}});
    vi->addWidget(MSFGImpuestosPago);
    medio->addWidget(marco, 1);
    raiz->addLayout(medio);

    auto *botones = new QHBoxLayout;
    botones->addStretch();
    cmdAgregarPartidaDR = new QPushButton(QStringLiteral("Aceptar"), this);
    cmdAgregarPartidaDR->setObjectName(QStringLiteral("cmdAgregarPartidaDR"));
    botones->addWidget(cmdAgregarPartidaDR);
    raiz->addLayout(botones);

    resize(1150, 540);

    // editingFinished comes with Enter or the loss of focus, not when code sets the text, so
    // filling the form does not recalculate the stored balance.
    connect(TDBImpSaldoAnt, &QLineEdit::editingFinished, this, [this] { recalculaSaldo(); });
    connect(TDBImpPagado, &QLineEdit::editingFinished, this, [this] { recalculaSaldo(); });
    // The taxes grid is rewritten after every change of the panel's rows.
    auto *modelo = impuestos->MSFGDetImpuestos->model();
    // Both signals are needed, since removing a row emits no dataChanged. The slot fills the other
    // grid, so it does not set itself off again.
    connect(modelo, &QAbstractItemModel::dataChanged, this, [this] { muestraProrrateo(); });
    connect(modelo, &QAbstractItemModel::rowsRemoved, this, [this] { muestraProrrateo(); });
    connect(cmdAgregarPartidaDR, &QPushButton::clicked, this, [this] { Aceptar(); });
}

void frmDetPago::llena()
{
    const DocumentoPagado &d = m_original;
    lblUUID->setText(d.idDocumento);
    txtSerieDR->setText(d.serieF);
    // A folio of zero or less is shown as an empty box, which documento() reads back as 0.
    tdbFolioDR->setText(d.folioF > 0 ? QString::number(d.folioF) : QString());
    // A document of the system keeps its series and folio.
    txtSerieDR->setEnabled(!d.estaEnElSistema);
    tdbFolioDR->setEnabled(!d.estaEnElSistema);
    txtNumParcialidad->setText(QString::number(d.numParcialidad));
    eligePorClave(txtMetodoPagoDR, d.metodoPagoDR);
    eligePorClave(txtMonedaDR, d.monedaDR);
    eligePorClave(txtObjetoImp, d.objetoImpDR);
    TDBEquivalenciaDR->setText(d.equivalenciaDR);
    TDBTCambioDR->ponValor(d.tipoCambioDR);
    TDBImpSaldoAnt->ponValor(d.impSaldoAnt);
    TDBImpPagado->ponValor(d.impPagado);
    // The stored balance is shown as it came, without checking it against the two amounts; it is
    // recalculated once one of them has been edited.
    TDBImpSaldoInsoluto->ponValor(d.impSaldoInsoluto);
    QList<capture::ImpuestoPartida> filas;
    for (const ImpuestoDocumento &i : d.impuestos)
        filas << filaDe(i);
    // Comes after the fields are filled: drawing the panel changes its grid, the grid's signals
    // call muestraProrrateo(), and that reads the fields through documento().
    m_editor.abreCambio(0, filas, {});
    impuestos->muestra();
    // The same test as conTotal in documento(): a missing, zero or negative total means no
    // proration. The two must change together, or the label would describe something other than
    // what is calculated.
    if (!m_total || m_total->sign() <= 0)
        lblProrrateo->setText(QStringLiteral("El documento no tiene un total en el sistema: sus impuestos no "
                                             "se prorratean, capture la base que corresponde a este pago."));
    else
        lblProrrateo->setText(
            QStringLiteral("Impuestos de este pago, en proporción del importe pagado al total "
                           "del documento (%1):")
                .arg(capture::formatoMoneda2(*m_total)));
    // Drawn explicitly as well, because a document without taxes may cause no change in the
    // panel's grid.
    muestraProrrateo();
}

void frmDetPago::recalculaSaldo()
{
    // 1000.00 before and 400.00 paid leave 600.00. Paying 1200.00 leaves -200.00, which the box
    // can show because its minimum is negative. The taxes follow, since their share depends on the
    // amount paid.
    TDBImpSaldoInsoluto->ponValor(TDBImpSaldoAnt->valor() - TDBImpPagado->valor());
    muestraProrrateo();
}

platform::Result<DocumentoPagado> frmDetPago::documento() const
{
    // Starting from the original keeps what has no editable field here, such as the UUID and
    // whether the document is in the system. Nothing in the form is changed, so this can run on
    // each redraw as well as on accepting.
    DocumentoPagado d = m_original;
    d.serieF = txtSerieDR->text().trimmed().toUpper();
    d.folioF = tdbFolioDR->text().trimmed().toInt();
    d.numParcialidad = txtNumParcialidad->text().trimmed().toInt();
    d.metodoPagoDR = clave(txtMetodoPagoDR->currentText());
    d.monedaDR = clave(txtMonedaDR->currentText());
    d.equivalenciaDR = TDBEquivalenciaDR->text().trimmed();
    d.tipoCambioDR = TDBTCambioDR->valor();
    d.objetoImpDR = clave(txtObjetoImp->currentText());
    d.impSaldoAnt = TDBImpSaldoAnt->valor();
    d.impPagado = TDBImpPagado->valor();
    d.impSaldoInsoluto = TDBImpSaldoInsoluto->valor();
    const bool conTotal = m_total && m_total->sign() > 0;
    ImpuestosFactura completos;
    // Zero stands in when there is no usable total; that value is not used for a division, because
    // the early return below skips the proration.
    completos.total = conTotal ? *m_total : Decimal();
    for (const capture::ImpuestoPartida &f : m_editor.impuestos().filas()) {
        ImpuestoDocumento i;
        i.retencion = f.tipo == masterdata::kRetencion;
        // The panel's tax text is translated to its code through the database. A failed lookup
        // ends the whole reading, while an empty answer keeps the text as entered, trimmed.
        auto codigo = capture::claveImpuesto(m_ctx.db(), f.impuesto);
        if (!codigo)
            return codigo.error();
        i.impuesto = codigo->isEmpty() ? f.impuesto.trimmed() : *codigo;
        i.tipoFactor = f.factor;
        i.base = f.base;
        // An exempt tax has neither rate nor amount. Both stay unset rather than zero, and the
        // lower grid leaves their cells blank.
        if (f.factor != masterdata::kExento) {
            i.tasaOCuota = f.tasa;
            i.importe = f.base.multiply(f.tasa);
        }
        // Recorded beside the base only when the base is about to be scaled. filaDe() prefers this
        // value, so the form can show the whole base instead of a share of it.
        if (conTotal)
            i.baseDocumento = f.base;
        completos.impuestos << i;
    }
    // Without a total there is nothing to divide by, so the taxes go out exactly as entered;
    // without taxes there is nothing to scale.
    if (!conTotal || completos.impuestos.isEmpty()) {
        d.impuestos = completos.impuestos;
        return d;
    }
    // The share is the amount paid over the document's total. With a total of 1160, a base of 1000
    // at 0.16 and 580 paid, the share is one half: a base of 500 and a tax of 80.
    auto prorrateados = prorrateaImpuestos(completos, d.impPagado);
    if (!prorrateados)
        return prorrateados.error();
    d.impuestos = *prorrateados;
    return d;
}

void frmDetPago::muestraProrrateo()
{
    // Amounts of six decimals are wider than the columns' starting widths.
    platform::ui::widenToContents(impuestos->MSFGDetImpuestos);
    QList<QStringList> filas;
    // When the document cannot be read the grid is simply emptied. This runs on each edit, so the
    // error is left for Aceptar() to report.
    const auto d = documento();
    if (d)
        for (const ImpuestoDocumento &i : d->impuestos)
            filas << QStringList{i.retencion ? masterdata::kRetencion : masterdata::kTraslado,
                                 i.impuesto,
                                 i.tipoFactor,
                                 i.tasaOCuota ? capture::formatoTasa6(*i.tasaOCuota) : QString(),
                                 capture::formatoMoneda6(i.base),
                                 i.importe ? capture::formatoMoneda6(*i.importe) : QString()};
    capture::ui::llenaRejilla(MSFGImpuestosPago, filas);
}

bool frmDetPago::Aceptar()
{
    // The document's catalog boxes name an entry of their lists, or nothing is taken; the boxes of
    // a tax not added are the tax's "Agregar"'s.
    if (QComboBox *caja = masterdata::ui::cajaSinEntrada({txtMetodoPagoDR, txtMonedaDR, txtObjetoImp})) {
        m_ctx.sink.warning(QStringLiteral("TELORINA"), masterdata::ui::mensajeCajaSinEntrada(caja));
        caja->setFocus(Qt::OtherFocusReason);
        return false;
    }
    // Read again from the fields instead of from the grid, so the result does not depend on the
    // last redraw.
    auto d = documento();
    if (!d) {
        qWarning("frmDetPago: %s", qUtf8Printable(d.error().text()));
        m_ctx.sink.critical(QStringLiteral("TELORINA"), d.error().message);
        return false;
    }
    // True means that the check had something to say and it was shown; the form stays open with
    // the edits intact.
    if (shell::ui::muestraAviso(this, revisaDocumentoPagado(*d), m_ctx.sink))
        return false;
    // Stored before accept(), whose signals may lead a listener to ask for resultado(). The
    // refusals above return earlier and leave the previous result untouched.
    m_resultado = *d;
    accept();
    return true;
}

} // namespace payments::ui
