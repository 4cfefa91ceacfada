#pragma once

#include "complements/Notarios.h"
#include "complements/ui/FormaComplemento.h"

class QComboBox;
class QLineEdit;

namespace complements::ui {

// The notary's own data, the defaults of every notaries capture (one row).
class frmDatosNotario : public FormaComplemento {
    Q_OBJECT
public:
    explicit frmDatosNotario(shell::Contexto &ctx, QWidget *parent = nullptr);

signals:
    void guardado(const complements::DatosNotario &datos);

private:
    void cmdAceptar_Click();

    QLineEdit *txtCURP = nullptr;
    QLineEdit *txtNumNotaria = nullptr;
    QComboBox *txtEntidadFederativa = nullptr;
    QLineEdit *txtAdscripcion = nullptr;
};

} // namespace complements::ui
