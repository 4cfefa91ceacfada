/*
 * Gives a test a folder with no room left and checks that a file writer copes with it. The
 * constructor decides once between a mounted tmpfs and the process's file-size limit, and
 * casiLleno() follows that choice on each call, making the shortage, running the callback and
 * undoing it. compruebaDiscoLleno() drives a writer through one failed run and one successful run
 * on the same folder.
 */
#include "support/DiscoLleno.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <optional>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

namespace testsupport {

namespace {

const char kRelleno[] = "relleno";

// Writes into `ruta` until the file system refuses another byte.
void llenaHastaElFinal(const QString &ruta)
{
    const int fd =
        ::open(QFile::encodeName(ruta).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0) << "no se pudo crear el relleno";
    const QByteArray bloque(4096, 'x');
    // Whole blocks fill quickly, then single bytes take up any tail smaller than 4096. errno is
    // saved between the loops because later calls may overwrite it.
    while (::write(fd, bloque.constData(), size_t(bloque.size())) > 0) {
    }
    const int error = errno;
    while (::write(fd, bloque.constData(), 1) > 0) {
    }
    ::close(fd);
    ASSERT_EQ(error, ENOSPC) << "el relleno no llenó el disco";
}

} // namespace

DiscoLleno::DiscoLleno()
{
    const QByteArray carpeta = QFile::encodeName(this->carpeta());
    if (!QDir().mkpath(this->carpeta()))
        ADD_FAILURE() << "no se pudo crear " << carpeta.constData();
    m_montado = ::geteuid() == 0 && ::mount("tmpfs", carpeta.constData(), "tmpfs",
                                            MS_NOSUID | MS_NODEV | MS_NOEXEC, "size=256k,mode=0700") == 0;
}

DiscoLleno::~DiscoLleno()
{
    // MNT_DETACH unmounts even if a file in the folder is still open. It has to happen here,
    // before m_raiz is destroyed and removes its tree.
    if (m_montado)
        ::umount2(QFile::encodeName(carpeta()).constData(), MNT_DETACH);
}

QString DiscoLleno::modo() const
{
    return m_montado ? QStringLiteral("tmpfs") : QStringLiteral("límite de tamaño");
}

void DiscoLleno::lleno(const std::function<void()> &escritura)
{
    casiLleno(0, escritura);
}

void DiscoLleno::casiLleno(qint64 libres, const std::function<void()> &escritura)
{
    if (m_montado) {
        const QString relleno = carpeta() + QLatin1Char('/') + QLatin1String(kRelleno);
        llenaHastaElFinal(relleno);
        if (libres > 0) {
            // Shrinking the filler gives the room back: with libres 8192, a filler of 262144 bytes
            // is cut to 253952. A request above its size empties it.
            ASSERT_TRUE(QFile::resize(relleno, qMax<qint64>(0, QFileInfo(relleno).size() - libres)));
        }
        escritura();
        QFile::remove(relleno);
        return;
    }
    rlimit antes{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &antes), 0);
    // Ignored before the limit drops, since SIGXFSZ by default kills the process. Only the soft
    // limit is lowered, so it can be raised again without privileges.
    const auto senal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limite = antes;
    limite.rlim_cur = rlim_t(libres);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limite), 0);
    escritura();
    ::setrlimit(RLIMIT_FSIZE, &antes);
    std::signal(SIGXFSZ, senal);
}

void compruebaDiscoLleno(const EscrituraEnDisco &e)
{
    SCOPED_TRACE(e.caso);
    DiscoLleno disco;
    SCOPED_TRACE(disco.modo().toStdString());
    const QString ruta = disco.carpeta() + QLatin1Char('/') + e.archivo;
    ASSERT_TRUE(QDir().mkpath(QFileInfo(ruta).path()));
    {
        QFile f(ruta);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(e.previo) == e.previo.size());
    }
    if (e.prepara)
        e.prepara(disco.carpeta());
    const QDir dir = QFileInfo(ruta).dir();
    // Taken after `prepara`, so its input files count as already there. Hidden files are included
    // so that a leftover temporary file shows up.
    const QStringList antes = dir.entryList(QDir::Files | QDir::Hidden, QDir::Name);

    std::optional<platform::Status> resultado;
    disco.lleno([&] { resultado = e.escribe(ruta); });
    // Empty if lleno() gave up before calling the writer.
    ASSERT_TRUE(resultado.has_value());
    EXPECT_FALSE(resultado->ok()) << "informó escrito un archivo que no cupo";
    if (!resultado->ok()) {
        EXPECT_FALSE(resultado->error().message.isEmpty());
    }
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), e.previo) << "el archivo anterior cambió";
    f.close();
    EXPECT_EQ(dir.entryList(QDir::Files | QDir::Hidden, QDir::Name), antes);

    // With room again the same writer must succeed, which ties the first failure to the disk.
    // `previo` must differ from what the writer produces.
    const auto otraVez = e.escribe(ruta);
    EXPECT_TRUE(otraVez.ok()) << (otraVez.ok() ? std::string() : otraVez.error().text().toStdString());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray escrito = f.readAll();
    EXPECT_NE(escrito, e.previo);
    EXPECT_FALSE(escrito.isEmpty());
}

} // namespace testsupport
