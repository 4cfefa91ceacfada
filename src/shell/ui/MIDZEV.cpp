#include "shell/ui/MIDZEV.h"

#include "platform/ui/Controls.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QIconEngine>
#include <QLabel>
#include <QLinearGradient>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace shell::ui {

namespace {

struct Boton {
    int numero;
    const char *titulo;
    const char *ayuda;
    QStyle::StandardPixmap icono;
    QStringList elementos;
};

const QList<Boton> &botones()
{
    static const QList<Boton> b = {
        {1, "Contribuyente", "Datos del Contribuyente", QStyle::SP_DirHomeIcon, {}},
        {2,
         "Sellos Digitales CSD",
         "Foliación de las Series",
         QStyle::SP_DialogApplyButton,
         {QStringLiteral("Usuarios PAC"), QStringLiteral("Pacs")}},
        {3,
         "Importación",
         "Importación de Documentos",
         QStyle::SP_ArrowDown,
         {QStringLiteral("Importación Catálogos 4.0")}},
        {4,
         "Formulario",
         "Formulario de Facturas",
         QStyle::SP_FileIcon,
         {QStringLiteral("Generación de Documentos"), QStringLiteral("Recepción de Pagos")}},
        {5, "Generar Facturas", "Generación de Facturas Electronicas", QStyle::SP_FileDialogNewFolder, {}},
        {6, "Generar Notas", "Generación de Nota de Crédito Elec", QStyle::SP_FileDialogDetailedView, {}},
        {7, "Documentos", "Visualización de Documentos Electronicos", QStyle::SP_DirOpenIcon, {}},
        {8,
         "Cancelación Documentos V2.0",
         "",
         QStyle::SP_DialogCancelButton,
         {QStringLiteral("Servicios De Cancelación")}},
        {9, "Reportes", "Generación de Reporte a SHCP ", QStyle::SP_FileDialogListView, {}},
        {10, "Usuarios", "Permiso de usuarios", QStyle::SP_DialogYesButton, {}},
        {11, "Respaldo", "Respaldo de la Base de Datos", QStyle::SP_DialogSaveButton, {}},
        {12,
         "Catalogos",
         "",
         QStyle::SP_FileDialogContentsView,
         {QStringLiteral("Clientes"), QStringLiteral("Articulos")}},
        {13, "Cerrar", "Cerrar Aplicación", QStyle::SP_DialogCloseButton, {}},
        {14, "Acerca de...", "Acerca de...", QStyle::SP_MessageBoxInformation, {QStringLiteral("Descargas")}},
    };
    return b;
}

Comando boton(int n, const char *forma, std::optional<Permiso> p, Regla r = Regla::Flag)
{
    Comando c;
    c.boton = n;
    c.formulario = QString::fromLatin1(forma);
    c.permiso = p;
    c.regla = r;
    return c;
}

Comando item(int n, const char *texto, const char *forma, std::optional<Permiso> p, Regla r,
             const char *titulo = "TELORINA")
{
    Comando c = boton(n, forma, p, r);
    c.elemento = QString::fromUtf8(texto);
    c.tituloNegacion = QString::fromLatin1(titulo);
    return c;
}

// A long caption is shown on two lines, so that the fourteen buttons fit one toolbar.
QString enDosLineas(const QString &titulo)
{
    if (titulo.size() <= 12)
        return titulo;
    qsizetype mejor = -1;
    for (qsizetype i = titulo.indexOf(u' '); i >= 0; i = titulo.indexOf(u' ', i + 1))
        if (mejor < 0 || qAbs(i - titulo.size() / 2) < qAbs(mejor - titulo.size() / 2))
            mejor = i;
    if (mejor < 0)
        return titulo;
    QString dos = titulo;
    dos[mejor] = u'\n';
    return dos;
}

const QString kNoDisponible = QStringLiteral("Este módulo aún no está disponible en esta versión");

} // namespace

