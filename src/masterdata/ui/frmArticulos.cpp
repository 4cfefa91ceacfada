/*
 * Shows one article in an editor that adds (ACTION 1), modifies (2) or deletes (3) it, together
 * with its taxes. The constructor builds the widgets, loads the lists and the article's tax rows,
 * and connects the signals last; the article's own fields come in through EscribeArticulo(). Taxes
 * are edited in m_impuestos, and the grid is only a drawing of that list. Aceptar checks the
 * boxes, gathers them with leeArticulo() and saves article and taxes in one call, with the mark of
 * the database they were read from. If the save finds that mark outdated, the editor reads
 * everything again and stays open.
 */
#include "masterdata/ui/frmArticulos.h"

#include "masterdata/ArticuloDb.h"
#include "masterdata/ui/CajaCatalogo.h"
#include "masterdata/ui/CatalogoCombos.h"
#include "masterdata/ui/frmCatalogoClaves33.h"
#include "masterdata/ui/frmClientes.h"
#include "platform/Twips.h"
#include "platform/ui/Columns.h"
#include "shell/Contexto.h"
#include "shell/ErrorGeneral.h"
#include "shell/FiltrosTecla.h"
#include "shell/Permisos.h"
#include "shell/Restauracion.h"
#include "shell/ui/FormHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyle>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <limits>

namespace masterdata::ui {

namespace {

using platform::Decimal;
using shell::ui::cajaEntera;
using shell::ui::kAmarilloRequerido;
using shell::ui::pintaFondo;

// The units are millionths: 999999999999999 hundredths times 10000 gives 9999999999999990000
// units, which is 9999999999999.99. That product is above the largest signed 64-bit integer, about
// 9.22e18, so it has to be worked out in 128 bits.
const Decimal kPrecioMaximo =
    Decimal::fromUnits(platform::Int128(999999999999999) * 10000); // 9999999999999.99
const QString kMascaraPrecio = QStringLiteral("$#,###,###,###,##0.00");

// The price box: a number with at most two decimals within the box's range, with or without
// the currency sign and thousands separators it is shown with.
class ValidadorPrecio : public QValidator {
public:
    using QValidator::QValidator;
    // The beginnings of a number (nothing, a sign, a currency sign) are Intermediate, so that the
    // operator can type on from them. The limit is on the absolute value, so negative prices pass
    // within the same range.
    State validate(QString &input, int &) const override
    {
        const QString t = input.trimmed();
        if (t.isEmpty() || t == QLatin1String("-") || t == QLatin1String("$") || t == QLatin1String("-$"))
            return Intermediate;
        // Counts the characters after the point: "$1,234.56" has 9 with the point at position 6,
        // so 9 - 6 - 1 = 2 passes, while a third decimal gives 3 and the key is refused.
        const qsizetype punto = t.indexOf(u'.');
        if (punto >= 0 && t.size() - punto - 1 > 2)
            return Invalid;
        auto valor = Decimal::parseDisplay(t);
        if (!valor)
            return Invalid;
        return valor->abs() <= kPrecioMaximo ? Acceptable : Invalid;
    }
};

// A value that toInt64() can't deliver counts as 0.
qint64 entero64(const Decimal &d)
{
    return d.toInt64().value_or(0);
}

} // namespace

// The order matters: conecta() comes last so that filling the combos in Form_Load() doesn't set
// off the change handlers, which would clear the rate list and query the database while the lists
// are still loading.
frmArticulos::frmArticulos(shell::Contexto &ctx, int accion, qint64 claveArt, QWidget *parent)
    : QWidget(parent), ACTION(accion), ClaveArt(claveArt), m_ctx(ctx)
{
    construye();
    Form_Load();
    conecta();
}

// The object names set here are more than labels: revisa() and cmdAgregaImpuesto_Click() find the
// control to mark by comparing them with the name given in a notice. A renamed control has to be
// renamed in those notices too.
void frmArticulos::construye()
{
    setObjectName(QStringLiteral("frmArticulos"));
    setWindowTitle(QStringLiteral("Catálogo de Artículos"));
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);

    tdbClave = cajaEntera(this, "tdbClave", -99999, std::numeric_limits<int>::max());
    txtArticulo = new QLineEdit(this);
    txtArticulo->setObjectName(QStringLiteral("txtArticulo"));
    txtArticulo->setMaxLength(20);
    cmbUnidad = combo(this, "cmbUnidad", true);
    txtClaveProdServ = new QLineEdit(this);
    txtClaveProdServ->setObjectName(QStringLiteral("txtClaveProdServ"));
    txtClaveUnidad = new QLineEdit(this);
    txtClaveUnidad->setObjectName(QStringLiteral("txtClaveUnidad"));
    txtDescripcion = new QPlainTextEdit(this);
    txtDescripcion->setObjectName(QStringLiteral("txtDescripcion"));
    txtDescripcion->setToolTip(QStringLiteral("Describa la Descripcion del Articulo"));
    // Without this, Tab would put a tab character into the description instead of moving to the
    // next box.
    txtDescripcion->setTabChangesFocus(true);
    tdbPrecio = new QLineEdit(this);
    tdbPrecio->setObjectName(QStringLiteral("tdbPrecio"));
    tdbPrecio->setAlignment(Qt::AlignRight);
    tdbPrecio->setValidator(new ValidadorPrecio(tdbPrecio));

    // Carried through the editor, never shown.
    fraGravado = new QGroupBox(QStringLiteral("Impuesto Gravado/No Gravado"), this);
    fraGravado->setObjectName(QStringLiteral("fraGravado"));
    ChkGrabado = new QCheckBox(QStringLiteral("Imp Grabado?"), fraGravado);
    ChkGrabado->setObjectName(QStringLiteral("ChkGrabado"));
    tdbPorcentajeIva = cajaEntera(fraGravado, "tdbPorcentajeIva", 0, 99);
    fraGravado->setVisible(false);

