#pragma once

#include "masterdata/Cliente.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace shell {
struct Contexto;
}

namespace masterdata::ui {

// The editor of one customer. The customer list opens it, always modal, in the mode `Accion`
// (1 add, 2 modify, 3 delete) given to the constructor, which loads the form; for a modify or a
// delete the list then writes the chosen row into it with EscribeCliente. "&Aceptar" checks
// (add, modify), cleans, saves (the logic checks the operator's right and that the row was read
// from this database) and, when it lands, emits clienteGuardado (the list reloads) and closes; a
// save refused after a restore reloads the editor from the database; "&Salir" closes without
// writing.
class frmClientes : public QDialog {
    Q_OBJECT
public:
    frmClientes(shell::Contexto &ctx, int accion, QWidget *parent = nullptr);

    const int Accion;

    // The chosen row into the controls, as the list hands it over with the restore mark it read
    // it under (shell::MarcaLectura): the save refuses it when the database was restored since.
    void EscribeCliente(const Cliente &c, const QString &marca);
    // True when the RFC is not acceptable: the RFC box is painted light yellow, focused, and the
    // operator told "Configuracíon del RFC no valida"; otherwise the box is painted white.
    bool ConfiguraRFC(const QString &cadena);
    // The payment-form box's key filter, on the box's current text.
    int SoloLetras(int KeyAscii) const;

    QSpinBox *tdbCliente;
    QLineEdit *txtNombreCliente;
    QLineEdit *txtRFC;
    QLineEdit *txtDireccion;
    QLineEdit *txtColonia;
    QLineEdit *txtCiudad;
    QLineEdit *txtDelegacion;
    QLineEdit *txtEstado;
    QLineEdit *txtCodigoPostal;
    QLineEdit *txtPais;
    QLineEdit *txtCorreoElectronico;
    QSpinBox *tdbPlazo;
    QComboBox *txtMetodoPago;
    QLineEdit *txtNumCtaPag;
    QCheckBox *ChkRetIVA;
    QCheckBox *ChkRetISR;
    QComboBox *txtRegimenFiscalReceptor;
    QGroupBox *fraRFCGenerico;
    QRadioButton *optNacional;
    QRadioButton *optExtranjero;
    QPushButton *cmdAceptar;
    QPushButton *Command2;

signals:
    // A statement landed: the customer list re-reads its grid.
    void clienteGuardado();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void construye();
    void Form_Load();
    void LlenaDescripcionFormaPago();
    void muestraFormaPago(const QString &forma);
    void LlenaRegimenFiscalReceptor();
    void cmdAceptar_Click();
    void Command2_Click();
    void optNacional_Click();
    void optExtranjero_Click();
    void txtRFC_Validate();
    void txtNumCtaPag_Validate();
    bool ValidaCampoRequerido(QComboBox *control);
    bool camposRequeridos();
    Cliente leeCliente() const;
    void muestraCliente(const Cliente &c);
    void avisa(const AvisoCampo &aviso);
    void recarga();

    shell::Contexto &m_ctx;
    QString m_marca; // the restore mark the shown customer was read under
};

// Passes every key typed or pasted into a box (a line edit, a several-line box, or an editable
// combo box and its edit) through `filtro`: the forms' one key filter (platform::ui::KeyFilter).
// Text set by the program is never filtered, so stored values show as they are.
void instalaFiltroTeclas(QWidget *caja, std::function<int(int)> filtro);

// Shows a window beside the form that asked for it: in the same work area when that form is a
// sub-window of the main window, as a window of its own otherwise; then brings it forward.
void muestraJuntoA(QWidget *ventana, QWidget *desde);

// A combo box of a form (an editable one never inserts what is typed) and a button that is
// never a default button.
QComboBox *combo(QWidget *padre, const char *nombre, bool editable);
QPushButton *boton(QWidget *padre, const char *nombre, const QString &texto);

// Entries appended without choosing one: the combo keeps its text (Qt would choose the first).
void agregaSinElegir(QComboBox *c, const QStringList &entradas);

// Filters applied one after the other, stopping at the first 0.
std::function<int(int)> encadena(QList<std::function<int(int)>> filtros);

} // namespace masterdata::ui
