#pragma once

#include "masterdata/BuscaEntrada.h"

#include <QList>
#include <QString>

class QComboBox;
class QWidget;

namespace masterdata::ui {

// Makes a list of a catalog the program's one catalog box, whatever the form: what the operator
// types, the key whole or the name, letter case and accents aside, chooses exactly the entry it
// names (masterdata::buscaEntrada), shown as the list shows it, with its key; the choice is made
// as a choice in the list is (currentIndexChanged and activated). Entering an editable box chooses
// its text, so that typing replaces it. In a list that cannot be edited typing chooses the entry
// the text names, or none; in any open list it lights that entry for the person to choose; a pause
// longer than the platform's keyboard interval starts a new search. In an editable box the text
// is taken when the operator leaves it or presses Enter; a text that names no entry or several
// leaves no entry chosen, stays on screen marked as wrong and is never the value: cajaSinEntrada
// finds it for the form's checks, which refuse it naming `campo` (the field's name in their
// messages).
void cajaCatalogo(QComboBox *combo, const QString &campo);

// The entries of a box: each item's key (its data, else what stands before " - " in its text)
// and its name (the rest of the text, after the key and " - " or a blank).
QList<EntradaCatalogo> entradasCaja(const QComboBox *combo);

// The entry the box's text names: its whole text as an item's, else buscaEntrada; -1 when the
// text is empty, names none or several.
int entradaNombrada(const QComboBox *combo);

// Takes the box's text: selects the entry it names and shows it, or chooses none, keeps the text
// and marks the box as wrong.
// True when the text names an entry or is empty. `comoEnLaLista`: the selection is announced as
// the operator's choice in the list (activated), as when the operator leaves the box; else the
// entry is shown without the box's signals (the checks before a save: the form already followed
// what was typed).
bool tomaTecleado(QComboBox *combo, bool comoEnLaLista = false);

// Takes the text of every catalog box in `forma` (without announcing it as a choice) and gives
// the first whose text names no entry (nullptr when none): the form refuses to save it.
QComboBox *cajaSinEntrada(const QWidget *forma);
// The same over some boxes of a form: those an action (an "Agregar" beside them) takes.
QComboBox *cajaSinEntrada(const QList<QComboBox *> &cajas);

// The field's name the box was made with, and the refusal of its text: the field's own words where
// the form's checks have them (palabrasCaja), else the box's.
QString campoCaja(const QComboBox *combo);
QString mensajeCajaSinEntrada(const QComboBox *combo);
// The title of that refusal: the one given with the field's own words, else `general`.
QString tituloCajaSinEntrada(const QComboBox *combo, const QString &general);
// Gives the box the words (and title) its form's checks have for a value of the field that is not
// of its catalog ("El Metodo de Pago no es Válido."): they refuse a text that names no entry.
void palabrasCaja(QComboBox *combo, const QString &titulo, const QString &mensaje);

} // namespace masterdata::ui
