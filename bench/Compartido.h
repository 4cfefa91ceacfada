#pragma once
// Where the benchmarks find the tax authority's test files: TELORINA_SHARED when set, otherwise
// the shared folder beside the checkout, wherever the checkout and its build live.

#include <QDir>
#include <QString>

namespace benchcomun {

inline QString satDir()
{
    const QString shared = qEnvironmentVariable("TELORINA_SHARED");
    const QString base = shared.isEmpty() ? QStringLiteral(TELORINA_SOURCE_DIR "/../shared") : shared;
    return QDir(base).absoluteFilePath(QStringLiteral("sat"));
}

} // namespace benchcomun
