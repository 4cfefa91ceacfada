#pragma once

#include <QProcess>
#include <QStandardPaths>
#include <QString>

namespace testsupport {

// A session bus of one's own (dbus-daemon), ended by the destructor. `direccion` is empty when
// no daemon could be started.
struct BusSesion {
    QProcess daemon;
    QString direccion;

    BusSesion()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
            return;
        daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                     QStringLiteral("--print-address=1")});
        if (daemon.waitForStarted(5000) && daemon.waitForReadyRead(5000))
            direccion = QString::fromUtf8(daemon.readLine()).trimmed();
    }
    ~BusSesion() { termina(); }
    BusSesion(const BusSesion &) = delete;
    BusSesion &operator=(const BusSesion &) = delete;

    void termina()
    {
        daemon.kill();
        daemon.waitForFinished(5000);
    }
};

} // namespace testsupport
