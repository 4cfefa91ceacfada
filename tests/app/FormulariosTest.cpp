#include "app/Formularios.h"
#include "capture/EditorPartida.h"
#include "capture/Partida.h"
#include "capture/ui/DetalleArticulos.h"
#include "capture/ui/frmFacturar.h"

#include "masterdata/ClienteDb.h"
#include "masterdata/ui/frmClientes.h"
#include "shell/Restauracion.h"
#include "shell/ui/FormHelpers.h"
#include "shell/ui/frmAyuda.h"
#include "support/BaseEsquema.h"
#include "support/ContextoForma.h"
#include "support/ListaClientes.h"
#include "support/TextoCortado.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QDir>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QWheelEvent>

#include <gtest/gtest.h>

using shell::ui::MIDZEV;

namespace {

// The forms that are built, each with the command or check that opens it.
const char *const kConstruidas[] = {
    "frmEmpresasuc",
    "frmfoliacion",
    "brwusuarios",
    "frmImportacionDatos",
    "frmImportaCatalogos40",
    "frmGridClientes",
    "frmGridArticulos",
    "frmAbout",
    "frmDescargas",
    "FrmRespaldoZEV",
    "frmGridUsuariosPac",
    "frmGridPacs",
    "frmFacturar",
    "frmCancelacionV20",
    "frmConsultaCancelacion",
    "frmDocumentos",
    "FRMREPORTES",
    "frmFacturar_Pagos",
};

// Forms that another form opens rather than a command: the document browser opens the
// cancellation, the capture form a customer's addendum and the complements, the issuer form and
// the series editor the issuer's name correction.
bool abiertaPorOtraForma(const QString &forma)
{
    static const QStringList kComplementos = {
        QStringLiteral("frmImpLocales"),          QStringLiteral("frmNotariosPublicos"),
        QStringLiteral("frmServParConstruccion"), QStringLiteral("frmComplementoIEDU"),
        QStringLiteral("frmComplementoINE"),      QStringLiteral("frmComercioExterior"),
        QStringLiteral("frmDatosNotario")};
    return forma == QStringLiteral("frmCancelacionMotivoV20") ||
           forma == QStringLiteral("FrmReinicializarSistema") ||
           forma.startsWith(QStringLiteral("frmAddenda")) || kComplementos.contains(forma);
}

// The button that closes each form. A form missing here closes with the first of the usual
// buttons (below) it has; one listed with no button has only its frame's close box.
const struct {
    const char *forma;
    const char *boton;
} kBotonCierre[] = {
    {"frmEmpresasuc", "CmdCancelar"}, {"brwusuarios", "Command4"}, {"frmGridClientes", "Command1"},
    {"frmGridArticulos", "Command1"}, {"frmAbout", "cmdOK"},       {"FrmRespaldoZEV", nullptr},
    {"frmGridUsuariosPac", nullptr},  {"frmGridPacs", nullptr},
};

// The buttons a form not listed above closes with, the first it has.
const QStringList kBotonesUsuales = {QStringLiteral("cmdSalir"), QStringLiteral("CmdSalir"),
                                     QStringLiteral("cmdCerrar"), QStringLiteral("cmdCancelar"),
                                     QStringLiteral("CmdCancelar")};

// The button that closes the form `w`: the one the table names, else the first of the usual buttons
// it has. Null when it has none; `soloMarco` tells a form that has only its frame's close box.
QAbstractButton *botonCierre(QWidget *w, const QString &forma, bool &soloMarco)
{
    soloMarco = false;
    QStringList nombres = kBotonesUsuales;
    for (const auto &b : kBotonCierre)
        if (forma == QLatin1String(b.forma)) {
            if (!b.boton) {
                soloMarco = true;
                return nullptr;
            }
            nombres = {QString::fromLatin1(b.boton)};
        }
    for (const QString &n : nombres)
        if (auto *b = w->findChild<QAbstractButton *>(n))
            return b;
    return nullptr;
}

// True when `w` lies in a scrolled panel of the form `forma`.
bool dentroDeDesplazable(const QWidget *w, const QWidget *forma)
{
    for (const QWidget *p = w->parentWidget(); p && p != forma; p = p->parentWidget())
        if (qobject_cast<const QAbstractScrollArea *>(p))
            return true;
    return false;
}

// True when the whole of `w` shows through every widget that holds it, up to `hasta`.
bool aLaVista(const QWidget *w, const QWidget *hasta)
{
    QRect visible = w->rect();
    for (const QWidget *p = w; p != hasta; p = p->parentWidget()) {
        if (!p->parentWidget())
            return false;
        visible = visible.translated(p->pos()) & p->parentWidget()->rect();
    }
    return visible.size() == w->size();
}

// The program's window with the program's own list of forms, the administrator signed in.
class FormulariosTest : public testsupport::BaseEsquema {
protected:
    void SetUp() override
    {
        BaseEsquema::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        estacion = std::make_unique<testsupport::ContextoForma>(sink, scratch(), QStringLiteral("ADMIN"));
        lista = app::formularios(*estacion->ctx, principal, ayuda);
        ventana = std::make_unique<MIDZEV>(*estacion->ctx, lista);
        principal = ventana.get();
    }
    void TearDown() override
    {
        ventana.reset();
        estacion.reset();
        BaseEsquema::TearDown();
    }
    QStringList abiertas() const
    {
        QStringList out;
        for (auto *m : ventana->area()->subWindowList())
            out << m->objectName();
        return out;
    }
    void cierraTodas()
    {
        for (auto *m : ventana->area()->subWindowList())
            delete m;
    }
    // The window laid over the whole of the screen of `tam`, as the program lays it over its screen,
    // and shown. The binary is given an office's screen and a small one beside its usual one.
    void ocupaPantalla(QSize tam)
    {
        QScreen *pantalla = nullptr;
        for (QScreen *s : QGuiApplication::screens())
            if (s->geometry().size() == tam)
                pantalla = s;
        ASSERT_TRUE(pantalla) << "no screen of " << tam.width() << "x" << tam.height()
                              << ": ctest runs this binary with the screens of tests/app/pantallas.json";
        ventana->hide();
        ventana->setScreen(pantalla);
        ventana->setGeometry(pantalla->availableGeometry());
        ventana->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(ventana.get()));
        ASSERT_EQ(ventana->screen(), pantalla);
    }
    // Events, queued calls and deferred deletions run out.
    static void despacha()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
    }

    platform::RecordingSink sink;
    shell::ui::ModAyuda ayuda;
    MIDZEV *principal = nullptr;
    std::unique_ptr<testsupport::ContextoForma> estacion;
    shell::ui::Formularios lista;
    std::unique_ptr<MIDZEV> ventana;
};

