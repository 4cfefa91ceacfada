#pragma once

#include "platform/Result.h"
#include "platform/ui/ProgressWindow.h"
#include "reports/Reportes.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace shell {
struct Contexto;
}
namespace platform::ui {
class ReportViewer;
}

namespace reports::ui {

// "Reportes": the month's lease receipts or payment receipts, or a detailed selection by series,
// customer and dates, each shown in a viewer of its own from which it prints or exports.
class FRMREPORTES : public QWidget {
    Q_OBJECT
public:
    // `muestra` puts a viewer in the main window's work area (a window of its own when empty).
    FRMREPORTES(shell::Contexto &ctx, std::function<void(QWidget *)> muestra = {}, QWidget *parent = nullptr);

    void LlenaCombosReportes();
    void CmdSHP_Click();
    void CmdExportarPDF_Click();

    // The viewer of the last report shown; null when none was.
    platform::ui::ReportViewer *ultimoVisor() const { return m_ultimo; }

    // The progress of a report's layout, one step per document; "Detener" shows nothing.
    platform::ui::ProgressFactory avance = platform::ui::progressWindows();

private:
    void muestraReporte(Seleccion s, const Parametros &p);

    shell::Contexto &m_ctx;
    std::function<void(QWidget *)> m_muestra;
    platform::ui::ReportViewer *m_ultimo = nullptr;

    QTabWidget *SSTab1;
    QComboBox *CmbPeriodo;
    QDateEdit *dtpAnio;
    QRadioButton *optFacturas;
    QRadioButton *optRecPag;
    QPushButton *CmdSHP;
    QPushButton *cmdSalir;
    QComboBox *txtRFC;
    QComboBox *txtNombreCliente;
    QComboBox *txtSerie;
    QCheckBox *CHKFECHA;
    QDateEdit *dtpfecha;
    QDateEdit *dtpfechafin;
    QPushButton *CmdExportarPDF;
    QPushButton *CmdSalirReporte;
    QRadioButton *Option2;
};

} // namespace reports::ui