const QList<Comando> &comandos()
{
    using P = Permiso;
    static const QList<Comando> c = {
        boton(1, "frmEmpresasuc", P::p_visualizar_contribuyente),
        boton(2, "frmfoliacion", P::p_visualizar_series),
        item(2, "Usuarios PAC", "frmGridUsuariosPac", std::nullopt, Regla::SoloTodo),
        boton(3, "frmImportacionDatos", P::p_visualizar_documentos),
        item(3, "Importación Catálogos 4.0", "frmImportaCatalogos40", std::nullopt, Regla::SoloTodo),
        boton(4, "", P::p_generar_documentos),
        item(4, "Generación de Documentos", "frmFacturar", P::p_generar_documentos, Regla::Flag, "TELORINF"),
        item(4, "Recepción de Pagos", "frmFacturar_Pagos", P::p_generar_documentos, Regla::Flag, "TELORINF"),
        boton(5, "", std::nullopt, Regla::Libre),
        boton(6, "", std::nullopt, Regla::Libre),
        boton(7, "frmDocumentos", P::p_visualizar_documentos),
        boton(8, "frmCancelacionV20", P::p_cancelar_documentos),
        boton(9, "FRMREPORTES", P::p_reportes),
        boton(10, "brwusuarios", P::p_visualizar_usuarios),
        boton(11, "FrmRespaldoZEV", P::p_respaldo_info),
        boton(12, "", std::nullopt, Regla::Libre),
        item(12, "Clientes", "frmGridClientes", P::p_visualizar_clientes, Regla::Flag),
        item(12, "Articulos", "frmGridArticulos", P::p_visualizar_articulos, Regla::Flag),
        boton(13, "", std::nullopt, Regla::Libre),
        boton(14, "frmAbout", std::nullopt, Regla::Libre),
        item(14, "Descargas", "frmDescargas", std::nullopt, Regla::Libre),
        item(2, "Pacs", "frmGridPacs", std::nullopt, Regla::SoloTodo),
        item(8, "Servicios De Cancelación", "frmConsultaCancelacion", P::p_cancelar_documentos, Regla::Flag),
    };
    return c;
}

MIDZEV::MIDZEV(Contexto &ctx, Formularios formularios, QWidget *parent)
    : QMainWindow(parent), m_ctx(ctx), m_formularios(std::move(formularios))
{
    setObjectName(QStringLiteral("MIDZEV"));
    // The forms this window opens: the wheel turns only the box with the focus, lists open whole.
    platform::ui::installControlBehavior(QCoreApplication::instance());
    setWindowTitle(QStringLiteral("TELORIN - ARRENDAMIENTO"));
    m_area = new QMdiArea(this);
    m_area->setObjectName(QStringLiteral("logotipo"));
    // A form closed or put away hands the front back to the one used before it (the line window
    // to its capture), not to the next one opened.
    m_area->setActivationOrder(QMdiArea::ActivationHistoryOrder);
    m_area->viewport()->installEventFilter(this);
    // A form taller or wider than a small screen is scrolled into sight rather than cut.
    m_area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(m_area);
    construyeBarra();

    auto *estado = statusBar();
    estado->setObjectName(QStringLiteral("StatusBar1"));
    const char *ayudas[] = {"Fecha Actual", "", "", "Hora Actual"};
    for (const char *a : ayudas) {
        auto *p = new QLabel(this);
        p->setToolTip(QString::fromUtf8(a));
        p->setMinimumWidth(90);
        estado->addPermanentWidget(p, qstrlen(a) ? 0 : 1);
        m_paneles.append(p);
    }
    auto *reloj = new QTimer(this);
    connect(reloj, &QTimer::timeout, this, &MIDZEV::actualizaReloj);
    reloj->start(1000);
    actualizaReloj();
}

MIDZEV::~MIDZEV() = default;

void MIDZEV::construyeBarra()
{
    Toolbar1 = addToolBar(QStringLiteral("Toolbar1"));
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setMovable(false);
    Toolbar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);

    for (const auto &b : botones()) {
        auto *tb = new QToolButton(Toolbar1);
        tb->setObjectName(QStringLiteral("Boton%1").arg(b.numero));
        tb->setText(enDosLineas(QString::fromUtf8(b.titulo)));
        tb->setToolTip(QString::fromUtf8(b.ayuda));
        tb->setIcon(style()->standardIcon(b.icono));
        tb->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        const int numero = b.numero;
        connect(tb, &QToolButton::clicked, this, [this, numero] { posiciones(numero); });

        // The button's own form, when it opens one.
        bool propio = true;
        for (const auto &c : comandos())
            if (c.boton == numero && c.elemento.isEmpty() && !c.formulario.isEmpty() &&
                !disponible(c.formulario))
                propio = false;

        if (!b.elementos.isEmpty()) {
            auto *menu = new QMenu(tb);
            bool alguno = false;
            for (const QString &texto : b.elementos) {
                QAction *a = menu->addAction(texto);
                a->setObjectName(texto);
                connect(a, &QAction::triggered, this, [this, texto] { elemento(texto); });
                for (const auto &c : comandos())
                    if (c.elemento == texto && !disponible(c.formulario)) {
                        a->setEnabled(false);
                        a->setToolTip(kNoDisponible);
                    }
                menu->setToolTipsVisible(true);
                alguno = alguno || a->isEnabled();
                m_elementos.insert(texto, a);
            }
            tb->setMenu(menu);
            // A button whose own form is missing still offers its items from a click.
            tb->setPopupMode(propio ? QToolButton::MenuButtonPopup : QToolButton::InstantPopup);
            if (!propio) {
                tb->setToolTip(tb->toolTip() + QStringLiteral(" (") + kNoDisponible + QLatin1Char(')'));
                tb->setEnabled(alguno);
            }
        } else if (!propio) {
            tb->setEnabled(false);
            tb->setToolTip((tb->toolTip().isEmpty() ? QString() : tb->toolTip() + QStringLiteral(": ")) +
                           kNoDisponible);
        }
        Toolbar1->addWidget(tb);
        m_botones.insert(numero, tb);
    }
}

