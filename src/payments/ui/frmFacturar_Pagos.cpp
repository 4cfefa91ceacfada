/*
 * Captures a payment receipt on a two-tab form, then previews or generates it. The payments live
 * in m_pagos and the boxes show the one at m_actual: CargaPago puts a payment into the boxes,
 * guardaCampos copies the boxes back, and muestraPagos and muestraDocumentos redraw the grids from
 * the list. Documents come in by folio, by UUID or from the search window, and the payment's
 * amount is recalculated from them when one is added, edited or removed. Generating and previewing
 * follow the same order: guardaCampos, limpiaTextos, a snapshot from recibo, then the checks in
 * revisa. A saved receipt empties the form for the next one.
 */
#include "payments/ui/frmFacturar_Pagos.h"
#include "payments/ui/ClaveCombo.h"

#include "capture/Documento.h"
#include "capture/ui/AvisoGenerado.h"
#include "capture/ui/Controles.h"
#include "capture/ui/PanelPlegable.h"
#include "cfdi/LeeComprobante.h"
#include "cfdi/ValidaVigenciaCertificado.h"
#include "masterdata/CatalogoConsultas.h"
#include "masterdata/Cliente.h"
#include "masterdata/ClienteComun.h"
#include "masterdata/ui/CajaCatalogo.h"
#include "masterdata/ui/CatalogoCombos.h"
#include "masterdata/ui/frmClientes.h"
#include "masterdata/ui/frmGridClientes.h"
#include "payments/GeneraReciboPago.h"
#include "payments/ui/AyudaContextual.h"
#include "payments/ui/PanelPagos.h"
#include "payments/ui/RelacionadosPago.h"
#include "payments/ui/frmBuscarFacPago.h"
#include "payments/ui/frmDetPago.h"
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
#include <QCompleter>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QShortcut>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace payments::ui {

using capture::ui::nuevoBoton;
using capture::ui::nuevoCombo;
using capture::ui::nuevoTexto;

namespace {

// A finding in a folded frame unfolds it, so that the operator sees the field it names.
const shell::Revision &despliega(QWidget *forma, const shell::Revision &r)
{
    // The field is looked up by its object name, so a finding must carry the same name that
    // construye gave the widget. With no finding, or one that names no field, w stays null and
    // nothing unfolds.
    QWidget *w = r && !r->campo.isEmpty() ? forma->findChild<QWidget *>(r->campo) : nullptr;
    // The climb goes on up to the form instead of stopping at the first panel, so a field inside
    // nested panels has each of them opened.
    for (; w && w != forma; w = w->parentWidget())
        if (auto *marco = qobject_cast<capture::ui::PanelPlegable *>(w))
            marco->pliega(false);
    // The same reference comes back, which lets a caller wrap the finding inside its call to
    // muestraAviso. It must refer to a named variable that outlives that call.
    return r;
}

const QString kTituloTelorinf = QStringLiteral("TELORINF");

// Reads an amount box. An empty box and a text that does not parse both give nullopt, so a caller
// cannot tell them apart and has to choose its own fallback: guardaCampos takes a default Decimal,
// while agregaFactura hands the missing value on.
std::optional<Decimal> importe(const QLineEdit *e)
{
    // Thousands separators and the currency sign are dropped before parsing: "$1,250.50" is read
    // as "1250.50".
    const QString t = e->text().trimmed().remove(QLatin1Char(',')).remove(QLatin1Char('$'));
    if (t.isEmpty())
        return std::nullopt;
    auto d = Decimal::parse(t);
    return d ? std::optional<Decimal>(*d) : std::nullopt;
}

// Leaves the use box with the catalog's "CP01" entry alone (the bare code when the catalog lacks
// it), chosen and not to be changed.
void fijaUsoPagos(QComboBox *uso)
{
    // Going from the last entry to the first keeps the indexes still to be visited valid, since
    // removing entry i shifts only those after it.
    for (int i = uso->count() - 1; i >= 0; --i)
        if (clave(uso->itemText(i)) != kUsoPagos)
            uso->removeItem(i);
    if (uso->count() == 0)
        uso->addItem(kUsoPagos, kUsoPagos);
    // One entry is left at this point, either the catalog's or the one just added, so index 0 is
    // valid.
    uso->setCurrentIndex(0);
    uso->setEditable(false);
}

} // namespace

// The abre callback opens another form by its name and may be empty, in which case abreFoliacion
// does nothing. The provider's configuration is read once here and reused by each preview and
// generation, so settings changed while the form is open are not picked up by it.
frmFacturar_Pagos::frmFacturar_Pagos(shell::Contexto &ctx, QWidget *parent,
                                     std::function<QWidget *(const QString &)> abre)
    : QWidget(parent), m_ctx(ctx), m_abre(std::move(abre)),
      m_config(pac::LeeConfiguracionPac(ctx.settings, ctx.secretos)),
      m_impresion(std::make_unique<printing::ui::EntornoImpresion>(ctx.db(), ctx.sink))
{
    setObjectName(QStringLiteral("frmFacturar_Pagos"));
    setWindowTitle(QStringLiteral("Recibo de Pago"));
    // The widgets must exist before anything below touches them. Their signals are connected in
    // here too, so filling the lists already raises change signals; guardaCampos ignores those
    // because m_pagos is still empty.
    construye();
    // Every list of a catalog is the one catalog box: what is typed there is an entry or is refused,
    // the field named as the checks name it.
    for (const auto &[caja, campo] : std::initializer_list<std::pair<QComboBox *, const char *>>{
             {txtResidenciaFiscal, "ResidenciaFiscal"},
             {txtRegimenFiscalReceptor, "RegimenFiscalReceptor"},
             {txtFormaDePagoP, "FormaDePagoP"},
             {txtMonedaP, "MonedaP"},
             {datosBanco->txtTipoCadPago, "TipoCadPago"},
             {txtTipoRelacion, "TipoRelacion"}}) {
        // Each box is matched with the field name that the checks use.
        masterdata::ui::cajaCatalogo(caja, QString::fromLatin1(campo));
        // Where the checks have their own words for the field, a text that names no entry gets them.
        if (const QString propio = mensajeCatalogoPago(caja->objectName()); !propio.isEmpty())
            masterdata::ui::palabrasCaja(caja, kTituloCatalogoPago, propio);
    }
    auto &db = m_ctx.db();
    // The braces run all six fills before the loop looks at the first result, so a list that fails
    // does not keep the others from loading. Each failure is reported on its own and the form
    // still opens.
    for (const auto &s :
         {masterdata::ui::LlenaRegimenFiscalReceptor(db, txtRegimenFiscalReceptor),
          masterdata::ui::LlenaUsoCFDI(db, txtUsoCFDI), masterdata::ui::LlenaFormaPagoP(db, txtFormaDePagoP),
          masterdata::ui::LlenaMoneda(db, txtMonedaP),
          masterdata::ui::LlenaTipoCadenaPago(db, datosBanco->txtTipoCadPago),
          masterdata::ui::LlenaTipoRelacion(db, txtTipoRelacion)})
        if (!s)
            reporta(s.error());
    // A payment receipt is for the use "CP01" alone: the box offers nothing else.
    fijaUsoPagos(txtUsoCFDI);
    // The country of a foreign receiver, shown by name and saved by its code; none for the others.
    if (auto paises = masterdata::ui::LlenaResidenciaFiscal(db, txtResidenciaFiscal); !paises)
        reporta(paises.error());
    if (auto l = leyendasPago->carga(db); !l)
        reporta(l.error());
    // Filling the branches also runs cmbSucursal_Click for the first one, which may tell the
    // operator that it has no series and open the series form while this constructor is still
    // running.
    cargaSucursales();
    cargaClientes();
    // This comes last because the first payment takes its form of payment and its currency entry
    // from the lists loaded above. From here on m_pagos holds at least one payment: EliminaPago
    // and limpia put a new one in when the list runs empty.
    NuevaPartidaPago();
}

// Defined here, where EntornoImpresion is a complete type, as the unique_ptr that owns it needs in
// order to delete it.
frmFacturar_Pagos::~frmFacturar_Pagos() = default;

// Builds both tabs and the button row first and connects afterwards, because the handlers and the
// first call to cambiaModoDR use widgets from several of the construye methods.
void frmFacturar_Pagos::construye()
{
    auto *raiz = new QVBoxLayout(this);
    TabControl = new QTabWidget(this);
    TabControl->setObjectName(QStringLiteral("TabControl"));
    raiz->addWidget(TabControl);
    TabControl->addTab(construyeEncabezado(TabControl), QStringLiteral("Datos Generales"));
    TabControl->addTab(platform::ui::scrollPanel(construyePagos(TabControl)), QStringLiteral("Pagos"));
    raiz->addLayout(construyeBotones());
    conectaEncabezado();
    conectaPagos();
    conectaBotones();
}

QWidget *frmFacturar_Pagos::construyeEncabezado(QWidget *padre)
{
    // The header is taller than the tab: it moves inside a scrolled frame, which follows a panel
    // the operator unfolds (capture::ui::PanelPlegable keeps it in view).
    auto *generales = new QWidget(padre);
    generales->setObjectName(QStringLiteral("frameMovilEncabezado"));
    auto *rejilla = new QGridLayout(generales);
    rejilla->addWidget(construyeDocumento(generales), 0, 0);
    // The receiver's box spans rows 0 and 1 of the right column, next to the document box and the
    // related documents on the left.
    rejilla->addWidget(construyeReceptor(generales), 0, 1, 2, 1);
    relacionadosPago = new RelacionadosPago(m_ctx.db(), m_ctx.sink, generales);
    // These three are shortcuts to widgets that belong to relacionadosPago; the form must not
    // delete or replace them by itself.
    chkTipoRelacion = relacionadosPago->chkTipoRelacion;
    txtTipoRelacion = relacionadosPago->txtTipoRelacion;
    MSFGrelacionados = relacionadosPago->MSFGrelacionados;
    rejilla->addWidget(relacionadosPago, 1, 0);
    rejilla->addWidget(construyeDatosGenerales(generales), 2, 0);
    leyendasPago = new LeyendasPago(generales);
    rejilla->addWidget(leyendasPago, 3, 0, 1, 2);
    // Room left over goes below the panels, which stay packed under one another as they fold.
    rejilla->setRowStretch(4, 1);
    auto *frameFondoEncabezado = platform::ui::scrollPanel(generales);
    frameFondoEncabezado->setObjectName(QStringLiteral("frameFondoEncabezado"));
    return frameFondoEncabezado;
}

