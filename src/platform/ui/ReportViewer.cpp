/*
 * Shows a report's pages on screen with a tool bar, a page list, a ruler, zoom, search and
 * printing. The viewer holds the document, the current page (counted from 0), the zoom and the
 * page mode; the page view and the ruler keep a pointer to it and read that state whenever they
 * paint. Moves between pages go through goTo(), which keeps the history and calls refresh() to
 * bring the list, the page box and the scroll position into line. A change of document, zoom or
 * mode also needs fit(), which resizes the view and drops its rendered pages. Printing paints the
 * document anew through a callback given to the print module.
 */
#include "platform/ui/ReportViewer.h"

#include "platform/report/Render.h"
#include "platform/ui/MessageBoxSink.h"
#include "platform/ui/PrintModule.h"

#include <QAction>
#include <QActionEvent>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

#include <cmath>

namespace platform::ui {

namespace {

// Also the margin around the pages and the offset at which the ruler starts its scale.
constexpr int kGap = 12; // pixels between pages

// buildToolBar() selects 100% by its position, index 3, so an entry added before 1.0 must move
// that index too.
const double kZooms[] = {0.25, 0.5, 0.75, 1.0, 1.25, 1.5, 2.0, 3.0, 4.0};

// The pictures of the tools no icon theme or style provides, drawn on a 20-pixel square: a picture
// of the thing, never a letter that only its author can read.
enum class Drawing { None, Printer, Copy, Page, Ruler, ZoomOut, ZoomIn };

// Paints one picture on a transparent square. Most coordinates end in .5 so that the thin strokes
// fall on the middle of a pixel.
QIcon drawIcon(Drawing d)
{
    QPixmap pm(20, 20);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 40, 40), 1.2));
    p.setBrush(Qt::white);
    // A sheet of paper with lines of text 2.5 apart. The page picture, from 2.5 to 17.5 high, gets
    // five: at 5.5, 8, 10.5, 13 and 15.5.
    const auto sheet = [&p](const QRectF &r) {
        p.drawRect(r);
        for (double y = r.top() + 3; y < r.bottom() - 1.5; y += 2.5)
            p.drawLine(QPointF(r.left() + 2, y), QPointF(r.right() - 2, y));
    };
    switch (d) {
    case Drawing::Printer:
        p.drawRect(QRectF(5.5, 2.5, 9, 5));
        p.setBrush(QColor(150, 150, 150));
        p.drawRoundedRect(QRectF(2.5, 7.5, 15, 7), 1.5, 1.5);
        p.setBrush(Qt::white);
        sheet(QRectF(5.5, 11.5, 9, 6));
        break;
    case Drawing::Copy:
        sheet(QRectF(2.5, 2.5, 10, 12));
        sheet(QRectF(7.5, 5.5, 10, 12));
        break;
    case Drawing::Page: sheet(QRectF(4.5, 2.5, 11, 15)); break;
    case Drawing::Ruler:
        p.setBrush(QColor(255, 230, 150));
        p.drawRect(QRectF(1.5, 6.5, 17, 7));
        // Marks at 4, 7, 10, 13 and 16; the odd ones are drawn a little longer.
        for (int x = 4; x < 18; x += 3)
            p.drawLine(QPointF(x, 6.5), QPointF(x, x % 2 ? 10 : 9));
        break;
    case Drawing::ZoomOut:
    case Drawing::ZoomIn:
        p.drawEllipse(QRectF(2.5, 2.5, 11, 11));
        p.setPen(QPen(QColor(40, 40, 40), 2.4));
        p.drawLine(QPointF(12, 12), QPointF(17.5, 17.5));
        p.setPen(QPen(QColor(40, 40, 40), 1.4));
        p.drawLine(QPointF(5.5, 8), QPointF(10.5, 8));
        // Both glasses share the handle and the horizontal stroke; the vertical one turns the
        // minus into a plus.
        if (d == Drawing::ZoomIn)
            p.drawLine(QPointF(8, 5.5), QPointF(8, 10.5));
        break;
    case Drawing::None: break;
    }
    // The painter has to let go of the pixmap before the icon takes it.
    p.end();
    return QIcon(pm);
}