    fraDescuento = new QGroupBox(QStringLiteral("Descuento"), this);
    fraDescuento->setObjectName(QStringLiteral("fraDescuento"));
    fraDescuento->setToolTip(QStringLiteral("Descuento Aplica al Facturar"));
    tdbPorcentajeDscto = cajaEntera(fraDescuento, "tdbPorcentajeDscto", 0, 99);
    tdbPorcentajeDscto->setToolTip(fraDescuento->toolTip());
    txtDescuento = new QLineEdit(fraDescuento);
    txtDescuento->setObjectName(QStringLiteral("txtDescuento"));
    txtDescuento->setMaxLength(45);
    txtDescuento->setAlignment(Qt::AlignRight);
    txtDescuento->setToolTip(fraDescuento->toolTip());
    QFont negrita = txtDescuento->font();
    negrita.setBold(true);
    txtDescuento->setFont(negrita);

    cmdBuscarClaveProdServ = boton(this, "cmdBuscarClaveProdServ", QStringLiteral("..."));
    cmdBuscarClaveUnidad = boton(this, "cmdBuscarClaveUnidad", QStringLiteral("..."));

    fraImpuestos = new QGroupBox(QStringLiteral("Impuestos"), this);
    fraImpuestos->setObjectName(QStringLiteral("fraImpuestos"));
    txtTipoImpuesto = combo(fraImpuestos, "txtTipoImpuesto", false);
    txtTipoImpuesto->addItems({kRetencion, kTraslado});
    // The first entry added to an empty combo becomes current; the operator has to choose the type
    // himself.
    txtTipoImpuesto->setCurrentIndex(-1);
    cmdEliminaImpuesto = boton(fraImpuestos, "cmdEliminaImpuesto", QStringLiteral("Eliminar"));
    cmdModificaImpuesto = boton(fraImpuestos, "cmdModificaImpuesto", QStringLiteral("Modificar"));
    cmdAgregaImpuesto = boton(fraImpuestos, "cmdAgregaImpuesto", QStringLiteral("Agregar"));
    txtTasaOCuota = combo(fraImpuestos, "txtTasaOCuota", true);
    txtTipoFactor = combo(fraImpuestos, "txtTipoFactor", true);
    txtTipoFactor->lineEdit()->setMaxLength(20);
    txtImpuesto = combo(fraImpuestos, "txtImpuesto", true);
    txtImpuesto->lineEdit()->setMaxLength(50);
    cajaCatalogo(txtImpuesto, QStringLiteral("Impuesto"));
    cajaCatalogo(txtTipoFactor, QStringLiteral("TipoFactor"));
    cajaCatalogo(txtTasaOCuota, QStringLiteral("TasaOCuota"));
    MSFGImpuestosArticulo = new QTableWidget(fraImpuestos);
    MSFGImpuestosArticulo->setObjectName(QStringLiteral("MSFGImpuestosArticulo"));
    MSFGImpuestosArticulo->setEditTriggers(QAbstractItemView::NoEditTriggers);
    MSFGImpuestosArticulo->setSelectionBehavior(QAbstractItemView::SelectRows);
    MSFGImpuestosArticulo->setSelectionMode(QAbstractItemView::SingleSelection);
    MSFGImpuestosArticulo->verticalHeader()->setVisible(false);
    tdbRangoTasaOCuota = new QLineEdit(fraImpuestos);
    tdbRangoTasaOCuota->setObjectName(QStringLiteral("tdbRangoTasaOCuota"));
    tdbRangoTasaOCuota->setAlignment(Qt::AlignRight);
    shell::ui::anchoParaTexto(tdbRangoTasaOCuota, QStringLiteral("0.000000"));
    updRangoTasaOCuota = new QWidget(fraImpuestos);
    updRangoTasaOCuota->setObjectName(QStringLiteral("updRangoTasaOCuota"));
    cmdSubeRango = new QToolButton(updRangoTasaOCuota);
    cmdSubeRango->setObjectName(QStringLiteral("cmdSubeRango"));
    cmdSubeRango->setArrowType(Qt::UpArrow);
    cmdBajaRango = new QToolButton(updRangoTasaOCuota);
    cmdBajaRango->setObjectName(QStringLiteral("cmdBajaRango"));
    cmdBajaRango->setArrowType(Qt::DownArrow);
    auto *flechas = new QVBoxLayout(updRangoTasaOCuota);
    flechas->setContentsMargins(0, 0, 0, 0);
    flechas->setSpacing(0);
    flechas->addWidget(cmdSubeRango);
    flechas->addWidget(cmdBajaRango);
    lblRangoTasaOCuota = new QLabel(QStringLiteral("- - -"), fraImpuestos);
    lblRangoTasaOCuota->setObjectName(QStringLiteral("lblRangoTasaOCuota"));

    txtObjetoImp = combo(this, "txtObjetoImp", true);
    cajaCatalogo(txtObjetoImp, QStringLiteral("ObjetoImp"));
    cmdAceptar = boton(this, "cmdAceptar", QStringLiteral("Aceptar"));
    cmdCancelar = boton(this, "cmdCancelar", QStringLiteral("Salir"));

