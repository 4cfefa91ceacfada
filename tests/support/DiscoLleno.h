#pragma once

// A folder on which writing runs out of room, to show what a file writer does on a full disk.
//
// As root, the folder is a small tmpfs mounted for the test and filled to its last block: writes
// fail with "no space left on device" exactly as on a full disk. Where mounting is refused (a
// container without the right), the process's file-size limit of zero stands in for it: every write
// fails with "file too large" (the signal that limit sends is ignored meanwhile).
// Either way a write that fits in a device's buffer fails only when the buffer is flushed.

#include "platform/Result.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <functional>

namespace testsupport {

class DiscoLleno {
public:
    DiscoLleno();
    ~DiscoLleno();
    DiscoLleno(const DiscoLleno &) = delete;
    DiscoLleno &operator=(const DiscoLleno &) = delete;

    // The folder; files written here before lleno() are the "previous" files of a test.
    QString carpeta() const { return m_raiz.path() + QStringLiteral("/disco"); }
    // "tmpfs" or "límite de tamaño": which of the two the test ran on, for its messages.
    QString modo() const;

    // Runs `escritura` while the folder has no room left, and frees the room again after.
    void lleno(const std::function<void()> &escritura);
    // The same with `libres` bytes still free (under the size limit: each file may grow to that).
    void casiLleno(qint64 libres, const std::function<void()> &escritura);

private:
    QTemporaryDir m_raiz;
    bool m_montado = false;
};

// One of the program's file writers, as a row of a table of cases.
struct EscrituraEnDisco {
    const char *caso;
    QString archivo;   // the file the writer replaces, in the folder
    QByteArray previo; // what that file held before
    // Makes the writer's own input files in the folder, before the disk fills; may be empty.
    std::function<void(const QString &carpeta)> prepara;
    std::function<platform::Status(const QString &ruta)> escribe;
};

// Runs the writer on a full disk and expects it to report the failure with a message, the
// previous file to be as it was and no new file left in the folder; then runs it again with room
// and expects it to succeed, replacing the file.
void compruebaDiscoLleno(const EscrituraEnDisco &e);

} // namespace testsupport
