#include "companykey/Password.h"

#include "platform/settings/PasswordHash.h"

#include <algorithm>

namespace companykey {

bool PasswordValido(const QString &tecleado, const QString &guardado)
{
    // Hashes are made of the upper-case password, so the comparison ignores letter case.
    QString mayusculas = tecleado.toUpper(); // shares the typed text when nothing changed
    const bool valido = platform::settings::PasswordHash::verify(mayusculas, guardado);
    BorraTexto(mayusculas);
    return valido;
}

platform::Result<QString> HashPassword(const QString &password)
{
    QString mayusculas = password.toUpper();
    auto hash = platform::settings::PasswordHash::hash(mayusculas);
    BorraTexto(mayusculas);
    return hash;
}

QString CopiaPrivada(const QString &texto)
{
    return QString(texto.constData(), texto.size());
}

void BorraTexto(QString &texto)
{
    if (!texto.isEmpty() && texto.isDetached())
        std::fill(texto.data(), texto.data() + texto.size(), QChar(0));
}

} // namespace companykey