QWidget *frmFacturar_Pagos::construyeDocumento(QWidget *padre)
{
    auto *documentoCaja = new QGroupBox(QStringLiteral("Documento"), padre);
    auto *fd = new QFormLayout(documentoCaja);
    cmbSucursal = nuevoCombo(documentoCaja, "cmbSucursal", false);
    cmbDocumento = nuevoCombo(documentoCaja, "cmbDocumento", false);
    // The receipt type is the single entry here; cmbSucursal_Click quotes this text when the
    // branch has no series for it.
    cmbDocumento->addItem(QStringLiteral("Recibo de Pago"));
    txtSerie = nuevoCombo(documentoCaja, "txtSerie", false);
    txtLugarExpedicion = nuevoTexto(documentoCaja, "txtLugarExpedicion");
    txtLugarExpedicion->setReadOnly(true);
    txtRegimen = nuevoTexto(documentoCaja, "txtRegimen");
    txtRegimen->setReadOnly(true);
    fd->addRow(QStringLiteral("Sucursal:"), cmbSucursal);
    fd->addRow(QStringLiteral("Documento:"), cmbDocumento);
    fd->addRow(QStringLiteral("Serie:"), txtSerie);
    fd->addRow(QStringLiteral("Lugar de Expedición:"), txtLugarExpedicion);
    fd->addRow(QStringLiteral("Régimen:"), txtRegimen);
    return documentoCaja;
}

QWidget *frmFacturar_Pagos::construyeReceptor(QWidget *padre)
{
    auto *clienteCaja = new QGroupBox(QStringLiteral("Receptor"), padre);
    auto *fc = new QFormLayout(clienteCaja);
    cmdBuscarCliente = nuevoBoton(clienteCaja, "cmdBuscarCliente", QStringLiteral("Buscar Cliente"));
    txtRFC = nuevoTexto(clienteCaja, "txtRFC");
    txtNombreCliente = nuevoTexto(clienteCaja, "txtNombreCliente");
    txtCodigoPostal = nuevoTexto(clienteCaja, "txtCodigoPostal");
    txtDireccion = nuevoTexto(clienteCaja, "txtDireccion");
    txtDireccion->setMaxLength(190);
    txtColonia = nuevoCombo(clienteCaja, "txtColonia");
    txtCiudad = nuevoCombo(clienteCaja, "txtCiudad");
    txtEstado = nuevoCombo(clienteCaja, "txtEstado");
    txtDelegacion = nuevoCombo(clienteCaja, "txtDelegacion");
    txtPais = nuevoTexto(clienteCaja, "txtPais");
    txtCorreoElectronico = nuevoTexto(clienteCaja, "txtCorreoElectronico");
    txtNumCtaPag = nuevoTexto(clienteCaja, "txtNumCtaPag");
    txtNumCtaPag->setMaxLength(100);
    // The call fills optNacional and optExtranjero, which conectaEncabezado later ties to the two
    // generic RFCs.
    auto *frameRFC = capture::ui::marcoRfcGenerico(clienteCaja, optNacional, optExtranjero);
    txtResidenciaFiscal = nuevoCombo(clienteCaja, "txtResidenciaFiscal");
    txtNumIdentificadorReceptor = nuevoTexto(clienteCaja, "txtNumIdentificadorReceptor");
    txtNumIdentificadorReceptor->setMaxLength(40);
    txtNumIdentificadorReceptor->setToolTip(
        QStringLiteral("Requerido en caso de que el receptor sea extranjero."));
    txtRegimenFiscalReceptor = nuevoCombo(clienteCaja, "txtRegimenFiscalReceptor");
    txtUsoCFDI = nuevoCombo(clienteCaja, "txtUsoCFDI");
    txtObservaciones = nuevoTexto(clienteCaja, "txtObservaciones");
    txtRFC->setToolTip(QStringLiteral("Escriba y Busque a su Cliente por su RFC"));
    txtNombreCliente->setToolTip(QStringLiteral("Escriba y Busque a su Cliente por su Nombre"));
    // An RFC has 12 characters for a company and 13 for a person. The generic ones that the two
    // options write, such as XAXX010101000, also take up the full 13, so a lower limit would cut
    // them.
    txtRFC->setMaxLength(13);
    txtCodigoPostal->setMaxLength(5);
    // The key rules the capture form's boxes follow.
    platform::ui::installKeyFilter(txtRFC, {shell::SoloAlfanumericos, shell::Mayusculas});
    platform::ui::installKeyFilter(txtNombreCliente, {shell::TextoSat});
    for (QWidget *w : std::initializer_list<QWidget *>{txtDireccion, txtColonia, txtCiudad, txtEstado,
                                                       txtDelegacion, txtPais, txtNumCtaPag})
        platform::ui::installKeyFilter(w, {shell::Mayusculas, shell::CaracteresValidos});
    txtNumCtaPag->setToolTip(
        QStringLiteral("Escriba por lo Menos los ultimos 4 Digitos de la Tarjeta de Crédito, Débito, etc"));
    platform::ui::installKeyFilter(txtCodigoPostal, {shell::SoloDigitos});
    platform::ui::installKeyFilter(txtCorreoElectronico, {shell::SoloMail});
    fc->addRow(QString(), cmdBuscarCliente);
    fc->addRow(QString(), frameRFC);
    fc->addRow(QStringLiteral("RFC:"), txtRFC);
    fc->addRow(QStringLiteral("Nombre:"), txtNombreCliente);
    // The address folds away under the customer's name: it opens folded.
    auto *tituloCliente = new QLabel(QStringLiteral("Datos del Cliente"));
    tituloCliente->setObjectName(QStringLiteral("lblFrameDatosCliente"));
    frameDatosCliente = new capture::ui::PanelPlegable(QStringLiteral("frameDatosCliente"), tituloCliente,
                                                       false, clienteCaja);
    // The address boxes were created as children of the group box. Adding them to this layout
    // moves them under the panel's content, and that parent chain is what despliega climbs to open
    // the panel when a check names one of them.
    auto *fdc = new QFormLayout(frameDatosCliente->contenido());
    fdc->addRow(QStringLiteral("Código Postal:"), txtCodigoPostal);
    fdc->addRow(QStringLiteral("Dirección:"), txtDireccion);
    fdc->addRow(QStringLiteral("Colonia:"), txtColonia);
    fdc->addRow(QStringLiteral("Ciudad:"), txtCiudad);
    fdc->addRow(QStringLiteral("Estado:"), txtEstado);
    fdc->addRow(QStringLiteral("Delegación:"), txtDelegacion);
    fdc->addRow(QStringLiteral("País:"), txtPais);
    fdc->addRow(QStringLiteral("Correo:"), txtCorreoElectronico);
    fc->addRow(frameDatosCliente);
    fc->addRow(QStringLiteral("Número de Cuenta:"), txtNumCtaPag);
    fc->addRow(QStringLiteral("Residencia Fiscal:"), txtResidenciaFiscal);
    fc->addRow(QStringLiteral("Núm. Reg. Id. Trib.:"), txtNumIdentificadorReceptor);
    fc->addRow(QStringLiteral("Régimen Fiscal Receptor:"), txtRegimenFiscalReceptor);
    fc->addRow(QStringLiteral("Uso CFDI:"), txtUsoCFDI);
    fc->addRow(QStringLiteral("Observaciones:"), txtObservaciones);
    return clienteCaja;
}

