#include "capture/ui/frmFacturar.h"

#include "capture/ui/DetalleArticulos.h"
#include "capture/ui/GeneraRecibo.h"
#include "masterdata/ClienteComun.h"
#include "masterdata/ui/CatalogoCombos.h"
#include "masterdata/ui/frmClientes.h"
#include "masterdata/ui/frmGridClientes.h"
#include "printing/ui/EntornoImpresion.h"
#include "shell/Contexto.h"
#include "shell/ui/FormHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace capture::ui {

using platform::Decimal;

namespace {

const QString kArrendamientos = QStringLiteral("Arrendamientos");

QLineEdit *texto(QWidget *padre, const char *nombre)
{
    auto *e = new QLineEdit(padre);
    e->setObjectName(QString::fromLatin1(nombre));
    return e;
}

QComboBox *combo(QWidget *padre, const char *nombre, bool editable = true)
{
    auto *c = new QComboBox(padre);
    c->setObjectName(QString::fromLatin1(nombre));
    c->setEditable(editable);
    return c;
}

Decimal valor(const QLineEdit *e)
{
    const auto d = Decimal::parse(e->text().trimmed().remove(QLatin1Char(',')).remove(QLatin1Char('$')));
    return d ? *d : Decimal();
}

} // namespace

frmFacturar::frmFacturar(shell::Contexto &ctx, QWidget *parent)
    : QWidget(parent), m_ctx(ctx), m_config(pac::LeeConfiguracionPac(ctx.settings, ctx.secretos)),
      m_impresion(std::make_unique<printing::ui::EntornoImpresion>(ctx.db(), ctx.sink))
{
    setObjectName(QStringLiteral("frmFacturar"));
    setWindowTitle(QStringLiteral("Recibo de Arrendamiento"));
    construye();
    auto &db = m_ctx.db();
    for (const auto &s :
         {masterdata::ui::LlenaRegimenFiscalReceptor(db, txtRegimenFiscalReceptor),
          masterdata::ui::LlenaExportacion(db, txtExportacion),
          masterdata::ui::LlenaFormaPago(db, txtFormaPago), masterdata::ui::LlenaMoneda(db, txtMoneda),
          masterdata::ui::LlenaMetodoPago(db, txtMetodoPago), masterdata::ui::LlenaUsoCFDI(db, txtUsoCFDI),
          masterdata::ui::LlenaTipoDeComprobante(db, kArrendamientos, txtTipoDeComprobante)})
        if (!s)
            reporta(s.error());
    cargaSucursales();
}

frmFacturar::~frmFacturar() = default;

