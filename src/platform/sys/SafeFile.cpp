#include "platform/sys/SafeFile.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace platform::sys {

namespace {

Error fileWriteError(const QString &path, const QString &reason)
{
    return Error{ErrorKind::Io, QStringLiteral("archivo.escribe"),
                 QStringLiteral("No se pudo escribir el archivo %1").arg(QDir::toNativeSeparators(path)),
                 path + QStringLiteral(": ") + reason};
}

QString systemReason()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// A rename reaches the disk only with its folder.
bool syncFolder(const QString &path)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return synced;
}

} // namespace

Status commitFile(QSaveFile &file, Copy copy)
{
    const QString path = file.fileName();
    // QSaveFile::commit() renames even when its final flush failed: a write smaller than the
    // device's buffer would reach the disk only there, and an empty file would replace the old.
    if (!file.flush() || file.error() != QFileDevice::NoError) {
        const QString reason = file.errorString();
        file.cancelWriting();
        (void)file.commit();
        return fileWriteError(path, reason);
    }
    if (copy == Copy::Only && ::fsync(file.handle()) != 0) {
        const QString reason = systemReason();
        file.cancelWriting();
        (void)file.commit();
        return fileWriteError(path, reason);
    }
    if (!file.commit())
        return fileWriteError(path, file.errorString());
    if (copy == Copy::Only && !syncFolder(path))
        return fileWriteError(path, systemReason());
    return {};
}

Status writeFile(const QString &path, const QByteArray &bytes, WriteOptions options)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fileWriteError(path, file.errorString());
    if (options.ownerOnly && !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return fileWriteError(path, file.errorString());
    if (file.write(bytes) != bytes.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        (void)file.commit();
        return fileWriteError(path, reason);
    }
    return commitFile(file, options.copy);
}

} // namespace platform::sys
