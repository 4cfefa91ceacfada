#pragma once

#include <QString>
#include <QStringList>

namespace testsupport {

struct SalidaSatCheck {
    int codigo = -1; // the tool's exit status; -1 when it did not run or did not finish
    QString salida;  // what it printed, standard output and errors together
};

// Runs ../shared/tools/sat-check with `argumentos` (a file, and optionally --cadena EXPECTED).
// When TELORINA_SAT_CHECK_CACHE names a folder, a verdict is kept there under the bytes of the
// file and of the expected string, so a file written the same way by another test or engine is
// checked once per run. ./test gives each run a new folder: the tool or the schemas may change
// between runs.
SalidaSatCheck ejecutaSatCheck(const QStringList &argumentos);

} // namespace testsupport
