#pragma once

#include "platform/MessageSink.h"
#include "platform/report/Document.h"
#include "printing/Exportacion.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;

namespace printing::ui {

// The export dialog of the report viewers: the operator picks a format (RTF, PDF, HTML, Excel,
// TIFF, text), its options and a file, and accepts; the report's pages are written there.
// One dialog at a time, modeless, a child of the main window; a second "Exportar" hands it the
// other report and brings it forward as it is.
class frmDestinoExportar : public QDialog {
    Q_OBJECT
public:
    static frmDestinoExportar *muestra(std::shared_ptr<const platform::report::Document> reporte,
                                       platform::MessageSink &sink, QWidget *principal);
    static frmDestinoExportar *abierto();

    explicit frmDestinoExportar(platform::MessageSink &sink, QWidget *parent = nullptr);

    // The report whose pages are exported.
    std::shared_ptr<const platform::report::Document> Reporte;

    // The options as the panels hold them.
    OpcionesExportacion opciones() const;

    void cboExportFormat_Click();
    void btnOK_Click();
    void btnCancel_Click();
    void btnBrowse_Click(int indice);
    void btnHTMLFolder_Click();
    void btnAuxFolder_Click();

private:
    QWidget *panelPdf();
    QWidget *panelHtml();
    QWidget *panelExcel();
    QWidget *panelArchivo(int indice, const QString &etiqueta, const QString &ayuda);
    QLineEdit *cajaArchivo(int indice, const QString &ayuda, QWidget *padre);
    void muestraError(const QString &titulo, const platform::Error &e);

    platform::MessageSink &m_sink;
    QComboBox *cboExportFormat = nullptr;
    QStackedWidget *m_paneles = nullptr;
    QLineEdit *txtFilename[6] = {};
    QComboBox *cboAcrobatVersion = nullptr;
    QComboBox *cboPDFJPGQuality = nullptr;
    QListWidget *lstPDFFonts = nullptr;
    QLineEdit *txtHTMLFolder = nullptr;
    QLineEdit *txtAuxFolder = nullptr;
    QLineEdit *txtHTMLTitle = nullptr;
    QLineEdit *txtHTMLCharset = nullptr;
    QComboBox *cboHTMLVersion = nullptr;
    QComboBox *cboTOCFormat = nullptr;
    QCheckBox *chkCreateCSS = nullptr;
    QCheckBox *chkCreateFrameset = nullptr;
    QCheckBox *chkMHTArchive = nullptr;
    QCheckBox *chkSinglePage = nullptr;
    QComboBox *cboXLSVersion = nullptr;
    QLineEdit *txtXLSBorderSpace = nullptr;
    QLineEdit *txtXLSMinColBreadth = nullptr;
    QLineEdit *txtXLSMinRowHeight = nullptr;
    QCheckBox *chkXLSAutoRowHeight = nullptr;
    QCheckBox *chkXLSDoubleBoundaries = nullptr;
    QCheckBox *chkXLSGenPageBreaks = nullptr;
    QCheckBox *chkXLSMultisheet = nullptr;
    QCheckBox *chkXLSShowMarginSpace = nullptr;
    QCheckBox *chkXLSTrimEmptySpace = nullptr;
    QLineEdit *txtTXTTextDelimiter = nullptr;
    QCheckBox *chkTXTSupressEmptyLines = nullptr;
    QCheckBox *chkTXTUnicode = nullptr;
};

} // namespace printing::ui
