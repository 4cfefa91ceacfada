#pragma once

#include "platform/MessageSink.h"
#include "platform/settings/SecretStore.h"
#include "platform/settings/Settings.h"
#include "shell/Contexto.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace pruebas {

// A workstation of its own: settings in an INI file, a secret store and a recording sink in a
// temporary folder.
struct Estacion {
    Estacion()
    {
        settings = std::make_unique<platform::settings::Settings>(dir.filePath(QStringLiteral("zev.ini")));
        auto s = platform::settings::SecretStore::open(dir.filePath(QStringLiteral("llaves")));
        EXPECT_TRUE(s.ok());
        if (s)
            secretos.emplace(std::move(*s));
        reinicia();
    }
    // A new start of the program on the same workstation.
    void reinicia()
    {
        sink.messages.clear();
        sink.answers.clear();
        ctx = std::make_unique<shell::Contexto>(sink, *settings);
        ctx->secretos = secretos ? &*secretos : nullptr;
    }
    QString ruta(const char *nombre) const { return dir.filePath(QString::fromLatin1(nombre)); }

    QTemporaryDir dir;
    platform::RecordingSink sink;
    std::unique_ptr<platform::settings::Settings> settings;
    std::optional<platform::settings::SecretStore> secretos;
    std::unique_ptr<shell::Contexto> ctx;
};

} // namespace pruebas