// Tries the desktop's icon theme first, then the drawing, then the style's picture, so `spare`
// counts only where no drawing is given.
QIcon themedIcon(const char *theme, QStyle::StandardPixmap spare, Drawing drawing = Drawing::None)
{
    QIcon i = QIcon::fromTheme(QString::fromLatin1(theme));
    if (!i.isNull())
        return i;
    if (drawing != Drawing::None)
        return drawIcon(drawing);
    return QApplication::style()->standardIcon(spare);
}

} // namespace

// The pages at the viewer's zoom: the shown one, or all of them one under the other.
class PageView : public QWidget {
public:
    explicit PageView(ReportViewer *viewer) : QWidget(viewer), m_viewer(viewer)
    {
        setBackgroundRole(QPalette::Dark);
        setAutoFillBackground(true);
    }

    // The size in pixels of a page at the current zoom, rounded up so that a fraction of a pixel
    // is not cut off. Without a document it is QSize's invalid -1 by -1.
    QSize pageSize() const
    {
        const auto doc = m_viewer->document();
        if (!doc)
            return {};
        const double s = m_viewer->zoom() / kTwipsPerPixel;
        return QSize(int(std::ceil(doc->paper.width() * s)), int(std::ceil(doc->paper.height() * s)));
    }

    // To be called after the document, the zoom or the page mode changes. Three pages 1000 pixels
    // high, one under the other, need 3 * (1000 + 12) + 12 = 3048 pixels. The cached images are
    // dropped because they belong to the old document or zoom.
    void fit()
    {
        const QSize p = pageSize();
        const int n = m_viewer->multiplePages() && m_viewer->document() ? m_viewer->pageCount() : 1;
        resize(p.width() + 2 * kGap, n * (p.height() + kGap) + kGap);
        m_cache.clear();
        update();
    }

    // The top of a page when the pages are stacked: with pages 1000 pixels high, index 2 starts at
    // 12 + 2 * 1012 = 2036.
    int limitOf(int index) const { return kGap + index * (pageSize().height() + kGap); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const auto doc = m_viewer->document();
        if (!doc)
            return;
        const QSize ps = pageSize();
        const int firstPage = m_viewer->multiplePages() ? 0 : m_viewer->currentPage();
        const int lastPage = m_viewer->multiplePages() ? m_viewer->pageCount() - 1 : m_viewer->currentPage();
        // The second test also covers an empty document, where the single-page range would still
        // be 0 to 0.
        for (int i = firstPage; i <= lastPage && i < doc->pages.size(); ++i) {
            const QRect r(kGap, m_viewer->multiplePages() ? limitOf(i) : kGap, ps.width(), ps.height());
            // A shadow 3 pixels down and to the right; the page is painted over the rest of it.
            p.fillRect(r.translated(3, 3), QColor(60, 60, 60));
            // Rendering is the slow part, so a page is rendered the first time it is painted and
            // then reused, when scrolling for instance, until fit() clears the cache.
            if (!m_cache.contains(i))
                m_cache.insert(i, report::renderPage(*doc, i, 96.0 * m_viewer->zoom()));
            p.drawImage(r.topLeft(), m_cache.value(i));
        }
    }

private:
    ReportViewer *m_viewer;
    // Images by page index, good for one document at one zoom.
    QHash<int, QImage> m_cache;
};

