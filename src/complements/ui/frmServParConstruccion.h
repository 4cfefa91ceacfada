/*
 * Declares a form that keeps its whole state in its boxes, with no separate copy of the data. A
 * caller can read that state at any moment through datos().
 */
#pragma once

#include "complements/OtrosComplementos.h"
#include "complements/ui/FormaComplemento.h"

class QComboBox;
class QLineEdit;

namespace complements::ui {

// The partial construction services complement: the permit and the property's address.
class frmServParConstruccion : public FormaComplemento {
    Q_OBJECT
public:
    explicit frmServParConstruccion(shell::Contexto &ctx, QWidget *parent = nullptr);
    // Builds a new value from the boxes on each call, unchecked; the checks belong to
    // cmdAlmacenar_Click.
    DatosSPConstruccion datos() const;

private:
    void carga() override;
    void cmdAlmacenar_Click();

    // Created in the constructor; Qt's parent and child ownership deletes them with the form.
    QLineEdit *txtVersion = nullptr;
    QLineEdit *txtNumPerLicoAut = nullptr;
    QLineEdit *txtImbDireccion = nullptr;
    QLineEdit *TxtImbNumExt = nullptr;
    QLineEdit *TxtImbNumInt = nullptr;
    QLineEdit *txtImbColonia = nullptr;
    QLineEdit *TxtImbLocalidad = nullptr;
    QLineEdit *TxtImbRef = nullptr;
    QLineEdit *TxtImbMunicipio = nullptr;
    QComboBox *TxtImbEstado = nullptr;
    QLineEdit *TxtImbCodigoPostal = nullptr;
};

} // namespace complements::ui
