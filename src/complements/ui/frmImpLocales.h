#pragma once

#include "complements/ImpLocales.h"
#include "complements/ui/FormaComplemento.h"

class QLineEdit;

namespace complements::ui {

// The local taxes of the capture: transferred and withheld taxes with description, rate and
// amount; Guardar stages them and has the capture recompute its totals.
class frmImpLocales : public FormaComplemento {
    Q_OBJECT
public:
    explicit frmImpLocales(shell::Contexto &ctx, QWidget *parent = nullptr);
    const QList<ImpLocal> &lista() const { return m_lista; }

private:
    struct Marco {
        QLineEdit *descripcion = nullptr;
        QLineEdit *tasa = nullptr;
        QLineEdit *importe = nullptr;
    };
    void carga() override;
    void tasaEditada(const Marco &m);
    void agrega(bool traslado);
    void cmdModificarPartida_Click();
    void cmdEliminaParitda_Click();
    void cmdAlmacenar_Click();
    void muestraLista();

    QLineEdit *txtVersion = nullptr;
    Marco m_traslados;
    Marco m_retenciones;
    GridLista *MSFGImpLocales = nullptr;
    QLineEdit *TDBNTotalTraslados = nullptr;
    QLineEdit *TDBNTotalRetencion = nullptr;
    QList<ImpLocal> m_lista;
    int m_partidaModifica = -1;
};

} // namespace complements::ui
