/*
 * Text helpers for the XML files: escaping, trimming of plain spaces, and the conversion of a
 * finished Windows-1252 file to UTF-8. The first three work on a copy and cannot fail; GuardaUTF8
 * touches the disk and removes its source as the last step.
 */
#include "cfdi/TextoXml.h"

#include "platform/sys/SafeFile.h"
#include "platform/text/Cp1252.h"

#include <QFile>

namespace cfdi {

using platform::Error;
using platform::ErrorKind;

QString EscapaXML40(const QString &texto, int /*modo*/)
{
    QString s = texto;
    // Must stay first: run last, it would turn the "&lt;" already written for "<" into "&amp;lt;".
    s.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    s.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    s.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    s.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    s.replace(QLatin1Char('\''), QLatin1String("&apos;"));
    return s;
}

QString sinBlancosFinales(const QString &s)
{
    qsizetype fin = s.size();
    while (fin > 0 && s.at(fin - 1) == u' ')
        --fin;
    return s.left(fin);
}

// The first loop stops at `fin`, so a text of spaces alone gives an empty one. For "  A  " the
// bounds end at 2 and 3, and one character is kept.
QString sinBlancosExteriores(const QString &s)
{
    qsizetype inicio = 0;
    qsizetype fin = s.size();
    while (inicio < fin && s.at(inicio) == u' ')
        ++inicio;
    while (fin > inicio && s.at(fin - 1) == u' ')
        --fin;
    return s.mid(inicio, fin - inicio);
}

platform::Status GuardaUTF8(const QString &origen, const QString &destino)
{
    QFile entrada(origen);
    if (!entrada.open(QIODevice::ReadOnly))
        return Error{ErrorKind::Io, QStringLiteral("cfdi.utf8.origen"),
                     QStringLiteral("No se pudo leer el archivo %1").arg(origen), entrada.errorString()};
    const QString texto = platform::text::fromCp1252(entrada.readAll());
    entrada.close();

    QString salida;
    // Room for the line feeds that lone carriage returns gain: 3200 characters reserve 3300. It
    // only saves reallocations; a longer result still fits.
    salida.reserve(texto.size() + texto.size() / 32);
    qsizetype inicio = 0;
    // `inicio` marks where the current line begins. In "A\rB\r\nC" the return at 1 closes "A", the
    // one at 3 closes "B" and skips its line feed, and "C" is left for the step after the loop.
    for (qsizetype i = 0; i < texto.size(); ++i) {
        if (texto.at(i) != u'\r')
            continue;
        salida += QStringView(texto).mid(inicio, i - inicio);
        salida += QStringLiteral("\r\n");
        if (i + 1 < texto.size() && texto.at(i + 1) == u'\n')
            ++i;
        inicio = i + 1;
    }
    // Closes a last line that had no ending; a text that already ended in a return gets no extra
    // blank line.
    if (inicio < texto.size())
        salida += QStringView(texto).mid(inicio) + QStringLiteral("\r\n");

    const QByteArray bytes = QByteArray("\xEF\xBB\xBF", 3) + salida.toUtf8();
    // The source is removed next: the new file is then the only copy.
    if (auto s = platform::sys::writeFile(destino, bytes, {platform::sys::Copy::Only}); !s)
        return Error{ErrorKind::Io, QStringLiteral("cfdi.utf8.destino"),
                     QStringLiteral("No se pudo escribir el archivo %1").arg(destino), s.error().detail};
    // At this point `destino` is complete, so a failure here leaves both files in place.
    if (!QFile::remove(origen))
        return Error{ErrorKind::Io,
                     QStringLiteral("cfdi.utf8.borra"),
                     QStringLiteral("No se pudo borrar el archivo %1").arg(origen),
                     {}};
    return {};
}

} // namespace cfdi