void frmFacturar::construye()
{
    auto *raiz = new QVBoxLayout(this);
    TabControl = new QTabWidget(this);
    TabControl->setObjectName(QStringLiteral("TabControl"));
    raiz->addWidget(TabControl);

    auto *generales = new QWidget(TabControl);
    auto *rejilla = new QGridLayout(generales);

    auto *documentoCaja = new QGroupBox(QStringLiteral("Documento"), generales);
    auto *fd = new QFormLayout(documentoCaja);
    cmbSucursal = combo(documentoCaja, "cmbSucursal", false);
    cmbDocumento = combo(documentoCaja, "cmbDocumento", false);
    cmbDocumento->addItem(kArrendamientos);
    txtSerie = combo(documentoCaja, "txtSerie", false);
    txtLugarExpedicion = texto(documentoCaja, "txtLugarExpedicion");
    txtLugarExpedicion->setReadOnly(true);
    txtRegimen = texto(documentoCaja, "txtRegimen");
    txtRegimen->setReadOnly(true);
    fd->addRow(QStringLiteral("Sucursal:"), cmbSucursal);
    fd->addRow(QStringLiteral("Documento:"), cmbDocumento);
    fd->addRow(QStringLiteral("Serie:"), txtSerie);
    fd->addRow(QStringLiteral("Lugar de Expedición:"), txtLugarExpedicion);
    fd->addRow(QStringLiteral("Régimen:"), txtRegimen);
    rejilla->addWidget(documentoCaja, 0, 0);

    auto *clienteCaja = new QGroupBox(QStringLiteral("Receptor"), generales);
    auto *fc = new QFormLayout(clienteCaja);
    cmdBuscarCliente = new QPushButton(QStringLiteral("Buscar Cliente"), clienteCaja);
    cmdBuscarCliente->setObjectName(QStringLiteral("cmdBuscarCliente"));
    txtRFC = texto(clienteCaja, "txtRFC");
    txtNombreCliente = texto(clienteCaja, "txtNombreCliente");
    txtCodigoPostal = texto(clienteCaja, "txtCodigoPostal");
    txtDireccion = texto(clienteCaja, "txtDireccion");
    txtColonia = texto(clienteCaja, "txtColonia");
    txtCiudad = texto(clienteCaja, "txtCiudad");
    txtDelegacion = texto(clienteCaja, "txtDelegacion");
    txtEstado = texto(clienteCaja, "txtEstado");
    txtPais = texto(clienteCaja, "txtPais");
    txtPlazo = texto(clienteCaja, "txtPlazo");
    txtPlazo->setText(QStringLiteral("0"));
    txtNumCtaPag = texto(clienteCaja, "txtNumCtaPag");
    fc->addRow(QString(), cmdBuscarCliente);
    fc->addRow(QStringLiteral("RFC:"), txtRFC);
    fc->addRow(QStringLiteral("Nombre:"), txtNombreCliente);
    fc->addRow(QStringLiteral("Código Postal:"), txtCodigoPostal);
    fc->addRow(QStringLiteral("Dirección:"), txtDireccion);
    fc->addRow(QStringLiteral("Colonia:"), txtColonia);
    fc->addRow(QStringLiteral("Ciudad:"), txtCiudad);
    fc->addRow(QStringLiteral("Delegación:"), txtDelegacion);
    fc->addRow(QStringLiteral("Estado:"), txtEstado);
    fc->addRow(QStringLiteral("País:"), txtPais);
    fc->addRow(QStringLiteral("Plazo:"), txtPlazo);
    fc->addRow(QStringLiteral("Cuenta de Pago:"), txtNumCtaPag);
    rejilla->addWidget(clienteCaja, 0, 1, 2, 1);

    auto *fiscal = new QGroupBox(QStringLiteral("Datos Fiscales"), generales);
    auto *ff = new QFormLayout(fiscal);
    txtRegimenFiscalReceptor = combo(fiscal, "txtRegimenFiscalReceptor");
    txtUsoCFDI = combo(fiscal, "txtUsoCFDI");
    txtFormaPago = combo(fiscal, "txtFormaPago");
    txtMetodoPago = combo(fiscal, "txtMetodoPago");
    txtMoneda = combo(fiscal, "txtMoneda");
    tdbTipoCambio = texto(fiscal, "tdbTipoCambio");
    tdbTipoCambio->setText(QStringLiteral("1"));
    txtTipoDeComprobante = combo(fiscal, "txtTipoDeComprobante");
    txtExportacion = combo(fiscal, "txtExportacion");
    txtObservaciones = texto(fiscal, "txtObservaciones");
    ff->addRow(QStringLiteral("Régimen Fiscal Receptor:"), txtRegimenFiscalReceptor);
    ff->addRow(QStringLiteral("Uso CFDI:"), txtUsoCFDI);
    ff->addRow(QStringLiteral("Forma de Pago:"), txtFormaPago);
    ff->addRow(QStringLiteral("Método de Pago:"), txtMetodoPago);
    ff->addRow(QStringLiteral("Moneda:"), txtMoneda);
    ff->addRow(QStringLiteral("Tipo de Cambio:"), tdbTipoCambio);
    ff->addRow(QStringLiteral("Tipo de Comprobante:"), txtTipoDeComprobante);
    ff->addRow(QStringLiteral("Exportación:"), txtExportacion);
    ff->addRow(QStringLiteral("Observaciones:"), txtObservaciones);
    rejilla->addWidget(fiscal, 1, 0);
    TabControl->addTab(generales, QStringLiteral("Datos Generales"));

    detalle = new DetalleArticulos(m_ctx, TabControl);
    TabControl->addTab(detalle, QStringLiteral("Detalle Articulos"));

    auto *botones = new QHBoxLayout;
    cmdGenerar = new QPushButton(QStringLiteral("Generar Documento"), this);
    cmdGenerar->setObjectName(QStringLiteral("cmdGenerar"));
    cmdPreview = new QPushButton(QStringLiteral("Vista Previa"), this);
    cmdPreview->setObjectName(QStringLiteral("cmdPreview"));
    cmdSalir = new QPushButton(QStringLiteral("&Salir"), this);
    cmdSalir->setObjectName(QStringLiteral("cmdSalir"));
    botones->addStretch();
    botones->addWidget(cmdPreview);
    botones->addWidget(cmdGenerar);
    botones->addWidget(cmdSalir);
    raiz->addLayout(botones);

    connect(cmbSucursal, &QComboBox::activated, this, [this] { cmbSucursal_Click(); });
    connect(cmdBuscarCliente, &QPushButton::clicked, this,
            [this] { masterdata::ui::frmGridClientes::BuscaCliente(m_ctx, this); });
    connect(txtMoneda, &QComboBox::currentTextChanged, this,
            [this](const QString &t) { detalle->setMoneda(t, QStringLiteral("$##,###,###,##0.00")); });
    connect(cmdGenerar, &QPushButton::clicked, this, [this] { GenerarDocumento(); });
    connect(cmdPreview, &QPushButton::clicked, this, [this] { VistaPrevia(); });
    connect(cmdSalir, &QPushButton::clicked, this, [this] {
        if (auto s = detalle->descarta(); !s)
            reporta(s.error());
        shell::ui::cierraForma(this);
    });
}

