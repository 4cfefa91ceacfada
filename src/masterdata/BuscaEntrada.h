#pragma once

#include <QList>
#include <QString>

namespace masterdata {

// An entry of a list of a catalog: its key and its name as the list shows it.
struct EntradaCatalogo {
    QString clave;
    QString nombre;
};

// The entry an operator means by what they typed into a list of a catalog, letter case, accents
// and blanks aside: the one whose key is the text whole (a number with its decimal point, the one
// whose key or name is that number: "0.16" of "0.160000"), else the one whose name is, else the only
// one whose name is it without the article the catalog puts after it ("Estados Unidos" of "Estados
// Unidos (los)"), else the only one whose name holds every word typed ("transferencia" is "03 -
// Transferencia electrónica de fondos"); "KEY - Name" as the list shows it names the entry of that
// key when the name names it too. A beginning of a key or of a name names nothing ("UK" is not
// "UKR"): -1 when none is or several could be meant, so that a list never guesses between them.
int buscaEntrada(const QList<EntradaCatalogo> &entradas, const QString &tecleado);

// Whether an entry is one the beginning typed may mean, to narrow the list a person then chooses
// from (never a choice): its key begins with the text, or each word typed begins a word of its key
// or name, letter case and accents aside ("uk" offers Ucrania, "reino" the United Kingdom). An
// empty text offers every entry.
bool ofreceEntrada(const EntradaCatalogo &entrada, const QString &tecleado);

} // namespace masterdata
