#pragma once

#include "addenda/MarcoAddenda.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace addenda {

// A customer's input: its key in the values, its label, its default text, the message shown
// when it is left empty (none: optional), its tool tip, and its kind: a text box, an editable
// list (with its entries) or a check box (value "1" when ticked, else empty).
struct Campo {
    enum class Tipo { Texto, Lista, Casilla };
    QString clave;
    QString etiqueta;
    QString defecto;
    QString requerido;
    QString ayuda;
    Tipo tipo = Tipo::Texto;
    QStringList entradas = {};
};

using Valores = QHash<QString, QString>;

// What sets one customer's addendum form apart from another's: everything else is the frame.
struct Cliente {
    QString forma;   // object name of the form
    QString titulo;  // window caption
    QString palabra; // NOMBREADDENDA and the capture combo's entry
    QString marco;   // caption of the box around the fields
    QString exito;   // message after a store
    int folioMaximo = 2147483647;
    QList<Campo> campos;
    // A search of the customer's own beyond the frame's: reads the found document's values into
    // the inputs (by key), or refuses the document with the message to show.
    std::function<platform::Result<Valores>(platform::db::Db &, const DocumentoEncontrado &)> completa;
    // The fragment's lines from the values trimmed and XML-escaped (`v`), and only trimmed
    // (`crudos`) for a line that picks characters out of a value before escaping them.
    std::function<QStringList(const Valores &v, const Valores &crudos)> lineas;
};

// The customers served, in the order of the capture form's combo.
const QList<Cliente> &clientes();
const Cliente *clientePorPalabra(const QString &palabra);

// The first required field left empty, as its message; empty when all are filled. Blanks alone
// count as filled.
QString validaCampos(const Cliente &cliente, const Valores &valores);

// The customer's addendum from the typed values: each trimmed and XML-escaped before it enters
// its line, so no value can break the fragment. The found document's series and folio reach the
// lines as "SerieDocumento" and "FolioDocumento".
Addenda armaAddenda(const Cliente &cliente, const Valores &valores,
                    const DocumentoEncontrado &documento = {});

// The header values of Sanmina's form: exchange rate (1 for pesos or none), currency code, legal
// name and e-mail of a document that is not cancelled and whose currency, by code or by
// description, is in the catalog; else the frame's not-found message.
platform::Result<Valores> LeeDatosSanmina(platform::db::Db &db, const DocumentoEncontrado &documento);

} // namespace addenda
