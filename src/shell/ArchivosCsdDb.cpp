#include "shell/ArchivosCsd.h"

#include "platform/settings/SecretStore.h"
#include "platform/sys/SafeFile.h"
#include "shell/Archivos.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace shell {

using platform::Error;
using platform::ErrorKind;
using platform::Result;
using platform::db::Db;

namespace {

struct Columnas {
    QString nombre; // the file name the series was registered with
    QString datos;  // the bytes
    QString palabra;
    QString extension;
};

Columnas columnas(ArchivoCsd cual)
{
    if (cual == ArchivoCsd::Llave)
        return {QStringLiteral("ARCHIVO"), QStringLiteral("DATOSLLAVE"), QStringLiteral("archivo key"),
                QStringLiteral(".key")};
    return {QStringLiteral("ARCHIVOCER"), QStringLiteral("DATOSCER"), QStringLiteral("certificado"),
            QStringLiteral(".cer")};
}

const QString kQueHacer = QStringLiteral(
    " Abra la serie en el catálogo de Series, elija el certificado y el archivo key y guárdela: quedarán en "
    "la base de datos para todas las estaciones de trabajo.");

Error falta(const QString &mensaje, const QString &detalle)
{
    return Error{ErrorKind::Validation, QStringLiteral("csd.falta"), mensaje + kQueHacer, detalle};
}

// The file of a series registered before, where that edition kept it; empty when it is not there.
QByteArray leeArchivoAnterior(const QString &ruta)
{
    QFile f(ruta);
    if (!QFileInfo(ruta).isFile() || !f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

} // namespace

Result<QByteArray> LeeArchivoCsd(Db &db, const QString &serie, ArchivoCsd cual, const QString &carpeta)
{
    const Columnas c = columnas(cual);
    const QString serieIgual = db.ciEquals(QStringLiteral("SERIE"), QStringLiteral("?"));
    auto filas = db.query(
        db.limit(QStringLiteral("SELECT %1, %2 FROM CLAFIEL WHERE ").arg(c.nombre, c.datos) + serieIgual, 1),
        {serie.trimmed()});
    if (!filas)
        return filas.error();
    if (filas->isEmpty())
        return Error{ErrorKind::Validation, QStringLiteral("cfdi.serie"),
                     QStringLiteral("La serie ") + serie +
                         QStringLiteral(" no tiene certificado ni archivo key"),
                     QStringLiteral("CLAFIEL sin renglón")};
    const auto &fila = filas->first();
    QByteArray datos = fila.value(c.datos).toByteArray();
    if (!datos.isEmpty())
        return datos;

    const QString nombre = fila.text(c.nombre);
    if (nombre.trimmed().isEmpty())
        return falta(QStringLiteral("La serie ") + serie.trimmed() + QStringLiteral(" no tiene ") +
                         c.palabra + QStringLiteral(" registrado."),
                     {});
    // The stored name is only shown: the one-time move reads a bare name from the folder where
    // earlier editions kept the files, and nothing else (a path, or a link leading out of it).
    const QString nombreLimpio = nombre.trimmed();
    const QString dir = QFileInfo(RutaArchivoPrograma(QStringLiteral("x"), carpeta)).absolutePath();
    const QString ruta = QDir(dir).filePath(nombreLimpio);
    const bool desnudo = !nombreLimpio.contains(QLatin1Char('/')) &&
                         !nombreLimpio.contains(QLatin1Char('\\')) && nombreLimpio != QLatin1String(".") &&
                         nombreLimpio != QLatin1String("..");
    const QString real = QFileInfo(ruta).canonicalFilePath();
    if (!desnudo || (!real.isEmpty() && QFileInfo(real).absolutePath() != QFileInfo(dir).canonicalFilePath()))
        return falta(QStringLiteral("El ") + c.palabra + QStringLiteral(" de la serie ") + serie.trimmed() +
                         QStringLiteral(" está registrado como \"") + nombreLimpio +
                         QStringLiteral("\", que no es un archivo de la carpeta del programa; no se leyó."),
                     nombreLimpio);
    datos = leeArchivoAnterior(ruta);
    if (datos.isEmpty())
        return falta(QStringLiteral("No se encontró el ") + c.palabra + QStringLiteral(" \"") +
                         nombre.trimmed() + QStringLiteral("\" de la serie ") + serie.trimmed() +
                         QStringLiteral(": no está guardado en la base de datos ni en ") + ruta +
                         QStringLiteral("."),
                     ruta);
    // Found where the series was registered: from now on it is read from the database, here and
    // on every other workstation. Series that name the same file share it, as they share the CSD.
    auto guardado = db.exec(QStringLiteral("UPDATE CLAFIEL SET %1 = ? WHERE (").arg(c.datos) + serieIgual +
                                QStringLiteral(" OR %1 = ?) AND %2 IS NULL").arg(c.nombre, c.datos),
                            {datos, serie.trimmed(), nombre});
    if (!guardado)
        return guardado.error();
    return datos;
}

QString CarpetaCsdEstacion(const platform::settings::SecretStore *secretos)
{
    const QString datos = secretos != nullptr
                              ? QFileInfo(secretos->keyFile()).absolutePath()
                              : QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return QDir(datos).filePath(QStringLiteral("csd"));
}

Result<QString> EscribeArchivoCsd(Db &db, const QString &serie, ArchivoCsd cual, const QString &carpeta,
                                  const QString &carpetaEstacion)
{
    auto datos = LeeArchivoCsd(db, serie, cual, carpeta);
    if (!datos)
        return datos.error();
    const auto falla = [&](const QString &ruta, const QString &detalle) {
        return Error{ErrorKind::Io, QStringLiteral("csd.escribe"),
                     QStringLiteral("No se pudo escribir el ") + columnas(cual).palabra +
                         QStringLiteral(" de la serie ") + serie.trimmed() + QStringLiteral(" en ") + ruta,
                     detalle};
    };
    // Private and not a link: a link would take the key file wherever it points.
    if (auto s = platform::sys::makePrivateFolder(carpetaEstacion); !s)
        return Error{ErrorKind::Io, QStringLiteral("csd.escribe"), s.error().message, s.error().detail};
    // Named by their contents: never by a series or a file name from the database, and a changed
    // certificate never meets the file of the one before.
    const QString ruta =
        QDir(carpetaEstacion)
            .filePath(
                QString::fromLatin1(QCryptographicHash::hash(*datos, QCryptographicHash::Sha256).toHex()) +
                columnas(cual).extension);
    // Kept when it holds these very bytes, read without following a link; a link is refused.
    if (platform::sys::isLink(ruta) || QFileInfo::exists(ruta)) {
        const auto previo =
            platform::sys::readPrivateFile(ruta, QStringLiteral("El archivo ") + ruta, datos->size());
        if (!previo && previo.error().code == QLatin1String("archivo.enlace"))
            return previo.error();
        if (previo && *previo == *datos)
            return ruta;
    }
    if (auto s = platform::sys::writeFile(ruta, *datos, {.ownerOnly = true, .noFollow = true}); !s)
        return s.error().code == QLatin1String("archivo.enlace") ? s.error() : falla(ruta, s.error().detail);
    return ruta;
}

} // namespace shell
