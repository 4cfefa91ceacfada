#pragma once

#include "setup/Operador.h"
#include "shell/Contexto.h"

#include <QWidget>

#include <array>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace setup::ui {

// The editor of one operator: login, password, name, activation and the permission flags. Set
// `Accion` (1 add, 2 modify, 3 delete) and `USUARIO` (the login, modes 2 and 3), then show it;
// configura() does both and sets the form up again when it is already open.
class FrmUsuarios : public QWidget {
    Q_OBJECT
public:
    explicit FrmUsuarios(shell::Contexto &ctx, QWidget *parent = nullptr);

    int Accion = 1;
    QString USUARIO;

    void configura(int accion, const QString &usuario);
    void Form_Load();
    void cmdAceptar_Click();
    void cmdSalir_Click();
    // A new company key, on request of an administrator (see companykey::RenuevaLlaveEmpresa).
    void cmdRenovarLlave_Click();
    // Lifts the wait that wrong passwords put on the login shown (administrators only).
    void cmdQuitarEspera_Click();

    QLineEdit *TxtLogin;
    QLineEdit *TxtContra;
    QLineEdit *TxtNombre;
    QCheckBox *chkPactivado;
    QCheckBox *chkPTodos;
    // One box per flag of permisosUsuario(); null for the flag without a box.
    std::array<QCheckBox *, kNumPermisosUsuario> permisos{};
    QPushButton *cmdAceptar;
    QPushButton *cmdSalir;
    QLineEdit *TxtContraAdministrador;
    QPushButton *cmdRenovarLlave;
    QPushButton *cmdQuitarEspera;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void cierra();
    void limpiarcampo();
    void MostrarDatos();
    void recargaPermisos();
    Operador leeCampos() const;

    shell::Contexto &m_ctx;
    bool m_cargado = false;
};

} // namespace setup::ui
