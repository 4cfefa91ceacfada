#pragma once

#include "cancellation/ConsultaSAT.h"
#include "cfdi/Sello.h"
#include "pac/Configuracion.h"
#include "pac/EntornoPac.h"
#include "platform/text/Decimal.h"

#include <QWidget>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace shell {
struct Contexto;
}

namespace cancellation::ui {

// The stamped document the opener hands to the dialog.
struct DocumentoCancelar {
    QString sucursal; // as the branch table keeps it (text)
    QString serie;
    int folio = 0;
    platform::Decimal total;
    QString uuid;
    QString tabla; // the document's header table ("HONORARIOS", "PAGOS", ...)
    QString rfcReceptor;
};

// Where the operator states why a stamped document is cancelled (motive 01 to 04, the
// substituting UUID for 01), records the request and sends it through the issuer's PAC.
class frmCancelacionMotivoV20 : public QWidget {
    Q_OBJECT
public:
    frmCancelacionMotivoV20(shell::Contexto &ctx, const pac::ConfiguracionPac &config,
                            const ConfiguracionConsultaSAT &consulta, const cfdi::OpcionesSello &opciones,
                            QWidget *parent = nullptr);

    // Shows the document and the request stored for it, if any.
    void carga(const DocumentoCancelar &d);

signals:
    // A cancellation was sent (whatever its result): the opener refreshes its list.
    void enviada();

private:
    void motivoElegido();
    void ajustaAltura();
    void busca();
    // The receiver's own stamped documents, offered first as the substitute.
    void ofreceSustitutos();
    bool validaCancelacion();
    bool validaSustituto();
    void envia();
    pac::EntornoPac entorno();

    shell::Contexto &m_ctx;
    pac::ConfiguracionPac m_config;
    ConfiguracionConsultaSAT m_consulta;
    cfdi::OpcionesSello m_opciones;
    DocumentoCancelar m_doc;
    int m_partida = 0;
    QString m_marca; // the restore mark the document was loaded under

    QLineEdit *txtSucursal;
    QLineEdit *txtSerie;
    QSpinBox *TDBFolio;
    QLineEdit *TDBTotalFac;
    QLineEdit *txtUUID;
    QComboBox *cmbMotivoCancelacion;
    QLabel *lblDescripcion;
    QLabel *lblAccion;
    QGroupBox *frameBuscador;
    QLineEdit *txtSerieBuscar;
    QSpinBox *TDBNFolioBuscar;
    QPushButton *cmdbuscar;
    QComboBox *cmbSustitutos;
    QLineEdit *txtUUIDSustituye;
    QPushButton *cmdEnviarCancelacion;
    QPushButton *cmdSalir;
};

} // namespace cancellation::ui
