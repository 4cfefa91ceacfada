/*
 * Declares a form whose boxes hold the data while it is open: carga fills them, datos reads them
 * back as one DatosIEDU, and the two button handlers either stage that result or discard it.
 */
#pragma once

#include "complements/OtrosComplementos.h"
#include "complements/ui/FormaComplemento.h"

class QComboBox;
class QLineEdit;

namespace complements::ui {

// The education complement: the pupil, the level and the school's authorisation.
class frmComplementoIEDU : public FormaComplemento {
    Q_OBJECT
public:
    explicit frmComplementoIEDU(shell::Contexto &ctx, QWidget *parent = nullptr);
    DatosIEDU datos() const;

private:
    void carga() override;
    void cmdAceptar_Click();
    void cmdCancelar_Click();

    QLineEdit *txtVersion = nullptr;
    QLineEdit *txtNombreAlumno = nullptr;
    QLineEdit *txtCURP = nullptr;
    QComboBox *cmbNivelEducativo = nullptr;
    QLineEdit *txtAutRVOE = nullptr;
    QLineEdit *txtRFCPago = nullptr;
};

} // namespace complements::ui