QWidget *frmFacturar_Pagos::construyePagos(QWidget *padre)
{
    auto *pagosTab = new QWidget(padre);
    auto *vp = new QVBoxLayout(pagosTab);
    // The order of these columns must match the order in which muestraPagos fills its rows, 17
    // values each, since the cells are placed by position. The last column holds the payment's
    // control number and has width 0.
    MSFGPagos = capture::ui::rejilla(pagosTab, "MSFGPagos",
                                     {{"Pago", 600},
                                      {"FechaPago", 800},
                                      {"Monto", 800},
                                      {"FormaPago", 1000},
                                      {"Moneda", 1800},
                                      {"TipoCambio", 1800},
                                      {"NumOperacion", 1800},
                                      {"RFCCtaOrd", 2000},
                                      {"BancoExtOrd", 1100},
                                      {"CtaOrdenante", 2000},
                                      {"RfcCtaBen", 1000},
                                      {"CtaBeneficiario", 800},
                                      {"TipoCadPago", 800},
                                      {"CertPago", 800},
                                      {"CadPago", 800},
                                      {"SelloPago", 800},
                                      {"Control_RP", 0}});
    vp->addWidget(MSFGPagos);
    auto *bp = new QHBoxLayout;
    cmdNuevoPago = nuevoBoton(pagosTab, "cmdNuevoPago", QStringLiteral("Nuevo Pago"));
    cmdEliminarPago = nuevoBoton(pagosTab, "cmdEliminarPago", QStringLiteral("Eliminar Pago"));
    bp->addWidget(cmdNuevoPago);
    bp->addWidget(cmdEliminarPago);
    bp->addStretch();
    vp->addLayout(bp);
    auto *pagoCaja = new QGroupBox(QStringLiteral("Pago"), pagosTab);
    auto *fp = new QFormLayout(pagoCaja);
    dtpFechaPago = new QDateEdit(QDate::currentDate(), pagoCaja);
    dtpFechaPago->setObjectName(QStringLiteral("dtpFechaPago"));
    dtpFechaPago->setCalendarPopup(true);
    txtFormaDePagoP = nuevoCombo(pagoCaja, "txtFormaDePagoP");
    txtMonedaP = nuevoCombo(pagoCaja, "txtMonedaP");
    TDBTipoCambioP = nuevoTexto(pagoCaja, "TDBTipoCambioP");
    TDBTipoCambioP->setText(QStringLiteral("1"));
    TDBMonto = nuevoTexto(pagoCaja, "TDBMonto");
    // The amount is not typed: calculaMontoPago derives it from the payment's documents, and
    // CargaPago and muestraDocumentos write it here.
    TDBMonto->setReadOnly(true);
    txtNumOperacion = nuevoTexto(pagoCaja, "txtNumOperacion");
    fp->addRow(QStringLiteral("Fecha de Pago:"), dtpFechaPago);
    fp->addRow(QStringLiteral("Forma de Pago:"), txtFormaDePagoP);
    fp->addRow(QStringLiteral("Moneda:"), txtMonedaP);
    fp->addRow(QStringLiteral("Tipo de Cambio:"), TDBTipoCambioP);
    fp->addRow(QStringLiteral("Monto:"), TDBMonto);
    fp->addRow(QStringLiteral("Número de Operación:"), txtNumOperacion);
    vp->addWidget(pagoCaja);
    datosBanco = new DatosBancoPago(pagosTab);
    // Shortcuts to boxes owned by datosBanco, as with the related documents of the header.
    txtCtaOrdenante = datosBanco->txtCtaOrdenante;
    txtCtaBeneficiario = datosBanco->txtCtaBeneficiario;
    // The bank panel has no access to m_pagos. It calls back when one of its values changes, and
    // guardaCampos then reads the panel through copia.
    datosBanco->alCambiar = [this] { guardaCampos(); };
    vp->addWidget(datosBanco);

    vp->addWidget(construyeDocumentosRelacionados(pagosTab));
    totalesPagos = new TotalesPagos(pagosTab);
    TDBNMontoTotalPagos = totalesPagos->TDBNMontoTotalPagos;
    vp->addWidget(totalesPagos);
    return pagosTab;
}

QWidget *frmFacturar_Pagos::construyeDocumentosRelacionados(QWidget *padre)
{
    auto *drCaja = new QGroupBox(QStringLiteral("Documentos Relacionados"), padre);
    auto *vd = new QVBoxLayout(drCaja);
    auto *entrada = new QHBoxLayout;
    txtSerieDR = nuevoTexto(drCaja, "txtSerieDR");
    txtFolioDR = nuevoTexto(drCaja, "txtFolioDR");
    platform::ui::installKeyFilter(txtSerieDR, {shell::Mayusculas, shell::CaracteresValidos});
    platform::ui::installKeyFilter(txtFolioDR, {shell::SoloDigitos});
    txtUUIDDR = nuevoTexto(drCaja, "txtUUIDDR");
    txtImportePagado = nuevoTexto(drCaja, "txtImportePagado");
    txtEquivalenciaDR = nuevoTexto(drCaja, "txtEquivalenciaDR");
    // An equivalence of 1 fits the common case of a document in the payment's own currency.
    // agregaFactura uses this box only when the two currencies differ.
    txtEquivalenciaDR->setText(QStringLiteral("1"));
    cmdAgregarDR = nuevoBoton(drCaja, "cmdAgregarDR", QStringLiteral("Agregar"));
    cmdEliminarDR = nuevoBoton(drCaja, "cmdEliminarDR", QStringLiteral("Eliminar"));
    CmdBuscarDR = nuevoBoton(drCaja, "CmdBuscarDR", QStringLiteral("Buscar"));
    CmdBuscarDR->setToolTip(QStringLiteral("Abrir búsqueda de documentos"));
    cmdDetalleDR = nuevoBoton(drCaja, "cmdDetalleDR", QStringLiteral("Detalle"));
    cmdDetalleDR->setToolTip(QStringLiteral("Modificar el documento seleccionado y sus impuestos"));
    // A UUID with its hyphens has 36 characters; the width of 38 digits leaves a little room so
    // that it can be read whole.
    txtUUIDDR->setMinimumWidth(txtUUIDDR->fontMetrics().horizontalAdvance(QStringLiteral("0")) * 38);
    txtUUIDDR->setToolTip(
        QStringLiteral("Registar en caso de que el documento no se encuentre en el sistema. "
                       "Presione Enter para agregar el documento."));
    optBuscaPagoFolio = new QRadioButton(QStringLiteral("Buscar por Folio"), drCaja);
    optBuscaPagoFolio->setObjectName(QStringLiteral("optBuscaPagoFolio"));
    // Searching by folio is the starting mode. Both options share drCaja as parent, so Qt keeps
    // just one of them chosen, and cambiaModoDR can decide by looking at one.
    optBuscaPagoFolio->setChecked(true);
    optAgregaPagoUUID = new QRadioButton(QStringLiteral("Agregar UUID"), drCaja);
    optAgregaPagoUUID->setObjectName(QStringLiteral("optAgregaPagoUUID"));
    auto *modos = new QHBoxLayout;
    modos->addWidget(optBuscaPagoFolio);
    modos->addWidget(optAgregaPagoUUID);
    modos->addStretch();
    vd->addLayout(modos);
    // Adds a label and its box to the entry row and returns the label. The order of the calls
    // below is therefore the order on screen. The labels kept in members are the ones that
    // cambiaModoDR shows and hides; those of the amount and the equivalence stay visible in both
    // modes.
    const auto etiqueta = [&](const char *nombre, const char *titulo, QLineEdit *caja) {
        auto *l = new QLabel(QString::fromUtf8(titulo), drCaja);
        l->setObjectName(QString::fromLatin1(nombre));
        l->setBuddy(caja);
        entrada->addWidget(l);
        entrada->addWidget(caja);
        return l;
    };
    lblSerieDR = etiqueta("lblSerieDR", "Serie del Documento:", txtSerieDR);
    lblFolioDR = etiqueta("lblFolioDR", "Folio:", txtFolioDR);
    lblUUIDPagoRel = etiqueta("lblUUIDPagoRel", "Folio Fiscal:", txtUUIDDR);
    etiqueta("lblImportePagado", "Importe Pagado:", txtImportePagado);
    etiqueta("lblEquivalenciaDR", "Equivalencia:", txtEquivalenciaDR);
    for (QLineEdit *e : {txtSerieDR, txtFolioDR})
        e->setToolTip(QStringLiteral("Presione Enter para agregar el documento."));
    entrada->addWidget(cmdAgregarDR);
    entrada->addWidget(CmdBuscarDR);
    entrada->addWidget(cmdDetalleDR);
    entrada->addWidget(cmdEliminarDR);
    vd->addLayout(entrada);
    // These eight columns are filled by position in muestraDocumentos, and a row's number is also
    // the document's index in the payment, which abreDetalle and EliminaDocumento rely on. Sorting
    // the grid by itself would break that link.
    MSFGDR = capture::ui::rejilla(drCaja, "MSFGDR",
                                  {{"Serie", 800},
                                   {"Folio", 900},
                                   {"IdDocumento", 4200},
                                   {"MonedaDR", 900},
                                   {"NumParcialidad", 1300},
                                   {"ImpSaldoAnt", 1400},
                                   {"ImpPagado", 1400},
                                   {"ImpSaldoInsoluto", 1500}});
    vd->addWidget(MSFGDR);
    return drCaja;
}

QLayout *frmFacturar_Pagos::construyeBotones()
{
    auto *botones = new QHBoxLayout;
    cmdGenerar = nuevoBoton(this, "cmdGenerar", QStringLiteral("Generar Documento"));
    cmdPreview = nuevoBoton(this, "cmdPreview", QStringLiteral("Vista Previa"));
    cmdSalir = nuevoBoton(this, "cmdSalir", QStringLiteral("&Salir"));
    cmdAyuda = nuevoBoton(this, "cmdAyuda", QStringLiteral("Ayuda"));
    botones->addWidget(cmdAyuda);
    botones->addStretch();
    botones->addWidget(cmdPreview);
    botones->addWidget(cmdGenerar);
    botones->addWidget(cmdSalir);
    return botones;
}