// A ruler in inches along the top of the page view.
class ViewerRuler : public QWidget {
public:
    explicit ViewerRuler(ReportViewer *viewer) : QWidget(viewer), m_viewer(viewer) { setFixedHeight(18); }
    // Takes the horizontal scroll bar's value, so that the scale moves sideways with the pages.
    void setScroll(int x)
    {
        m_x = x;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(250, 250, 235));
        p.setPen(Qt::black);
        const double perInch = 96.0 * m_viewer->zoom();
        // Without a document the scale is 8.5 inches wide.
        const double wide =
            m_viewer->document() ? m_viewer->document()->paper.width() / report::kTwipsPerInch : 8.5;
        // One mark for each eighth of an inch, counting from 0: a width of 8.5 inches gives k from
        // 0 to 68.
        for (int k = 0; k <= int(wide * 8); ++k) {
            // At zoom 1 the marks are 12 pixels apart, so with nothing scrolled the first inch (k
            // = 8) stands at 12 + 96 = 108.
            const double x = kGap - m_x + k * perInch / 8;
            // Whole inches get the longest mark, halves a middle one, and quarters and eighths the
            // shortest.
            const int tall = k % 8 == 0 ? 10 : (k % 4 == 0 ? 7 : 4);
            p.drawLine(QPointF(x, height()), QPointF(x, height() - tall));
            if (k % 8 == 0 && k > 0)
                p.drawText(QPointF(x + 2, 10), QString::number(k / 8));
        }
    }

private:
    ReportViewer *m_viewer;
    int m_x = 0;
};

ReportViewer::ReportViewer(QWidget *parent) : QWidget(parent)
{
    // Closing the viewer deletes it, so it has to be created with new, and a pointer to it is no
    // longer good after the close.
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::StrongFocus);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("barraVisor"));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Watched for the tools that an owner adds later; see eventFilter().
    m_toolBar->installEventFilter(this);
    layout->addWidget(m_toolBar);
    m_ruler = new ViewerRuler(this);
    m_ruler->setVisible(false);
    layout->addWidget(m_ruler);
    auto *body = new QHBoxLayout;
    body->setSpacing(0);
    m_table = new QListWidget(this);
    m_table->setObjectName(QStringLiteral("lstPaginas"));
    m_table->setMaximumWidth(140);
    m_table->setVisible(false);
    body->addWidget(m_table);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("vistaPaginas"));
    m_scroll->setAlignment(Qt::AlignHCenter);
    m_view = new PageView(this);
    m_scroll->setWidget(m_view);
    body->addWidget(m_scroll, 1);
    layout->addLayout(body, 1);
    buildToolBar();
    connect(m_toolBar, &QToolBar::actionTriggered, this, &ReportViewer::onTriggered);
    // Row -1, which the list reports when it is cleared, is not a page, and the row of the page
    // already shown needs no move.
    connect(m_table, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0 && row != m_page)
            goTo(row, true);
    });
    connect(m_scroll->horizontalScrollBar(), &QScrollBar::valueChanged, m_ruler, &ViewerRuler::setScroll);
    resize(900, 700);
}

ReportViewer::~ReportViewer() = default;

