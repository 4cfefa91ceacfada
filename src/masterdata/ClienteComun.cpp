/*
 * Splits and matches combo texts that join a code and a description, builds prefix patterns for
 * LIKE searches, and words the notices of the form checks. Everything works on its arguments
 * alone, with no shared state.
 */
#include "masterdata/ClienteComun.h"

namespace masterdata {

QString TraeClaveCombo(const QString &texto, const QString &delimitador, int largo)
{
    if (texto.isEmpty())
        return {};
    if (largo == -1) {
        const QString recortado = texto.trimmed();
        // An empty delimiter would be found at position 0 and cut the whole text away, so it
        // counts as not found. With " - ", the text "03 - Transferencia" gives "03".
        const qsizetype pos = delimitador.isEmpty() ? -1 : recortado.indexOf(delimitador);
        return pos < 0 ? recortado : recortado.left(pos).trimmed();
    }
    // A fixed length works on the untrimmed text, so leading blanks count as characters.
    if (largo < 0 || texto.size() < largo)
        return {};
    return texto.left(largo);
}

int SeleccionaPorClave(const QStringList &items, const QString &valor, const QString &delimitador)
{
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QString &item = items.at(i);
        if (item.isEmpty())
            continue;
        const qsizetype primero = delimitador.isEmpty() ? -1 : item.indexOf(delimitador);
        const qsizetype ultimo = delimitador.isEmpty() ? -1 : item.lastIndexOf(delimitador);
        const QString antes = primero < 0 ? item : item.left(primero);
        const QString despues = ultimo < 0 ? item : item.mid(ultimo + delimitador.size());
        // Either end may match: "03 - Transferencia" is found by "03" and by "Transferencia".
        // Without a delimiter both ends are the whole item.
        if (antes.trimmed() == valor || despues.trimmed() == valor)
            return int(i);
    }
    return -1;
}

QString patronPrefijo(const QString &texto)
{
    QString out;
    out.reserve(texto.size() + 2);
    for (const QChar c : texto) {
        // The escape goes before the character it protects: "5%_" becomes "5!%!_%".
        if (c == u'%' || c == u'_' || c == QChar(kEscapeLike))
            out.append(QChar(kEscapeLike));
        out.append(c);
    }
    out.append(u'%');
    return out;
}

AvisoCampo avisoRequerido(const QString &control, const QString &nombre, const QString &edicion)
{
    return {control, edicion + QStringLiteral(" (Validando  el campo ") + nombre + u')',
            QStringLiteral("El campo ") + nombre + QStringLiteral(" es requerido")};
}

AvisoCampo avisoLongitud(const QString &control, const QString &nombre, int maximo)
{
    return {control, QStringLiteral("VARNEL (Validando  el campo ") + nombre + u')',
            QStringLiteral("El campo ") + nombre + QStringLiteral(" admite como máximo ") +
                QString::number(maximo) + QStringLiteral(" caracteres")};
}

} // namespace masterdata
