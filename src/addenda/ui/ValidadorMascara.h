#pragma once

#include "addenda/Clientes.h"

#include <QValidator>

#include <optional>

namespace addenda::ui {

// Keeps a number box's text in its pattern at every keystroke, the cursor where it was from the
// right, so digits typed at the end push in from the right as on a paper form. What is typed
// outside the box's range is refused; text the program sets is not checked.
class ValidadorMascara : public QValidator {
public:
    ValidadorMascara(QString mascara, std::optional<Rango> rango, QObject *padre);
    State validate(QString &texto, int &posicion) const override;

private:
    QString m_mascara;
    std::optional<Rango> m_rango;
};

} // namespace addenda::ui