// Each action carries its id as data: onTriggered() chooses by it and tool() finds the action by
// it. The zoom and page boxes work through their own signals; their actions have an id just so
// that tool() can find them.
void ReportViewer::buildToolBar()
{
    // Each tool reads its caption beside its picture and says more in its tip.
    auto addTool = [this](const QString &text, const QString &tip, const QIcon &ic, int id,
                          bool checkable = false) {
        QAction *a = m_toolBar->addAction(ic, text);
        a->setData(id);
        a->setToolTip(tip);
        a->setCheckable(checkable);
        return a;
    };
    addTool(QStringLiteral("Contenido"), QStringLiteral("Tabla de Contenido"),
            themedIcon("view-list-tree", QStyle::SP_FileDialogListView), kContents, true);
    m_toolBar->addSeparator();
    addTool(QStringLiteral("Imprimir"), QStringLiteral("Imprimir"),
            themedIcon("document-print", QStyle::SP_DialogSaveButton, Drawing::Printer), kPrint);
    m_toolBar->addSeparator();
    addTool(QStringLiteral("Copiar"), QStringLiteral("Copiar"),
            themedIcon("edit-copy", QStyle::SP_FileIcon, Drawing::Copy), kCopy);
    m_toolBar->addSeparator();
    addTool(QStringLiteral("Buscar"), QStringLiteral("Buscar"),
            themedIcon("edit-find", QStyle::SP_FileDialogContentsView), kFind);
    m_toolBar->addSeparator();
    addTool(QStringLiteral("Una Página"), QStringLiteral("Una Página"),
            themedIcon("view-paged", QStyle::SP_FileIcon, Drawing::Page), kSinglePage);
    addTool(QStringLiteral("Varias"), QStringLiteral("Múltiples Páginas"),
            themedIcon("view-grid", QStyle::SP_FileDialogDetailedView), kMultiplePages);
    m_toolBar->addSeparator();
    addTool(QStringLiteral("Alejar"), QStringLiteral("Alejar"),
            themedIcon("zoom-out", QStyle::SP_ArrowDown, Drawing::ZoomOut), kZoomOut);
    addTool(QStringLiteral("Acercar"), QStringLiteral("Acercar"),
            themedIcon("zoom-in", QStyle::SP_ArrowUp, Drawing::ZoomIn), kZoomIn);
    m_zoomCombo = new QComboBox(this);
    m_zoomCombo->setObjectName(QStringLiteral("cmbZoom"));
    m_zoomCombo->setToolTip(QStringLiteral("Tamaño"));
    for (double z : kZooms)
        m_zoomCombo->addItem(QStringLiteral("%1%").arg(int(z * 100)), z);
    // Index 3 of kZooms is 100%.
    m_zoomCombo->setCurrentIndex(3);
    QAction *zoom = m_toolBar->addWidget(m_zoomCombo);
    zoom->setData(int(kZoomBox));
    zoom->setToolTip(QStringLiteral("Tamaño"));
    // activated() comes from the operator's choice and not from setCurrentIndex(), so setZoom()
    // can update the box without being called again.
    connect(m_zoomCombo, &QComboBox::activated, this,
            [this](int i) { setZoom(m_zoomCombo->itemData(i).toDouble()); });
    m_toolBar->addSeparator();
    addTool(QStringLiteral("Anterior"), QStringLiteral("Página Anterior"),
            themedIcon("go-previous", QStyle::SP_ArrowLeft), kPreviousPage);
    addTool(QStringLiteral("Siguiente"), QStringLiteral("Página Siguiente"),
            themedIcon("go-next", QStyle::SP_ArrowRight), kNextPage);
    m_pageBox = new QSpinBox(this);
    m_pageBox->setObjectName(QStringLiteral("txtPagina"));
    m_pageBox->setRange(1, 1);
    m_pageBox->setToolTip(QStringLiteral("Ir a la página"));
    QAction *goButton = m_toolBar->addWidget(m_pageBox);
    goButton->setData(int(kGoToPage));
    goButton->setToolTip(QStringLiteral("Ir a la página"));
    // The box counts from 1 and the pages from 0: typing 3 goes to index 2.
    connect(m_pageBox, &QSpinBox::editingFinished, this, [this] { goTo(m_pageBox->value() - 1, true); });
    m_toolBar->addSeparator();
    addTool(QStringLiteral("Atrás"), QStringLiteral("Atrás"),
            themedIcon("go-previous-view", QStyle::SP_ArrowBack), kBack);
    addTool(QStringLiteral("Adelante"), QStringLiteral("Adelante"),
            themedIcon("go-next-view", QStyle::SP_ArrowForward), kForward);
}

// Gives null when no tool has the id. The isValid() test matters because missing data would read
// as id 0.
QAction *ReportViewer::tool(int id) const
{
    for (QAction *a : m_toolBar->actions())
        if (!a->isSeparator() && a->data().isValid() && a->data().toInt() == id)
            return a;
    return nullptr;
}