QToolButton *MIDZEV::boton(int numero) const
{
    return m_botones.value(numero);
}

QAction *MIDZEV::accionElemento(const QString &texto) const
{
    return m_elementos.value(texto);
}

QLabel *MIDZEV::panel(int numero) const
{
    return m_paneles.value(numero - 1);
}

void MIDZEV::actualizaReloj()
{
    const QDateTime ahora = QDateTime::currentDateTime();
    m_paneles[0]->setText(ahora.toString(QStringLiteral("dd/MM/yyyy")));
    m_paneles[3]->setText(ahora.toString(QStringLiteral("hh:mm:ss")));
}

void MIDZEV::carga(const std::function<void()> &pasos)
{
    if (pasos)
        pasos();
}

bool MIDZEV::permite(const Comando &c)
{
    if (c.regla == Regla::Libre)
        return true;
    // An operator's row that can no longer be read grants nothing.
    if (!CargaPermisos(m_ctx.db(), m_ctx.UsuarioActual, m_ctx.PermisosUsuario))
        return false;
    return Permitido(m_ctx.PermisosUsuario, c.regla == Regla::SoloTodo ? std::nullopt : c.permiso);
}

void MIDZEV::ejecuta(const Comando &c)
{
    if (c.regla != Regla::Libre && !permite(c)) {
        m_ctx.sink.show({c.tituloNegacion, MensajeSinPermiso(m_ctx.UsuarioActual),
                         platform::Icon::Information, platform::Buttons::Ok});
        return;
    }
    if (c.regla == Regla::Libre)
        (void)CargaPermisos(m_ctx.db(), m_ctx.UsuarioActual, m_ctx.PermisosUsuario);
    if (!c.formulario.isEmpty())
        abre(c.formulario);
}

void MIDZEV::posiciones(int numero)
{
    for (const auto &c : comandos()) {
        if (c.boton != numero || !c.elemento.isEmpty())
            continue;
        if (numero == 4) {
            if (!permite(c)) {
                m_ctx.sink.show({c.tituloNegacion, MensajeSinPermiso(m_ctx.UsuarioActual),
                                 platform::Icon::Information, platform::Buttons::Ok});
                return;
            }
            m_ctx.sink.show(
                {QStringLiteral("TELORINA"),
                 QStringLiteral("Debe dar click a un lado en la Flechita del Menú Formulario para "
                                "Seleccionar un Tipo de Generación de CFDI. "),
                 platform::Icon::None, platform::Buttons::Ok});
            return;
        }
        if (numero == 13) {
            if (confirmaCierre()) {
                m_cierreConfirmado = true;
                close();
            }
            return;
        }
        ejecuta(c);
        return;
    }
}

void MIDZEV::elemento(const QString &texto)
{
    for (const auto &c : comandos()) {
        if (c.elemento == texto) {
            ejecuta(c);
            return;
        }
    }
}