void frmFacturar::cargaSucursales()
{
    auto s = readSucursalesCaptura(m_ctx.db());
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

// The chosen branch brings its own place of issue, regime and VAT rate, and its series.
void frmFacturar::cmbSucursal_Click()
{
    const int i = cmbSucursal->currentIndex();
    if (i < 0 || i >= m_sucursales.size())
        return;
    const SucursalCaptura &s = m_sucursales.at(i);
    txtLugarExpedicion->setText(s.cp);
    txtRegimen->setText(s.regimen);
    detalle->setPorcentajeIva(s.iva);
    auto series = readSeriesCaptura(m_ctx.db(), s.sucursal, kArrendamientos);
    if (!series) {
        reporta(series.error());
        return;
    }
    txtSerie->clear();
    txtSerie->addItems(*series);
    if (series->isEmpty())
        m_ctx.sink.warning(QStringLiteral("TELORINRH"),
                           QStringLiteral("No existen series registradas para la sucursal ") + s.sucursal +
                               QStringLiteral(", regístrela en Sellos Digitales CSD."));
}

CamposDocumento frmFacturar::campos() const
{
    CamposDocumento c;
    c.sucursal = cmbSucursal->currentText();
    c.documento = cmbDocumento->currentText();
    c.serie = txtSerie->currentText();
    c.tipoCambio = valor(tdbTipoCambio);
    c.moneda = txtMoneda->currentText();
    c.formaPago = txtFormaPago->currentText();
    c.tipoComprobante = txtTipoDeComprobante->currentText();
    c.metodoPago = txtMetodoPago->currentText();
    c.regimenFiscalReceptor = txtRegimenFiscalReceptor->currentText();
    c.usoCfdi = txtUsoCFDI->currentText();
    c.rfc = txtRFC->text();
    c.lugarExpedicion = txtLugarExpedicion->text();
    c.codigoPostal = txtCodigoPostal->text();
    c.partidas = detalle->partidas().Partida();
    auto impuestos = const_cast<DetalleArticulos *>(detalle)->partidas().impuestos();
    c.impuestos = impuestos ? int(impuestos->size()) : 0;
    return c;
}

DocumentoCaptura frmFacturar::documento() const
{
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
    e.nombre = txtNombreCliente->text().trimmed();
    e.direccion = txtDireccion->text();
    e.colonia = txtColonia->text();
    e.ciudad = txtCiudad->text();
    e.estado = txtEstado->text();
    e.delegacion = txtDelegacion->text();
    e.cp = txtCodigoPostal->text().trimmed();
    e.rfc = txtRFC->text().trimmed();
    e.pais = txtPais->text();
    e.plazo = txtPlazo->text().toInt();
    e.observaciones = txtObservaciones->text();
    e.porcentajeIva = detalle->parametros().porcentajeIva;
    e.metodoPago = clave(txtMetodoPago->currentText());
    e.lugarExpedicion = txtLugarExpedicion->text().trimmed();
    e.regimen = txtRegimen->text().trimmed();
    e.numCtaPag = txtNumCtaPag->text().trimmed();
    e.formaPago = clave(txtFormaPago->currentText());
    e.tipoComprobante = clave(txtTipoDeComprobante->currentText());
    e.textoTipoComprobante = txtTipoDeComprobante->currentText();
    e.usoCfdi = clave(txtUsoCFDI->currentText());
    e.regimenFiscalReceptor = clave(txtRegimenFiscalReceptor->currentText());
    e.exportacion = clave(txtExportacion->currentText());
    return DocumentoCaptura{e, &const_cast<DetalleArticulos *>(detalle)->partidas(), false, {}};
}

void frmFacturar::marca(const QStringList &campos, const QString &foco)
{
    for (const QString &c : campos) {
        for (const QString &prefijo : {QStringLiteral("txt"), QStringLiteral("cmb"), QStringLiteral("tdb")}) {
            if (auto *w = findChild<QWidget *>(prefijo + c)) {
                w->setStyleSheet(QStringLiteral("background-color: rgb(255, 255, 128);"));
                if (c == foco)
                    w->setFocus();
            }
        }
    }
}

bool frmFacturar::revisa(bool vistaPrevia)
{
    for (QWidget *w : findChildren<QWidget *>())
        if (!w->styleSheet().isEmpty() && w->objectName().size() > 3)
            w->setStyleSheet(QString());
    auto r = RevisaDocumento(m_ctx.db(), m_ctx.sink, campos(), vistaPrevia);
    if (!r)
        return !reporta(r.error());
    marca(r->marcados, r->foco);
    return r->continua;
}

bool frmFacturar::reporta(const platform::Error &e)
{
    qWarning("frmFacturar: %s", qUtf8Printable(e.text()));
    m_ctx.sink.critical(QStringLiteral("TELORINA"), e.message);
    return true;
}

bool frmFacturar::GenerarDocumento()
{
    if (m_generando)
        return false;
    m_generando = true;
    // A failed or refused command never reports the previous document's outcome.
    m_folio = 0;
    m_timbrado = false;
    bool guardado = false;
    if (revisa(false)) {
        pac::EstadoPac estado;
        pac::EntornoPac pac{m_ctx.db(),     m_ctx.sink,      m_config,    estado, m_ctx.RFCContribuyente,
                            m_ctx.secretos, &m_ctx.settings, m_ctx.espera};
        EntornoGeneracion e{pac, *m_impresion, {m_ctx.UsuarioActual, m_ctx.NombreEquipo}, {}, {}, m_clientes};
        auto r = GeneraRecibo(e, documento());
        if (!r) {
            reporta(r.error());
        } else if (r->folio > 0) {
            guardado = true;
            m_folio = r->folio;
            m_timbrado = r->timbrado;
            if (r->timbrado)
                m_ctx.sink.info(QStringLiteral("VARNEL"), cmbDocumento->currentText() + QLatin1Char(' ') +
                                                              QString::number(r->folio) +
                                                              QStringLiteral(" GENERADA EXITOSAMENTE"));
            else
                m_ctx.sink.warning(QStringLiteral("TELORINF"), r->aviso);
            // The receipt is kept: the capture starts again.
            if (auto s = detalle->descarta(); !s)
                reporta(s.error());
            for (QLineEdit *campo :
                 {txtRFC, txtNombreCliente, txtCodigoPostal, txtDireccion, txtColonia, txtCiudad,
                  txtDelegacion, txtEstado, txtPais, txtNumCtaPag, txtObservaciones})
                campo->clear();
            txtPlazo->setText(QStringLiteral("0"));
        }
    }
    m_generando = false;
    return guardado;
}

bool frmFacturar::VistaPrevia()
{
    if (m_generando || !revisa(true))
        return false;
    m_generando = true;
    pac::EstadoPac estado;
    pac::EntornoPac pac{m_ctx.db(),     m_ctx.sink,      m_config,    estado, m_ctx.RFCContribuyente,
                        m_ctx.secretos, &m_ctx.settings, m_ctx.espera};
    EntornoGeneracion e{pac, *m_impresion, {m_ctx.UsuarioActual, m_ctx.NombreEquipo}, {}, {}, m_clientes};
    const auto s = VistaPreviaRecibo(e, documento());
    m_generando = false;
    if (!s)
        return !reporta(s.error());
    return true;
}

} // namespace capture::ui
