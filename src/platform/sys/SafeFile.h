#pragma once

#include "platform/Result.h"

#include <QByteArray>
#include <QSaveFile>
#include <QString>

namespace platform::sys {

// Whether a lost file could be made again. The only copy of something (a stamped document, a
// provider's acknowledgement, a key) is synced to disk, with its folder, before success is told.
enum class Copy { Regenerable, Only };

struct WriteOptions {
    Copy copy = Copy::Regenerable;
    bool ownerOnly = false; // readable by the user only, set before the first byte is written
};

// Writes `bytes` to `path` whole or not at all. The bytes go to a temporary file beside `path`;
// it is flushed and checked (and synced, for the only copy) before it replaces the file. On any
// failure the previous file stays as it was, the temporary file is removed, and the Error
// (kind Io, code "archivo.escribe") names the path and carries the system's reason in its detail.
Status writeFile(const QString &path, const QByteArray &bytes, WriteOptions options = {});

// The last step of writeFile for writers that stream into a QSaveFile opened by them (a PDF
// painter, a copy in chunks): flushes, checks, syncs for the only copy, then commits. Does the
// same on failure; `file` is closed either way.
Status commitFile(QSaveFile &file, Copy copy = Copy::Regenerable);

} // namespace platform::sys
