/*
 * Keeps what the line editor is open for and its tax and customs rows; edicion() copies it all out
 * for the capture.
 */
#include "capture/EditorPartida.h"

namespace capture {

void EditorPartida::abreNueva()
{
    m_modo = ModoEditor::Agregar;
    m_control = 0;
    m_impuestos.reiniciaTodo();
    m_aduanas.reiniciaTodo();
}

void EditorPartida::abreCambio(int control, const QList<ImpuestoPartida> &impuestos,
                               const QList<AduanaPartida> &aduanas)
{
    m_modo = ModoEditor::Modificar;
    m_control = control;
    // Also forgets deletions, which carga() keeps; otherwise those of the line edited before would
    // be handed over with this one.
    m_impuestos.reiniciaTodo();
    m_aduanas.reiniciaTodo();
    m_impuestos.carga(impuestos);
    m_aduanas.carga(aduanas);
}

void EditorPartida::limpia()
{
    // Rows only: deletions already remembered still reach edicion().
    m_impuestos.reinicia();
    m_aduanas.reinicia();
}

EdicionPartida EditorPartida::edicion(const CapturaPartida &linea) const
{
    EdicionPartida e;
    e.modo = m_modo;
    e.control = m_control;
    e.linea = linea;
    e.impuestos = m_impuestos.filas();
    e.impuestosEliminados = m_impuestos.eliminadas();
    e.aduanas = m_aduanas.filas();
    e.aduanasEliminadas = m_aduanas.eliminadas();
    return e;
}

} // namespace capture
