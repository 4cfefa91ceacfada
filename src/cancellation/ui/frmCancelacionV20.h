#pragma once

#include "cancellation/Buscador.h"
#include "cancellation/ConsultaSAT.h"
#include "pac/Configuracion.h"
#include "pac/EntornoPac.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace shell {
struct Contexto;
}

namespace cancellation::ui {

class frmCancelacionMotivoV20;

// Lists the lease receipts or payment receipts that match a few filters, with their status; a
// double-click on a row asks the tax authority again about a document in process, cancels
// internally one never stamped, or opens the cancellation request of a stamped one.
class frmCancelacionV20 : public QWidget {
    Q_OBJECT
public:
    // `creaMotivo` makes the cancellation request dialog (not shown); the browser shows it as its
    // own window, in front of it.
    frmCancelacionV20(shell::Contexto &ctx, const pac::ConfiguracionPac &config,
                      const ConfiguracionConsultaSAT &consulta,
                      std::function<frmCancelacionMotivoV20 *()> creaMotivo, QWidget *parent = nullptr);

    // The offer to ask again about a document in process; the program calls it once the window
    // is shown.
    void ofreceConsulta();
    void cmdbuscar_Click();

private:
    void tipoElegido();
    bool ValidaFiltros();
    void accion(int fila);
    void consulta(const QString &serie, int folio, const QString &tabla);
    pac::EntornoPac entorno();

    shell::Contexto &m_ctx;
    pac::ConfiguracionPac m_config;
    ConfiguracionConsultaSAT m_consulta;
    std::function<frmCancelacionMotivoV20 *()> m_creaMotivo;
    QString m_marca; // the restore mark the grid's documents were read under
    QString TablaDocumento;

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
    QLabel *lblTitulo;
    QTableWidget *GridDocumentos;
};

} // namespace cancellation::ui
