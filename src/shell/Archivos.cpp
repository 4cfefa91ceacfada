/*
 * Hands files and web pages to the desktop and turns the names of the program's own files into
 * paths, keeping no state between calls.
 */
#include "shell/Archivos.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace shell {

int AbreArchivo(const QString &ruta)
{
    QUrl url;
    // A drive path such as C:/a.pdf yields at most the scheme "c", so it falls to the file branch
    // below.
    const QUrl web(ruta, QUrl::StrictMode);
    const QString esquema = web.scheme().toLower();
    if (esquema == u"http" || esquema == u"https") {
        url = web;
    } else {
        const QFileInfo archivo(ruta);
        if (ruta.isEmpty() || !archivo.exists())
            return 2;
        url = QUrl::fromLocalFile(archivo.absoluteFilePath());
    }
    return QDesktopServices::openUrl(url) ? -1 : 0;
}

QString RutaArchivoPrograma(const QString &nombre, const QString &carpeta)
{
    if (!nombre.isEmpty() && QDir::isAbsolutePath(nombre))
        return nombre;
    const QString dir = carpeta.isEmpty() ? QCoreApplication::applicationDirPath() : carpeta;
    return QDir(dir).filePath(nombre);
}

} // namespace shell
