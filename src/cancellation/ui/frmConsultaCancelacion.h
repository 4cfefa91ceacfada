#pragma once

#include "cfdi/Sello.h"
#include "pac/Cancelacion.h"
#include "pac/Configuracion.h"
#include "pac/EntornoPac.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableWidget;

namespace shell {
struct Contexto;
}

namespace cancellation::ui {

// "Servicios De Cancelación": the issuer as receiver of other issuers' documents fetches the
// cancellation requests that wait for its answer and accepts or rejects the ticked ones, browses
// the answers it sent, and asks for the documents related to one UUID.
class frmConsultaCancelacion : public QWidget {
    Q_OBJECT
public:
    frmConsultaCancelacion(shell::Contexto &ctx, const pac::ConfiguracionPac &config,
                           pac::ClientesCancelacion clientes, QWidget *parent = nullptr);

    static inline const QString kPendientes = QStringLiteral("Peticiones Pendientes");
    static inline const QString kAceptacionRechazo = QStringLiteral("Aceptación O Rechazo");
    static inline const QString kRelacionados = QStringLiteral("Consulta Relacionados");

private:
    void consultaElegida();
    void consultar();
    void aceptar();
    void llenaPendientes();
    void agregaFilas(QTableWidget *grid, const QList<QStringList> &filas, bool agrega);
    void aviso(const QString &texto);
    // A query or an answer that got no answer from the PAC: the operator reads why.
    void avisaFalla();
    pac::EntornoPac entorno();

    shell::Contexto &m_ctx;
    pac::ConfiguracionPac m_config;
    pac::ClientesCancelacion m_clientes;
    QString m_rfc;

    QComboBox *CmbCon;
    QPushButton *CmdConsultar;
    QComboBox *cmbStatus;
    QLineEdit *TxtUuid;
    QGroupBox *Frame1;
    QRadioButton *Opt1;
    QRadioButton *Opt2;
    QPushButton *cmdAceptar;
    QCheckBox *CHKFECHA;
    QDateEdit *dtpfecha;
    QDateEdit *dtpfechafin;
    QTabWidget *SSTDOCUMENTO;
    QTableWidget *MSFPeticiones;
    QTableWidget *MSFAR;
    QTableWidget *MSFDR;
    QPushButton *cmdCerrar;
};

} // namespace cancellation::ui
