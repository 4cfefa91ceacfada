#include "platform/ui/PrintModule.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The program's module opens where the build put it; a module that is missing, or a library that
// is not the module, is an Error that names it and gives the loader's reason.
TEST(PrintModule, opensTheModuleOrNamesWhatItCannotFind)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString ausente = dir.filePath(QStringLiteral("telorina-print.so"));
    struct Caso {
        QString ruta;
        QString mensaje; // empty: it opens
        QString enDetalle;
    };
    const Caso casos[] = {
        {platform::ui::printModulePath(), {}, {}},
        {ausente, QStringLiteral("No se pudo cargar la biblioteca ") + ausente, ausente},
        {QStringLiteral("libz.so.1"),
         QStringLiteral("No se encontró la función telorina_print en la biblioteca libz.so.1"),
         QStringLiteral("telorina_print")},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.ruta.toStdString());
        const platform::Result<platform::ui::PrintModule> m = platform::ui::openPrintModule(c.ruta);
        if (c.mensaje.isEmpty()) {
            ASSERT_TRUE(m.ok()) << qPrintable(m.error().text());
            EXPECT_NE(m->telorina_print, nullptr);
            continue;
        }
        ASSERT_FALSE(m.ok());
        EXPECT_EQ(m.error().code, QStringLiteral("biblioteca"));
        EXPECT_EQ(m.error().message, c.mensaje);
        EXPECT_TRUE(m.error().detail.contains(c.enDetalle)) << qPrintable(m.error().detail);
    }
}

} // namespace
