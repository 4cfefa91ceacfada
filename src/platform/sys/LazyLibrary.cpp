#include "platform/sys/LazyLibrary.h"

#include <dlfcn.h>

namespace platform::sys {

namespace {

QString loaderReason()
{
    const char *e = dlerror();
    return e ? QString::fromLocal8Bit(e) : QString();
}

} // namespace

Status LazyLibrary::open()
{
    std::call_once(m_once, [this] {
        // Bound now, not at the first call, so that a library that lacks a function it needs
        // fails here, with the loader's reason, instead of stopping the program later.
        m_handle = dlopen(m_soname, RTLD_NOW | RTLD_LOCAL);
        if (!m_handle)
            m_failure =
                Error{ErrorKind::Internal, QStringLiteral("biblioteca"),
                      QStringLiteral("No se pudo cargar la biblioteca %1").arg(QString::fromUtf8(m_soname)),
                      loaderReason()};
    });
    if (m_failure)
        return *m_failure;
    return {};
}

Result<void *> LazyLibrary::address(const char *name)
{
    if (Status s = open(); !s)
        return s.error();
    dlerror();
    void *a = dlsym(m_handle, name);
    if (!a)
        return Error{ErrorKind::Internal, QStringLiteral("biblioteca"),
                     QStringLiteral("No se encontró la función %1 en la biblioteca %2")
                         .arg(QString::fromUtf8(name), QString::fromUtf8(m_soname)),
                     loaderReason()};
    return a;
}

} // namespace platform::sys
