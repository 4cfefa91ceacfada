#include "platform/ui/InitialFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace platform::ui {

QString initialFolder(const QString &propuesta)
{
    const QString casa = QDir::homePath();
    const QString texto = QDir::fromNativeSeparators(propuesta.trimmed());
    if (texto.isEmpty())
        return casa;
    const QFileInfo info(texto);
    const bool esCarpeta = info.isAbsolute() && info.isDir();
    const QString nombre = esCarpeta ? QString() : info.fileName();
    const QString carpeta = esCarpeta ? info.absoluteFilePath() : info.absolutePath();
    const QString programa = QDir(QCoreApplication::applicationDirPath()).canonicalPath();
    if (!info.isAbsolute() || !QFileInfo(carpeta).isDir() || QDir(carpeta).canonicalPath() == programa)
        return nombre.isEmpty() ? casa : QDir(casa).filePath(nombre);
    return esCarpeta ? carpeta : texto;
}

} // namespace platform::ui
