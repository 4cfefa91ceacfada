#pragma once

// A workstation as the program's start makes it, its messages going through the program's own
// RecuperaLlave on their way to the test's sink (so a refusal after a key renewal or a restore
// elsewhere offers the administrator's sign-in in place): its own store and settings, its own
// connection, the issuer taken from the database. Header-only, for the binaries that link setup.

#include "companykey/LlaveEmpresa.h"
#include "setup/Configuracion.h"
#include "setup/EmisorVarsis.h"
#include "shell/ui/RecuperaLlave.h"
#include "support/ContextoForma.h"

#include <gtest/gtest.h>

#include <memory>

namespace testsupport {

struct EstacionPrograma {
    EstacionPrograma(platform::RecordingSink &sink, const ScratchDb &base) : forma(sink), recupera(sink)
    {
        ctx = std::make_unique<shell::Contexto>(recupera, *forma.settings);
        ctx->secretos = forma.ctx->secretos;
        auto conexion = setup::ConectaYGuardaEmisor(base.settings(), {});
        EXPECT_TRUE(conexion.ok()) << (conexion ? std::string() : conexion.error().text().toStdString());
        if (conexion) {
            ctx->cnSistema = std::move(conexion->db);
            setup::AsignaContexto(*ctx, base.settings(), conexion->emisor);
        }
        ctx->NombreEquipo = QStringLiteral("EQUIPO-DOS");
    }
    // An administrator signed in here once (the company key kept in this workstation's store), then
    // `operador` works, a refusal after a renewal or a restore elsewhere offering the sign-in in place.
    ::testing::AssertionResult atiende(const QString &operador, const QString &administrador,
                                       const QString &clave)
    {
        const auto llave =
            companykey::AbreLlaveEmpresa(*ctx->cnSistema, *ctx->secretos, administrador, clave);
        if (!llave || !llave->abierta)
            return ::testing::AssertionFailure()
                   << "the company key did not open: "
                   << (llave ? llave->aviso : llave.error().text()).toStdString();
        ctx->UsuarioActual = operador;
        recupera.conecta(ctx.get());
        return ::testing::AssertionSuccess();
    }
    ContextoForma forma;
    shell::ui::RecuperaLlave recupera;
    std::unique_ptr<shell::Contexto> ctx;
};

} // namespace testsupport
