/*
 * Runs the capture window of a lease receipt: it builds the widgets, fills them from the database
 * and turns their contents into the structures that the checks and the generator read. The
 * constructor keeps an order: widgets, catalogs and branches, then the header's signals and the
 * event filters, so the first fill runs none of the header's handlers. Afterwards a change in one
 * box can rewrite others (receipt type, payment method, use, regime), and members such as
 * m_completando and m_metodoAplicado stop those writes from feeding back. Generating and
 * previewing both pass through revisa before documento is built.
 */
#include "capture/ui/frmFacturar.h"

#include "capture/GeneraRecibo.h"
#include "capture/ui/AvisoGenerado.h"
#include "capture/ui/Controles.h"
#include "capture/ui/DetalleArticulos.h"
#include "capture/ui/PanelPlegable.h"
#include "cfdi/ValidaVigenciaCertificado.h"
#include "masterdata/ArticuloDb.h"
#include "masterdata/CatalogoConsultas.h"
#include "masterdata/Cliente.h"
#include "masterdata/ClienteComun.h"
#include "masterdata/ui/CajaCatalogo.h"
#include "masterdata/ui/CatalogoCombos.h"
#include "masterdata/ui/frmClientes.h"
#include "masterdata/ui/frmGridClientes.h"
#include "platform/ui/KeyFilter.h"
#include "platform/ui/ScrollPanel.h"
#include "printing/ui/EntornoImpresion.h"
#include "shell/Contexto.h"
#include "shell/FiltrosTecla.h"
#include "shell/Permisos.h"
#include "shell/TextoUtil.h"
#include "shell/ui/FormHelpers.h"
#include "shell/ui/frmAyuda.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace capture::ui {

using platform::Buttons;
using platform::Decimal;
using platform::Icon;
using shell::ui::textoCelda;

namespace {

const QString kArrendamientos = QStringLiteral("Arrendamientos");
const QString kTitulo = QStringLiteral("TELORINA");
// This text is also the sign of a marked field: revisa compares each widget's style sheet with it
// to take off the marks of the last attempt, so a mark set with any other text would stay on
// screen.
const QString kAmarillo = QStringLiteral("background-color: rgb(255, 255, 128);");

QComboBox *combo(QWidget *padre, const char *nombre, bool editable = true)
{
    auto *c = nuevoCombo(padre, nombre, editable);
    if (editable) {
        // Enter must not add the typed text to the list, and completion follows the form's rules.
        c->setInsertPolicy(QComboBox::NoInsert);
        c->setCompleter(nullptr);
    }
    return c;
}

// An empty first entry, so that a choice made in the list can be taken back.
void conEntradaVacia(QComboBox *c)
{
    // The search for an exactly empty entry keeps a second call on the same list from adding
    // another blank. Inserting at 0 moves the other entries down one, so callers take row 0 as
    // "nothing chosen".
    if (c->findText(QString()) < 0)
        c->insertItem(0, QString());
}

QTableWidget *rejilla(QWidget *padre, const char *nombre, const QStringList &columnas)
{
    // The grid starts with one blank row, so its row count cannot tell an empty list from a list
    // of one line. The number of filled rows is kept apart, in PartidaRelacionados and
    // PartidaAddenda.
    auto *t = new QTableWidget(1, int(columnas.size()), padre);
    t->setObjectName(QString::fromLatin1(nombre));
    t->setHorizontalHeaderLabels(columnas);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->verticalHeader()->setVisible(false);
    t->horizontalHeader()->setStretchLastSection(true);
    t->setMinimumHeight(110);
    return t;
}

void fijaCelda(QTableWidget *t, int fila, int columna, const QString &valor)
{
    // The table owns its items and deletes the one it replaces, so the same cell can be written
    // again, as the editing of a related document does.
    t->setItem(fila, columna, new QTableWidgetItem(valor));
}

// Removes the selected row of a grid that keeps at least one row; the count of filled rows
// follows. True when the list had at most one row (the caller tells the operator).
bool eliminaFila(QTableWidget *t, int &cuenta)
{
    // A spare row is added before the last one goes, so the grid keeps its blank row. With three
    // lines, one is removed and the count is 2. With one line, the grid grows to two rows, drops
    // back to one blank row, and the count is 0. With none, the blank row is swapped for another
    // and the count stays 0.
    const bool vacia = cuenta < 2;
    if (vacia)
        t->insertRow(t->rowCount());
    // With no row selected the first one is taken.
    const int fila = t->currentRow() >= 0 ? t->currentRow() : 0;
    t->removeRow(fila);
    if (cuenta > 0)
        --cuenta;
    return vacia;
}

void vaciaRejilla(QTableWidget *t, int &cuenta)
{
    // clearContents leaves the column titles in place. The row count of 1 and the count of 0
    // restore the state that the first insertion expects.
    t->clearContents();
    t->setRowCount(1);
    cuenta = 0;
}

Decimal valor(const QLineEdit *e)
{
    // Thousands commas and the peso sign are dropped before parsing, so "$1,250.50" is read as
    // 1250.50. Text that does not parse gives a default Decimal with no error, so a caller that
    // must tell a bad entry apart needs the typed text as well.
    const auto d = Decimal::parse(e->text().trimmed().remove(QLatin1Char(',')).remove(QLatin1Char('$')));
    return d ? *d : Decimal();
}

void llenaCombo(QComboBox *c, const QStringList &lista)
{
    c->clear();
    c->addItems(lista);
    // The first entry is shown as a proposal that the operator can change; an empty list leaves
    // the box empty instead of keeping the previous address.
    c->setEditText(lista.isEmpty() ? QString() : lista.first());
}

// The entry of a catalog box for a customer's text as the customer form keeps it ("ESTADOS
// UNIDOS", "usa", "Transferencia"), found as if the operator typed it; -1 when it names none or
// several, for the operator to choose.
int entradaCliente(const QComboBox *caja, const QString &texto)
{
    return masterdata::buscaEntrada(masterdata::ui::entradasCaja(caja), texto);
}

void filtra(QWidget *caja, QList<platform::ui::KeyFilter::Filter> filtros)
{
    platform::ui::installKeyFilter(caja, std::move(filtros));
}

} // namespace

// The PAC configuration and the print environment are created once, here, and serve each receipt
// and preview made from this form. construye must come first in the body, because the later steps
// use the widget pointers it sets.
frmFacturar::frmFacturar(shell::Contexto &ctx, ModulosCaptura modulos, QWidget *parent)
    : QWidget(parent), m_ctx(ctx), m_modulos(std::move(modulos)),
      m_config(pac::LeeConfiguracionPac(ctx.settings, ctx.secretos)),
      m_impresion(std::make_unique<printing::ui::EntornoImpresion>(ctx.db(), ctx.sink))
{
    setObjectName(QStringLiteral("frmFacturar"));
    setWindowTitle(QStringLiteral("Recibo de Arrendamiento"));
    construye();
    // Every list of a catalog is the one catalog box: what is typed there is an entry or is refused,
    // the field named as the checks name it.
    for (const auto &[caja, campo] : std::initializer_list<std::pair<QComboBox *, const char *>>{
             {txtRegimenFiscalReceptor, "RegimenFiscalReceptor"},
             {txtUsoCFDI, "UsoCFDI"},
             {txtFormaPago, "FormaPago"},
             {txtMetodoPago, "MetodoPago"},
             {txtMoneda, "Moneda"},
             {txtTipoDeComprobante, "TipoDeComprobante"},
             {txtExportacion, "Exportacion"},
             {txtPeriodicidad, "Periodicidad"},
             {txtMeses, "Meses"},
             {txtTipoRelacion, "TipoRelacion"},
             {txtPais, "Pais"},
             {txtResidenciaFiscal, "ResidenciaFiscal"},
             {txtComplementos, "Tipo de Complemento"}}) {
        masterdata::ui::cajaCatalogo(caja, QString::fromLatin1(campo));
        // Where the checks have their own words for the field, a text that names no entry gets them.
        if (const QString propio = mensajeCatalogo(QString::fromLatin1(campo)); !propio.isEmpty())
            masterdata::ui::palabrasCaja(caja, kTituloRevision, propio);
    }
    auto &db = m_ctx.db();
    // The braced list runs all the fillers, in order, before the loop looks at the first result.
    // One catalog that fails is therefore reported without keeping the others from loading, and
    // the form still opens.
    for (const auto &s :
         {masterdata::ui::LlenaRegimenFiscalReceptor(db, txtRegimenFiscalReceptor),
          masterdata::ui::LlenaExportacion(db, txtExportacion),
          masterdata::ui::LlenaPeriodicidad(db, txtPeriodicidad), masterdata::ui::LlenaMeses(db, txtMeses),
          masterdata::ui::LlenaFormaPago(db, txtFormaPago), masterdata::ui::LlenaMoneda(db, txtMoneda),
          masterdata::ui::LlenaMetodoPago(db, txtMetodoPago),
          masterdata::ui::LlenaTipoRelacion(db, txtTipoRelacion),
          masterdata::ui::LlenaUsoCFDI(db, txtUsoCFDI),
          masterdata::ui::LlenaResidenciaFiscal(db, txtResidenciaFiscal),
          masterdata::ui::LlenaPais(db, txtPais)})
        if (!s)
            reporta(s.error());
    // This has to follow the filling of the use list, which may bring that entry in. eligeRegimen
    // calls it again for the same reason, after it filters the list.
    quitaUsoPagos();
    conEntradaVacia(txtPeriodicidad);
    conEntradaVacia(txtMeses);
    // Row 0 is the blank entry that conEntradaVacia has just ensured, so the form opens with no
    // global period.
    txtPeriodicidad->setCurrentIndex(0);
    txtMeses->setCurrentIndex(0);
    txtTipoRelacion->setEditText(QString());
    InicializarFormulario();
    // The signals are connected after the lists are filled. The currency's handler has therefore
    // not run for the entry now shown, and the call that follows sets its decimals and its
    // exchange rate by hand.
    conectaEncabezado();
    txtMoneda_Change();
    // This goes last because it walks the children that exist at that moment: a named control
    // created later would get neither context help nor the handling in eventFilter.
    instalaFiltros();
    if (m_modulos.ayuda && m_modulos.ayuda->AyudaActiva())
        m_modulos.ayuda->ActivaAyuda(this);
}

// The forms linked to this capture call back into it: they go first.
frmFacturar::~frmFacturar()
{
    // Closing a form may already destroy it. The QPointer then reads null, and the delete that
    // follows does nothing.
    for (const QPointer<QWidget> &w : std::as_const(m_modulosAbiertos))
        if (w) {
            w->close();
            delete w.data();
        }
}

