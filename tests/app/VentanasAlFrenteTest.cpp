// A window an action opens, or opens again, comes in front and active over the form that asked,
// however that form lies in the main window's work area (maximised here, as offices keep them).

#include "app/Formularios.h"

#include "cfdi/BaseCfdi40.h"
#include "masterdata/ClienteDb.h"
#include "shell/Restauracion.h"
#include "shell/ui/frmAyuda.h"
#include "support/ContextoForma.h"

#include <QApplication>
#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <functional>

#include <gtest/gtest.h>

namespace {

class VentanasAlFrenteTest : public pruebacfdi::BaseCfdi40 {
protected:
    void SetUp() override
    {
        BaseCfdi40::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // A stamped lease receipt for the browser to cancel.
        encabezado(4, {{QStringLiteral("CANCELADA"), 0}});
        ejecuta(QStringLiteral("INSERT INTO DATOSELECTRONICA (SERIE, FOLIO, UUID) VALUES ('A', 4, "
                               "'6F35D3B5-3651-4370-BC2C-000000000004')"));
        estacion = std::make_unique<testsupport::ContextoForma>(sink, scratch(), QStringLiteral("ADMIN"));
        estacion->ctx->RFCContribuyente = QStringLiteral("EKU9003173C9");
        lista = app::formularios(*estacion->ctx, principal, ayuda);
        ventana = std::make_unique<shell::ui::MIDZEV>(*estacion->ctx, lista);
        principal = ventana.get();
        ventana->setGeometry(QApplication::primaryScreen()->availableGeometry());
        ventana->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(ventana.get()));
    }
    void TearDown() override
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w != ventana.get() && w->objectName().startsWith(u"frm"))
                delete w;
        ventana.reset();
        estacion.reset();
        BaseCfdi40::TearDown();
    }

public:
    static void despacha()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
    }
    // The form opened as the menu opens it, its frame maximised.
    QWidget *abreMaximizada(const char *forma)
    {
        QWidget *w = ventana->abre(QString::fromLatin1(forma));
        if (!w)
            return nullptr;
        auto *marco = qobject_cast<QMdiSubWindow *>(w->parentWidget());
        if (!marco)
            return nullptr;
        marco->showMaximized();
        despacha();
        return w;
    }
    // The visible window of that name, in the work area or of its own.
    static QWidget *abierta(const char *nombre)
    {
        for (QWidget *w : QApplication::allWidgets())
            // The work area names a form's frame after it too: the form itself is wanted.
            if (w->objectName() == QLatin1String(nombre) && w->isVisible() &&
                !qobject_cast<QMdiSubWindow *>(w))
                return w;
        return nullptr;
    }
    // In front and active: the work area's active frame and the top of its stack, or the
    // application's active window.
    std::string alFrente(QWidget *w)
    {
        if (auto *marco = qobject_cast<QMdiSubWindow *>(w->parentWidget())) {
            const auto pila = ventana->area()->subWindowList(QMdiArea::StackingOrder);
            if (ventana->area()->activeSubWindow() != marco)
                return "not the active frame";
            if (pila.isEmpty() || pila.last() != marco)
                return "not on top of the work area";
            if (!marco->isVisible() || marco->isMinimized())
                return "its frame is not shown";
            return {};
        }
        if (!QTest::qWaitForWindowActive(w) || QApplication::activeWindow() != w)
            return "not the active window";
        return {};
    }
    // Closing a form may take the windows it opened with it: each frame is deleted only if still there.
    void cierraTodas()
    {
        QList<QPointer<QMdiSubWindow>> marcos;
        for (auto *m : ventana->area()->subWindowList())
            marcos << m;
        for (const auto &m : marcos)
            delete m.data();
        despacha();
    }
    // The lease receipts listed as the form lists them; the first one chosen.
    static QTableWidget *listaRecibos(VentanasAlFrenteTest &t, QWidget *f)
    {
        auto *tipo = f->findChild<QComboBox *>(QStringLiteral("cmbDocumento"));
        auto *grid = f->findChild<QTableWidget *>(QStringLiteral("GridDocumentos"));
        EXPECT_TRUE(tipo && grid);
        if (!tipo || !grid)
            return nullptr;
        const int arrendamientos = tipo->findText(QStringLiteral("Arrendamiento"), Qt::MatchStartsWith);
        EXPECT_GE(arrendamientos, 0);
        tipo->setCurrentIndex(arrendamientos);
        emit tipo->activated(arrendamientos);
        t.pulsa(f, "cmdbuscar");
        EXPECT_GT(grid->rowCount(), 0) << testsupport::mensajes(t.sink);
        if (grid->rowCount() == 0)
            return nullptr;
        grid->setCurrentCell(0, 0);
        return grid;
    }
    // The browser's first lease receipt, sent to cancel.
    static void cancelaPrimero(VentanasAlFrenteTest &t, QWidget *f)
    {
        if (listaRecibos(t, f))
            t.pulsa(f, "cmdCancelarXML");
    }
    // A case's form opened alone in the work area, before any message.
    QWidget *abreSola(const char *forma)
    {
        cierraTodas();
        sink.messages.clear();
        return abreMaximizada(forma);
    }
    // Presses the form's button of that name.
    static void pulsa(QWidget *forma, const char *nombre)
    {
        auto *b = forma->findChild<QPushButton *>(QString::fromLatin1(nombre));
        ASSERT_NE(b, nullptr) << nombre;
        b->click();
    }

    platform::RecordingSink sink;
    shell::ui::ModAyuda ayuda;
    shell::ui::MIDZEV *principal = nullptr;
    std::unique_ptr<testsupport::ContextoForma> estacion;
    shell::ui::Formularios lista;
    std::unique_ptr<shell::ui::MIDZEV> ventana;
};
TELORINA_DB_TEST_SUITE(VentanasAlFrenteTest);

} // namespace

