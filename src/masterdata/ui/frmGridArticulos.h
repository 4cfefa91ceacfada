#pragma once

#include "masterdata/Articulo.h"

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

class frmArticulos;

// The article catalogue window: search by code or description, and add, modify or delete
// through the article editor. One window per application: Muestra opens it, or brings the open
// one forward (the main window's "Articulos" and the line editor's "Agregar Nuevo" alike).
class frmGridArticulos : public QWidget {
    Q_OBJECT
public:
    explicit frmGridArticulos(shell::Contexto &ctx, QWidget *parent = nullptr);

    // Opens the list beside `desde` (see muestraJuntoA), or brings the open one forward.
    static frmGridArticulos *Muestra(shell::Contexto &ctx, QWidget *desde = nullptr);

    // The article of the grid's current row; nothing when the grid is empty.
    std::optional<Articulo> articuloActual() const;
    // The one article editor while it is open.
    frmArticulos *editor() const { return m_editor; }

    QLabel *Label1;
    QComboBox *cmbBuscar;
    QLineEdit *Text1;
    QTableView *DataGrid1;
    QPushButton *cmdAgregar;
    QPushButton *cmdModificar;
    QPushButton *cmdEliminar;
    QPushButton *Command1;

protected:
    bool event(QEvent *event) override;

private:
    void recarga();
    void InicializarGridArticulos();
    void AjustarColumnasArticulos();
    void muestra(const QList<Articulo> &articulos);
    void Text1_Change();
    void cmdAgregar_Click();
    void cmdModificar_Click();
    void cmdEliminar_Click();
    void abreEditor(int accion);
    void Command1_Click();

    shell::Contexto &m_ctx;
    QPointer<frmArticulos> m_editor;
    QString m_marca; // the restore mark the shown rows were read under
    QStandardItemModel *m_modelo;
    QList<Articulo> m_filas;
};

} // namespace masterdata::ui
