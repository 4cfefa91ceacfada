#pragma once

#include "shell/Contexto.h"

#include <QString>

#include <functional>

namespace setup {

// What the main window's load takes from the subsystems that come later: the PAC downloads
// (steps 7 and 8 of the sequence) and the two start-up checks of the catalogs, each with the
// form it opens. Each may be left empty.
struct PasosCarga {
    std::function<void()> ActualizaListaPacs;
    std::function<void()> ActualizaUrlsPacs;
    std::function<void()> ActualizaUsuariosPacs;
    std::function<void()> ValidaCatalogos40;
    std::function<void()> ValidaDenominacion;
    // Told the name of each step just before it runs (the start-up log).
    std::function<void(const QString &)> alPaso;
};

// The main window's load, in order: schema steps 1 to 6; the PAC list and endpoint downloads;
// the PAC accounts download when USUARIOSPACS has a row for the issuer's RFC; schema steps 9 to
// 25; the check that the 4.0 catalogs are loaded (which may open the catalog import) and the check
// of the issuer's name without corporate regime (which may open the issuer form). Every step is
// protected: whatever one does, the next runs.
void CargaPrincipal(shell::Contexto &ctx, const PasosCarga &pasos);

} // namespace setup
