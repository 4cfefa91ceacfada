#pragma once

#include "capture/Documento.h"
#include "capture/Sucursales.h"
#include "capture/ValidaDocumento.h"
#include "pac/Configuracion.h"
#include "pac/Timbrado.h"

#include <QWidget>

#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace shell {
struct Contexto;
}
namespace printing::ui {
struct EntornoImpresion;
}

namespace capture::ui {

class DetalleArticulos;

// "Recibo de Arrendamiento": branch and series, the customer, the fiscal header and the lines
// (hosted), then "Generar Documento" (checks, save, stamp, XML and PDF) or "Vista Previa".
class frmFacturar : public QWidget {
    Q_OBJECT
public:
    explicit frmFacturar(shell::Contexto &ctx, QWidget *parent = nullptr);
    ~frmFacturar() override;

    // The stamping clients; the program's own unless a caller sets others.
    void setClientesTimbrado(const pac::ClientesTimbrado &c) { m_clientes = c; }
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

    QTabWidget *TabControl;
    QComboBox *cmbSucursal;
    QComboBox *cmbDocumento;
    QComboBox *txtSerie;
    QLineEdit *txtLugarExpedicion;
    QLineEdit *txtRegimen;
    QPushButton *cmdBuscarCliente;
    QLineEdit *txtRFC;
    QLineEdit *txtNombreCliente;
    QLineEdit *txtCodigoPostal;
    QLineEdit *txtDireccion;
    QLineEdit *txtColonia;
    QLineEdit *txtCiudad;
    QLineEdit *txtDelegacion;
    QLineEdit *txtEstado;
    QLineEdit *txtPais;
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
    QLineEdit *txtObservaciones;
    DetalleArticulos *detalle;
    QPushButton *cmdGenerar;
    QPushButton *cmdPreview;
    QPushButton *cmdSalir;

private:
    void construye();
    void cargaSucursales();
    void cmbSucursal_Click();
    bool revisa(bool vistaPrevia);
    void marca(const QStringList &campos, const QString &foco);
    bool reporta(const platform::Error &e);

    shell::Contexto &m_ctx;
    QList<SucursalCaptura> m_sucursales;
    pac::ConfiguracionPac m_config;
    std::unique_ptr<printing::ui::EntornoImpresion> m_impresion;
    std::optional<pac::ClientesTimbrado> m_clientes;
    bool m_generando = false;
    int m_folio = 0;
    bool m_timbrado = false;
};

} // namespace capture::ui