TEST_P(FormulariosTest, everyBuiltFormIsListedAndEveryListedFormHasACommand)
{
    for (const char *f : kConstruidas)
        EXPECT_TRUE(lista.contains(QString::fromLatin1(f)))
            << f << " is built but the program does not list it";
    for (const QString &f : app::formulariosInicio())
        EXPECT_TRUE(lista.contains(f)) << f.toStdString() << ": a start-up check opens it";

    QStringList alcanzables = app::formulariosInicio();
    for (const auto &c : shell::ui::comandos())
        alcanzables << c.formulario;
    for (auto it = lista.cbegin(); it != lista.cend(); ++it)
        EXPECT_TRUE(alcanzables.contains(it.key()) || abiertaPorOtraForma(it.key()))
            << it.key().toStdString() << " is opened by nothing";
}

TEST_P(FormulariosTest, aFormOpenedFromAMaximisedOneComesInFrontOfIt)
{
    ventana->show();
    QWidget *navegador = ventana->abre(QStringLiteral("frmDocumentos"));
    ASSERT_NE(navegador, nullptr);
    auto *marco = qobject_cast<QMdiSubWindow *>(navegador->parentWidget());
    ASSERT_NE(marco, nullptr);
    marco->showMaximized();
    QCoreApplication::processEvents();
    QWidget *dialogo = ventana->abre(QStringLiteral("frmCancelacionMotivoV20"));
    ASSERT_NE(dialogo, nullptr);
    QCoreApplication::processEvents();
    auto *marcoDialogo = qobject_cast<QMdiSubWindow *>(dialogo->parentWidget());
    ASSERT_NE(marcoDialogo, nullptr);
    EXPECT_TRUE(dialogo->isVisible());
    EXPECT_EQ(ventana->area()->activeSubWindow(), marcoDialogo);
    EXPECT_EQ(ventana->area()->subWindowList(QMdiArea::StackingOrder).last(), marcoDialogo)
        << "on top of the maximised browser";
    cierraTodas();
}

// A window of its own opened by "Agregar" in a list that the main window's menu opened: in front,
// active, whole within the work area (below the toolbar) and centred across it, on an office's
// screen and on a small one.
TEST_P(FormulariosTest, anEditorOpenedFromAListComesInFrontWithinTheWorkArea)
{
    const struct {
        const char *elemento; // the menu item that opens the list
        const char *lista;
        const char *editor;
        const char *titulo;
    } casos[] = {
        {"Articulos", "frmGridArticulos", "frmArticulos", "Agregando un artículo"},
        {"Pacs", "frmGridPacs", "frmPacs", "Agregando un Pac"},
    };
    for (const QSize tam : {QSize(1366, 768), QSize(1280, 720)}) {
        ocupaPantalla(tam);
        if (HasFatalFailure())
            return;
        const QWidget *vista = ventana->area()->viewport();
        const QRect trabajo(vista->mapToGlobal(QPoint(0, 0)), vista->size());
        ASSERT_GT(trabajo.top(), ventana->barra()->mapToGlobal(QPoint(0, 0)).y()) << "below the toolbar";
        for (const auto &c : casos) {
            const std::string que = std::string(c.editor) + " at " + std::to_string(tam.width());
            cierraTodas();
            sink.messages.clear();
            QAction *accion = ventana->accionElemento(QString::fromUtf8(c.elemento));
            ASSERT_TRUE(accion && accion->isEnabled()) << que;
            accion->trigger();
            auto *marco = ventana->area()->activeSubWindow();
            ASSERT_TRUE(marco && marco->widget()) << que;
            ASSERT_EQ(marco->widget()->objectName(), QLatin1String(c.lista)) << que;
            auto *agregar = marco->widget()->findChild<QPushButton *>(QStringLiteral("cmdAgregar"));
            ASSERT_TRUE(agregar) << que;
            QTest::mouseClick(agregar, Qt::LeftButton);
            QWidget *editor = nullptr;
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->objectName() == QLatin1String(c.editor) && w->isVisible())
                    editor = w;
            ASSERT_TRUE(editor) << que << ": " << testsupport::mensajes(sink);
            EXPECT_EQ(editor->windowTitle(), QString::fromUtf8(c.titulo)) << que;
            EXPECT_TRUE(QTest::qWaitForWindowActive(editor)) << que;
            EXPECT_EQ(QApplication::activeWindow(), editor) << que;
            const QRect r = editor->frameGeometry();
            EXPECT_TRUE(trabajo.contains(r))
                << que << " at " << r.x() << "," << r.y() << " " << r.width() << "x" << r.height()
                << ", work area " << trabajo.x() << "," << trabajo.y() << " " << trabajo.width() << "x"
                << trabajo.height();
            // Placed before the display drew its frame, it may be off by the frame's thickness.
            EXPECT_LE(std::abs((r.left() - trabajo.left()) - (trabajo.right() - r.right())),
                      r.width() - editor->width() + 1)
                << que << ": not centred";
            editor->close();
            despacha();
        }
    }
    cierraTodas();
}

