#pragma once

#include <QString>

namespace shell {

// Opens a file, or a web page (http or https only), with the program the desktop associates
// with it. -1 when it was handed over; 2 when the file does not exist; 0 when nothing could
// open it. No command line is ever built from the path.
int AbreArchivo(const QString &ruta);

// A file the program keeps by name (certificates, keys): a bare name is looked up in `carpeta`,
// the program's folder when empty; a name that carries its own folder is used as it is.
QString RutaArchivoPrograma(const QString &nombre, const QString &carpeta = {});

} // namespace shell
