#pragma once

class QToolBar;

namespace shell::ui {

// The identifiers of the tools that the report layouts act on (QAction::data()).
enum HerramientaVisor { kExportar = 5, kRegla = 8, kInicio = 17, kFin = 20 };

// Gives a report preview's toolbar its Spanish tooltips and captions (every tool keeps a caption)
// and inserts the tools Exportar, Regla, Inicio and Fin at the positions 5, 8, 17 and 20 (counting the tools
// present after each insertion, separators included), each carrying its identifier as data. The ruler tool is
// checkable and starts checked when the report's ruler is visible. Positions the toolbar does not have are
// left alone.
void ConfiguraVisorReporte(QToolBar *barra, bool reglaVisible);

} // namespace shell::ui
