#pragma once

// A workstation as the program's start makes it, its messages going through the program's own
// RecuperaLlave on their way to the test's sink (so a refusal after a key renewal or a restore
// elsewhere offers the administrator's sign-in in place): its own store and settings, its own
// connection, the issuer taken from the database. Header-only, for the binaries that link setup.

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
    ContextoForma forma;
    shell::ui::RecuperaLlave recupera;
    std::unique_ptr<shell::Contexto> ctx;
};

} // namespace testsupport