    auto *impuestos = new QGridLayout(fraImpuestos);
    impuestos->addWidget(new QLabel(QStringLiteral("Tipo de Impuesto:"), fraImpuestos), 0, 0);
    impuestos->addWidget(txtTipoImpuesto, 0, 1);
    impuestos->addWidget(new QLabel(QStringLiteral("Impuesto:"), fraImpuestos), 1, 0);
    impuestos->addWidget(txtImpuesto, 1, 1);
    impuestos->addWidget(new QLabel(QStringLiteral("Tipo Factor:"), fraImpuestos), 2, 0);
    impuestos->addWidget(txtTipoFactor, 2, 1);
    impuestos->addWidget(new QLabel(QStringLiteral("Tasa o Cuota:"), fraImpuestos), 3, 0);
    impuestos->addWidget(txtTasaOCuota, 3, 1);
    auto *rango = new QHBoxLayout;
    rango->addWidget(tdbRangoTasaOCuota);
    rango->addWidget(updRangoTasaOCuota);
    rango->addWidget(lblRangoTasaOCuota);
    impuestos->addLayout(rango, 4, 1);
    auto *botonesImpuesto = new QHBoxLayout;
    botonesImpuesto->addWidget(cmdAgregaImpuesto);
    botonesImpuesto->addWidget(cmdModificaImpuesto);
    botonesImpuesto->addWidget(cmdEliminaImpuesto);
    impuestos->addLayout(botonesImpuesto, 5, 0, 1, 2);
    // The grid stands to the right of the capture boxes and spans all six rows, 0 to 5, from the
    // tax type down to the buttons.
    impuestos->addWidget(MSFGImpuestosArticulo, 0, 2, 6, 1);

    auto *descuento = new QHBoxLayout(fraDescuento);
    descuento->addWidget(txtDescuento);
    descuento->addWidget(tdbPorcentajeDscto);
    descuento->addWidget(new QLabel(QStringLiteral("%"), fraDescuento));

    auto *campos = new QGridLayout;
    int fila = 0;
    // Puts a label, its box and an optional button on one row and moves `fila` on, so a new line
    // goes in by adding a call at its place. After the eight calls below `fila` is 8, the row the
    // discount frame takes.
    auto renglon = [&](const QString &etiqueta, QWidget *w, QWidget *extra = nullptr) {
        campos->addWidget(new QLabel(etiqueta, this), fila, 0);
        campos->addWidget(w, fila, 1);
        if (extra)
            campos->addWidget(extra, fila, 2);
        ++fila;
    };
    renglon(QStringLiteral("Clave:"), tdbClave);
    renglon(QStringLiteral("Artículo / Codigo :"), txtArticulo);
    renglon(QStringLiteral("Unidad:"), cmbUnidad);
    renglon(QStringLiteral("ClaveProdServ:"), txtClaveProdServ, cmdBuscarClaveProdServ);
    renglon(QStringLiteral("ClaveUnidad:"), txtClaveUnidad, cmdBuscarClaveUnidad);
    renglon(QStringLiteral("Descripción:"), txtDescripcion);
    renglon(QStringLiteral("Precio:"), tdbPrecio);
    renglon(QStringLiteral("Objeto de Impuesto:"), txtObjetoImp);
    campos->addWidget(fraDescuento, fila++, 1);

    auto *botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(cmdAceptar);
    botones->addWidget(cmdCancelar);
    auto *principal = new QVBoxLayout(this);
    principal->addLayout(campos);
    principal->addWidget(fraImpuestos);
    principal->addLayout(botones);

    instalaFiltroTeclas(txtArticulo, encadena({shell::Mayusculas, shell::CaracteresValidos}));
    // The key is put in upper case first and then checked for valid characters. With 1399
    // characters in the box one more key still passes; from 1400 on each key becomes 0 except 8,
    // the backspace, without which a full box could not be shortened. Text that gets in without a
    // key press isn't counted here; the lengths are checked again in revisa().
    instalaFiltroTeclas(txtDescripcion, [this](int tecla) {
        tecla = shell::CaracteresValidos(shell::Mayusculas(tecla));
        return tecla != 8 && txtDescripcion->toPlainText().size() >= 1400 ? 0 : tecla;
    });
    instalaFiltroTeclas(cmbUnidad, [this](int tecla) { return SoloLetras(shell::Mayusculas(tecla)); });
}

// Called once, from the constructor. A second call would connect each signal twice, and one click
// on Agregar would then run its handler twice.
void frmArticulos::conecta()
{
    connect(cmdAceptar, &QPushButton::clicked, this, &frmArticulos::cmdAceptar_Click);
    connect(cmdCancelar, &QPushButton::clicked, this, &frmArticulos::cmdCancelar_Click);
    connect(cmdBuscarClaveProdServ, &QPushButton::clicked, this, &frmArticulos::cmdBuscarClaveProdServ_Click);
    connect(cmdBuscarClaveUnidad, &QPushButton::clicked, this, &frmArticulos::cmdBuscarClaveUnidad_Click);
    // `activated` comes only from the operator's own choice, so filling the box in code leaves its
    // colour alone. White takes away the yellow that avisa() painted.
    connect(txtObjetoImp, &QComboBox::activated, this, [this] { pintaFondo(txtObjetoImp, Qt::white); });
    connect(txtTipoImpuesto, &QComboBox::currentIndexChanged, this, &frmArticulos::txtTipoImpuesto_Change);
    // These three boxes take typed text, so their handlers follow the text and not the index: they
    // run at each change of it, whether typed, chosen or set in code.
    connect(txtImpuesto, &QComboBox::editTextChanged, this, &frmArticulos::txtImpuesto_Change);
    connect(txtTipoFactor, &QComboBox::editTextChanged, this, &frmArticulos::txtTipoFactor_Change);
    connect(txtTasaOCuota, &QComboBox::editTextChanged, this, &frmArticulos::txtTasaOCuota_Change);
    // editingFinished comes with Enter or when the box loses the focus, so a rate half typed isn't
    // corrected under the operator's hands. It doesn't come from setText(), which is why other
    // methods call the handler themselves.
    connect(tdbRangoTasaOCuota, &QLineEdit::editingFinished, this, &frmArticulos::tdbRangoTasaOCuota_Change);
    connect(cmdSubeRango, &QToolButton::clicked, this, [this] { updRangoTasaOCuota_Paso(+1); });
    connect(cmdBajaRango, &QToolButton::clicked, this, [this] { updRangoTasaOCuota_Paso(-1); });
    connect(cmdAgregaImpuesto, &QPushButton::clicked, this, &frmArticulos::cmdAgregaImpuesto_Click);
    connect(cmdModificaImpuesto, &QPushButton::clicked, this, &frmArticulos::cmdModificaImpuesto_Click);
    connect(cmdEliminaImpuesto, &QPushButton::clicked, this, &frmArticulos::cmdEliminaImpuesto_Click);
}