// Tools that an owner inserts take the pictures of their kind when they come without one.
bool ReportViewer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_toolBar && event->type() == QEvent::ActionAdded) {
        QAction *a = static_cast<QActionEvent *>(event)->action();
        // The id must be set before the action is inserted, since this runs at the moment of
        // insertion. The viewer's own tools get theirs just after being added, so they pass by
        // here untouched.
        if (a->icon().isNull() && a->data().isValid()) {
            switch (a->data().toInt()) {
            case 5: a->setIcon(themedIcon("document-save-as", QStyle::SP_DialogSaveButton)); break;
            case 8: a->setIcon(drawIcon(Drawing::Ruler)); break;
            case 17: a->setIcon(QApplication::style()->standardIcon(QStyle::SP_MediaSkipBackward)); break;
            case 20: a->setIcon(QApplication::style()->standardIcon(QStyle::SP_MediaSkipForward)); break;
            default: break;
            }
        }
    }
    // The event goes on to the tool bar, which still has to lay out the new action.
    return QWidget::eventFilter(watched, event);
}

// Shares ownership of the document and starts again at its first page with a fresh history. A null
// document leaves the viewer empty.
void ReportViewer::setDocument(std::shared_ptr<const report::Document> document)
{
    m_document = std::move(document);
    m_table->clear();
    for (int i = 0; i < pageCount(); ++i)
        m_table->addItem(QStringLiteral("Página %1").arg(i + 1));
    // With no pages the range stays 1 to 1 instead of turning into 1 to 0.
    m_pageBox->setRange(1, std::max(1, pageCount()));
    // A title the window already has is kept, including one taken from an earlier document.
    if (m_document && windowTitle().isEmpty())
        setWindowTitle(m_document->title);
    // Cleared before goTo(), so that the first page becomes the first entry of the new history.
    m_history.clear();
    m_historyPos = -1;
    m_page = 0;
    goTo(0, true);
    // Drops the images of the previous document. The repaint that goTo() asked for waits for the
    // event loop, so it finds the cache already empty.
    m_view->fit();
}

int ReportViewer::pageCount() const
{
    return m_document ? int(m_document->pages.size()) : 0;
}

void ReportViewer::showPage(int index)
{
    goTo(index, true);
}

// An index outside the document is ignored, which is why the callers can pass m_page - 1 or m_page
// + 1 without checking for the first or last page. `remember` is false for moves within the
// history itself.
void ReportViewer::goTo(int index, bool remember)
{
    if (index < 0 || index >= pageCount())
        return;
    m_page = index;
    if (remember) {
        // A new move drops the entries ahead of the current one: with pages 0, 3, 7 and the
        // position on 3, going to 5 leaves 0, 3, 5.
        while (m_history.size() > m_historyPos + 1)
            m_history.removeLast();
        // Going to the page already last in the list adds no second entry, so that "back" does not
        // stop twice on the same page.
        if (m_history.isEmpty() || m_history.last() != index) {
            m_history.append(index);
            m_historyPos = int(m_history.size()) - 1;
        }
    }
    refresh();
}

// Brings the widgets into line with m_page. The signals are blocked so that setting the row and
// the number is not taken for a choice by the operator.
void ReportViewer::refresh()
{
    {
        const QSignalBlocker b1(m_table);
        m_table->setCurrentRow(m_page);
    }
    {
        const QSignalBlocker b2(m_pageBox);
        m_pageBox->setValue(m_page + 1);
    }
    // Stops one gap above the page, so its upper edge stays visible. In single-page mode the view
    // holds just the current page and repainting it is enough.
    if (m_multiple)
        m_scroll->verticalScrollBar()->setValue(m_view->limitOf(m_page) - kGap);
    m_view->update();
    m_ruler->update();
}

bool ReportViewer::rulerVisible() const
{
    // isHidden() tells whether the ruler itself was hidden; isVisible() would also be false while
    // the viewer is not on screen yet.
    return !m_ruler->isHidden();
}

void ReportViewer::setRulerVisible(bool visible)
{
    m_ruler->setVisible(visible);
}

bool ReportViewer::contentsVisible() const
{
    return !m_table->isHidden();
}

