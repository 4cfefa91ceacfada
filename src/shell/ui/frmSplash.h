#pragma once

#include "shell/ComprobacionAnticipada.h"
#include "shell/Contexto.h"

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace shell::ui {

class EtiquetaEnlace;

// The start-up form: the operator signs in with a login and a password (both typed in capitals)
// against USUARIOS. Accepted with UsuarioActual set; rejected when the operator leaves.
class frmSplash : public QDialog {
    Q_OBJECT
public:
    explicit frmSplash(Contexto &ctx, QWidget *parent = nullptr);

    // The login look-up: true when the login is refused (the caller stops). A failed look-up
    // refuses too.
    bool ValidaUsuario();
    // The sign-in (lblAceptar, cmdAccept, Enter).
    void cmdAccept_Click();
    void lblCancelar_Click();

    QLabel *lblProductName;
    QLabel *lblLabels[4];
    QLineEdit *txtUserName;
    QLineEdit *txtPassword;
    EtiquetaEnlace *lblAceptar;
    EtiquetaEnlace *lblCancelar;
    QPushButton *cmdAccept;
    QPushButton *cmdCancel;
    // Run once the sign-in is accepted, before it closes: what it shows (the main window) maps
    // first, and the operator never sees the desktop between the two.
    std::function<void()> alEntrar;
    // Starts the thread that checks the password while the operator types it, so that by Enter
    // the answer is usually known. Without it the password is checked at Enter.
    void preparaHilo();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void reject() override;

private:
    // Asks for the check of what is typed against the stored hash, when there is one.
    void anticipa();

    Contexto &m_ctx;
    QString m_passwordGuardado;
    ComprobacionAnticipada m_comprobacion;
};

} // namespace shell::ui
