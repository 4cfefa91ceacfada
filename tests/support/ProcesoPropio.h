#pragma once

// Another workstation in a process of its own (fork), as another run of the program is: its own
// connection, opened and watched for restores as the program's start does. A thread is not a
// workstation: what one process keeps in memory another never sees. Header-only, for the binaries
// that link shell.

#include "platform/db/Db.h"
#include "shell/Restauracion.h"

#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

// Forks; the child runs `trabajo` and ends with what it answers. Answers the child's id.
inline pid_t enProcesoPropio(const std::function<int()> &trabajo)
{
    std::fflush(nullptr);
    const pid_t hijo = fork();
    if (hijo != 0)
        return hijo;
    const int codigo = trabajo();
    std::fflush(nullptr);
    _exit(codigo);
}

// The same with the child's own connection to `ajustes`, opened and watched as the program's start
// does (3 when it could not be).
inline pid_t enProcesoPropio(const platform::db::ConnSettings &ajustes,
                             const std::function<int(platform::db::Db &)> &trabajo)
{
    return enProcesoPropio([&]() {
        auto abierta = platform::db::Db::open(ajustes);
        if (!abierta || !shell::VigilaRestauraciones(**abierta))
            return 3;
        return trabajo(**abierta);
    });
}

// A child's end, as waitpid tells it; one that has not ended within `esperaMs` is killed, so that a
// process left waiting fails the test instead of hanging it.
inline int finDeProceso(pid_t hijo, int esperaMs = 60000)
{
    int estado = 0;
    for (int i = 0; i < esperaMs / 20; ++i) {
        if (waitpid(hijo, &estado, WNOHANG) == hijo)
            return estado;
        QThread::msleep(20);
    }
    ADD_FAILURE() << "a process of the test did not end";
    ::kill(hijo, SIGKILL);
    waitpid(hijo, &estado, 0);
    return 0;
}

} // namespace testsupport