// Returns false in every case, so that a check can show the error and fail in a single statement,
// as revisa() does.
bool frmArticulos::reporta(const platform::Error &e)
{
    shell::MuestraErrorGeneral(m_ctx.sink, e.code, e, m_ctx.ErrorInsercion);
    return false;
}

void frmArticulos::Form_Load()
{
    // The mark is taken before anything is read and goes along with the save, which uses it to
    // tell whether the data came from the database as it now stands. EscribeArticulo() puts the
    // mark of the article's own reading in its place.
    m_marca = shell::MarcaLectura(m_ctx.db());
    move(0, 0);
    cmbUnidad->addItems(unidadesArticulo());
    cmbUnidad->setEditText(kUnidadInicial);
    txtDescuento->setText(kDescuentoInicial);
    tdbPrecio->setText(Decimal(0).format(kMascaraPrecio));
    // Has to run before CargaImpuestosArticulo(): it empties the tax list and sets up the columns,
    // and the stored rows are then added to them.
    preparaImpuestos();
    CargaCatalogoObjetoImp();
    switch (ACTION) {
    case 1:
        setWindowTitle(QStringLiteral("Agregando un artículo"));
        // leeArticulo() takes the id from this box, so a new article goes to the save with id 0.
        tdbClave->setValue(0);
        break;
    case 2:
        setWindowTitle(QStringLiteral("Modificando un artículo"));
        CargaImpuestosArticulo();
        break;
    case 3:
        setWindowTitle(QStringLiteral("Eliminando un artículo"));
        CargaImpuestosArticulo();
        break;
    default: break;
    }
    tdbClave->setEnabled(false);
    // Disabling a group box disables what is inside it, so fraImpuestos takes the tax combos, the
    // grid and their buttons with it.
    if (ACTION == 3) {
        // The opened form is the whole confirmation of a delete: only Aceptar and Salir respond.
        for (QWidget *w : std::initializer_list<QWidget *>{txtArticulo, cmbUnidad, txtClaveProdServ,
                                                           txtClaveUnidad, txtDescripcion, tdbPrecio,
                                                           fraGravado, fraDescuento, cmdBuscarClaveProdServ,
                                                           cmdBuscarClaveUnidad, fraImpuestos, txtObjetoImp})
            w->setEnabled(false);
    }
}

void frmArticulos::CargaCatalogoObjetoImp()
{
    if (auto s = LlenaObjetoImp(m_ctx.db(), txtObjetoImp); !s)
        reporta(s.error());
}

// Shows an article read by the caller, with the mark taken for that reading. The ObjetoImp list
// must be loaded already, because the article's key is looked up among its entries; the
// constructor sees to that. The taxes aren't touched here.
void frmArticulos::EscribeArticulo(const Articulo &a, const QString &marca)
{
    m_marca = marca;
    tdbClave->setValue(int(a.id));
    txtArticulo->setText(a.articulo);
    txtDescripcion->setPlainText(a.descripcion);
    tdbPrecio->setText(a.precio.format(kMascaraPrecio));
    cmbUnidad->setEditText(a.unidad);
    ChkGrabado->setChecked(a.gravado == 1);
    // The exact percentage is kept aside, since its spin box holds whole numbers from 0 to 99.
    // leeArticulo() gives this copy back, so opening and saving an article doesn't round the
    // value.
    m_pgravado = a.pgravado;
    tdbPorcentajeIva->setValue(int(entero64(a.pgravado)));
    txtDescuento->setText(a.descripDescuento);
    tdbPorcentajeDscto->setValue(int(entero64(a.pdescuento)));
    txtClaveProdServ->setText(a.claveProdServ);
    txtClaveUnidad->setText(a.claveUnidad);
    QStringList items;
    for (int i = 0; i < txtObjetoImp->count(); ++i)
        items << txtObjetoImp->itemText(i);
    // A key that no entry matches gives a negative position, and the box then stays as it was.
    if (const int pos = SeleccionaPorClave(items, a.objetoImp, QStringLiteral("-")); pos >= 0)
        txtObjetoImp->setCurrentIndex(pos);
}

int frmArticulos::SoloLetras(int KeyAscii) const
{
    return SoloLetrasArticulo(KeyAscii, cmbUnidad->currentText());
}

// Gathers the boxes into an article without checking them; revisa() calls it for the lengths and
// cmdAceptar_Click() for the save. The taxes aren't part of the result and go to the save
// separately, as m_impuestos.
Articulo frmArticulos::leeArticulo() const
{
    Articulo a;
    a.id = tdbClave->value();
    a.articulo = txtArticulo->text();
    a.descripcion = txtDescripcion->toPlainText();
    a.unidad = cmbUnidad->currentText();
    // An empty price box is a price of 0.
    a.precio = Decimal::parseDisplay(tdbPrecio->text()).valueOr(Decimal(0));
    a.gravado = ChkGrabado->isChecked() ? 1 : 0;
    a.pgravado = m_pgravado;
    a.descripDescuento = txtDescuento->text();
    a.pdescuento = Decimal(tdbPorcentajeDscto->value());
    a.claveProdServ = txtClaveProdServ->text();
    a.claveUnidad = txtClaveUnidad->text();
    // The key is cut from the text shown, with the same "-" by which EscribeArticulo() finds the
    // entry, so the two separators must stay alike.
    a.objetoImp = TraeClaveCombo(txtObjetoImp->currentText(), QStringLiteral("-"), -1);
    return a;
}

