#pragma once

// The main window's shape as a window opened from a list sees it: a toolbar's height above a work
// area (QMdiArea) that fills the screen, and the check that a window came in front within it.
// Header-only, for the binaries that link the forms.

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>

namespace testsupport {

struct AreaDeTrabajo {
    AreaDeTrabajo()
    {
        auto *disposicion = new QVBoxLayout(&principal);
        disposicion->setContentsMargins(0, 0, 0, 0);
        auto *barra = new QWidget(&principal);
        barra->setFixedHeight(80);
        area = new QMdiArea(&principal);
        disposicion->addWidget(barra);
        disposicion->addWidget(area, 1);
        principal.setGeometry(QApplication::primaryScreen()->availableGeometry());
        principal.show();
    }
    // A list opened in the work area, as the main window opens it.
    void abre(QWidget *lista) { area->addSubWindow(lista)->show(); }
    // `ventana` lies whole within the work area (below the toolbar), centred across it, and is
    // the active window.
    void esperaAlFrente(QWidget *ventana, const char *que) const
    {
        const QRect trabajo(area->viewport()->mapToGlobal(QPoint(0, 0)), area->viewport()->size());
        const QRect r = ventana->frameGeometry();
        EXPECT_TRUE(trabajo.contains(r)) << que << " at " << r.x() << "," << r.y() << " " << r.width() << "x"
                                         << r.height() << ", work area from y " << trabajo.y();
        EXPECT_LE(std::abs((r.left() - trabajo.left()) - (trabajo.right() - r.right())), 2) << "not centred";
        EXPECT_TRUE(QTest::qWaitForWindowActive(ventana));
    }

    QWidget principal;
    QMdiArea *area = nullptr;
};

} // namespace testsupport
