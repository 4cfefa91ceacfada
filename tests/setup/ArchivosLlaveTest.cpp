// The workstation's key files and their folder: the data folder is made private whatever its
// mode, and a link planted where a key file goes is refused, never read or written through.
#include "companykey/LlaveEmpresa.h"

#include "BaseSetup.h"
#include "shell/ArchivosCsd.h"
#include "support/CertificadosPrueba.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

#include <sys/stat.h>

namespace archivosllave {

using platform::settings::SecretStore;
using Qt::Literals::StringLiterals::operator""_s;

unsigned modo(const QString &ruta)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(ruta).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

QByteArray contenido(const QString &ruta)
{
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void escribe(const QString &ruta, const QByteArray &bytes)
{
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    ASSERT_TRUE(f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
}

class ArchivosLlave : public pruebasetup::BaseSetup {};
TELORINA_DB_TEST_SUITE(ArchivosLlave);

TEST(CarpetaDatos, anExistingDataFolderIsMadePrivateWhateverItsMode)
{
    for (const unsigned previo : {0777u, 0755u, 0750u, 0711u, 0707u, 0700u}) {
        SCOPED_TRACE(previo);
        QTemporaryDir base;
        const QString carpeta = base.filePath(u"datos"_s);
        ASSERT_EQ(::mkdir(QFile::encodeName(carpeta).constData(), 0700), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(carpeta).constData(), previo), 0);
        const auto store = SecretStore::open(carpeta);
        ASSERT_TRUE(store.ok()) << store.error().text().toStdString();
        EXPECT_EQ(modo(carpeta), 0700u);
        EXPECT_EQ(modo(store->keyFile()), 0600u);
    }
}

// Each link names a file (or a folder) outside, or nothing: the step is refused with a message
// that says it is a link, and what the link names is neither changed nor made.
TEST_P(ArchivosLlave, aLinkWhereAKeyFileGoesIsRefusedAndWhatItNamesIsLeftAlone)
{
    // A database with a company key, and series A as an earlier edition left it (its files by
    // name in the program folder).
    QTemporaryDir uno;
    auto primera = SecretStore::open(uno.path());
    ASSERT_TRUE(primera.ok());
    ASSERT_TRUE(companykey::AbreLlaveEmpresa(db(), *primera, u"ADMIN"_s,
                                             QString::fromLatin1(schema::kPasswordAdministradorInicial))
                    .valueOr({})
                    .abierta);
    QTemporaryDir programa;
    ASSERT_TRUE(QFile::copy(pruebapki::keyEku(), programa.filePath(u"EKU9003173C9.key"_s)));
    ejecuta(u"INSERT INTO CLAFIEL (SERIE, ARCHIVO) VALUES ('A', 'EKU9003173C9.key')"_s);
    const QString nombreCsd =
        QString::fromLatin1(
            QCryptographicHash::hash(contenido(pruebapki::keyEku()), QCryptographicHash::Sha256).toHex()) +
        u".key"_s;

    const auto abreDatos = [](const QString &datos) -> platform::Status {
        auto s = SecretStore::open(datos);
        return s ? platform::Status() : platform::Status(s.error());
    };
    const auto entraAdmin = [this](const QString &datos) -> platform::Status {
        auto s = SecretStore::open(datos);
        if (!s)
            return s.error();
        auto r = companykey::AbreLlaveEmpresa(db(), *s, u"ADMIN"_s,
                                              QString::fromLatin1(schema::kPasswordAdministradorInicial));
        EXPECT_FALSE(s->hasCompanyKey());
        return r ? platform::Status() : platform::Status(r.error());
    };
    const auto escribeCsd = [&](const QString &datos) -> platform::Status {
        auto r = shell::EscribeArchivoCsd(db(), u"A"_s, shell::ArchivoCsd::Llave, programa.path(),
                                          QDir(datos).filePath(u"csd"_s));
        return r ? platform::Status() : platform::Status(r.error());
    };
    const struct {
        const char *caso;
        const char *enlace; // inside the data folder
        bool carpeta;       // the link names a folder
        bool existe;        // what it names exists
        std::function<platform::Status(const QString &datos)> paso;
    } casos[] = {
        {"workstation key to a file", "secret.key", false, true, abreDatos},
        {"workstation key to nothing", "secret.key", false, false, abreDatos},
        {"company key copies to a file", "empresa.key", false, true, entraAdmin},
        {"company key copies to nothing", "empresa.key", false, false, entraAdmin},
        {"certificate folder to a folder", "csd", true, true, escribeCsd},
        {"certificate key file to a file", "csd/", false, true, escribeCsd},
        {"certificate key file to nothing", "csd/", false, false, escribeCsd},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        QTemporaryDir datos;
        QTemporaryDir fuera;
        // The workstation's own key file, as its first start makes it, where it is not the link.
        if (QString::fromLatin1(c.enlace) != u"secret.key"_s) {
            ASSERT_TRUE(SecretStore::open(datos.path()).ok());
        }
        QString enlace = datos.filePath(QString::fromLatin1(c.enlace));
        if (enlace.endsWith(u'/')) {
            ASSERT_TRUE(QDir().mkdir(enlace, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                 QFileDevice::ExeOwner));
            enlace += nombreCsd;
        }
        const QString destino = fuera.filePath(u"destino"_s);
        const QByteArray previo = "lo que había";
        if (c.existe && c.carpeta) {
            ASSERT_TRUE(QDir().mkdir(destino));
        } else if (c.existe) {
            escribe(destino, previo);
        }
        ASSERT_TRUE(QFile::link(destino, enlace));

        const auto r = c.paso(datos.path());
        ASSERT_FALSE(r.ok()) << "went through the link";
        EXPECT_TRUE(r.error().message.contains(u"enlace")) << r.error().text().toStdString();
        if (c.carpeta)
            EXPECT_TRUE(QDir(destino).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
        else if (c.existe)
            EXPECT_EQ(contenido(destino), previo);
        else
            EXPECT_FALSE(QFileInfo::exists(destino));
        EXPECT_TRUE(QFileInfo(enlace).isSymLink()) << "the link is left for the operator to look into";
    }
}

} // namespace archivosllave
