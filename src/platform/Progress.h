#pragma once

#include "platform/Result.h"

#include <QString>

namespace platform {

// Long work (a report laid out, a catalog imported, a backup, a restore) tells how far it has come
// and learns whether the operator asked it to stop. Logic reports here and shows nothing; the
// program shows it in a progress window (platform/ui/ProgressWindow.h), tests record it.
class Progress {
public:
    virtual ~Progress() = default;
    // `done` of `total` steps (total 0: not known yet); `what` names the work now (empty keeps
    // the last). False once the operator asked to stop: the work then undoes what it began and
    // fails with stopped().
    virtual bool advance(qint64 done, qint64 total, const QString &what = {}) = 0;
    // From here on a stop would leave things half done: it is no longer offered, and advance()
    // answers true to the end.
    virtual void beyondStopping() {}
};

// Reports to `p` when there is one; true (go on) when there is none.
inline bool advance(Progress *p, qint64 done, qint64 total, const QString &what = {})
{
    return !p || p->advance(done, total, what);
}
inline void beyondStopping(Progress *p)
{
    if (p)
        p->beyondStopping();
}

// The failure of work the operator stopped, which left nothing half done.
inline constexpr const char *kStoppedCode = "detenido";
inline Error stopped(const QString &message)
{
    return Error{ErrorKind::Validation, QString::fromLatin1(kStoppedCode), message, {}};
}
inline bool isStopped(const Error &e)
{
    return e.code == QLatin1String(kStoppedCode);
}

} // namespace platform