// Keeps the factor between 0.1 and 8, and selects the matching entry of the zoom box when there is
// one.
void ReportViewer::setZoom(double factor)
{
    m_zoom = std::clamp(factor, 0.1, 8.0);
    // Compared with a tolerance, since multiplying and dividing by 1.25 can leave a rounding error
    // in the zoom.
    for (int i = 0; i < m_zoomCombo->count(); ++i)
        if (std::abs(m_zoomCombo->itemData(i).toDouble() - m_zoom) < 1e-9) {
            const QSignalBlocker b(m_zoomCombo);
            m_zoomCombo->setCurrentIndex(i);
        }
    // Resized before refresh(), so that the scroll bar already has its new range when refresh()
    // moves it to the current page.
    m_view->fit();
    refresh();
}

void ReportViewer::setMultiplePages(bool multiple)
{
    m_multiple = multiple;
    m_view->fit();
    refresh();
}

// Looks from the page after the current one, wraps round and ends with the current one, so
// repeating the search moves on to the next page that has the text. Upper and lower case count as
// the same.
bool ReportViewer::find(const QString &text)
{
    if (!m_document || text.isEmpty())
        return false;
    const int n = pageCount();
    for (int k = 1; k <= n; ++k) {
        // With three pages and index 1 shown, the order is 2, 0, 1. Without pages the loop does
        // not run, so there is no division by zero.
        const int i = (m_page + k) % n;
        // The strings of a page are tested one by one, so a phrase spread over two of them is not
        // found.
        for (const QString &t : m_document->texts(i))
            if (t.contains(text, Qt::CaseInsensitive)) {
                goTo(i, true);
                return true;
            }
    }
    return false;
}

// Moves the position and leaves the list as it is, so forward() can return: from 5 in 0, 3, 5 it
// shows 3, and forward() shows 5 again.
void ReportViewer::back()
{
    if (m_historyPos > 0)
        goTo(m_history.at(--m_historyPos), false);
}

void ReportViewer::forward()
{
    if (m_historyPos + 1 < m_history.size())
        goTo(m_history.at(++m_historyPos), false);
}

// Pages counted from 1, offered to the print dialog as its range. A `to` of 0 or less stands for
// the last page.
void ReportViewer::setPrintRange(int from, int to)
{
    m_fromBox = from;
    m_toBox = to;
}

// Paints pages `from` to `to`, counted from 1 and both included. Having nothing to print counts as
// success; false means that the printer did not start or did not finish the job.
bool ReportViewer::print(QPagedPaintDevice &printer, int from, int to) const
{
    if (!m_document || m_document->pages.isEmpty())
        return true;
    // The report places its bands from the paper's edge, not from the printer's margins.
    QPageLayout page = printer.pageLayout();
    page.setMode(QPageLayout::FullPageMode);
    printer.setPageLayout(page);
    // In a report of 10 pages, 0 and 0 give 1 to 10, and 8 and 20 give 8 to 10.
    const int firstPage = from < 1 ? 1 : from;
    const int lastPage = to < 1 ? pageCount() : std::min(to, pageCount());
    QPainter p;
    if (!p.begin(&printer))
        return false;
    // The report is measured in twips; this factor turns them into the printer's own units.
    const double scaleFactor = printer.logicalDpiX() / report::kTwipsPerInch;
    for (int i = firstPage; i <= lastPage; ++i) {
        // The printer already stands on a blank first page when painting begins, so a new one is
        // asked for just between pages.
        if (i > firstPage)
            printer.newPage();
        // Saved and restored for each page; otherwise the scale would multiply from one page to
        // the next.
        p.save();
        p.scale(scaleFactor, scaleFactor);
        report::paintPage(p, *m_document, i - 1);
        p.restore();
    }
    return p.end();
}

namespace {

// The viewer that asked the print module to print, and whether its printer took the job.
struct PrintRequest {
    // Both pointers are borrowed from printWithDialog() and hold while that call runs.
    const ReportViewer *viewer;
    bool *failed;
};

// The print module's call back into the viewer.
void printPages(const void *painterContext, QPagedPaintDevice &printer, int first, int last)
{
    // The context comes back as an untyped pointer, so it must be the PrintRequest that
    // printWithDialog() put in the job.
    const auto *printJob = static_cast<const PrintRequest *>(painterContext);
    *printJob->failed = !printJob->viewer->print(printer, first, last);
}

} // namespace

