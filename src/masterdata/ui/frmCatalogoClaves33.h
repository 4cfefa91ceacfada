#pragma once

#include "masterdata/BuscadorClaves.h"
#include "masterdata/CatalogoConsultas.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableView;
class QTimer;

namespace shell {
struct Contexto;
}

namespace masterdata::ui {

class ModeloClaves;

// "Catálogo de Claves": finds a product-or-service key or a unit key by key or by description,
// narrowing the list at every keystroke, and hands the chosen key to the text box
// txtClaveProdServ or txtClaveUnidad of the form that opened it. Modeless. The opener sets
// CATALOGO ("ClaveProdServ" or "ClaveUnidad", any case) and FORMULARIO, then shows it; the
// catalog is read when the dialog is shown, and again when it is shown for another catalog.
class frmCatalogoClaves33 : public QWidget {
    Q_OBJECT
public:
    explicit frmCatalogoClaves33(shell::Contexto &ctx, QWidget *parent = nullptr);

    QString CATALOGO;
    QPointer<QWidget> FORMULARIO;

    QComboBox *cmbBuscarPor;
    QLineEdit *Text1;
    QTableView *DataGrid1;
    QPushButton *cmdAceptar;
    QPushButton *cmdCerrar;

    // Opens the whole catalog into the grid.
    void CargaCatalogo();
    // The key column 1500 twips wide, the description 4800.
    void AjustaColumnas();
    // Runs the search the last keystroke asked for now, instead of after the pause in typing.
    void busca();
    bool busquedaPendiente() const;

protected:
    void showEvent(QShowEvent *event) override;
    // Closing unloads the dialog: the next showing starts afresh.
    void closeEvent(QCloseEvent *event) override;

private:
    void Form_Load();
    void Text1_Change(const QString &texto);
    void cmdAceptar_Click();
    void cmdCerrar_Click();
    void muestra(const platform::Result<QList<FilaClave>> &filas, CatalogoClaves catalogo);

    shell::Contexto &m_ctx;
    ModeloClaves *m_modelo;
    QString m_catalogoCargado;
    QString m_textoBuscado;
    QTimer *m_espera;
    std::optional<BuscadorClaves> m_buscador;
    CatalogoClaves m_buscadorDe = CatalogoClaves::ClaveProdServ;
};

} // namespace masterdata::ui
