#pragma once

// The message boxes of the seal generator, as the operator sees them, and the check that a sink
// received exactly these, in this order.

#include "platform/MessageSink.h"

#include <QString>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pruebacfdi {

struct Caja {
    const char *titulo;
    const char *texto;
    platform::Icon icono;
};

inline const Caja kPassword{"Generador de Sello", "La contraseña no corresponde al archivo key",
                            platform::Icon::Information};
inline const Caja kSelloVacio{"TELORINA", "A ocurrido un error en su certificado, archivo key o contraseña",
                              platform::Icon::None};
inline const Caja kCertificado{"Generador de Sello", "El certificado no corresponde a la llave proporcionada",
                               platform::Icon::Information};
inline const Caja kNoVerifica{"TELORINA", "A ocurrido un error en su certificado,archivo key o contraseña",
                              platform::Icon::None};

// Each box with its title, text and icon, and only the OK button.
inline void esperaCajas(const platform::RecordingSink &sink, const std::vector<Caja> &cajas,
                        const std::string &caso)
{
    ASSERT_EQ(sink.messages.size(), qsizetype(cajas.size())) << caso;
    qsizetype i = 0;
    for (const auto &c : cajas) {
        const auto &m = sink.messages[i++];
        EXPECT_EQ(m.title, QString::fromUtf8(c.titulo)) << caso;
        EXPECT_EQ(m.text, QString::fromUtf8(c.texto)) << caso;
        EXPECT_EQ(m.icon, c.icono) << caso;
        EXPECT_EQ(m.buttons, platform::Buttons::Ok) << caso;
    }
}

} // namespace pruebacfdi
