#pragma once

#include "setup/Operador.h"
#include "setup/ui/ListaEdicion.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace setup::ui {

class FrmUsuarios;

// The operator list: login and name, searched by either as the operator types, with the buttons
// that open the operator editor. It queries again whenever it becomes the active window.
// `muestraVentana` shows the editor (in the main window's area); plain show() when empty.
class brwusuarios : public ListaEdicion<FrmUsuarios> {
    Q_OBJECT
public:
    explicit brwusuarios(shell::Contexto &ctx, std::function<void(QWidget *)> muestraVentana = {},
                         QWidget *parent = nullptr);

    void Form_Load() override;
    void Form_Activate() override;
    void Text1_Change();
    void Combo1_Click();
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command4_Click();

    QLineEdit *Text1;
    QComboBox *Combo1;
    QTableWidget *DGRIDCLIENTE;
    QPushButton *Command1;
    QPushButton *Command2;
    QPushButton *Command3;
    QPushButton *Command4;

private:
    void consulta(FiltroUsuarios filtro);
    void abreEditor(int accion);
};

} // namespace setup::ui
