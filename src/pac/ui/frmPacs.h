#pragma once

#include "pac/ui/GridPac.h"

#include <QWidget>

class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace pac::ui {

// "Consulta de Acceso de Pacs": the addresses of a PAC's services. Accion 1 adds a row (ID,
// PARTIDA and PRINCIPAL allocated on saving), Accion 2 changes the addresses of the row the grid
// gave. The stamping and cancellation addresses are required.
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
    QPushButton *cmdAceptar;
    QPushButton *cmdCancelar;

private:
    void cmdAceptar_Click();
    EndpointPac leePac() const;

    shell::Contexto &m_ctx;
};

// "Consulta Pacs": the rows of PACS, searched by PAC or user; "&Agregar" and "&Modificar" open
// the endpoint form. The four main addresses are hidden and passwords never shown.
class frmGridPacs : public GridPac {
    Q_OBJECT
public:
    explicit frmGridPacs(shell::Contexto &ctx, QWidget *parent = nullptr);

    void actualiza() override;
    void ActualizaGridPacs() { actualiza(); }

    QPushButton *cmdAgregar;
    QPushButton *cmdModificar;

private:
    void cmdAgregar_Click();
    void cmdModificar_Click();

    QList<EndpointPac> m_filas;
};

} // namespace pac::ui
