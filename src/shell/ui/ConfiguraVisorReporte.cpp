/*
 * Dresses a report preview's toolbar by position: existing tools get tooltips, and four new tools
 * are inserted among them. The work runs from left to right, and each position already counts the
 * tools inserted before it, so the calls depend on their order. The new tools carry an identifier
 * as data and are not connected to anything here.
 */
#include "shell/ui/ConfiguraVisorReporte.h"

#include <QAction>
#include <QToolBar>

namespace shell::ui {

namespace {

QAction *herramienta(QToolBar *barra, int posicion)
{
    const auto acciones = barra->actions();
    return posicion < acciones.size() ? acciones.at(posicion) : nullptr;
}

void ayuda(QToolBar *barra, int posicion, const char *texto, bool titulo = false)
{
    // A position past the end gives a null action and is skipped.
    if (QAction *a = herramienta(barra, posicion)) {
        a->setToolTip(QString::fromUtf8(texto));
        if (titulo)
            a->setText(QString::fromUtf8(texto));
    }
}

QAction *inserta(QToolBar *barra, int posicion, const char *titulo, const char *texto, int id)
{
    // The toolbar is the parent, so it deletes the action with itself.
    auto *a = new QAction(QString::fromUtf8(titulo), barra);
    a->setToolTip(QString::fromUtf8(texto));
    a->setData(id);
    a->setObjectName(QString::fromUtf8(titulo));
    barra->insertAction(herramienta(barra, posicion), a); // at the end when there is no tool there
    return a;
}

} // namespace

void ConfiguraVisorReporte(QToolBar *barra, bool reglaVisible)
{
    // Every tool keeps a caption a person can read beside its picture, the inserted ones too.
    ayuda(barra, 0, "Tabla de Contenido");
    ayuda(barra, 2, "Imprimir el Reporte");
    ayuda(barra, 4, "Copiar al Portapapeles");
    inserta(barra, 5, "Exportar", "Exportar a Excel, PDF, RTF, HTML, TIFF o Texto", kExportar);
    ayuda(barra, 7, "Buscar");
    QAction *regla = inserta(barra, 8, "Regla", "Ver/Ocultar la regla", kRegla);
    regla->setCheckable(true);
    regla->setChecked(reglaVisible);
    ayuda(barra, 10, "Una Página");
    ayuda(barra, 11, "Múltiples Páginas");
    ayuda(barra, 13, "Alejar");
    ayuda(barra, 14, "Acercar");
    ayuda(barra, 15, "Tamaño");
    // Two tools are already inserted, so this one goes before the tool first at 15, which then
    // sits at 18 for the next call.
    inserta(barra, 17, "Inicio", "Ir al Inicio del Reporte", kInicio);
    ayuda(barra, 18, "Página Anterior");
    ayuda(barra, 19, "Página Siguiente");
    inserta(barra, 20, "Fin", "Ir al Final del Reporte", kFin);
    ayuda(barra, 21, "Ir a la página");
    ayuda(barra, 23, "Atrás", true);
    ayuda(barra, 24, "Adelante", true);
}

} // namespace shell::ui
