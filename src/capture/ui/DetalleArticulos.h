#pragma once

#include "capture/PartidasCaptura.h"

#include <QPointer>
#include <QWidget>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace shell {
struct Contexto;
}

namespace capture::ui {

class PanelPlegable;

class frmDetFactura;

// The tab "Detalle Articulos" of the capture form: the item grid MSFGFactura with its three
// commands, the tax detail grid MSFGImpuestos and the document totals, which are read-only and
// always recomputed from the lines and the staged rows. It owns the capture's lines
// (partidas()) and the line editor, which it opens beside itself without waiting.
//
// The capture form hosts it, tells it the document's currency (fijaMoneda) and the branch's VAT
// rate (fijaPorcentajeIva), reads partidas() and totales() when it saves, and calls descarta() on
// "Salir" and after each generated document.
class DetalleArticulos : public QWidget {
    Q_OBJECT
public:
    DetalleArticulos(shell::Contexto &ctx, QWidget *parent = nullptr);
    ~DetalleArticulos() override;

    PartidasCaptura &partidas() { return m_partidas; }
    // The totals as last computed.
    const TotalesDocumento &totales() const { return m_totales; }
    // DetalleImpuestosPDF: 1 while "Incluir detalle de impuestos en PDF" is checked.
    int DetalleImpuestosPDF() const;
    // The line editor while it is open.
    frmDetFactura *editor() const;

    // The currency combo's text ("MXN - Peso Mexicano") and its amount mask (FormatoMoneda);
    // the totals follow.
    void fijaMoneda(const QString &textoMoneda, const QString &formatoMoneda);
    void fijaPorcentajeIva(const platform::Decimal &porcentaje);
    const ParametrosTotales &parametros() const { return m_parametros; }

    // Rebuilds the tax detail grid from the staged taxes and recomputes the totals.
    platform::Status recalcula();
    // Discards the capture's lines and staged rows (closing the editor) and shows empty grids.
    platform::Status descarta();

    QGroupBox *framePartidas;
    QTableWidget *MSFGFactura;
    QPushButton *cmdAgregar;
    QPushButton *cmdModificar;
    QPushButton *cmdEliminar;
    // "Detalle Impuestos por Partida", folded to its title row when the form opens.
    PanelPlegable *frameImpuestos;
    QTableWidget *MSFGImpuestos;
    QCheckBox *chckDetallado;
    QGroupBox *frameTotales;
    QLineEdit *tdbSubtotal;
    QLineEdit *txtDescuento;
    QLineEdit *tdbDescuento;
    QLineEdit *TDBTotalImpuestosTraslados;
    QLineEdit *TDBTotalImpuestosRetenidos;
    QLineEdit *tdbTotal;
    QLineEdit *txtImporteLetra;

signals:
    // After every change of lines, staged taxes or currency.
    void totalesCambiados(const capture::TotalesDocumento &totales);

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    void construye();
    void cmdAgregar_Click();
    void cmdModificar_Click();
    void cmdEliminar_Click();
    frmDetFactura *abreEditor();
    void muestraPartidas();
    bool reporta(const platform::Error &e);

    shell::Contexto &m_ctx;
    PartidasCaptura m_partidas;
    ParametrosTotales m_parametros;
    TotalesDocumento m_totales;
    QPointer<frmDetFactura> m_editor;
};

} // namespace capture::ui
