/*
 * Obtains the signed service agreement and keeps it as a PDF, in three steps that call one
 * another: the key file and the account become a SOAP request, the request is posted, and the
 * answer is checked and written to disk. The outcome travels back up as a plain bool. The step
 * that fails fills MensajeErrorManifiesto itself, and the callers above pass it on unchanged. No
 * folder or file is created until the answer has been parsed, decoded and found to begin like a
 * PDF.
 */
#include "pac/ManifiestoDfacture.h"

#include "pac/Dfacture.h"
#include "pac/EnvioSeguro.h"
#include "platform/net/SoapAnswer.h"
#include "platform/pki/Secret.h"
#include "platform/sys/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace pac {

QString RutaManifiestoDfacture(const QString &carpeta, const QString &rfc)
{
    // The RFC becomes part of a file name, so the pattern leaves no room for a slash, a dot or a
    // lower-case letter: "AAA010101AAA" gives ManifiestoDfactureAAA010101AAA.pdf, while "../X"
    // gives an empty path.
    static const QRegularExpression kRfc(QStringLiteral("^[A-Z0-9&Ñ]{12,13}$"));
    if (!kRfc.match(rfc).hasMatch())
        return {};
    return QDir(carpeta).filePath(QStringLiteral("ManifiestoDfacture") + rfc + QStringLiteral(".pdf"));
}

bool ArmaSolicitudFirmaManifiesto(EntornoPac &e, const QString &rutaLlave, const QString &password,
                                  const QString &rfc, const QString &nombre, const QString &carpeta,
                                  QString &MensajeErrorManifiesto)
{
    QFile f(rutaLlave);
    // The key is opened before anything is built, so an unreadable file ends here with number 53
    // and no request is made.
    if (!f.open(QIODevice::ReadOnly)) {
        MensajeErrorManifiesto =
            TextoErrorNumero(53, QStringLiteral("No se encontró el archivo ") + rutaLlave);
        return false;
    }
    QByteArray llave = f.readAll();
    QList<QPair<QString, QString>> campos{{QStringLiteral("user"), e.config.usuarioDfacture},
                                          {QStringLiteral("password"), e.config.passwordDfacture},
                                          {QStringLiteral("rfc"), rfc},
                                          {QStringLiteral("nombre"), nombre},
                                          {QStringLiteral("llave"), QString::fromLatin1(llave.toBase64())},
                                          {QStringLiteral("password_llave"), password}};
    // The raw key bytes serve only for the Base64 text above and are wiped once the field list
    // holds it.
    platform::pki::wipe(llave);
    QByteArray sobre = SolicitudDfacture(QStringLiteral("FirmaManifiesto"), e.config.espacioDfacture, campos);
    // The envelope now carries the key and both passwords, so the field texts have done their
    // work. The envelope itself must last until the send returns and is wiped after it.
    for (auto &c : campos)
        platform::pki::wipe(c.second);
    MensajeErrorManifiesto.clear();
    // The action is joined to the namespace with no separator, so espacioDfacture has to end in
    // its own.
    const bool firmado = EnviaSolicitudFirmaManifiesto(
        e, sobre, e.config.espacioDfacture + QStringLiteral("IWSTimbradoSOAP/FirmaManifiesto"), rfc, carpeta,
        MensajeErrorManifiesto);
    platform::pki::wipe(sobre);
    return firmado;
}

bool EnviaSolicitudFirmaManifiesto(EntornoPac &e, const QByteArray &sobre, const QString &soapAction,
                                   const QString &rfc, const QString &carpeta,
                                   QString &MensajeErrorManifiesto)
{
    FallaIntercambio falla;
    const auto respuesta =
        EnviaSoapConLlave(e.config, e.config.direccionDfacture, sobre, soapAction, falla, e.espera);
    if (!respuesta) {
        // An address refused before any request has no number, so its description stands alone.
        MensajeErrorManifiesto = falla.numero.isEmpty() ? falla.descripcion : TextoFallaTransporte(falla);
        return false;
    }
    if (respuesta->status != 200) {
        MensajeErrorManifiesto =
            TextoEstadoNoAceptado(respuesta->status) + QStringLiteral("Al Firmar Manifiesto Dfacture");
        return false;
    }
    return GuardaManifiestoPDF(respuesta->cuerpo, rfc, carpeta, MensajeErrorManifiesto);
}

bool GuardaManifiestoPDF(const QByteArray &respuesta, const QString &rfc, const QString &carpeta,
                         QString &MensajeErrorManifiesto)
{
    const auto xml = platform::net::SoapAnswer::parse(respuesta);
    if (!xml) {
        MensajeErrorManifiesto = TextoErrorXml(xml.error());
        return false;
    }
    const auto texto = xml->text(
        QStringLiteral("s:Envelope/s:Body/FirmaManifiestoResponse/FirmaManifiestoResult/a:manifiesto"));
    if (!texto) {
        MensajeErrorManifiesto =
            TextoErrorNumero(91, QStringLiteral("La respuesta no contiene el manifiesto"));
        return false;
    }
    if (texto->contains(u"error")) {
        MensajeErrorManifiesto = *texto;
        return false;
    }
    // The decoder below aborts on a character outside the Base64 alphabet, so a value wrapped in
    // lines must lose its breaks and blanks first.
    QByteArray limpio = texto->toLatin1();
    limpio.replace('\r', QByteArray()).replace('\n', QByteArray()).replace(' ', QByteArray());
    const auto pdf = QByteArray::fromBase64Encoding(limpio, QByteArray::AbortOnBase64DecodingErrors);
    // Valid Base64 is not enough: an empty value or an encoded text page decodes without error and
    // is stopped by the signature test.
    if (!pdf || !pdf.decoded.startsWith("%PDF")) {
        MensajeErrorManifiesto =
            TextoErrorNumero(5, QStringLiteral("El manifiesto recibido no es un documento PDF"));
        return false;
    }
    const QString ruta = RutaManifiestoDfacture(carpeta, rfc);
    if (ruta.isEmpty()) {
        MensajeErrorManifiesto = TextoErrorNumero(52, QStringLiteral("El RFC no es válido: ") + rfc);
        return false;
    }
    // The result of mkpath is not tested; the write below decides, and its message gives the path
    // and the detail.
    QDir().mkpath(carpeta);
    if (auto s = platform::sys::writeFile(ruta, pdf.decoded, {platform::sys::Copy::Only}); !s) {
        MensajeErrorManifiesto = TextoErrorNumero(75, QStringLiteral("No se pudo escribir el archivo ") +
                                                          ruta + QStringLiteral(": ") + s.error().detail);
        return false;
    }
    return true;
}

} // namespace pac
