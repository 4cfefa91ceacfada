#pragma once

#include <QString>
#include <QStringList>

namespace masterdata {

// Shared by the customer and article forms: combo texts that join a catalog code and its
// description, and the prefix searches of the two lists.

// The code part of a combo's text: "" for an empty text; with `largo` -1 the trimmed text before
// the first `delimitador` (the whole trimmed text when there is none); with another length the
// first `largo` characters, or "" when the text is shorter.
QString TraeClaveCombo(const QString &texto, const QString &delimitador, int largo);

// The position of the first non-empty item whose trimmed text before the first delimiter, or
// whose trimmed text after the last one, equals `valor`; -1 when none does (the caller then
// leaves the selection as it was).
int SeleccionaPorClave(const QStringList &items, const QString &valor, const QString &delimitador);

// The escape character of the lists' LIKE patterns.
inline constexpr char16_t kEscapeLike = u'!';

// A LIKE pattern that matches the texts beginning with `texto`: every "%", "_" and escape
// character of the text stands for itself, and one "%" follows. Bind it with
// "... LIKE ? ESCAPE '!'".
QString patronPrefijo(const QString &texto);

// What a form check refused: the control to paint and focus, and the message to show.
struct AvisoCampo {
    QString control;
    QString titulo;
    QString texto;
};

// The required-field message of the forms: "El campo <nombre> es requerido" under
// "<edicion> (Validando  el campo <nombre>)".
AvisoCampo avisoRequerido(const QString &control, const QString &nombre, const QString &edicion);

// Refusal of a value longer than its column, which the database would cut or refuse.
AvisoCampo avisoLongitud(const QString &control, const QString &nombre, int maximo);

} // namespace masterdata
