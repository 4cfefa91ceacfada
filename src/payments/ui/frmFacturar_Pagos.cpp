#include "payments/ui/frmFacturar_Pagos.h"

#include "capture/ui/Controles.h"
#include "masterdata/CatalogoConsultas.h"
#include "masterdata/ClienteComun.h"
#include "masterdata/ui/CatalogoCombos.h"
#include "masterdata/ui/frmClientes.h"
#include "masterdata/ui/frmGridClientes.h"
#include "payments/ui/AyudaContextual.h"
#include "payments/ui/GeneraReciboPago.h"
#include "payments/ui/frmBuscarFacPago.h"
#include "payments/ui/frmDetPago.h"
#include "platform/ui/KeyFilter.h"
#include "printing/ui/EntornoImpresion.h"
#include "shell/Contexto.h"
#include "shell/FiltrosTecla.h"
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
#include <QShortcut>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace payments::ui {

using capture::ui::nuevoBoton;
using capture::ui::nuevoCombo;
using capture::ui::nuevoTexto;

namespace {

const QString kTitulo = QStringLiteral("TELORINF");

QString clave(const QString &texto)
{
    return masterdata::TraeClaveCombo(texto, QStringLiteral("-"), -1);
}

std::optional<Decimal> importe(const QLineEdit *e)
{
    const QString t = e->text().trimmed().remove(QLatin1Char(',')).remove(QLatin1Char('$'));
    if (t.isEmpty())
        return std::nullopt;
    auto d = Decimal::parse(t);
    return d ? std::optional<Decimal>(*d) : std::nullopt;
}

} // namespace

frmFacturar_Pagos::frmFacturar_Pagos(shell::Contexto &ctx, QWidget *parent)
    : QWidget(parent), m_ctx(ctx), m_config(pac::LeeConfiguracionPac(ctx.settings, ctx.secretos)),
      m_impresion(std::make_unique<printing::ui::EntornoImpresion>(ctx.db(), ctx.sink))
{
    setObjectName(QStringLiteral("frmFacturar_Pagos"));
    setWindowTitle(QStringLiteral("Recibo de Pago"));
    construye();
    auto &db = m_ctx.db();
    for (const auto &s :
         {masterdata::ui::LlenaRegimenFiscalReceptor(db, txtRegimenFiscalReceptor),
          masterdata::ui::LlenaUsoCFDI(db, txtUsoCFDI), masterdata::ui::LlenaFormaPago(db, txtFormaDePagoP),
          masterdata::ui::LlenaMoneda(db, txtMonedaP),
          masterdata::ui::LlenaTipoRelacion(db, txtTipoRelacion)})
        if (!s)
            reporta(s.error());
    // A payment receipt is always for the use "CP01".
    const int uso = txtUsoCFDI->findText(QStringLiteral("CP01"), Qt::MatchStartsWith);
    if (uso >= 0)
        txtUsoCFDI->setCurrentIndex(uso);
    else
        txtUsoCFDI->setEditText(QStringLiteral("CP01"));
    // The country of a foreign receiver, shown by name and saved by its code; none for the others.
    txtResidenciaFiscal->addItem(QString(), QString());
    if (auto paises = masterdata::readListaCatalogo(db, masterdata::Relleno::PaisResidenciaP); !paises)
        reporta(paises.error());
    else
        for (int i = 0; i < paises->entradas.size() && i < paises->claves.size(); ++i)
            txtResidenciaFiscal->addItem(paises->entradas.at(i), paises->claves.at(i));
    cargaSucursales();
    cargaClientes();
    NuevaPartidaPago();
}

frmFacturar_Pagos::~frmFacturar_Pagos() = default;

