#pragma once

// What the three parts of the issuer form share: the colours of boxes switched on and off and
// the text of any of its entry controls.

#include "shell/ui/FormHelpers.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>

namespace setup::ui::empresa {

// The background of a box switched off by its tick box.
inline QColor gris()
{
    return QApplication::palette().color(QPalette::Disabled, QPalette::Window);
}

inline void pinta(QWidget *w, const QColor &c)
{
    if (auto *combo = qobject_cast<QComboBox *>(w); combo && combo->lineEdit())
        shell::ui::pintaFondo(combo->lineEdit(), c);
    shell::ui::pintaFondo(w, c);
}

// Switched on: enabled, and white when it is a box.
inline void enciende(QWidget *w, bool blanco = true)
{
    w->setEnabled(true);
    if (blanco)
        pinta(w, Qt::white);
}

// Switched off: disabled, and grey when it is a box.
inline void apaga(QWidget *w, bool gris_ = true)
{
    w->setEnabled(false);
    if (gris_)
        pinta(w, gris());
}

inline QString texto(const QWidget *w)
{
    if (auto *l = qobject_cast<const QLineEdit *>(w))
        return l->text();
    if (auto *p = qobject_cast<const QPlainTextEdit *>(w))
        return p->toPlainText();
    if (auto *c = qobject_cast<const QComboBox *>(w))
        return c->currentText();
    return {};
}

inline void fijaTexto(QWidget *w, const QString &t)
{
    if (auto *l = qobject_cast<QLineEdit *>(w))
        l->setText(t);
    else if (auto *p = qobject_cast<QPlainTextEdit *>(w))
        p->setPlainText(t);
    else if (auto *c = qobject_cast<QComboBox *>(w))
        c->setEditText(t);
}

} // namespace setup::ui::empresa
