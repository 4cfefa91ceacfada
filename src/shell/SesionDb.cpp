#include "platform/db/Db.h"
#include "platform/settings/PasswordHash.h"
#include "shell/Sesion.h"

namespace shell {

platform::Result<std::optional<Operador>> ValidaUsuario(platform::db::Db &db, const QString &login)
{
    const auto activo = db.column(QStringLiteral("USUARIOS"), QStringLiteral("ACTIVO"));
    if (!activo)
        return activo.error();
    const QString columna = activo->has_value() ? QStringLiteral("ACTIVO") : QStringLiteral("ACTIVADO");
    const auto filas =
        db.query(QStringLiteral("SELECT LOGIN, NOMBRE, PASSWORD FROM USUARIOS WHERE ") + columna +
                     QStringLiteral(" = 1 AND ") + db.ciEquals(QStringLiteral("LOGIN"), QStringLiteral("?")),
                 {login.trimmed()});
    if (!filas)
        return filas.error();
    if (filas->isEmpty())
        return std::optional<Operador>{};
    const auto &f = filas->first();
    return std::optional<Operador>{Operador{f.text(QStringLiteral("LOGIN")), f.text(QStringLiteral("NOMBRE")),
                                            f.text(QStringLiteral("PASSWORD"))}};
}

bool PasswordValido(const QString &tecleado, const QString &guardado)
{
    // Hashes are made of the upper-case password, so the comparison ignores letter case.
    return platform::settings::PasswordHash::verify(tecleado.toUpper(), guardado);
}

} // namespace shell