TEST_P(VentanasAlFrenteTest, aWindowOpenedOrReusedByAnActionComesInFrontOfTheMaximisedForm)
{
    masterdata::Cliente cliente;
    cliente.contribuyente = QStringLiteral("ESCUELA KEMPER URGATE");
    cliente.rfc = QStringLiteral("EKU9003173C9");
    cliente.cp = QStringLiteral("06600");
    ASSERT_TRUE(masterdata::insertaCliente(
                    estacion->ctx->db(),
                    {estacion->ctx->UsuarioActual, shell::MarcaLectura(estacion->ctx->db())}, cliente)
                    .ok());

    const struct {
        const char *forma;
        const char *abre; // the window that must come in front
        std::function<void(VentanasAlFrenteTest &, QWidget *)> accion;
    } casos[] = {
        {"frmDocumentos", "frmCancelacionMotivoV20", &VentanasAlFrenteTest::cancelaPrimero},
        {"frmFacturar", "frmDetFactura",
         [](VentanasAlFrenteTest &t, QWidget *f) { t.pulsa(f, "cmdAgregar"); }},
        // The line window sent behind by a click on the capture: "Agregar partida" brings it back.
        {"frmFacturar", "frmDetFactura",
         [](VentanasAlFrenteTest &t, QWidget *f) {
             t.pulsa(f, "cmdAgregar");
             t.despacha();
             auto *marco = qobject_cast<QMdiSubWindow *>(f->parentWidget());
             t.ventana->area()->setActiveSubWindow(marco);
             marco->raise();
             t.despacha();
             t.pulsa(f, "cmdAgregar");
         }},
        {"frmFacturar_Pagos", "frmGridClientes",
         [](VentanasAlFrenteTest &t, QWidget *f) { t.pulsa(f, "cmdBuscarCliente"); }},
        {"frmGridPacs", "frmPacs", [](VentanasAlFrenteTest &t, QWidget *f) { t.pulsa(f, "cmdAgregar"); }},
    };
    for (const auto &c : casos) {
        const std::string que = std::string(c.forma) + " > " + c.abre;
        QWidget *forma = abreSola(c.forma);
        ASSERT_NE(forma, nullptr) << que;
        c.accion(*this, forma);
        ASSERT_FALSE(HasFatalFailure()) << que;
        despacha();
        QWidget *w = abierta(c.abre);
        ASSERT_NE(w, nullptr) << que << testsupport::mensajes(sink);
        EXPECT_EQ(alFrente(w), std::string()) << que;
        // A modal window belongs to the window that opened it: without a parent a click on the
        // maximised main window would put it behind while it holds every click.
        for (QWidget *v : QApplication::topLevelWidgets()) {
            if (v->isVisible() && v->windowModality() != Qt::NonModal) {
                EXPECT_NE(v->parentWidget(), nullptr) << que << ": " << v->objectName().toStdString();
            }
        }
        if (w->isWindow())
            w->close();
        despacha();
    }
    cierraTodas();
}

