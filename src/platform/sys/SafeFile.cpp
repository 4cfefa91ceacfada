/*
 * Replaces files whole, and reads private files and prepares their folder under checks of type,
 * owner and permissions. writeFile fills a temporary file through QSaveFile and hands it to
 * commitFile, which flushes it, syncs it when it is the only copy, and renames it into place.
 * readPrivateFile opens first and then judges the open descriptor, while makePrivateFolder judges
 * the path itself. System failures reach the messages through errno, so the order of calls between
 * a failure and its report matters.
 */
#include "platform/sys/SafeFile.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::sys {

namespace {

Error fileWriteError(const QString &path, const QString &reason)
{
    return Error{ErrorKind::Io, QStringLiteral("archivo.escribe"),
                 QStringLiteral("No se pudo escribir el archivo %1").arg(QDir::toNativeSeparators(path)),
                 path + QStringLiteral(": ") + reason};
}

// Turns whatever errno holds at the moment of the call into text, so a system call made in between
// can change the answer.
QString systemReason()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// A rename reaches the disk only with its folder.
bool syncFolder(const QString &path)
{
    // absolutePath() drops the file name, so this is the folder holding the entry that the rename
    // changed.
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    // close() may overwrite errno, and the caller builds its message from the fsync failure after
    // this returns.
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
        // The reason is copied before cancelling, because later calls on the file may replace its
        // error.
        const QString reason = file.errorString();
        // After cancelWriting(), commit() renames nothing: it closes the file, discards the
        // temporary one and returns false, which is why its result is ignored.
        file.cancelWriting();
        (void)file.commit();
        return fileWriteError(path, reason);
    }
    // flush() only hands Qt's buffer to the system; fsync asks the system to put it on the device.
    // It comes before the rename, so the new name is not given to contents whose sync failed.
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

// lstat describes the link itself where stat would describe its target, so a dangling link counts
// too. A path that lstat cannot examine, such as a missing one, gives false.
bool isLink(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

namespace {

Error linkError(const QString &path, const QString &nombre)
{
    return Error{ErrorKind::Crypto, QStringLiteral("archivo.enlace"),
                 nombre +
                     QStringLiteral(" es un enlace a otro archivo; no se siguió ni se usó. Bórrelo para que "
                                    "el programa lo haga de nuevo."),
                 path};
}

} // namespace

Result<QByteArray> readPrivateFile(const QString &path, const QString &nombre, qint64 maxBytes)
{
    // O_NONBLOCK keeps the open from waiting when the path is a FIFO with no writer; the file type
    // check further down then refuses it.
    const QByteArray nativo = QFile::encodeName(path);
    // O_NOFOLLOW: a link planted where the file should be is never opened; the checks below are
    // made on what was opened, so nothing can be swapped in between.
    const int fd = ::open(nativo.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        // ELOOP is the usual answer of O_NOFOLLOW to a link; isLink covers a system that reports
        // it with another errno.
        if (errno == ELOOP || isLink(path))
            return linkError(path, nombre);
        return Error{ErrorKind::Io, QStringLiteral("archivo.lee"),
                     QStringLiteral("No se pudo leer ") + nombre,
                     path + QStringLiteral(": ") + systemReason()};
    }
    // Closes the descriptor on every return from here on. It is declared only after the open
    // succeeded, so it never holds a negative descriptor.
    struct Cierra {
        int fd;
        ~Cierra() { ::close(fd); }
    } cierra{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return Error{ErrorKind::Io, QStringLiteral("archivo.lee"),
                     QStringLiteral("No se pudo leer ") + nombre,
                     path + QStringLiteral(": ") + systemReason()};
    if (!S_ISREG(st.st_mode))
        return Error{ErrorKind::Crypto, QStringLiteral("archivo.tipo"),
                     nombre + QStringLiteral(" no es un archivo común; no se usará."), path};
    if (st.st_uid != ::geteuid())
        return Error{ErrorKind::Crypto, QStringLiteral("archivo.dueno"),
                     nombre + QStringLiteral(" pertenece a otro usuario; no se usará."), path};
    // Any group or other bit refuses the file: 0600 and 0400 pass, while 0640 leaves 040 after the
    // mask and is refused.
    if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        return Error{ErrorKind::Crypto, QStringLiteral("archivo.permisos"),
                     nombre +
                         QStringLiteral(" puede ser leído por otros usuarios; no se usará. Deje el permiso "
                                        "de lectura solo para su usuario (chmod 600)."),
                     path};
    // Checked before the buffer is allocated, so the size on disk cannot ask for more than
    // maxBytes. A file of exactly maxBytes passes.
    if (st.st_size > maxBytes)
        return Error{ErrorKind::Crypto, QStringLiteral("archivo.tamano"),
                     nombre + QStringLiteral(" no es válido."), path};
    // The size is fixed here: bytes added to the file later are not read, and an empty file skips
    // the loop and gives an empty array.
    QByteArray bytes(qsizetype(st.st_size), '\0');
    qsizetype leidos = 0;
    while (leidos < bytes.size()) {
        const auto n = ::read(fd, bytes.data() + leidos, size_t(bytes.size() - leidos));
        // A signal interrupted the read before any byte arrived, so the same position is tried
        // again.
        if (n < 0 && errno == EINTR)
            continue;
        // Zero means the file ended before the size fstat gave; that is reported as "cortado",
        // since errno says nothing about it.
        if (n <= 0)
            return Error{ErrorKind::Io, QStringLiteral("archivo.lee"),
                         QStringLiteral("No se pudo leer ") + nombre,
                         path + QStringLiteral(": ") + (n < 0 ? systemReason() : QStringLiteral("cortado"))};
        leidos += n;
    }
    return bytes;
}

Status makePrivateFolder(const QString &path)
{
    const QByteArray nativo = QFile::encodeName(path);
    const auto error = [&](const QString &porque) {
        return Error{ErrorKind::Io, QStringLiteral("carpeta.privada"),
                     QStringLiteral("La carpeta %1 %2").arg(QDir::toNativeSeparators(path), porque), path};
    };
    struct stat st {};
    // Any lstat failure is taken as a missing folder. mkpath makes the parents with its usual
    // permissions and only the last folder is made 0700. EEXIST is accepted because another
    // process may have made it meanwhile; the second lstat then brings whatever is there under the
    // same checks as an old folder.
    if (::lstat(nativo.constData(), &st) != 0) {
        if (!QDir().mkpath(QFileInfo(path).absolutePath()) ||
            (::mkdir(nativo.constData(), S_IRWXU) != 0 && errno != EEXIST))
            return error(QStringLiteral("no se pudo crear: ") + systemReason());
        if (::lstat(nativo.constData(), &st) != 0)
            return error(QStringLiteral("no se pudo crear: ") + systemReason());
    }
    if (S_ISLNK(st.st_mode))
        return error(QStringLiteral("es un enlace a otra carpeta; no se siguió ni se usó."));
    if (!S_ISDIR(st.st_mode))
        return error(QStringLiteral("no es una carpeta."));
    // Ownership is settled before the chmod below, so another user's folder is refused with its
    // mode unchanged, even when the program runs as root.
    if (st.st_uid != ::geteuid())
        return error(QStringLiteral("pertenece a otro usuario; no se usará."));
    // Made private, whatever the umask or whoever widened it: it holds the key files.
    if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0 && ::chmod(nativo.constData(), S_IRWXU) != 0)
        return error(QStringLiteral("no se pudo dejar solo para su usuario: ") + systemReason());
    return {};
}

Status writeFile(const QString &path, const QByteArray &bytes, WriteOptions options)
{
    // A link would make QSaveFile write its target.
    if (options.noFollow && isLink(path))
        return linkError(path, QStringLiteral("El archivo ") + QDir::toNativeSeparators(path));
    // Nothing appears under the final name until commitFile renames; an early return before that
    // leaves the old file in place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fileWriteError(path, file.errorString());
    if (options.ownerOnly && !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return fileWriteError(path, file.errorString());
    // A failed write (-1) and a short one both differ from the size. Empty input writes 0 of 0
    // bytes and goes on to commit an empty file.
    if (file.write(bytes) != bytes.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        (void)file.commit();
        return fileWriteError(path, reason);
    }
    return commitFile(file, options.copy);
}

} // namespace platform::sys
