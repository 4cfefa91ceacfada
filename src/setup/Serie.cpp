/*
 * Opens a series' key password, reads the number out of a certificate and decides which texts can
 * serve as series or file names. The password is opened for the place that LugarClaveSerie gives
 * for the series, so the name passed must be the one its row holds. The name checks only look at
 * text and touch neither disk nor database.
 */
#include "setup/Serie.h"

#include "cfdi/ValidaCertificados.h"
#include "companykey/LlaveEmpresa.h"
#include "platform/pki/Certificate.h"
#include "platform/pki/Secret.h"
#include "platform/settings/SecretStore.h"
#include "platform/text/Base64.h"

#include <QFile>
#include <QFileInfo>

namespace setup {

using platform::Error;
using platform::ErrorKind;
using platform::Result;
using platform::Status;
using platform::settings::SecretStore;

Result<QString> contrasenaDeClave(platform::db::Db &db, const QString &clave, const QString &serie,
                                  const SecretStore *secretos)
{
    return companykey::AbreSecretoEmpresa(db, secretos, clave, companykey::LugarClaveSerie(serie));
}

QString NumeroCertificado(const QString &ruta)
{
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? NumeroCertificadoDatos(f.readAll()) : QString();
}

QString NumeroCertificadoDatos(const QByteArray &certificado)
{
    const auto leido = platform::pki::Certificate::fromData(certificado);
    if (!leido)
        return {};
    return cfdi::HexATexto(platform::text::CnvHexDeBytes(leido->serial())).trimmed();
}

bool nombreSerieValido(const QString &serie)
{
    const QString t = serie.trimmed();
    if (t == QLatin1String(".") || t == QLatin1String(".."))
        return false;
    // The untrimmed text is walked, so a tab at either end is refused too. An empty name passes
    // here, which is why nombreArchivoValido tests for it separately.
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

} // namespace setup
