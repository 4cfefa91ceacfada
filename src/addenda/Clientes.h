#pragma once

#include "addenda/MarcoAddenda.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace addenda {

// A customer's input box: its key in the values, its label, its default text, the message shown
// when it is left empty (none: optional) and its tool tip.
struct Campo {
    QString clave;
    QString etiqueta;
    QString defecto;
    QString requerido;
    QString ayuda;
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
    // The fragment's lines from the values already trimmed and XML-escaped.
    std::function<QStringList(const Valores &)> lineas;
};

// The customers served, in the order of the capture form's combo.
const QList<Cliente> &clientes();
const Cliente *clientePorPalabra(const QString &palabra);

// The first required field left empty, as its message; empty when all are filled. Blanks alone
// count as filled.
QString validaCampos(const Cliente &cliente, const Valores &valores);

// The customer's addendum from the typed values: each trimmed and XML-escaped before it enters
// its line, so no value can break the fragment.
Addenda armaAddenda(const Cliente &cliente, const Valores &valores);

} // namespace addenda