namespace {

// The program's icon, drawn at a size when that size is first asked for, and once. The sizes offered
// are those title bars and task bars take: the display is sent each of them with every window.
class MotorIconoPrograma : public QIconEngine {
public:
    void paint(QPainter *pintor, const QRect &rect, QIcon::Mode, QIcon::State) override
    {
        const qreal lado = qMin(rect.width(), rect.height());
        const QRectF cuadro(rect.x() + (rect.width() - lado) / 2, rect.y() + (rect.height() - lado) / 2, lado,
                            lado);
        pintor->save();
        pintor->setRenderHint(QPainter::Antialiasing);
        pintor->setPen(Qt::NoPen);
        pintor->setBrush(QColor(0, 0, 128));
        pintor->drawRoundedRect(cuadro, lado / 6.0, lado / 6.0);
        // The T is drawn, not written: a glyph loads a font face at every size, and the display
        // is sent every size before the first window shows.
        const qreal grueso = lado * 0.15;
        pintor->setBrush(Qt::white);
        pintor->drawRect(QRectF(cuadro.x() + lado * 0.2, cuadro.y() + lado * 0.2, lado * 0.6, grueso));
        pintor->drawRect(
            QRectF(cuadro.center().x() - grueso / 2, cuadro.y() + lado * 0.2, grueso, lado * 0.6));
        pintor->restore();
    }

    QPixmap pixmap(const QSize &tam, QIcon::Mode modo, QIcon::State estado) override
    {
        const int lado = qMin(tam.width(), tam.height());
        if (lado <= 0)
            return {};
        QPixmap &p = m_dibujados[lado];
        if (p.isNull()) {
            QPixmap nuevo(lado, lado);
            nuevo.fill(Qt::transparent);
            QPainter pintor(&nuevo);
            paint(&pintor, nuevo.rect(), modo, estado);
            pintor.end();
            p = nuevo;
        }
        return p;
    }

    QSize actualSize(const QSize &tam, QIcon::Mode, QIcon::State) override
    {
        const int lado = qMin(tam.width(), tam.height());
        return {lado, lado};
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        return {{16, 16}, {24, 24}, {32, 32}, {48, 48}, {64, 64}};
    }

    bool isNull() override { return false; }
    QString key() const override { return QStringLiteral("TelorinaPrograma"); }
    QIconEngine *clone() const override { return new MotorIconoPrograma(*this); }

private:
    QHash<int, QPixmap> m_dibujados;
};

} // namespace

QIcon iconoPrograma()
{
    static const QIcon icono(new MotorIconoPrograma);
    return icono;
}

QMdiSubWindow *MIDZEV::muestraVentana(QWidget *ventana)
{
    QMdiSubWindow *marco = m_area->addSubWindow(ventana);
    marco->setAttribute(Qt::WA_DeleteOnClose);
    if (ventana->windowIcon().cacheKey() == QApplication::windowIcon().cacheKey() ||
        ventana->windowIcon().isNull())
        marco->setWindowIcon(iconoPrograma());
    ventana->installEventFilter(this);
    marco->show();
    encuadra(marco);
    // Once the window has laid itself out at its size, it is centred again at the size it took.
    QTimer::singleShot(0, marco, [this, marco] { encuadra(marco); });
    m_area->setActiveSubWindow(marco);
    return marco;
}

void MIDZEV::encuadra(QMdiSubWindow *marco)
{
    // A form opens at the size its content asks for (at least the size it gave itself), within
    // the work area and never under its minimum, centred, with its title bar in sight.
    const QSize area = m_area->viewport()->size();
    if (area.isEmpty() || !isVisible()) {
        // The work area of a window not shown yet is not the size it will be shown at.
        m_encuadraPendiente = true;
        return;
    }
    const QSize minimo = marco->minimumSizeHint().expandedTo(marco->minimumSize());
    const QSize tam = marco->size().expandedTo(marco->sizeHint()).boundedTo(area).expandedTo(minimo);
    if (tam != marco->size())
        marco->resize(tam);
    const int x = std::max(0, (area.width() - marco->width()) / 2);
    const int y = std::max(0, (area.height() - marco->height()) / 2);
    if (QPoint(x, y) != marco->pos())
        marco->move(x, y);
}

QWidget *MIDZEV::abre(const QString &formulario)
{
    if (auto marco = m_abiertos.value(formulario)) {
        // A frame whose form is gone or closed is never brought forward empty.
        if (marco->widget() && (!marco->widget()->isHidden() || marco->isMinimized() || marco->isShaded())) {
            marco->showNormal();
            m_area->setActiveSubWindow(marco);
            return marco->widget();
        }
        delete marco.data();
    }
    const auto crea = m_formularios.value(formulario);
    if (!crea)
        return nullptr;
    QWidget *forma = crea();
    if (!forma)
        return nullptr;
    QMdiSubWindow *marco = muestraVentana(forma);
    marco->setObjectName(formulario);
    m_abiertos.insert(formulario, marco);
    return forma;
}

