// The program's progress window: what it shows of long work, its "Detener", and the stop withdrawn
// once the work is past the point where stopping would leave it half done.

#include "platform/ui/ProgressWindow.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QProgressDialog>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <limits>

namespace {

using platform::ui::ProgressWindow;

QPushButton *detener(const ProgressWindow &w)
{
    return w.dialog()->findChild<QPushButton *>(QStringLiteral("cmdDetener"));
}

void esc(QWidget *w)
{
    QTest::keyClick(w, Qt::Key_Escape);
}

TEST(ProgressWindow, showsTheCountAndTheWorkAndStopsAtDetener)
{
    // Shown at the first report and painted at every one.
    ProgressWindow w(nullptr, QStringLiteral("Importar"), 0, 0);
    ASSERT_TRUE(w.dialog());
    EXPECT_FALSE(w.dialog()->isVisible());
    EXPECT_TRUE(w.advance(1, 3, QStringLiteral("Aduana: 1 filas leídas")));
    EXPECT_TRUE(w.dialog()->isVisible());
    EXPECT_EQ(w.dialog()->windowTitle(), QStringLiteral("Importar"));
    EXPECT_EQ(w.dialog()->maximum(), 3);
    EXPECT_EQ(w.dialog()->value(), 1);
    EXPECT_EQ(w.dialog()->labelText(), QStringLiteral("Aduana: 1 filas leídas"));
    EXPECT_TRUE(w.advance(2, 3));
    EXPECT_EQ(w.dialog()->value(), 2);
    EXPECT_EQ(w.dialog()->labelText(), QStringLiteral("Aduana: 1 filas leídas")) << "kept when not named";

    // A total not known yet: a busy bar.
    EXPECT_TRUE(w.advance(7, 0));
    EXPECT_EQ(w.dialog()->maximum(), 0);

    auto *boton = detener(w);
    ASSERT_TRUE(boton);
    EXPECT_EQ(boton->text(), QStringLiteral("Detener"));
    EXPECT_TRUE(boton->isEnabled());
    QTest::mouseClick(boton, Qt::LeftButton);
    EXPECT_FALSE(w.advance(3, 3)) << "the stop is the work's answer";
    EXPECT_FALSE(w.advance(3, 3)) << "and stays asked";
}

TEST(ProgressWindow, pastStoppingTheStopIsNoLongerOffered)
{
    ProgressWindow w(nullptr, QStringLiteral("Restaurar"), 0, 0);
    EXPECT_TRUE(w.advance(1, 2));
    w.beyondStopping();
    auto *boton = detener(w);
    ASSERT_TRUE(boton);
    EXPECT_FALSE(boton->isEnabled());
    // Neither Esc nor closing the window stops it.
    esc(w.dialog());
    QCloseEvent cierra;
    QCoreApplication::sendEvent(w.dialog(), &cierra);
    EXPECT_FALSE(cierra.isAccepted());
    EXPECT_TRUE(w.dialog()->isVisible());
    EXPECT_FALSE(w.dialog()->wasCanceled());
    EXPECT_TRUE(w.advance(2, 2));

    // A stop asked just before that point comes too late: the work goes on to its end.
    ProgressWindow tarde(nullptr, QStringLiteral("Restaurar"), 0, 0);
    EXPECT_TRUE(tarde.advance(1, 2));
    QTest::mouseClick(detener(tarde), Qt::LeftButton);
    tarde.beyondStopping();
    EXPECT_TRUE(tarde.advance(2, 2));
}

TEST(ProgressWindow, shortWorkShowsNothing)
{
    ProgressWindow corta(nullptr, QStringLiteral("Reporte"), std::numeric_limits<int>::max(), 0);
    for (int i = 1; i <= 3; ++i)
        EXPECT_TRUE(corta.advance(i, 3));
    EXPECT_FALSE(corta.dialog()->isVisible());
}

TEST(ProgressWindow, isWideEnoughForItsTitleBesideTheTitleBarsButtons)
{
    // The longest title the program gives it, as a window manager draws titles: bold, after an
    // icon and before three buttons, each about as wide as the bar is high.
    const QString titulo = QStringLiteral("Importar Catálogos CFDI 4.0");
    ProgressWindow w(nullptr, titulo, 0, 0);
    EXPECT_TRUE(w.advance(1, 2, QStringLiteral("Aduana")));
    QFont negrita = w.dialog()->font();
    negrita.setBold(true);
    const int barra = w.dialog()->style()->pixelMetric(QStyle::PM_TitleBarHeight);
    EXPECT_GE(w.dialog()->width(), QFontMetrics(negrita).horizontalAdvance(titulo) + 4 * barra);
}

// Work that asks a question before its window was due (a restore asking whether stamped documents
// may leave) waits in the question's own event loop: the dialog's own show timer must not bring
// the window up over the question, where it took every click and the question could not be seen.
TEST(ProgressWindow, aWindowNotYetDueStaysHiddenWhateverTheEventLoopRuns)
{
    ProgressWindow w(nullptr, QStringLiteral("Restaurar Base de Datos"));
    ASSERT_TRUE(w.advance(0, 0, QStringLiteral("Preparando el respaldo")));
    ASSERT_FALSE(w.dialog()->isVisible());
    for (QTimer *t : w.dialog()->findChildren<QTimer *>())
        EXPECT_FALSE(t->isActive() && t->remainingTime() < 60 * 60 * 1000)
            << "a timer of the dialog would show it in " << t->remainingTime() << " ms";
}

} // namespace
