#pragma once

#include "platform/ui/ProgressWindow.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace shell {
struct Contexto;
}

namespace masterdata::ui {

// "Importar Catálogos CFDI 4.0": the operator picks a catalog workbook and imports one catalog
// of the list, or all 34 ("Importar Todos", with a progress bar and a closing summary). Each
// import shows its own boxes on the way; a name typed into the list that is not one of the 34,
// spelt exactly, is refused before anything reads the workbook or the database.
class frmImportaCatalogos40 : public QWidget {
    Q_OBJECT
public:
    explicit frmImportaCatalogos40(shell::Contexto &ctx, QWidget *parent = nullptr);

    QPushButton *cmdDescargarPlantilla;
    QGroupBox *Frame1;
    QLabel *Label1;
    QLineEdit *txtArchivoExcel;
    QPushButton *cmdCargar;
    QLabel *Label2;
    QComboBox *cmbCatalogos40;
    QPushButton *cmdImportar;
    QCheckBox *chkTodos;
    QLabel *Label3;
    QPushButton *cmdSalir;
    QProgressBar *PBStatus;

    // The template's address: the download site setting ("SitioDescargas", https) and the
    // template's path; empty when no usable site is set.
    QString direccionPlantilla() const;

    // "Descargar Plantilla" enabled with a tool tip naming the address it opens, or disabled with
    // one saying no download site is set. Runs whenever the form is shown or brought forward, so a
    // site set meanwhile counts.
    void muestraPlantilla();

    // What opens the template's address and what asks for the workbook file (a file dialog
    // started in the given folder; "" when cancelled). Tests put their own in place.
    std::function<int(const QString &direccion)> abreDireccion;
    std::function<QString(const QString &carpeta)> eligeArchivo;
    // The progress of an import (rows read; catalogs done in "Importar Todos"), whose "Detener"
    // leaves the catalog being read as it was.
    platform::ui::ProgressFactory avance = platform::ui::progressWindows();

protected:
    bool event(QEvent *e) override;

private:
    void cmdDescargarPlantilla_Click();
    void cmdCargar_Click();
    void cmdImportar_Click();
    void cmdSalir_Click();

    shell::Contexto &m_ctx;
    QString m_ultimoArchivo;
};

} // namespace masterdata::ui
