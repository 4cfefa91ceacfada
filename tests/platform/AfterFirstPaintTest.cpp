// Work put off until a window has been drawn: run once, after the paint, and never lost.

#include "platform/ui/AfterFirstPaint.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A window that notes each of its paints in the log the work writes to too.
class Ventana : public QWidget {
public:
    explicit Ventana(QStringList &bitacora) : m_bitacora(bitacora) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(rect(), Qt::white);
        m_bitacora << QStringLiteral("pintada");
    }

private:
    QStringList &m_bitacora;
};

TEST(AfterFirstPaint, runsOnceAfterTheFirstPaint)
{
    const struct Caso {
        const char *que;
        bool antesDeMostrar; // asked for before the show, or once the window is shown
    } casos[] = {{"asked for before the show", true}, {"asked for once the window is shown", false}};
    for (const Caso &c : casos) {
        QStringList bitacora;
        Ventana ventana(bitacora);
        ventana.resize(200, 100);
        const auto pide = [&] {
            platform::ui::afterFirstPaint(
                &ventana, [&] { bitacora << QStringLiteral("trabajo"); }, 60000);
        };
        if (c.antesDeMostrar)
            pide();
        ventana.show();
        if (!c.antesDeMostrar)
            pide();
        EXPECT_FALSE(bitacora.contains(QStringLiteral("trabajo"))) << c.que << ": not during the show";
        ASSERT_TRUE(QTest::qWaitFor([&] { return bitacora.contains(QStringLiteral("trabajo")); }, 5000))
            << c.que;
        EXPECT_EQ(bitacora.value(0), u"pintada") << c.que << ": the window was drawn first";
        ventana.update();
        QTest::qWait(100);
        EXPECT_EQ(bitacora.count(QStringLiteral("trabajo")), 1) << c.que << ": once, however often it paints";
    }
}

TEST(AfterFirstPaint, aWindowNeverPaintedStillGetsItsWorkDone)
{
    QStringList bitacora;
    Ventana ventana(bitacora);
    // Shown without being drawn: the paint never comes.
    ventana.setAttribute(Qt::WA_DontShowOnScreen);
    ventana.setUpdatesEnabled(false);
    bool hecho = false;
    platform::ui::afterFirstPaint(
        &ventana, [&] { hecho = true; }, 200);
    ventana.show();
    QElapsedTimer t;
    t.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return hecho; }, 5000));
    EXPECT_GE(t.elapsed(), 150) << "the paint is waited for first";
    EXPECT_FALSE(bitacora.contains(QStringLiteral("pintada")));
}

TEST(AfterFirstPaint, aWindowDestroyedFirstRunsNothing)
{
    QStringList bitacora;
    bool hecho = false;
    {
        auto ventana = std::make_unique<Ventana>(bitacora);
        platform::ui::afterFirstPaint(
            ventana.get(), [&] { hecho = true; }, 50);
        ventana->show();
    }
    QTest::qWait(200);
    EXPECT_FALSE(hecho);
}

} // namespace
