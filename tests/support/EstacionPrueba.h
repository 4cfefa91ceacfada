#pragma once

// A workstation of a shared database, as the program's start makes it: its own data folder (key
// file, copies of the company key) and settings (support/ContextoForma.h), its own connection
// opened as a saved one is (the issuer taken from the database), the computer's name read at the
// sign-in, and the sign-in's company key step. Header-only, for the binaries that link setup.

#include "companykey/LlaveEmpresa.h"
#include "setup/Configuracion.h"
#include "setup/EmisorVarsis.h"
#include "support/ContextoForma.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace testsupport {

class Estacion {
public:
    // `login` signed in; the data folder holds the key file `llave` when one is given (that of the
    // workstation that sealed a database's secrets), else a key of its own.
    Estacion(platform::RecordingSink &sink, const ScratchDb &base, const QString &login,
             const QString &llave = {})
        : forma(sink, llave)
    {
        auto conexion = setup::ConectaYGuardaEmisor(base.settings(), {});
        EXPECT_TRUE(conexion.ok()) << (conexion ? std::string() : conexion.error().text().toStdString());
        if (conexion) {
            forma.ctx->cnSistema = std::move(conexion->db);
            setup::AsignaContexto(*forma.ctx, base.settings(), conexion->emisor);
        }
        forma.ctx->UsuarioActual = login;
        forma.ctx->NombreEquipo = shell::LeeNombreEquipo();
    }
    shell::Contexto &ctx() { return *forma.ctx; }
    platform::db::Db &db() { return forma.ctx->db(); }
    const platform::settings::SecretStore &secretos() { return *forma.ctx->secretos; }
    QString copias() const
    {
        return QFileInfo(forma.ctx->secretos->keyFile())
            .dir()
            .filePath(QString::fromLatin1(companykey::kArchivoLlaves));
    }
    // The sign-in's company key step, once the password is known good.
    platform::Result<companykey::LlaveAbierta> entra(const QString &login, const QString &password)
    {
        forma.ctx->UsuarioActual = login;
        return companykey::AbreLlaveEmpresa(db(), secretos(), login, password);
    }

    ContextoForma forma;
};

} // namespace testsupport
