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

constexpr int kGap = 12; // pixels between pages

const double kZooms[] = {0.25, 0.5, 0.75, 1.0, 1.25, 1.5, 2.0, 3.0, 4.0};

// The pictures of the tools no icon theme or style provides, drawn on a 20-pixel square: a picture
// of the thing, never a letter that only its author can read.
enum class Dibujo { Ninguno, Impresora, Copia, Pagina, Regla, Alejar, Acercar };

QIcon dibujaIcono(Dibujo d)
{
    QPixmap pm(20, 20);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 40, 40), 1.2));
    p.setBrush(Qt::white);
    const auto hoja = [&p](const QRectF &r) {
        p.drawRect(r);
        for (double y = r.top() + 3; y < r.bottom() - 1.5; y += 2.5)
            p.drawLine(QPointF(r.left() + 2, y), QPointF(r.right() - 2, y));
    };
    switch (d) {
    case Dibujo::Impresora:
        p.drawRect(QRectF(5.5, 2.5, 9, 5));
        p.setBrush(QColor(150, 150, 150));
        p.drawRoundedRect(QRectF(2.5, 7.5, 15, 7), 1.5, 1.5);
        p.setBrush(Qt::white);
        hoja(QRectF(5.5, 11.5, 9, 6));
        break;
    case Dibujo::Copia:
        hoja(QRectF(2.5, 2.5, 10, 12));
        hoja(QRectF(7.5, 5.5, 10, 12));
        break;
    case Dibujo::Pagina: hoja(QRectF(4.5, 2.5, 11, 15)); break;
    case Dibujo::Regla:
        p.setBrush(QColor(255, 230, 150));
        p.drawRect(QRectF(1.5, 6.5, 17, 7));
        for (int x = 4; x < 18; x += 3)
            p.drawLine(QPointF(x, 6.5), QPointF(x, x % 2 ? 10 : 9));
        break;
    case Dibujo::Alejar:
    case Dibujo::Acercar:
        p.drawEllipse(QRectF(2.5, 2.5, 11, 11));
        p.setPen(QPen(QColor(40, 40, 40), 2.4));
        p.drawLine(QPointF(12, 12), QPointF(17.5, 17.5));
        p.setPen(QPen(QColor(40, 40, 40), 1.4));
        p.drawLine(QPointF(5.5, 8), QPointF(10.5, 8));
        if (d == Dibujo::Acercar)
            p.drawLine(QPointF(8, 5.5), QPointF(8, 10.5));
        break;
    case Dibujo::Ninguno: break;
    }
    p.end();
    return QIcon(pm);
}

QIcon icono(const char *tema, QStyle::StandardPixmap reserva, Dibujo dibujo = Dibujo::Ninguno)
{
    QIcon i = QIcon::fromTheme(QString::fromLatin1(tema));
    if (!i.isNull())
        return i;
    if (dibujo != Dibujo::Ninguno)
        return dibujaIcono(dibujo);
    return QApplication::style()->standardIcon(reserva);
}

} // namespace

// The pages at the viewer's zoom: the shown one, or all of them one under the other.
class PageView : public QWidget {
public:
    explicit PageView(ReportViewer *visor) : QWidget(visor), m_visor(visor)
    {
        setBackgroundRole(QPalette::Dark);
        setAutoFillBackground(true);
    }

    QSize tamanoPagina() const
    {
        const auto doc = m_visor->document();
        if (!doc)
            return {};
        const double s = m_visor->zoom() / kTwipsPerPixel;
        return QSize(int(std::ceil(doc->paper.width() * s)), int(std::ceil(doc->paper.height() * s)));
    }

    void ajusta()
    {
        const QSize p = tamanoPagina();
        const int n = m_visor->multiplePages() && m_visor->document() ? m_visor->pageCount() : 1;
        resize(p.width() + 2 * kGap, n * (p.height() + kGap) + kGap);
        m_cache.clear();
        update();
    }

