/*
 * Turns the raw text of a sent message back into headers and parts, so a test can compare what
 * arrived with what was sent. `analiza` cuts the message at its first blank line, reads the
 * boundary from the content type and gives both the top headers and those of a part to
 * `cabeceras`. Header values stay as raw bytes there, and `decodifica` is a separate step for a
 * subject.
 */
#pragma once

// A received message as its reader sees it: headers by lower-case name, each MIME part with its
// body decoded from Base64. Shared by the mail tests.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QRegularExpression>
#include <QString>

namespace {

// One MIME part as a receiver reads it: headers by lower-case name, the body decoded.
struct Parte {
    QMap<QByteArray, QByteArray> cabeceras;
    QByteArray cuerpo;
};

inline QMap<QByteArray, QByteArray> cabeceras(const QByteArray &bloque)
{
    QMap<QByteArray, QByteArray> out;
    QByteArray nombre;
    for (const QByteArray &linea : bloque.split('\n')) {
        const QByteArray l = linea.endsWith('\r') ? linea.chopped(1) : linea;
        // A folded line joins the last header named, leading white space included. A header that
        // repeats keeps its last value.
        if ((l.startsWith(' ') || l.startsWith('\t')) && !nombre.isEmpty()) {
            out[nombre] += l;
            continue;
        }
        const qsizetype dos = l.indexOf(':');
        if (dos <= 0)
            continue;
        nombre = l.left(dos).trimmed().toLower();
        out[nombre] = l.mid(dos + 1).trimmed();
    }
    return out;
}

// "=?UTF-8?B?...?=" words joined; plain text as it is.
inline QString decodifica(const QByteArray &valor)
{
    static const QRegularExpression palabra(QStringLiteral("=\\?UTF-8\\?B\\?([A-Za-z0-9+/=]*)\\?="));
    const QString v = QString::fromLatin1(valor);
    if (!v.contains(QStringLiteral("=?")))
        return QString::fromUtf8(valor);
    // The words are joined as bytes before the UTF-8 decoding, so a character split between two
    // words still reads back whole.
    QByteArray bytes;
    for (auto it = palabra.globalMatch(v); it.hasNext();)
        bytes += QByteArray::fromBase64(it.next().captured(1).toLatin1());
    return QString::fromUtf8(bytes);
}

struct Correo {
    QMap<QByteArray, QByteArray> cabeceras;
    QList<Parte> partes;
};

inline Correo analiza(const QByteArray &mensaje)
{
    Correo c;
    const qsizetype fin = mensaje.indexOf("\r\n\r\n");
    c.cabeceras = cabeceras(mensaje.left(fin));
    const QByteArray tipo = c.cabeceras.value("content-type");
    const qsizetype b = tipo.indexOf("boundary=\"");
    // 10 is the length of `boundary="`, so the value runs from there to the next quote.
    const QByteArray frontera = "--" + tipo.mid(b + 10, tipo.indexOf('"', b + 10) - b - 10);
    const QList<QByteArray> trozos = mensaje.mid(fin + 4).split('\n');
    QByteArray actual;
    bool dentro = false;
    const auto cierra = [&] {
        if (!dentro)
            return;
        // A part is stored when the delimiter after it is met. Its first blank line ends its
        // headers.
        const qsizetype corte = actual.indexOf("\r\n\r\n");
        Parte p;
        p.cabeceras = cabeceras(actual.left(corte));
        p.cuerpo = QByteArray::fromBase64(actual.mid(corte + 4).replace("\r\n", ""));
        c.partes << p;
        actual.clear();
    };
    for (const QByteArray &linea : trozos) {
        const QByteArray l = linea.endsWith('\r') ? linea.chopped(1) : linea;
        if (l == frontera || l == frontera + "--") {
            cierra();
            dentro = l == frontera;
            continue;
        }
        if (dentro)
            actual += l + "\r\n";
    }
    return c;
}

} // namespace
