#pragma once

#include <QString>

namespace shell {

// Opens a file, or a web page (http or https only), with the program the desktop associates
// with it. -1 when it was handed over; 2 when the file does not exist; 0 when nothing could
// open it. No command line is ever built from the path.
int AbreArchivo(const QString &ruta);

} // namespace shell
