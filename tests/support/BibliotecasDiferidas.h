#pragma once

// The libraries the platform opens when first used instead of linking them (web services and
// mail, PostgreSQL's bulk load, XML signatures, workbooks, QR codes, and Qt Print Support through
// the print module), by the SONAMEs the build found, and which of them were already in the process
// when it started: none, unless something links them again and the program's start pays for them
// once more.

#include <QStringList>

namespace testsupport {

QStringList bibliotecasDiferidas();
// Recorded while the process starts, before main() and before any test runs.
QStringList diferidasAlInicio();
// Whether the library is in the process now (without opening it).
bool cargada(const QString &soname);

} // namespace testsupport
