/*
 * Keeps a legend's text in two places, so that a text emptied by its switch comes back when ticked
 * again.
 */
#include "capture/Leyendas.h"

namespace capture {

LeyendaCaptura iniciaLeyenda(const LeyendaEmisor &e)
{
    if (!e.activa)
        return {};
    return {true, true, e.texto, e.texto};
}

void alternaLeyenda(LeyendaCaptura &l, bool marcada)
{
    l.marcada = marcada;
    if (marcada) {
        l.leyenda = l.respaldo;
    } else {
        l.respaldo = l.leyenda;
        l.leyenda.clear();
    }
}

} // namespace capture
