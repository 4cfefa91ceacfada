#pragma once

#include "setup/Configuracion.h"
#include "setup/EmisorVarsis.h"
#include "shell/Contexto.h"

#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace shell::ui {
class EtiquetaEnlace;
class MarcoConexion;
} // namespace shell::ui

namespace setup::ui {

// The first-run set-up dialog: the connection (embedded database or PostgreSQL server) and the
// issuer's data. Accepting it checks the fields, signs the issuer up at the PAC (when the
// service's address is configured), makes the database ready and connects, writing the issuer
// row. OKCFDi tells the caller whether a working connection came out of it.
class frmAltaAteb : public QDialog {
    Q_OBJECT
public:
    explicit frmAltaAteb(shell::Contexto &ctx, QWidget *parent = nullptr);
    ~frmAltaAteb() override;

    // The fields from what the workstation saved (every field, empty ones included).
    void llena(const DatosGuardados &datos);

    bool OKCFDi = false;
    // After a successful accept: the connection and what the issuer row holds.
    platform::db::ConnSettings conexion() const;
    ConexionEmisor &resultado() { return m_resultado; }
    // The issuer as the workstation keeps it in its settings (the row's values).
    DatosEmisor emisorGuardado() const { return m_resultado.emisor; }

    // The handlers, public so that tests can drive them as the operator would.
    void lblAceptar_Click();
    void lblCancelar_Click();
    void cmdCancel_Click();
    void CmdRFC_Click();
    // True when the RFC is malformed; it was then painted, reported and focused.
    bool RevisaRFC();

    shell::ui::MarcoConexion *Frame1;
    QGroupBox *Frame2;
    QLineEdit *txtRFC;
    QLineEdit *txtanombrede;
    QLineEdit *txtDireccion;
    QLineEdit *txtNumExterior;
    QLineEdit *txtNumInterior;
    QLineEdit *txtColonia;
    QLineEdit *txtCiudad;
    QLineEdit *txtDelegacion;
    QLineEdit *txtEstado;
    QLineEdit *txtPais;
    QLineEdit *txtCodigoPostal;
    QLineEdit *txtEmail;
    QLabel *lblTipCorreo;
    QToolButton *CmdRFC;
    shell::ui::EtiquetaEnlace *lblAceptar;
    shell::ui::EtiquetaEnlace *lblCancelar;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void reject() override;
    void showEvent(QShowEvent *event) override;

private:
    // The label of a box, as the operator reads it, without its colon.
    QString etiquetaDe(QWidget *campo) const;
    bool ValidaMailCliente(QLineEdit *campo);
    bool conexionCompleta();
    void termina(bool ok);

    shell::Contexto &m_ctx;
    ConexionEmisor m_resultado;
    bool m_avisoSinAlta = false;
};

// The e-mail pattern of the set-up: a match anywhere in the text is enough.
bool contieneCorreoValido(const QString &texto);

} // namespace setup::ui
