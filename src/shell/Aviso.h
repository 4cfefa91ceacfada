#pragma once

#include "platform/MessageSink.h"

#include <QString>

#include <optional>

namespace shell {

// What a form's check found wrong: the control to paint and focus, by its object name (empty
// when the message concerns no single control), and the message box that says why. Checks are
// plain functions over the form's values that return the first finding; the form shows it with
// shell::ui::muestraAviso.
struct Aviso {
    QString campo;
    QString mensaje;
    QString titulo = QStringLiteral("TELORINA");
    platform::Icon icono = platform::Icon::Warning;
};
using Revision = std::optional<Aviso>;

// A control's name as the messages give it: its object name without the three-letter type prefix
// ("txtRFC" gives "RFC").
QString nombreCampo(const QString &control);

// "El campo <name> es requerido" for the control when its text is blank; nothing otherwise.
Revision requerido(const QString &control, const QString &texto);

} // namespace shell
