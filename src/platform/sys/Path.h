#pragma once

#include <QString>

namespace platform::sys {

// `name` inside `folder`, with one separator between them whether or not the folder was typed with
// its final "/" (or "\" of the original Windows form). An empty folder gives `name` alone.
QString joinPath(const QString &folder, const QString &name);

} // namespace platform::sys
