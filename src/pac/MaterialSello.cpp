/*
 * Gathers the certificate, the key and the clear key password for a PAC request. A non-empty
 * series selects the copies kept in the database, an empty one the files named on disk. The three
 * are loaded in turn and the first error is returned, so the caller gets a complete set or none.
 */
#include "pac/MaterialSello.h"

#include "shell/Archivos.h"
#include "shell/ArchivosCsd.h"

#include <QFile>

namespace pac {

using platform::Error;
using platform::Result;

namespace {

Result<QByteArray> leeArchivo(const QString &nombre, const cfdi::OpcionesSello &opciones)
{
    const QString ruta = shell::RutaArchivoPrograma(nombre, opciones.carpeta);
    QFile f(ruta);
    // A blank name is tested first, so the path it resolves to is not opened.
    if (nombre.trimmed().isEmpty() || !f.open(QIODevice::ReadOnly))
        return Error{platform::ErrorKind::Io, QStringLiteral("archivo"),
                     QStringLiteral("No se pudo leer el archivo ") + nombre, ruta};
    QByteArray bytes = f.readAll();
    // An empty file opens and reads without error, so it needs a test of its own.
    if (bytes.isEmpty())
        return Error{platform::ErrorKind::Io, QStringLiteral("archivo"),
                     QStringLiteral("El archivo ") + nombre + QStringLiteral(" está vacío"), ruta};
    return bytes;
}

} // namespace

Result<MaterialSello> CargaMaterialSello(platform::db::Db &db, const ArchivosSello &a,
                                         const cfdi::OpcionesSello &opciones)
{
    const auto lee = [&](const QString &nombre, shell::ArchivoCsd cual) {
        return a.serie.isEmpty() ? leeArchivo(nombre, opciones)
                                 : shell::LeeArchivoCsd(db, a.serie, cual, opciones.carpeta);
    };
    auto certificado = lee(a.certificado, shell::ArchivoCsd::Certificado);
    if (!certificado)
        return certificado.error();
    auto llave = lee(a.llave, shell::ArchivoCsd::Llave);
    if (!llave)
        return llave.error();
    auto password = cfdi::AbreClaveSerie(db, a.clave, a.serie, opciones);
    if (!password)
        return password.error();
    return MaterialSello{*certificado, *llave, password->trimmed()};
}

} // namespace pac