void frmFacturar_Pagos::conectaEncabezado()
{
    // The activated signal comes from the operator's choice alone, not from setCurrentIndex, which
    // is why cargaSucursales calls cmbSucursal_Click itself after filling the box.
    connect(cmbSucursal, &QComboBox::activated, this, [this] { cmbSucursal_Click(); });
    connect(cmdBuscarCliente, &QPushButton::clicked, this, [this] {
        auto *lista = masterdata::ui::frmGridClientes::BuscaCliente(m_ctx, this);
        // From the chosen record this handler takes the e-mail and the tax regime, the latter
        // through ponRegimenCliente so that a customer without one empties the box.
        connect(lista, &masterdata::ui::frmGridClientes::clienteElegido, this,
                [this](const masterdata::Cliente &k) {
                    txtCorreoElectronico->setText(k.correo);
                    ponRegimenCliente(k.regimen);
                });
    });
    // The search runs when the operator leaves the box or presses Enter, not at each key. The
    // setText calls in llenaCliente do not raise editingFinished, so filling one box does not
    // start a search from the other.
    connect(txtRFC, &QLineEdit::editingFinished, this, [this] { llenaCliente(false); });
    connect(txtNombreCliente, &QLineEdit::editingFinished, this, [this] { llenaCliente(true); });
    // textEdited reports typing but not setText or clear, so BorrarAutoCompletar can empty these
    // same boxes without calling itself again.
    connect(txtRFC, &QLineEdit::textEdited, this, [this](const QString &t) { BorrarAutoCompletar(t); });
    connect(txtNombreCliente, &QLineEdit::textEdited, this,
            [this](const QString &t) { BorrarAutoCompletar(t); });
    connect(txtCodigoPostal, &QLineEdit::textChanged, this, [this] { LlenaDireccionCP(); });
    // clicked is raised by a press and not by setChecked, so unchecking the options further down
    // does not write a generic RFC over the one just typed.
    connect(optNacional, &QRadioButton::clicked, this,
            [this] { txtRFC->setText(QStringLiteral("XAXX010101000")); });
    connect(optExtranjero, &QRadioButton::clicked, this,
            [this] { txtRFC->setText(QStringLiteral("XEXX010101000")); });
    // Another RFC than the generic ones leaves neither option chosen.
    connect(txtRFC, &QLineEdit::editingFinished, this, [this] {
        const QString rfc = txtRFC->text().trimmed();
        if (rfc == QLatin1String("XAXX010101000") || rfc == QLatin1String("XEXX010101000"))
            return;
        // Qt does not let the chosen button of an exclusive group be unchecked. The exclusivity is
        // lifted for the moment of the change and then restored, or the option would stay marked
        // for a customer with an RFC of its own.
        for (QRadioButton *o : {optNacional, optExtranjero}) {
            o->setAutoExclusive(false);
            o->setChecked(false);
            o->setAutoExclusive(true);
        }
    });
    connect(txtCodigoPostal, &QLineEdit::editingFinished, this, [this] { LlenaDireccionCP(); });
    connect(txtNumCtaPag, &QLineEdit::editingFinished, this, [this] { txtNumCtaPag_Validate(); });
}

void frmFacturar_Pagos::conectaPagos()
{
    connect(cmdNuevoPago, &QPushButton::clicked, this, [this] { cmdNuevoPago_Click(); });
    connect(cmdEliminarPago, &QPushButton::clicked, this, [this] { EliminaPago(); });
    connect(MSFGPagos, &QTableWidget::cellClicked, this, [this](int fila, int) { MSFGPagos_Click(fila); });
    connect(cmdAgregarDR, &QPushButton::clicked, this, [this] { AgregaDocumento(); });
    connect(optBuscaPagoFolio, &QRadioButton::clicked, this, [this] { cambiaModoDR(); });
    connect(optAgregaPagoUUID, &QRadioButton::clicked, this, [this] { cambiaModoDR(); });
    for (QLineEdit *e : {txtSerieDR, txtFolioDR, txtUUIDDR})
        connect(e, &QLineEdit::returnPressed, this, [this] { AgregaDocumento(); });
    // Called once by hand so that the visible boxes agree with the option chosen at the start;
    // after that the two options call it.
    cambiaModoDR();
    connect(cmdEliminarDR, &QPushButton::clicked, this, [this] { EliminaDocumento(); });
    connect(CmdBuscarDR, &QPushButton::clicked, this, [this] { CmdBuscarDR_Click(); });
    connect(cmdDetalleDR, &QPushButton::clicked, this, [this] { abreDetalle(MSFGDR->currentRow()); });
    connect(MSFGDR, &QTableWidget::cellDoubleClicked, this, [this](int fila, int) { abreDetalle(fila); });
    // Typing alone is followed here, so the setText calls in CargaPago do not send a half-loaded
    // payment back to the list. The combos and the date below do signal changes made by code, and
    // for those m_cargando is the guard.
    for (QLineEdit *e : {TDBTipoCambioP, txtNumOperacion})
        connect(e, &QLineEdit::textEdited, this, [this] { guardaCampos(); });
    connect(txtFormaDePagoP, &QComboBox::currentTextChanged, this, [this](const QString &forma) {
        // The bank panel is adjusted to the new form of payment before guardaCampos copies its
        // values, so the payment keeps what the panel holds after the change.
        datosBanco->aplicaFormaPago(forma);
        guardaCampos();
    });
    connect(txtMonedaP, &QComboBox::currentTextChanged, this, [this] { guardaCampos(); });
    connect(dtpFechaPago, &QDateEdit::dateChanged, this, [this] { guardaCampos(); });
}

void frmFacturar_Pagos::conectaBotones()
{
    // Switches the help on and off for both the button and F1. Nothing happens while setAyuda has
    // given no help object.
    const auto alternaAyuda = [this] {
        if (!m_ayuda)
            return;
        if (m_ayuda->AyudaActiva())
            m_ayuda->DesactivaAyuda();
        else
            m_ayuda->ActivaAyuda(this);
    };
    connect(cmdAyuda, &QPushButton::clicked, this, alternaAyuda);
    connect(new QShortcut(QKeySequence(Qt::Key_F1), this), &QShortcut::activated, this, alternaAyuda);
    connect(cmdGenerar, &QPushButton::clicked, this, [this] { GenerarDocumento(); });
    connect(cmdPreview, &QPushButton::clicked, this, [this] { VistaPrevia(); });
    // Inside the main window the form sits in an MDI frame, and closing the form alone would leave
    // that frame empty on the screen. Opened on its own, it closes itself.
    connect(cmdSalir, &QPushButton::clicked, this, [this] {
        if (auto *marco = qobject_cast<QMdiSubWindow *>(parentWidget()))
            marco->close();
        else
            close();
    });
}

QWidget *frmFacturar_Pagos::construyeDatosGenerales(QWidget *padre)
{
    auto *titulo = new QLabel(QStringLiteral("Datos Generales"));
    titulo->setObjectName(QStringLiteral("lblFrameDatosGenerales"));
    // The true opens this panel unfolded, unlike the customer's address, which passes false.
    frameDatosGenerales =
        new capture::ui::PanelPlegable(QStringLiteral("frameDatosGenerales"), titulo, true, padre);
    QWidget *c = frameDatosGenerales->contenido();
    auto *f = new QFormLayout(c);
    txtSerieAnterior = nuevoTexto(c, "txtSerieAnterior");
    txtSerieAnterior->setMaxLength(10);
    txtFolioAnterior = nuevoTexto(c, "txtFolioAnterior");
    txtIngresoPor = nuevoTexto(c, "txtIngresoPor");
    txtIngresoPor->setToolTip(QStringLiteral("Describa el Tipo de Ingreso"));
    // The same default text is put back by limpia, so both places must change together.
    txtIngresoPor->setText(QStringLiteral("PAGO"));
    txtConfirmacion = nuevoTexto(c, "txtConfirmacion");
    txtConfirmacion->setMaxLength(150);
    platform::ui::installKeyFilter(txtSerieAnterior, {shell::Mayusculas, shell::CaracteresValidos});
    platform::ui::installKeyFilter(txtFolioAnterior, {shell::SoloDigitos});
    platform::ui::installKeyFilter(txtIngresoPor, {shell::Mayusculas});
    f->addRow(QStringLiteral("Serie Referencia:"), txtSerieAnterior);
    f->addRow(QStringLiteral("Folio Referencia:"), txtFolioAnterior);
    f->addRow(QStringLiteral("Ingreso por:"), txtIngresoPor);
    f->addRow(QStringLiteral("Confirmación:"), txtConfirmacion);
    return frameDatosGenerales;
}

// An account number is at least its last four digits.
void frmFacturar_Pagos::txtNumCtaPag_Validate()
{
    // An empty box passes, since the account number is optional at this point. "123" has 3
    // characters and brings the warning; "1234" goes through and gets the white background. The
    // text itself is left as typed in both cases.
    const qsizetype largo = txtNumCtaPag->text().trimmed().size();
    if (largo >= 1 && largo <= 3) {
        shell::ui::muestraAviso(
            this,
            shell::Aviso{
                QStringLiteral("txtNumCtaPag"),
                QStringLiteral("En el NumDeCuenta La longitud minima para esta campo es de 4 digitos"),
                QStringLiteral("TELORINR"), platform::Icon::Information},
            m_ctx.sink);
        return;
    }
    shell::ui::pintaFondo(txtNumCtaPag, Qt::white);
}

void frmFacturar_Pagos::cargaSucursales()
{
    auto s = capture::leeSucursalesCaptura(m_ctx.db());
    if (!s) {
        reporta(s.error());
        return;
    }
    // The combo is filled in the order of m_sucursales, so its current index is also the index in
    // that list. cmbSucursal_Click and recibo read the branch's data that way; sorting or
    // filtering one without the other would pair a branch with another one's postal code and tax
    // rate.
    m_sucursales = *s;
    cmbSucursal->clear();
    for (const auto &x : m_sucursales)
        cmbSucursal->addItem(x.sucursal);
    if (!m_sucursales.isEmpty()) {
        cmbSucursal->setCurrentIndex(0);
        cmbSucursal_Click();
    }
}

void frmFacturar_Pagos::setAyuda(shell::ui::ModAyuda *ayuda)
{
    // The detail and search windows opened later receive this same pointer for their own
    // contextual help, so it should be set before they are opened.
    m_ayuda = ayuda;
    new AyudaContextual(this, ayuda);
}

// Loads the known RFCs and names and hangs them on the two search boxes as completions. limpia
// calls it again, so it must cope with boxes that already have a completer. When the lists cannot
// be read, the previous ones stay in use.
void frmFacturar_Pagos::cargaClientes()
{
    auto listas = capture::leeListasClientes(m_ctx.db());
    if (!listas) {
        reporta(listas.error());
        return;
    }
    m_clientesLista = *listas;
    const auto completa = [this](QLineEdit *caja, const QList<capture::EntradaCliente> &entradas) {
        QStringList textos;
        for (const auto &e : entradas)
            textos << e.texto;
        // Inline completion: the first entry that begins with the typed text, the rest selected
        // so that the next key replaces it.
        auto *c = new QCompleter(textos, caja);
        c->setCaseSensitivity(Qt::CaseInsensitive);
        c->setCompletionMode(QCompleter::InlineCompletion);
        // The earlier completer is let go here, so they do not pile up under the box with each
        // receipt.
        if (caja->completer())
            caja->completer()->deleteLater();
        caja->setCompleter(c);
    };
    completa(txtRFC, m_clientesLista.rfcs);
    completa(txtNombreCliente, m_clientesLista.nombres);
}