bool MIDZEV::confirmaCierre()
{
    (void)CargaPermisos(m_ctx.db(), m_ctx.UsuarioActual, m_ctx.PermisosUsuario);
    return m_ctx.sink.show({QStringLiteral("TELORINA"),
                            QStringLiteral("En estos momentos se cerrará la aplicación"),
                            platform::Icon::Question, platform::Buttons::YesNo}) == platform::Answer::Yes;
}

bool MIDZEV::cierraFormularios()
{
    // Each form closes as its own Salir closes it: one holding what was not saved asks, and a "No"
    // keeps it, with what it holds, and the program open.
    // The one in front first.
    const auto marcos = m_area->subWindowList(QMdiArea::StackingOrder);
    for (auto i = marcos.crbegin(); i != marcos.crend(); ++i) {
        QMdiSubWindow *marco = *i;
        if (!marco->close()) {
            m_area->setActiveSubWindow(marco);
            return false;
        }
    }
    return true;
}

void MIDZEV::closeEvent(QCloseEvent *event)
{
    // The title bar's close button asks what "Cerrar" asks, and then each open form asks its own.
    if (!m_cerrando) {
        const bool confirmado = m_cierreConfirmado || confirmaCierre();
        m_cierreConfirmado = false;
        if (!confirmado || !cierraFormularios()) {
            event->ignore();
            return;
        }
    }
    event->accept();
    if (!m_cerrando) {
        m_cerrando = true;
        emit cierraAplicacion();
    }
}

void MIDZEV::changeEvent(QEvent *event)
{
    // Active again (a message box closed, the desktop gave the window back), the window gives the
    // focus back to where it last was, and the work area then brings that form over the one opened
    // meanwhile: the focus is kept in the form in front.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        if (QMdiSubWindow *marco = m_area->activeSubWindow(); marco && marco->widget()) {
            QWidget *foco = focusWidget();
            if (!foco || !marco->isAncestorOf(foco)) {
                QWidget *propio = marco->widget()->focusWidget();
                (propio && marco->isAncestorOf(propio) ? propio : marco->widget())
                    ->setFocus(Qt::ActiveWindowFocusReason);
            }
        }
    QMainWindow::changeEvent(event);
}

bool MIDZEV::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_area->viewport() && event->type() == QEvent::Resize) {
        pintaFondo(m_area->viewport()->size());
        // Forms the start-up checks opened before the window had its size are fitted to it now.
        if (m_encuadraPendiente && isVisible()) {
            m_encuadraPendiente = false;
            for (QMdiSubWindow *marco : m_area->subWindowList())
                encuadra(marco);
        }
    }
    // A form that closes itself takes its frame along, once the close has gone through.
    if (event->type() == QEvent::Close && watched->isWidgetType()) {
        auto *forma = static_cast<QWidget *>(watched);
        if (auto *marco = qobject_cast<QMdiSubWindow *>(forma->parentWidget())) {
            QPointer<QWidget> cual = forma;
            QTimer::singleShot(0, marco, [marco, cual] {
                if (!cual || cual->isHidden())
                    marco->close();
            });
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void MIDZEV::preparaFondo()
{
    // A hidden window gets its resize events when it shows; the viewport will fill the area's
    // contents.
    pintaFondo(m_area->contentsRect().size());
}

void MIDZEV::pintaFondo(QSize tam)
{
    // The logo stretched over the whole work area, drawn again at every new size.
    if (tam.isEmpty() || tam == m_tamFondo)
        return;
    m_tamFondo = tam;
    QPixmap fondo(tam);
    QPainter p(&fondo);
    QLinearGradient g(0, 0, tam.width(), tam.height());
    g.setColorAt(0, QColor(255, 255, 255));
    g.setColorAt(1, QColor(214, 226, 240));
    p.fillRect(fondo.rect(), g);
    QFont f = font();
    f.setBold(true);
    f.setPixelSize(qMax(12, tam.height() / 8));
    p.setFont(f);
    p.setPen(QColor(0, 0, 128, 60));
    p.drawText(fondo.rect().adjusted(0, 0, 0, -tam.height() / 8), Qt::AlignCenter,
               QStringLiteral("TELORINA"));
    f.setPixelSize(qMax(8, tam.height() / 24));
    f.setBold(false);
    p.setFont(f);
    p.drawText(fondo.rect().adjusted(0, tam.height() / 5, 0, 0), Qt::AlignCenter,
               QStringLiteral("Recibo de Arrendamiento"));
    p.end();
    m_area->setBackground(fondo);
}

} // namespace shell::ui
