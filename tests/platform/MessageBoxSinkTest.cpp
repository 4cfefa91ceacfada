#include "platform/ui/MessageBoxSink.h"
#include "platform/ui/ProgressWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QMessageBox>
#include <QProgressDialog>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The box as shown, measured and answered from inside its own event loop.
struct Medida {
    int ancho = 0;
    int anchoTitulo = 0;
    QString boton;
};

Medida muestra(const QString &titulo, const QString &texto)
{
    Medida m;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_TRUE(box);
        m.ancho = box->width();
        m.anchoTitulo = box->fontMetrics().horizontalAdvance(box->windowTitle());
        m.boton = box->buttons().value(0) ? box->buttons().value(0)->text() : QString();
        box->accept();
    });
    platform::MessageBoxSink sink;
    sink.info(titulo, texto);
    return m;
}

TEST(MessageBoxSink, theBoxIsWiderThanItsTitleAndSpeaksSpanish)
{
    struct Caso {
        const char *titulo;
        const char *texto;
    };
    const Caso casos[] = {
        {"VARNEL (Validando  el campo ContribuyenteMultiContribuyente)", "ok"},
        {"Reinicilizar Sistema...", "Para trabajar con los cambios efectuados en ésta empresa"},
        {"T", "x"},
    };
    for (const auto &c : casos) {
        const Medida m = muestra(QString::fromUtf8(c.titulo), QString::fromUtf8(c.texto));
        // Room for the title bar's icon and buttons besides the text.
        EXPECT_GE(m.ancho, m.anchoTitulo + 100) << c.titulo;
        EXPECT_EQ(m.boton, QStringLiteral("Aceptar")) << c.titulo;
    }
}

// A question asked in the middle of long work (a restore asking whether stamped documents may
// leave) belongs to the progress window standing over the program: owned by the main window it
// opened behind that window, and the operator saw a busy bar that never ended. A progress window not
// yet due when the question comes stays hidden however long the question waits: the dialog's own
// show timer brought it up over the question, where it took every click.
TEST(MessageBoxSink, aQuestionAskedDuringLongWorkComesOverItsProgressWindow)
{
    // Past the time a progress dialog shows itself after on its own.
    const int trasSuTemporizador = QProgressDialog().minimumDuration() + 500;
    struct Caso {
        const char *por;
        int mostrarTras;  // the progress window's own wait before it shows
        int respondeTras; // how long the question waits for its answer
        bool visible;     // the progress window shown, the question over it
    };
    const Caso casos[] = {
        {"a progress window already shown", 0, 0, true},
        {"a progress window not yet due", 60 * 60 * 1000, trasSuTemporizador, false},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.por);
        QWidget principal;
        principal.show();
        platform::ui::ProgressWindow avance(&principal, QStringLiteral("Restaurar Base de Datos"),
                                            c.mostrarTras, 0);
        ASSERT_TRUE(avance.advance(0, 0, QStringLiteral("Revisando el respaldo")));
        ASSERT_EQ(avance.dialog()->isVisible(), c.visible);
        // A window manager activates a new window when it gets to it: until then the main window is
        // the active one.
        QApplication::setActiveWindow(&principal);

        QWidget *duenio = nullptr;
        bool encima = false;
        bool avanceVisible = false;
        QTimer::singleShot(c.respondeTras, [&] {
            // Answered whatever stands on top, so that a window over the question cannot hang the test.
            QMessageBox *box = nullptr;
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *b = qobject_cast<QMessageBox *>(w); b && b->isVisible())
                    box = b;
            ASSERT_TRUE(box);
            duenio = box->parentWidget();
            encima = QApplication::activeModalWidget() == box;
            avanceVisible = avance.dialog()->isVisible();
            box->button(QMessageBox::Yes)->click();
        });
        platform::MessageBoxSink sink;
        const auto respuesta = sink.show({QStringLiteral("VARNEL"), QStringLiteral("¿Desea restaurar?"),
                                          platform::Icon::Warning, platform::Buttons::YesNo});
        EXPECT_EQ(respuesta, platform::Answer::Yes);
        EXPECT_EQ(avanceVisible, c.visible) << "the progress window shown while the question waited";
        EXPECT_TRUE(encima) << "the question is on top";
        QWidget *esperado = c.visible ? static_cast<QWidget *>(avance.dialog()) : &principal;
        EXPECT_EQ(duenio, esperado) << "the box is the window's on top, in front of it";
    }
}

// A question that holds other workstations out (a restore's) answers by itself once its time ran out:
// the box closes with the answer given for that; one answered in time gives the operator's answer.
TEST(MessageBoxSink, aQuestionWithATimeLimitAnswersByItselfWhenItRunsOut)
{
    struct Caso {
        const char *por;
        int plazoMs;
        int respondeTras; // when the operator clicks "Sí", if the box is still there
        platform::Answer esperada;
    };
    const Caso casos[] = {
        {"unanswered past its limit", 100, 3000, platform::Answer::No},
        {"answered in time", 3000, 50, platform::Answer::Yes},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.por);
        bool seguia = false;
        QTimer respuesta;
        respuesta.setSingleShot(true);
        QObject::connect(&respuesta, &QTimer::timeout, [&] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                seguia = true;
                box->button(QMessageBox::Yes)->click();
            }
        });
        respuesta.start(c.respondeTras);
        platform::MessageBoxSink sink;
        const auto r = sink.showUntil({QStringLiteral("VARNEL"), QStringLiteral("¿Desea restaurar?"),
                                       platform::Icon::Warning, platform::Buttons::YesNo},
                                      c.plazoMs, platform::Answer::No);
        respuesta.stop();
        EXPECT_EQ(r, c.esperada);
        EXPECT_EQ(seguia, c.esperada == platform::Answer::Yes) << "the box waited past its limit";
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

} // namespace
