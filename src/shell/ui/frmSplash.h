#pragma once

#include "companykey/LlaveEmpresa.h"
#include "shell/Contexto.h"
#include "shell/Sesion.h"

#include <QDialog>
#include <QFutureWatcher>
#include <QList>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace shell::ui {

class EtiquetaEnlace;

// The start-up form: the operator signs in with a login and a password (both typed in capitals)
// against USUARIOS. Accepted with UsuarioActual set; rejected when the operator leaves.
//
// The password is checked at Enter on a worker thread, since its hash takes tens of milliseconds:
// meanwhile the form keeps painting, shows the busy cursor and takes no other Enter, Esc or typing.
// Once the answer is acted on, comprobacionTerminada() is emitted.
//
// A login that has had too many wrong passwords in a row is told how long to wait, and its
// password is not checked until then. The operator's name is shown once the password is right. A right
// password that must not open the main window (empty, or the built-in one) shows the boxes of a new password
// instead: Enter then stores it, wraps the company key again for it and only then signs in.
//
// Modo::Administrador is the sign-in of an administrator in a running session whose workstation
// holds a company key renewed away (RecuperaLlave): only an administrator gets through, the key
// opened with his password becomes this workstation's as at the start, and the session's operator
// stays the one signed in. It closes only once the key is open, or when left.
class frmSplash : public QDialog {
    Q_OBJECT
public:
    enum class Modo { Inicio, Administrador };
    explicit frmSplash(Contexto &ctx, QWidget *parent = nullptr, Modo modo = Modo::Inicio);
    ~frmSplash() override;

    // The login look-up, made at Enter: true only when the look-up failed (the caller stops). An
    // unknown or inactive login is not refused here: its password is checked against a hash that
    // nothing matches and refused in the words of a wrong one, so no answer tells logins apart.
    bool ValidaUsuario();
    // The sign-in (lblAceptar, cmdAccept, Enter): looks the login up and starts the password's check.
    void cmdAccept_Click();
    // True while an Enter's password check is under way.
    bool comprobando() const { return m_enCurso; }
    void lblCancelar_Click();
    // True while the form asks for a new password before signing in.
    bool cambiandoPassword() const { return m_cambiando; }

    QLabel *lblProductName;
    QLabel *lblLabels[4];
    QLineEdit *txtUserName;
    QLineEdit *txtPassword;
    EtiquetaEnlace *lblAceptar;
    EtiquetaEnlace *lblCancelar;
    QPushButton *cmdAccept;
    QPushButton *cmdCancel;
    QLabel *lblCambio;
    QLineEdit *txtPasswordNuevo;
    QLineEdit *txtPasswordConfirma;
    // Run once the sign-in is accepted, before it closes: what it shows (the main window) maps
    // first, and the operator never sees the desktop between the two.
    std::function<void()> alEntrar;

signals:
    void comprobacionTerminada();

protected:
    void reject() override;

private:
    // The worker's answer for the password typed at Enter.
    void alComprobar(bool valido);
    void terminaEspera();
    void pideCambio();
    companykey::ConfirmaLlaveNueva confirmaLlaveNueva();
    void cambiaPassword();
    // Opens the company key (given, or left to the turn taken at Enter) and signs in.
    void entra(std::optional<platform::Result<companykey::LlaveAbierta>> llave);

    Contexto &m_ctx;
    Modo m_modo;
    std::optional<SolicitudAcceso> m_solicitud; // the last look-up: the wait and the operator found
    QFutureWatcher<bool> m_comprobacion;
    bool m_enCurso = false; // from Enter until its answer has been acted on
    bool m_cambiando = false;
    QList<QWidget *> m_cambio; // the new password's label and boxes
    // The password typed at Enter, in a buffer of its own (the worker reads it) that is filled with
    // zeros once used.
    std::shared_ptr<QString> m_tecleado;
    // The company key's turn, taken while the worker hashes (see companykey::TomaTurnoLlaveEmpresa).
    std::optional<platform::Result<companykey::TurnoLlaveEmpresa>> m_turno;
};

} // namespace shell::ui