// Builds the header tab as a scrolled stack of groups and folding panels, then the item tab and
// the buttons. The order of the two tabs matters: txtTipoDeComprobante_Change hides the items by
// index 1, and revisa returns to the general data by index 0.
void frmFacturar::construye()
{
    auto *raiz = new QVBoxLayout(this);

    auto *documentoCaja = new QGroupBox(QStringLiteral("Documento"), this);
    auto *fd = new QGridLayout(documentoCaja);
    cmbSucursal = combo(documentoCaja, "cmbSucursal", false);
    cmbDocumento = combo(documentoCaja, "cmbDocumento", false);
    cmbDocumento->addItem(kArrendamientos);
    txtSerie = combo(documentoCaja, "txtSerie", false);
    txtLugarExpedicion = nuevoTexto(documentoCaja, "txtLugarExpedicion");
    txtLugarExpedicion->setReadOnly(true);
    txtRegimen = nuevoTexto(documentoCaja, "txtRegimen");
    txtRegimen->setReadOnly(true);
    fd->addWidget(new QLabel(QStringLiteral("Sucursal:"), documentoCaja), 0, 0);
    fd->addWidget(cmbSucursal, 0, 1);
    fd->addWidget(new QLabel(QStringLiteral("Documento:"), documentoCaja), 0, 2);
    fd->addWidget(cmbDocumento, 0, 3);
    fd->addWidget(new QLabel(QStringLiteral("Serie:"), documentoCaja), 0, 4);
    fd->addWidget(txtSerie, 0, 5);
    fd->addWidget(new QLabel(QStringLiteral("Lugar de Expedición:"), documentoCaja), 1, 0);
    fd->addWidget(txtLugarExpedicion, 1, 1);
    fd->addWidget(new QLabel(QStringLiteral("Regimen Fiscal:"), documentoCaja), 1, 2);
    fd->addWidget(txtRegimen, 1, 3);
    raiz->addWidget(documentoCaja);

    TabControl = new QTabWidget(this);
    TabControl->setObjectName(QStringLiteral("TabControl"));
    raiz->addWidget(TabControl, 1);

    auto *movil = new QWidget;
    // fondos looks this widget up by its name. Under another name it would drop out of that list,
    // and the pointer over the header's background would no longer bring up the form's general
    // help.
    movil->setObjectName(QStringLiteral("frameMovilEncabezado"));
    // A panel that asks for its fields' whole width, so the form opens wide enough for them.
    frameFondoEncabezado = platform::ui::scrollPanel(movil);
    frameFondoEncabezado->setObjectName(QStringLiteral("frameFondoEncabezado"));
    auto *pila = new QVBoxLayout(movil);

    // The receiver and the fiscal header, always shown.
    auto *receptor = new QGroupBox(QStringLiteral("Receptor"), movil);
    auto *fr = new QGridLayout(receptor);
    cmdBuscarCliente = new QPushButton(QStringLiteral("Buscar Cliente"), receptor);
    // The object name differs from the member's name, and it is the one that counts for the
    // context help, whose key here becomes FRMFACTURAR_CMDBUSCAR.
    cmdBuscarCliente->setObjectName(QStringLiteral("cmdBuscar"));
    txtRFC = combo(receptor, "txtRFC");
    txtNombreCliente = combo(receptor, "txtNombreCliente");
    // A company's name reads whole without scrolling the box.
    txtNombreCliente->setMinimumContentsLength(36);
    txtNombreCliente->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    txtCorreoElectronico = nuevoTexto(receptor, "txtCorreoElectronico");
    auto *frameRFC = marcoRfcGenerico(receptor, optNacional, optExtranjero);
    fr->addWidget(new QLabel(QStringLiteral("RFC:"), receptor), 0, 0);
    fr->addWidget(txtRFC, 0, 1);
    fr->addWidget(frameRFC, 0, 2, 2, 1);
    fr->addWidget(cmdBuscarCliente, 0, 3);
    fr->addWidget(new QLabel(QStringLiteral("Nombre:"), receptor), 1, 0);
    fr->addWidget(txtNombreCliente, 1, 1);
    fr->addWidget(new QLabel(QStringLiteral("Correo:"), receptor), 2, 0);
    fr->addWidget(txtCorreoElectronico, 2, 1);
    fr->setColumnStretch(1, 1);
    pila->addWidget(receptor);

    auto *fiscal = new QGroupBox(QStringLiteral("Datos Fiscales"), movil);
    auto *ff = new QGridLayout(fiscal);
    txtRegimenFiscalReceptor = combo(fiscal, "txtRegimenFiscalReceptor");
    txtUsoCFDI = combo(fiscal, "txtUsoCFDI");
    txtFormaPago = combo(fiscal, "txtFormaPago");
    txtMetodoPago = combo(fiscal, "txtMetodoPago");
    txtMoneda = combo(fiscal, "txtMoneda");
    tdbTipoCambio = nuevoTexto(fiscal, "tdbTipoCambio");
    tdbTipoCambio->setText(QStringLiteral("1"));
    txtTipoDeComprobante = combo(fiscal, "txtTipoDeComprobante");
    txtExportacion = combo(fiscal, "txtExportacion");
    // The authority's lists only: a typed period would reach the receipt unchecked.
    txtPeriodicidad = combo(fiscal, "txtPeriodicidad", false);
    txtMeses = combo(fiscal, "txtMeses", false);
    txtAnio = combo(fiscal, "txtAnio", false);
    txtAnio->setToolTip(QStringLiteral("Año del periodo del comprobante global."));
    txtPlazo = nuevoTexto(fiscal, "txtPlazo");
    txtPlazo->setText(QStringLiteral("0"));
    txtObservaciones = nuevoTexto(fiscal, "txtObservaciones");
    const QList<QPair<QString, QWidget *>> campos = {
        {QStringLiteral("Rég Fiscal Receptor:"), txtRegimenFiscalReceptor},
        {QStringLiteral("Uso CFDI:"), txtUsoCFDI},
        {QStringLiteral("Metodo de Pago:"), txtMetodoPago},
        {QStringLiteral("Forma Pago:"), txtFormaPago},
        {QStringLiteral("Tipo de Moneda:"), txtMoneda},
        {QStringLiteral("Tipo de Cambio:"), tdbTipoCambio},
        {QStringLiteral("Tipo Comprobante:"), txtTipoDeComprobante},
        {QStringLiteral("Exportación:"), txtExportacion},
        {QStringLiteral("Periodicidad:"), txtPeriodicidad},
        {QStringLiteral("Meses:"), txtMeses},
        {QStringLiteral("Año:"), txtAnio},
        {QStringLiteral("Plazo:"), txtPlazo},
        {QStringLiteral("Observaciones:"), txtObservaciones},
    };
    // Two fields go on each row, each with its label on the left. Entry 5, the exchange rate,
    // lands on row 2 with its label in column 2 and its box in column 3. A new entry in the middle
    // of the list moves all those after it.
    for (int i = 0; i < campos.size(); ++i) {
        ff->addWidget(new QLabel(campos.at(i).first, fiscal), i / 2, (i % 2) * 2);
        ff->addWidget(campos.at(i).second, i / 2, (i % 2) * 2 + 1);
    }
    ff->setColumnStretch(1, 1);
    ff->setColumnStretch(3, 1);
    pila->addWidget(fiscal);

    auto *tituloCliente = new QLabel(QStringLiteral("Datos del Cliente"));
    tituloCliente->setObjectName(QStringLiteral("lblFrameDatosCliente"));
    frameDatosCliente = new PanelPlegable(QStringLiteral("frameDatosCliente"), tituloCliente, false, movil);
    construyeCliente(frameDatosCliente->contenido());
    pila->addWidget(frameDatosCliente);

    chkTipoRelacion = new QCheckBox(QStringLiteral("¿Agregar Documentos Relacionados?"));
    chkTipoRelacion->setObjectName(QStringLiteral("chkTipoRelacion"));
    frameRelacionados = new PanelPlegable(QStringLiteral("frameRelacionados"), chkTipoRelacion, true, movil);
    // The name also gives this button its context help, since instalaFiltros passes over controls
    // without one.
    frameRelacionados->alternador()->setObjectName(QStringLiteral("cmdVerCompRelacionados"));
    construyeRelacionados(frameRelacionados->contenido());
    pila->addWidget(frameRelacionados);

    chkAddenda = new QCheckBox(QStringLiteral("¿Incluir Addenda?"));
    chkAddenda->setObjectName(QStringLiteral("chkAddenda"));
    frameAddendas = new PanelPlegable(QStringLiteral("frameAddendas"), chkAddenda, true, movil);
    frameAddendas->alternador()->setObjectName(QStringLiteral("cmdVerAddenda"));
    construyeAddendas(frameAddendas->contenido());
    pila->addWidget(frameAddendas);

    chkComplemento = new QCheckBox(QStringLiteral("¿Incluir Complemento?"));
    chkComplemento->setObjectName(QStringLiteral("chkComplemento"));
    frameComplementos = new PanelPlegable(QStringLiteral("frameComplementos"), chkComplemento, true, movil);
    frameComplementos->alternador()->setObjectName(QStringLiteral("cmdVerComplemento"));
    construyeComplementos(frameComplementos->contenido());
    pila->addWidget(frameComplementos);
    pila->addStretch();
    // The moving frame is as tall as its stack: the scroll area scrolls it rather than squeeze
    // the fields when a panel unfolds.
    const auto ajustaAltura = [movil, pila] {
        // The layout caches its size hint. Without invalidate, the height read on the next line
        // could still be the one from before the panel was folded or unfolded.
        pila->invalidate();
        movil->setMinimumHeight(pila->sizeHint().height());
    };
    for (PanelPlegable *p : {frameDatosCliente, frameRelacionados, frameAddendas, frameComplementos})
        connect(p, &PanelPlegable::plegadoCambiado, this, ajustaAltura);
    // The panels report only later changes, so the height for the state in which the form opens is
    // set by this first call.
    ajustaAltura();
    TabControl->addTab(frameFondoEncabezado, QStringLiteral("Datos Generales"));

    detalle = new DetalleArticulos(m_ctx, TabControl);
    TabControl->addTab(detalle, QStringLiteral("Detalle Articulos"));

    auto *botones = new QHBoxLayout;
    cmdAyuda = new QPushButton(QStringLiteral("Ayuda"), this);
    cmdAyuda->setObjectName(QStringLiteral("cmdAyuda"));
    cmdGenerar = new QPushButton(QStringLiteral("Generar Documento"), this);
    cmdGenerar->setObjectName(QStringLiteral("cmdGenerar"));
    cmdPreview = new QPushButton(QStringLiteral("Vista Previa"), this);
    cmdPreview->setObjectName(QStringLiteral("cmdPreview"));
    cmdSalir = new QPushButton(QStringLiteral("&Salir"), this);
    cmdSalir->setObjectName(QStringLiteral("cmdSalir"));
    botones->addWidget(cmdAyuda);
    botones->addStretch();
    botones->addWidget(cmdPreview);
    botones->addWidget(cmdGenerar);
    botones->addWidget(cmdSalir);
    raiz->addLayout(botones);

    connect(cmdAyuda, &QPushButton::clicked, this, [this] { alternaAyuda(); });
    auto *f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    // F1 acts while the focus is in this form or in one of its children, so another window open in
    // the same application keeps the key for itself.
    f1->setContext(Qt::WidgetWithChildrenShortcut);
    connect(f1, &QShortcut::activated, this, [this] { alternaAyuda(); });
    // activated is emitted for the operator's choice and not for setCurrentIndex, so
    // InicializarFormulario has to call cmbSucursal_Click itself after it selects the first
    // branch.
    connect(cmbSucursal, &QComboBox::activated, this, [this] { cmbSucursal_Click(); });
    connect(cmdBuscarCliente, &QPushButton::clicked, this, [this] {
        auto *lista = masterdata::ui::frmGridClientes::BuscaCliente(m_ctx, this);
        connect(lista, &masterdata::ui::frmGridClientes::clienteElegido, this,
                [this](const masterdata::Cliente &k) {
                    // A customer picked from the list goes through ponCatalogosCliente, as one
                    // typed in the header does, so both get country, residence, regime and payment
                    // form by the same rules.
                    txtCorreoElectronico->setText(k.correo);
                    ponCatalogosCliente(k);
                });
    });
    connect(cmdGenerar, &QPushButton::clicked, this, [this] { GenerarDocumento(); });
    connect(cmdPreview, &QPushButton::clicked, this, [this] { VistaPrevia(); });
    construyeLeyendas();
    // Leaving asks first when something typed would be lost (see closeEvent).
    connect(cmdSalir, &QPushButton::clicked, this, [this] { shell::ui::cierraForma(this); });
}

QWidget *frmFacturar::construyeCliente(QWidget *padre)
{
    auto *fc = new QGridLayout(padre);
    txtCodigoPostal = nuevoTexto(padre, "txtCodigoPostal");
    txtDireccion = nuevoTexto(padre, "txtDireccion");
    txtColonia = combo(padre, "txtColonia");
    txtCiudad = combo(padre, "txtCiudad");
    txtDelegacion = combo(padre, "txtDelegacion");
    txtEstado = combo(padre, "txtEstado");
    // The country of the catalog by its key: a typed text is taken as the catalog box takes it.
    txtPais = combo(padre, "txtPais");
    txtNumCtaPag = nuevoTexto(padre, "txtNumCtaPag");
    // A foreign receiver (XEXX010101000) is written with both.
    txtResidenciaFiscal = combo(padre, "txtResidenciaFiscal");
    txtResidenciaFiscal->setToolTip(
        QStringLiteral("Seleccione el país de residencia del cliente en caso de ser extranjero."));
    txtNumIdentificadorReceptor = nuevoTexto(padre, "txtNumIdentificadorReceptor");
    txtNumIdentificadorReceptor->setMaxLength(40);
    txtNumIdentificadorReceptor->setToolTip(QStringLiteral(
        "Ingrese el número de registro de identidad fiscal del cliente en caso de ser extranjero."));
    txtNumCtaPag->setToolTip(
        QStringLiteral("Escriba por lo Menos los ultimos 4 Digitos de la Tarjeta de Crédito, Débito, etc"));
    const QList<QPair<QString, QWidget *>> campos = {
        {QStringLiteral("Código Postal:"), txtCodigoPostal},
        {QStringLiteral("Dirección:"), txtDireccion},
        {QStringLiteral("Estado:"), txtEstado},
        {QStringLiteral("Delegación:"), txtDelegacion},
        {QStringLiteral("Ciudad:"), txtCiudad},
        {QStringLiteral("Colonia:"), txtColonia},
        {QStringLiteral("País:"), txtPais},
        {QStringLiteral("Cuenta de Pago:"), txtNumCtaPag},
        {QStringLiteral("Residencia Fiscal:"), txtResidenciaFiscal},
        {QStringLiteral("Núm. Reg. Id. Trib.:"), txtNumIdentificadorReceptor},
    };
    for (int i = 0; i < campos.size(); ++i) {
        fc->addWidget(new QLabel(campos.at(i).first, padre), i / 2, (i % 2) * 2);
        fc->addWidget(campos.at(i).second, i / 2, (i % 2) * 2 + 1);
    }
    fc->setColumnStretch(1, 1);
    fc->setColumnStretch(3, 1);
    return padre;
}