void frmFacturar_Pagos::construye()
{
    auto *raiz = new QVBoxLayout(this);
    TabControl = new QTabWidget(this);
    TabControl->setObjectName(QStringLiteral("TabControl"));
    raiz->addWidget(TabControl);

    auto *generales = new QWidget(TabControl);
    auto *rejilla = new QGridLayout(generales);
    auto *documentoCaja = new QGroupBox(QStringLiteral("Documento"), generales);
    auto *fd = new QFormLayout(documentoCaja);
    cmbSucursal = nuevoCombo(documentoCaja, "cmbSucursal", false);
    cmbDocumento = nuevoCombo(documentoCaja, "cmbDocumento", false);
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
    rejilla->addWidget(documentoCaja, 0, 0);

    auto *clienteCaja = new QGroupBox(QStringLiteral("Receptor"), generales);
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
    auto *frameRFC = capture::ui::marcoRfcGenerico(clienteCaja, optNacional, optExtranjero);
    txtResidenciaFiscal = nuevoCombo(clienteCaja, "txtResidenciaFiscal");
    txtResidenciaFiscal->setEditable(false);
    txtNumIdentificadorReceptor = nuevoTexto(clienteCaja, "txtNumIdentificadorReceptor");
    txtNumIdentificadorReceptor->setMaxLength(40);
    txtNumIdentificadorReceptor->setToolTip(
        QStringLiteral("Requerido en caso de que el receptor sea extranjero."));
    txtRegimenFiscalReceptor = nuevoCombo(clienteCaja, "txtRegimenFiscalReceptor");
    txtUsoCFDI = nuevoCombo(clienteCaja, "txtUsoCFDI");
    txtObservaciones = nuevoTexto(clienteCaja, "txtObservaciones");
    txtRFC->setToolTip(QStringLiteral("Escriba y Busque a su Cliente por su RFC"));
    txtNombreCliente->setToolTip(QStringLiteral("Escriba y Busque a su Cliente por su Nombre"));
    txtRFC->setMaxLength(13);
    txtCodigoPostal->setMaxLength(5);
    // The key rules the capture form's boxes follow.
    platform::ui::installKeyFilter(txtRFC, {shell::SoloAlfanumericos, shell::Mayusculas});
    platform::ui::installKeyFilter(txtNombreCliente, {shell::CaracteresValidos});
    platform::ui::installKeyFilter(txtDireccion, {shell::CaracteresValidos});
    platform::ui::installKeyFilter(txtCodigoPostal, {shell::SoloDigitos});
    platform::ui::installKeyFilter(txtCorreoElectronico, {shell::SoloMail});
    fc->addRow(QString(), cmdBuscarCliente);
    fc->addRow(QString(), frameRFC);
    fc->addRow(QStringLiteral("RFC:"), txtRFC);
    fc->addRow(QStringLiteral("Nombre:"), txtNombreCliente);
    fc->addRow(QStringLiteral("Código Postal:"), txtCodigoPostal);
    fc->addRow(QStringLiteral("Dirección:"), txtDireccion);
    fc->addRow(QStringLiteral("Colonia:"), txtColonia);
    fc->addRow(QStringLiteral("Ciudad:"), txtCiudad);
    fc->addRow(QStringLiteral("Estado:"), txtEstado);
    fc->addRow(QStringLiteral("Delegación:"), txtDelegacion);
    fc->addRow(QStringLiteral("País:"), txtPais);
    fc->addRow(QStringLiteral("Correo:"), txtCorreoElectronico);
    fc->addRow(QStringLiteral("Número de Cuenta:"), txtNumCtaPag);
    fc->addRow(QStringLiteral("Residencia Fiscal:"), txtResidenciaFiscal);
    fc->addRow(QStringLiteral("Núm. Reg. Id. Trib.:"), txtNumIdentificadorReceptor);
    fc->addRow(QStringLiteral("Régimen Fiscal Receptor:"), txtRegimenFiscalReceptor);
    fc->addRow(QStringLiteral("Uso CFDI:"), txtUsoCFDI);
    fc->addRow(QStringLiteral("Observaciones:"), txtObservaciones);
    rejilla->addWidget(clienteCaja, 0, 1, 2, 1);

    auto *relCaja = new QGroupBox(QStringLiteral("CFDI Relacionados"), generales);
    auto *fr = new QFormLayout(relCaja);
    chkTipoRelacion = new QCheckBox(QStringLiteral("Relacionar CFDI"), relCaja);
    chkTipoRelacion->setObjectName(QStringLiteral("chkTipoRelacion"));
    txtTipoRelacion = nuevoCombo(relCaja, "txtTipoRelacion", false);
    txtUUIDRelacionado = nuevoTexto(relCaja, "txtUUIDRelacionado");
    cmdAgregarRelacionado = nuevoBoton(relCaja, "cmdAgregarRelacionado", QStringLiteral("Agregar"));
    MSFGrelacionados =
        capture::ui::rejilla(relCaja, "MSFGrelacionados", {{"TipoRelacion", 2500}, {"UUID", 5000}});
    fr->addRow(chkTipoRelacion);
    fr->addRow(QStringLiteral("Tipo de Relación:"), txtTipoRelacion);
    fr->addRow(QStringLiteral("UUID:"), txtUUIDRelacionado);
    fr->addRow(QString(), cmdAgregarRelacionado);
    fr->addRow(MSFGrelacionados);
    rejilla->addWidget(relCaja, 1, 0);
    TabControl->addTab(generales, QStringLiteral("Datos Generales"));

    auto *pagosTab = new QWidget(TabControl);
    auto *vp = new QVBoxLayout(pagosTab);
    MSFGPagos = capture::ui::rejilla(pagosTab, "MSFGPagos",
                                     {{"FechaPago", 1400},
                                      {"Monto", 1400},
                                      {"FormaPago", 1500},
                                      {"Moneda", 900},
                                      {"TipoCambio", 1100},
                                      {"NumOperacion", 1600},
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
    TDBMonto->setReadOnly(true);
    txtNumOperacion = nuevoTexto(pagoCaja, "txtNumOperacion");
    txtCtaOrdenante = nuevoTexto(pagoCaja, "txtCtaOrdenante");
    txtCtaBeneficiario = nuevoTexto(pagoCaja, "txtCtaBeneficiario");
    fp->addRow(QStringLiteral("Fecha de Pago:"), dtpFechaPago);
    fp->addRow(QStringLiteral("Forma de Pago:"), txtFormaDePagoP);
    fp->addRow(QStringLiteral("Moneda:"), txtMonedaP);
    fp->addRow(QStringLiteral("Tipo de Cambio:"), TDBTipoCambioP);
    fp->addRow(QStringLiteral("Monto:"), TDBMonto);
    fp->addRow(QStringLiteral("Número de Operación:"), txtNumOperacion);
    fp->addRow(QStringLiteral("Cuenta Ordenante:"), txtCtaOrdenante);
    fp->addRow(QStringLiteral("Cuenta Beneficiario:"), txtCtaBeneficiario);
    vp->addWidget(pagoCaja);

    auto *drCaja = new QGroupBox(QStringLiteral("Documentos Relacionados"), pagosTab);
    auto *vd = new QVBoxLayout(drCaja);
    auto *entrada = new QHBoxLayout;
    txtSerieDR = nuevoTexto(drCaja, "txtSerieDR");
    txtFolioDR = nuevoTexto(drCaja, "txtFolioDR");
    platform::ui::installKeyFilter(txtSerieDR, {shell::Mayusculas, shell::CaracteresValidos});
    platform::ui::installKeyFilter(txtFolioDR, {shell::SoloDigitos});
    txtUUIDDR = nuevoTexto(drCaja, "txtUUIDDR");
    txtImportePagado = nuevoTexto(drCaja, "txtImportePagado");
    txtEquivalenciaDR = nuevoTexto(drCaja, "txtEquivalenciaDR");
    txtEquivalenciaDR->setText(QStringLiteral("1"));
    cmdAgregarDR = nuevoBoton(drCaja, "cmdAgregarDR", QStringLiteral("Agregar"));
    cmdEliminarDR = nuevoBoton(drCaja, "cmdEliminarDR", QStringLiteral("Eliminar"));
    CmdBuscarDR = nuevoBoton(drCaja, "CmdBuscarDR", QStringLiteral("Buscar"));
    CmdBuscarDR->setToolTip(QStringLiteral("Abrir búsqueda de documentos"));
    cmdDetalleDR = nuevoBoton(drCaja, "cmdDetalleDR", QStringLiteral("Detalle"));
    cmdDetalleDR->setToolTip(QStringLiteral("Modificar el documento seleccionado y sus impuestos"));
    txtUUIDDR->setMinimumWidth(txtUUIDDR->fontMetrics().horizontalAdvance(QStringLiteral("0")) * 38);
    txtUUIDDR->setToolTip(
        QStringLiteral("Registar en caso de que el documento no se encuentre en el sistema. "
                       "Presione Enter para agregar el documento."));
    optBuscaPagoFolio = new QRadioButton(QStringLiteral("Buscar por Folio"), drCaja);
    optBuscaPagoFolio->setObjectName(QStringLiteral("optBuscaPagoFolio"));
    optBuscaPagoFolio->setChecked(true);
    optAgregaPagoUUID = new QRadioButton(QStringLiteral("Agregar UUID"), drCaja);
    optAgregaPagoUUID->setObjectName(QStringLiteral("optAgregaPagoUUID"));
    auto *modos = new QHBoxLayout;
    modos->addWidget(optBuscaPagoFolio);
    modos->addWidget(optAgregaPagoUUID);
    modos->addStretch();
    vd->addLayout(modos);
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
    vp->addWidget(drCaja);
    auto *totales = new QHBoxLayout;
    totales->addStretch();
    totales->addWidget(new QLabel(QStringLiteral("Monto Total de Pagos:"), pagosTab));
    TDBNMontoTotalPagos = new QLabel(QStringLiteral("0.00"), pagosTab);
    TDBNMontoTotalPagos->setObjectName(QStringLiteral("TDBNMontoTotalPagos"));
    totales->addWidget(TDBNMontoTotalPagos);
    vp->addLayout(totales);
    TabControl->addTab(pagosTab, QStringLiteral("Pagos"));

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
    raiz->addLayout(botones);

    connect(cmbSucursal, &QComboBox::activated, this, [this] { cmbSucursal_Click(); });
    connect(cmdBuscarCliente, &QPushButton::clicked, this,
            [this] { masterdata::ui::frmGridClientes::BuscaCliente(m_ctx, this); });
    connect(cmdAgregarRelacionado, &QPushButton::clicked, this, [this] {
        const QString uuid = txtUUIDRelacionado->text().trimmed();
        if (uuid.isEmpty())
            return;
        const int fila = MSFGrelacionados->rowCount();
        QList<QStringList> filas;
        for (int i = 0; i < fila; ++i)
            if (MSFGrelacionados->item(i, 1) && !MSFGrelacionados->item(i, 1)->text().isEmpty())
                filas << QStringList{MSFGrelacionados->item(i, 0)->text(),
                                     MSFGrelacionados->item(i, 1)->text()};
        filas << QStringList{txtTipoRelacion->currentText(), uuid};
        capture::ui::llenaRejilla(MSFGrelacionados, filas);
        txtUUIDRelacionado->clear();
    });
    connect(txtRFC, &QLineEdit::editingFinished, this, [this] { llenaCliente(false); });
    connect(txtNombreCliente, &QLineEdit::editingFinished, this, [this] { llenaCliente(true); });
    connect(txtRFC, &QLineEdit::textEdited, this, [this](const QString &t) { BorrarAutoCompletar(t); });
    connect(txtNombreCliente, &QLineEdit::textEdited, this,
            [this](const QString &t) { BorrarAutoCompletar(t); });
    connect(txtCodigoPostal, &QLineEdit::textChanged, this, [this] { LlenaDireccionCP(); });
    connect(optNacional, &QRadioButton::clicked, this,
            [this] { txtRFC->setText(QStringLiteral("XAXX010101000")); });
    connect(optExtranjero, &QRadioButton::clicked, this,
            [this] { txtRFC->setText(QStringLiteral("XEXX010101000")); });
    // Another RFC than the generic ones leaves neither option chosen.
    connect(txtRFC, &QLineEdit::editingFinished, this, [this] {
        const QString rfc = txtRFC->text().trimmed();
        if (rfc == QLatin1String("XAXX010101000") || rfc == QLatin1String("XEXX010101000"))
            return;
        for (QRadioButton *o : {optNacional, optExtranjero}) {
            o->setAutoExclusive(false);
            o->setChecked(false);
            o->setAutoExclusive(true);
        }
    });
    connect(txtCodigoPostal, &QLineEdit::editingFinished, this, [this] { LlenaDireccionCP(); });
    connect(cmdNuevoPago, &QPushButton::clicked, this, [this] { NuevaPartidaPago(); });
    connect(cmdEliminarPago, &QPushButton::clicked, this, [this] { EliminaPago(); });
    connect(MSFGPagos, &QTableWidget::cellClicked, this, [this](int fila, int) { CargaPago(fila); });
    connect(cmdAgregarDR, &QPushButton::clicked, this, [this] { AgregaDocumento(); });
    connect(optBuscaPagoFolio, &QRadioButton::clicked, this, [this] { cambiaModoDR(); });
    connect(optAgregaPagoUUID, &QRadioButton::clicked, this, [this] { cambiaModoDR(); });
    for (QLineEdit *e : {txtSerieDR, txtFolioDR, txtUUIDDR})
        connect(e, &QLineEdit::returnPressed, this, [this] { AgregaDocumento(); });
    cambiaModoDR();
    connect(cmdEliminarDR, &QPushButton::clicked, this, [this] { EliminaDocumento(); });
    connect(CmdBuscarDR, &QPushButton::clicked, this, [this] { CmdBuscarDR_Click(); });
    connect(cmdDetalleDR, &QPushButton::clicked, this, [this] { abreDetalle(MSFGDR->currentRow()); });
    connect(MSFGDR, &QTableWidget::cellDoubleClicked, this, [this](int fila, int) { abreDetalle(fila); });
    for (QLineEdit *e : {TDBTipoCambioP, txtNumOperacion, txtCtaOrdenante, txtCtaBeneficiario})
        connect(e, &QLineEdit::textEdited, this, [this] { guardaCampos(); });
    for (QComboBox *c : {txtFormaDePagoP, txtMonedaP})
        connect(c, &QComboBox::currentTextChanged, this, [this] { guardaCampos(); });
    connect(dtpFechaPago, &QDateEdit::dateChanged, this, [this] { guardaCampos(); });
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
    connect(cmdSalir, &QPushButton::clicked, this, [this] {
        if (auto *marco = qobject_cast<QMdiSubWindow *>(parentWidget()))
            marco->close();
        else
            close();
    });
}

void frmFacturar_Pagos::cargaSucursales()
{
    auto s = capture::readSucursalesCaptura(m_ctx.db());
    if (!s) {
        reporta(s.error());
        return;
    }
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
    m_ayuda = ayuda;
    new AyudaContextual(this, ayuda);
}

void frmFacturar_Pagos::cargaClientes()
{
    auto listas = capture::readListasClientes(m_ctx.db());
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
        if (caja->completer())
            caja->completer()->deleteLater();
        caja->setCompleter(c);
    };
    completa(txtRFC, m_clientesLista.rfcs);
    completa(txtNombreCliente, m_clientesLista.nombres);
}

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
    LlenaDireccionCP();
    txtDireccion->setText(k.direccion);
    txtColonia->setEditText(k.colonia);
    txtCiudad->setEditText(k.ciudad);
    txtEstado->setEditText(k.estado);
    txtDelegacion->setEditText(k.delegacion);
    txtPais->setText(k.pais);
    txtCorreoElectronico->setText(k.correo);
    txtNumCtaPag->setText(k.numCtaPag);
    if (!k.regimen.trimmed().isEmpty()) {
        const int i = txtRegimenFiscalReceptor->findText(k.regimen.trimmed(), Qt::MatchStartsWith);
        if (i >= 0)
            txtRegimenFiscalReceptor->setCurrentIndex(i);
        else
            txtRegimenFiscalReceptor->setEditText(k.regimen.trimmed());
    }
}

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