// "Buscar Cliente" in the payment form opened from the main window, while "Registro de Folios" is
// open too: once the customer is picked and the list closes, the payment form is in front again,
// not the other list the work area would take next.
TEST_P(FormulariosTest, afterTheCustomerListThePaymentFormIsInFrontOfTheOtherLists)
{
    masterdata::Cliente cliente;
    cliente.contribuyente = QStringLiteral("ESCUELA KEMPER URGATE");
    cliente.rfc = QStringLiteral("EKU9003173C9");
    cliente.cp = QStringLiteral("06600");
    ASSERT_TRUE(masterdata::insertaCliente(
                    estacion->ctx->db(),
                    {estacion->ctx->UsuarioActual, shell::MarcaLectura(estacion->ctx->db())}, cliente)
                    .ok());
    ocupaPantalla(QSize(1366, 768));
    if (HasFatalFailure())
        return;
    QTest::mouseClick(ventana->boton(2), Qt::LeftButton);
    ASSERT_EQ(abiertas(), QStringList{QStringLiteral("frmfoliacion")}) << testsupport::mensajes(sink);
    QAction *pagos = ventana->accionElemento(QStringLiteral("Recepción de Pagos"));
    ASSERT_TRUE(pagos);
    pagos->trigger();
    despacha();
    QMdiSubWindow *marco = ventana->area()->activeSubWindow();
    ASSERT_TRUE(marco && marco->widget());
    ASSERT_EQ(marco->widget()->objectName(), u"frmFacturar_Pagos");
    QWidget *forma = marco->widget();

    QTest::mouseClick(forma->findChild<QPushButton *>(QStringLiteral("cmdBuscarCliente")), Qt::LeftButton);
    auto *marcoLista = ventana->area()->activeSubWindow();
    ASSERT_TRUE(marcoLista && marcoLista != marco) << "the list opens in front";
    QPointer<masterdata::ui::frmGridClientes> elegida =
        qobject_cast<masterdata::ui::frmGridClientes *>(marcoLista->widget());
    testsupport::eligeUnicoCliente(elegida);
    if (HasFatalFailure())
        return;
    despacha();
    EXPECT_TRUE(elegida.isNull()) << "the list closed";
    EXPECT_EQ(forma->findChild<QLineEdit *>(QStringLiteral("txtRFC"))->text(), u"EKU9003173C9");
    EXPECT_EQ(abiertas(), (QStringList{QStringLiteral("frmfoliacion"), QStringLiteral("frmFacturar_Pagos")}));
    EXPECT_EQ(ventana->area()->activeSubWindow(), marco);
    EXPECT_EQ(ventana->area()->subWindowList(QMdiArea::StackingOrder).last(), marco)
        << "on top of the other list";
    cierraTodas();
}

TEST_P(FormulariosTest, everyCommandOpensItsForm)
{
    int abiertos = 0;
    for (const auto &c : shell::ui::comandos()) {
        if (c.formulario.isEmpty() || !lista.contains(c.formulario))
            continue;
        const std::string que =
            (c.elemento.isEmpty() ? QStringLiteral("botón %1").arg(c.boton) : c.elemento).toStdString();
        cierraTodas();
        sink.messages.clear();
        if (c.elemento.isEmpty()) {
            ASSERT_TRUE(ventana->boton(c.boton)) << que;
            EXPECT_TRUE(ventana->boton(c.boton)->isEnabled()) << que;
            ventana->posiciones(c.boton);
        } else {
            ASSERT_TRUE(ventana->accionElemento(c.elemento)) << que;
            EXPECT_TRUE(ventana->accionElemento(c.elemento)->isEnabled()) << que;
            ventana->elemento(c.elemento);
        }
        EXPECT_EQ(abiertas(), QStringList{c.formulario}) << que;
        auto *activa = ventana->area()->activeSubWindow();
        ASSERT_TRUE(activa && activa->widget()) << que;
        EXPECT_EQ(activa->widget()->objectName(), c.formulario) << que;
        ++abiertos;
    }
    EXPECT_EQ(abiertos, int(std::size(kConstruidas)));
}