    int topeDe(int index) const { return kGap + index * (tamanoPagina().height() + kGap); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const auto doc = m_visor->document();
        if (!doc)
            return;
        const QSize ps = tamanoPagina();
        const int primera = m_visor->multiplePages() ? 0 : m_visor->currentPage();
        const int ultima = m_visor->multiplePages() ? m_visor->pageCount() - 1 : m_visor->currentPage();
        for (int i = primera; i <= ultima && i < doc->pages.size(); ++i) {
            const QRect r(kGap, m_visor->multiplePages() ? topeDe(i) : kGap, ps.width(), ps.height());
            p.fillRect(r.translated(3, 3), QColor(60, 60, 60));
            if (!m_cache.contains(i))
                m_cache.insert(i, report::renderPage(*doc, i, 96.0 * m_visor->zoom()));
            p.drawImage(r.topLeft(), m_cache.value(i));
        }
    }

private:
    ReportViewer *m_visor;
    QHash<int, QImage> m_cache;
};

// A ruler in inches along the top of the page view.
class ViewerRuler : public QWidget {
public:
    explicit ViewerRuler(ReportViewer *visor) : QWidget(visor), m_visor(visor) { setFixedHeight(18); }
    void setDesplazamiento(int x)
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
        const double porPulgada = 96.0 * m_visor->zoom();
        const double ancho =
            m_visor->document() ? m_visor->document()->paper.width() / report::kTwipsPerInch : 8.5;
        for (int k = 0; k <= int(ancho * 8); ++k) {
            const double x = kGap - m_x + k * porPulgada / 8;
            const int alto = k % 8 == 0 ? 10 : (k % 4 == 0 ? 7 : 4);
            p.drawLine(QPointF(x, height()), QPointF(x, height() - alto));
            if (k % 8 == 0 && k > 0)
                p.drawText(QPointF(x + 2, 10), QString::number(k / 8));
        }
    }

private:
    ReportViewer *m_visor;
    int m_x = 0;
};

ReportViewer::ReportViewer(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::StrongFocus);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_barra = new QToolBar(this);
    m_barra->setObjectName(QStringLiteral("barraVisor"));
    m_barra->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_barra->installEventFilter(this);
    layout->addWidget(m_barra);
    m_regla = new ViewerRuler(this);
    m_regla->setVisible(false);
    layout->addWidget(m_regla);
    auto *cuerpo = new QHBoxLayout;
    cuerpo->setSpacing(0);
    m_tabla = new QListWidget(this);
    m_tabla->setObjectName(QStringLiteral("lstPaginas"));
    m_tabla->setMaximumWidth(140);
    m_tabla->setVisible(false);
    cuerpo->addWidget(m_tabla);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("vistaPaginas"));
    m_scroll->setAlignment(Qt::AlignHCenter);
    m_vista = new PageView(this);
    m_scroll->setWidget(m_vista);
    cuerpo->addWidget(m_scroll, 1);
    layout->addLayout(cuerpo, 1);
    buildToolBar();
    connect(m_barra, &QToolBar::actionTriggered, this, &ReportViewer::onTriggered);
    connect(m_tabla, &QListWidget::currentRowChanged, this, [this](int fila) {
        if (fila >= 0 && fila != m_pagina)
            goTo(fila, true);
    });
    connect(m_scroll->horizontalScrollBar(), &QScrollBar::valueChanged, m_regla,
            &ViewerRuler::setDesplazamiento);
    resize(900, 700);
}

ReportViewer::~ReportViewer() = default;