void ReportViewer::printWithDialog()
{
    // Messages go to the sink set on the viewer, or else to a box over the viewer itself.
    MessageBoxSink onViewer(this);
    MessageSink &messages = m_sink ? *m_sink : onViewer;
    const Result<PrintModule> module = printModule();
    if (!module) {
        messages.critical(QStringLiteral("Imprimir"), module.error().text());
        return;
    }
    // Changed by printPages() alone, so if the module returns without asking for pages, no failure
    // is shown.
    bool failed = false;
    const PrintRequest printJob{this, &failed};
    const QString name = m_document ? m_document->title : QString();
    // The job points at locals of this method, the title and the request, so it must not be used
    // once the method has returned.
    const TelorinaPrintJob work{
        .parent = this,
        .docName = &name,
        .pageCount = std::max(1, pageCount()),
        .from = m_fromBox,
        .to = m_toBox > 0 ? m_toBox : pageCount(),
        .currentPage = m_page + 1,
        .context = &printJob,
        .paint = printPages,
    };
    module->telorina_print(&work);
    if (failed)
        messages.critical(QStringLiteral("Imprimir"),
                          QStringLiteral("No se pudo imprimir: la impresora elegida no aceptó el trabajo "
                                         "o el archivo de salida no se pudo escribir."));
}

void ReportViewer::findWithDialog()
{
    bool ok = false;
    const QString t = QInputDialog::getText(this, QStringLiteral("Buscar"), QStringLiteral("Buscar:"),
                                            QLineEdit::Normal, m_lastSearch, &ok);
    // Cancelling or leaving the text empty keeps the last search, which is offered again the next
    // time.
    if (!ok || t.isEmpty())
        return;
    m_lastSearch = t;
    find(t);
}

// Does the work of the built-in tools and then reports the id. The ids of tools inserted by an
// owner fall to the default case and reach the owner through the signal. An action without an id
// is ignored.
void ReportViewer::onTriggered(QAction *action)
{
    if (!action || !action->data().isValid())
        return;
    const int id = action->data().toInt();
    switch (id) {
    case kContents: m_table->setVisible(action->isChecked()); break;
    case kPrint: printWithDialog(); break;
    case kCopy:
        // The image is made at 96 dpi, whatever the zoom on screen.
        if (m_document && pageCount() > 0)
            QGuiApplication::clipboard()->setImage(report::renderPage(*m_document, m_page, 96.0));
        break;
    case kFind: findWithDialog(); break;
    case kSinglePage: setMultiplePages(false); break;
    case kMultiplePages: setMultiplePages(true); break;
    // Zooms by a factor, not along the list of the zoom box: from 1.0 two steps in give 1.25 and
    // 1.5625. setZoom() holds the limits.
    case kZoomOut: setZoom(m_zoom / 1.25); break;
    case kZoomIn: setZoom(m_zoom * 1.25); break;
    case kPreviousPage: goTo(m_page - 1, true); break;
    case kNextPage: goTo(m_page + 1, true); break;
    case kBack: back(); break;
    case kForward: forward(); break;
    default: break;
    }
    emit toolTriggered(id);
}

void ReportViewer::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_PageDown: goTo(m_page + 1, true); break;
    case Qt::Key_PageUp: goTo(m_page - 1, true); break;
    default: break;
    }
    // Sent after any page move, so a listener finds the new page already current. The base class
    // then leaves the key to the parent widget.
    emit keyPressed(event->key());
    QWidget::keyPressEvent(event);
}

void ReportViewer::closeEvent(QCloseEvent *event)
{
    // Sent while the viewer still exists, so a listener can still read from it.
    emit closed();
    QWidget::closeEvent(event);
}

void ReportViewer::closeWindow()
{
    // In an MDI area the viewer sits inside a frame. Closing the frame closes the viewer in turn,
    // so closeEvent() runs either way.
    if (auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget()))
        frame->close();
    else
        close();
}

} // namespace platform::ui