TEST_P(FormulariosTest, everyFormClosesItsOwnFrameAndOpensAgain)
{
    const auto asienta = [] {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    };
    ventana->show();
    for (auto it = lista.cbegin(); it != lista.cend(); ++it) {
        const QString &forma = it.key();
        const std::string que = forma.toStdString();
        cierraTodas();
        for (int vez = 1; vez <= 2; ++vez) {
            sink.messages.clear();
            QWidget *w = ventana->abre(forma);
            ASSERT_TRUE(w) << que << ", time " << vez;
            asienta();
            auto *marco = ventana->area()->activeSubWindow();
            ASSERT_TRUE(marco) << que << ", time " << vez;
            EXPECT_EQ(marco->widget(), w) << que << ", time " << vez;
            EXPECT_TRUE(w->isVisible()) << que << ", time " << vez << " opened an empty frame";
            bool soloMarco = false;
            QAbstractButton *b = botonCierre(w, forma, soloMarco);
            if (soloMarco) {
                marco->close();
            } else {
                ASSERT_TRUE(b) << que << " has no button to close it";
                b->click();
            }
            asienta();
            EXPECT_EQ(abiertas(), QStringList{}) << que << ", time " << vez << " left its frame behind";
        }
    }
}

// Closing the program asks each open form as its own Salir does: "No" at a form holding a typed
// receipt keeps it, with what it holds, and the program open; "Yes" closes both. A form holding
// nothing typed asks nothing.
TEST_P(FormulariosTest, closingTheProgramAsksEachFormHoldingWhatWasNotSaved)
{
    ventana->show();
    QSignalSpy cierre(ventana.get(), &MIDZEV::cierraAplicacion);
    ASSERT_TRUE(ventana->abre(QStringLiteral("frmAbout")));
    auto *f = qobject_cast<capture::ui::frmFacturar *>(ventana->abre(QStringLiteral("frmFacturar")));
    ASSERT_TRUE(f);
    f->txtRFC->setEditText(QStringLiteral("URE180429TM6"));
    const QString pregunta =
        QStringLiteral("Hay datos capturados que no se han guardado. ¿Desea salir sin guardarlos?");
    const struct {
        const char *boton; // "Cerrar" or the title bar's close box
        platform::Answer forma;
        bool cierra;
    } casos[] = {{"Cerrar", platform::Answer::No, false},
                 {"barra", platform::Answer::No, false},
                 {"Cerrar", platform::Answer::Yes, true}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.boton);
        sink.messages.clear();
        sink.answers = {platform::Answer::Yes, c.forma};
        if (QLatin1String(c.boton) == QLatin1String("Cerrar"))
            ventana->posiciones(13);
        else
            ventana->close();
        despacha();
        QStringList textos;
        for (const auto &m : sink.messages)
            textos << m.text;
        EXPECT_EQ(textos,
                  (QStringList{QStringLiteral("En estos momentos se cerrará la aplicación"), pregunta}));
        EXPECT_EQ(cierre.count(), c.cierra ? 1 : 0);
        EXPECT_EQ(ventana->isVisible(), !c.cierra);
        if (!c.cierra) {
            ASSERT_TRUE(abiertas().contains(QStringLiteral("frmFacturar")));
            EXPECT_EQ(f->txtRFC->currentText(), QStringLiteral("URE180429TM6"));
        }
    }
}