void frmFacturar_Pagos::LlenaDireccionCP()
{
    if (txtCodigoPostal->text().isEmpty())
        return;
    auto d = capture::readDireccionCP(m_ctx.db(), txtCodigoPostal->text());
    if (!d) {
        reporta(d.error());
        return;
    }
    if (!*d)
        return;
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

void frmFacturar_Pagos::cmbSucursal_Click()
{
    const int i = cmbSucursal->currentIndex();
    if (i < 0 || i >= m_sucursales.size())
        return;
    const auto &s = m_sucursales.at(i);
    txtLugarExpedicion->setText(s.cp);
    txtRegimen->setText(s.regimen);
    auto series = capture::readSeriesCaptura(m_ctx.db(), s.sucursal, cfdi::kPagos);
    if (!series) {
        reporta(series.error());
        return;
    }
    txtSerie->clear();
    txtSerie->addItems(*series);
    if (series->isEmpty())
        m_ctx.sink.warning(
            QStringLiteral("TELORINRH"),
            QStringLiteral("No existen series de Recibos de Pago registradas para la sucursal ") +
                s.sucursal + QStringLiteral(", regístrela en Sellos Digitales CSD."));
}

void frmFacturar_Pagos::NuevaPartidaPago()
{
    PagoCapturado p;
    p.controlRP = siguienteControl(m_pagos, m_ultimoControl);
    m_ultimoControl = p.controlRP;
    p.fechaPago = QDate::currentDate();
    p.formaDePagoP = clave(txtFormaDePagoP->currentText());
    const int mxn = txtMonedaP->findText(QStringLiteral("MXN"), Qt::MatchStartsWith);
    p.monedaP = mxn >= 0 ? clave(txtMonedaP->itemText(mxn)) : QStringLiteral("MXN");
    m_pagos << p;
    muestraPagos();
    CargaPago(int(m_pagos.size() - 1));
}

void frmFacturar_Pagos::EliminaPago()
{
    if (m_actual < 0 || m_actual >= m_pagos.size())
        return;
    eliminaPago(m_pagos, m_pagos.at(m_actual).controlRP);
    if (m_pagos.isEmpty()) {
        NuevaPartidaPago();
        return;
    }
    muestraPagos();
    CargaPago(int(qMin<qsizetype>(m_actual, m_pagos.size() - 1)));
}

void frmFacturar_Pagos::CargaPago(int fila)
{
    if (fila < 0 || fila >= m_pagos.size())
        return;
    m_actual = fila;
    const PagoCapturado &p = m_pagos.at(fila);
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
    txtCtaOrdenante->setText(p.ctaOrdenante);
    txtCtaBeneficiario->setText(p.ctaBeneficiario);
    m_cargando = false;
    MSFGPagos->selectRow(fila);
    muestraDocumentos();
}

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
    p.numOperacion = txtNumOperacion->text().trimmed();
    p.ctaOrdenante = txtCtaOrdenante->text().trimmed();
    p.ctaBeneficiario = txtCtaBeneficiario->text().trimmed();
    muestraPagos();
}