void frmFacturar::construyeRelacionados(QWidget *padre)
{
    auto *v = new QVBoxLayout(padre);
    auto *fila = new QHBoxLayout;
    auto *lbl = new QLabel(QStringLiteral("Tipo Relación:"), padre);
    // chkTipoRelacion_Click finds this label by its name, because no member keeps it. The labels
    // of the addendum and complement panels work in the same way.
    lbl->setObjectName(QStringLiteral("lblTipoRelacion"));
    txtTipoRelacion = combo(padre, "txtTipoRelacion");
    fila->addWidget(lbl);
    fila->addWidget(txtTipoRelacion, 1);
    v->addLayout(fila);
    frmTipoRel = new QGroupBox(QStringLiteral("Comprobantes Relacionados "), padre);
    frmTipoRel->setObjectName(QStringLiteral("frmTipoRel"));
    auto *g = new QGridLayout(frmTipoRel);
    txtSerieRelacionado = nuevoTexto(frmTipoRel, "txtSerieRelacionado");
    txtFolioRelacionado = nuevoTexto(frmTipoRel, "txtFolioRelacionado");
    txtUUID = nuevoTexto(frmTipoRel, "txtUUID");
    // The stored column holds 100 characters; a longer text would be cut or refused at the save.
    txtUUID->setMaxLength(100);
    for (QLineEdit *e : {txtSerieRelacionado, txtFolioRelacionado, txtUUID})
        e->setToolTip(QStringLiteral("Presione Enter para agregar el documento."));
    g->addWidget(new QLabel(QStringLiteral("Serie:"), frmTipoRel), 0, 0);
    g->addWidget(txtSerieRelacionado, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Folio:"), frmTipoRel), 0, 2);
    g->addWidget(txtFolioRelacionado, 0, 3);
    g->addWidget(new QLabel(QStringLiteral("UUID:"), frmTipoRel), 1, 0);
    g->addWidget(txtUUID, 1, 1, 1, 3);
    MSFGrelacionados =
        rejilla(frmTipoRel, "MSFGrelacionados", {QStringLiteral("TipoRelacion"), QStringLiteral("UUID")});
    MSFGrelacionados->setColumnWidth(0, 347);
    g->addWidget(MSFGrelacionados, 2, 0, 1, 4);
    cmdEliminaRelacionado = new QPushButton(QStringLiteral("Eliminar partida"), frmTipoRel);
    cmdEliminaRelacionado->setObjectName(QStringLiteral("cmdEliminaRelacionado"));
    g->addWidget(cmdEliminaRelacionado, 3, 3);
    v->addWidget(frmTipoRel);
    lbl->setEnabled(false);
    txtTipoRelacion->setEnabled(false);
    frmTipoRel->setEnabled(false);

    // The switch starts off with its fields disabled. Once they are on, Enter in the series or the
    // folio looks the document up and adds it, Enter in the UUID adds it directly, and a double
    // click on a row brings it back to be changed.
    connect(chkTipoRelacion, &QCheckBox::clicked, this, [this] { chkTipoRelacion_Click(); });
    connect(txtSerieRelacionado, &QLineEdit::returnPressed, this, [this] { buscaRelacionado(); });
    connect(txtFolioRelacionado, &QLineEdit::returnPressed, this, [this] { buscaRelacionado(); });
    connect(txtUUID, &QLineEdit::returnPressed, this, [this] { agregaRelacionado(); });
    connect(MSFGrelacionados, &QTableWidget::cellDoubleClicked, this, [this] { cargaRelacionado(); });
    connect(cmdEliminaRelacionado, &QPushButton::clicked, this, [this] { cmdEliminaRelacionado_Click(); });
}

void frmFacturar::construyeAddendas(QWidget *padre)
{
    auto *g = new QGridLayout(padre);
    auto *lbl = new QLabel(QStringLiteral("Título de la Addenda"), padre);
    lbl->setObjectName(QStringLiteral("lblTitulo"));
    txtTitulo = combo(padre, "txtTitulo");
    // The entries go in just as addendasCaptura lists them, with nothing in front:
    // marcaDisponibles pairs row i of the box with element i of the list, and an extra row would
    // grey the wrong module.
    for (const auto &m : addendasCaptura())
        txtTitulo->addItem(m.texto);
    // Adding an item to an empty combo box selects it, so the text is cleared to keep the first
    // addendum from looking chosen.
    txtTitulo->setEditText(QString());
    txtNombreCampo = nuevoTexto(padre, "txtNombreCampo");
    txtNombreCampo->setMaxLength(100);
    txtValorCampo = nuevoTexto(padre, "txtValorCampo");
    txtValorCampo->setMaxLength(200);
    cmdAgregaCampo = new QPushButton(QStringLiteral("Agregar partida"), padre);
    cmdAgregaCampo->setObjectName(QStringLiteral("cmdAgregaCampo"));
    cmdEliminaCampo = new QPushButton(QStringLiteral("Eliminar partida"), padre);
    cmdEliminaCampo->setObjectName(QStringLiteral("cmdEliminaCampo"));
    MSFGaddenda = rejilla(padre, "MSFGaddenda", {QStringLiteral("Etiqueta"), QStringLiteral("Contenido")});
    MSFGaddenda->setColumnWidth(0, 133);
    chkAddendaPdf = new QCheckBox(QStringLiteral("Incluir Addenda en PDF"), padre);
    chkAddendaPdf->setObjectName(QStringLiteral("chkAddendaPdf"));
    g->addWidget(lbl, 0, 0);
    g->addWidget(txtTitulo, 0, 1, 1, 2);
    g->addWidget(chkAddendaPdf, 0, 3);
    g->addWidget(txtNombreCampo, 1, 0);
    g->addWidget(txtValorCampo, 1, 1, 1, 2);
    g->addWidget(cmdAgregaCampo, 1, 3);
    g->addWidget(MSFGaddenda, 2, 0, 1, 4);
    g->addWidget(cmdEliminaCampo, 3, 3);
    for (QWidget *w : std::initializer_list<QWidget *>{lbl, txtTitulo, txtNombreCampo, txtValorCampo,
                                                       cmdAgregaCampo, MSFGaddenda, chkAddendaPdf})
        w->setEnabled(false);

    connect(chkAddenda, &QCheckBox::clicked, this, [this] { chkAddenda_Click(); });
    connect(cmdAgregaCampo, &QPushButton::clicked, this, [this] { cmdAgregaCampo_Click(); });
    connect(cmdEliminaCampo, &QPushButton::clicked, this, [this] { cmdEliminaCampo_Click(); });
    connect(txtTitulo, &QComboBox::activated, this, [this] { abreAddenda(); });
}

void frmFacturar::construyeComplementos(QWidget *padre)
{
    auto *h = new QHBoxLayout(padre);
    auto *lbl = new QLabel(QStringLiteral("Tipo de Complemento:"), padre);
    lbl->setObjectName(QStringLiteral("lblTipoComplemento"));
    txtComplementos = combo(padre, "txtComplementos");
    for (const auto &m : complementosCaptura())
        txtComplementos->addItem(m.texto);
    // As with the addendum's title, the first complement would otherwise appear chosen, and campos
    // and documento read this text without looking at the switch.
    txtComplementos->setEditText(QString());
    h->addWidget(lbl);
    h->addWidget(txtComplementos, 1);
    lbl->setEnabled(false);
    txtComplementos->setEnabled(false);
    connect(chkComplemento, &QCheckBox::clicked, this, [this] { chkComplemento_Click(); });
    connect(txtComplementos, &QComboBox::activated, this, [this] { abreComplemento(); });
}

void frmFacturar::conectaEncabezado()
{
    marcaDisponibles(txtTitulo, addendasCaptura());
    marcaDisponibles(txtComplementos, complementosCaptura());

    for (QComboBox *c : {txtRFC, txtNombreCliente}) {
        // editTextChanged also fires for text written by the code. While m_completando is set
        // those writes are ignored; otherwise an emptied box would wipe the customer while the
        // form itself is filling it.
        connect(c, &QComboBox::editTextChanged, this, [this, c] {
            if (!m_completando)
                BorrarAutoCompletar(c);
        });
        // textEdited fires for the operator's typing and not for setEditText, so the completion
        // that AutoCompletar writes does not start another one.
        connect(c->lineEdit(), &QLineEdit::textEdited, this, [this, c] { AutoCompletar(c); });
        connect(c->lineEdit(), &QLineEdit::returnPressed, this, [this, c] {
            c->hidePopup();
            if (!c->currentText().trimmed().isEmpty())
                llenaCliente(c == txtNombreCliente);
        });
        connect(c, &QComboBox::activated, this, [this, c] {
            if (!c->currentText().trimmed().isEmpty())
                llenaCliente(c == txtNombreCliente);
        });
        // eventFilter recognises the loss of focus by the combo box and the erasing keys by its
        // line edit, so both objects have to be watched.
        c->installEventFilter(this);
        c->lineEdit()->installEventFilter(this);
    }
    // Choosing an option writes the generic RFC and nothing else. Text set by the code emits
    // neither textEdited nor activated, so no customer is looked up at this point.
    connect(optNacional, &QRadioButton::clicked, this,
            [this] { txtRFC->setEditText(QStringLiteral("XAXX010101000")); });
    connect(optExtranjero, &QRadioButton::clicked, this,
            [this] { txtRFC->setEditText(QStringLiteral("XEXX010101000")); });
    // textChanged also fires when the code writes the postal code, so loading a customer loads the
    // lists of that address too. editingFinished repeats the look-up when the field is left or
    // Enter is pressed with the text unchanged.
    connect(txtCodigoPostal, &QLineEdit::textChanged, this, [this] { LlenaDireccionCP(); });
    connect(txtCodigoPostal, &QLineEdit::editingFinished, this, [this] { LlenaDireccionCP(); });

    connect(txtMoneda, &QComboBox::currentTextChanged, this, [this] { txtMoneda_Change(); });
    connect(txtMetodoPago, &QComboBox::currentTextChanged, this, [this] { txtMetodoPago_Change(); });
    // A choice that changes the text has already run the rule through currentTextChanged. The
    // second call then finds the same key in m_metodoAplicado and returns, so the message is not
    // shown twice.
    connect(txtMetodoPago, &QComboBox::activated, this, [this] {
        if (txtTipoDeComprobante->currentText().isEmpty())
            m_ctx.sink.show({kTitulo, QStringLiteral("Seleccione primero un Tipo de Comprobante"), Icon::None,
                             Buttons::Ok});
        else
            txtMetodoPago_Change();
    });
    connect(txtTipoDeComprobante, &QComboBox::currentTextChanged, this,
            [this] { txtTipoDeComprobante_Change(); });
    connect(txtRegimenFiscalReceptor, &QComboBox::activated, this, [this] { eligeRegimen(true); });
    connect(txtUsoCFDI, &QComboBox::activated, this, [this] { eligeUso(); });
    connect(txtPeriodicidad, &QComboBox::activated, this, [this] { txtPeriodicidad_Click(); });
    // The index also changes when the months are refilled, so the year is worked out again then.
    // txtPeriodicidad_Click relies on this and puts the earlier year back afterwards.
    connect(txtMeses, &QComboBox::currentIndexChanged, this, [this] { eligeAnio(); });
    connect(txtExportacion, &QComboBox::activated, this, [this] {
        // This is advice for the operator: the export entry stays as chosen.
        if (const auto aviso =
                avisoExportacion(txtExportacion->currentText(), txtComplementos->currentText()))
            m_ctx.sink.show({kTitulo, *aviso, Icon::None, Buttons::Ok});
    });
    // These are the fields, besides RFC and name, that eventFilter acts on when they lose the
    // focus.
    for (QWidget *w : std::initializer_list<QWidget *>{txtMoneda, txtRegimenFiscalReceptor, txtUsoCFDI,
                                                       txtNumCtaPag, txtMetodoPago})
        w->installEventFilter(this);
}

void frmFacturar::instalaFiltros()
{
    using shell::CaracteresValidos;
    using shell::Mayusculas;
    filtra(txtRFC, {Mayusculas, shell::SoloAlfanumericos});
    filtra(txtNombreCliente, {Mayusculas, shell::TextoSat});
    for (QWidget *w : std::initializer_list<QWidget *>{txtDireccion, txtColonia, txtCiudad, txtDelegacion,
                                                       txtEstado, txtNumCtaPag, txtRegimen})
        filtra(w, {Mayusculas, CaracteresValidos});
    // While the foreign-trade complement is chosen the postal code may be a foreign one.
    filtra(txtCodigoPostal, {[this](int tecla) {
               // The complement is read at each key and not when the filter is installed, so
               // choosing or clearing it changes at once what the field accepts. The payment
               // method's filter reads its own text in the same way.
               return txtComplementos->currentText() == kComercioExterior ? tecla : shell::SoloDigitos(tecla);
           }});
    filtra(txtMetodoPago,
           {Mayusculas, [this](int tecla) { return SoloLetras(tecla, txtMetodoPago->currentText()); }});

    // Context help: every named control reports itself when entered or pointed at, and the form's
    // background when the pointer is over it.
    for (QWidget *w : findChildren<QWidget *>())
        if (!w->objectName().isEmpty())
            w->installEventFilter(this);
    // A pointer that moves over the background itself (no control under it) reaches the form or the
    // scrolled header's own widget only while they track it.
    for (QWidget *fondo : fondos()) {
        // findChildren does not return the form itself, so its filter is installed here. The
        // header's widget already has one, and Qt does not call the same filter object twice for
        // one event when it is installed again.
        fondo->installEventFilter(this);
        fondo->setMouseTracking(true);
    }
}

QList<QWidget *> frmFacturar::fondos()
{
    // The same list serves to install the pointer tracking and, in eventFilter, to tell the
    // background from a control, so the two uses cannot drift apart.
    QList<QWidget *> lista{this};
    if (auto *movil = findChild<QWidget *>(QStringLiteral("frameMovilEncabezado")))
        lista.append(movil);
    return lista;
}

// Runs when the form opens and again from LimpiaCaptura after a saved receipt. If the branches
// cannot be read it stops before touching anything, so the branch list, customers, receipt types
// and legends stay as they were.
void frmFacturar::InicializarFormulario()
{
    auto s = leeSucursalesCaptura(m_ctx.db());
    if (!s) {
        reporta(s.error());
        return;
    }
    m_sucursales = *s;
    // The box is filled in the order of m_sucursales, because cmbSucursal_Click uses the chosen
    // row as an index into that list. Sorting one without the other would give a branch another's
    // postal code and VAT rate.
    cmbSucursal->clear();
    for (const auto &x : m_sucursales)
        cmbSucursal->addItem(x.sucursal);
    cargaClientes();
    txtMetodoPago->setEditText(QString());
    if (!m_sucursales.isEmpty()) {
        // Selecting by code does not emit activated, so the branch's data and series are loaded by
        // the direct call that follows.
        cmbSucursal->setCurrentIndex(0);
        cmbSucursal_Click();
    }
    if (auto t = masterdata::ui::LlenaTipoDeComprobante(m_ctx.db(), kArrendamientos, txtTipoDeComprobante);
        !t)
        reporta(t.error());
    cargaLeyendas();
}

void frmFacturar::cargaClientes()
{
    auto listas = leeListasClientes(m_ctx.db());
    if (!listas) {
        reporta(listas.error());
        return;
    }
    // Clearing and refilling changes the text of both boxes. Without this flag BorrarAutoCompletar
    // would take the empty text for an erased customer and wipe the address and the mail.
    m_completando = true;
    txtRFC->clear();
    txtNombreCliente->clear();
    // The customer's ID goes along as item data. llenaCliente uses it to find the chosen customer
    // when the text alone may fit several.
    for (const auto &e : listas->rfcs)
        txtRFC->addItem(e.texto, e.id);
    for (const auto &e : listas->nombres)
        txtNombreCliente->addItem(e.texto, e.id);
    // The first entry added becomes the current one, so index and text are both reset and no
    // customer appears chosen.
    txtRFC->setCurrentIndex(-1);
    txtNombreCliente->setCurrentIndex(-1);
    txtRFC->setEditText(QString());
    txtNombreCliente->setEditText(QString());
    m_completando = false;
}

// The chosen branch brings its own place of issue, regime and VAT rate, and its series.
void frmFacturar::cmbSucursal_Click()
{
    const int i = cmbSucursal->currentIndex();
    // The index is -1 while the box is empty; the last branch's data then stays in place.
    if (i < 0 || i >= m_sucursales.size())
        return;
    const SucursalCaptura &s = m_sucursales.at(i);
    txtLugarExpedicion->setText(s.cp);
    txtRegimen->setText(s.regimen);
    // The rate is kept by the item tab. documento reads it back from detalle's parameters, so the
    // header and the lines work with the same percentage.
    detalle->fijaPorcentajeIva(s.iva);
    CargarSeries();
}

void frmFacturar::CargarSeries()
{
    txtSerie->clear();
    auto series = leeSeriesCaptura(m_ctx.db(), cmbSucursal->currentText(), kArrendamientos);
    if (!series) {
        reporta(series.error());
        return;
    }
    // A blank series is a valid one and is shown as a single space, so that the list has an entry
    // to choose. documento trims it back to an empty text.
    for (const QString &serie : *series)
        txtSerie->addItem(serie.trimmed().isEmpty() ? QStringLiteral(" ") : serie);
    if (!series->isEmpty())
        return;
    // This can happen while the form is still opening, because the constructor reaches
    // CargarSeries through the first branch. The operator is told and then taken to the form where
    // series are kept.
    m_ctx.sink.show({kTitulo,
                     QStringLiteral("La Sucursal no cuenta con Serie para ese Tipo de Documento ") +
                         kArrendamientos + QStringLiteral(", Ingrese una Serie en Sellos Digitales"),
                     Icon::None, Buttons::Ok});
    abreFoliacion();
}

// The series form is guarded by its own flag in the main window; reached from here it is too.
void frmFacturar::abreFoliacion()
{
    if (!m_modulos.abre)
        return;
    // The permissions are read again at each attempt, so a right given or withdrawn in the
    // meantime counts. If they cannot be read, the operator gets the same refusal as without the
    // right.
    if (!shell::CargaPermisos(m_ctx.db(), m_ctx.UsuarioActual, m_ctx.PermisosUsuario) ||
        !shell::Permitido(m_ctx.PermisosUsuario, shell::Permiso::p_visualizar_series)) {
        m_ctx.sink.show({kTitulo, shell::MensajeSinPermiso(m_ctx.UsuarioActual), Icon::None, Buttons::Ok});
        return;
    }
    m_modulos.abre(QStringLiteral("frmfoliacion"));
}

void frmFacturar::BorrarAutoCompletar(QComboBox *combo)
{
    // The handler is called for each change of the text but acts just when the box has become
    // blank. Erasing the RFC takes away the name and the address, and erasing the name takes away
    // the RFC.
    if (!combo->currentText().trimmed().isEmpty())
        return;
    // Both boxes are emptied below, the one that started this among them. The flag keeps their
    // signals from calling this method again.
    m_completando = true;
    for (QComboBox *c : {txtRFC, txtNombreCliente, txtColonia, txtCiudad, txtEstado, txtDelegacion})
        c->setEditText(QString());
    for (QLineEdit *e : {txtDireccion, txtCodigoPostal, txtCorreoElectronico, txtNumCtaPag})
        e->clear();
    txtPais->setCurrentIndex(0);
    if (!txtPlazo->text().isEmpty())
        txtPlazo->setText(QStringLiteral("0"));
    m_completando = false;
}

void frmFacturar::AutoCompletar(QComboBox *combo)
{
    const QString escrito = combo->currentText();
    // An erasing key leaves m_teclaBorrado set for the text change it causes. That change is let
    // through without completing, and the flag is dropped so that the next letter completes again.
    if (escrito.isEmpty() || m_teclaBorrado) {
        m_teclaBorrado = false;
        return;
    }
    QStringList lista;
    for (int i = 0; i < combo->count(); ++i)
        lista.append(combo->itemText(i));
    const int i = autocompleta(lista, escrito);
    if (i < 0)
        return;
    QLineEdit *edit = combo->lineEdit();
    // The position is read before the text is replaced, since setEditText moves the cursor to the
    // end. It marks where the operator's own typing stops.
    const int posicion = edit->cursorPosition();
    m_completando = true;
    combo->setEditText(lista.at(i));
    m_completando = false;
    // The added part stays selected, so the next key replaces it. With "AB" typed and "ABCDEFG"
    // found, the cursor is at 2 and the 5 characters "CDEFG" are selected.
    edit->setSelection(posicion, int(lista.at(i).size()) - posicion);
}

void frmFacturar::LlenarCampos_txtRFC()
{
    llenaCliente(false);
}

void frmFacturar::LlenarCampos_txtNombreCliente()
{
    llenaCliente(true);
}

// Called for Enter, for a choice in the list and when either box loses the focus. It reads one
// box, RFC or name, and overwrites the whole customer block with the row it finds.
void frmFacturar::llenaCliente(bool porNombre)
{
    QComboBox *c = porNombre ? txtNombreCliente : txtRFC;
    const QString buscado = c->currentText().trimmed();
    // The customer's ID narrows the look-up only while the text is still the chosen entry's.
    std::optional<qint64> id;
    if (c->currentIndex() >= 0 && c->itemText(c->currentIndex()).trimmed() == buscado)
        id = c->itemData(c->currentIndex()).toLongLong();
    auto cliente = buscaClienteCaptura(m_ctx.db(), porNombre, buscado, id);
    if (!cliente) {
        reporta(cliente.error());
        return;
    }
    // No customer under that text is not an error: what the operator typed stays, so a receiver
    // who is not in the catalog can be captured by hand.
    if (!*cliente)
        return;
    const masterdata::Cliente &k = **cliente;
    m_completando = true;
    txtRFC->setEditText(k.rfc);
    txtNombreCliente->setEditText(k.contribuyente);
    m_completando = false;
    // The postal code goes before the rest of the address. Changing it runs LlenaDireccionCP,
    // which refills the four address boxes with the first entry of each list, and the customer's
    // own values then go on top. In the opposite order they would be lost.
    txtCodigoPostal->setText(k.cp);
    txtDireccion->setText(k.direccion);
    txtColonia->setEditText(k.colonia);
    txtCiudad->setEditText(k.ciudad);
    txtEstado->setEditText(k.estado);
    txtDelegacion->setEditText(k.delegacion);
    // An emptied term becomes 0 and the customer's term is not used; with something in the box the
    // customer's term replaces it, or 0 when the customer has none.
    if (txtPlazo->text().isEmpty())
        txtPlazo->setText(QStringLiteral("0"));
    else
        txtPlazo->setText(QString::number(k.plazo.value_or(0)));
    txtCorreoElectronico->setText(k.correo);
    txtNumCtaPag->setText(k.numCtaPag);
    ponCatalogosCliente(k);
}

void frmFacturar::ponCatalogosCliente(const masterdata::Cliente &k)
{
    // The customer's country as the customer form keeps it (a text) names the entry, or leaves the
    // list for the operator; the residence is a foreign customer's only.
    txtPais->setCurrentIndex(std::max(0, entradaCliente(txtPais, k.pais)));
    const bool extranjero = k.rfc.trimmed() == masterdata::kRfcExtranjero;
    // setChecked does not emit clicked, so marking the option does not write the RFC again.
    if (extranjero)
        optExtranjero->setChecked(true);
    txtResidenciaFiscal->setCurrentIndex(extranjero ? std::max(0, entradaCliente(txtResidenciaFiscal, k.pais))
                                                    : 0);
    ponRegimenCliente(k.regimen);
    // The customer's usual payment form, where the customer form's text names one.
    if (const int forma = entradaCliente(txtFormaPago, k.metodoPago); forma >= 0)
        txtFormaPago->setCurrentIndex(forma);
}

void frmFacturar::ponRegimenCliente(const QString &regimen)
{
    // A customer kept without a regime leaves the box for the operator, never the previous
    // customer's.
    if (regimen.trimmed().isEmpty()) {
        txtRegimenFiscalReceptor->setCurrentIndex(-1);
        txtRegimenFiscalReceptor->setEditText(QString());
        return;
    }
    const auto busca = [this, &regimen] {
        QStringList entradas;
        for (int i = 0; i < txtRegimenFiscalReceptor->count(); ++i)
            entradas.append(txtRegimenFiscalReceptor->itemText(i));
        return masterdata::SeleccionaPorClave(entradas, regimen, QStringLiteral("-"));
    };
    // The first search uses the list as it stands; the catalog is read again just when that finds
    // nothing, so the usual case leaves the list as the chosen use filtered it.
    int i = busca();
    if (i < 0) {
        // The list may hold only the regimes of the use chosen for the previous customer: the
        // catalog's whole list is offered again.
        txtRegimenFiscalReceptor->clear();
        if (auto s = masterdata::ui::LlenaRegimenFiscalReceptor(m_ctx.db(), txtRegimenFiscalReceptor); !s)
            reporta(s.error());
        i = busca();
    }
    // The customer's own text goes in first. If neither search found an entry it stays visible and
    // the checks can refuse it; if one did, selecting it replaces the text.
    txtRegimenFiscalReceptor->setEditText(regimen);
    if (i >= 0) {
        txtRegimenFiscalReceptor->setCurrentIndex(i);
        // Selecting by code does not emit activated, so the uses that go with the regime are
        // filtered by this call, which also keeps the regime in the customer's row.
        eligeRegimen(true);
    }
}

// Runs at each change of the postal code, so it also gets codes still being typed. One for which
// no address comes back leaves the four boxes as they are.
void frmFacturar::LlenaDireccionCP()
{
    auto d = leeDireccionCP(m_ctx.db(), txtCodigoPostal->text());
    if (!d) {
        reporta(d.error());
        return;
    }
    if (!*d)
        return;
    llenaCombo(txtEstado, (*d)->estados);
    llenaCombo(txtDelegacion, (*d)->municipios);
    llenaCombo(txtCiudad, (*d)->localidades);
    llenaCombo(txtColonia, (*d)->colonias);
}

// Settles the receiver's regime and narrows the uses to those it admits. `guarda` tells a real
// choice from merely leaving the field: with true the regime is also written to the customer's
// row.
void frmFacturar::eligeRegimen(bool guarda)
{
    // A regime of the list, or one of the catalog typed whole (three digits) that the list lacks,
    // decides the uses; text that names none ("personas morales" names two) chooses nothing: it
    // stays for the checks to refuse, the use stays and nothing goes to the customer's row.
    const QString texto = txtRegimenFiscalReceptor->currentText();
    const int nombrada = masterdata::ui::entradaNombrada(txtRegimenFiscalReceptor);
    const QString tecleado = texto.trimmed();
    if (nombrada < 0 && !tecleado.isEmpty()) {
        // Three digits such as "612" are looked up in the catalog even when the filtered list
        // lacks them. For other text the look-up is skipped and an empty list takes its place,
        // which leads to the same early return.
        const bool clave = tecleado.size() == 3 && std::all_of(tecleado.cbegin(), tecleado.cend(),
                                                               [](QChar c) { return c.isDigit(); });
        const auto usos = clave ? masterdata::leeUsosPorRegimen(m_ctx.db(), tecleado)
                                : platform::Result<masterdata::ListaCatalogo>(masterdata::ListaCatalogo{});
        if (!usos || usos->entradas.isEmpty()) {
            if (!usos)
                reporta(usos.error());
            // The remembered regime is dropped, so that a regime chosen earlier does not go on
            // counting in the next filter while the box shows something else.
            m_seleccion.RegimenReceptorSeleccionado.clear();
            return;
        }
    }
    const QString codigo =
        claveRegimenElegido(nombrada >= 0 ? txtRegimenFiscalReceptor->itemText(nombrada) : tecleado);
    // The use is read before the filter, because the filter refills its list. sigueEnLista needs
    // the old entry afterwards to put it back or to report that it is gone.
    const QString uso = entradaMostrada(txtUsoCFDI);
    m_seleccion.RegimenReceptorSeleccionado = codigo;
    if (auto s = masterdata::ui::FiltraUsoCFDIPorRegimen(m_ctx.db(), codigo, m_seleccion, txtUsoCFDI,
                                                         txtRegimenFiscalReceptor);
        !s)
        reporta(s.error());
    // The filtered list may bring the payment use in again, so it is taken out before sigueEnLista
    // looks for the earlier use.
    quitaUsoPagos();
    if (!sigueEnLista(txtUsoCFDI, uso, QStringLiteral("El Uso CFDI"),
                      QString::fromUtf8("el R\u00e9gimen Fiscal del Receptor %1").arg(codigo.trimmed())))
        m_seleccion.UsoCFDISeleccionado.clear();
    // The customer is found by the RFC now on the form. An emptied regime is not saved, so
    // clearing the box does not erase what the customer has stored.
    if (guarda && !texto.isEmpty())
        if (auto s = masterdata::GuardaRegimenCliente(m_ctx.db(), txtRFC->currentText().trimmed(), codigo);
            !s)
            reporta(s.error());
}

// The mirror of eligeRegimen: the use narrows the regimes. It writes nothing to the customer, so
// it can run each time the field is left.
void frmFacturar::eligeUso()
{
    // A use of the list, or one of the catalog typed whole that the list lacks, decides the
    // regimes; text that names no use ("D1") chooses nothing: it stays for the checks to refuse,
    // and the regime chosen is not taken away for it.
    const int nombrada = masterdata::ui::entradaNombrada(txtUsoCFDI);
    const QString texto = txtUsoCFDI->currentText().trimmed();
    // Keys are compared in capitals, so a typed "g03" is looked up as "G03".
    const QString codigo = claveUsoElegido(nombrada >= 0 ? txtUsoCFDI->itemText(nombrada) : texto).toUpper();
    if (nombrada < 0 && !texto.isEmpty()) {
        const auto regimenes = masterdata::leeRegimenesPorUso(m_ctx.db(), codigo);
        if (!regimenes || regimenes->entradas.isEmpty()) {
            if (!regimenes)
                reporta(regimenes.error());
            m_seleccion.UsoCFDISeleccionado.clear();
            return;
        }
    }
    // Kept before the filter changes the regime list, as eligeRegimen does with the use.
    const QString regimen = entradaMostrada(txtRegimenFiscalReceptor);
    m_seleccion.UsoCFDISeleccionado = codigo;
    if (auto s = masterdata::ui::FiltraRegimenPorUsoCFDI(m_ctx.db(), codigo, m_seleccion, txtUsoCFDI,
                                                         txtRegimenFiscalReceptor);
        !s)
        reporta(s.error());
    if (!sigueEnLista(txtRegimenFiscalReceptor, regimen,
                      QString::fromUtf8("El R\u00e9gimen Fiscal del Receptor"),
                      QStringLiteral("el Uso CFDI %1").arg(codigo)))
        m_seleccion.RegimenReceptorSeleccionado.clear();
}

QString frmFacturar::entradaMostrada(const QComboBox *caja) const
{
    // Gives the whole text of the entry the box names, or an empty text when it names none.
    // sigueEnLista takes that empty text as "there was no choice to keep".
    const int i = masterdata::ui::entradaNombrada(caja);
    return i >= 0 ? caja->itemText(i) : QString();
}

// Called right after a list is refilled, with the entry shown before as `antes`. It returns true
// when that entry is still there or there was none, and false after telling the operator that it
// was taken away; eligeRegimen and eligeUso then forget the remembered choice. `campo` and
// `porque` are worded for the message.
bool frmFacturar::sigueEnLista(QComboBox *caja, const QString &antes, const QString &campo,
                               const QString &porque)
{
    // Text that names no entry (what the operator typed, or a value remembered that the new list
    // lacks) is left for the checks, unless it stands where an entry stood.
    if (antes.isEmpty()) {
        if (const int i = masterdata::ui::entradaNombrada(caja); i >= 0) {
            caja->setCurrentIndex(i);
            caja->setEditText(caja->itemText(i));
        }
        return true;
    }
    // What the refill left in the box is kept, because the old text has to be written over it to
    // be searched in the new list.
    const QString ahora = caja->currentText();
    caja->setEditText(antes);
    if (const int i = masterdata::ui::entradaNombrada(caja); i >= 0) {
        // Index and text are set together, so the box shows the entry's full text and not the
        // short form that may have named it.
        caja->setCurrentIndex(i);
        caja->setEditText(caja->itemText(i));
        return true;
    }
    // The entry is gone from the list: the box shows what the rule that changed the list chose
    // (an entry of the new list), or nothing.
    caja->setEditText(ahora);
    // The old entry is gone. If the refill had chosen an entry of the new list, that one stays;
    // otherwise the box is emptied, so that no text remains that the list would refuse.
    if (const int i = masterdata::ui::entradaNombrada(caja); i >= 0 && !ahora.trimmed().isEmpty()) {
        caja->setCurrentIndex(i);
        caja->setEditText(caja->itemText(i));
    } else {
        caja->setCurrentIndex(-1);
        caja->setEditText(QString());
    }
    m_ctx.sink.show(
        {kTitulo,
         QString::fromUtf8("%1 \"%2\" no est\u00e1 en la lista que admite %3: se quit\u00f3; elija "
                           "uno de la lista.")
             .arg(campo, antes.trimmed(), porque),
         Icon::Information, Buttons::Ok});
    return false;
}

void frmFacturar::quitaUsoPagos()
{
    // The use of payment receipts is no lease receipt's.
    const auto entradas = masterdata::ui::entradasCaja(txtUsoCFDI);
    // The rows are visited from the last to the first: removing one moves those after it, and the
    // positions in `entradas`, read before the loop, hold for the rows still to come.
    for (qsizetype i = entradas.size() - 1; i >= 0; --i)
        if (entradas.at(i).clave.compare(kUsoPagos, Qt::CaseInsensitive) == 0) {
            const QString texto = txtUsoCFDI->currentText();
            const bool actual = txtUsoCFDI->currentIndex() == int(i);
            // Removing and rewriting changes index and text for a moment. With the signals
            // blocked, no handler takes that for a choice made by the operator.
            const QSignalBlocker bloqueo(txtUsoCFDI);
            txtUsoCFDI->removeItem(int(i));
            // Qt selects a neighbouring row when the current one is removed. Index -1 undoes that,
            // and the text is then put back as it was, so the operator never gets a different use
            // without having chosen it.
            if (actual)
                txtUsoCFDI->setCurrentIndex(-1);
            txtUsoCFDI->setEditText(texto);
        }
}

void frmFacturar::txtMoneda_Change()
{
    // A currency whose decimals are not found keeps the format of the one before. While a key is
    // being typed the amounts therefore go on showing with a usable format.
    auto decimales = leeDecimalesMoneda(
        m_ctx.db(), masterdata::TraeClaveCombo(txtMoneda->currentText(), QStringLiteral("-"), -1));
    if (!decimales)
        reporta(decimales.error());
    else if (*decimales)
        m_formatoMoneda = FormatoMonedaDecimales(**decimales);
    detalle->fijaMoneda(txtMoneda->currentText(), m_formatoMoneda);
    // A rate belongs to its currency: another currency's rate starts empty, to be typed (a rate
    // left from the peso would go out as 1); the peso and "no currency" go at 1.
    QString moneda;
    if (const int i = masterdata::ui::entradaNombrada(txtMoneda); i >= 0)
        moneda = txtMoneda->itemText(i) == kMonedaNinguna
                     ? QStringLiteral("XXX")
                     : masterdata::ui::entradasCaja(txtMoneda).at(i).clave;
    // Refilling the list or choosing the same currency again also gets here. With a rate typed for
    // USD, a second USD leaves it alone, text that names no currency is ignored, and just a change
    // to another named currency resets it.
    if (moneda.isEmpty() || moneda == m_monedaTipoCambio)
        return;
    m_monedaTipoCambio = moneda;
    if (TipoCambioUnitario(moneda))
        tdbTipoCambio->setText(QStringLiteral("1"));
    else
        tdbTipoCambio->clear();
}

void frmFacturar::txtMoneda_LostFocus()
{
    // Text that names no currency ("MN") is the box's to refuse; asking for its rate would say
    // the wrong thing.
    const int nombrada = masterdata::ui::entradaNombrada(txtMoneda);
    if (nombrada < 0)
        return;
    const QString codigo = masterdata::TraeClaveCombo(txtMoneda->itemText(nombrada), QStringLiteral("-"), -1);
    auto decimales = leeDecimalesMoneda(m_ctx.db(), codigo);
    if (!decimales) {
        reporta(decimales.error());
        return;
    }
    // For a currency that goes at 1 the rate is put back to 1, whatever was typed there. For
    // others the rate is left as it stands and the operator is reminded of it.
    if (*decimales && TipoCambioUnitario(codigo))
        tdbTipoCambio->setText(QStringLiteral("1"));
    else
        m_ctx.sink.show(
            {kTitulo, QStringLiteral("Debe Ingresar un Tipo de Cambio"), Icon::None, Buttons::Ok});
}

void frmFacturar::txtMetodoPago_Change()
{
    // Only a method's whole key acts (not a text being typed), and only on a payment form that
    // contradicts it.
    const QString metodo = clave(txtMetodoPago->currentText()).toUpper();
    // The same key arrives several times, from the text change, from the choice in the list and
    // from leaving the field. Acting once for each key keeps the message from repeating and
    // respects a payment form chosen afterwards.
    if (metodo == m_metodoAplicado)
        return;
    m_metodoAplicado = metodo;
    const QString antes = entradaMostrada(txtFormaPago);
    const QString forma = antes.isEmpty() ? clave(txtFormaPago->currentText()) : clave(antes);
    // The answer has three cases: no value means that method and form agree and nothing is
    // touched, an empty text takes the form away, and a key puts that form in its place.
    const auto nueva = FormaPagoPorMetodo(metodo, forma);
    if (!nueva)
        return;
    QString texto;
    if (!nueva->isEmpty()) {
        // The bare key is the fallback. If the list has an entry with that key, its full text
        // replaces it, and the search below can then select it.
        texto = *nueva;
        const auto entradas = masterdata::ui::entradasCaja(txtFormaPago);
        for (qsizetype i = 0; i < entradas.size(); ++i)
            if (entradas.at(i).clave == *nueva)
                texto = txtFormaPago->itemText(int(i));
    }
    const int i = texto.isEmpty() ? -1 : txtFormaPago->findText(texto);
    txtFormaPago->setCurrentIndex(i);
    txtFormaPago->setEditText(texto);
    // An empty payment form is filled in silently. The operator is told when one already there is
    // replaced or removed, with the form it had.
    if (!forma.trimmed().isEmpty())
        m_ctx.sink.show(
            {kTitulo,
             QString::fromUtf8("Con el M\u00e9todo de Pago %1 la Forma de Pago no puede ser \"%2\": "
                               "%3.")
                 .arg(metodo, (antes.isEmpty() ? txtFormaPago->currentText() : antes).trimmed(),
                      nueva->isEmpty() ? QString::fromUtf8("se quit\u00f3; elija la forma en que "
                                                           "se pag\u00f3")
                                       : QString::fromUtf8("queda 99 (Por definir); la forma "
                                                           "en que se pague la dir\u00e1 el "
                                                           "recibo de pago")),
             Icon::Information, Buttons::Ok});
}

// The receipt type decides which methods and currencies can be chosen, whether there are items,
// and in some cases the use and the payment form. Both lists are rebuilt in the same way: remember
// the entry, refill, and let sigueEnLista restore it or say why it is gone.
void frmFacturar::txtTipoDeComprobante_Change()
{
    // Text without a rule, such as one still being typed, changes nothing.
    const auto regla = reglaTipoComprobante(txtTipoDeComprobante->currentText());
    if (!regla)
        return;
    using M = ReglaTipoComprobante::Metodo;
    const QString tipo = txtTipoDeComprobante->currentText().trimmed();
    const QString metodo = entradaMostrada(txtMetodoPago);
    if (regla->metodo == M::Catalogo) {
        if (auto s = masterdata::ui::LlenaMetodoPago(m_ctx.db(), txtMetodoPago); !s)
            reporta(s.error());
        // After the whole catalog is loaded no method is left chosen, so the operator has to pick
        // one unless the earlier one is restored below.
        txtMetodoPago->setCurrentIndex(-1);
        txtMetodoPago->setEditText(QString());
    } else {
        // Such a type admits one method. As the first item of an emptied box it becomes the
        // current one by itself, which also runs txtMetodoPago_Change.
        txtMetodoPago->clear();
        txtMetodoPago->addItem(regla->metodo == M::UnaExhibicion ? kMetodoUnaExhibicion
                                                                 : kMetodoParcialidades);
    }
    sigueEnLista(txtMetodoPago, metodo, QString::fromUtf8("El M\u00e9todo de Pago"),
                 QStringLiteral("el Tipo de Comprobante %1").arg(tipo));
    // A rule that gives no use or payment form leaves the chosen ones.
    if (!regla->usoCfdi.isEmpty())
        txtUsoCFDI->setEditText(regla->usoCfdi);
    // Tab 1 is the item detail. Hiding it keeps its lines, and detalle goes on supplying totals to
    // documento.
    TabControl->setTabVisible(1, regla->detalleVisible);
    const QString moneda = entradaMostrada(txtMoneda);
    // The currency was read on the line before, because clearing the list also empties the box.
    txtMoneda->clear();
    if (regla->monedaCatalogo) {
        if (auto s = masterdata::ui::LlenaMoneda(m_ctx.db(), txtMoneda); !s)
            reporta(s.error());
    } else {
        // The one currency such a document takes, as the list's only entry.
        txtMoneda->addItem(kMonedaNinguna);
        txtMoneda->setCurrentIndex(0);
    }
    sigueEnLista(txtMoneda, moneda, QStringLiteral("La Moneda"),
                 QStringLiteral("el Tipo de Comprobante %1").arg(tipo));
    // For a receipt paid in instalments the form is not written here: txtMetodoPago_Change decides
    // it from the method.
    if (regla->metodo != M::Parcialidades && !regla->formaPago.isEmpty())
        txtFormaPago->setEditText(regla->formaPago);
}

void frmFacturar::txtPeriodicidad_Click()
{
    // The periodicity gives the months to offer and may set the issuer's regime or ask for the
    // branch's data. It runs for the operator's choice; reiniciaPeriodo has to reset the months
    // itself.
    const ReglaPeriodicidad r = reglaPeriodicidad(txtPeriodicidad->currentText());
    // Months and year chosen before stay when the periodicity still offers them.
    const QString mes = txtMeses->currentText();
    const QString anio = txtAnio->currentText();
    if (auto s = masterdata::ui::LlenaMesesPorPeriodicidad(m_ctx.db(), r.meses, txtMeses); !s)
        reporta(s.error());
    conEntradaVacia(txtMeses);
    const int sigue = mes.trimmed().isEmpty() ? -1 : txtMeses->findText(mes);
    // A month that is no longer offered gives -1, and max turns it into 0, the blank entry.
    txtMeses->setCurrentIndex(std::max(sigue, 0));
    // Selecting the month has just run eligeAnio, which proposes a year of its own, so the earlier
    // year is put back after it. The test for more than 0 leaves out the blank month, which has no
    // year.
    if (sigue > 0 && txtAnio->findText(anio) >= 0)
        txtAnio->setCurrentText(anio);
    if (!r.regimen.isEmpty())
        txtRegimen->setText(r.regimen);
    if (!r.datosSucursal)
        return;
    // The branch's data goes last and so prevails over the regime set above. Its postal code is
    // written in the receiver's field, and a change there also reloads the address lists.
    for (const SucursalCaptura &s : m_sucursales)
        if (s.sucursal == cmbSucursal->currentText()) {
            txtRegimen->setText(s.regimen);
            txtCodigoPostal->setText(s.cp);
        }
}

// The period's year follows its months: a period that begins after this month is last year's.
// The list offers this year and the last, as the authority accepts.
void frmFacturar::eligeAnio()
{
    // The database's clock decides and not the workstation's, so a wrong local date does not
    // change the years on offer.
    auto ahora = m_ctx.db().now();
    if (!ahora) {
        reporta(ahora.error());
        return;
    }
    // Two minutes are taken off before the date is read. At 00:01 on 1 January 2025 the result is
    // 23:59 on 31 December 2024, so the years offered are still 2024 and 2023.
    const QDate hoy = ahora->addSecs(-120).date();
    txtAnio->clear();
    const int anio = anioPeriodoGlobal(clave(txtMeses->currentText()), hoy);
    // Year 0 means that the months chosen have no period; the list, cleared above, stays empty.
    if (anio == 0)
        return;
    for (const int a : {hoy.year(), hoy.year() - 1})
        txtAnio->addItem(QString::number(a));
    txtAnio->setCurrentText(QString::number(anio));
}

void frmFacturar::chkTipoRelacion_Click()
{
    // Turning the switch off disables the fields and folds the panel but keeps the rows. documento
    // sends them along with the state of the switch, and turning it on again brings them back as
    // they were.
    const bool activo = chkTipoRelacion->isChecked();
    for (QWidget *w : std::initializer_list<QWidget *>{
             frameRelacionados->findChild<QLabel *>(QStringLiteral("lblTipoRelacion")), txtTipoRelacion,
             frmTipoRel})
        if (w)
            w->setEnabled(activo);
    frameRelacionados->pliega(!activo);
    if (m_modulos.ayuda && frameRelacionados->plegado())
        m_modulos.ayuda->MuestraTextoAyuda(QStringLiteral("FRMFACTURAR_FRAMERELACIONADOS"));
}

void frmFacturar::buscaRelacionado()
{
    bool numero = false;
    // The number itself is not used, just whether the folio is an integer. With an empty or
    // non-numeric folio, Enter does nothing and the UUID already typed stays.
    txtFolioRelacionado->text().trimmed().toInt(&numero);
    if (!numero)
        return;
    // A new search leaves the editing of a row, so a document that is found is added as another
    // line and does not overwrite the one loaded by a double click.
    txtUUID->clear();
    m_modificandoRelacionado = false;
    auto b = capture::buscaRelacionado(m_ctx.db(), txtSerieRelacionado->text(), txtFolioRelacionado->text());
    if (!b) {
        reporta(b.error());
        return;
    }
    using E = BusquedaRelacionado::Estado;
    if (b->estado == E::NoExiste) {
        m_ctx.sink.show({kTitulo, QStringLiteral("No existe ese documento"), Icon::None, Buttons::Ok});
    } else if (b->estado == E::SinTimbre) {
        m_ctx.sink.show({kTitulo, QStringLiteral("Ese documento no está timbrado"), Icon::None, Buttons::Ok});
    } else if (b->estado == E::Encontrado) {
        txtUUID->setText(b->uuid);
        // A document that is found goes straight into the grid with the relation type now shown,
        // without another Enter.
        agregaRelacionado();
    }
}

void frmFacturar::agregaRelacionado()
{
    const QString uuid = txtUUID->text().trimmed();
    if (uuid.isEmpty()) {
        const auto aviso = masterdata::avisoRequerido(QStringLiteral("txtUUID"), QStringLiteral("UUID"),
                                                      QStringLiteral("VARNEL"));
        txtUUID->setStyleSheet(kAmarillo);
        m_ctx.sink.show({aviso.titulo, aviso.texto, Icon::Warning, Buttons::Ok});
        txtUUID->setFocus();
        return;
    }
    txtUUID->setStyleSheet(QString());
    const QString tipo = txtTipoRelacion->currentText().trimmed();
    // After a double click the row is replaced and the count stays the same. The row is the one
    // current at this moment, so another row selected in between is the one that gets the change.
    if (m_modificandoRelacionado) {
        const int fila = MSFGrelacionados->currentRow() >= 0 ? MSFGrelacionados->currentRow() : 0;
        fijaCelda(MSFGrelacionados, fila, 0, tipo);
        txtTipoRelacion->setEditText(QString());
        fijaCelda(MSFGrelacionados, fila, 1, uuid);
        txtUUID->clear();
        m_modificandoRelacionado = false;
        return;
    }
    // The first line uses the blank row the grid already has; later ones need a new row. From 0,
    // the count becomes 1 and row 0 is written; the next one inserts a row, the count becomes 2
    // and row 1 is written.
    if (PartidaRelacionados > 0)
        MSFGrelacionados->insertRow(MSFGrelacionados->rowCount());
    ++PartidaRelacionados;
    fijaCelda(MSFGrelacionados, PartidaRelacionados - 1, 0, tipo);
    fijaCelda(MSFGrelacionados, PartidaRelacionados - 1, 1, uuid);
    txtUUID->clear();
}

void frmFacturar::cargaRelacionado()
{
    const int fila = MSFGrelacionados->currentRow() >= 0 ? MSFGrelacionados->currentRow() : 0;
    txtTipoRelacion->setEditText(textoCelda(MSFGrelacionados, fila, 0));
    txtUUID->setText(textoCelda(MSFGrelacionados, fila, 1));
    txtUUID->setFocus();
    // From here Enter in the UUID replaces the row. The flag lasts until agregaRelacionado has
    // used it or a search by series and folio drops it.
    m_modificandoRelacionado = true;
}

void frmFacturar::cmdEliminaRelacionado_Click()
{
    if (eliminaFila(MSFGrelacionados, PartidaRelacionados))
        m_ctx.sink.show({QStringLiteral("VARNEL (validando partidas)"),
                         QStringLiteral("No existen partidas de Comprobantes Relacionados"),
                         Icon::Information, Buttons::Ok});
}

void frmFacturar::chkAddenda_Click()
{
    const bool activo = chkAddenda->isChecked();
    // The title has to go, since campos and documento read it as it stands. The rows of the grid
    // stay for when the switch is turned on again.
    if (!activo)
        txtTitulo->setEditText(QString());
    for (QWidget *w : std::initializer_list<QWidget *>{
             frameAddendas->findChild<QLabel *>(QStringLiteral("lblTitulo")), txtTitulo, txtNombreCampo,
             txtValorCampo, cmdAgregaCampo, MSFGaddenda, chkAddendaPdf})
        if (w)
            w->setEnabled(activo);
    frameAddendas->pliega(!activo);
    if (m_modulos.ayuda && frameAddendas->plegado())
        m_modulos.ayuda->MuestraTextoAyuda(QStringLiteral("FRMFACTURAR_FRAMEADDENDAS"));
}

void frmFacturar::chkComplemento_Click()
{
    const bool activo = chkComplemento->isChecked();
    if (auto *l = frameComplementos->findChild<QLabel *>(QStringLiteral("lblTipoComplemento")))
        l->setEnabled(activo);
    txtComplementos->setEnabled(activo);
    // Clearing the text is what takes the complement out: documento, the postal code's filter and
    // the export advice look at this text and not at the switch.
    if (!activo)
        txtComplementos->setEditText(QString());
    frameComplementos->pliega(!activo);
    if (m_modulos.ayuda && frameComplementos->plegado())
        m_modulos.ayuda->MuestraTextoAyuda(QStringLiteral("FRMFACTURAR_FRAMECOMPLEMENTOS"));
}

void frmFacturar::cmdAgregaCampo_Click()
{
    // Label and content are checked in that order, and the first empty one is marked, reported and
    // given the focus. Nothing is added until both have text, so no half-filled row gets into the
    // grid.
    for (const auto &[caja, nombre] : {std::pair{txtNombreCampo, QStringLiteral("NombreCampo")},
                                       std::pair{txtValorCampo, QStringLiteral("ValorCampo")}}) {
        if (caja->text().trimmed().isEmpty()) {
            const auto aviso =
                masterdata::avisoRequerido(caja->objectName(), nombre, QStringLiteral("VARNEL"));
            caja->setStyleSheet(kAmarillo);
            m_ctx.sink.show({aviso.titulo, aviso.texto, Icon::Warning, Buttons::Ok});
            caja->setFocus();
            return;
        }
        caja->setStyleSheet(QString());
    }
    // The same rule as for the related documents: the blank row is used first, and a row is
    // inserted from the second line on.
    if (PartidaAddenda > 0)
        MSFGaddenda->insertRow(MSFGaddenda->rowCount());
    ++PartidaAddenda;
    fijaCelda(MSFGaddenda, PartidaAddenda - 1, 0, shell::LimpiaTexto(txtNombreCampo->text()));
    fijaCelda(MSFGaddenda, PartidaAddenda - 1, 1, shell::LimpiaTexto(txtValorCampo->text()));
    txtNombreCampo->clear();
    txtValorCampo->clear();
    txtNombreCampo->setFocus();
}

void frmFacturar::cmdEliminaCampo_Click()
{
    if (eliminaFila(MSFGaddenda, PartidaAddenda))
        m_ctx.sink.show({QStringLiteral("VARNEL (validando partidas)"),
                         QStringLiteral("No existen partidas en la Addenda"), Icon::Information,
                         Buttons::Ok});
}

// A module whose form this edition lacks stays in the list, greyed, and says why.
void frmFacturar::marcaDisponibles(QComboBox *combo, const QList<ModuloCaptura> &lista)
{
    // The entries can be greyed through Qt's standard model, which a combo box has by default.
    // With any other model the list stays as it is.
    auto *modelo = qobject_cast<QStandardItemModel *>(combo->model());
    if (!modelo)
        return;
    for (int i = 0; i < lista.size() && i < modelo->rowCount(); ++i) {
        // Without a function to ask, each module counts as unavailable and the whole list is
        // greyed.
        const bool hay = m_modulos.disponible && m_modulos.disponible(lista.at(i).forma);
        QStandardItem *item = modelo->item(i);
        item->setEnabled(hay);
        item->setToolTip(hay ? QString() : kModuloNoDisponible);
        item->setData(hay ? QVariant() : QVariant(kModuloNoDisponible), Qt::ToolTipRole);
    }
}

// Handles the erasing keys, the rules that apply on leaving a field, and the context help for a
// form whose controls are watched one by one. It observes and passes each event on, so the
// controls keep their usual behaviour.
bool frmFacturar::eventFilter(QObject *objeto, QEvent *evento)
{
    const auto tipo = evento->type();
    if (tipo == QEvent::KeyPress) {
        // Erasing with Backspace or Delete must not complete the customer again at once.
        const auto *tecla = static_cast<QKeyEvent *>(evento);
        // The flag is set just when there is text to erase. In an empty box the key changes
        // nothing, AutoCompletar would not run to drop the flag, and the next letter typed would
        // go without completion.
        if ((objeto == txtRFC->lineEdit() || objeto == txtNombreCliente->lineEdit()) &&
            (tecla->key() == Qt::Key_Backspace || tecla->key() == Qt::Key_Delete) &&
            !static_cast<QLineEdit *>(objeto)->text().isEmpty())
            m_teclaBorrado = true;
    } else if (tipo == QEvent::FocusOut) {
        // Leaving a field means the operator moved on inside the form, not that another window
        // or the field's own list took the focus.
        const auto razon = static_cast<QFocusEvent *>(evento)->reason();
        if (razon == Qt::ActiveWindowFocusReason || razon == Qt::PopupFocusReason)
            return QWidget::eventFilter(objeto, evento);
        if (objeto == txtRFC) {
            if (!txtRFC->currentText().trimmed().isEmpty()) {
                llenaCliente(false);
                // The RFC is read again after the look-up, which may have replaced the text with
                // the customer's.
                const QString rfc = txtRFC->currentText();
                if (rfc != QStringLiteral("XAXX010101000") && rfc != QStringLiteral("XEXX010101000")) {
                    // Qt does not let the checked button of an exclusive group be unchecked by
                    // itself. Exclusivity is lifted so that neither option is marked for an
                    // ordinary RFC, and then restored so that the two exclude each other again.
                    optNacional->setAutoExclusive(false);
                    optExtranjero->setAutoExclusive(false);
                    optNacional->setChecked(false);
                    optExtranjero->setChecked(false);
                    optNacional->setAutoExclusive(true);
                    optExtranjero->setAutoExclusive(true);
                }
            }
        } else if (objeto == txtNombreCliente) {
            if (!txtNombreCliente->currentText().trimmed().isEmpty())
                llenaCliente(true);
        } else if (objeto == txtMoneda) {
            txtMoneda_LostFocus();
        } else if (objeto == txtRegimenFiscalReceptor) {
            // With false, passing through the field still filters the uses but writes nothing to
            // the customer's row.
            eligeRegimen(false);
        } else if (objeto == txtUsoCFDI) {
            eligeUso();
        } else if (objeto == txtMetodoPago) {
            txtMetodoPago_Change();
        } else if (objeto == txtNumCtaPag) {
            // A short account number is marked and the focus goes back to the field; a later exit
            // with a number that is accepted, or none if CuentaCorta allows it, takes the mark
            // off.
            if (masterdata::CuentaCorta(txtNumCtaPag->text())) {
                m_ctx.sink.show(
                    {QStringLiteral("VARNEL"),
                     QStringLiteral("En el NumDeCuenta La longitud minima para esta campo es de 4 digitos"),
                     Icon::Information, Buttons::Ok});
                txtNumCtaPag->setStyleSheet(kAmarillo);
                txtNumCtaPag->setFocus();
            } else {
                txtNumCtaPag->setStyleSheet(QString());
            }
        }
    } else if ((tipo == QEvent::Enter || tipo == QEvent::MouseMove) && m_modulos.ayuda &&
               fondos().contains(qobject_cast<QWidget *>(objeto))) {
        // This case comes before the general one because the form has a name of its own, from
        // which a different help key would be built.
        m_modulos.ayuda->MuestraTextoAyuda(QStringLiteral("FRMFACTURAR_FORM"));
    } else if ((tipo == QEvent::FocusIn || tipo == QEvent::Enter) && m_modulos.ayuda) {
        if (auto *w = qobject_cast<QWidget *>(objeto); w && !w->objectName().isEmpty()) {
            QString nombre = w->objectName();
            // A panel's title row speaks for its panel, and only while the panel is folded.
            if (nombre == QStringLiteral("lblFrameDatosCliente"))
                nombre = QStringLiteral("frameDatosCliente");
            else if (nombre == QStringLiteral("lblFrameImpuestos"))
                nombre = QStringLiteral("frameImpuestos");
            if (auto *panel = qobject_cast<PanelPlegable *>(findChild<QWidget *>(nombre));
                panel && !panel->plegado())
                return QWidget::eventFilter(objeto, evento);
            // The key joins the names of form and control in capitals: cmdGenerar asks for
            // FRMFACTURAR_CMDGENERAR. Renaming a control therefore disconnects it from its help
            // text.
            m_modulos.ayuda->MuestraTextoAyuda(objectName().toUpper() + QLatin1Char('_') + nombre.toUpper());
        }
    }
    return QWidget::eventFilter(objeto, evento);
}

void frmFacturar::alternaAyuda()
{
    if (!m_modulos.ayuda)
        return;
    if (m_modulos.ayuda->AyudaActiva())
        m_modulos.ayuda->DesactivaAyuda();
    else
        m_modulos.ayuda->ActivaAyuda(this);
}

// Gathers what RevisaDocumento judges, for the most part as the operator sees it, with the boxes'
// whole texts. documento gathers what is stored and reduces many of the same boxes to their keys,
// so a new field may have to be added in both.
CamposDocumento frmFacturar::campos() const
{
    CamposDocumento c;
    c.sucursal = cmbSucursal->currentText();
    c.documento = cmbDocumento->currentText();
    c.serie = txtSerie->currentText();
    c.tipoCambio = valor(tdbTipoCambio);
    // The typed rate goes beside its value because valor gives the same result for an empty or
    // unreadable text as for a default amount.
    c.tipoCambioTecleado = tdbTipoCambio->text();
    c.moneda = txtMoneda->currentText();
    c.formaPago = txtFormaPago->currentText();
    c.tipoComprobante = txtTipoDeComprobante->currentText();
    c.metodoPago = txtMetodoPago->currentText();
    c.regimenFiscalReceptor = txtRegimenFiscalReceptor->currentText();
    c.usoCfdi = txtUsoCFDI->currentText();
    c.nombre = txtNombreCliente->currentText();
    c.periodicidad = txtPeriodicidad->currentText();
    c.meses = txtMeses->currentText();
    c.anio = txtAnio->currentText();
    c.regimen = txtRegimen->text();
    c.conRelacionados = chkTipoRelacion->isChecked();
    c.tipoRelacion = txtTipoRelacion->currentText();
    c.relacionados = PartidaRelacionados;
    c.rfc = txtRFC->currentText();
    c.residenciaFiscal = txtResidenciaFiscal->currentData().toString();
    c.residenciaFiscalTexto = txtResidenciaFiscal->currentText();
    c.numRegIdTrib = txtNumIdentificadorReceptor->text();
    c.complementos = txtComplementos->currentText();
    c.direccion = txtDireccion->text();
    c.colonia = txtColonia->currentText();
    c.ciudad = txtCiudad->currentText();
    c.delegacion = txtDelegacion->currentText();
    c.estado = txtEstado->currentText();
    c.pais = txtPais->currentData().toString();
    c.captura = {m_ctx.UsuarioActual, detalle->partidas().captura()};
    c.exportacion = txtExportacion->currentText();
    c.conAddenda = chkAddenda->isChecked();
    c.tituloAddenda = txtTitulo->currentText();
    // The count decides, so the blank row of an empty grid is not taken for a line; the second
    // limit keeps the loop inside the grid.
    for (int i = 0; i < PartidaAddenda && i < MSFGaddenda->rowCount(); ++i)
        c.addenda.append({textoCelda(MSFGaddenda, i, 0), textoCelda(MSFGaddenda, i, 1)});
    c.lugarExpedicion = txtLugarExpedicion->text();
    c.codigoPostal = txtCodigoPostal->text();
    c.partidas = detalle->partidas().Partida();
    // The taxes are read through the non-const lines, hence the cast in a const method. If they
    // cannot be read, the count goes as 0.
    auto impuestos = const_cast<DetalleArticulos *>(detalle)->partidas().impuestos();
    c.impuestos = impuestos ? int(impuestos->size()) : 0;
    return c;
}

// Builds the document to be saved or previewed from the form as it is now. revisa has to run
// before, since it cleans several texts and leaves them in the fields read here.
DocumentoCaptura frmFacturar::documento() const
{
    // The totals are taken as the item tab holds them; nothing is added up again here.
    const TotalesDocumento &t = detalle->totales();
    EncabezadoDocumento e;
    e.sucursal = cmbSucursal->currentText();
    e.serie = txtSerie->currentText().trimmed();
    e.moneda = clave(txtMoneda->currentText());
    e.tipoCambio = valor(tdbTipoCambio);
    e.subtotal = t.subtotal;
    e.impuesto = t.impuesto;
    e.descuento = t.descuento;
    e.total = t.total;
    e.trasladados = t.trasladados;
    e.retenidos = t.retenidos;
    e.nombre = txtNombreCliente->currentText().trimmed();
    e.direccion = txtDireccion->text();
    e.colonia = txtColonia->currentText();
    e.ciudad = txtCiudad->currentText();
    e.estado = txtEstado->currentText();
    e.delegacion = txtDelegacion->currentText();
    e.cp = txtCodigoPostal->text().trimmed();
    e.rfc = txtRFC->currentText().trimmed();
    // Country and residence go as the data of the chosen entry and not as its text.
    e.pais = txtPais->currentData().toString();
    e.residenciaFiscal = txtResidenciaFiscal->currentData().toString();
    e.numRegIdTrib = txtNumIdentificadorReceptor->text().trimmed();
    // An empty or non-numeric term is read as 0.
    e.plazo = txtPlazo->text().toInt();
    e.correo = txtCorreoElectronico->text().trimmed();
    e.observaciones = txtObservaciones->text();
    e.porcentajeIva = detalle->parametros().porcentajeIva;
    e.metodoPago = clave(txtMetodoPago->currentText());
    e.lugarExpedicion = txtLugarExpedicion->text().trimmed();
    e.regimen = txtRegimen->text().trimmed();
    e.numCtaPag = txtNumCtaPag->text().trimmed();
    e.addenda = txtTitulo->currentText().trimmed();
    e.complementos = txtComplementos->currentText();
    e.formaPago = clave(txtFormaPago->currentText());
    e.tipoComprobante = clave(txtTipoDeComprobante->currentText());
    e.textoTipoComprobante = txtTipoDeComprobante->currentText();
    e.usoCfdi = clave(txtUsoCFDI->currentText());
    e.regimenFiscalReceptor = clave(txtRegimenFiscalReceptor->currentText());
    e.exportacion = clave(txtExportacion->currentText());
    e.periodicidad = clave(txtPeriodicidad->currentText());
    e.meses = clave(txtMeses->currentText());
    e.anio = txtAnio->currentText();
    e.leyendaPagare = Leyenda(TipoLeyenda::Pagare);
    e.leyendaGarantia = Leyenda(TipoLeyenda::Garantia);
    e.leyendaServicio = Leyenda(TipoLeyenda::Servicio);
    e.leyendaPromocion = Leyenda(TipoLeyenda::Promocion);
    e.leyendaCupon = Leyenda(TipoLeyenda::Cupon);
    // The document holds a pointer to the tab's own lines and not a copy. It has to be used while
    // this form lives and before LimpiaCaptura discards them.
    DocumentoCaptura d{
        e, &const_cast<DetalleArticulos *>(detalle)->partidas(), chkTipoRelacion->isChecked(), {}};
    for (int i = 0; i < PartidaRelacionados && i < MSFGrelacionados->rowCount(); ++i)
        d.relacionados.append({textoCelda(MSFGrelacionados, i, 0), textoCelda(MSFGrelacionados, i, 1)});
    // The free addendum is stored whether or not its switch is on, as the fields were entered.
    for (int i = 0; i < PartidaAddenda && i < MSFGaddenda->rowCount(); ++i)
        d.addenda.append({textoCelda(MSFGaddenda, i, 0), textoCelda(MSFGaddenda, i, 1)});
    d.folioTempLiverpool = m_liverpool.folioTemp;
    d.addendaPdf = chkAddendaPdf->isChecked();
    return d;
}

void frmFacturar::marca(const QStringList &campos, const QString &foco)
{
    // The checks name a field without its prefix, and the usual ones are tried in turn: "Moneda"
    // finds txtMoneda and "TipoCambio" finds tdbTipoCambio. A name that fits no control is passed
    // over without a message.
    for (const QString &c : campos) {
        for (const QString &prefijo :
             {QStringLiteral("txt"), QStringLiteral("cmb"), QStringLiteral("tdb"), QStringLiteral("MSFG")}) {
            if (auto *w = findChild<QWidget *>(prefijo + c)) {
                w->setStyleSheet(kAmarillo);
                // The tab that holds the field, and its scrolled panel, bring it into sight.
                if (c == foco) {
                    shell::ui::traeAlFrente(w);
                    w->setFocus();
                }
            }
        }
    }
}

// The receiver's and the place's texts go cleaned into the document and stay so on the form.
void frmFacturar::limpiaTextos()
{
    txtLugarExpedicion->setText(shell::LimpiaTexto(txtLugarExpedicion->text()));
    if (!txtNumCtaPag->text().trimmed().isEmpty())
        txtNumCtaPag->setText(shell::LimpiaTexto(txtNumCtaPag->text()));
    txtNombreCliente->setEditText(shell::LimpiaTextoXML(txtNombreCliente->currentText()));
    txtDireccion->setText(shell::LimpiaTexto(txtDireccion->text()));
    for (QComboBox *c : {txtColonia, txtCiudad, txtEstado})
        c->setEditText(shell::LimpiaTexto(c->currentText()));
    txtCodigoPostal->setText(shell::LimpiaTexto(txtCodigoPostal->text()));
}

// The gate before generating and previewing, true when the document may go on. The order matters:
// old marks off, texts cleaned, database available, catalog boxes, the document's own checks and
// last the certificate. Each refusal has already been shown to the operator, so callers just stop.
bool frmFacturar::revisa(bool vistaPrevia)
{
    for (QWidget *w : findChildren<QWidget *>())
        if (w->styleSheet() == kAmarillo)
            w->setStyleSheet(QString());
    // The cleaning comes before campos is read, so what is checked is the same text that documento
    // sends later.
    limpiaTextos();
    // A database restored at another workstation is said first: no field is judged against it.
    if (auto s = RevisaBaseDisponible(m_ctx.db()); !s)
        return !reporta(s.error());
    // A catalog box whose text names no entry of its list is refused before anything is read.
    if (QComboBox *caja = masterdata::ui::cajaSinEntrada(this)) {
        m_ctx.sink.show({masterdata::ui::tituloCajaSinEntrada(caja, kTitulo),
                         masterdata::ui::mensajeCajaSinEntrada(caja), Icon::Warning, Buttons::Ok});
        caja->setStyleSheet(kAmarillo);
        shell::ui::traeAlFrente(caja);
        caja->setFocus();
        return false;
    }
    // The checks work on a snapshot of the fields and answer with names to mark and one to receive
    // the focus; they do not touch the widgets.
    auto r = RevisaDocumento(m_ctx.db(), m_ctx.sink, campos(), vistaPrevia);
    if (!r)
        return !reporta(r.error());
    if (r->datosGenerales)
        TabControl->setCurrentIndex(0);
    marca(r->marcados, r->foco);
    // The fields are marked before this test, so a document that is allowed to go on can still
    // show marks. The certificate is looked at just when the rest has passed.
    if (!r->continua || !certificadoVigente())
        return false;
    // This notice informs and does not stop the document.
    if (const auto aviso = avisoReceptorGenerico(txtRFC->currentText(),
                                                 claveRegimenElegido(txtRegimenFiscalReceptor->currentText()),
                                                 claveUsoElegido(txtUsoCFDI->currentText())))
        m_ctx.sink.info(QStringLiteral("TELORINF"), *aviso);
    return true;
}

// The last check: the certificate the series seals with must be valid now.
bool frmFacturar::certificadoVigente()
{
    cfdi::OpcionesVigencia o;
    o.certificadoDeSello = true;
    // ValidaVigenciaCertificado answers true when the certificate does not serve, hence the
    // negation. The series is trimmed as documento trims it, so the certificate checked is that of
    // the series saved.
    return !cfdi::ValidaVigenciaCertificado(m_ctx.db(), m_ctx.sink, txtSerie->currentText().trimmed(), o);
}

bool frmFacturar::reporta(const platform::Error &e)
{
    // The log gets the error's full text and the operator its message. The result is true in each
    // case, so that a caller can report and refuse in one step with `return !reporta(...)`.
    qWarning("frmFacturar: %s", qUtf8Printable(e.text()));
    m_ctx.sink.critical(kTitulo, e.message);
    return true;
}

// Leaves the form ready for another receipt. RFC and name are missing from the lists below because
// InicializarFormulario empties them when it reloads the customers.
void frmFacturar::LimpiaCaptura()
{
    for (QLineEdit *campo : {txtCorreoElectronico, txtCodigoPostal, txtDireccion, txtNumCtaPag,
                             txtObservaciones, txtSerieRelacionado, txtFolioRelacionado, txtUUID,
                             txtNombreCampo, txtValorCampo, txtNumIdentificadorReceptor})
        campo->clear();
    // clear also removes the entries, which belong to the previous postal code. It comes after the
    // postal code is emptied, because that change runs the address look-up.
    for (QComboBox *c : {txtColonia, txtCiudad, txtDelegacion, txtEstado})
        c->clear();
    txtResidenciaFiscal->setCurrentIndex(0);
    txtPais->setCurrentIndex(0);
    txtPlazo->setText(QStringLiteral("0"));
    // The linked forms call back into this one, so they are closed before the lines and grids they
    // may work on are emptied.
    cierraModulos();
    if (auto s = detalle->descarta(); !s)
        reporta(s.error());
    vaciaRejilla(MSFGaddenda, PartidaAddenda);
    vaciaRejilla(MSFGrelacionados, PartidaRelacionados);
    txtComplementos->setEditText(QString());
    reiniciaPeriodo();
    InicializarFormulario();
}

// A new receipt starts without a global period: periodicity, months and year empty, every month
// offered again.
void frmFacturar::reiniciaPeriodo()
{
    // Selecting by code does not run txtPeriodicidad_Click, so the months are refilled by hand;
    // the empty text asks for all of them.
    txtPeriodicidad->setCurrentIndex(0);
    if (auto s = masterdata::ui::LlenaMesesPorPeriodicidad(m_ctx.db(), QString(), txtMeses); !s)
        reporta(s.error());
    conEntradaVacia(txtMeses);
    txtMeses->setCurrentIndex(0);
    // The year goes last, since each change of month runs eligeAnio, which may fill it again.
    txtAnio->clear();
}

bool frmFacturar::GenerarDocumento()
{
    // Messages and stamping can let the window process events, so a second click could arrive
    // halfway. The flag refuses it, and VistaPrevia shares it, so the two commands cannot overlap
    // either.
    if (m_generando)
        return false;
    // There is no return between this line and the reset at the end. One added in between would
    // have to clear the flag, or both commands would stay refused until the form is closed.
    m_generando = true;
    // A failed or refused command never reports the previous document's outcome.
    m_folio = 0;
    m_timbrado = false;
    bool guardado = false;
    if (revisa(false)) {
        m_impresion->DetalleImpuestosPDF = detalle->DetalleImpuestosPDF();
        // documento is called inside the callback, so the fields are read once the generation
        // environment is ready and the document lives for the duration of that call.
        auto r = conEntornoGeneracion(m_ctx, m_config, *m_impresion, m_clientes,
                                      [this](EntornoGeneracion &e) { return GeneraRecibo(e, documento()); });
        if (!r) {
            // The operator's standing is read where the receipt is saved; a refusal keeps the capture.
            reporta(r.error());
        } else if (r->folio > 0) {
            // A folio above 0 means that the receipt was saved, even when it could not be stamped;
            // the method then returns true and m_timbrado tells the difference. With folio 0 and
            // no error nothing is said here, and the capture stays on screen.
            guardado = true;
            m_folio = r->folio;
            m_timbrado = r->timbrado;
            // A receipt without its stamp or QR says so once, with why; a complete one says first
            // what its files' writers had to tell.
            const bool completo = r->timbrado && !r->sinQR;
            if (completo && !r->aviso.isEmpty())
                m_ctx.sink.warning(QStringLiteral("TELORINF"), r->aviso);
            if (completo)
                AvisaGenerado(*m_impresion,
                              cmbDocumento->currentText() + QLatin1Char(' ') + QString::number(r->folio) +
                                  QStringLiteral(" GENERADA EXITOSAMENTE"),
                              r->pdf);
            else
                m_ctx.sink.warning(QStringLiteral("TELORINF"), pac::ConDetalle(r->aviso, r->detalle));
            // The receipt is kept: the capture starts again. A receipt that was not saved stays on
            // screen for the operator to correct.
            LimpiaCaptura();
        }
    }
    // The flag is dropped after the form has been cleared, so a new command cannot start on a
    // capture that is half emptied.
    m_generando = false;
    return guardado;
}

bool frmFacturar::VistaPrevia()
{
    // The preview passes the same gate, certificate included, with the flag that tells the checks
    // it is a preview. It saves no folio and clears nothing, so the operator goes on with the same
    // capture.
    if (m_generando || !revisa(true))
        return false;
    m_generando = true;
    m_impresion->DetalleImpuestosPDF = detalle->DetalleImpuestosPDF();
    const auto s =
        conEntornoGeneracion(m_ctx, m_config, *m_impresion, m_clientes,
                             [this](EntornoGeneracion &e) { return VistaPreviaRecibo(e, documento()); });
    m_generando = false;
    if (!s)
        return !reporta(s.error());
    return true;
}

} // namespace capture::ui