// Each form as the program first shows it in a main window of an office's screen (1366x768) and
// of a small one (1280x720): its frame wholly on the work area and centred, so that its title bar
// and its buttons are in sight without scrolling the main window; the program's icon on the frame;
// no text cut. With TELORINA_CAPTURAS naming a folder, the window is saved there as
// <form>-<width>.png for a person to look at.
TEST_P(FormulariosTest, everyFormOpensWholeWithItsTextUncut)
{
    const QString capturas = qEnvironmentVariable("TELORINA_CAPTURAS");
    for (const QSize pantalla : {QSize(1366, 768), QSize(1280, 720)}) {
        ventana->resize(pantalla);
        ventana->show();
        for (auto it = lista.cbegin(); it != lista.cend(); ++it) {
            const QString &forma = it.key();
            const std::string que = forma.toStdString() + " at " + std::to_string(pantalla.width());
            cierraTodas();
            sink.messages.clear();
            QWidget *w = ventana->abre(forma);
            ASSERT_TRUE(w) << que;
            for (int i = 0; i < 3; ++i)
                QCoreApplication::processEvents();
            auto *marco = ventana->area()->activeSubWindow();
            ASSERT_TRUE(marco) << que;
            const QRect area = ventana->area()->viewport()->rect();
            const QRect r = marco->geometry();
            EXPECT_GE(r.top(), 0) << que << ": its title bar is above the work area";
            EXPECT_GE(r.left(), 0) << que;
            EXPECT_LE(r.right(), area.right())
                << que << ": wider than the work area (" << r.width() << " > " << area.width() << ")";
            EXPECT_LE(std::abs(r.left() - (area.right() - r.right())), 2) << que << ": not centred";
            EXPECT_LE(r.bottom(), area.bottom()) << que << ": taller than the work area";
            EXPECT_LE(std::abs(r.top() - (area.bottom() - r.bottom())), 2) << que << ": not centred";
            EXPECT_FALSE(ventana->area()->verticalScrollBar()->isVisible()) << que;
            // A long form scrolls its fields inside itself; its own buttons stay whole in sight.
            int enVista = 0;
            for (auto *b : w->findChildren<QAbstractButton *>()) {
                // Buttons kept out of the form on purpose (only their shortcuts act) are not looked for.
                const QRect donde(b->mapTo(w, QPoint(0, 0)), b->size());
                if (!b->isVisibleTo(w) || dentroDeDesplazable(b, w) || !w->rect().intersects(donde))
                    continue;
                EXPECT_TRUE(aLaVista(b, ventana->area()->viewport()))
                    << que << ": " << b->objectName().toStdString() << " is not wholly in sight";
                ++enVista;
            }
            bool soloMarco = false;
            if (QAbstractButton *cierre = botonCierre(w, forma, soloMarco)) {
                EXPECT_FALSE(dentroDeDesplazable(cierre, w)) << que << ": its closing button scrolls away";
                EXPECT_TRUE(aLaVista(cierre, ventana->area()->viewport())) << que;
            } else {
                EXPECT_TRUE(soloMarco) << que << " has no button to close it";
            }
            EXPECT_GT(enVista + int(soloMarco), 0) << que;
            EXPECT_FALSE(marco->windowIcon().isNull()) << que;
            EXPECT_EQ(marco->windowIcon().cacheKey(), shell::ui::iconoPrograma().cacheKey()) << que;
            const QStringList cortado = testsupport::textoCortado(w);
            EXPECT_TRUE(cortado.isEmpty())
                << que << ":\n  " << cortado.join(QStringLiteral("\n  ")).toStdString();
            if (!capturas.isEmpty())
                marco->grab().save(
                    QDir(capturas).filePath(forma + QStringLiteral("-%1.png").arg(pantalla.width())));
        }
    }
}

// The capture form and the document browser open as large as their content asks within the work
// area of an office's screen and of a small one: the capture form's header without a scroll bar
// where it fits, the browser over the whole height for its list.
TEST_P(FormulariosTest, theCaptureFormAndTheBrowserOpenLargeEnoughForTheirContent)
{
    for (const QSize pantalla : {QSize(1366, 768), QSize(1280, 720)}) {
        ventana->resize(pantalla);
        ventana->show();
        const QRect area = ventana->area()->viewport()->rect();
        for (const char *forma : {"frmFacturar", "frmDocumentos"}) {
            const std::string que = std::string(forma) + " at " + std::to_string(pantalla.width());
            cierraTodas();
            QWidget *w = ventana->abre(QString::fromLatin1(forma));
            ASSERT_TRUE(w) << que;
            for (int i = 0; i < 3; ++i)
                QCoreApplication::processEvents();
            auto *marco = ventana->area()->activeSubWindow();
            ASSERT_TRUE(marco) << que;
            EXPECT_GE(marco->height(), area.height() * 9 / 10)
                << que << ": " << marco->height() << " of " << area.height();
            if (auto *panel = w->findChild<QAbstractScrollArea *>(QStringLiteral("frameFondoEncabezado"))) {
                const QWidget *contenido = static_cast<QScrollArea *>(panel)->widget();
                EXPECT_TRUE(marco->height() >= area.height() - 2 ||
                            contenido->height() <= panel->viewport()->height())
                    << que << ": the header scrolls while the work area has room";
                EXPECT_GE(marco->width(), std::min(area.width(), contenido->sizeHint().width())) << que;
            }
        }
    }
    cierraTodas();
}