void frmFacturar_Pagos::muestraPagos()
{
    QList<QStringList> filas;
    Decimal total;
    for (const PagoCapturado &p : m_pagos) {
        filas << QStringList{p.fechaPago.toString(QStringLiteral("dd/MM/yyyy")),
                             p.monto.toFixed(2),
                             p.formaDePagoP,
                             p.monedaP,
                             p.tipoCambioP.toString(),
                             p.numOperacion,
                             QString::number(p.controlRP)};
        total += p.monto.multiply(p.monedaP == QLatin1String("MXN") ? Decimal(1) : p.tipoCambioP);
    }
    capture::ui::llenaRejilla(MSFGPagos, filas);
    TDBNMontoTotalPagos->setText(total.round(2).toFixed(2));
}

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

void frmFacturar_Pagos::cambiaModoDR()
{
    const bool uuid = optAgregaPagoUUID->isChecked();
    for (QWidget *w :
         std::initializer_list<QWidget *>{lblSerieDR, txtSerieDR, lblFolioDR, txtFolioDR, CmdBuscarDR})
        w->setVisible(!uuid);
    lblUUIDPagoRel->setVisible(uuid);
    txtUUIDDR->setVisible(uuid);
}

bool frmFacturar_Pagos::AgregaDocumento()
{
    if (m_actual < 0 || m_actual >= m_pagos.size())
        return false;
    guardaCampos();
    if (optAgregaPagoUUID->isChecked())
        return agregaPorUuid();
    if (txtFolioDR->text().trimmed().isEmpty()) {
        m_ctx.sink.warning(kTitulo, QStringLiteral("Ingrese el Folio de un Documento Relacionado."));
        txtFolioDR->setFocus(Qt::OtherFocusReason);
        return false;
    }
    const auto encontrada = buscaFactura(m_ctx.db(), txtSerieDR->text(), txtFolioDR->text().toInt());
    if (!encontrada)
        return !reporta(encontrada.error());
    if (!*encontrada) {
        m_ctx.sink.warning(kTitulo, QStringLiteral("No existe ese folio"));
        return false;
    }
    return agregaFactura(**encontrada);
}

