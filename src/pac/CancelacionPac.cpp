/*
 * Gathers what a cancellation request needs and files the answer that comes back.
 * CargaMaterialSello brings together the certificate, the key and the opened password, taking the
 * two files from the database or from the program's folder. ArmaArregloUUID turns the recorded
 * request into one delimited text. CarpetaAcuse settles the folder for GuardaArchivoAcuse, which
 * does not build a path itself. No state is kept between calls, and failures come back as results
 * for the caller to show.
 */
#include "pac/CancelacionPac.h"

#include "platform/sys/SafeFile.h"
#include "shell/Archivos.h"
#include "shell/ArchivosCsd.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace pac {

using platform::Error;
using platform::Result;
using platform::Status;

namespace {

Result<QByteArray> leeArchivo(const QString &nombre, const cfdi::OpcionesSello &opciones)
{
    const QString ruta = shell::RutaArchivoPrograma(nombre, opciones.carpeta);
    QFile f(ruta);
    // A blank name is refused before any open is tried, and the error carries the resolved path as
    // its detail.
    if (nombre.trimmed().isEmpty() || !f.open(QIODevice::ReadOnly))
        return Error{platform::ErrorKind::Io, QStringLiteral("archivo"),
                     QStringLiteral("No se pudo leer el archivo ") + nombre, ruta};
    QByteArray bytes = f.readAll();
    // A certificate or key of zero bytes opens without complaint, so it is caught here instead of
    // travelling on as valid material.
    if (bytes.isEmpty())
        return Error{platform::ErrorKind::Io, QStringLiteral("archivo"),
                     QStringLiteral("El archivo ") + nombre + QStringLiteral(" está vacío"), ruta};
    return bytes;
}

} // namespace

QString ArmaArregloUUID(const DatosCancelacion &d, const QString &rfcEmisor)
{
    QStringList campos{d.uuid, d.rfcReceptor, rfcEmisor, d.total.format(QStringLiteral("#0.00")), d.motivo};
    // The list grows from five fields to six only for "01". With motive "02" the text has four
    // bars and ends in the motive, without a trailing bar.
    if (d.motivo == u"01")
        campos << d.uuidSustituye;
    return campos.join(QLatin1Char('|'));
}

QString MotivoCancelacion(const DatosCancelacion &d)
{
    return d.motivo.trimmed();
}

QString FolioSustitucion(const DatosCancelacion &d)
{
    return MotivoCancelacion(d) == u"01" ? d.uuidSustituye.trimmed() : QString();
}

Result<MaterialSello> CargaMaterialSello(platform::db::Db &db, const ArchivosSello &a,
                                         const cfdi::OpcionesSello &opciones)
{
    // The series alone decides the source for both files, so a certificate from the database is
    // never paired with a key from the folder.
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
    auto password = cfdi::AbreClaveSerie(a.clave, opciones);
    if (!password)
        return password.error();
    // All three parts have succeeded by now, because each earlier step returns its own error and
    // partial material never leaves.
    return MaterialSello{*certificado, *llave, password->trimmed()};
}

Result<QString> CarpetaAcuse(platform::db::Db &db, const QString &serie, const QString &rutaSolicitud)
{
    auto ruta = LeeRutaSerie(db, serie);
    if (!ruta)
        return ruta.error();
    // A missing CLAFIEL row and a blank RUTA are treated alike: both fall back to the request
    // file's folder.
    QString carpeta = ruta->has_value() && !(**ruta).trimmed().isEmpty() ? (**ruta).trimmed()
                                                                         : QFileInfo(rutaSolicitud).path();
    // Either slash counts as a separator, so "acuses\" stays as it is while "acuses" becomes
    // "acuses/". Callers can append a file name directly.
    if (!carpeta.endsWith(QLatin1Char('/')) && !carpeta.endsWith(QLatin1Char('\\')))
        carpeta += QLatin1Char('/');
    return carpeta;
}

Status GuardaArchivoAcuse(const QString &ruta, const QByteArray &contenido)
{
    // The writer's message is replaced by one for the operator, while its detail is kept for
    // diagnosis.
    if (auto s = platform::sys::writeFile(ruta, contenido, {platform::sys::Copy::Only}); !s)
        return Error{platform::ErrorKind::Io, QStringLiteral("archivo"),
                     QStringLiteral("Fallo la Creacion del Archivo de Acuse de Cancelacion"),
                     s.error().detail};
    return Status::success();
}

} // namespace pac