// An office's values as the forms show them at an office's screen and a small one: the issuer's
// RFC and short codes, a customer's RFC and an article's price in their lists, and the lease
// form's line and totals for a rent of 10,000.00. None is cut.
TEST_P(FormulariosTest, anOfficesValuesShowWhole)
{
    ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO VARSIS (RFC, CONTRIBUYENTE) VALUES (?, ?)"),
                          {QStringLiteral("EKU9003173C9"), QStringLiteral("ESCUELA KEMPER URGATE")})
                    .ok());
    ASSERT_TRUE(
        db().exec(QStringLiteral("INSERT INTO CLIENTES (CONTRIBUYENTE, RFC, DIRECCION) VALUES (?, ?, ?)"),
                  {QStringLiteral("UNIVERSIDAD ROBOTICA ESPAÑOLA"), QStringLiteral("URE180429TM6"),
                   QStringLiteral("AV. CENTRAL 10")})
            .ok());
    ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO ARTICULOS (ARTICULO, DESCRIPCION, UNIDAD, PRECIO) "
                                         "VALUES (?, ?, ?, ?)"),
                          {QStringLiteral("RENTA1"), QStringLiteral("RENTA DE LOCAL COMERCIAL"),
                           QStringLiteral("PZA"), 10000})
                    .ok());
    const auto sinCortes = [](QWidget *w, const std::string &que) {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        const QStringList cortado = testsupport::textoCortado(w);
        EXPECT_TRUE(cortado.isEmpty())
            << que << ":\n  " << cortado.join(QStringLiteral("\n  ")).toStdString();
    };
    for (const QSize pantalla : {QSize(1366, 768), QSize(1280, 720)}) {
        const std::string en = " at " + std::to_string(pantalla.width());
        ventana->resize(pantalla);
        ventana->show();

        cierraTodas();
        QWidget *emisor = ventana->abre(QStringLiteral("frmEmpresasuc"));
        ASSERT_TRUE(emisor);
        for (const auto &[caja, valor] :
             {std::pair{"txtCP", "06600"}, std::pair{"txtCurp", "XEXX010101HNEXXXA4"},
              std::pair{"txtTelefono", "5555555555"}, std::pair{"txtTelefono2", "5555555555"},
              std::pair{"txtFax", "5555555555"}})
            testsupport::teclea(testsupport::hijo<QLineEdit>(emisor, caja), QString::fromLatin1(valor));
        EXPECT_EQ(testsupport::hijo<QLineEdit>(emisor, "txtRFC")->text(), QStringLiteral("EKU9003173C9"));
        sinCortes(emisor, "frmEmpresasuc" + en);

        for (const char *catalogo : {"frmGridClientes", "frmGridArticulos"}) {
            cierraTodas();
            QWidget *w = ventana->abre(QString::fromLatin1(catalogo));
            ASSERT_TRUE(w) << catalogo;
            sinCortes(w, catalogo + en);
        }

        cierraTodas();
        auto *captura =
            qobject_cast<capture::ui::frmFacturar *>(ventana->abre(QStringLiteral("frmFacturar")));
        ASSERT_TRUE(captura);
        // The line as the line editor hands it over.
        capture::EdicionPartida e;
        e.linea.articulo = QStringLiteral("RENTA1");
        e.linea.descripcion = QStringLiteral("RENTA DE LOCAL COMERCIAL");
        e.linea.unidad = QStringLiteral("PZA");
        e.linea.cantidad = *platform::Decimal::parse(QStringLiteral("1"));
        e.linea.precio = *platform::Decimal::parse(QStringLiteral("10000"));
        e.linea.claveProdServ = QStringLiteral("80131500");
        e.linea.claveUnidad = QStringLiteral("E48");
        e.linea.objetoImp = QStringLiteral("02");
        e.linea.porcentajeIva = *platform::Decimal::parse(QStringLiteral("16"));
        e.impuestos = {capture::ImpuestoPartida{QStringLiteral("RENTA1"),
                                                QStringLiteral("Traslado"),
                                                QStringLiteral("IVA"),
                                                QStringLiteral("Tasa"),
                                                {},
                                                *platform::Decimal::parse(QStringLiteral("0.16")),
                                                {},
                                                std::nullopt}};
        testsupport::teclea(captura->txtNombreCliente->lineEdit(),
                            QStringLiteral("UNIVERSIDAD ROBOTICA ESPAÑOLA"));
        capture::CalcularValores(e.linea, e.impuestos);
        auto aceptada = captura->detalle->partidas().acepta(e, captura->detalle->parametros());
        ASSERT_TRUE(aceptada.ok()) << aceptada.error().text().toStdString();
        ASSERT_TRUE(captura->detalle->recalcula().ok());
        EXPECT_EQ(captura->detalle->tdbSubtotal->text(), QStringLiteral("$10,000.00"));
        captura->TabControl->setCurrentIndex(1);
        sinCortes(captura, "frmFacturar" + en);
    }
    cierraTodas();
}

// What a box shows, to tell whether the wheel turned it.
QString valorDe(QWidget *w)
{
    if (auto *c = qobject_cast<QComboBox *>(w))
        return QString::number(c->currentIndex()) + QLatin1Char('|') + c->currentText();
    if (auto *d = qobject_cast<QDateTimeEdit *>(w))
        return d->dateTime().toString(Qt::ISODate);
    return static_cast<QAbstractSpinBox *>(w)->text();
}