// Looks up the customer by the name or by the RFC, whichever box was left, and fills the
// receiver's data. An empty box or a search without a match changes nothing, so the data of a
// customer who is not registered can be typed by hand.
void frmFacturar_Pagos::llenaCliente(bool porNombre)
{
    const QString buscado = (porNombre ? txtNombreCliente : txtRFC)->text().trimmed();
    if (buscado.isEmpty())
        return;
    // Two customers may share a name or an RFC: the list entry names one only when it is unique.
    std::optional<qint64> id;
    for (const auto &e : porNombre ? m_clientesLista.nombres : m_clientesLista.rfcs)
        if (e.texto.trimmed() == buscado)
            id = id ? std::optional<qint64>() : std::optional<qint64>(e.id);
    auto cliente = capture::buscaClienteCaptura(m_ctx.db(), porNombre, buscado, id);
    if (!cliente) {
        reporta(cliente.error());
        return;
    }
    if (!*cliente)
        return;
    const masterdata::Cliente &k = **cliente;
    txtRFC->setText(k.rfc);
    txtNombreCliente->setText(k.contribuyente);
    txtCodigoPostal->setText(k.cp);
    // The postal code loads the address lists and selects the first entry of each, so it has to
    // come before the customer's own district, city and state are written below; the other way
    // round it would overwrite them. The explicit call covers a customer with the same postal code
    // as the one shown, for which setText raises no change signal.
    LlenaDireccionCP();
    txtDireccion->setText(k.direccion);
    txtColonia->setEditText(k.colonia);
    txtCiudad->setEditText(k.ciudad);
    txtEstado->setEditText(k.estado);
    txtDelegacion->setEditText(k.delegacion);
    txtPais->setText(k.pais);
    txtCorreoElectronico->setText(k.correo);
    txtNumCtaPag->setText(k.numCtaPag);
    // A foreign customer's residence is the country the customer form's text names, or none for
    // the operator to choose; never the previous customer's.
    if (k.rfc.trimmed() == masterdata::kRfcExtranjero)
        txtResidenciaFiscal->setCurrentIndex(
            std::max(0, masterdata::buscaEntrada(masterdata::ui::entradasCaja(txtResidenciaFiscal), k.pais)));
    ponRegimenCliente(k.regimen);
}

// Receives the regime's code and selects the catalog entry that begins with it: "601" picks the
// entry whose text starts with "601". A code without an entry stays as plain text in the box,
// where cajasConEntrada can point it out.
void frmFacturar_Pagos::ponRegimenCliente(const QString &regimen)
{
    // A customer kept without a regime leaves the box for the operator, never the previous one's.
    if (regimen.trimmed().isEmpty()) {
        // Index -1 drops the selected entry, and the edit text is then emptied as well so that no
        // earlier text is left in view.
        txtRegimenFiscalReceptor->setCurrentIndex(-1);
        txtRegimenFiscalReceptor->setEditText(QString());
        return;
    }
    const int i = txtRegimenFiscalReceptor->findText(regimen.trimmed(), Qt::MatchStartsWith);
    if (i >= 0)
        txtRegimenFiscalReceptor->setCurrentIndex(i);
    else
        txtRegimenFiscalReceptor->setEditText(regimen.trimmed());
}

// Erasing the RFC or the name empties the whole receiver, so that the address of one customer does
// not remain under another. A text with anything but blanks returns at once. Clearing the postal
// code raises its change signal, but LlenaDireccionCP stops at the empty text.
void frmFacturar_Pagos::BorrarAutoCompletar(const QString &texto)
{
    if (!texto.trimmed().isEmpty())
        return;
    for (QLineEdit *e : {txtRFC, txtNombreCliente, txtDireccion, txtPais, txtCodigoPostal,
                         txtCorreoElectronico, txtNumCtaPag})
        e->clear();
    for (QComboBox *c : {txtColonia, txtCiudad, txtEstado, txtDelegacion})
        c->setEditText(QString());
}

// Fills the four address lists from the postal code. It runs at each change of the text, so a code
// still being typed is looked up too; when nothing is found the address stays as it is.
void frmFacturar_Pagos::LlenaDireccionCP()
{
    if (txtCodigoPostal->text().isEmpty())
        return;
    auto d = capture::leeDireccionCP(m_ctx.db(), txtCodigoPostal->text());
    if (!d) {
        reporta(d.error());
        return;
    }
    if (!*d)
        return;
    // Replaces a box's list and selects its first entry. With an empty list there is nothing to
    // select, so the text is emptied too and the value of the previous postal code does not stay
    // behind.
    const auto llena = [](QComboBox *c, const QStringList &lista) {
        c->clear();
        c->addItems(lista);
        c->setCurrentIndex(lista.isEmpty() ? -1 : 0);
        if (lista.isEmpty())
            c->setEditText(QString());
    };
    llena(txtEstado, (*d)->estados);
    llena(txtDelegacion, (*d)->municipios);
    llena(txtCiudad, (*d)->localidades);
    llena(txtColonia, (*d)->colonias);
}

// Shows the data of the chosen branch and loads its series for payment receipts. It runs on the
// operator's choice and once from cargaSucursales.
void frmFacturar_Pagos::cmbSucursal_Click()
{
    const int i = cmbSucursal->currentIndex();
    if (i < 0 || i >= m_sucursales.size())
        return;
    const auto &s = m_sucursales.at(i);
    txtLugarExpedicion->setText(s.cp);
    txtRegimen->setText(s.regimen);
    auto series = capture::leeSeriesCaptura(m_ctx.db(), s.sucursal, cfdi::kPagos);
    if (!series) {
        reporta(series.error());
        return;
    }
    txtSerie->clear();
    txtSerie->addItems(*series);
    if (series->isEmpty()) {
        m_ctx.sink.show({QStringLiteral("TELORINA"),
                         QStringLiteral("La Sucursal no cuenta con Serie para ese Tipo de Documento ") +
                             cmbDocumento->currentText() +
                             QStringLiteral(", Ingrese una Serie en Sellos Digitales"),
                         platform::Icon::None, platform::Buttons::Ok});
        // The operator is taken to the series form right after the message. Series added there
        // appear in this box when the branch is chosen again, since nothing here reloads the list
        // when that form closes.
        abreFoliacion();
    }
}

// The series form is guarded by its own flag in the main window; reached from here it is too.
void frmFacturar_Pagos::abreFoliacion()
{
    if (!m_abre)
        return;
    // The permissions are read again from the database at each attempt, so a change made during
    // the session counts. If they cannot be read, the operator gets the same refusal as one who
    // lacks the permission.
    if (!shell::CargaPermisos(m_ctx.db(), m_ctx.UsuarioActual, m_ctx.PermisosUsuario) ||
        !shell::Permitido(m_ctx.PermisosUsuario, shell::Permiso::p_visualizar_series)) {
        m_ctx.sink.show({QStringLiteral("TELORINA"), shell::MensajeSinPermiso(m_ctx.UsuarioActual),
                         platform::Icon::None, platform::Buttons::Ok});
        return;
    }
    m_abre(QStringLiteral("frmfoliacion"));
}

// Appends a payment dated today, in pesos and with the form of payment now shown in the box, and
// makes it the current one. Callers that leave a payment validate it first; this method does not.
void frmFacturar_Pagos::NuevaPartidaPago()
{
    PagoCapturado p;
    // The control number is what identifies a payment when its position may have changed:
    // EliminaPago deletes by it and abreDetalle finds its payment again with it. The last number
    // given is remembered apart from the list, because the payment that carried it may already
    // have been deleted.
    p.controlRP = siguienteControl(m_pagos, m_ultimoControl);
    m_ultimoControl = p.controlRP;
    p.fechaPago = QDate::currentDate();
    p.formaDePagoP = clave(txtFormaDePagoP->currentText());
    const int mxn = txtMonedaP->findText(QStringLiteral("MXN"), Qt::MatchStartsWith);
    p.monedaP = mxn >= 0 ? clave(txtMonedaP->itemText(mxn)) : QStringLiteral("MXN");
    m_pagos << p;
    // The row must be in the grid before CargaPago selects it.
    muestraPagos();
    CargaPago(int(m_pagos.size() - 1));
}

void frmFacturar_Pagos::EliminaPago()
{
    if (m_actual < 0 || m_actual >= m_pagos.size())
        return;
    eliminaPago(m_pagos, m_pagos.at(m_actual).controlRP);
    // The form has no state without a payment, so deleting the only one leaves a new, blank one in
    // its place.
    if (m_pagos.isEmpty()) {
        NuevaPartidaPago();
        return;
    }
    muestraPagos();
    // The position is kept, so the next payment moves into view; after deleting the last one, the
    // new last is shown. With three payments and the third deleted, m_actual is 2 and two remain,
    // which gives index 1.
    CargaPago(int(qMin<qsizetype>(m_actual, m_pagos.size() - 1)));
}

// Saves the boxes and checks the current payment, returning true when the operator may leave it.
// The order matters, since revisaPago reads the payment in the list and not the boxes. The payment
// is passed with its number counted from 1, as the grid shows it.
bool frmFacturar_Pagos::ValidaPago()
{
    guardaCampos();
    if (m_actual < 0 || m_actual >= m_pagos.size())
        return true;
    const auto revision = revisaPago(m_pagos.at(m_actual), m_actual + 1, RevisionPago::EnCaptura);
    return !shell::ui::muestraAviso(this, despliega(this, revision), m_ctx.sink);
}

