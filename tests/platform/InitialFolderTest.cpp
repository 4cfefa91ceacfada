// Where the file dialogs open: a folder of the user's, never the program's own.

#include "platform/ui/InitialFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using platform::ui::initialFolder;

TEST(InitialFolder, opensInAFolderOfTheUsersKeepingTheProposedName)
{
    QTemporaryDir salida;
    ASSERT_TRUE(salida.isValid());
    const QString casa = QDir::homePath();
    const QString programa = QCoreApplication::applicationDirPath();
    const QString serie = salida.path();
    const struct Caso {
        const char *que;
        QString propuesta;
        QString esperada;
    } casos[] = {
        {"nothing proposed", QString(), casa},
        {"blanks", QStringLiteral("  "), casa},
        {"the series' output folder", serie, serie},
        {"the series' folder with its final slash", serie + QLatin1Char('/'), serie},
        {"a file in the series' folder", serie + QStringLiteral("/A1.xml"),
         serie + QStringLiteral("/A1.xml")},
        {"a bare name, which would fall in the working folder", QStringLiteral("respaldo.bak"),
         casa + QStringLiteral("/respaldo.bak")},
        {"the program's own folder", programa, casa},
        {"a file in the program's own folder", programa + QStringLiteral("/catalogos.xls"),
         casa + QStringLiteral("/catalogos.xls")},
        {"a folder that is gone", serie + QStringLiteral("/no/existe/A1.PDF"),
         casa + QStringLiteral("/A1.PDF")},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(QDir::cleanPath(initialFolder(c.propuesta)), QDir::cleanPath(c.esperada)) << c.que;
}
