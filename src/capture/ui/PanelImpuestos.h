#pragma once

#include "capture/EditorPartida.h"
#include "platform/Result.h"

#include <QWidget>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QToolButton;

namespace shell {
struct Contexto;
}

namespace capture::ui {

class CajaImporte;

// The line editor's tab "Impuestos Articulos": the entry of a transferred or withheld tax (kind,
// tax, factor type, rate or a range value with its spinner, base and amount) with the rate lists
// cascading from the catalogs, and the grid of the line's taxes, which live in the editor's state.
class PanelImpuestos : public QWidget {
    Q_OBJECT
public:
    // `articulo` gives the article code a new tax row takes.
    PanelImpuestos(shell::Contexto &ctx, EditorPartida &editor, std::function<QString()> articulo,
                   QWidget *parent);

    // The tax, factor-type and rate lists of the catalogs.
    platform::Status llenaCatalogos();
    // The line's tax rows into the grid.
    void muestra();
    // The amount of the tax being entered, from its rate and the base.
    void CalcularImpuesto();

    QComboBox *txtTipoImpuesto;
    QComboBox *txtImpuesto;
    QComboBox *txtTipoFactor;
    QComboBox *txtTasaOCuota;
    QLineEdit *tdbRangoTasaOCuota;
    QToolButton *cmdSubeRango;
    QToolButton *cmdBajaRango;
    QLabel *lblRangoTasaOCuota;
    CajaImporte *tdbBaseImpuesto;
    CajaImporte *tdbImporteImpuesto;
    QPushButton *cmdAgregaImpuesto;
    QPushButton *cmdModificaImpuesto;
    QPushButton *cmdEliminaImpuesto;
    QTableWidget *MSFGDetImpuestos;

private:
    void construye();
    void conecta();
    void reporta(const platform::Error &e);
    void habilitaRango(bool si);
    void txtTipoImpuesto_Change();
    void cambiaTasas(bool porImpuesto);
    void txtTasaOCuota_Change();
    void ponRango(const platform::Decimal &v);
    platform::Decimal valorRango() const;
    void cmdAgregaImpuesto_Click();
    void cmdModificaImpuesto_Click();
    void cmdEliminaImpuesto_Click();
    void LimpiaCamposImpuesto();

    shell::Contexto &m_ctx;
    EditorPartida &m_editor;
    std::function<QString()> m_articulo;
    platform::Decimal m_maximoRango;
};

} // namespace capture::ui
