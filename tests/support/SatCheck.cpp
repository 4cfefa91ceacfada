#include "support/SatCheck.h"

#include "support/TestDb.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QSaveFile>

namespace testsupport {

namespace {

// The key covers every input of the tool's verdict that a test varies: the bytes of the file and
// of the expected string, not the temporary paths they sit under. Empty when a file cannot be
// read: then the tool runs and says why.
QString claveDe(const QStringList &argumentos)
{
    QCryptographicHash h(QCryptographicHash::Sha256);
    for (int i = 0; i < argumentos.size(); ++i) {
        const bool esArchivo = i == 0 || argumentos.at(i - 1) == QLatin1String("--cadena");
        QByteArray parte;
        if (esArchivo) {
            QFile f(argumentos.at(i));
            if (!f.open(QIODevice::ReadOnly))
                return {};
            parte = f.readAll();
        } else {
            parte = argumentos.at(i).toUtf8();
        }
        // Lengths first, so that no two argument lists hash the same bytes.
        h.addData(QByteArray(QByteArray::number(parte.size()) + ':'));
        h.addData(parte);
    }
    return QString::fromLatin1(h.result().toHex());
}

SalidaSatCheck ejecuta(const QStringList &argumentos)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(sharedDir() + QStringLiteral("/tools/sat-check"), argumentos);
    if (!p.waitForFinished(60000))
        return {-1, QStringLiteral("sat-check no terminó: ") + p.errorString()};
    const QString salida = QString::fromUtf8(p.readAll());
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, salida};
}

} // namespace

SalidaSatCheck ejecutaSatCheck(const QStringList &argumentos)
{
    const QString carpeta = qEnvironmentVariable("TELORINA_SAT_CHECK_CACHE");
    const QString clave = carpeta.isEmpty() ? QString() : claveDe(argumentos);
    if (clave.isEmpty())
        return ejecuta(argumentos);
    const QString ruta = QDir(carpeta).filePath(clave);
    // Tests of both engines run side by side and often check the same bytes at the same moment:
    // one runs the tool, the others wait for its verdict.
    QLockFile cerrojo(ruta + QStringLiteral(".lock"));
    cerrojo.setStaleLockTime(0);
    const bool tomado = cerrojo.tryLock(120000);
    QFile guardado(ruta);
    if (guardado.open(QIODevice::ReadOnly)) {
        const QByteArray todo = guardado.readAll();
        const qsizetype fin = todo.indexOf('\n');
        bool ok = false;
        const int codigo = todo.left(fin).toInt(&ok);
        if (fin > 0 && ok)
            return {codigo, QString::fromUtf8(todo.mid(fin + 1))};
    }
    SalidaSatCheck r = ejecuta(argumentos);
    // Only what the tool finished saying is kept; a time-out is tried again by the next test.
    if (tomado && r.codigo >= 0) {
        QSaveFile f(ruta);
        if (f.open(QIODevice::WriteOnly)) {
            f.write(QByteArray::number(r.codigo) + '\n' + r.salida.toUtf8());
            f.commit();
        }
    }
    return r;
}

} // namespace testsupport
