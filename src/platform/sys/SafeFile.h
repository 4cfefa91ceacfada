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
    // A key file: a link found at `path` is refused (Error code "archivo.enlace"), never written
    // through to whatever it names.
    bool noFollow = false;
};

// Writes `bytes` to `path` whole or not at all. The bytes go to a temporary file beside `path`;
// it is flushed and checked (and synced, for the only copy) before it replaces the file. On any
// failure the previous file stays as it was, the temporary file is removed, and the Error
// (kind Io, code "archivo.escribe") names the path and carries the system's reason in its detail.
Status writeFile(const QString &path, const QByteArray &bytes, WriteOptions options = {});

// What a key file must be to be read: a plain file of this user's that nobody else may read or
// write, opened without following a link. Refused with an Error (kind Crypto) whose code says
// why: "archivo.enlace" (a link), "archivo.tipo" (not a plain file), "archivo.dueno" (another
// user's), "archivo.permisos" (group or others may use it), "archivo.tamano" (larger than
// `maxBytes`); kind Io "archivo.lee" when it cannot be opened or read. `nombre` names the file in
// the messages ("El archivo de llave").
Result<QByteArray> readPrivateFile(const QString &path, const QString &nombre, qint64 maxBytes);

// True when `path` itself is a symbolic link (whatever it names, or nothing).
bool isLink(const QString &path);

// A folder for key files made private (0700) when group or others may use it. Refused when it is
// a link or another user's. Created (0700) when missing.
Status makePrivateFolder(const QString &path);

// The last step of writeFile for writers that stream into a QSaveFile opened by them (a PDF
// painter, a copy in chunks): flushes, checks, syncs for the only copy, then commits. Does the
// same on failure; `file` is closed either way.
Status commitFile(QSaveFile &file, Copy copy = Copy::Regenerable);

} // namespace platform::sys
