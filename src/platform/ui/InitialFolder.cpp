/*
 * Turns a proposed path into a starting point for a file dialog, with the home folder as the
 * fallback.
 */
#include "platform/ui/InitialFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace platform::ui {

QString initialFolder(const QString &proposed)
{
    const QString home = QDir::homePath();
    const QString path = QDir::fromNativeSeparators(proposed.trimmed());
    if (path.isEmpty())
        return home;
    const QFileInfo info(path);
    const bool isFolder = info.isAbsolute() && info.isDir();
    const QString fileName = isFolder ? QString() : info.fileName();
    const QString folder = isFolder ? info.absoluteFilePath() : info.absolutePath();
    const QString programFolder = QDir(QCoreApplication::applicationDirPath()).canonicalPath();
    // A bare "a.xml" is not absolute, so it becomes a.xml in the home folder. Canonical paths make
    // a symbolic link to the program's folder match too.
    if (!info.isAbsolute() || !QFileInfo(folder).isDir() || QDir(folder).canonicalPath() == programFolder)
        return fileName.isEmpty() ? home : QDir(home).filePath(fileName);
    return isFolder ? folder : path;
}

} // namespace platform::ui