// The focus is set last, after the sink has returned, so that the operator ends up in the box that
// needs correcting.
void frmArticulos::avisa(QWidget *control, const QString &titulo, const QString &texto)
{
    pintaFondo(control, kAmarilloRequerido);
    m_ctx.sink.warning(titulo, texto);
    control->setFocus(Qt::OtherFocusReason);
}

// Checks the boxes one by one and stops at the first that fails, with its message already shown,
// so the caller only has to return. The required boxes are checked before the catalogue is asked
// about them, and the lengths come last, on the article as it would be saved.
bool frmArticulos::revisa()
{
    auto &sink = m_ctx.sink;
    // The description is a multi-line box; its required check says what CampoRequerido says.
    if (txtDescripcion->toPlainText().trimmed().isEmpty()) {
        const QString nombre = shell::ui::nombreCampo(txtDescripcion);
        avisa(txtDescripcion, QStringLiteral("VARNEL (Validando  el campo ") + nombre + u')',
              QStringLiteral("El campo ") + nombre + QStringLiteral(" es requerido"));
        return false;
    }
    pintaFondo(txtDescripcion, Qt::white);
    // The trimmed text is written back to the boxes because the required check, the catalogue
    // look-up and leeArticulo() each read it from there. A key of blanks only thus counts as
    // empty.
    txtClaveProdServ->setText(txtClaveProdServ->text().trimmed());
    txtClaveUnidad->setText(txtClaveUnidad->text().trimmed());
    // The second box isn't looked at when the first fails, so the operator gets one message at a
    // time.
    if (shell::ui::CampoRequerido(txtClaveProdServ, sink) || shell::ui::CampoRequerido(txtClaveUnidad, sink))
        return false;
    auto &db = m_ctx.db();
    // There are two ways to fail: an error of the query goes to reporta(), while a query that
    // worked but found no such key is the operator's to correct and marks the box.
    auto producto = TraeClaveCatalogoTexto(db, txtClaveProdServ->text(), CatalogoClaves::ClaveProdServ);
    if (!producto)
        return reporta(producto.error());
    if (!*producto) {
        avisa(txtClaveProdServ, QStringLiteral("TELORINR"),
              QStringLiteral("La Clave Producto/Servicio no es Válido."));
        return false;
    }
    auto unidad = TraeClaveCatalogoTexto(db, txtClaveUnidad->text(), CatalogoClaves::ClaveUnidad);
    if (!unidad)
        return reporta(unidad.error());
    if (!*unidad) {
        avisa(txtClaveUnidad, QStringLiteral("TELORINR"), QStringLiteral("La Clave Unidad no es Válido."));
        return false;
    }
    if (txtObjetoImp->currentText().isEmpty()) {
        avisa(txtObjetoImp, QStringLiteral("TELORINR (Validando  el campo ObjetoImp)"),
              QStringLiteral("El campo ObjetoImp es requerido"));
        return false;
    }
    // Has to come before leeArticulo(), which cuts the key from the text of this box.
    if (!tomaTecleado(txtObjetoImp)) {
        avisa(txtObjetoImp, QStringLiteral("TELORINR"), mensajeCajaSinEntrada(txtObjetoImp));
        return false;
    }
    // When modifying, the article's own id goes along so that its unchanged code doesn't count as
    // taken: article 15 passes 15. A new article passes 0.
    auto libre = codigoArticuloLibre(db, txtArticulo->text(), ACTION == 2 ? tdbClave->value() : 0);
    if (!libre)
        return reporta(libre.error());
    if (!*libre) {
        m_ctx.sink.warning(
            QStringLiteral("Agregando Articulos TELORIn"),
            QStringLiteral("Ya existe un producto con la misma clave de Articulo, Intente nuevamente"));
        txtArticulo->setFocus(Qt::OtherFocusReason);
        return false;
    }
    // The notice names its control, and the child of that object name is marked. If no child has
    // the name, the save still stops but no message is shown, so the names given there and in
    // construye() must agree.
    if (const auto aviso = revisaLongitudesArticulo(leeArticulo())) {
        if (auto *control = findChild<QWidget *>(aviso->control))
            avisa(control, aviso->titulo, aviso->texto);
        return false;
    }
    return true;
}

// Turns ACTION into the mode of the save; any other value does nothing. On success the order is:
// id in the box, message, signal, close. On failure the editor stays open with what was typed,
// unless recarga() replaces it.
void frmArticulos::cmdAceptar_Click()
{
    ModoArticulo modo;
    switch (ACTION) {
    case 1: modo = ModoArticulo::Agregar; break;
    case 2: modo = ModoArticulo::Modificar; break;
    case 3: modo = ModoArticulo::Eliminar; break;
    default: return;
    }
    // A delete skips the checks, so an article can still be removed when its keys are no longer in
    // the catalogues.
    if (modo != ModoArticulo::Eliminar && !revisa())
        return;
    // The save checks the operator's right as the database holds it now (the editor is reached
    // from the line editor too) and that the article was read from this database.
    auto id = guardaArticulo(m_ctx.db(), {m_ctx.UsuarioActual, m_marca}, modo, leeArticulo(), m_impuestos);
    // A Validation error is a message meant for the operator and is shown as it is; other errors
    // go through the general error report.
    if (!id) {
        if (id.error().kind == platform::ErrorKind::Validation)
            m_ctx.sink.info(QStringLiteral("TELORIN"), id.error().message);
        else
            reporta(id.error());
        // The data on screen came from an earlier state of the database. Reading it again also
        // renews the mark, so the next Aceptar can pass; nothing is saved until the operator
        // presses it.
        if (id.error().code == QLatin1String(shell::kCodigoLeidaAntes))
            recarga();
        return;
    }
    tdbClave->setValue(int(*id));
    m_ctx.sink.info(QStringLiteral("TELORINA"),
                    shell::MensajeGuardado(modo == ModoArticulo::Agregar     ? shell::Guardado::Alta
                                           : modo == ModoArticulo::Modificar ? shell::Guardado::Cambio
                                                                             : shell::Guardado::Baja));
    // Sent before the form closes, so that receivers get the id while the editor still stands.
    emit articuloGuardado(*id);
    shell::ui::cierraForma(this);
}

