#pragma once

#include "addenda/Liverpool.h"
#include "addenda/MarcoAddenda.h"
#include "capture/Documento.h"
#include "capture/EncabezadoFiscal.h"
#include "capture/Leyendas.h"
#include "capture/Receptor.h"
#include "capture/Sucursales.h"
#include "capture/ValidaDocumento.h"
#include "masterdata/CatalogoConsultas.h"
#include "masterdata/Cliente.h"
#include "pac/Configuracion.h"
#include "pac/Timbrado.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QTabWidget;
class QTableWidget;

namespace shell {
struct Contexto;
}
namespace shell::ui {
class ModAyuda;
}
namespace printing::ui {
struct EntornoImpresion;
}
namespace complements {
struct EnlaceCaptura;
}

namespace capture::ui {

class DetalleArticulos;
class PanelPlegable;

// What the program lends the capture form to reach other forms: open one by name, ask whether
// it exists, and the context-help mode.
struct ModulosCaptura {
    std::function<QWidget *(const QString &)> abre;
    std::function<bool(const QString &)> disponible;
    shell::ui::ModAyuda *ayuda = nullptr;
};

// "Recibo de Arrendamiento": branch and series, the customer, the fiscal header, related
// documents, addenda and complements, and the lines (hosted), then "Generar Documento" (checks,
// certificate, save, stamp, XML and PDF) or "Vista Previa".
class frmFacturar : public QWidget {
    Q_OBJECT
public:
    explicit frmFacturar(shell::Contexto &ctx, ModulosCaptura modulos = {}, QWidget *parent = nullptr);
    ~frmFacturar() override;

    // The stamping clients; the program's own unless a caller sets others.
    void fijaClientesTimbrado(const pac::ClientesTimbrado &c) { m_clientes = c; }
    printing::ui::EntornoImpresion &impresion() { return *m_impresion; }

    // The fields the checks read and the receipt the save stores, from the controls.
    CamposDocumento campos() const;
    DocumentoCaptura documento() const;

    // "Generar Documento" and "Vista Previa"; true when the receipt was saved (or shown).
    bool GenerarDocumento();
    bool VistaPrevia();
    // The folio of the last generation (0: none) and whether it was stamped.
    int FolioDocumento() const { return m_folio; }
    bool TimbradoExitoso() const { return m_timbrado; }

    // The customer look-ups (Enter, a list choice or leaving the combo), by RFC or by name.
    void LlenarCampos_txtRFC();
    void LlenarCampos_txtNombreCliente();
    // The receiver's address lists and texts from the postal code.
    void LlenaDireccionCP();
    // The capture reset after a generated receipt: an empty form on the first branch and series.
    void LimpiaCaptura();
    // The Liverpool addendum the capture staged, as its form handed it back (folio 0: none).
    const addenda::EntregaLiverpool &Liverpool() const { return m_liverpool; }
    int FolioTempAddLiverpool() const { return m_liverpool.folioTemp; }
    // A legend as the save writes it ("" while its switch is off).
    QString Leyenda(TipoLeyenda t) const { return m_leyendas.at(size_t(t)).leyenda; }
    // The related documents and free addendum fields in their grids.
    int PartidaRelacionados = 0;
    int PartidaAddenda = 0;

    QTabWidget *TabControl;
    QScrollArea *frameFondoEncabezado;
    QComboBox *cmbSucursal;
    QComboBox *cmbDocumento;
    QComboBox *txtSerie;
    QLineEdit *txtLugarExpedicion;
    QLineEdit *txtRegimen;
    QPushButton *cmdBuscarCliente;
    QComboBox *txtRFC;
    QComboBox *txtNombreCliente;
    QRadioButton *optNacional;
    QRadioButton *optExtranjero;
    QLineEdit *txtCorreoElectronico;
    QLineEdit *txtCodigoPostal;
    QLineEdit *txtDireccion;
    QComboBox *txtColonia;
    QComboBox *txtCiudad;
    QComboBox *txtDelegacion;
    QComboBox *txtEstado;
    QComboBox *txtPais; // the catalog's countries, each with its key
    QComboBox *txtResidenciaFiscal;
    QLineEdit *txtNumIdentificadorReceptor;
    QLineEdit *txtPlazo;
    QLineEdit *txtNumCtaPag;
    QComboBox *txtRegimenFiscalReceptor;
    QComboBox *txtUsoCFDI;
    QComboBox *txtFormaPago;
    QComboBox *txtMetodoPago;
    QComboBox *txtMoneda;
    QLineEdit *tdbTipoCambio;
    QComboBox *txtTipoDeComprobante;
    QComboBox *txtExportacion;
    QComboBox *txtPeriodicidad;
    QComboBox *txtMeses;
    QComboBox *txtAnio;
    QLineEdit *txtObservaciones;

    PanelPlegable *frameDatosCliente;
    PanelPlegable *frameRelacionados;
    QCheckBox *chkTipoRelacion;
    QComboBox *txtTipoRelacion;
    QGroupBox *frmTipoRel;
    QLineEdit *txtSerieRelacionado;
    QLineEdit *txtFolioRelacionado;
    QLineEdit *txtUUID;
    QTableWidget *MSFGrelacionados;
    QPushButton *cmdEliminaRelacionado;