// Three notches one way and four the other over the middle of `w`, as a mouse sends them.
void gira(QWidget *w)
{
    const QPointF centro = QRectF(w->rect()).center();
    for (const int paso : {120, 120, 120, -120, -120, -120, -120}) {
        // What QApplication does before it delivers a real wheel event, which a test cannot send:
        // a widget whose policy takes the focus from the wheel is given it first.
        if ((w->focusPolicy() & Qt::WheelFocus) == Qt::WheelFocus)
            w->setFocus(Qt::MouseFocusReason);
        QWheelEvent e(centro, w->mapToGlobal(centro), QPoint(), QPoint(0, paso), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(w, &e);
        QCoreApplication::processEvents();
    }
}

// The capture and payment forms as the program opens them: the wheel over a combo, number or date
// box without the focus leaves its value alone (and opens nothing); with the focus it turns it.
TEST_P(FormulariosTest, theWheelChangesOnlyTheBoxThatHasTheFocus)
{
    ventana->resize(1366, 740);
    ventana->show();
    ventana->activateWindow();
    for (const char *nombre : {"frmFacturar", "frmFacturar_Pagos"}) {
        const QString forma = QString::fromLatin1(nombre);
        cierraTodas();
        QWidget *w = ventana->abre(forma);
        ASSERT_TRUE(w) << nombre;
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        QList<QWidget *> cajas;
        for (auto *c : w->findChildren<QComboBox *>())
            cajas << c;
        for (auto *c : w->findChildren<QAbstractSpinBox *>())
            cajas << c;
        ASSERT_GE(cajas.size(), 3) << nombre;
        auto *lejos = w->findChild<QAbstractButton *>();
        ASSERT_TRUE(lejos) << nombre;
        sink.messages.clear();
        for (QWidget *caja : cajas) {
            const std::string que = forma.toStdString() + "." + caja->objectName().toStdString();
            caja->setEnabled(true);
            lejos->setFocus();
            const QString antes = valorDe(caja);
            gira(caja);
            EXPECT_EQ(valorDe(caja), antes) << que << " turned by the wheel without the focus";
            EXPECT_EQ(abiertas(), QStringList{forma}) << que << " opened a form by the wheel";
        }
        EXPECT_TRUE(sink.messages.isEmpty()) << nombre << ": " << testsupport::mensajes(sink);

        // The same wheel turns the box the operator is in: the events above did reach the boxes.
        QWidget *conFoco = nullptr;
        for (auto *c : w->findChildren<QComboBox *>())
            if (!conFoco && c->isEnabled() && c->count() >= 2 && c->currentIndex() < c->count() - 1 &&
                !c->objectName().contains(QStringLiteral("Addenda"), Qt::CaseInsensitive))
                conFoco = c;
        for (auto *d : w->findChildren<QDateTimeEdit *>())
            if (!conFoco && d->isEnabled() && !d->isReadOnly())
                conFoco = d;
        ASSERT_TRUE(conFoco) << nombre;
        shell::ui::traeAlFrente(conFoco);
        conFoco->setFocus();
        ASSERT_TRUE(conFoco->hasFocus()) << nombre;
        const QString antes = valorDe(conFoco);
        QWheelEvent e(QPointF(5, 5), conFoco->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(conFoco, &e);
        EXPECT_NE(valorDe(conFoco), antes) << nombre << "." << conFoco->objectName().toStdString();
    }
}

// The start-up checks open their forms before the window is shown: each is fitted to the work area
// the window shows, not squeezed into the one the hidden window had.
TEST_P(FormulariosTest, formsOpenedBeforeTheWindowShowsFitTheWorkAreaItShows)
{
    ventana->resize(1280, 770);
    for (const QString &forma : app::formulariosInicio())
        ASSERT_TRUE(ventana->abre(forma)) << forma.toStdString();
    ventana->show();
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    const QRect area = ventana->area()->viewport()->rect();
    for (auto *marco : ventana->area()->subWindowList()) {
        const std::string que = marco->objectName().toStdString();
        EXPECT_GE(marco->height(), std::min(marco->sizeHint().height(), area.height())) << que;
        EXPECT_GE(marco->width(), std::min(marco->sizeHint().width(), area.width())) << que;
        EXPECT_GE(marco->y(), 0) << que;
        EXPECT_TRUE(testsupport::textoCortado(marco->widget()).isEmpty()) << que;
    }
}

TEST_P(FormulariosTest, theIssuerCheckAtStartOpensTheIssuerForm)
{
    struct Caso {
        const char *denominacion;
        bool abre;
    };
    const Caso casos[] = {{"", true}, {"ESCUELA KEMPER URGATE", false}};
    for (const auto &c : casos) {
        cierraTodas();
        sink.messages.clear();
        ejecuta(QStringLiteral("DELETE FROM VARSIS"));
        ejecuta(QStringLiteral("INSERT INTO VARSIS (RFC, Denominacion) VALUES ('EKU9003173C9', ?)"),
                {QString::fromLatin1(c.denominacion)});
        setup::PasosCarga pasos;
        app::revisionesInicio(pasos, *estacion->ctx, *ventana);
        ASSERT_TRUE(pasos.ValidaDenominacion);
        pasos.ValidaDenominacion();
        EXPECT_EQ(abiertas().contains(QStringLiteral("frmEmpresasuc")), c.abre) << c.denominacion;
        EXPECT_EQ(sink.messages.size() == 1, c.abre) << testsupport::mensajes(sink);
    }
}

// On a database without catalogs the start opens their import first; the issuer form, whose regimes
// come from them, opens once the import is closed, and with the list still empty its save says
// what fills it instead of asking for a regime.
TEST_P(FormulariosTest, theIssuerFormWaitsForTheCatalogImport)
{
    cierraTodas();
    ejecuta(QStringLiteral("DELETE FROM CAT_EXPORTACION"));
    ejecuta(QStringLiteral("DELETE FROM CAT_REGIMENFISCAL"));
    ejecuta(QStringLiteral("DELETE FROM VARSIS"));
    ejecuta(QStringLiteral("INSERT INTO VARSIS (RFC, Denominacion) VALUES ('EKU9003173C9', '')"));
    setup::PasosCarga pasos;
    app::revisionesInicio(pasos, *estacion->ctx, *ventana);
    pasos.ValidaCatalogos40();
    pasos.ValidaDenominacion();
    QCoreApplication::processEvents();
    EXPECT_EQ(abiertas(), QStringList{QStringLiteral("frmImportaCatalogos40")});
    ASSERT_EQ(sink.messages.size(), 1) << testsupport::mensajes(sink);
    EXPECT_EQ(sink.messages[0].title, QStringLiteral("Descargar Plantilla"));

    QWidget *importa = ventana->area()->subWindowList().value(0)->widget();
    ASSERT_TRUE(importa);
    sink.messages.clear();
    QTest::mouseClick(importa->findChild<QPushButton *>(QStringLiteral("cmdSalir")), Qt::LeftButton);
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    ASSERT_EQ(abiertas(), QStringList{QStringLiteral("frmEmpresasuc")});
    ASSERT_EQ(sink.messages.size(), 1) << testsupport::mensajes(sink);
    EXPECT_EQ(sink.messages[0].title, QStringLiteral("Denominación sin Régimen Societario"));

    QWidget *emisor = ventana->area()->subWindowList().value(0)->widget();
    auto *regimen = emisor->findChild<QComboBox *>(QStringLiteral("CmbRegimen"));
    ASSERT_TRUE(regimen);
    EXPECT_EQ(regimen->count(), 0);
    sink.messages.clear();
    QTest::mouseClick(emisor->findChild<QPushButton *>(QStringLiteral("CmdGuardar")), Qt::LeftButton);
    const auto dice = [this](const char *texto) {
        for (const auto &m : sink.messages)
            if (m.text.contains(QString::fromUtf8(texto)))
                return true;
        return false;
    };
    EXPECT_TRUE(dice("importe primero los catálogos CFDI 4.0")) << testsupport::mensajes(sink);
    EXPECT_FALSE(dice("El Régimen es requerido.")) << testsupport::mensajes(sink);
    cierraTodas();
}

TEST_P(FormulariosTest, theIssuerFormsNotaryButtonOpensTheNotarysDataBesideIt)
{
    cierraTodas();
    QWidget *emisor = ventana->abre(QStringLiteral("frmEmpresasuc"));
    ASSERT_TRUE(emisor);
    auto *boton = emisor->findChild<QAbstractButton *>(QStringLiteral("cmdNotariosPublicos"));
    ASSERT_TRUE(boton);
    boton->click();
    // Not modal: the issuer form stays open beside the notary's data.
    EXPECT_EQ(abiertas(), (QStringList{QStringLiteral("frmEmpresasuc"), QStringLiteral("frmDatosNotario")}));
    auto *activa = ventana->area()->activeSubWindow();
    ASSERT_TRUE(activa && activa->widget());
    EXPECT_EQ(activa->widget()->objectName(), QStringLiteral("frmDatosNotario"));
    EXPECT_TRUE(activa->widget()->findChild<QWidget *>(QStringLiteral("txtCURP")));
}

TELORINA_DB_TEST_SUITE(FormulariosTest);

} // namespace

// The capture form as the program opens it on an office's screen and on a small one: unfolding
// "Datos del Cliente" pushes no field off the form. Every field shown lies inside the form across,
// and up and down too unless it is in the form's scrolled panel; the unfolded panel's own fields
// are wholly in sight.
TEST_P(FormulariosTest, unfoldingTheCustomersDataKeepsEveryFieldOnTheCaptureForm)
{
    for (const QSize pantalla : {QSize(1366, 768), QSize(1280, 720)}) {
        const std::string que = "at " + std::to_string(pantalla.width());
        ventana->resize(pantalla);
        ventana->show();
        cierraTodas();
        QWidget *w = ventana->abre(QStringLiteral("frmFacturar"));
        ASSERT_TRUE(w) << que;
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        auto *cliente = w->findChild<QWidget *>(QStringLiteral("frameDatosClienteContenido"));
        ASSERT_TRUE(cliente && cliente->isHidden()) << que << ": the panel opens folded";
        w->findChild<QToolButton *>(QStringLiteral("cmdVerDatosCliente"))->click();
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        ASSERT_TRUE(cliente->isVisibleTo(w)) << que;
        const QRect area = ventana->area()->viewport()->rect();
        EXPECT_TRUE(area.contains(w->parentWidget()->geometry())) << que << ": the frame left the work area";
        int campos = 0;
        for (auto *c : w->findChildren<QWidget *>()) {
            const bool campo = qobject_cast<QLineEdit *>(c) || qobject_cast<QComboBox *>(c) ||
                               qobject_cast<QAbstractButton *>(c) || qobject_cast<QAbstractSpinBox *>(c);
            if (!campo || !c->isVisibleTo(w) || qobject_cast<QLineEdit *>(c->parentWidget()) ||
                qobject_cast<QComboBox *>(c->parentWidget()))
                continue;
            const QRect r(c->mapTo(w, QPoint(0, 0)), c->size());
            const std::string nombre = que + ": " + c->objectName().toStdString();
            EXPECT_GE(r.left(), 0) << nombre;
            EXPECT_LE(r.right(), w->rect().right()) << nombre << " is pushed off the form's right side";
            if (!dentroDeDesplazable(c, w)) {
                EXPECT_GE(r.top(), 0) << nombre;
                EXPECT_LE(r.bottom(), w->rect().bottom()) << nombre << " is pushed below the form";
            }
            if (cliente->isAncestorOf(c)) {
                EXPECT_TRUE(aLaVista(c, w)) << nombre << " of the unfolded panel is not in sight";
                ++campos;
            }
        }
        EXPECT_GE(campos, 10) << que << ": the panel's fields were looked at";
    }
}
