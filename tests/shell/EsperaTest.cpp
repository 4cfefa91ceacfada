#include "shell/ui/ClsOnReadyStateHttp.h"
#include "shell/ui/FrmTimbrarStatus.h"

#include <QApplication>
#include <QFileInfo>
#include <QTest>

#include <gtest/gtest.h>

using shell::ui::ClsOnReadyStateHttp;
using shell::ui::FrmTimbrarStatus;

namespace {

TEST(VentanaEspera, showsItsLineWhileTheRequestRuns)
{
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
        estado.setValue(0);
        EXPECT_EQ(estado.ventana(), nullptr) << "the window closed";
        EXPECT_FALSE(ventana->isVisible());
    }
}

TEST(VentanaEspera, laterCallsAfterClosingDoNothing)
{
    ClsOnReadyStateHttp estado;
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
    estado.setValue(1);
    estado.Terminar();
    EXPECT_EQ(estado.ventana(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(ventana.isNull()) << "not shown again after the operator closed it";
}

TEST(VentanaEspera, waitNoticeOpensAndClosesAWindowPerRequest)
{
    shell::ui::VentanaEspera espera;
    espera.started(QStringLiteral(" Enviando petición, espere un momento... "));
    FrmTimbrarStatus *abierta = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *f = qobject_cast<FrmTimbrarStatus *>(w); f && f->isVisible())
            abierta = f;
    ASSERT_NE(abierta, nullptr);
    EXPECT_EQ(abierta->linea(), u" Enviando petición, espere un momento...       ");
    espera.finished();
    EXPECT_FALSE(abierta->isVisible());
}

} // namespace
