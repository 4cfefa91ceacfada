#pragma once

#include "capture/Receptor.h"
#include "capture/Sucursales.h"
#include "pac/Configuracion.h"
#include "pac/Timbrado.h"
#include "payments/ReciboPago.h"

#include <QLayout>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QTabWidget;

namespace shell {
struct Contexto;
}
namespace capture::ui {
class PanelPlegable;
}
namespace shell::ui {
class ModAyuda;
}
namespace printing::ui {
struct EntornoImpresion;
}

namespace payments::ui {

class frmBuscarFacPago;
class DatosBancoPago;
class LeyendasPago;
class RelacionadosPago;
class TotalesPagos;

// "Recibo de Pago": branch and series, the customer, the related CFDI, the payments and the
// invoices each one pays (by series and folio or by UUID), then "Generar Documento" (checks, save,
// stamp, XML and PDF) or "Vista Previa".
class frmFacturar_Pagos : public QWidget {
public:
    // `abre` opens another form of the program by name: the series form, for a branch without
    // series of payment receipts.
    explicit frmFacturar_Pagos(shell::Contexto &ctx, QWidget *parent = nullptr,
                               std::function<QWidget *(const QString &)> abre = {});
    ~frmFacturar_Pagos() override;

    void fijaClientesTimbrado(const pac::ClientesTimbrado &c) { m_clientes = c; }

    // The program's help mode: "Ayuda" and F1 turn it on and off; its dialogs share it.
    void setAyuda(shell::ui::ModAyuda *ayuda);
    printing::ui::EntornoImpresion &impresion() { return *m_impresion; }

    ReciboPagoCaptura recibo() const;
    const QList<PagoCapturado> &pagos() const { return m_pagos; }

    bool GenerarDocumento();
    bool VistaPrevia();
    int FolioDocumento() const { return m_folio; }
    bool TimbradoExitoso() const { return m_timbrado; }

    // Payments and their documents.
    void NuevaPartidaPago();
    void EliminaPago();
    // The checks of the payment being edited; false after the finding was shown.
    bool ValidaPago();
    // "Nuevo Pago": a new payment once the current one passes its checks.
    void cmdNuevoPago_Click();
    // A click on the payments list: another payment opens once the current one passes its checks.
    void MSFGPagos_Click(int fila);
    // Adds the document the mode names: the series and folio of a lease receipt of the system, or
    // a UUID (of the system or from outside). Enter in the mode's boxes runs it too.
    bool AgregaDocumento();
    // Shows the boxes of the chosen mode and hides the others; no text is cleared.
    void cambiaModoDR();
    void EliminaDocumento();
    // Adds a lease receipt of the system to the current payment (the typed amount and
    // equivalence apply); false after its refusal was shown.
    bool agregaFactura(const FacturaPorPagar &f);
    // The open-invoice search for the customer, modeless; nothing without a customer.
    void CmdBuscarDR_Click();
    // The detail of a related document of the current payment, window-modal.
    void abreDetalle(int fila);

    QTabWidget *TabControl;
    QComboBox *cmbSucursal;
    QComboBox *cmbDocumento;
    QComboBox *txtSerie;
    QLineEdit *txtLugarExpedicion;
    QLineEdit *txtRegimen;
    QPushButton *cmdBuscarCliente;
    QLineEdit *txtRFC;
    QRadioButton *optNacional;
    QRadioButton *optExtranjero;
    QComboBox *txtResidenciaFiscal;
    QLineEdit *txtNumIdentificadorReceptor;
    QLineEdit *txtNombreCliente;
    QLineEdit *txtCodigoPostal;
    QLineEdit *txtDireccion;
    QComboBox *txtColonia;
    QComboBox *txtCiudad;
    QComboBox *txtEstado;
    QComboBox *txtDelegacion;
    QLineEdit *txtPais;
    QLineEdit *txtCorreoElectronico;
    QLineEdit *txtNumCtaPag;
    QComboBox *txtRegimenFiscalReceptor;
    QComboBox *txtUsoCFDI;
    QLineEdit *txtObservaciones;
    capture::ui::PanelPlegable *frameDatosCliente;
    capture::ui::PanelPlegable *frameDatosGenerales;
    QLineEdit *txtSerieAnterior;
    QLineEdit *txtFolioAnterior;
    QLineEdit *txtIngresoPor;
    QLineEdit *txtConfirmacion;
    LeyendasPago *leyendasPago;
    RelacionadosPago *relacionadosPago;
    QCheckBox *chkTipoRelacion;
    QComboBox *txtTipoRelacion;
    QTableWidget *MSFGrelacionados;

