#pragma once

#include "masterdata/Cliente.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;

namespace shell {
struct Contexto;
}

namespace masterdata::ui {

class frmClientes;

// The customer catalogue window, and the receiver picker of the capture forms.
//
// Catalogue mode (Accion 0, the main window's "Clientes"): search by name or RFC, and add,
// modify or delete through the customer editor.
// Selection mode (Accion 5, "Buscar Cliente" of a capture form, one new window per press, the
// capture form passed as `captura`): the three buttons are hidden, and a double click copies the
// current customer into the capture form's customer fields (found by their names) and closes the
// list. When the capture form has been closed meanwhile, nothing is copied.
class frmGridClientes : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSeleccion = 5;

    frmGridClientes(shell::Contexto &ctx, int accion = 0, QWidget *captura = nullptr,
                    QWidget *parent = nullptr);

    // "Buscar Cliente" of a capture form: a new list in selection mode for that form, shown beside
    // it and focused; it deletes itself when it closes.
    static frmGridClientes *BuscaCliente(shell::Contexto &ctx, QWidget *captura);

    const int Accion;

    // Reads every customer again, refills the grid and sets "Contribuyente" as the search field.
    // Runs on every activation of the window and after the editor stored a change.
    void ActualizaGridClientes();

    // The customer of the grid's current row; nothing when the grid is empty.
    std::optional<Cliente> clienteActual() const;
    // The editor opened by the last button press while it is open.
    frmClientes *editor() const { return m_editor; }

    QLabel *Label1;
    QComboBox *cmbBuscar;
    QLineEdit *Text1;
    QTableView *DataGrid1;
    QPushButton *cmdAgregar;
    QPushButton *cmdModificar;
    QPushButton *cmdEliminar;
    QPushButton *Command1;

signals:
    // A double click in selection mode copied this customer into the capture form; the form takes
    // from it what the copy by field names cannot set (the e-mail, the receiver regime).
    void clienteElegido(const masterdata::Cliente &cliente);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void InicializarGridClientes();
    void AjustarColumnasClientes();
    void muestra(const QList<Cliente> &clientes);
    void Text1_Change();
    void cmdAgregar_Click();
    void cmdModificar_Click();
    void cmdEliminar_Click();
    void abreEditor(int accion);
    void DataGrid1_DblClick();
    void Command1_Click();

    shell::Contexto &m_ctx;
    QPointer<QWidget> m_captura;
    QPointer<frmClientes> m_editor;
    QString m_marca; // the restore mark the shown rows were read under
    QStandardItemModel *m_modelo;
    QList<Cliente> m_filas;
};

// Writes a customer into the customer fields of a capture form, in the order the capture form
// needs (the postal code before the address fields), each as if typed: a combo box's edit text or
// a line edit's text. A field the form lacks is skipped.
void escribeClienteEnCaptura(QWidget *captura, const Cliente &c);

} // namespace masterdata::ui
