#pragma once

// "Buscar Cliente" as the operator answers it: the customer list that opened shows one row, which
// is clicked and then double-clicked. Header-only, for the binaries that link the forms.

#include "masterdata/ui/frmGridClientes.h"

#include <QApplication>
#include <QPointer>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace testsupport {

// The open list, after its one customer was picked: the list open as a window of its own, else
// the one `lista` already holds (a list in the main window's work area); null when none is open.
inline void eligeUnicoCliente(QPointer<masterdata::ui::frmGridClientes> &lista)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *l = qobject_cast<masterdata::ui::frmGridClientes *>(w); l && l->isVisible())
            lista = l;
    ASSERT_TRUE(lista) << "the customer list opened";
    ASSERT_EQ(lista->DataGrid1->model()->rowCount(), 1);
    const QRect celda = lista->DataGrid1->visualRect(lista->DataGrid1->model()->index(0, 1));
    QTest::mouseClick(lista->DataGrid1->viewport(), Qt::LeftButton, {}, celda.center());
    QTest::mouseDClick(lista->DataGrid1->viewport(), Qt::LeftButton, {}, celda.center());
}

} // namespace testsupport
