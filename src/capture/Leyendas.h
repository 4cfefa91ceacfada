#pragma once

#include "platform/Result.h"

#include <QString>

#include <array>

namespace platform::db {
class Db;
}

namespace capture {

// The five printed legends of a receipt, in the order the issuer's switches are applied.
enum class TipoLeyenda { Pagare, Servicio, Garantia, Promocion, Cupon };
inline constexpr int kNumLeyendas = 5;

// What the issuer's row says of one legend: whether it is printed and its text.
struct LeyendaEmisor {
    bool activa = false;
    QString texto;
};
using LeyendasEmisor = std::array<LeyendaEmisor, kNumLeyendas>;

// The issuer's legends (VARSIS): the promissory note's text is its rate and term joined by "/"
// ("16/30"); the others are their stored texts. Nothing active when there is no issuer row.
platform::Result<LeyendasEmisor> leeLeyendasEmisor(platform::db::Db &db);

// A legend of the capture and its kept copy while its switch is off.
struct LeyendaCaptura {
    bool habilitada = false;
    bool marcada = false;
    QString leyenda;
    QString respaldo;
};

// The reset: an active legend is switched on with its text (kept in its copy too); an inactive
// one is disabled and empty.
LeyendaCaptura iniciaLeyenda(const LeyendaEmisor &e);

// The operator ticks or clears a switch: ticked, the legend takes its kept copy; cleared, the
// copy takes the legend and the legend is emptied.
void alternaLeyenda(LeyendaCaptura &l, bool marcada);

} // namespace capture
