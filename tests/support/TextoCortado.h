#pragma once

// What a person would see cut in a form: captions narrower or lower than their text, column
// headers narrower than their caption, grid cells in sight narrower than their value, boxes
// narrower than the value they show, combo box lists narrower than an entry, controls past the
// edge of what holds them.

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

class QWidget;

namespace testsupport {

// The text a control shows, its mnemonic marks taken out ("&&" stays one "&").
QString sinMnemonico(QString t);

// One line per fault in `forma` as it is laid out now, naming the control; empty when all fits.
QStringList textoCortado(QWidget *forma);

// Shows `forma` as the program shows a window of its own (its own size, offscreen), lets it lay
// itself out and fails with textoCortado()'s lines when anything is cut. With TELORINA_CAPTURAS
// naming a folder, the window is saved there as <nombre>.png for a person to look at.
::testing::AssertionResult muestraSinCortes(QWidget *forma, const QString &nombre);

} // namespace testsupport
