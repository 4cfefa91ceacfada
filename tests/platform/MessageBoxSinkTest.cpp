#include "platform/ui/MessageBoxSink.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QMessageBox>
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

} // namespace
