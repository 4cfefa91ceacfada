#include "cfdi/XmlComprobante40.h"

#include "cfdi/CadenaOriginal40.h"
#include "cfdi/EsquemaSat.h"
#include "cfdi/LeeComprobante.h"
#include "cfdi/TimbradoComun.h"
#include "platform/pki/Certificate.h"
#include "shell/ValidaVigenciaCertificado.h"

#include <QFile>
#include <QSaveFile>

namespace cfdi {

using platform::Error;
using platform::ErrorKind;
using platform::Result;
using platform::db::Db;

namespace {

using Ruta = std::optional<QString>;

Error invalido(const QString &codigo, const QString &mensaje, const QString &detalle = {})
{
    return Error{ErrorKind::Validation, QStringLiteral("cfdi.xml.") + codigo, mensaje, detalle};
}

} // namespace

Result<Ruta> GeneraXML40(Db &db, const QString &serie, int folio, const QString &ruta,
                         const OpcionesXml &opciones)
{
    auto tipo = tipoDocumentoSerie(db, serie);
    if (!tipo)
        return tipo.error();
    if (!*tipo || **tipo != kArrendamientos)
        return Ruta();

    auto clafiel =
        db.query(db.limit(QStringLiteral("SELECT * FROM CLAFIEL WHERE SERIE = ?"), 1), {serie.trimmed()});
    if (!clafiel)
        return clafiel.error();
    if (clafiel->isEmpty())
        return Ruta();
    const auto &serieRow = clafiel->first();
    auto certificado = platform::pki::Certificate::fromFile(
        shell::RutaArchivoPrograma(serieRow.text(QStringLiteral("ARCHIVOCER")), opciones.carpeta));
    if (!certificado)
        return Ruta();

    QString destino = ruta.trimmed();
    if (destino.isEmpty()) {
        const QString nombre = serie.trimmed();
        // The series becomes part of a file name: it may not lead out of the series' folder.
        if (nombre.contains(QLatin1Char('/')) || nombre.contains(QLatin1Char('\\')) ||
            nombre.contains(QChar(0)))
            return invalido(
                QStringLiteral("serie"),
                QStringLiteral("La serie %1 no puede formar el nombre de un archivo").arg(nombre));
        QString carpeta = serieRow.text(QStringLiteral("RUTA"));
        if (!carpeta.isEmpty() && !carpeta.endsWith(QLatin1Char('/')) && !carpeta.endsWith(QLatin1Char('\\')))
            carpeta += QLatin1Char('/');
        destino = carpeta + nombre + QString::number(folio) + QStringLiteral(".xml");
    }

    auto datos = db.query(db.limit(QStringLiteral("SELECT CADENAORIG, SELLO, NOCERTIFICADO FROM "
                                                  "DATOSELECTRONICA WHERE SERIE = ? AND FOLIO = ?"),
                                   1),
                          {serie, folio});
    if (!datos)
        return datos.error();
    if (datos->isEmpty())
        return invalido(QStringLiteral("cadena"),
                        QStringLiteral("Aun no se genera la Cadena Original del documento"));
    const auto &electronica = datos->first();

    auto comprobante = leeComprobante40(db, serie, folio);
    if (!comprobante)
        return comprobante.error();
    Comprobante &c = *comprobante;
    c.noCertificado = electronica.text(QStringLiteral("NOCERTIFICADO")).trimmed();
    c.sello = electronica.text(QStringLiteral("SELLO"));
    c.certificado = QString::fromLatin1(certificado->der().toBase64());

    // The seal covers the stored string: a file whose own string differs would never verify.
    if (GeneraCadena40(c) != electronica.text(QStringLiteral("CADENAORIG")))
        return invalido(
            QStringLiteral("distinta"),
            QStringLiteral("Los datos del documento %1%2 ya no corresponden a su cadena original sellada")
                .arg(serie.trimmed())
                .arg(folio));

    if (QFile::exists(destino)) {
        const auto otro = timbrado::documentoDelArchivo(destino);
        if (otro && (otro->first != serie.trimmed() || otro->second != QString::number(folio)))
            return invalido(QStringLiteral("ocupado"),
                            QStringLiteral("El archivo %1 pertenece al documento %2%3")
                                .arg(destino, otro->first, otro->second));
    }

    auto contenido = GeneraXML40(c);
    if (!contenido)
        return contenido.error();
    if (auto valido = ValidaEsquemaSat(*contenido); !valido)
        return valido.error();
    QSaveFile archivo(destino);
    if (!archivo.open(QIODevice::WriteOnly) || archivo.write(*contenido) != contenido->size() ||
        !archivo.commit())
        return Error{ErrorKind::Io, QStringLiteral("cfdi.xml.archivo"),
                     QStringLiteral("No se pudo escribir el archivo %1").arg(destino), archivo.errorString()};
    return Ruta(destino);
}

} // namespace cfdi
