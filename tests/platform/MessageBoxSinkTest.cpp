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
// opened behind that window, and the operator saw a busy bar that never ended.
TEST(MessageBoxSink, aQuestionAskedDuringLongWorkComesOverItsProgressWindow)
{
    QWidget principal;
    principal.show();
    platform::ui::ProgressWindow avance(&principal, QStringLiteral("Restaurar Base de Datos"), 0, 0);
    ASSERT_TRUE(avance.advance(0, 0, QStringLiteral("Revisando el respaldo")));
    ASSERT_TRUE(avance.dialog()->isVisible());
    // A window manager activates a new window when it gets to it: until then the main window is
    // the active one.
    QApplication::setActiveWindow(&principal);

    QWidget *duenio = nullptr;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_TRUE(box);
        duenio = box->parentWidget();
        box->button(QMessageBox::Yes)->click();
    });
    platform::MessageBoxSink sink;
    const auto respuesta = sink.show({QStringLiteral("VARNEL"), QStringLiteral("¿Desea restaurar?"),
                                      platform::Icon::Warning, platform::Buttons::YesNo});
    EXPECT_EQ(respuesta, platform::Answer::Yes);
    EXPECT_EQ(duenio, avance.dialog()) << "the box is the progress window's, in front of it";
}

} // namespace
