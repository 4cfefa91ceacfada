/*
 * Declares a form that edits single values in boxes and a list of entities through a grid. Agregar
 * and Eliminar change the list in memory only; Aceptar is what stages it.
 */
#pragma once

#include "complements/OtrosComplementos.h"
#include "complements/ui/FormaComplemento.h"

class QComboBox;
class QLineEdit;

namespace complements::ui {

// The electoral complement: the process, the committee and the entities the expense applies to.
class frmComplementoINE : public FormaComplemento {
    Q_OBJECT
public:
    explicit frmComplementoINE(shell::Contexto &ctx, QWidget *parent = nullptr);
    DatosINE datos() const;

private:
    void carga() override;
    void cmdAgregar_Click();
    void cmdEliminar_Click();
    void cmdAceptar_Click();
    void cmdCancelar_Click();
    void muestra();

    QComboBox *cmbTipoProceso = nullptr;
    QComboBox *cmbTipoComite = nullptr;
    QLineEdit *txtIdContabilidad = nullptr;
    QComboBox *cmbClaveEntidad = nullptr;
    QComboBox *cmbAmbito = nullptr;
    QLineEdit *txtIdContabilidadEntidad = nullptr;
    GridLista *grdEntidades = nullptr;
    // The entities behind grdEntidades, in row order; call muestra after changing them, or the
    // grid and the index taken from it fall out of step.
    QList<EntidadINE> m_entidades;
};

} // namespace complements::ui
