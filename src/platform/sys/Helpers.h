#pragma once

#include <QString>

namespace platform::sys {

// The file `name` among the program's helpers (the print module, the .xls reader). They are
// installed in a libexec folder found relative to the executable (bin/../libexec/telorina), and
// the build lays them out the same way, so an installed or built tree runs wherever it is.
// TELORINA_LIBEXEC_DIR, when set, names that folder instead: tests and benchmarks, which are not
// the program, point it at the build's.
QString helperPath(const QString &name);

} // namespace platform::sys
