#pragma once

// The fixture of the cancellation forms: that of the PAC cancellation clients, and the program's
// context over its database.

#include "pac/CancelacionPrueba.h"
#include "platform/settings/Settings.h"
#include "shell/Contexto.h"

#include <memory>

namespace pruebapac {

class BaseFormaCancelacion : public BaseCancelacion {
protected:
    void SetUp() override
    {
        BaseCancelacion::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        settings = std::make_unique<platform::settings::Settings>(carpeta.filePath(QStringLiteral("s.ini")));
        ctx = std::make_unique<shell::Contexto>(sink, *settings);
        ctx->cnSistema = scratch().reopen();
        ASSERT_TRUE(ctx->cnSistema);
        // The administrator works the forms: what they write is his to write.
        ctx->UsuarioActual = QStringLiteral("ADMIN");
    }

    std::unique_ptr<platform::settings::Settings> settings;
    std::unique_ptr<shell::Contexto> ctx;
};

} // namespace pruebapac
