#pragma once

#include <QDir>
#include <QImage>

namespace testsupport {

// The issuer's logo that printed receipts carry: a small blue image at imagenes/logo.png under
// the program folder given. False when it could not be written.
inline bool guardaLogoPrueba(const QString &carpetaPrograma)
{
    QDir(carpetaPrograma).mkpath(QStringLiteral("imagenes"));
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(QColor(0, 0, 200));
    return logo.save(QDir(carpetaPrograma).filePath(QStringLiteral("imagenes/logo.png")));
}

} // namespace testsupport