TEST_P(VentanasAlFrenteTest, leavingTheLineWindowReturnsToTheCaptureThatOpenedIt)
{
    // Another form opened first: the work area must not hand the front to it.
    ASSERT_NE(abreMaximizada("frmGridPacs"), nullptr);
    QWidget *captura = abreMaximizada("frmFacturar");
    ASSERT_NE(captura, nullptr);
    pulsa(captura, "cmdAgregar");
    despacha();
    QWidget *partida = abierta("frmDetFactura");
    ASSERT_NE(partida, nullptr);
    pulsa(partida, "cmdCancelar");
    despacha();
    EXPECT_EQ(alFrente(captura), std::string());
    cierraTodas();
}

// Every modal window a form's button opens belongs to that form: the main window, maximised and
// clicked, can never come over it while it holds every click. A window shown or run in a loop of
// its own is looked at as soon as it holds the clicks, and closed.
TEST_P(VentanasAlFrenteTest, aModalWindowBelongsToTheFormWhoseButtonOpenedIt)
{
    const struct {
        const char *forma;
        const char *abre;
        std::function<void(VentanasAlFrenteTest &, QWidget *)> accion;
    } casos[] = {
        {"frmNotariosPublicos", "frmDatosNotario",
         [](VentanasAlFrenteTest &t, QWidget *f) { t.pulsa(f, "cmdDatosNotario"); }},
        {"frmGridClientes", "frmClientes",
         [](VentanasAlFrenteTest &t, QWidget *f) { t.pulsa(f, "cmdAgregar"); }},
        {"frmGridPacs", "frmPacs", [](VentanasAlFrenteTest &t, QWidget *f) { t.pulsa(f, "cmdAgregar"); }},
        // Run in a loop of its own until closed.
        {"frmAbout", "FrmMigrarDatos",
         [](VentanasAlFrenteTest &t, QWidget *f) { t.pulsa(f, "CmdImportarCatalgoso"); }},
    };
    // The operator may add customers.
    estacion->ctx->PermisosUsuario.asigna(shell::Permiso::p_todo, 1);
    for (const auto &c : casos) {
        const std::string que = std::string(c.forma) + " > " + c.abre;
        QWidget *forma = abreSola(c.forma);
        ASSERT_NE(forma, nullptr) << que;
        QString modal;
        QPointer<QWidget> padre;
        QTimer mira;
        int vueltas = 0;
        QObject::connect(&mira, &QTimer::timeout, [&] {
            QWidget *m = QApplication::activeModalWidget();
            if (!m && ++vueltas < 300)
                return;
            mira.stop();
            if (!m)
                return;
            modal = m->objectName();
            padre = m->parentWidget();
            m->close();
        });
        mira.start(10);
        c.accion(*this, forma);
        ASSERT_FALSE(HasFatalFailure()) << que;
        while (mira.isActive())
            QTest::qWait(10);
        EXPECT_EQ(modal, QString::fromLatin1(c.abre)) << que << testsupport::mensajes(sink);
        EXPECT_EQ(padre.data(), forma)
            << que << ": its parent is " << (padre ? padre->objectName().toStdString() : std::string("none"));
        despacha();
    }
    cierraTodas();
}
