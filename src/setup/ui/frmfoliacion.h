#pragma once

#include "setup/Serie.h"
#include "setup/ui/ListaEdicion.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace setup::ui {

class frmFiel;

// The series list: the series found by name or by document kind, with the buttons that open the
// series editor and delete a series. It queries again whenever it becomes the active window.
// `muestraVentana` shows the editor (in the main window's area); plain show() when empty.
class frmfoliacion : public ListaEdicion<frmFiel> {
    Q_OBJECT
public:
    explicit frmfoliacion(shell::Contexto &ctx, std::function<void(QWidget *)> muestraVentana = {},
                          QWidget *parent = nullptr);

    // Where the editor keeps the key and certificate files (the program's folder when empty).
    void setCarpetaCsd(const QString &carpeta) { m_carpetaCsd = carpeta; }
    // Lets a test or the main window prepare each editor this list opens.
    std::function<void(frmFiel *)> preparaEditor;

    void Form_Load() override;
    void Form_Activate() override;
    void cmbBusqueda_Click();
    void cmdBuscar_Click();
    void cmdAgregar_Click();
    void cmdModificar_Click();
    void cmdEliminar_Click();
    void cmdSalir_Click();
    void Command3_Click();
    void Command4_Click();

    QComboBox *cmbBusqueda;
    QLineEdit *txtBusqueda;
    QComboBox *cmbTipoDocumento;
    QPushButton *cmdBuscar;
    QTableWidget *FIELES;
    QPushButton *cmdAgregar;
    QPushButton *cmdModificar;
    QPushButton *cmdEliminar;
    QPushButton *cmdSalir;
    QPushButton *Command3;
    QPushButton *Command4;

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    void encabezados();
    void muestra(const platform::Result<platform::db::Rows> &filas, const QStringList &columnas);
    QString serieActual() const;
    void abreEditor(int accion, const QString &serie);
    bool permitido(shell::Permiso flag);

    QString m_carpetaCsd;
};

} // namespace setup::ui
