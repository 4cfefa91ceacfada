#pragma once

#include "cancellation/ConsultaSAT.h"
#include "cfdi/Pagos20.h"
#include "cfdi/XmlComprobante40.h"
#include "documents/Acciones.h"
#include "documents/Documentos.h"
#include "mail/EnvioCorreo.h"
#include "pac/Configuracion.h"
#include "pac/Timbrado.h"
#include "printing/OpcionesImpresion.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace shell {
struct Contexto;
namespace ui {
class AutocompletaCliente;
}
} // namespace shell
namespace printing::ui {
struct EntornoImpresion;
}

namespace documents::ui {

// What the browser needs besides the context; the program's own services unless a test gives
// others.
struct EntornoDocumentos {
    // Opens another registered form by name (the cancellation dialog).
    std::function<QWidget *(const QString &)> abre;
    pac::ConfiguracionPac configPac;
    cancellation::ConfiguracionConsultaSAT consulta;
    cfdi::OpcionesXml xml;
    std::optional<pac::ClientesTimbrado> clientes;
    mail::Enviador enviador = platform::mail::send;
    // Where the duplicate goes: the proposed name in, the chosen full path out; empty when the
    // operator cancelled.
    std::function<QString(const QString &propuesto)> guardarComo;
    // Reads a payment receipt's Pagos 2.0 complement; without it payment receipts of CFDI 4.0
    // cannot be written again.
    cfdi::LectorPagos20 leePagos20;
    // The program's folder (pictures of the layouts); the executable's when empty.
    QString carpetaPrograma;
};

// "Documentos Electrónicos": the issued lease receipts or payment receipts of a branch, filtered
// by customer, series, folio and dates, with their stamping and cancellation status, and the
// actions on the selected one.
class frmDocumentos : public QWidget {
    Q_OBJECT
public:
    frmDocumentos(shell::Contexto &ctx, EntornoDocumentos entorno, QWidget *parent = nullptr);
    ~frmDocumentos() override;

    // The start-up: permissions, lists, the count of stamped documents, and the offer to ask
    // again about a document in cancellation.
    void carga();

    void cmbSucursal_Click();
    void cmbDocumento_Click();
    void txtSerie_Click();
    void cmdbuscar_Click();

    void cmdVisualizarPDF_Click();
    void cmdDuplicadoXML_Click();
    void cmdEnviarDocto_Click();
    void cmdStatusXML_Click();
    void cmdCancelarXML_Click();

    QString TablaDocumento() const { return m_tabla; }

    // As large as an office's screen: the main window fits it to its work area, where the list
    // shows as many documents as it can.
    QSize sizeHint() const override;

protected:
    // Coming back to the browser (after a stamp elsewhere) counts the stamped documents again.
    bool event(QEvent *e) override;

private:
    void actualizaTotal();
    void LlenaSucursales();
    void LlenaClientes();
    void LlenaSeries();
    void InicializarGridDocumentos();
    FiltrosDocumentos filtros() const;
    bool ValidaFiltros();
    void cargaPagina();
    void reporta(const platform::Error &e);
    bool tipoElegido();

    // The selected document; nothing when the grid has no data row or none is selected.
    std::optional<FilaDocumento> seleccion() const;
    bool permite(Accion a);
    void AbreDocumento(bool pdf, const FilaDocumento &d);
    struct Oferta {
        bool respuesta = false; // the offer was accepted and a stamping attempt ran
        bool timbrado = false;  // the document is stamped now
    };
    // Tells the operator that the offered stamping did not stamp the document, and why.
    void avisaSinTimbre(const FilaDocumento &d);
    Oferta OfreceTimbrarPendiente(const FilaDocumento &d, const EstadoDocumento &e);
    // Makes the QR of a document stamped as 4.0 that was stored without it, from its stamped XML in
    // the series' folder; true when it made one, false when none was missing.
    platform::Result<bool> HazQRPendiente(const FilaDocumento &d);
    bool RegeneraXML(const FilaDocumento &d);
    // The reader of payment receipts' complements; one that refuses when none was given.
    cfdi::LectorPagos20 lectorPagos() const;
    bool GuardaXMLTimbrado(const EstadoDocumento &e, const FilaDocumento &d, const QString &ruta);
    void imprime(const FilaDocumento &d, const printing::OpcionesImpresion &opciones);
    // The status query with the right of the action that asks for it.
    void consultaEstatus(Accion a, const QString &tabla, const QString &serie, int folio);
    pac::EntornoPac entornoPac();

    shell::Contexto &m_ctx;
    EntornoDocumentos m_e;
    std::unique_ptr<printing::ui::EntornoImpresion> m_impresion;
    QString m_tabla;
    TipoDocumento m_tipo = TipoDocumento::Ninguno;
    FiltrosDocumentos m_busqueda; // the filters of the rows on display
    QString m_marca;              // the restore mark they were read under
    QList<FilaDocumento> m_filas;
    bool m_hayMas = false;
    QString m_ultimoArchivo; // the file title the save dialog held last

    QComboBox *cmbSucursal;
    QComboBox *cmbDocumento;
    QComboBox *txtNombreCliente;
    QComboBox *txtRFC;
    QComboBox *txtSerie;
    QSpinBox *TDBFolio;
    QCheckBox *CHKFECHA;
    QDateEdit *dtpfecha;
    QDateEdit *dtpfechafin;
    QPushButton *cmdbuscar;
    QPushButton *cmdSalir;
    QPushButton *cmdVisualizarPDF;
    QPushButton *cmdDuplicadoXML;
    QPushButton *cmdEnviarDocto;
    QPushButton *cmdStatusXML;
    QPushButton *cmdCancelarXML;
    QLabel *lblTitulo;
    QLabel *lblTotalDocumentos;
    QTableWidget *GridDocumentos;
    shell::ui::AutocompletaCliente *m_autocompleta = nullptr;
};

} // namespace documents::ui