void ReportViewer::buildToolBar()
{
    // Each tool reads its caption beside its picture and says more in its tip.
    auto addTool = [this](const QString &text, const QString &ayuda, const QIcon &ic, int id,
                          bool checable = false) {
        QAction *a = m_barra->addAction(ic, text);
        a->setData(id);
        a->setToolTip(ayuda);
        a->setCheckable(checable);
        return a;
    };
    addTool(QStringLiteral("Contenido"), QStringLiteral("Tabla de Contenido"),
            icono("view-list-tree", QStyle::SP_FileDialogListView), kContents, true);
    m_barra->addSeparator();
    addTool(QStringLiteral("Imprimir"), QStringLiteral("Imprimir"),
            icono("document-print", QStyle::SP_DialogSaveButton, Dibujo::Impresora), kPrint);
    m_barra->addSeparator();
    addTool(QStringLiteral("Copiar"), QStringLiteral("Copiar"),
            icono("edit-copy", QStyle::SP_FileIcon, Dibujo::Copia), kCopy);
    m_barra->addSeparator();
    addTool(QStringLiteral("Buscar"), QStringLiteral("Buscar"),
            icono("edit-find", QStyle::SP_FileDialogContentsView), kFind);
    m_barra->addSeparator();
    addTool(QStringLiteral("Una Página"), QStringLiteral("Una Página"),
            icono("view-paged", QStyle::SP_FileIcon, Dibujo::Pagina), kSinglePage);
    addTool(QStringLiteral("Varias"), QStringLiteral("Múltiples Páginas"),
            icono("view-grid", QStyle::SP_FileDialogDetailedView), kMultiplePages);
    m_barra->addSeparator();
    addTool(QStringLiteral("Alejar"), QStringLiteral("Alejar"),
            icono("zoom-out", QStyle::SP_ArrowDown, Dibujo::Alejar), kZoomOut);
    addTool(QStringLiteral("Acercar"), QStringLiteral("Acercar"),
            icono("zoom-in", QStyle::SP_ArrowUp, Dibujo::Acercar), kZoomIn);
    m_zoomCombo = new QComboBox(this);
    m_zoomCombo->setObjectName(QStringLiteral("cmbZoom"));
    m_zoomCombo->setToolTip(QStringLiteral("Tamaño"));
    for (double z : kZooms)
        m_zoomCombo->addItem(QStringLiteral("%1%").arg(int(z * 100)), z);
    m_zoomCombo->setCurrentIndex(3);
    QAction *zoom = m_barra->addWidget(m_zoomCombo);
    zoom->setData(int(kZoomBox));
    zoom->setToolTip(QStringLiteral("Tamaño"));
    connect(m_zoomCombo, &QComboBox::activated, this,
            [this](int i) { setZoom(m_zoomCombo->itemData(i).toDouble()); });
    m_barra->addSeparator();
    addTool(QStringLiteral("Anterior"), QStringLiteral("Página Anterior"),
            icono("go-previous", QStyle::SP_ArrowLeft), kPreviousPage);
    addTool(QStringLiteral("Siguiente"), QStringLiteral("Página Siguiente"),
            icono("go-next", QStyle::SP_ArrowRight), kNextPage);
    m_paginaCaja = new QSpinBox(this);
    m_paginaCaja->setObjectName(QStringLiteral("txtPagina"));
    m_paginaCaja->setRange(1, 1);
    m_paginaCaja->setToolTip(QStringLiteral("Ir a la página"));
    QAction *ir = m_barra->addWidget(m_paginaCaja);
    ir->setData(int(kGoToPage));
    ir->setToolTip(QStringLiteral("Ir a la página"));
    connect(m_paginaCaja, &QSpinBox::editingFinished, this,
            [this] { goTo(m_paginaCaja->value() - 1, true); });
    m_barra->addSeparator();
    addTool(QStringLiteral("Atrás"), QStringLiteral("Atrás"), icono("go-previous-view", QStyle::SP_ArrowBack),
            kBack);
    addTool(QStringLiteral("Adelante"), QStringLiteral("Adelante"),
            icono("go-next-view", QStyle::SP_ArrowForward), kForward);
}

QAction *ReportViewer::tool(int id) const
{
    for (QAction *a : m_barra->actions())
        if (!a->isSeparator() && a->data().isValid() && a->data().toInt() == id)
            return a;
    return nullptr;
}