// What the database holds now, after a restore took away what the editor had read.
void frmArticulos::recarga()
{
    // Taken before the article is read, so the mark is never newer than the data shown under it.
    // For an existing article it reaches m_marca only through EscribeArticulo(); if a reading
    // fails on the way, the old mark stays and so do the boxes.
    const QString marca = shell::MarcaLectura(m_ctx.db());
    if (ACTION == 1) {
        m_marca = marca; // nothing was read but the lists, which the restore does not change
        return;
    }
    // The qualification is needed: inside the class the plain name means the member that reads the
    // boxes.
    const auto leido = masterdata::leeArticulo(m_ctx.db(), ClaveArt);
    if (!leido) {
        reporta(leido.error());
        return;
    }
    if (!*leido) {
        m_ctx.sink.info(
            QStringLiteral("TELORINA"),
            QStringLiteral("El artículo %1 no existe en la base de datos restaurada.").arg(ClaveArt));
        shell::ui::cierraForma(this);
        return;
    }
    // Works on a copy, so that the boxes change only after both keys have been looked up.
    Articulo a = **leido;
    // Runs the same look-up for the two key fields through pointers to members, each paired with
    // its own catalogue. The result replaces the stored value before the article is shown.
    for (auto [campo, catalogo] : {std::pair{&Articulo::claveProdServ, CatalogoClaves::ClaveProdServ},
                                   std::pair{&Articulo::claveUnidad, CatalogoClaves::ClaveUnidad}}) {
        auto clave = TraeClaveCatalogo(m_ctx.db(), a.*campo, catalogo);
        if (!clave) {
            reporta(clave.error());
            return;
        }
        a.*campo = *clave;
    }
    EscribeArticulo(a, marca);
    // CargaImpuestosArticulo() only adds rows; without emptying the list first the old taxes would
    // stay beside the ones read now.
    m_impuestos.reinicia();
    CargaImpuestosArticulo();
}

void frmArticulos::cmdCancelar_Click()
{
    shell::ui::cierraForma(this);
}

void frmArticulos::cmdBuscarClaveProdServ_Click()
{
    abreClaves(QStringLiteral("ClaveProdServ"));
}

void frmArticulos::cmdBuscarClaveUnidad_Click()
{
    abreClaves(QStringLiteral("ClaveUnidad"));
}

// Null until one of the two search buttons has been pressed.
frmCatalogoClaves33 *frmArticulos::buscadorClaves() const
{
    return m_claves;
}

// Both buttons share one search window, made at the first use and owned by the editor as its
// parent. Later calls show the same window again and bring it to the front if it was hidden behind
// others.
void frmArticulos::abreClaves(const QString &catalogo)
{
    if (!m_claves)
        m_claves = new frmCatalogoClaves33(m_ctx, this);
    // Set at each call and before show(), since the window may last have served the other
    // catalogue.
    m_claves->CATALOGO = catalogo;
    m_claves->FORMULARIO = this;
    m_claves->show();
    m_claves->raise();
    m_claves->activateWindow();
}

// ---- The tax frame ----------------------------------------------------------------------------

void frmArticulos::preparaImpuestos()
{
    m_impuestos.reinicia();
    InicializaGridImpuestos();
    muestraImpuestos();
    auto &db = m_ctx.db();
    // The three lists are all loaded before the loop looks at the first result, so one that fails
    // doesn't keep the others from being filled, and each failure gets its own report.
    for (const auto &s : {LlenaImpuesto(db, txtImpuesto), LlenaTipoFactor(db, txtTipoFactor),
                          LlenaTasaOCuota(db, txtTasaOCuota)})
        if (!s)
            reporta(s.error());
    // The range box stays off until the range entry is chosen as the rate.
    habilitaRango(false);
    ponRango(Decimal(0));
}

// Sets the headings and widths once. The column order is the one in which muestraImpuestos()
// writes its texts, so the two lists must change together. Widths are in twips; Partida has 0 and
// is hidden but still holds its value.
void frmArticulos::InicializaGridImpuestos()
{
    const struct {
        const char *encabezado;
        int ancho;
    } columnas[] = {{"TipoImpuesto", 1100},
                    {"Impuesto", 1800},
                    {"TipoFactor", 1200},
                    {"TasaOCuota", 1200},
                    {"Partida", 0}};
    MSFGImpuestosArticulo->setColumnCount(int(std::size(columnas)));
    for (int i = 0; i < int(std::size(columnas)); ++i) {
        MSFGImpuestosArticulo->setHorizontalHeaderItem(
            i, new QTableWidgetItem(QLatin1String(columnas[i].encabezado)));
        platform::ui::setColumnWidth(MSFGImpuestosArticulo, i, columnas[i].ancho / platform::kTwipsPerPixel);
        MSFGImpuestosArticulo->setColumnHidden(i, columnas[i].ancho == 0);
    }
    // Every shown column in sight when the editor opens, room for a vertical scroll bar kept.
    MSFGImpuestosArticulo->setMinimumWidth(MSFGImpuestosArticulo->horizontalHeader()->length() +
                                           2 * MSFGImpuestosArticulo->frameWidth() +
                                           style()->pixelMetric(QStyle::PM_ScrollBarExtent));
}

