#include "shell/Archivos.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace shell {

int AbreArchivo(const QString &ruta)
{
    QUrl url;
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

} // namespace shell