bool frmFacturar_Pagos::agregaPorUuid()
{
    m_ultimoRechazo.clear();
    txtUUIDDR->setText(txtUUIDDR->text().trimmed());
    const QString uuid = txtUUIDDR->text();
    if (uuid.isEmpty()) {
        m_ctx.sink.warning(kTitulo, QStringLiteral("Ingrese el Folio Fiscal de un Documento Relacionado."));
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

bool frmFacturar_Pagos::agregaFactura(const FacturaPorPagar &f)
{
    m_ultimoRechazo.clear();
    if (m_actual < 0 || m_actual >= m_pagos.size())
        return false;
    if (!txtRFC->text().trimmed().isEmpty() &&
        f.rfc.compare(txtRFC->text().trimmed(), Qt::CaseInsensitive) != 0 &&
        m_ctx.sink.ask(
            kTitulo, QStringLiteral("El documento %1%2 es del RFC %3, no del receptor %4. ¿Desea agregarlo?")
                         .arg(f.serie)
                         .arg(f.folio)
                         .arg(f.rfc, txtRFC->text().trimmed())) != platform::Answer::Yes)
        return false;
    PagoCapturado &p = m_pagos[m_actual];
    const QString equivalencia =
        f.moneda == p.monedaP ? QStringLiteral("1") : txtEquivalenciaDR->text().trimmed();
    auto doc =
        documentoDeFactura(m_ctx.db(), f, m_pagos, p.controlRP, importe(txtImportePagado), equivalencia);
    if (!doc) {
        m_ultimoRechazo = doc.error().code;
        m_ctx.sink.warning(kTitulo, doc.error().message);
        return false;
    }
    p.documentos << *doc;
    auto monto = calculaMontoPago(p);
    if (!monto) {
        p.documentos.removeLast();
        m_ctx.sink.warning(kTitulo, monto.error().message);
        return false;
    }
    documentoAgregado(p);
    return true;
}

void frmFacturar_Pagos::documentoAgregado(PagoCapturado &p)
{
    p.monto = calculaMontoPago(p).valueOr(Decimal());
    for (QLineEdit *e : {txtFolioDR, txtUUIDDR, txtImportePagado})
        e->clear();
    muestraPagos();
    MSFGPagos->selectRow(m_actual);
    muestraDocumentos();
}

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
    m_busqueda = new frmBuscarFacPago(
        m_ctx, {[this] { return m_pagos; }, [this](const FacturaPorPagar &f) { return agregaFactura(f); }},
        this);
    m_busqueda->setAttribute(Qt::WA_DeleteOnClose);
    m_busqueda->setWindowFlag(Qt::Window);
    m_busqueda->RFCCLiente = txtRFC->text();
    m_busqueda->NombreCliente = txtNombreCliente->text();
    new AyudaContextual(m_busqueda, m_ayuda);
    m_busqueda->carga();
    m_busqueda->show();
}

void frmFacturar_Pagos::abreDetalle(int fila)
{
    if (m_actual < 0 || m_actual >= m_pagos.size())
        return;
    const int control = m_pagos.at(m_actual).controlRP;
    if (fila < 0 || fila >= m_pagos.at(m_actual).documentos.size())
        return;
    const DocumentoPagado d = m_pagos.at(m_actual).documentos.at(fila);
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
    detalle->open();
}

void frmFacturar_Pagos::EliminaDocumento()
{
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
    e.residenciaFiscal = txtResidenciaFiscal->currentData().toString();
    e.numRegIdTrib = txtNumIdentificadorReceptor->text().trimmed();
    e.observaciones = txtObservaciones->text();
    e.lugarExpedicion = txtLugarExpedicion->text().trimmed();
    e.regimen = clave(txtRegimen->text());
    e.usoCfdi = clave(txtUsoCFDI->currentText());
    e.regimenFiscalReceptor = clave(txtRegimenFiscalReceptor->currentText());
    if (const int i = cmbSucursal->currentIndex(); i >= 0 && i < m_sucursales.size())
        e.porcentajeIva = m_sucursales.at(i).iva;
    r.conRelacionados = chkTipoRelacion->isChecked();
    for (int i = 0; i < MSFGrelacionados->rowCount(); ++i) {
        const auto *tipo = MSFGrelacionados->item(i, 0);
        const auto *uuid = MSFGrelacionados->item(i, 1);
        if (tipo && uuid && !uuid->text().trimmed().isEmpty())
            r.relacionados << CfdiRelacionado{tipo->text().left(2), uuid->text().trimmed()};
    }
    r.pagos = m_pagos;
    return r;
}

bool frmFacturar_Pagos::reporta(const platform::Error &e)
{
    qWarning("frmFacturar_Pagos: %s", qUtf8Printable(e.text()));
    m_ctx.sink.critical(QStringLiteral("TELORINA"), e.message);
    return true;
}

void frmFacturar_Pagos::limpia()
{
    for (QLineEdit *campo : {txtRFC, txtNombreCliente, txtCodigoPostal, txtDireccion, txtCorreoElectronico,
                             txtObservaciones, txtUUIDRelacionado, txtSerieDR, txtFolioDR, txtUUIDDR,
                             txtImportePagado, txtNumIdentificadorReceptor, txtNumCtaPag})
        campo->clear();
    txtResidenciaFiscal->setCurrentIndex(0);
    for (QComboBox *c : {txtColonia, txtCiudad, txtEstado, txtDelegacion}) {
        c->clear();
        c->setEditText(QString());
    }
    txtPais->clear();
    chkTipoRelacion->setChecked(false);
    capture::ui::llenaRejilla(MSFGrelacionados, {});
    // A customer registered meanwhile joins the lists.
    cargaClientes();
    m_pagos.clear();
    m_actual = -1;
    m_ultimoControl = 0;
    NuevaPartidaPago();
}

bool frmFacturar_Pagos::revisa(const ReciboPagoCaptura &r)
{
    auto &db = m_ctx.db();
    const auto revision =
        revisaReciboPago(r, [&db](const QString &codigo) { return paisEnCatalogo(db, codigo); });
    if (!revision)
        return !reporta(revision.error());
    return !shell::ui::muestraAviso(this, *revision, m_ctx.sink);
}

bool frmFacturar_Pagos::GenerarDocumento()
{
    if (m_generando)
        return false;
    guardaCampos();
    m_folio = 0;
    m_timbrado = false;
    const ReciboPagoCaptura r = recibo();
    if (!revisa(r))
        return false;
    m_generando = true;
    bool guardado = false;
    auto resultado =
        capture::ui::conEntornoGeneracion(m_ctx, m_config, *m_impresion, m_clientes,
                                          [&r](EntornoGeneracion &e) { return GeneraReciboPago(e, r); });
    if (!resultado) {
        reporta(resultado.error());
    } else if (resultado->folio > 0) {
        guardado = true;
        m_folio = resultado->folio;
        m_timbrado = resultado->timbrado;
        if (m_timbrado)
            m_ctx.sink.info(QStringLiteral("VARNEL"),
                            QStringLiteral("Recibo de Pago %1 GENERADA EXITOSAMENTE").arg(m_folio));
        else
            m_ctx.sink.warning(kTitulo, pac::ConDetalle(resultado->aviso, resultado->detalle));
        limpia();
    }
    m_generando = false;
    return guardado;
}

bool frmFacturar_Pagos::VistaPrevia()
{
    if (m_generando)
        return false;
    guardaCampos();
    const ReciboPagoCaptura r = recibo();
    if (!revisa(r))
        return false;
    m_generando = true;
    const auto s =
        capture::ui::conEntornoGeneracion(m_ctx, m_config, *m_impresion, m_clientes,
                                          [&r](EntornoGeneracion &e) { return VistaPreviaReciboPago(e, r); });
    m_generando = false;
    if (!s)
        return !reporta(s.error());
    return true;
}

} // namespace payments::ui
