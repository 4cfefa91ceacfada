#pragma once

class QComboBox;

namespace masterdata::ui {

// A list of a catalog whose entries carry their key as data ("key - name" or the name alone as
// text) answers what the operator types by masterdata::buscaEntrada: by key and by name, letter
// case and accents aside, and only when one entry is meant; a pause longer than the platform's
// keyboard interval starts a new search. The choice is made as a choice in the list is
// (currentIndexChanged and activated).
void buscaPorClaveYNombre(QComboBox *combo);

} // namespace masterdata::ui