void frmArticulos::muestraImpuestos()
{
    // Draws the whole list anew, so it has to be called after each change to m_impuestos. Grid row
    // r shows row r of the list, which lets Modificar and Eliminar pass currentRow() on as it is.
    const auto &filas = m_impuestos.filas();
    // Read before the row count changes, because removing rows can move the current cell.
    const int actual = MSFGImpuestosArticulo->currentRow();
    // The grid never has fewer than one data row: with no tax the single row is blank.
    MSFGImpuestosArticulo->setRowCount(std::max<int>(1, int(filas.size())));
    for (int r = 0; r < MSFGImpuestosArticulo->rowCount(); ++r) {
        const ImpuestoArticulo f = r < filas.size() ? filas.at(r) : ImpuestoArticulo{};
        const QStringList textos = {f.tipo, f.impuesto, f.factor, f.tasa,
                                    f.partida ? QString::number(*f.partida) : QString()};
        for (int c = 0; c < textos.size(); ++c)
            MSFGImpuestosArticulo->setItem(r, c, new QTableWidgetItem(textos.at(c)));
    }
    // Keeps the operator's row where possible. With three rows and row 2 current, removing one
    // leaves two, and the clamp gives row 1; with no current row, -1 becomes 0.
    MSFGImpuestosArticulo->setCurrentCell(std::clamp(actual, 0, MSFGImpuestosArticulo->rowCount() - 1), 0);
}

// Adds the stored taxes to m_impuestos without emptying it, so the caller must start from an empty
// list: preparaImpuestos() sees to that at opening and recarga() by its own reset.
void frmArticulos::CargaImpuestosArticulo()
{
    auto filas = leeImpuestosArticulo(m_ctx.db(), ClaveArt);
    if (!filas) {
        reporta(filas.error());
        return;
    }
    for (const auto &f : *filas)
        m_impuestos.cargaFila(f);
    muestraImpuestos();
}

// First step of the chain type, factor, rate: a new type empties the tax and the factor and loads
// the factors that go with it. The list of taxes itself stays. Clearing comes before the query, so
// after a failure no factors of the former type are left to choose.
void frmArticulos::txtTipoImpuesto_Change()
{
    txtTipoFactor->clear();
    txtTipoFactor->setEditText(QString());
    txtImpuesto->setEditText(QString());
    auto factores = leeTiposFactorArticulo(m_ctx.db(), txtTipoImpuesto->currentText());
    if (!factores) {
        reporta(factores.error());
        return;
    }
    agregaSinElegir(txtTipoFactor, *factores);
}

void frmArticulos::txtImpuesto_Change()
{
    cambiaTasas(true);
}

void frmArticulos::txtTipoFactor_Change()
{
    cambiaTasas(false);
    // An exempt tax has no rate, so its box is closed. This comes after cambiaTasas(), which has
    // emptied the box by then.
    txtTasaOCuota->setEnabled(txtTipoFactor->currentText() != kExento);
}

// Loads the rates for the type, tax and factor now shown; `porImpuesto` tells the query which of
// the two boxes changed. The old list and range go first, so a failed query leaves no rates and a
// maximum of 0.
void frmArticulos::cambiaTasas(bool porImpuesto)
{
    txtTasaOCuota->clear();
    txtTasaOCuota->setEditText(QString());
    reiniciaRango();
    auto filas = leeTasasArticulo(m_ctx.db(), porImpuesto ? CambioTasa::Impuesto : CambioTasa::Factor,
                                  txtImpuesto->currentText(), txtTipoFactor->currentText(),
                                  txtTipoImpuesto->currentText());
    if (!filas) {
        reporta(filas.error());
        return;
    }
    const ListaTasas lista = armaListaTasas(*filas);
    // Set before the entries are added, because txtTasaOCuota_Change() shows this maximum as soon
    // as the range entry appears in the box.
    m_maximoRango = lista.maximo;
    agregaSinElegir(txtTasaOCuota, lista.items);
}

void frmArticulos::reiniciaRango()
{
    m_maximoRango = Decimal(0);
    ponRango(Decimal(0));
    lblRangoTasaOCuota->setText(QStringLiteral("- - -"));
    habilitaRango(false);
}

void frmArticulos::habilitaRango(bool si)
{
    tdbRangoTasaOCuota->setEnabled(si);
    updRangoTasaOCuota->setEnabled(si);
    lblRangoTasaOCuota->setEnabled(si);
}

// Choosing the range entry opens the range box and shows the limit that cambiaTasas() left in
// m_maximoRango. Any other text only closes the box; its value and label stay until
// reiniciaRango() clears them.
void frmArticulos::txtTasaOCuota_Change()
{
    if (txtTasaOCuota->currentText() == kRango) {
        lblRangoTasaOCuota->setText(etiquetaRango(m_maximoRango));
        habilitaRango(true);
    } else {
        habilitaRango(false);
    }
}

// Text that isn't a number counts as 0, so an emptied box gives the steps and the limit something
// to start from.
Decimal frmArticulos::valorRango() const
{
    return Decimal::parse(tdbRangoTasaOCuota->text()).valueOr(Decimal(0));
}

void frmArticulos::ponRango(const Decimal &valor)
{
    tdbRangoTasaOCuota->setText(formatoTasa(valor));
}

// Brings the typed value within the rule for m_maximoRango and rewrites it in the rate format.
// Safe to repeat is not assumed elsewhere: callers run it just before they use the value.
void frmArticulos::tdbRangoTasaOCuota_Change()
{
    ponRango(ajustaRango(valorRango(), m_maximoRango));
}

