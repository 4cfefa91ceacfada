/*
 * Turns the operator's recorded cancellation request into the texts a PAC client sends, and
 * decides where the acknowledgement file goes and writes it. The text helpers work on a
 * DatosCancelacion already read; CarpetaAcuse asks the database for the series' folder, and
 * GuardaArchivoAcuse takes the full path the caller builds from it.
 */
#include "cancellation/CancelacionPac.h"

#include "platform/sys/SafeFile.h"

#include <QFileInfo>

namespace cancellation {

using platform::Error;
using platform::Result;
using platform::Status;

QString ArmaArregloUUID(const DatosCancelacion &d, const QString &rfcEmisor)
{
    QStringList campos{d.uuid, d.rfcReceptor, rfcEmisor, d.total.format(QStringLiteral("#0.00")), d.motivo};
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
    // A substitute recorded beside another motive is dropped: motive "02" gives an empty text even
    // when uuidSustituye is filled.
    return MotivoCancelacion(d) == u"01" ? d.uuidSustituye.trimmed() : QString();
}

Result<QString> CarpetaAcuse(platform::db::Db &db, const QString &serie, const QString &rutaSolicitud)
{
    auto ruta = LeeRutaSerie(db, serie);
    if (!ruta)
        return ruta.error();
    // A blank RUTA counts as no folder, just like a missing row.
    QString carpeta = ruta->has_value() && !(**ruta).trimmed().isEmpty() ? (**ruta).trimmed()
                                                                         : QFileInfo(rutaSolicitud).path();
    if (!carpeta.endsWith(QLatin1Char('/')) && !carpeta.endsWith(QLatin1Char('\\')))
        carpeta += QLatin1Char('/');
    return carpeta;
}

Status GuardaArchivoAcuse(const QString &ruta, const QByteArray &contenido)
{
    // The caller gets one fixed message for the operator, while the system's own reason survives
    // in the error's detail.
    if (auto s = platform::sys::writeFile(ruta, contenido, {platform::sys::Copy::Only}); !s)
        return Error{platform::ErrorKind::Io, QStringLiteral("archivo"),
                     QStringLiteral("Fallo la Creacion del Archivo de Acuse de Cancelacion"),
                     s.error().detail};
    return Status::success();
}

} // namespace cancellation
