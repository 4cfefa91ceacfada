#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace cfdi {

// The forms the tax authority's schema publishes for captured values, checked where they are
// captured so that the operator mends them before the save takes a folio. Each gives the message
// for the operator, naming the field, or nothing when the value is acceptable.

// CuentaPredial Numero: letters A to Z (either case) and digits only, 1 to 150 of them; the
// property-tax bill's hyphens and blanks are not part of it.
std::optional<QString> ValidaCuentaPredial(const QString &numero);

// Any text of the document (names, descriptions, units, references): never the "|" that
// separates the values of the original string.
std::optional<QString> ValidaSinSeparador(const QString &campo, const QString &texto);

// The characters of a text as the schema's lengths count them (a surrogate pair is one).
qsizetype CuentaCaracteres(const QString &texto);

// A captured text the document or its rows carry, with the most characters it may hold: the
// schema's length or the column's, whichever is shorter, so that both engines refuse the same
// values with the same words. `variasLineas` lets tab, line feed and carriage return through (a
// note that never reaches the XML).
struct TextoCapturado {
    QString campo;
    QString texto;
    int maximo = 0;
    bool variasLineas = false;
};

// No control character (the XML cannot carry them, nor PostgreSQL a NUL), no "|", and no more
// than `maximo` characters.
std::optional<QString> ValidaTextoCapturado(const TextoCapturado &t);

// The first of the texts refused, in order.
std::optional<QString> ValidaTextosCapturados(const QList<TextoCapturado> &textos);

// The receiver's name and address and the notes of a receipt's header (lease or payment, whose
// headers name these values alike), with the lengths of the header tables and of the
// receiver's node.
template <typename Encabezado> QList<TextoCapturado> textosEncabezado(const Encabezado &e)
{
    return {
        {QStringLiteral("Nombre"), e.nombre, 200},
        {QStringLiteral("Dirección"), e.direccion, 200},
        {QStringLiteral("Colonia"), e.colonia, 200},
        {QStringLiteral("Ciudad"), e.ciudad, 200},
        {QStringLiteral("Estado"), e.estado, 100},
        {QStringLiteral("Delegación"), e.delegacion, 100},
        {QStringLiteral("Código Postal"), e.cp, 10},
        {QStringLiteral("País"), e.pais, 150},
        {QStringLiteral("Correo"), e.correo, 500},
        {QStringLiteral("Observaciones"), e.observaciones, 5000, true},
        {QStringLiteral("NumRegIdTrib"), e.numRegIdTrib, 40},
    };
}

// The key filter of a property-account field is shell::SoloLetrasDigitos.

} // namespace cfdi
