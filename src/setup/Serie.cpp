#include "setup/Serie.h"

#include "cfdi/ValidaCertificados.h"
#include "platform/pki/Certificate.h"
#include "platform/pki/Secret.h"
#include "platform/settings/SecretStore.h"
#include "platform/sys/SafeFile.h"
#include "shell/Base64.h"
#include "shell/ValidaVigenciaCertificado.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace setup {

using platform::Error;
using platform::ErrorKind;
using platform::Result;
using platform::Status;
using platform::settings::SecretStore;

Result<QString> contrasenaDeClave(const QString &clave, const SecretStore *secretos)
{
    if (!SecretStore::isSealed(clave))
        return shell::DecodificaBase64(clave);
    if (secretos == nullptr)
        return Error{ErrorKind::Crypto, QStringLiteral("setup.secretos"),
                     QStringLiteral("No se puede leer la contraseña de la llave privada"),
                     QStringLiteral("sin almacén de secretos")};
    return secretos->decrypt(clave);
}

QString NumeroCertificado(const QString &ruta)
{
    const auto certificado = platform::pki::Certificate::fromFile(ruta);
    if (!certificado)
        return {};
    return cfdi::HexATexto(shell::CnvHexDeBytes(certificado->serial())).trimmed();
}

bool nombreSerieValido(const QString &serie)
{
    const QString t = serie.trimmed();
    if (t == QLatin1String(".") || t == QLatin1String(".."))
        return false;
    for (const QChar c : serie) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

bool nombreArchivoValido(const QString &nombre)
{
    const QString t = nombre.trimmed();
    return nombreSerieValido(nombre) && !t.isEmpty() && QFileInfo(t).fileName() == t;
}

QString rutaArchivoCsd(const QString &nombre, const OpcionesSerie &opciones)
{
    return shell::RutaArchivoPrograma(nombre.trimmed(), opciones.carpeta);
}

Status copiaArchivoCsd(const QString &origen, const OpcionesSerie &opciones, bool privado)
{
    const QString nombre = QFileInfo(origen).fileName();
    const QString destino = rutaArchivoCsd(nombre, opciones);
    const auto falla = [&](const QString &detalle) {
        return Error{ErrorKind::Io, QStringLiteral("setup.csd.copia"),
                     QStringLiteral("No se pudo copiar el archivo ") + nombre, detalle};
    };
    const QFileInfo a(origen);
    const QFileInfo b(destino);
    if (b.exists() && a.canonicalFilePath() == b.canonicalFilePath())
        return Status::success();

    QFile entrada(origen);
    if (!entrada.open(QIODevice::ReadOnly))
        return falla(entrada.errorString());
    QByteArray datos = entrada.readAll();
    if (entrada.error() != QFile::NoError)
        return falla(entrada.errorString());

    if (!QDir().mkpath(b.absolutePath()))
        return falla(QStringLiteral("sin carpeta ") + b.absolutePath());
    const auto escrito = platform::sys::writeFile(destino, datos, {.ownerOnly = privado});
    platform::pki::wipe(datos);
    if (!escrito)
        return falla(escrito.error().detail);
    return Status::success();
}

} // namespace setup
