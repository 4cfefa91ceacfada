#pragma once

#include "masterdata/Articulo.h"
#include "masterdata/ArticuloImpuestos.h"

#include <QPointer>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QToolButton;

namespace shell {
struct Contexto;
}

namespace masterdata::ui {

class frmCatalogoClaves33;

// The editor of one article and, in its frame "Impuestos", of the article's default taxes, staged
// in the grid until the save. Modeless. The article list opens it in the mode ACTION (1 add,
// 2 modify, 3 delete) with ClaveArt (the article's ID in modes 2 and 3), given to the
// constructor, which loads the form and reads the article's stored taxes; the list then writes the
// chosen row into it with EscribeArticulo. "Aceptar" checks (add, modify) and writes the article
// and its taxes as one transaction (the logic checks the operator's right and that the article was
// read from this database), then closes; a save refused after a restore reloads the editor from
// the database; "Salir" closes without writing.
class frmArticulos : public QWidget {
    Q_OBJECT
public:
    frmArticulos(shell::Contexto &ctx, int accion, qint64 claveArt = 0, QWidget *parent = nullptr);

    const int ACTION;
    const qint64 ClaveArt;

    // The chosen row into the controls, as the list hands it over (its SAT keys already turned
    // into catalog codes) with the restore mark it read it under (shell::MarcaLectura): the save
    // refuses it when the database was restored since, and the editor reloads.
    void EscribeArticulo(const Articulo &a, const QString &marca);
    // Called by the list after it has written the fields; changes nothing.
    void DespliegaCampos() {}
    // The unit box's key filter, on the box's current text.
    int SoloLetras(int KeyAscii) const;

    const ImpuestosArticulo &impuestos() const { return m_impuestos; }
    // The key search dialog opened by the last search button, while it is open.
    frmCatalogoClaves33 *buscadorClaves() const;

    QSpinBox *tdbClave;
    QLineEdit *txtArticulo;
    QComboBox *cmbUnidad;
    QLineEdit *txtClaveProdServ;
    QLineEdit *txtClaveUnidad;
    QPlainTextEdit *txtDescripcion;
    QLineEdit *tdbPrecio;
    QGroupBox *fraGravado;
    QCheckBox *ChkGrabado;
    QSpinBox *tdbPorcentajeIva;
    QGroupBox *fraDescuento;
    QSpinBox *tdbPorcentajeDscto;
    QLineEdit *txtDescuento;
    QPushButton *cmdBuscarClaveProdServ;
    QPushButton *cmdBuscarClaveUnidad;
    QGroupBox *fraImpuestos;
    QComboBox *txtTipoImpuesto;
    QPushButton *cmdEliminaImpuesto;
    QPushButton *cmdModificaImpuesto;
    QPushButton *cmdAgregaImpuesto;
    QComboBox *txtTasaOCuota;
    QComboBox *txtTipoFactor;
    QComboBox *txtImpuesto;
    QTableWidget *MSFGImpuestosArticulo;
    QLineEdit *tdbRangoTasaOCuota;
    QWidget *updRangoTasaOCuota; // holds the up and down buttons
    QToolButton *cmdSubeRango;
    QToolButton *cmdBajaRango;
    QLabel *lblRangoTasaOCuota;
    QComboBox *txtObjetoImp;
    QPushButton *cmdAceptar;
    QPushButton *cmdCancelar;

signals:
    // A statement landed (add, change or delete of the article with this key): the list re-reads.
    void articuloGuardado(qint64 id);

private:
    void construye();
    void conecta();
    void Form_Load();
    void CargaCatalogoObjetoImp();
    void cmdAceptar_Click();
    void cmdCancelar_Click();
    void cmdBuscarClaveProdServ_Click();
    void cmdBuscarClaveUnidad_Click();
    void abreClaves(const QString &catalogo);
    bool revisa();
    Articulo leeArticulo() const;
    void avisa(QWidget *control, const QString &titulo, const QString &texto);
    bool reporta(const platform::Error &e);
    void recarga();

    // The tax frame.
    void preparaImpuestos();
    void InicializaGridImpuestos();
    void CargaImpuestosArticulo();
    void muestraImpuestos();
    void txtTipoImpuesto_Change();
    void txtImpuesto_Change();
    void txtTipoFactor_Change();
    void txtTasaOCuota_Change();
    void cambiaTasas(bool porImpuesto);
    void reiniciaRango();
    void habilitaRango(bool si);
    void tdbRangoTasaOCuota_Change();
    void updRangoTasaOCuota_Paso(int sentido);
    platform::Decimal valorRango() const;
    void ponRango(const platform::Decimal &valor);
    void cmdAgregaImpuesto_Click();
    void cmdModificaImpuesto_Click();
    void cmdEliminaImpuesto_Click();
    void LimpiaCapturaImpuesto();

    shell::Contexto &m_ctx;
    QString m_marca; // the restore mark the shown article was read under
    ImpuestosArticulo m_impuestos;
    platform::Decimal m_maximoRango;
    platform::Decimal m_pgravado; // carried through the editor as the list loaded it
    QPointer<frmCatalogoClaves33> m_claves;
};

} // namespace masterdata::ui
