#pragma once

#include "setup/Serie.h"
#include "shell/Contexto.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace setup::ui {

class frmFiel;

// The series list: the series found by name or by document kind, with the buttons that open the
// series editor and delete a series. It queries again whenever it becomes the active window.
// `muestraVentana` shows the editor (in the main window's area); plain show() when empty.
class frmfoliacion : public QWidget {
    Q_OBJECT
public:
    explicit frmfoliacion(shell::Contexto &ctx, std::function<void(QWidget *)> muestraVentana = {},
                          QWidget *parent = nullptr);

    // Where the editor keeps the key and certificate files (the program's folder when empty).
    void setCarpetaCsd(const QString &carpeta) { m_carpetaCsd = carpeta; }
    // Lets a test or the main window prepare each editor this list opens.
    std::function<void(frmFiel *)> preparaEditor;

    void Form_Load();
    void Form_Activate();
    void cmbBusqueda_Click();
    void cmdBuscar_Click();
    void cmdAgregar_Click();
    void cmdModificar_Click();
    void cmdEliminar_Click();
    void cmdSalir_Click();
    void Command3_Click();
    void Command4_Click();

    frmFiel *editor() const;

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
    bool event(QEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    void encabezados();
    void muestra(const platform::Result<platform::db::Rows> &filas, const QStringList &columnas);
    QString serieActual() const;
    void abreEditor(int accion, const QString &serie);
    bool permitido(shell::Permiso flag);

    shell::Contexto &m_ctx;
    std::function<void(QWidget *)> m_muestraVentana;
    QPointer<frmFiel> m_editor;
    QString m_carpetaCsd;
    bool m_cargado = false;
    bool m_enlazado = false;
};

} // namespace setup::ui