void frmFacturar_Pagos::cmdNuevoPago_Click()
{
    if (ValidaPago())
        NuevaPartidaPago();
}

void frmFacturar_Pagos::MSFGPagos_Click(int fila)
{
    // Clicking the row that is already open skips the check. Moving to another one requires the
    // current payment to pass; if it does not, the selection goes back to its row so that the grid
    // and the boxes keep showing the same payment.
    if (fila != m_actual && !ValidaPago()) {
        MSFGPagos->selectRow(m_actual);
        return;
    }
    CargaPago(fila);
}

// Makes a payment the current one and puts it in the boxes. A row outside the list is ignored and
// leaves the current payment as it was.
void frmFacturar_Pagos::CargaPago(int fila)
{
    if (fila < 0 || fila >= m_pagos.size())
        return;
    m_actual = fila;
    const PagoCapturado &p = m_pagos.at(fila);
    // Changing the date and the combos raises signals that call guardaCampos. m_actual already
    // points to the new payment, so without this flag the boxes that still show the old one would
    // be written into it. The flag must be lowered again before returning, or later edits would
    // not be saved.
    m_cargando = true;
    dtpFechaPago->setDate(p.fechaPago);
    const int forma = txtFormaDePagoP->findText(p.formaDePagoP, Qt::MatchStartsWith);
    if (forma >= 0)
        txtFormaDePagoP->setCurrentIndex(forma);
    const int moneda = txtMonedaP->findText(p.monedaP, Qt::MatchStartsWith);
    if (moneda >= 0)
        txtMonedaP->setCurrentIndex(moneda);
    else
        txtMonedaP->setEditText(p.monedaP);
    TDBTipoCambioP->setText(p.tipoCambioP.toString());
    TDBMonto->setText(p.monto.toFixed(2));
    txtNumOperacion->setText(p.numOperacion);
    // Called directly because two payments with the same form leave the combo's text unchanged and
    // raise no signal. The payment's bank values are loaded after it, once the panel suits that
    // form.
    datosBanco->aplicaFormaPago(txtFormaDePagoP->currentText());
    datosBanco->carga(p);
    m_cargando = false;
    MSFGPagos->selectRow(fila);
    muestraDocumentos();
}

// Copies the boxes into the current payment and redraws the payments grid. It runs at each edit
// and again before any step that reads m_pagos, and does nothing while CargaPago is loading. The
// amount is left alone, because it comes from the documents.
void frmFacturar_Pagos::guardaCampos()
{
    if (m_cargando || m_actual < 0 || m_actual >= m_pagos.size())
        return;
    PagoCapturado &p = m_pagos[m_actual];
    p.fechaPago = dtpFechaPago->date();
    p.formaDePagoP = clave(txtFormaDePagoP->currentText());
    p.monedaP = clave(txtMonedaP->currentText());
    // A payment in pesos has no rate of its own.
    p.tipoCambioP =
        p.monedaP == QLatin1String("MXN") ? Decimal(1) : importe(TDBTipoCambioP).value_or(Decimal());
    // The rate above depends on the currency just saved: with MXN it is 1 even if the box says
    // 18.5, and with another currency an empty or unreadable box gives a default Decimal.
    p.numOperacion = txtNumOperacion->text().trimmed();
    datosBanco->copia(p);
    muestraPagos();
}

// Rebuilds the payments grid and the totals from m_pagos. Rows follow the order of the list, so a
// grid row is the payment's index, which MSFGPagos_Click and CargaPago take for granted.
void frmFacturar_Pagos::muestraPagos()
{
    // A combo's code shows as its entry ("code - description").
    const auto entrada = [](const QComboBox *c, const QString &codigo) {
        const int i = codigo.isEmpty() ? -1 : c->findText(codigo, Qt::MatchStartsWith);
        return i < 0 ? codigo : c->itemText(i);
    };
    QList<QStringList> filas;
    int numero = 0;
    for (const PagoCapturado &p : m_pagos)
        filas << QStringList{QString::number(++numero),
                             p.fechaPago.toString(QStringLiteral("dd/MM/yyyy")),
                             p.monto.toFixed(2),
                             entrada(txtFormaDePagoP, p.formaDePagoP),
                             entrada(txtMonedaP, p.monedaP),
                             p.tipoCambioP.toString(),
                             p.numOperacion,
                             p.rfcEmisorCtaOrd,
                             p.nomBancoOrdExt,
                             p.ctaOrdenante,
                             p.rfcEmisorCtaBen,
                             p.ctaBeneficiario,
                             entrada(datosBanco->txtTipoCadPago, p.tipoCadPago),
                             p.certPago,
                             p.cadPago,
                             p.selloPago,
                             QString::number(p.controlRP)};
    capture::ui::llenaRejilla(MSFGPagos, filas);
    if (auto modelo = modeloPagos20(m_pagos)) {
        totalesPagos->muestra(modelo->totales.value_or(cfdi::TotalesPagos20{}));
    } else {
        // An equivalence still being typed: the amounts alone.
        Decimal total;
        // Each amount is converted to pesos with its own rate and the sum is rounded once at the
        // end: 100.00 MXN plus 50.00 USD at 18 gives 100 + 900 = 1000.00. The other totals keep
        // their defaults in this case.
        for (const PagoCapturado &p : m_pagos)
            total += p.monto.multiply(p.monedaP == QLatin1String("MXN") ? Decimal(1) : p.tipoCambioP);
        cfdi::TotalesPagos20 t;
        t.montoTotalPagos = total.round(2);
        totalesPagos->muestra(t);
    }
}

// Redraws the documents of the current payment and its amount. Without a current payment the grid
// is left empty instead of showing another payment's documents.
void frmFacturar_Pagos::muestraDocumentos()
{
    QList<QStringList> filas;
    if (m_actual >= 0 && m_actual < m_pagos.size())
        for (const DocumentoPagado &d : m_pagos.at(m_actual).documentos)
            filas << QStringList{d.serieF,
                                 QString::number(d.folioF),
                                 d.idDocumento,
                                 d.monedaDR,
                                 QString::number(d.numParcialidad),
                                 d.impSaldoAnt.toFixed(2),
                                 d.impPagado.toFixed(2),
                                 d.impSaldoInsoluto.toFixed(2)};
    capture::ui::llenaRejilla(MSFGDR, filas);
    if (m_actual >= 0 && m_actual < m_pagos.size())
        TDBMonto->setText(m_pagos.at(m_actual).monto.toFixed(2));
}

// Shows either the series and folio with the search button, or the UUID box. The hidden boxes keep
// their text, so AgregaDocumento decides by the same option and not by which box is filled.
void frmFacturar_Pagos::cambiaModoDR()
{
    const bool uuid = optAgregaPagoUUID->isChecked();
    for (QWidget *w :
         std::initializer_list<QWidget *>{lblSerieDR, txtSerieDR, lblFolioDR, txtFolioDR, CmdBuscarDR})
        w->setVisible(!uuid);
    lblUUIDPagoRel->setVisible(uuid);
    txtUUIDDR->setVisible(uuid);
}

// Adds the document typed by the operator to the current payment and returns true only if it was
// added. Database errors, documents not found and refusals each have their own message.
bool frmFacturar_Pagos::AgregaDocumento()
{
    if (m_actual < 0 || m_actual >= m_pagos.size())
        return false;
    // The boxes are saved first, so that the document is judged against the currency and rate now
    // on screen.
    guardaCampos();
    if (optAgregaPagoUUID->isChecked())
        return agregaPorUuid();
    if (txtFolioDR->text().trimmed().isEmpty()) {
        m_ctx.sink.warning(kTituloTelorinf, QStringLiteral("Ingrese el Folio de un Documento Relacionado."));
        txtFolioDR->setFocus(Qt::OtherFocusReason);
        return false;
    }
    // The result has two levels: an error of the database, or a value that is absent when no such
    // series exists. Both must be looked at before the type is used.
    const auto serie = tipoDocumentoSerie(m_ctx.db(), txtSerieDR->text());
    if (!serie)
        return !reporta(serie.error());
    if (!*serie) {
        m_ctx.sink.warning(kTituloTelorinf, QStringLiteral("El Documento a Ingresar No Existe"));
        return false;
    }
    if (**serie != cfdi::kArrendamientos) {
        m_ctx.sink.warning(kTituloTelorinf, kDocumentoSinPagos);
        return false;
    }
    const auto encontrada = buscaFactura(m_ctx.db(), txtSerieDR->text(), txtFolioDR->text().toInt());
    if (!encontrada)
        return !reporta(encontrada.error());
    if (!*encontrada) {
        m_ctx.sink.warning(kTituloTelorinf, QStringLiteral("No existe ese folio"));
        return false;
    }
    return agregaFactura(**encontrada);
}

