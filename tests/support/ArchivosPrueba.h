#pragma once

// A whole file read or written by a test, to prepare a case or to see what the code left on disk.

#include <QByteArray>
#include <QFile>
#include <QString>

namespace testsupport {

// Empty when the file cannot be read.
inline QByteArray leeArchivo(const QString &ruta)
{
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// True only when every byte was written.
inline bool escribeArchivo(const QString &ruta, const QByteArray &bytes)
{
    QFile f(ruta);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace testsupport
