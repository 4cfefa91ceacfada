#pragma once

#include "shell/Contexto.h"

#include <QHash>
#include <QString>

#include <functional>

class QWidget;

namespace shell::ui {

class ModAyuda;

// The forms the main window's commands and the start-up checks open, by name. A command whose
// form is missing stays visible, disabled, and says so.
using Formularios = QHash<QString, std::function<QWidget *()>>;

// What the program lends the forms it creates.
struct EntornoFormularios {
    Contexto &ctx;
    // Shows a window a form opens (an editor, a guide) in the main window's work area.
    std::function<void(QWidget *)> muestraVentana;
    ModAyuda *ayuda = nullptr;
    // Opens another registered form by name in the work area (a capture form's addendum, the
    // browser's cancellation); nothing when no such form is registered.
    std::function<QWidget *(const QString &)> abre = {};
    // Whether the program has a form of that name (a module not yet built has none).
    std::function<bool(const QString &)> disponible = {};
};

// Every subsystem with forms keeps their registration next to them, in <subsystem>/ui/Formularios.cpp,
// which defines
//     void <subsystem>::ui::registraFormularios(shell::ui::Formularios &, const shell::ui::EntornoFormularios
//     &);
// The build finds that file and the program calls each of them in the subsystems' order; this is
// the shell's own.
void registraFormularios(Formularios &f, const EntornoFormularios &e);

} // namespace shell::ui
