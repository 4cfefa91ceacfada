// A series' certificate and key are read from the database; a series registered before, with
// only file names, is moved there the first time its files are found.
#include "shell/ArchivosCsd.h"

#include "shell/TablasCertificado.h"
#include "support/CertificadosPrueba.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

using pruebapki::keyEku;
using shell::ArchivoCsd;

namespace {

// Gives an empty array both for a file that cannot be opened and for an empty one, so a caller
// comparing two results must first know that one of them has content.
QByteArray contenido(const QString &ruta)
{
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The permission bits as chmod writes them, or 0 when the path cannot be examined, which matches
// none of the modes expected below. The word struct is needed because the type and the function
// share the name stat.
unsigned modo(const QString &ruta)
{
    struct stat st {};
    return ::stat(QFile::encodeName(ruta).constData(), &st) == 0 ? st.st_mode & 0777 : 0;
}

// A program folder holding the published test files as an earlier edition left them, and series A
// and B naming them by bare name.
class ArchivosCsdTest : public pruebapki::TablasCertificado {
protected:
    void SetUp() override
    {
        TablasCertificado::SetUp();
        // A skip or a fatal failure in the base SetUp only returns from that function. Without
        // this check the inserts below would run against a database that is not ready.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(QFile::copy(keyEku(), programa.filePath(QStringLiteral("EKU9003173C9.key"))));
        ASSERT_TRUE(QFile::copy(pruebapki::cerEku(), programa.filePath(QStringLiteral("EKU9003173C9.cer"))));
        // Both series name the same two files and only the names are stored, so the tests can tell
        // whether reading for one series also serves the other.
        for (const char *serie : {"A", "B"})
            ejecuta(QStringLiteral("INSERT INTO CLAFIEL (SERIE, ARCHIVO, ARCHIVOCER) VALUES (?, ?, ?)"),
                    {QString::fromLatin1(serie), QStringLiteral("EKU9003173C9.key"),
                     QStringLiteral("EKU9003173C9.cer")});
    }
    // The column goes in by text because a placeholder can stand for a value but not for a column
    // name; callers pass fixed names. A NULL column comes back as an empty array, which the tests
    // read as nothing stored.
    QByteArray guardado(const char *columna, const char *serie)
    {
        auto r =
            db().scalar(QStringLiteral("SELECT %1 FROM CLAFIEL WHERE SERIE = ?").arg(QLatin1String(columna)),
                        {QString::fromLatin1(serie)});
        EXPECT_TRUE(r.ok());
        return r ? r->toByteArray() : QByteArray();
    }
    // A fresh folder for each test, removed with its contents when the fixture goes.
    QTemporaryDir programa;
};
TELORINA_DB_TEST_SUITE(ArchivosCsdTest);

} // namespace

TEST_P(ArchivosCsdTest, anEarlierSeriesIsMovedIntoTheDatabaseOnFirstUseAndThenNeedsNoFile)
{
    const QByteArray llave = contenido(keyEku());
    const QByteArray cer = contenido(pruebapki::cerEku());
    // Without content here, the comparisons with the key would also hold between two empty arrays.
    ASSERT_FALSE(llave.isEmpty());

    // Asks for "a" although the series is registered as "A".
    const auto leida = LeeArchivoCsd(db(), QStringLiteral("a"), ArchivoCsd::Llave, programa.path());
    ASSERT_TRUE(leida) << leida.error().text().toStdString();
    EXPECT_EQ(*leida, llave) << "the series compares without letter case";
    EXPECT_EQ(guardado("DATOSLLAVE", "A"), llave);
    EXPECT_EQ(guardado("DATOSLLAVE", "B"), llave) << "the series naming the same file share it";
    EXPECT_TRUE(guardado("DATOSCER", "A").isEmpty()) << "only what was read is moved";

    ASSERT_TRUE(LeeArchivoCsd(db(), QStringLiteral("A"), ArchivoCsd::Certificado, programa.path()));
    EXPECT_EQ(guardado("DATOSCER", "A"), cer);

    // Another workstation: a program folder with no files at all.
    QTemporaryDir vacia;
    // B was never asked for until now. Its certificate is in the database because the read for A
    // also filled the other series that names EKU9003173C9.cer, so it is found although this
    // folder is empty.
    for (const auto &[serie, cual, esperado] :
         {std::tuple{"A", ArchivoCsd::Llave, llave}, std::tuple{"B", ArchivoCsd::Certificado, cer}}) {
        const auto r = LeeArchivoCsd(db(), QString::fromLatin1(serie), cual, vacia.path());
        ASSERT_TRUE(r) << serie << ": " << r.error().text().toStdString();
        EXPECT_EQ(*r, esperado) << serie;
    }
}

TEST_P(ArchivosCsdTest, aFileFoundNowhereIsRefusedInPlainWordsAndNothingIsStored)
{
    QTemporaryDir vacia;
    // Series C has a row but no file names, which must read differently from a named file that is
    // not found.
    ejecuta(QStringLiteral("INSERT INTO CLAFIEL (SERIE, ARCHIVO, ARCHIVOCER) VALUES ('C', '', '')"));
    const struct {
        const char *serie;
        ArchivoCsd cual;
        QString mensaje;
    } kCasos[] = {
        {"A", ArchivoCsd::Llave,
         QStringLiteral(
             "No se encontró el archivo key \"EKU9003173C9.key\" de la serie A: no está guardado en "
             "la base de datos ni en ") +
             vacia.filePath(QStringLiteral("EKU9003173C9.key")) + QStringLiteral(".")},
        {"B", ArchivoCsd::Certificado,
         QStringLiteral(
             "No se encontró el certificado \"EKU9003173C9.cer\" de la serie B: no está guardado en "
             "la base de datos ni en ") +
             vacia.filePath(QStringLiteral("EKU9003173C9.cer")) + QStringLiteral(".")},
        {"C", ArchivoCsd::Llave, QStringLiteral("La serie C no tiene archivo key registrado.")},
    };
    const QString queHacer =
        QStringLiteral(" Abra la serie en el catálogo de Series, elija el certificado y el archivo key y "
                       "guárdela: quedarán en la base de datos para todas las estaciones de trabajo.");
    for (const auto &c : kCasos) {
        const auto r = LeeArchivoCsd(db(), QString::fromLatin1(c.serie), c.cual, vacia.path());
        ASSERT_FALSE(r) << c.serie;
        // Compared whole: the reason, the full path that was tried and the advice on what to do.
        EXPECT_EQ(r.error().message, c.mensaje + queHacer) << c.serie;
        // A failed read must leave both columns empty; something stored here would be taken for
        // the real file by every later read.
        EXPECT_TRUE(guardado("DATOSLLAVE", c.serie).isEmpty()) << c.serie;
        EXPECT_TRUE(guardado("DATOSCER", c.serie).isEmpty()) << c.serie;
    }
    // Z has no row at all. Its message is compared whole too, and ends without the advice given
    // for the registered series.
    const auto sinSerie = LeeArchivoCsd(db(), QStringLiteral("Z"), ArchivoCsd::Llave, vacia.path());
    ASSERT_FALSE(sinSerie);
    EXPECT_EQ(sinSerie.error().message, QStringLiteral("La serie Z no tiene certificado ni archivo key"));
}

TEST_P(ArchivosCsdTest, aPathIsWrittenIntoTheWorkstationsOwnPrivateFolder)
{
    QTemporaryDir datos;
    // Only the outer temporary folder exists at this point; csd is made by the first call, with
    // the mode checked after the loop.
    const QString carpeta = QDir(datos.path()).filePath(QStringLiteral("csd"));
    QStringList rutas;
    // The key goes first, so rutas[0] is the key and rutas[1] the certificate in the checks below.
    for (const auto cual : {ArchivoCsd::Llave, ArchivoCsd::Certificado}) {
        const auto ruta = EscribeArchivoCsd(db(), QStringLiteral("A"), cual, programa.path(), carpeta);
        ASSERT_TRUE(ruta) << ruta.error().text().toStdString();
        EXPECT_EQ(QFileInfo(*ruta).absolutePath(), QFileInfo(carpeta).absoluteFilePath());
        // Reading and writing for the owner alone, since the file holds a private key.
        EXPECT_EQ(modo(*ruta), 0600u);
        rutas << *ruta;
    }
    EXPECT_EQ(modo(carpeta), 0700u);
    EXPECT_EQ(contenido(rutas[0]), contenido(keyEku()));
    EXPECT_EQ(contenido(rutas[1]), contenido(pruebapki::cerEku()));
    EXPECT_TRUE(rutas[0].endsWith(u".key") && rutas[1].endsWith(u".cer"));

    // A folder left open to others is closed again; the file is not written twice.
    ASSERT_TRUE(QFile::setPermissions(carpeta, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                   QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                                   QFileDevice::ExeOther));
    // B names the same key as A, so its content leads to the path already written. The call finds
    // the folder at 0705 and has to bring it back to 0700 even though there is nothing new to
    // write.
    const auto otra =
        EscribeArchivoCsd(db(), QStringLiteral("B"), ArchivoCsd::Llave, programa.path(), carpeta);
    ASSERT_TRUE(otra);
    EXPECT_EQ(*otra, rutas[0]) << "the same key, the same file";
    EXPECT_EQ(modo(carpeta), 0700u);
}

// The stored names are shown, never followed: a name that is a path, or a link out of the
// program folder, is refused and nothing is read into the database.
TEST_P(ArchivosCsdTest, aStoredNameIsReadOnlyFromTheProgramFolder)
{
    QTemporaryDir fuera;
    const QString secreto = fuera.filePath(QStringLiteral("secret.key"));
    {
        QFile f(secreto);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("llave de la estación");
    }
    ASSERT_TRUE(QFile::link(secreto, programa.filePath(QStringLiteral("enlace.key"))));
    // The folder is made first because copying a file does not create it. What goes in is a good
    // key, so only the path in its name can be the reason to refuse it.
    QDir(programa.path()).mkdir(QStringLiteral("sub"));
    ASSERT_TRUE(QFile::copy(keyEku(), programa.filePath(QStringLiteral("sub/EKU9003173C9.key"))));
    // The relative name does lead to the file: both temporary folders sit side by side, so going
    // up one level from the program folder reaches it. The link has a bare name and is refused for
    // where it points. The last row shows that an ordinary name still works.
    const struct {
        QString nombre;
        bool lee;
    } cases[] = {
        {secreto, false},
        {QStringLiteral("../") + QFileInfo(fuera.path()).fileName() + QStringLiteral("/secret.key"), false},
        {QStringLiteral("sub/EKU9003173C9.key"), false},
        {QStringLiteral("enlace.key"), false},
        {QStringLiteral("EKU9003173C9.key"), true},
    };
    for (const auto &c : cases) {
        // Clearing DATOSLLAVE makes each round go to the file, since a key already stored is
        // returned without looking for one. With no WHERE, A and B both change, so the other
        // series cannot supply it either.
        ejecuta(QStringLiteral("UPDATE CLAFIEL SET ARCHIVO = ?, DATOSLLAVE = NULL"), {c.nombre});
        const auto leida = LeeArchivoCsd(db(), QStringLiteral("A"), ArchivoCsd::Llave, programa.path());
        EXPECT_EQ(leida.ok(), c.lee) << c.nombre.toStdString();
        if (!c.lee) {
            // Refusing is not enough: the content must not have reached the database on the way.
            EXPECT_TRUE(guardado("DATOSLLAVE", "A").isEmpty()) << c.nombre.toStdString();
            EXPECT_TRUE(leida.error().message.contains(u"no se leyó")) << leida.error().text().toStdString();
        }
    }
}
