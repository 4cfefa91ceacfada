#pragma once

#include "capture/EditorPartida.h"
#include "capture/PartidasCaptura.h"
#include "masterdata/Articulo.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QToolButton;

namespace shell {
struct Contexto;
}

namespace masterdata::ui {
class frmCatalogoClaves33;
}

namespace capture::ui {

class CajaImporte;
class PanelImpuestos;

// "Partida del documento": one line of the capture with its article look-up, amounts, taxes and
// customs entries. Modeless; its host (the item grid) opens it for a new line (abreNueva) or for a
// line of the capture (abreCambio) and keeps the mode it was opened with until it closes or is
// opened again. "Agregar a Factura" checks the line, recomputes it and hands it to the capture's
// lines in one transaction, then emits partidaAceptada; a new line leaves the editor cleared for
// the next one, a changed line closes it. "Atrás" closes it and stages nothing.
class frmDetFactura : public QWidget {
    Q_OBJECT
public:
    // `parametros` gives the document's currency and branch rate at the moment of acceptance.
    frmDetFactura(shell::Contexto &ctx, PartidasCaptura &partidas,
                  std::function<ParametrosTotales()> parametros, QWidget *parent = nullptr);
    ~frmDetFactura() override;

    // The opening for a new line: empty list, unit "PZA", VAT 16 %, ObjetoImp "02", first tab.
    void abreNueva();
    // The opening for a line read from the capture (PartidasCaptura::leePartida).
    void abreCambio(const EdicionPartida &e);
    // True while a line is being typed (article, description or a tax or customs row).
    bool enCaptura() const;

    const EditorPartida &estado() const { return m_editor; }
    // The values the line holds now, as acceptance reads them.
    CapturaPartida leePartida() const;
    // The article list (after a search or a header click).
    const QList<masterdata::Articulo> &articulos() const { return m_articulos; }
    masterdata::ui::frmCatalogoClaves33 *buscadorClaves() const;

    QComboBox *cmbBuscar;
    QComboBox *cmbBuscarFiltros;
    QLineEdit *TxtBusqueda;
    QPushButton *CmdNuevo;
    QTableWidget *DataGridPartidas;
    QTabWidget *SSTab1;
    // "Articulos"
    QLineEdit *txtArticulo;
    QLineEdit *txtDescripcion;
    QComboBox *cmbUnidad;
    CajaImporte *tdbCantidad;
    CajaImporte *tdbPrecio;
    CajaImporte *tdbImpuesto;
    CajaImporte *tdbPorcentajeIva;
    QLineEdit *txtDescuento;
    CajaImporte *tdbDescuentoArt;
    CajaImporte *tdbPorcentajeDscto;
    CajaImporte *tdbImporte;
    QCheckBox *ChkGrabado;
    QLineEdit *txtClaveProdServ;
    QPushButton *cmdBuscarClaveProdServ;
    QLineEdit *txtClaveUnidad;
    QPushButton *cmdBuscarClaveUnidad;
    QComboBox *txtObjetoImp;
    QLineEdit *txtCuentaPredial;
    // "Impuestos Articulos": the tax entry and the line's tax grid.
    PanelImpuestos *impuestosPartida;
    // "Información Aduana"
    QComboBox *txtAduana;
    QComboBox *txtPatente;
    QLineEdit *txtNumPedimento;
    QDateEdit *DTPFecha;
    QPushButton *cmdAgregarAduana;
    QPushButton *cmdModificarAduana;
    QPushButton *cmdEliminarAduana;
    QTableWidget *MSFGAduana;

    QPushButton *cmdAceptar;
    QPushButton *cmdCancelar;

signals:
    // A line was added or changed: the host rebuilds its grids and totals.
    void partidaAceptada();

private:
    void construye();
    QWidget *construyeArticulos();
    QWidget *construyeAduana();
    void conecta();
    void Form_Load();
    bool reporta(const platform::Error &e);
    void avisa(const AvisoPartida &a);

    void TxtBusqueda_Change();
    void DataGridPartidas_HeaderClick(int columna);
    void DataGridPartidas_DblClick();
    void muestraArticulos();
    void LimpiaPartida();
    void txtArticulo_Validate();
    void CalcularValores();
    void escribeLinea(const CapturaPartida &p);
    void CmdNuevo_Click();
    void abreClaves(const QString &catalogo);
    void cmdAceptar_Click();
    void limpiaTrasAceptar();

    // Customs entries.
    void muestraAduanas();
    void txtAduana_Click();
    void cmdAgregarAduana_Click();
    void cmdModificarAduana_Click();
    void cmdEliminarAduana_Click();
    void LimpiaCamposAduana();

    shell::Contexto &m_ctx;
    PartidasCaptura &m_partidas;
    std::function<ParametrosTotales()> m_parametros;
    EditorPartida m_editor;
    QList<masterdata::Articulo> m_articulos;
    QPointer<masterdata::ui::frmCatalogoClaves33> m_claves;
};

} // namespace capture::ui
