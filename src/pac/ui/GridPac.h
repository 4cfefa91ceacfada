#pragma once

#include "pac/AdministracionPacs.h"
#include "pac/EntornoPac.h"
#include "pac/Timbrado.h"
#include "shell/ui/FormHelpers.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QStandardItemModel;
class QTableView;

namespace shell {
struct Contexto;
}

namespace pac::ui {

// The PAC environment of a form, built from the program's context.
class EntornoForma {
public:
    explicit EntornoForma(shell::Contexto &ctx);
    EntornoPac entorno();
    // Takes a provider row's service address and certificates where the settings file keeps
    // none, as the stamping does, so that a provider set up from the screens is reached.
    void usaServicio(const QString &pac, const ServicioPac &servicio);

private:
    shell::Contexto &m_ctx;
    ConfiguracionPac m_config;
};

// What the grids of the PAC tables share: "Buscar por:", the search column, the search text
// (typed in upper case), the grid, and a fresh read of the table whenever the window becomes
// active (so that it shows the rows after an edit). The searched column's rows beginning with
// the text are listed; an empty text lists every row.
class GridPac : public QWidget {
    Q_OBJECT
public:
    GridPac(shell::Contexto &ctx, const QStringList &encabezados, QWidget *parent = nullptr);

    // Reads the table again with the current search.
    virtual void actualiza() = 0;

    QLabel *Label1;
    QComboBox *cmbBuscar;
    QLineEdit *Text1;
    QTableView *DataGrid1;

protected:
    bool event(QEvent *event) override;
    // Replaces the grid's rows; widths in twips, 0 hides a column.
    void muestra(const QList<QStringList> &filas, const QList<int> &anchos);
    // The current row, -1 when the grid is empty.
    int filaActual() const;
    // Shows an edit form over the grid; the grid reads the table again when the form closes.
    void abreEdicion(QWidget *forma);

    shell::Contexto &m_ctx;
    QStandardItemModel *m_modelo;
};

using shell::ui::cierraForma;

// The text shown in a grid in place of a password that is kept.
inline const QString kPasswordOculto = QStringLiteral("********");

} // namespace pac::ui
