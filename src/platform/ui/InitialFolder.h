#pragma once

#include <QString>

namespace platform::ui {

// Where a file dialog opens, from what the form proposes (a folder, a file path or a bare file
// name): an existing folder of the user's, keeping the proposed file name; otherwise the user's
// home folder. Never the program's own folder (read-only once installed) nor the working
// folder a bare name would fall into.
QString initialFolder(const QString &proposed = {});

} // namespace platform::ui
