/*
 * Builds a helper's path from its name and a folder set by the environment or found from the
 * executable, without checking that it exists.
 */
#include "platform/sys/Helpers.h"

#include <QCoreApplication>
#include <QDir>

namespace platform::sys {

QString helperPath(const QString &name)
{
    QString folder = qEnvironmentVariable("TELORINA_LIBEXEC_DIR");
    if (folder.isEmpty())
        folder =
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral(TELORINA_LIBEXEC_RELATIVE));
    return QDir::cleanPath(QDir(folder).filePath(name));
}

} // namespace platform::sys
