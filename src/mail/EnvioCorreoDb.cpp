#include "mail/EnvioCorreo.h"

#include "platform/db/Db.h"
#include "setup/Emisor.h"

namespace mail {

platform::Result<AjustesCorreo> LeeAjustesCorreo(platform::db::Db &db,
                                                 const platform::settings::SecretStore *secretos)
{
    auto filas = db.query(db.limit(QStringLiteral("SELECT DOMINIO, REMITENTE, USUARIOCORREO, PUERTOCORREO, "
                                                  "REQUIEREAUTENTICACION, SSL, ASUNTOCORREO, MENSAJECORREO "
                                                  "FROM VARSIS"),
                                   1));
    if (!filas)
        return filas.error();
    AjustesCorreo a;
    if (filas->isEmpty())
        return a;
    const auto &r = filas->first();
    a.dominio = r.text(QStringLiteral("DOMINIO"));
    a.remitente = r.text(QStringLiteral("REMITENTE"));
    a.usuario = r.text(QStringLiteral("USUARIOCORREO"));
    a.puerto = r.text(QStringLiteral("PUERTOCORREO"));
    a.requiereAutenticacion = r.integer(QStringLiteral("REQUIEREAUTENTICACION")) != 0;
    a.ssl = r.integer(QStringLiteral("SSL")) != 0;
    a.asunto = r.text(QStringLiteral("ASUNTOCORREO"));
    a.mensaje = r.text(QStringLiteral("MENSAJECORREO"));
    // A server that asks for the password is never sent an empty one in place of a stored one
    // that does not open here: the operator is told why instead of the server's refusal.
    auto password = setup::PasswordCorreoEmisor(db, secretos);
    if (password)
        a.password = *password;
    else if (a.requiereAutenticacion)
        return password.error();
    return a;
}

} // namespace mail