    PanelPlegable *frameAddendas;
    QCheckBox *chkAddenda;
    QComboBox *txtTitulo;
    QLineEdit *txtNombreCampo;
    QLineEdit *txtValorCampo;
    QPushButton *cmdAgregaCampo;
    QPushButton *cmdEliminaCampo;
    QTableWidget *MSFGaddenda;
    QCheckBox *chkAddendaPdf;

    PanelPlegable *frameComplementos;
    QCheckBox *chkComplemento;
    QComboBox *txtComplementos;

    // The legend switches: carriers the operator does not see, set from the issuer at the reset.
    QCheckBox *chkPagare;
    QCheckBox *chkServicio;
    QCheckBox *chkGarantia;
    QCheckBox *chkPromocion;
    QCheckBox *chkCupon;

    DetalleArticulos *detalle;
    QPushButton *cmdAyuda;
    QPushButton *cmdGenerar;
    QPushButton *cmdPreview;
    QPushButton *cmdSalir;

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;
    void closeEvent(QCloseEvent *evento) override;

private:
    QList<QWidget *> fondos();
    void reiniciaPeriodo();
    void construye();
    QWidget *construyeCliente(QWidget *padre);
    void construyeRelacionados(QWidget *padre);
    void construyeAddendas(QWidget *padre);
    void construyeComplementos(QWidget *padre);
    void conectaEncabezado();
    void instalaFiltros();
    void InicializarFormulario();
    void cargaClientes();
    void cmbSucursal_Click();
    void CargarSeries();
    void abreFoliacion();
    void limpiaTextos();

    void AutoCompletar(QComboBox *combo);
    void BorrarAutoCompletar(QComboBox *combo);
    void llenaCliente(bool porNombre);
    // What of the customer's comes into the catalog boxes: country, residence, regime and payment
    // form, each the entry its text names or none, never the previous customer's.
    void ponCatalogosCliente(const masterdata::Cliente &k);
    // The customer's stored regime chosen in "Rég Fiscal Receptor" (with the use rules of a pick).
    void ponRegimenCliente(const QString &regimen);
    void eligeRegimen(bool guarda);
    void eligeUso();
    // The entry a catalog box's text names, as its list shows it ("" when it names none).
    QString entradaMostrada(const QComboBox *caja) const;
    // After a box's list changed (`porque`: what changed it): the entry it showed (`antes`) is
    // shown again when the list still has it; an entry the list lost is taken away, the operator
    // told which and why (`campo` names the field), and false comes back.
    bool sigueEnLista(QComboBox *caja, const QString &antes, const QString &campo, const QString &porque);
    // The use of payment receipts (CP01) taken out of the lease receipt's list of uses.
    void quitaUsoPagos();
    void txtMoneda_Change();
    void txtMoneda_LostFocus();
    void txtMetodoPago_Change();
    void txtTipoDeComprobante_Change();
    void txtPeriodicidad_Click();
    void eligeAnio();

    void chkTipoRelacion_Click();
    void buscaRelacionado();
    void agregaRelacionado();
    void cargaRelacionado();
    void cmdEliminaRelacionado_Click();
    void chkAddenda_Click();
    void chkComplemento_Click();
    void cmdAgregaCampo_Click();
    void cmdEliminaCampo_Click();
    QWidget *abreModulo(const QString &forma);
    void abreComplemento();
    void abreAddenda();
    complements::EnlaceCaptura enlaceComplemento();
    addenda::DocumentoLiverpool documentoLiverpool() const;
    void liverpoolGuardada(const addenda::EntregaLiverpool &entrega);
    void ponAddendaCliente(const addenda::Addenda &a);
    // The complement and addendum forms of this capture are closed and the staged Liverpool
    // addendum discarded: the capture is reset or left.
    void cierraModulos();
    // True when closing would lose lines or a receiver the operator entered.
    bool capturaPendiente();
    void construyeLeyendas();
    void cargaLeyendas();
    void marcaDisponibles(QComboBox *combo, const QList<capture::ModuloCaptura> &lista);

    bool revisa(bool vistaPrevia);
    bool certificadoVigente();
    void marca(const QStringList &campos, const QString &foco);
    bool reporta(const platform::Error &e);
    void alternaAyuda();

    shell::Contexto &m_ctx;
    ModulosCaptura m_modulos;
    QList<SucursalCaptura> m_sucursales;
    pac::ConfiguracionPac m_config;
    std::unique_ptr<printing::ui::EntornoImpresion> m_impresion;
    std::optional<pac::ClientesTimbrado> m_clientes;
    masterdata::SeleccionCatalogos m_seleccion;
    QString m_formatoMoneda = QStringLiteral("$##,###,###,##0.00");
    // The method the payment form was last filled for: leaving or re-choosing the same method
    // must not empty a payment form the operator chose after it.
    QString m_metodoAplicado;
    // The currency the exchange rate on screen belongs to.
    QString m_monedaTipoCambio;
    bool m_generando = false;
    bool m_teclaBorrado = false;
    bool m_completando = false;
    bool m_modificandoRelacionado = false;
    int m_folio = 0;
    bool m_timbrado = false;
    addenda::EntregaLiverpool m_liverpool;
    std::array<LeyendaCaptura, kNumLeyendas> m_leyendas;
    std::array<QCheckBox *, kNumLeyendas> m_chkLeyendas{};
    QList<QPointer<QWidget>> m_modulosAbiertos;
};

} // namespace capture::ui