// Adds a document by its UUID along one of three paths: an invoice of the system goes through
// agregaFactura, a document of the system that takes no payments is refused, and an unknown UUID
// is taken as a document from outside.
bool frmFacturar_Pagos::agregaPorUuid()
{
    m_ultimoRechazo.clear();
    // The trimmed text is put back in the box, so the operator sees what was searched; a pasted
    // UUID often carries blanks around it.
    txtUUIDDR->setText(txtUUIDDR->text().trimmed());
    const QString uuid = txtUUIDDR->text();
    if (uuid.isEmpty()) {
        m_ctx.sink.warning(kTituloTelorinf,
                           QStringLiteral("Ingrese el Folio Fiscal de un Documento Relacionado."));
        txtUUIDDR->setFocus(Qt::OtherFocusReason);
        return false;
    }
    auto &db = m_ctx.db();
    const auto encontrada = buscaFacturaUuid(db, uuid);
    if (!encontrada)
        return !reporta(encontrada.error());
    bool agregado = false;
    if (*encontrada) {
        agregado = agregaFactura(**encontrada);
    } else if (auto sinPagos = uuidSinPagos(db, uuid); !sinPagos) {
        return !reporta(sinPagos.error());
    } else if (*sinPagos) {
        // A document of the system that no payment pays is never taken for one from outside.
        m_ultimoRechazo = QStringLiteral("payments.tipodocumento");
        m_ctx.sink.warning(kTituloTelorinf, kDocumentoSinPagos);
    } else {
        // A document from outside the system: the operator completes it in its detail.
        PagoCapturado &p = m_pagos[m_actual];
        auto doc = documentoExterno(db, uuid, m_pagos, p.controlRP);
        if (doc) {
            p.documentos << *doc;
            documentoAgregado(p);
            agregado = true;
        } else {
            m_ultimoRechazo = doc.error().code;
            m_ctx.sink.warning(QStringLiteral("TELORIN"), doc.error().message);
        }
    }
    // A UUID already in the payment is not typed again: the box is ready for the next one.
    if (!agregado && m_ultimoRechazo == QLatin1String("payments.duplicado"))
        txtUUIDDR->clear();
    return agregado;
}

// The common entry for an invoice of the system, whether found by folio, by UUID or picked in the
// search window. As the window stays open while the form changes, the current payment is checked
// here again and not assumed from the caller. Returns true once the document is in the payment.
bool frmFacturar_Pagos::agregaFactura(const FacturaPorPagar &f)
{
    m_ultimoRechazo.clear();
    if (m_actual < 0 || m_actual >= m_pagos.size())
        return false;
    // The document's equivalence is judged against the payment's currency: it must be one.
    if (!masterdata::ui::tomaTecleado(txtMonedaP)) {
        m_ctx.sink.warning(kTituloTelorinf, masterdata::ui::mensajeCajaSinEntrada(txtMonedaP));
        txtMonedaP->setFocus();
        return false;
    }
    // The currency box has just been settled on an entry, and this carries it into the payment
    // before monedaP is compared below.
    guardaCampos();
    // An invoice of another RFC is allowed, but only after the operator agrees. With the
    // receiver's RFC still empty there is nothing to compare and no question is asked; upper and
    // lower case count as equal.
    if (!txtRFC->text().trimmed().isEmpty() &&
        f.rfc.compare(txtRFC->text().trimmed(), Qt::CaseInsensitive) != 0 &&
        m_ctx.sink.ask(
            kTituloTelorinf,
            QStringLiteral("El documento %1%2 es del RFC %3, no del receptor %4. ¿Desea agregarlo?")
                .arg(f.serie)
                .arg(f.folio)
                .arg(f.rfc, txtRFC->text().trimmed())) != platform::Answer::Yes)
        return false;
    PagoCapturado &p = m_pagos[m_actual];
    // In the payment's own currency the equivalence is 1 whatever the box says. For an MXN invoice
    // in a USD payment the typed text is passed on as it stands.
    const QString equivalencia =
        f.moneda == p.monedaP ? QStringLiteral("1") : txtEquivalenciaDR->text().trimmed();
    auto doc =
        documentoDeFactura(m_ctx.db(), f, m_pagos, p.controlRP, importe(txtImportePagado), equivalencia);
    if (!doc) {
        m_ultimoRechazo = doc.error().code;
        m_ctx.sink.warning(kTituloTelorinf, doc.error().message);
        return false;
    }
    p.documentos << *doc;
    // The amount is calculated with the document already in the list, as the sum covers all of
    // them. If that fails, the document is taken out again and the payment stays as it was before
    // the attempt.
    auto monto = calculaMontoPago(p);
    if (!monto) {
        p.documentos.removeLast();
        m_ctx.sink.warning(kTituloTelorinf, monto.error().message);
        return false;
    }
    documentoAgregado(p);
    return true;
}

// Finishes an addition: recalculates the amount, empties the entry boxes and redraws. The payment
// passed must be the current one, since the row and the documents shown are those of m_actual. The
// series and the equivalence are kept, so the next folio of the same series can be typed straight
// away.
void frmFacturar_Pagos::documentoAgregado(PagoCapturado &p)
{
    p.monto = calculaMontoPago(p).valueOr(Decimal());
    for (QLineEdit *e : {txtFolioDR, txtUUIDDR, txtImportePagado})
        e->clear();
    muestraPagos();
    // Redrawing replaces the grid's rows, so the current payment is selected again.
    MSFGPagos->selectRow(m_actual);
    muestraDocumentos();
}

// Opens the search for invoices of the receiver, which needs at least an RFC or a name.
void frmFacturar_Pagos::CmdBuscarDR_Click()
{
    if (txtRFC->text().trimmed().isEmpty() && txtNombreCliente->text().trimmed().isEmpty()) {
        m_ctx.sink.warning(QStringLiteral("TELORINA"), QStringLiteral("Debe seleccionar un cliente."));
        txtNombreCliente->setFocus(Qt::OtherFocusReason);
        return;
    }
    guardaCampos();
    // One search window at a time: a second press brings the open one back.
    if (m_busqueda && m_busqueda->isVisible()) {
        m_busqueda->raise();
        m_busqueda->activateWindow();
        return;
    }
    // The window gets two functions and not the data: the first returns a copy of the payments as
    // they are when called, the second adds an invoice by the same path as a typed one. What it
    // searches thus follows the documents added meanwhile.
    m_busqueda = new frmBuscarFacPago(
        m_ctx, {[this] { return m_pagos; }, [this](const FacturaPorPagar &f) { return agregaFactura(f); }},
        this);
    m_busqueda->setAttribute(Qt::WA_DeleteOnClose);
    // This flag gives it a window of its own, although the form is its parent.
    m_busqueda->setWindowFlag(Qt::Window);
    // The customer is handed over before carga runs; changes made to the form's boxes afterwards
    // do not reach the open window.
    m_busqueda->RFCCLiente = txtRFC->text();
    m_busqueda->NombreCliente = txtNombreCliente->text();
    new AyudaContextual(m_busqueda, m_ayuda);
    m_busqueda->carga();
    m_busqueda->show();
}

// Opens a document of the current payment for editing. The dialog works on a copy, so closing it
// without accepting leaves the payment untouched.
void frmFacturar_Pagos::abreDetalle(int fila)
{
    if (m_actual < 0 || m_actual >= m_pagos.size())
        return;
    const int control = m_pagos.at(m_actual).controlRP;
    if (fila < 0 || fila >= m_pagos.at(m_actual).documentos.size())
        return;
    const DocumentoPagado d = m_pagos.at(m_actual).documentos.at(fila);
    // The invoice's tax total is looked up for documents of the system. For one from outside, or
    // one no longer found, it stays empty and the dialog opens without it.
    std::optional<Decimal> total;
    if (d.estaEnElSistema) {
        auto f = buscaFacturaUuid(m_ctx.db(), d.idDocumento);
        if (!f) {
            reporta(f.error());
            return;
        }
        if (*f)
            total = (*f)->impuestos.total;
    }
    auto *detalle = new frmDetPago(m_ctx, d, total, this);
    detalle->setAttribute(Qt::WA_DeleteOnClose);
    // Window-modal: the payment and the row it edits cannot change while it is open.
    detalle->setWindowModality(Qt::WindowModal);
    new AyudaContextual(detalle, m_ayuda);
    // The payment and the document are found again by control number and UUID instead of keeping a
    // reference or an index, which a change in the lists would make invalid. The edited copy then
    // replaces the original and the amount is recalculated.
    connect(detalle, &QDialog::accepted, this, [this, detalle, control, id = d.idDocumento] {
        for (PagoCapturado &p : m_pagos) {
            if (p.controlRP != control)
                continue;
            for (DocumentoPagado &x : p.documentos)
                if (x.idDocumento == id)
                    x = detalle->resultado();
            p.monto = calculaMontoPago(p).valueOr(Decimal());
        }
        muestraPagos();
        muestraDocumentos();
    });
    // open returns at once and does not wait for the answer, which is why the result is handled in
    // the slot above and the dialog lives on the heap.
    detalle->open();
}

void frmFacturar_Pagos::EliminaDocumento()
{
    // currentRow is -1 when no document is selected, and the range check below then ends the
    // method without a message.
    const int fila = MSFGDR->currentRow();
    if (m_actual < 0 || m_actual >= m_pagos.size())
        return;
    PagoCapturado &p = m_pagos[m_actual];
    if (fila < 0 || fila >= p.documentos.size())
        return;
    p.documentos.removeAt(fila);
    p.monto = calculaMontoPago(p).valueOr(Decimal());
    muestraPagos();
    muestraDocumentos();
}

