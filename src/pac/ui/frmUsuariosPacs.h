#pragma once

#include "pac/ui/GridPac.h"

#include <QWidget>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace pac::ui {

// The issuer's account at a PAC: user, password and contract. With Accion 2 (change) the PAC and
// the user stay as the grid gave them; with Accion 1 (add) they are typed. The password box is
// masked and starts empty: left empty it keeps the password already kept, typed it replaces it
// (kept sealed, never in the table).
class frmUsuariosPacs : public QWidget {
    Q_OBJECT
public:
    static constexpr int kAgregar = 1;
    static constexpr int kModificar = 2;

    frmUsuariosPacs(shell::Contexto &ctx, int accion, QWidget *parent = nullptr);
    void EscribeCuenta(const CuentaPac &c);

    const int Accion;
    QComboBox *cmbPac;
    QLineEdit *txtUserPac;
    QLineEdit *txtPasswordPac;
    QLineEdit *txtContrato;
    QPushButton *CmdGuardar;
    QPushButton *cmdCancelar;

private:
    void CmdGuardar_Click();

    shell::Contexto &m_ctx;
    EntornoForma m_entorno;
};

// "Consulta Usuarios PAC": the accounts, searched by PAC or user; "&Agregar" and "&Modificar"
// open the account form. Passwords are never shown: a kept one reads as asterisks.
class frmGridUsuariosPac : public GridPac {
    Q_OBJECT
public:
    explicit frmGridUsuariosPac(shell::Contexto &ctx, QWidget *parent = nullptr);

    void actualiza() override;
    void ActualizaGridUsuariosPacs() { actualiza(); }

    QPushButton *cmdAgregar;
    QPushButton *cmdModificar;

private:
    void cmdAgregar_Click();
    void cmdModificar_Click();

    EntornoForma m_entorno;
    QList<CuentaPac> m_filas;
};

} // namespace pac::ui
