#pragma once

#include "complements/OtrosComplementos.h"
#include "complements/ui/FormaComplemento.h"

#include <QHash>

class QComboBox;
class QGroupBox;
class QLineEdit;

namespace complements::ui {

// The foreign-trade complement: the operation and customs data, the issuer's address, the owner
// and the addressee, the goods and their specific descriptions. The receiver's data comes from
// the document when it is saved.
class frmComercioExterior : public FormaComplemento {
    Q_OBJECT
public:
    explicit frmComercioExterior(shell::Contexto &ctx, QWidget *parent = nullptr);
    DatosCE datos() const;

private:
    void carga() override;
    void llena(const DatosCE &d);
    void cmdAgregaMercancia_Click();
    void cmdEliminaMercancia_Click();
    void cmdAgregaDescripcion_Click();
    void cmdEliminaDescripcion_Click();
    void cmdAceptar_Click();
    void muestra();
    void aplicaTipoCambio();

    // Header fields by their column.
    QHash<QString, QWidget *> m_campos;
    QStringList m_columnas;
    QLineEdit *TDBNcambio = nullptr;
    QLineEdit *TDBNTUSD = nullptr;
    QComboBox *cmbMtraslado = nullptr;
    QGroupBox *framePropietario = nullptr;
    QLineEdit *txtNoIdentificacion = nullptr;
    QLineEdit *txtFraccionArancelaria = nullptr;
    QLineEdit *txtCantidadAduana = nullptr;
    QLineEdit *txtUnidadAduana = nullptr;
    QLineEdit *txtValorUnitarioAduana = nullptr;
    QLineEdit *txtValorDolares = nullptr;
    GridLista *MSFlexMerc = nullptr;
    QLineEdit *txtNoIdentificacionDesc = nullptr;
    QLineEdit *txtMarca = nullptr;
    QLineEdit *txtModelo = nullptr;
    QLineEdit *txtSubModelo = nullptr;
    QLineEdit *txtNumeroSerie = nullptr;
    GridLista *MSFlexDet = nullptr;
    QList<MercanciaCE> m_mercancias;
    QList<DescripcionCE> m_descripciones;
    // The capture's lines in pesos, in the order of the goods they became; their dollars follow
    // the dollar's exchange rate.
    QList<Decimal> m_pesos;
};

} // namespace complements::ui
