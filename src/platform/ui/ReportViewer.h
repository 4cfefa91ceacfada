#pragma once

#include "platform/MessageSink.h"
#include "platform/report/Document.h"

#include <QList>
#include <QWidget>

#include <memory>

class QAction;
class QComboBox;
class QListWidget;
class QPagedPaintDevice;
class QScrollArea;
class QSpinBox;
class QToolBar;

namespace platform::ui {

class PageView;
class ViewerRuler;

// The window that shows a report's formatted pages. Its toolbar holds, in this order, the tools
// of the page view (separators included): Tabla de contenido, |, Imprimir, |, Copiar, |, Buscar,
// |, Una página, Múltiples páginas, |, Alejar, Acercar, Tamaño (zoom list), |, Página anterior,
// Página siguiente, Ir a la página (page box), |, Atrás, Adelante. Whoever owns the report may
// insert tools of its own; a click on any tool is announced with the tool's identifier (the
// action's data), after the viewer has done its own part for its own tools. Key presses are
// announced too; the viewer does not close itself on any key.
class ReportViewer : public QWidget {
    Q_OBJECT
public:
    // Identifiers of the viewer's own tools (the owner's tools use smaller numbers).
    enum Tool {
        kContents = 100,
        kPrint,
        kCopy,
        kFind,
        kSinglePage,
        kMultiplePages,
        kZoomOut,
        kZoomIn,
        kZoomBox,
        kPreviousPage,
        kNextPage,
        kGoToPage,
        kBack,
        kForward,
    };

    explicit ReportViewer(QWidget *parent = nullptr);
    ~ReportViewer() override;

    void setDocument(std::shared_ptr<const report::Document> document);
    std::shared_ptr<const report::Document> document() const { return m_document; }
    int pageCount() const;

    QToolBar *toolBar() const { return m_toolBar; }
    QAction *tool(int id) const;

    // The page shown (0-based); out-of-range pages are ignored.
    int currentPage() const { return m_page; }
    void showPage(int index);

    bool rulerVisible() const;
    void setRulerVisible(bool visible);

    // 1.0 shows a page at its size on a 96-dpi screen.
    double zoom() const { return m_zoom; }
    void setZoom(double factor);
    bool multiplePages() const { return m_multiple; }
    void setMultiplePages(bool multiple);
    bool contentsVisible() const;

    // Shows the next page (from the one after the shown one, then from the first) whose text holds
    // `text`, letter case ignored; false when no page has it.
    bool find(const QString &text);
    void back();
    void forward();

    // Pages printed by the print tool, 1-based; -1 for all.
    void setPrintRange(int from, int to);
    int printFrom() const { return m_fromBox; }
    int printTo() const { return m_toBox; }
    // Prints pages from..to (1-based, -1 all) on the printer, from the paper's edge; false when
    // the printer did not take the job (a file that cannot be written, a printer gone).
    bool print(QPagedPaintDevice &printer, int from = -1, int to = -1) const;
    // Where the print tool's failures go (it must outlive the viewer); until set, a message box
    // over the viewer.
    void setMessageSink(MessageSink *sink) { m_sink = sink; }

    // Closes the window that holds the viewer (its work-area frame, when it has one).
    void closeWindow();

signals:
    void toolTriggered(int id);
    void keyPressed(int key);
    void closed();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildToolBar();
    void onTriggered(QAction *accion);
    void goTo(int index, bool remember);
    void refresh();
    void printWithDialog();
    void findWithDialog();

    std::shared_ptr<const report::Document> m_document;
    QToolBar *m_toolBar = nullptr;
    QListWidget *m_table = nullptr;
    QScrollArea *m_scroll = nullptr;
    PageView *m_view = nullptr;
    ViewerRuler *m_ruler = nullptr;
    QComboBox *m_zoomCombo = nullptr;
    QSpinBox *m_pageBox = nullptr;
    int m_page = 0;
    double m_zoom = 1.0;
    bool m_multiple = false;
    int m_fromBox = -1;
    int m_toBox = -1;
    QList<int> m_history;
    int m_historyPos = -1;
    QString m_lastSearch;
    MessageSink *m_sink = nullptr;
};

} // namespace platform::ui
