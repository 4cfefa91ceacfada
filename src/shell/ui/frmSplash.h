#pragma once

#include "shell/Contexto.h"

#include <QDialog>
#include <QThreadPool>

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
    // Starts, while the operator types, the thread that hashes the password after Enter, so that
    // starting it is not part of the wait. Without it the thread is started at Enter.
    void preparaHilo();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void reject() override;

private:
    Contexto &m_ctx;
    QString m_passwordGuardado;
    QThreadPool m_hilo; // one thread, kept while the sign-in lives
};

} // namespace shell::ui