// Tools that an owner inserts take the pictures of their kind when they come without one.
bool ReportViewer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_barra && event->type() == QEvent::ActionAdded) {
        QAction *a = static_cast<QActionEvent *>(event)->action();
        if (a->icon().isNull() && a->data().isValid()) {
            switch (a->data().toInt()) {
            case 5: a->setIcon(icono("document-save-as", QStyle::SP_DialogSaveButton)); break;
            case 8: a->setIcon(dibujaIcono(Dibujo::Regla)); break;
            case 17: a->setIcon(QApplication::style()->standardIcon(QStyle::SP_MediaSkipBackward)); break;
            case 20: a->setIcon(QApplication::style()->standardIcon(QStyle::SP_MediaSkipForward)); break;
            default: break;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ReportViewer::setDocument(std::shared_ptr<const report::Document> document)
{
    m_documento = std::move(document);
    m_tabla->clear();
    for (int i = 0; i < pageCount(); ++i)
        m_tabla->addItem(QStringLiteral("Página %1").arg(i + 1));
    m_paginaCaja->setRange(1, std::max(1, pageCount()));
    if (m_documento && windowTitle().isEmpty())
        setWindowTitle(m_documento->title);
    m_historia.clear();
    m_posHistoria = -1;
    m_pagina = 0;
    goTo(0, true);
    m_vista->ajusta();
}

int ReportViewer::pageCount() const
{
    return m_documento ? int(m_documento->pages.size()) : 0;
}

void ReportViewer::showPage(int index)
{
    goTo(index, true);
}

void ReportViewer::goTo(int index, bool recuerda)
{
    if (index < 0 || index >= pageCount())
        return;
    m_pagina = index;
    if (recuerda) {
        while (m_historia.size() > m_posHistoria + 1)
            m_historia.removeLast();
        if (m_historia.isEmpty() || m_historia.last() != index) {
            m_historia.append(index);
            m_posHistoria = int(m_historia.size()) - 1;
        }
    }
    refresh();
}

void ReportViewer::refresh()
{
    {
        const QSignalBlocker b1(m_tabla);
        m_tabla->setCurrentRow(m_pagina);
    }
    {
        const QSignalBlocker b2(m_paginaCaja);
        m_paginaCaja->setValue(m_pagina + 1);
    }
    if (m_varias)
        m_scroll->verticalScrollBar()->setValue(m_vista->topeDe(m_pagina) - kGap);
    m_vista->update();
    m_regla->update();
}

bool ReportViewer::rulerVisible() const
{
    return !m_regla->isHidden();
}

void ReportViewer::setRulerVisible(bool visible)
{
    m_regla->setVisible(visible);
}

bool ReportViewer::contentsVisible() const
{
    return !m_tabla->isHidden();
}

void ReportViewer::setZoom(double factor)
{
    m_zoom = std::clamp(factor, 0.1, 8.0);
    for (int i = 0; i < m_zoomCombo->count(); ++i)
        if (std::abs(m_zoomCombo->itemData(i).toDouble() - m_zoom) < 1e-9) {
            const QSignalBlocker b(m_zoomCombo);
            m_zoomCombo->setCurrentIndex(i);
        }
    m_vista->ajusta();
    refresh();
}

void ReportViewer::setMultiplePages(bool multiple)
{
    m_varias = multiple;
    m_vista->ajusta();
    refresh();
}

bool ReportViewer::find(const QString &text)
{
    if (!m_documento || text.isEmpty())
        return false;
    const int n = pageCount();
    for (int k = 1; k <= n; ++k) {
        const int i = (m_pagina + k) % n;
        for (const QString &t : m_documento->texts(i))
            if (t.contains(text, Qt::CaseInsensitive)) {
                goTo(i, true);
                return true;
            }
    }
    return false;
}

void ReportViewer::back()
{
    if (m_posHistoria > 0)
        goTo(m_historia.at(--m_posHistoria), false);
}

void ReportViewer::forward()
{
    if (m_posHistoria + 1 < m_historia.size())
        goTo(m_historia.at(++m_posHistoria), false);
}

void ReportViewer::setPrintRange(int from, int to)
{
    m_desde = from;
    m_hasta = to;
}

bool ReportViewer::print(QPagedPaintDevice &printer, int from, int to) const
{
    if (!m_documento || m_documento->pages.isEmpty())
        return true;
    // The report places its bands from the paper's edge, not from the printer's margins.
    QPageLayout pagina = printer.pageLayout();
    pagina.setMode(QPageLayout::FullPageMode);
    printer.setPageLayout(pagina);
    const int primera = from < 1 ? 1 : from;
    const int ultima = to < 1 ? pageCount() : std::min(to, pageCount());
    QPainter p;
    if (!p.begin(&printer))
        return false;
    const double escala = printer.logicalDpiX() / report::kTwipsPerInch;
    for (int i = primera; i <= ultima; ++i) {
        if (i > primera)
            printer.newPage();
        p.save();
        p.scale(escala, escala);
        report::paintPage(p, *m_documento, i - 1);
        p.restore();
    }
    return p.end();
}

namespace {

// The viewer that asked the print module to print, and whether its printer took the job.
struct Impresion {
    const ReportViewer *visor;
    bool *fallo;
};

// The print module's call back into the viewer.
void imprimePaginas(const void *contexto, QPagedPaintDevice &printer, int first, int last)
{
    const auto *impresion = static_cast<const Impresion *>(contexto);
    *impresion->fallo = !impresion->visor->print(printer, first, last);
}

} // namespace

void ReportViewer::printWithDialog()
{
    MessageBoxSink sobreVisor(this);
    MessageSink &avisos = m_sink ? *m_sink : sobreVisor;
    const Result<PrintModule> modulo = printModule();
    if (!modulo) {
        avisos.critical(QStringLiteral("Imprimir"), modulo.error().text());
        return;
    }
    bool fallo = false;
    const Impresion impresion{this, &fallo};
    const QString nombre = m_documento ? m_documento->title : QString();
    const TelorinaPrintJob trabajo{
        .parent = this,
        .docName = &nombre,
        .pageCount = std::max(1, pageCount()),
        .from = m_desde,
        .to = m_hasta > 0 ? m_hasta : pageCount(),
        .currentPage = m_pagina + 1,
        .context = &impresion,
        .paint = imprimePaginas,
    };
    modulo->telorina_print(&trabajo);
    if (fallo)
        avisos.critical(QStringLiteral("Imprimir"),
                        QStringLiteral("No se pudo imprimir: la impresora elegida no aceptó el trabajo "
                                       "o el archivo de salida no se pudo escribir."));
}

void ReportViewer::findWithDialog()
{
    bool ok = false;
    const QString t = QInputDialog::getText(this, QStringLiteral("Buscar"), QStringLiteral("Buscar:"),
                                            QLineEdit::Normal, m_ultimaBusqueda, &ok);
    if (!ok || t.isEmpty())
        return;
    m_ultimaBusqueda = t;
    find(t);
}

void ReportViewer::onTriggered(QAction *accion)
{
    if (!accion || !accion->data().isValid())
        return;
    const int id = accion->data().toInt();
    switch (id) {
    case kContents: m_tabla->setVisible(accion->isChecked()); break;
    case kPrint: printWithDialog(); break;
    case kCopy:
        if (m_documento && pageCount() > 0)
            QGuiApplication::clipboard()->setImage(report::renderPage(*m_documento, m_pagina, 96.0));
        break;
    case kFind: findWithDialog(); break;
    case kSinglePage: setMultiplePages(false); break;
    case kMultiplePages: setMultiplePages(true); break;
    case kZoomOut: setZoom(m_zoom / 1.25); break;
    case kZoomIn: setZoom(m_zoom * 1.25); break;
    case kPreviousPage: goTo(m_pagina - 1, true); break;
    case kNextPage: goTo(m_pagina + 1, true); break;
    case kBack: back(); break;
    case kForward: forward(); break;
    default: break;
    }
    emit toolTriggered(id);
}

void ReportViewer::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_PageDown: goTo(m_pagina + 1, true); break;
    case Qt::Key_PageUp: goTo(m_pagina - 1, true); break;
    default: break;
    }
    emit keyPressed(event->key());
    QWidget::keyPressEvent(event);
}

void ReportViewer::closeEvent(QCloseEvent *event)
{
    emit closed();
    QWidget::closeEvent(event);
}

void ReportViewer::closeWindow()
{
    if (auto *marco = qobject_cast<QMdiSubWindow *>(parentWidget()))
        marco->close();
    else
        close();
}

} // namespace platform::ui
