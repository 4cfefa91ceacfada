#pragma once

// The customer type-ahead of a window as the operator uses it: a name or an RFC typed into one of
// its two boxes and Enter. Header-only, for the binaries that link the shell.

#include "support/ContextoForma.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

namespace testsupport {

// A text typed into the box `caja`; `esperado`: what the box `otra` shows after Enter.
struct ClienteTecleado {
    const char *caja;
    const char *tecleado;
    const char *otra;
    const char *esperado;
};

// Types the case's text into its box of `forma` and presses Enter; what the other box shows then.
inline QString tecleaCliente(QWidget *forma, const ClienteTecleado &c)
{
    auto *caja = hijo<QComboBox>(forma, c.caja);
    auto *otra = hijo<QComboBox>(forma, c.otra);
    EXPECT_TRUE(caja && otra) << c.caja;
    if (!caja || !otra)
        return {};
    caja->lineEdit()->setFocus();
    teclea(caja->lineEdit(), QString::fromLatin1(c.tecleado));
    QTest::keyClick(caja->lineEdit(), Qt::Key_Return);
    return otra->currentText();
}

} // namespace testsupport
