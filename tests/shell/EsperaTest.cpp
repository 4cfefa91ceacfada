/*
 * Checks the small window that tells the operator a web service request is under way.
 * ClsOnReadyStateHttp takes a caption and a window and follows a state value: 1 shows the window
 * with its line, 0 closes it. VentanaEspera offers the same kind of window as a notice with
 * started and finished, and remembers whether the operator pressed the button to stop waiting. The
 * last test hands that notice to a real SOAP call against a local server.
 */
#include "shell/ui/ClsOnReadyStateHttp.h"
#include "shell/ui/FrmTimbrarStatus.h"

#include "fakes/LoopbackServer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using shell::ui::ClsOnReadyStateHttp;
using shell::ui::FrmTimbrarStatus;

namespace {

TEST(VentanaEspera, showsItsLineWhileTheRequestRuns)
{
    // The flag tells a caption set to empty, which gives a fixed text, from one never set, which
    // gives the program's name. Other captions get six spaces added: the first one ends in one
    // space, so its line ends in seven.
    const struct {
        bool asignaCaption;
        const char *caption;
        const char *linea;
    } casos[] = {
        {true, " Enviando a Web Service SAT... ", " Enviando a Web Service SAT...       "},
        {true, "", "      Timbrando Espere...   "},
        {false, nullptr, nullptr}, // the default caption: the program's name
    };
    for (const auto &c : casos) {
        ClsOnReadyStateHttp estado;
        if (c.asignaCaption)
            estado.setCaption(QString::fromUtf8(c.caption));
        auto *ventana = new FrmTimbrarStatus;
        // Init hands the window over without showing it; the first value does that.
        estado.Init(ventana);
        EXPECT_FALSE(ventana->isVisible());
        estado.setValue(1);
        EXPECT_TRUE(ventana->isVisible());
        EXPECT_TRUE(ventana->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        const QString esperada = c.linea
                                     ? QString::fromUtf8(c.linea)
                                     : QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() +
                                           QStringLiteral("      ");
        EXPECT_EQ(ventana->linea(), esperada);
        // The window is still read below, so closing it must not delete it on the spot.
        estado.setValue(0);
        EXPECT_EQ(estado.ventana(), nullptr) << "the window closed";
        EXPECT_FALSE(ventana->isVisible());
    }
}

TEST(VentanaEspera, laterCallsAfterClosingDoNothing)
{
    ClsOnReadyStateHttp estado;
    // A guarded pointer turns null when the window is deleted, which is how the end of this test
    // sees the deletion.
    QPointer<FrmTimbrarStatus> ventana = new FrmTimbrarStatus;
    estado.setCaption(QStringLiteral("Uno"));
    estado.Init(ventana);
    estado.setValue(2);
    EXPECT_TRUE(ventana->isVisible());
    EXPECT_TRUE(ventana->linea().isEmpty()) << "any value but 1 leaves it blank";

    estado.setCaption(QStringLiteral("Dos"));
    EXPECT_EQ(ventana->windowTitle(), u"Dos") << "the title changes at once";
    EXPECT_TRUE(ventana->linea().isEmpty()) << "the line only at the next value";
    estado.setValue(1);
    EXPECT_EQ(ventana->linea(), u"Dos      ");

    ventana->close(); // by the operator
    // The window was closed behind the object's back; neither a new value nor Terminar may bring
    // it up again or fail.
    estado.setValue(1);
    estado.Terminar();
    EXPECT_EQ(estado.ventana(), nullptr);
    // No event loop runs in this test, so the pending deletion has to be carried out by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(ventana.isNull()) << "not shown again after the operator closed it";
}

TEST(VentanaEspera, waitNoticeOpensAndClosesAWindowPerRequest)
{
    shell::ui::VentanaEspera espera;
    espera.started(QStringLiteral(" Enviando petición, espere un momento... "));
    FrmTimbrarStatus *abierta = nullptr;
    // VentanaEspera is not asked for its window here, so the test looks for it among the top-level
    // widgets. The check for visibility passes over closed windows that may still be waiting for
    // deletion.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *f = qobject_cast<FrmTimbrarStatus *>(w); f && f->isVisible())
            abierta = f;
    ASSERT_NE(abierta, nullptr);
    EXPECT_EQ(abierta->linea(), u" Enviando petición, espere un momento...       ");
    espera.finished();
    EXPECT_FALSE(abierta->isVisible());
}

// The wait window on screen now, if any.
FrmTimbrarStatus *ventanaAbierta()
{
    // A window with a parent is still listed here as long as it is a window of its own, so this
    // also finds one that belongs to a form.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *f = qobject_cast<FrmTimbrarStatus *>(w); f && f->isVisible())
            return f;
    return nullptr;
}

TEST(VentanaEspera, itsButtonStopsTheWaitUntilTheNextRequest)
{
    shell::ui::VentanaEspera espera;
    espera.started(QStringLiteral("Consultando"));
    FrmTimbrarStatus *abierta = ventanaAbierta();
    ASSERT_NE(abierta, nullptr);
    EXPECT_EQ(abierta->windowModality(), Qt::ApplicationModal) << "no form takes clicks meanwhile";
    auto *detener = abierta->findChild<QPushButton *>(QStringLiteral("cmdDejarDeEsperar"));
    ASSERT_NE(detener, nullptr);
    EXPECT_FALSE(espera.stopRequested());
    // The click is handled before this call returns, so the flag can be read on the next line.
    detener->click();
    EXPECT_TRUE(espera.stopRequested());
    espera.finished();
    EXPECT_TRUE(espera.stopRequested()) << "the caller reads it after the request";
    espera.started(QStringLiteral("Otra"));
    EXPECT_FALSE(espera.stopRequested()) << "a new request starts afresh";
    espera.finished();
}

// The wait window holds every click while it is open: it belongs to the window that asked (a
// modal window over the main one first), so that a click on the main window never puts it behind.
TEST(VentanaEspera, theWaitWindowBelongsToTheWindowThatAsked)
{
    QWidget principal;
    principal.setObjectName(QStringLiteral("principal"));
    principal.show();
    // Declared after its parent, so it is destroyed first; the other way round, the parent would
    // try to delete an object on the stack.
    QWidget modal(&principal, Qt::Window);
    modal.setObjectName(QStringLiteral("modal"));
    for (QWidget *pide : {&principal, &modal}) {
        SCOPED_TRACE(pide->objectName().toStdString());
        // The modal window stays hidden in the first round, where the main one asks. Its modality
        // is set before it is shown, as Qt does not apply a change to a visible window.
        if (pide == &modal) {
            modal.setWindowModality(Qt::WindowModal);
            modal.show();
        }
        pide->activateWindow();
        // The notice is not told who asks, so the asking window is made the active one first.
        // Activation arrives with later events, hence the wait.
        ASSERT_TRUE(QTest::qWaitForWindowActive(pide));
        shell::ui::VentanaEspera espera;
        espera.started(QStringLiteral("Cancelando"));
        FrmTimbrarStatus *abierta = ventanaAbierta();
        ASSERT_NE(abierta, nullptr);
        EXPECT_NE(abierta->windowModality(), Qt::NonModal);
        EXPECT_EQ(abierta->parentWidget(), pide);
        EXPECT_TRUE(abierta->isWindow()) << "a window of its own, not a part of the one that asked";
        espera.finished();
    }
}

TEST(VentanaEspera, pressingTheButtonEndsARequestThatGetsNoAnswer)
{
    fakes::LoopbackServer servidor;
    servidor.answer("/lento", {200, "text/xml", "<ok/>", 20000});
    shell::ui::VentanaEspera espera;
    platform::net::SoapOptions opciones;
    // The times are kept apart on purpose: the button at 500 ms, the limit checked at 10000 and
    // this timeout at 15000, so that a plain timeout cannot pass for a stop.
    opciones.timeoutMs = 15000;
    platform::net::Soap soap(opciones);
    soap.setWaitNotice(&espera, QStringLiteral("Esperando al servicio"));
    // The operator presses the button while the request waits.
    QTimer::singleShot(500, [] {
        // Runs while the call below is waiting, so it works only if that wait lets events through.
        // When the window or its button is not found, nothing is pressed and the elapsed time
        // gives it away.
        if (FrmTimbrarStatus *f = ventanaAbierta())
            if (auto *b = f->findChild<QPushButton *>(QStringLiteral("cmdDejarDeEsperar")))
                b->click();
    });
    QElapsedTimer reloj;
    reloj.start();
    const auto r = soap.call(servidor.url(QStringLiteral("/lento")), "<x/>", QStringLiteral("a"));
    EXPECT_LT(reloj.elapsed(), 10000);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().message, u"Se dejó de esperar la respuesta del servicio web");
    EXPECT_EQ(ventanaAbierta(), nullptr) << "the window closed";
}

} // namespace
