#pragma once

#include "shell/Contexto.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace shell::ui {

class EtiquetaEnlace;
class MarcoConexion;

// "Configuración del Servidor": the database connection and the issuer's registered name and
// RFC; accepting opens the shared connection (ConectaBDContribuyente). The outcome is OK.
class frmLoginServer : public QDialog {
    Q_OBJECT
public:
    explicit frmLoginServer(Contexto &ctx, QWidget *parent = nullptr);

    bool OK = false;
    void cmdOK_Click();
    void cmdCancel_Click();

    MarcoConexion *marco;
    QLineEdit *txtanombrede;
    QLineEdit *txtRFC;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;
    EtiquetaEnlace *lblAceptar;
    EtiquetaEnlace *lblCancelar;

protected:
    void reject() override;
    void showEvent(QShowEvent *event) override;

private:
    Contexto &m_ctx;
};

} // namespace shell::ui