    QTableWidget *MSFGPagos;
    QPushButton *cmdNuevoPago;
    QPushButton *cmdEliminarPago;
    QDateEdit *dtpFechaPago;
    QComboBox *txtFormaDePagoP;
    QComboBox *txtMonedaP;
    QLineEdit *TDBTipoCambioP;
    QLineEdit *TDBMonto;
    QLineEdit *txtNumOperacion;
    DatosBancoPago *datosBanco;
    QLineEdit *txtCtaOrdenante;
    QLineEdit *txtCtaBeneficiario;
    QTableWidget *MSFGDR;
    QRadioButton *optBuscaPagoFolio;
    QRadioButton *optAgregaPagoUUID;
    QLabel *lblSerieDR;
    QLabel *lblFolioDR;
    QLabel *lblUUIDPagoRel;
    QLineEdit *txtSerieDR;
    QLineEdit *txtFolioDR;
    QLineEdit *txtUUIDDR;
    QLineEdit *txtImportePagado;
    QLineEdit *txtEquivalenciaDR;
    QPushButton *cmdAgregarDR;
    QPushButton *cmdEliminarDR;
    QPushButton *CmdBuscarDR;
    QPushButton *cmdDetalleDR;
    TotalesPagos *totalesPagos;
    QLabel *TDBNMontoTotalPagos;

    QPushButton *cmdGenerar;
    QPushButton *cmdPreview;
    QPushButton *cmdSalir;
    QPushButton *cmdAyuda;

private:
    // One function per panel, as the capture form builds them; the connections after all of them.
    void construye();
    QWidget *construyeEncabezado(QWidget *padre);
    QWidget *construyeDocumento(QWidget *padre);
    QWidget *construyeReceptor(QWidget *padre);
    QWidget *construyeDatosGenerales(QWidget *padre);
    QWidget *construyePagos(QWidget *padre);
    QWidget *construyeDocumentosRelacionados(QWidget *padre);
    QLayout *construyeBotones();
    void conectaEncabezado();
    void conectaPagos();
    void conectaBotones();
    // An account number of one to three characters is refused, the field marked and focused.
    void txtNumCtaPag_Validate();
    void cargaSucursales();
    // The customer lists behind the type-ahead of the RFC and the name.
    void cargaClientes();
    // The customer whose RFC (or name) the box holds fills the receiver's fields.
    void llenaCliente(bool porNombre);
    void ponRegimenCliente(const QString &regimen);
    // An emptied RFC or name empties the receiver's fields.
    void BorrarAutoCompletar(const QString &texto);
    // The state, municipality, city and colonia lists of the postal code.
    void LlenaDireccionCP();
    void cmbSucursal_Click();
    void abreFoliacion();
    void CargaPago(int fila);
    void guardaCampos();
    void muestraPagos();
    void muestraDocumentos();
    void limpia();
    void documentoAgregado(PagoCapturado &p);
    bool reporta(const platform::Error &e);
    // The catalog boxes name entries of their lists; else the first is refused, naming its field.
    bool cajasConEntrada();
    // The checks before the save; false after the finding (or the error) was shown.
    bool revisa(const ReciboPagoCaptura &r);
    // The receiver's and the place's texts, cleaned in their boxes before the checks.
    void limpiaTextos();
    bool agregaPorUuid();

    shell::Contexto &m_ctx;
    std::function<QWidget *(const QString &)> m_abre;
    QList<capture::SucursalCaptura> m_sucursales;
    pac::ConfiguracionPac m_config;
    std::unique_ptr<printing::ui::EntornoImpresion> m_impresion;
    std::optional<pac::ClientesTimbrado> m_clientes;
    capture::ListasClientes m_clientesLista;
    QList<PagoCapturado> m_pagos;
    int m_actual = -1;
    int m_ultimoControl = 0;
    QString m_ultimoRechazo; // code of the last refused add, empty after a success
    bool m_cargando = false;
    bool m_generando = false;
    QPointer<frmBuscarFacPago> m_busqueda;
    QPointer<shell::ui::ModAyuda> m_ayuda;
    int m_folio = 0;
    bool m_timbrado = false;
};

} // namespace payments::ui
