#pragma once

#include "platform/text/Decimal.h"

#include <QLineEdit>

namespace capture::ui {

// A numeric box: it shows its value with a number mask, reads back what it shows or what the
// operator typed (with or without "$" and group separators), and keeps typed values within its
// range. editingFinished is its Validate event.
class CajaImporte : public QLineEdit {
    Q_OBJECT
public:
    CajaImporte(const char *nombre, const QString &mascara, const platform::Decimal &minimo,
                const platform::Decimal &maximo, QWidget *parent);

    // The value shown; 0 for an empty box or text that is no number.
    platform::Decimal valor() const;
    // Shows a value with the box's mask. Values the program writes are never clamped.
    void ponValor(const platform::Decimal &v);

private:
    QString m_mascara;
};

} // namespace capture::ui
