#pragma once

#include "pac/ui/GridPac.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace pac::ui {

// "Consulta de Acceso de Pacs": the addresses of a PAC's services. Accion 1 adds a row (ID,
// PARTIDA and PRINCIPAL allocated on saving), Accion 2 changes the addresses of the row the grid
// gave. The provider is one the program has a client for; the stamping and cancellation
// addresses are required. Its service and status addresses and its authority's certificates
// (read from a PEM file) complete what the stamping, cancellation and status roads need. The
// values this workstation's settings file keeps in their place are shown: they override.
class frmPacs : public QWidget {
    Q_OBJECT
public:
    static constexpr int kAgregar = 1;
    static constexpr int kModificar = 2;

    frmPacs(shell::Contexto &ctx, int accion, QWidget *parent = nullptr);
    void EscribePac(const EndpointPac &p);

    const int Accion;
    QSpinBox *TDBNID;
    QSpinBox *TDBNPartida;
    QSpinBox *TDBNPrincipal;
    QComboBox *cmbPac;
    QLineEdit *txtURLSoap;
    QLineEdit *txtUrlPost;
    QLineEdit *txtUrlSoapCancelacion;
    QLineEdit *txtUrlPostCancelacion;
    QLineEdit *txtUrlSoapRet;
    QLineEdit *txtUrlPostRet;
    QLineEdit *txtUrlSoapRetCancelacion;
    QLineEdit *txtUrlPostRetCancelacion;
    QLineEdit *txtUrlServicio;
    QLineEdit *txtUrlConsultaSAT;
    QLineEdit *txtCertificadoCA; // the PEM file to store; empty keeps the stored certificates
    QPushButton *cmdCertificadoCA;
    QPushButton *cmdQuitarCertificadoCA;
    QLabel *lblCertificadoCA;
    QLabel *lblAjustes; // the settings file's overriding values, hidden when it keeps none
    QPushButton *cmdAceptar;
    QPushButton *cmdCancelar;

private:
    void cmdAceptar_Click();
    EndpointPac leePac() const;
    void muestraCertificado();

    shell::Contexto &m_ctx;
    QByteArray m_certificadoGuardado;
    bool m_quitaCertificado = false;
};

// "Consulta Pacs": the rows of PACS, searched by PAC or user, in the order the stamping tries
// them when the providers' directory cannot be reached; "&Agregar" and "&Modificar" open the
// endpoint form, "&Manifiesto DFacture" the provider's agreement window on a DFACTURE row.
// Passwords are never shown.
class frmGridPacs : public GridPac {
    Q_OBJECT
public:
    explicit frmGridPacs(shell::Contexto &ctx, QWidget *parent = nullptr);

    void actualiza() override;
    void ActualizaGridPacs() { actualiza(); }

    QPushButton *cmdAgregar;
    QPushButton *cmdModificar;
    // Dfacture's service agreement for the issuer, usable on a DFACTURE row.
    QPushButton *cmdManifiesto;

private:
    void cmdAgregar_Click();
    void cmdModificar_Click();
    void cmdManifiesto_Click();
    bool filaDfacture() const;

    QList<EndpointPac> m_filas;
};

} // namespace pac::ui