// Takes a snapshot of the whole form for the checks and the generation. The payments are copied
// from m_pagos and not from the boxes, so guardaCampos must have run before. Combos showing "code
// - description" are reduced to the code by clave.
ReciboPagoCaptura frmFacturar_Pagos::recibo() const
{
    ReciboPagoCaptura r;
    EncabezadoPago &e = r.encabezado;
    e.sucursal = cmbSucursal->currentText();
    e.serie = txtSerie->currentText().trimmed();
    e.nombre = txtNombreCliente->text().trimmed();
    e.direccion = txtDireccion->text();
    e.colonia = txtColonia->currentText().trimmed();
    e.ciudad = txtCiudad->currentText().trimmed();
    e.estado = txtEstado->currentText().trimmed();
    e.delegacion = txtDelegacion->currentText().trimmed();
    e.pais = txtPais->text().trimmed();
    e.cp = txtCodigoPostal->text().trimmed();
    e.rfc = txtRFC->text().trimmed().toUpper();
    e.correo = txtCorreoElectronico->text().trimmed();
    e.numCtaPag = txtNumCtaPag->text().trimmed();
    // This list shows the country's name and keeps the code as the entry's data, so it is read
    // from there and not from the text.
    e.residenciaFiscal = txtResidenciaFiscal->currentData().toString();
    e.numRegIdTrib = txtNumIdentificadorReceptor->text().trimmed();
    e.observaciones = txtObservaciones->text();
    e.lugarExpedicion = txtLugarExpedicion->text().trimmed();
    e.regimen = clave(txtRegimen->text());
    e.usoCfdi = clave(txtUsoCFDI->currentText());
    e.serieAnterior = txtSerieAnterior->text().trimmed();
    e.folioAnterior = txtFolioAnterior->text().trimmed();
    e.ingresoPor = txtIngresoPor->text().trimmed();
    e.confirmacion = txtConfirmacion->text().trimmed();
    leyendasPago->copia(e);
    e.regimenFiscalReceptor = clave(txtRegimenFiscalReceptor->currentText());
    // The tax rate belongs to the branch and is found by the combo's index in m_sucursales.
    // Without a chosen branch the header keeps its default.
    if (const int i = cmbSucursal->currentIndex(); i >= 0 && i < m_sucursales.size())
        e.porcentajeIva = m_sucursales.at(i).iva;
    // The list of related documents is read only when the box is ticked, so rows left in the grid
    // do not reach the receipt after it is unticked.
    r.conRelacionados = chkTipoRelacion->isChecked();
    r.tipoRelacion = clave(txtTipoRelacion->currentText());
    if (r.conRelacionados)
        r.relacionados = relacionadosPago->relacionados();
    r.pagos = m_pagos;
    return r;
}

// Logs the full error and shows the operator its message. It always returns true, which lets a
// function that reports success as a bool end with "return !reporta(...)" and so give false.
bool frmFacturar_Pagos::reporta(const platform::Error &e)
{
    qWarning("frmFacturar_Pagos: %s", qUtf8Printable(e.text()));
    m_ctx.sink.critical(QStringLiteral("TELORINA"), e.message);
    return true;
}

// Empties the form after a receipt has been saved. The branch, the series and the chosen form of
// payment stay, since they usually serve for the next receipt.
void frmFacturar_Pagos::limpia()
{
    for (QLineEdit *campo :
         {txtRFC, txtNombreCliente, txtCodigoPostal, txtDireccion, txtCorreoElectronico, txtObservaciones,
          txtSerieDR, txtFolioDR, txtUUIDDR, txtImportePagado, txtNumIdentificadorReceptor, txtNumCtaPag})
        campo->clear();
    txtResidenciaFiscal->setCurrentIndex(0);
    for (QComboBox *c : {txtColonia, txtCiudad, txtEstado, txtDelegacion}) {
        c->clear();
        c->setEditText(QString());
    }
    txtPais->clear();
    relacionadosPago->limpia();
    for (QLineEdit *e : {txtSerieAnterior, txtFolioAnterior, txtConfirmacion})
        e->clear();
    txtIngresoPor->setText(QStringLiteral("PAGO"));
    if (auto l = leyendasPago->carga(m_ctx.db()); !l)
        reporta(l.error());
    // A customer registered meanwhile joins the lists.
    cargaClientes();
    // The index and the last control number are reset along with the list, so the numbering of the
    // new capture does not continue the previous one. NuevaPartidaPago then restores the one
    // payment that the form needs.
    m_pagos.clear();
    m_actual = -1;
    m_ultimoControl = 0;
    NuevaPartidaPago();
}

// Stops at the first catalog box whose text is not one of its entries, names it and takes the
// operator there. Returns true when there is none. It comes before recibo, which would otherwise
// read a code out of a text the catalog does not know.
bool frmFacturar_Pagos::cajasConEntrada()
{
    QComboBox *caja = masterdata::ui::cajaSinEntrada(this);
    if (!caja)
        return true;
    m_ctx.sink.warning(masterdata::ui::tituloCajaSinEntrada(caja, kTituloTelorinf),
                       masterdata::ui::mensajeCajaSinEntrada(caja));
    shell::ui::traeAlFrente(caja);
    caja->setFocus();
    return false;
}

// Runs the checks from the receipt's own content to the registered data and finally the
// certificate, and stops at the first finding, so the operator gets one message at a time. Returns
// true when the receipt may go on; both the preview and the generation pass through here.
bool frmFacturar_Pagos::revisa(const ReciboPagoCaptura &r)
{
    auto &db = m_ctx.db();
    // The two functions let the check ask the catalogs whether a country or a code exists without
    // handling the database itself.
    const auto revision = revisaReciboPago(
        r, [&db](const QString &codigo) { return paisEnCatalogo(db, codigo); },
        [&db](const QString &control, const QString &codigo) {
            return claveEnCatalogoPago(db, control, codigo);
        });
    if (!revision)
        return !reporta(revision.error());
    if (shell::ui::muestraAviso(this, despliega(this, *revision), m_ctx.sink))
        return false;
    const auto registro = revisaRegistroPago(db, r.encabezado);
    if (!registro)
        return !reporta(registro.error());
    if (shell::ui::muestraAviso(this, despliega(this, *registro), m_ctx.sink))
        return false;
    // Sealing with an expired certificate would only fail at the provider, after the folio is used.
    cfdi::OpcionesVigencia o;
    o.certificadoDeSello = true;
    // ValidaVigenciaCertificado answers true when the certificate stands in the way, hence the
    // negation.
    return !cfdi::ValidaVigenciaCertificado(db, m_ctx.sink, r.encabezado.serie, o);
}

// Cleans the texts in the boxes themselves, so the operator sees what will be used. It must run
// before recibo reads them.
void frmFacturar_Pagos::limpiaTextos()
{
    for (QLineEdit *e : {txtLugarExpedicion, txtNumCtaPag, txtNombreCliente, txtDireccion})
        if (!e->text().trimmed().isEmpty())
            e->setText(shell::LimpiaTexto(e->text()));
    for (QComboBox *c : {txtColonia, txtCiudad, txtEstado})
        c->setEditText(shell::LimpiaTexto(c->currentText()));
    txtCodigoPostal->setText(shell::LimpiaTexto(txtCodigoPostal->text()));
}

// Checks, generates and saves the receipt. Returns true when it was saved, even if it was left
// without its stamp; m_timbrado tells that apart. Each refusal before the generation leaves the
// capture as it is, so the operator can correct it and try again.
bool frmFacturar_Pagos::GenerarDocumento()
{
    // Generating may show messages, and their event loop would let a second press of the button
    // in. The flag turns it away, so one capture does not produce two receipts.
    if (m_generando)
        return false;
    // A database restored at another workstation is said first: no field is judged against it.
    if (auto s = capture::RevisaBaseDisponible(m_ctx.db()); !s)
        return !reporta(s.error());
    if (!cajasConEntrada())
        return false;
    guardaCampos();
    // The results of the previous receipt are dropped before a new attempt, so a refusal below
    // does not leave an old folio to be taken for this one's.
    m_folio = 0;
    m_timbrado = false;
    limpiaTextos();
    const ReciboPagoCaptura r = recibo();
    if (!revisa(r))
        return false;
    // Raised only after the last early return, so no path leaves it set and the buttons blocked.
    m_generando = true;
    bool guardado = false;
    auto resultado =
        capture::conEntornoGeneracion(m_ctx, m_config, *m_impresion, m_clientes,
                                      [&r](EntornoGeneracion &e) { return GeneraReciboPago(e, r); });
    // Three outcomes: an error is reported and keeps the capture, a folio above 0 means the
    // receipt was saved, and a folio of 0 without an error leaves the form as it is and returns
    // false.
    if (!resultado) {
        // The operator's standing is read where the receipt is saved; a refusal keeps the capture.
        reporta(resultado.error());
    } else if (resultado->folio > 0) {
        guardado = true;
        m_folio = resultado->folio;
        m_timbrado = resultado->timbrado;
        // A receipt without its stamp or QR says so once, with why.
        const bool completo = m_timbrado && !resultado->sinQR;
        if (completo && !resultado->aviso.isEmpty())
            m_ctx.sink.warning(kTituloTelorinf, resultado->aviso);
        if (completo)
            capture::ui::AvisaGenerado(*m_impresion,
                                       QStringLiteral("Recibo de Pago %1 GENERADA EXITOSAMENTE").arg(m_folio),
                                       resultado->pdf);
        else
            m_ctx.sink.warning(kTituloTelorinf, pac::ConDetalle(resultado->aviso, resultado->detalle));
        // The form is emptied with or without the stamp, because the folio is already used;
        // keeping the capture would invite a second receipt for the same payments. It comes after
        // the messages.
        limpia();
    }
    m_generando = false;
    return guardado;
}

// Follows the same steps as GenerarDocumento, with the same checks, so a preview is refused for
// the same reasons as the receipt would be. It sets no folio and does not empty the form, which
// stays ready to be generated.
bool frmFacturar_Pagos::VistaPrevia()
{
    if (m_generando)
        return false;
    // A database restored at another workstation is said first: no field is judged against it.
    if (auto s = capture::RevisaBaseDisponible(m_ctx.db()); !s)
        return !reporta(s.error());
    if (!cajasConEntrada())
        return false;
    guardaCampos();
    limpiaTextos();
    const ReciboPagoCaptura r = recibo();
    if (!revisa(r))
        return false;
    // The flag is shared with the generation, so neither can start while the other is running. It
    // is lowered before the error is reported.
    m_generando = true;
    const auto s =
        capture::conEntornoGeneracion(m_ctx, m_config, *m_impresion, m_clientes,
                                      [&r](EntornoGeneracion &e) { return VistaPreviaReciboPago(e, r); });
    m_generando = false;
    if (!s)
        return !reporta(s.error());
    return true;
}

} // namespace payments::ui