// `sentido` is +1 for the up arrow and -1 for the down arrow. The step starts from the value in
// the box, also when it was typed and not yet adjusted.
void frmArticulos::updRangoTasaOCuota_Paso(int sentido)
{
    ponRango(pasoRango(valorRango(), sentido, m_maximoRango));
}

void frmArticulos::cmdAgregaImpuesto_Click()
{
    // Reads the four boxes into a row with no partida. When the rate box shows the range entry,
    // the row gets the number from the range box instead, in the rate format, so the word for the
    // range is never stored as a rate.
    const auto leeCaptura = [this] {
        QString tasa = txtTasaOCuota->currentText();
        if (tasa == kRango) {
            // The range rule has run before the value is taken.
            tdbRangoTasaOCuota_Change();
            tasa = formatoTasa(valorRango());
        }
        return ImpuestoArticulo{txtTipoImpuesto->currentText(), txtImpuesto->currentText(),
                                txtTipoFactor->currentText(), tasa, std::nullopt};
    };
    // This first reading serves the checks only; the row that is added is read again further down.
    const ImpuestoArticulo captura = leeCaptura();
    const auto aviso = validaCapturaImpuesto(captura.tipo, captura.impuesto, captura.factor, captura.tasa);
    // Each combo checked before the failing one passed and turns white.
    for (QWidget *w :
         std::initializer_list<QWidget *>{txtTipoImpuesto, txtImpuesto, txtTipoFactor, txtTasaOCuota}) {
        // The notice names one of these boxes. Those before it have passed; those after it keep
        // their colour, since they haven't been judged yet.
        if (aviso && w->objectName() == aviso->control) {
            avisa(w, aviso->titulo, aviso->texto);
            return;
        }
        pintaFondo(w, Qt::white);
    }
    // What is typed in the catalog boxes is an entry of their lists, shown whole, or the row is not
    // added; an exempt tax has no rate.
    QList<QComboBox *> cajas{txtImpuesto, txtTipoFactor};
    if (captura.factor != kExento)
        cajas << txtTasaOCuota;
    if (QComboBox *caja = cajaSinEntrada(cajas)) {
        avisa(caja, QStringLiteral("TELORIN"), mensajeCajaSinEntrada(caja));
        return;
    }
    // Read anew, because the check above may have put the whole entry where only part of it was
    // typed, and `captura` still holds the typed text.
    m_impuestos.agrega(leeCaptura());
    muestraImpuestos();
    LimpiaCapturaImpuesto();
}

// Puts the chosen row back into the capture boxes. The order type, tax, factor, rate is needed
// because each handler empties boxes that come later in the chain: a rate set before the factor
// would be wiped out again.
void frmArticulos::cmdModificaImpuesto_Click()
{
    const auto fila = m_impuestos.modifica(MSFGImpuestosArticulo->currentRow());
    if (!fila)
        return;
    // Each value set runs its handler, also when the combo already showed it.
    {
        // With the combo's signal blocked, the handler runs exactly once, by the call after the
        // block. Unblocked, a changed value would run it twice and an unchanged one only by that
        // call.
        const QSignalBlocker bloqueo(txtTipoImpuesto);
        txtTipoImpuesto->setCurrentIndex(txtTipoImpuesto->findText(fila->tipo));
    }
    txtTipoImpuesto_Change();
    {
        const QSignalBlocker bloqueo(txtImpuesto);
        txtImpuesto->setEditText(fila->impuesto);
    }
    txtImpuesto_Change();
    {
        const QSignalBlocker bloqueo(txtTipoFactor);
        txtTipoFactor->setEditText(fila->factor);
    }
    // Only now are type, tax and factor all in place, so this call loads the rate list that the
    // search below relies on.
    txtTipoFactor_Change();
    // One pass finds the first entry equal to the stored rate and whether the list offers a range.
    // An equal entry wins: a stored 0.160000 that is listed is shown as itself, and only an
    // unlisted one goes to the range box.
    bool hayRango = false;
    int igual = -1;
    for (int i = 0; i < txtTasaOCuota->count(); ++i) {
        if (txtTasaOCuota->itemText(i) == fila->tasa && igual < 0)
            igual = i;
        hayRango = hayRango || txtTasaOCuota->itemText(i) == kRango;
    }
    if (igual >= 0) {
        txtTasaOCuota->setEditText(fila->tasa);
    } else if (hayRango) {
        // The signal isn't blocked here: setting the range entry opens the range box and shows its
        // limit. The stored rate is written after that and then held to the limit.
        txtTasaOCuota->setEditText(kRango);
        tdbRangoTasaOCuota->setText(fila->tasa);
        tdbRangoTasaOCuota_Change();
    } else {
        // The catalog no longer lists the stored rate: it is shown as stored.
        txtTasaOCuota->setEditText(fila->tasa);
    }
}

void frmArticulos::cmdEliminaImpuesto_Click()
{
    const bool aviso = m_impuestos.elimina(MSFGImpuestosArticulo->currentRow());
    // Redrawn before the message, so that the grid behind it already shows the list as it is now.
    muestraImpuestos();
    if (aviso)
        m_ctx.sink.info(QStringLiteral("VARNEL (validando partidas)"),
                        QStringLiteral("No existen Impuestos"));
    LimpiaCapturaImpuesto();
}

// The tax type stays chosen, so several taxes of one type can be entered in a row. Emptying a box
// that held text runs its handler, which reloads the rate list and resets the range.
void frmArticulos::LimpiaCapturaImpuesto()
{
    txtImpuesto->setEditText(QString());
    txtTipoFactor->setEditText(QString());
    txtTasaOCuota->setEditText(QString());
}

} // namespace masterdata::ui
