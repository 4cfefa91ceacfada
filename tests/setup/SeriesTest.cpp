/*
 * Exercises how a series is stored, changed, deleted, listed and read back in the CLAFIEL table,
 * together with its key file, certificate and password. Two plain tests check name rules and
 * certificate numbers; the rest share a fixture that generates two key and certificate pairs once
 * per suite and prepares a folder, options and one branch row before each test. Most tests build
 * an entry with nueva, alter a field or two, pass it through guarda, and then compare the table's
 * columns and the operator's messages with what was expected. Messages pile up in sink, so a test
 * that counts them after an earlier step clears it first.
 */
#include "setup/Serie.h"

#include "BaseSetup.h"
#include "cfdi/Sello.h"
#include "platform/settings/SecretStore.h"
#include "platform/text/Base64.h"
#include "setup/Operador.h"
#include "support/CertificadosPrueba.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using pruebasetup::mensajes;
using pruebasetup::permisos;
using setup::AccionSerie;
using setup::ClaveLlaveSerie;
using setup::contrasenaDeClave;
using setup::CriterioSeries;
using setup::EntradaSerie;
using setup::SesionUsuario;
using shell::Permiso;

namespace {

// The name is judged after trimming, so " A " passes while " .. " is refused just like "..". A dot
// inside a name is fine ("A.B"), but a name that is only dots, holds either kind of slash or holds
// a tab is not. An empty name passes here.
TEST(NombreSerie, refusesWhatWouldChangeAFilePath)
{
    struct Caso {
        const char *nombre;
        bool valido;
    };
    const Caso casos[] = {
        {"A", true},   {"FAC-01", true}, {" A ", true},   {"", true},      {"A.B", true},   {"A/B", false},
        {"..", false}, {" .. ", false},  {"A\\B", false}, {"A\tB", false}, {"../X", false}, {".", false},
    };
    for (const auto &c : casos)
        EXPECT_EQ(setup::nombreSerieValido(QString::fromUtf8(c.nombre)), c.valido) << c.nombre;

    // File names differ from series names on empty input: "" is refused here. A folder part is
    // refused whether relative, absolute or written with a drive letter and backslash, so the name
    // cannot point outside the folder it is joined to.
    const Caso archivos[] = {
        {"llave.key", true},       {"", false},   {"sub/llave.key", false},
        {"/tmp/llave.key", false}, {"..", false}, {"C:\\x.key", false},
    };
    for (const auto &c : archivos)
        EXPECT_EQ(setup::nombreArchivoValido(QString::fromUtf8(c.nombre)), c.valido) << c.nombre;
}

TEST(NumeroCertificado, isTheSerialReadAsCharacters)
{
    // The twenty digits are compared as text. Read as an integer, 30001000000500003416 would not
    // fit in 64 unsigned bits, whose largest value is 18446744073709551615.
    EXPECT_EQ(setup::NumeroCertificado(pruebapki::cerEku()), QStringLiteral("30001000000500003416"));
    QTemporaryDir dir;
    const QString basura = dir.filePath(QStringLiteral("x.cer"));
    QFile f(basura);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("no es un certificado");
    // Closing flushes the text to disk before the function opens the same path by itself.
    f.close();
    // A file that is not a certificate and a file that does not exist give the same empty string,
    // so a caller cannot tell the two apart from the result.
    EXPECT_EQ(setup::NumeroCertificado(basura), QString());
    EXPECT_EQ(setup::NumeroCertificado(dir.filePath(QStringLiteral("falta.cer"))), QString());
}

class SeriesTest : public pruebasetup::BaseSetup {
protected:
    static void SetUpTestSuite()
    {
        // The pairs are generated once for the suite and only read afterwards. s_a and s_b hold
        // paths into this folder, so it has to outlive every test that copies or opens those
        // files.
        s_origen = std::make_unique<QTemporaryDir>();
        pruebapki::OpcionesCsd a;
        a.numero = "30001000000500000001";
        s_a = pruebapki::creaCsd(s_origen->path(), QStringLiteral("csd_a"), a);
        pruebapki::OpcionesCsd b;
        // The second pair differs from the first in both number and password, so a test can tell
        // from any of these columns which pair was stored. The first keeps the default password,
        // which the tests expect to read back as clave123.
        b.numero = "30001000000500000002";
        b.password = "otra clave";
        s_b = pruebapki::creaCsd(s_origen->path(), QStringLiteral("csd_b"), b);
    }
    // Resetting the pointer deletes the folder here rather than at program exit. The paths in s_a
    // and s_b are stale from then on, until SetUpTestSuite assigns them again.
    static void TearDownTestSuite() { s_origen.reset(); }

    void SetUp() override
    {
        // A skip or a fatal failure inside the base only returns from the base's own function, so
        // its outcome must be asked for before going on with a database that may not be there.
        BaseSetup::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Both are optionals that the tests dereference without looking. A fatal failure here
        // keeps the test body from running.
        ASSERT_TRUE(s_a && s_b);
        // This folder starts empty, and several tests require it to stay so, as proof that saving
        // copies no files into it.
        csd = carpeta.filePath(QStringLiteral("programa"));
        ASSERT_TRUE(QDir().mkpath(csd));
        // The options carry a plain pointer to the store the fixture owns. GoogleTest builds a new
        // fixture object for each test, so a test may change opciones without affecting the next.
        opciones = setup::OpcionesSerie{csd, secretos.get()};
        ejecuta(QStringLiteral("INSERT INTO SUCURSALES (SUCURSAL) VALUES ('1')"));
    }

    // A new series with files chosen from where the test made them.
    EntradaSerie nueva(const QString &serie, const pruebapki::Csd &c)
    {
        EntradaSerie e;
        e.sucursal = QStringLiteral("1");
        e.tipoDocumento = setup::kArrendamientos;
        e.serie = serie;
        // The blanks around the folder are deliberate input: the stored value must come out
        // without them and with its final slash.
        e.ruta = QStringLiteral(" ") + carpeta.path() + QStringLiteral("/ ");
        // A filled path means the operator chose a file. Tests that clear it leave only the file
        // name, and the save then has to find the contents in the database or in the program's
        // folder.
        e.rutaLlave = c.key;
        e.rutaCertificado = c.cer;
        e.archivoLlave = QFileInfo(c.key).fileName();
        e.archivoCertificado = QFileInfo(c.cer).fileName();
        // A value no certificate could yield. If it ever showed up in CERTIFICADO, the save would
        // have trusted the entry instead of reading the number from the file.
        e.certificado = QStringLiteral("EDITADO A MANO");
        e.contrasena = QString::fromUtf8(c.password);
        return e;
    }
    bool guarda(AccionSerie a, const EntradaSerie &e, const SesionUsuario &s)
    {
        // The result has two layers: an error, or a flag telling whether the action was carried
        // out. An error fails the test at once, so EXPECT_FALSE(guarda(...)) stands for a refusal
        // and not for a broken query. Where an error is the expected outcome, call guardaSerie
        // directly.
        auto r = guardaSerie(db(), sink, s, a, e, opciones);
        EXPECT_TRUE(r.ok()) << (r ? "" : r.error().text().toStdString());
        return r && *r;
    }
    bool guarda(AccionSerie a, const EntradaSerie &e) { return guarda(a, e, admin); }
    QString columna(const QString &col, const QString &serie)
    {
        // A column name cannot be a bound parameter, so it is put into the text; the series is
        // bound. A NULL and a row that is gone both read as an empty string.
        return valor(QStringLiteral("SELECT %1 FROM CLAFIEL WHERE SERIE = ?").arg(col), {serie}).toString();
    }
    QByteArray datos(const char *columna, const char *serie)
    {
        // Read as bytes, not as text, because key and certificate are binary and are compared byte
        // for byte with the files.
        return valor(QStringLiteral("SELECT %1 FROM CLAFIEL WHERE SERIE = ?").arg(QLatin1String(columna)),
                     {QString::fromLatin1(serie)})
            .toByteArray();
    }
    QByteArray contenido(const QString &ruta)
    {
        QFile f(ruta);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    static inline std::unique_ptr<QTemporaryDir> s_origen;
    static inline std::optional<pruebapki::Csd> s_a;
    static inline std::optional<pruebapki::Csd> s_b;
    QString csd;
    setup::OpcionesSerie opciones;
    SesionUsuario admin{QStringLiteral("ADMIN"), QStringLiteral("EQUIPO"), permisos({Permiso::p_todo})};
};

TEST_P(SeriesTest, addingTheFirstSeriesKeepsItsFilesInTheDatabaseAndSealsItsPassword)
{
    ASSERT_TRUE(guarda(AccionSerie::Agregar, nueva(QStringLiteral("A "), *s_a))) << mensajes(sink);
    EXPECT_TRUE(sink.messages.isEmpty()) << mensajes(sink);

    // The series as typed, the folder trimmed and twice, the certificate's own number.
    EXPECT_EQ(valor(QStringLiteral("SELECT SERIE FROM CLAFIEL")).toString(), QStringLiteral("A "));
    // nueva sent this same folder with a blank on each side. RUTA and SERVIDOR must both hold the
    // trimmed form, while SERIE above keeps its trailing blank.
    const QString ruta = carpeta.path() + QStringLiteral("/");
    EXPECT_EQ(columna(QStringLiteral("RUTA"), QStringLiteral("A ")), ruta);
    EXPECT_EQ(columna(QStringLiteral("SERVIDOR"), QStringLiteral("A ")), ruta);
    EXPECT_EQ(columna(QStringLiteral("CERTIFICADO"), QStringLiteral("A ")),
              QStringLiteral("30001000000500000001"));
    EXPECT_EQ(columna(QStringLiteral("ARCHIVO"), QStringLiteral("A ")), QStringLiteral("csd_a.key"));
    EXPECT_EQ(columna(QStringLiteral("TIPO_DOCUMENTO"), QStringLiteral("A ")), setup::kArrendamientos);

    // Three checks belong together: the value has the sealed form, does not show the password, and
    // still opens to it. The last one asks for "a " although "A " was saved, so the lookup must
    // ignore case.
    const QString clave = columna(QStringLiteral("CLAVE"), QStringLiteral("A "));
    EXPECT_TRUE(platform::settings::SecretStore::isSealed(clave));
    EXPECT_FALSE(clave.contains(QStringLiteral("clave123")));
    EXPECT_EQ(ClaveLlaveSerie(db(), secretos.get(), QStringLiteral("a ")).valueOr({}),
              QStringLiteral("clave123"));

    EXPECT_EQ(datos("DATOSLLAVE", "A "), contenido(s_a->key)) << "the key as chosen, still encrypted";
    EXPECT_EQ(datos("DATOSCER", "A "), contenido(s_a->cer));
    EXPECT_TRUE(QDir(csd).isEmpty()) << "nothing is copied into the program's folder";
}

TEST_P(SeriesTest, theSealOfADocumentOpensTheKeyWithTheStoredPassword)
{
    ASSERT_TRUE(guarda(AccionSerie::Agregar, nueva(QStringLiteral("A"), *s_a))) << mensajes(sink);
    // Runs the chain end to end: the signer gets just the series name, the folder and the store,
    // so the key and its password must come from what the save left behind. A password that did
    // not fit the stored key would give no seal.
    const auto sello = cfdi::FirmaCadena(db(), sink, QStringLiteral("||4.0|A|1||"), QStringLiteral("A"),
                                         cfdi::OpcionesSello{csd, secretos.get()});
    ASSERT_TRUE(sello.ok()) << sello.error().text().toStdString();
    EXPECT_FALSE(sello->isEmpty()) << mensajes(sink);
}

TEST_P(SeriesTest, aRefusedPairChangesNeitherTheFilesNorTheTable)
{
    ASSERT_TRUE(guarda(AccionSerie::Agregar, nueva(QStringLiteral("A"), *s_a)));
    // The baseline is taken before any refused attempt and must not be empty, or the later
    // comparisons would prove nothing.
    const QByteArray llaveAntes = datos("DATOSLLAVE", "A");
    ASSERT_FALSE(llaveAntes.isEmpty());

    // Another key under the name of the key in use: a copy made before the check would replace it.
    const QString otra = carpeta.filePath(QStringLiteral("otra"));
    ASSERT_TRUE(QDir().mkpath(otra));
    ASSERT_TRUE(QFile::copy(s_b->key, otra + QStringLiteral("/csd_a.key")));

    struct Caso {
        const char *que;
        std::function<void(EntradaSerie &)> cambia;
    };
    const Caso casos[] = {
        {"key of another certificate",
         [&](EntradaSerie &e) {
             // The key's own password goes with it, so the key does open and the mismatch with the
             // certificate is the one reason left to refuse.
             e.rutaLlave = otra + QStringLiteral("/csd_a.key");
             e.contrasena = QStringLiteral("otra clave");
         }},
        {"certificate of another key",
         [](EntradaSerie &e) {
             e.rutaCertificado = s_b->cer;
             e.archivoCertificado = QStringLiteral("csd_b.cer");
         }},
        {"wrong password", [](EntradaSerie &e) { e.contrasena = QStringLiteral("mala"); }},
        {"missing key file",
         [](EntradaSerie &e) {
             // With no path, the name has to be looked up, and it exists neither in the database
             // nor in the program's folder.
             e.rutaLlave.clear();
             e.archivoLlave = QStringLiteral("no_existe.key");
         }},
    };
    for (const auto &c : casos) {
        // Without clearing, a message left by the previous case would satisfy the check that this
        // one explained its refusal.
        sink.messages.clear();
        // Each case starts from an entry that would be accepted, so the change applied next is the
        // sole cause of the refusal. The new row B must not appear, and row A must keep its bytes.
        EntradaSerie e = nueva(QStringLiteral("B"), *s_a);
        c.cambia(e);
        EXPECT_FALSE(guarda(AccionSerie::Agregar, e)) << c.que;
        EXPECT_FALSE(sink.messages.isEmpty()) << c.que;
        EXPECT_EQ(cuenta(QStringLiteral("CLAFIEL")), 1) << c.que;
        EXPECT_EQ(datos("DATOSLLAVE", "A"), llaveAntes) << c.que;
        EXPECT_EQ(datos("DATOSCER", "A"), contenido(s_a->cer)) << c.que;
        EXPECT_TRUE(QDir(csd).isEmpty()) << c.que;
    }
}

TEST_P(SeriesTest, aSeriesNameIsTakenOnceWhateverItsBlanksAndCase)
{
    ASSERT_TRUE(guarda(AccionSerie::Agregar, nueva(QStringLiteral("A"), *s_a)));
    for (const char *serie : {"A", " A ", "a"}) {
        sink.messages.clear();
        EXPECT_FALSE(guarda(AccionSerie::Agregar, nueva(QString::fromUtf8(serie), *s_a)));
        // Fatal on purpose: the lines below index the first message, which must exist.
        ASSERT_EQ(sink.messages.size(), 1) << serie;
        // The message quotes the name trimmed but in the case it was typed: " A " is reported as
        // A, and "a" as a.
        EXPECT_EQ(sink.messages[0].text,
                  QStringLiteral("Ya existe una Serie ") + QString::fromUtf8(serie).trimmed());
        EXPECT_EQ(sink.messages[0].title, QStringLiteral("TELORIN (validando folios)"));
        EXPECT_EQ(sink.messages[0].icon, platform::Icon::Warning);
    }
    EXPECT_EQ(cuenta(QStringLiteral("CLAFIEL")), 1);
}

TEST_P(SeriesTest, aModifiedSeriesWritesItsCsdIntoEverySeries)
{
    ASSERT_TRUE(guarda(AccionSerie::Agregar, nueva(QStringLiteral("A"), *s_a)));
    EntradaSerie p = nueva(QStringLiteral("P"), *s_a);
    p.tipoDocumento = setup::kPagos;
    ASSERT_TRUE(guarda(AccionSerie::Agregar, p));

    // " P " must find the series P. The pair is the second one, and nueva sets the document type
    // back to kArrendamientos, so the type changes as well.
    EntradaSerie m = nueva(QStringLiteral(" P "), *s_b);
    m.sucursal = QStringLiteral(" 2 ");
    m.ruta = QStringLiteral("/otra/ ");
    ASSERT_TRUE(guarda(AccionSerie::Modificar, m)) << mensajes(sink);
    // Saving P replaces file names, certificate number, password and contents in A too, because
    // the series share one CSD. A save that touched just its own row would leave A with the first
    // pair.
    for (const auto *serie : {"A", "P"}) {
        const QString s = QString::fromLatin1(serie);
        EXPECT_EQ(columna(QStringLiteral("ARCHIVO"), s), QStringLiteral("csd_b.key")) << serie;
        EXPECT_EQ(columna(QStringLiteral("ARCHIVOCER"), s), QStringLiteral("csd_b.cer")) << serie;
        EXPECT_EQ(columna(QStringLiteral("CERTIFICADO"), s), QStringLiteral("30001000000500000002")) << serie;
        EXPECT_EQ(ClaveLlaveSerie(db(), secretos.get(), s).valueOr({}), QStringLiteral("otra clave"))
            << serie;
        EXPECT_EQ(datos("DATOSLLAVE", serie), contenido(s_b->key)) << serie;
        EXPECT_EQ(datos("DATOSCER", serie), contenido(s_b->cer)) << serie;
    }
    // Branch, folder and document type belong to the single series: P takes the new, trimmed
    // values while A stays in branch 1.
    EXPECT_EQ(columna(QStringLiteral("SUCURSAL"), QStringLiteral("P")), QStringLiteral("2"));
    EXPECT_EQ(columna(QStringLiteral("RUTA"), QStringLiteral("P")), QStringLiteral("/otra/"));
    EXPECT_EQ(columna(QStringLiteral("SUCURSAL"), QStringLiteral("A")), QStringLiteral("1"));
    EXPECT_EQ(columna(QStringLiteral("TIPO_DOCUMENTO"), QStringLiteral("P")), setup::kArrendamientos);

    // A series that is gone is not reported as saved, and no CSD is rewritten for it.
    sink.messages.clear();
    // The entry carries the first pair, so if the save had spread it before noticing that Z does
    // not exist, A would be back to csd_a.key.
    EXPECT_FALSE(guarda(AccionSerie::Modificar, nueva(QStringLiteral("Z"), *s_a)));
    ASSERT_EQ(sink.messages.size(), 1);
    EXPECT_EQ(sink.messages[0].text, QStringLiteral("No existe la Serie Z"));
    EXPECT_EQ(columna(QStringLiteral("ARCHIVO"), QStringLiteral("A")), QStringLiteral("csd_b.key"));
}

TEST_P(SeriesTest, aSeriesWithoutChosenFilesUsesThoseTheDatabaseKeeps)
{
    ASSERT_TRUE(guarda(AccionSerie::Agregar, nueva(QStringLiteral("A"), *s_a)));
    // Yields the names and the readable password of a series already stored, which is enough to
    // fill in a new entry without choosing files.
    auto previo = setup::leeCsdPrimeraSerie(db(), secretos.get());
    ASSERT_TRUE(previo.ok() && previo->has_value());
    EntradaSerie e = nueva(QStringLiteral("B"), *s_a);
    // With both paths empty and the program's folder empty as well, row A is the one place the
    // contents for B can come from.
    e.rutaLlave.clear();
    e.rutaCertificado.clear();
    e.archivoLlave = (*previo)->archivoLlave;
    e.archivoCertificado = (*previo)->archivoCertificado;
    e.contrasena = (*previo)->contrasena;
    ASSERT_TRUE(guarda(AccionSerie::Agregar, e)) << mensajes(sink);
    EXPECT_EQ(columna(QStringLiteral("ARCHIVO"), QStringLiteral("B")), QStringLiteral("csd_a.key"));
    EXPECT_EQ(ClaveLlaveSerie(db(), secretos.get(), QStringLiteral("B")).valueOr({}),
              QStringLiteral("clave123"));
    EXPECT_EQ(datos("DATOSLLAVE", "B"), contenido(s_a->key));
    EXPECT_EQ(datos("DATOSCER", "B"), contenido(s_a->cer));
}

TEST_P(SeriesTest, aSeriesOfAnEarlierEditionIsSavedWithTheFilesOfItsFolder)
{
    // Registered by name, its files in the program's folder: saved again without choosing them,
    // they move into the database; with the files gone, saving is refused in plain words.
    ASSERT_TRUE(QFile::copy(s_a->key, QDir(csd).filePath(QStringLiteral("csd_a.key"))));
    ASSERT_TRUE(QFile::copy(s_a->cer, QDir(csd).filePath(QStringLiteral("csd_a.cer"))));
    // The row has file names and a Base64 password but no DATOSLLAVE or DATOSCER, so the save must
    // fall back to the folder.
    ejecuta(
        QStringLiteral("INSERT INTO CLAFIEL (SUCURSAL, TIPO_DOCUMENTO, SERIE, ARCHIVO, ARCHIVOCER, CLAVE) "
                       "VALUES ('1', 'Arrendamientos', 'V', 'csd_a.key', 'csd_a.cer', ?)"),
        {platform::text::CodificaBase64(QStringLiteral("clave123"))});
    EntradaSerie e = nueva(QStringLiteral("V"), *s_a);
    e.rutaLlave.clear();
    e.rutaCertificado.clear();
    ASSERT_TRUE(guarda(AccionSerie::Modificar, e)) << mensajes(sink);
    EXPECT_EQ(datos("DATOSLLAVE", "V"), contenido(s_a->key));
    EXPECT_EQ(datos("DATOSCER", "V"), contenido(s_a->cer));

    // Clearing the column and deleting the file removes both sources of the key. The certificate
    // remains in both places, so the refusal has to be about the key alone.
    ejecuta(QStringLiteral("UPDATE CLAFIEL SET DATOSLLAVE = NULL"));
    ASSERT_TRUE(QFile::remove(QDir(csd).filePath(QStringLiteral("csd_a.key"))));
    sink.messages.clear();
    // The same entry that was accepted a moment ago is now refused; what changed is the stored
    // state, not the input.
    EXPECT_FALSE(guarda(AccionSerie::Modificar, e));
    ASSERT_EQ(sink.messages.size(), 1) << mensajes(sink);
    EXPECT_TRUE(sink.messages[0].text.startsWith(
        QStringLiteral("No se encontró el archivo key \"csd_a.key\" de la serie V")))
        << mensajes(sink);
    EXPECT_TRUE(datos("DATOSLLAVE", "V").isEmpty()) << "nothing written";
}

TEST_P(SeriesTest, deletingRunsTheChecksAndRemovesOnlyTheRow)
{
    ASSERT_TRUE(guarda(AccionSerie::Agregar, nueva(QStringLiteral("A"), *s_a)));
    ASSERT_TRUE(guarda(AccionSerie::Agregar, nueva(QStringLiteral("B"), *s_a)));
    EntradaSerie e = nueva(QStringLiteral(" a "), *s_a);
    // Deleting checks the password against the key as saving does, so a wrong one blocks it and
    // both rows remain.
    e.contrasena = QStringLiteral("mala");
    EXPECT_FALSE(guarda(AccionSerie::Eliminar, e));
    EXPECT_EQ(cuenta(QStringLiteral("CLAFIEL")), 2);
    e.contrasena = QStringLiteral("clave123");
    ASSERT_TRUE(guarda(AccionSerie::Eliminar, e));
    EXPECT_EQ(valor(QStringLiteral("SELECT SERIE FROM CLAFIEL")).toString(), QStringLiteral("B"));
    EXPECT_EQ(datos("DATOSLLAVE", "B"), contenido(s_a->key)) << "the other series keeps its files";
}

TEST_P(SeriesTest, eachActionOfTheEditorAndTheListNeedsItsFlag)
{
    ASSERT_TRUE(guarda(AccionSerie::Agregar, nueva(QStringLiteral("A"), *s_a)));
    struct Caso {
        AccionSerie accion;
        // An initializer_list does not own its elements. They live as long as casos itself, so a
        // Caso copied out and kept longer would be left with a dangling list.
        std::initializer_list<Permiso> tiene;
        bool permitido;
    };
    const Caso casos[] = {
        {AccionSerie::Agregar, {Permiso::p_visualizar_series, Permiso::p_modificar_series}, false},
        {AccionSerie::Agregar, {Permiso::p_agregar_series}, true},
        {AccionSerie::Modificar, {Permiso::p_agregar_series}, false},
        {AccionSerie::Modificar, {Permiso::p_modificar_series}, true},
        {AccionSerie::Eliminar, {Permiso::p_modificar_series, Permiso::p_visualizar_series}, false},
        {AccionSerie::Eliminar, {Permiso::p_eliminar_series}, true},
    };
    // PEPE holds in the database exactly the flags of his session: the save reads them there.
    const auto pepeCon = [this](std::initializer_list<Permiso> tiene) {
        setup::Operador o;
        o.login = QStringLiteral("PEPE");
        o.password = QStringLiteral("CLAVE-PEPE-1");
        o.nombre = QStringLiteral("Pepe");
        o.activado = true;
        // Flags are positions in this list, so each permission is found by its column name,
        // ignoring case, and the same index is set in the operator.
        const auto &lista = setup::permisosUsuario();
        for (const Permiso p : tiene)
            for (std::size_t i = 0; i < lista.size(); ++i)
                if (qstricmp(lista[i].columna, shell::columnaPermiso(p)) == 0)
                    o.permisos[i] = true;
        // The first call creates PEPE and later calls modify him. The password is supplied only on
        // creation.
        const bool hay =
            valor(QStringLiteral("SELECT COUNT(*) FROM USUARIOS WHERE login = 'PEPE'")).toInt() > 0;
        if (hay)
            o.password.clear();
        // A failed assertion leaves this lambda, not the test that called it; the failure is still
        // recorded.
        ASSERT_TRUE(
            setup::guardaOperador(db(), sink, admin,
                                  hay ? setup::AccionUsuario::Modificar : setup::AccionUsuario::Agregar, o)
                .valueOr(false))
            << mensajes(sink);
        // Drops whatever saving the operator reported, so the count of one message after a refusal
        // covers only the series action.
        sink.messages.clear();
    };
    for (const auto &c : casos) {
        sink.messages.clear();
        pepeCon(c.tiene);
        // The session carries the same flags that were just written to the database, so the two
        // sources agree in each case.
        const SesionUsuario s{QStringLiteral("PEPE"), {}, permisos(c.tiene)};
        // The row count makes a fresh name: with one row it is N1. The refused add writes nothing,
        // so the allowed add that follows gets N1 again and finds it free. The other actions work
        // on A.
        const QString serie = c.accion == AccionSerie::Agregar
                                  ? QStringLiteral("N%1").arg(int(cuenta(QStringLiteral("CLAFIEL"))))
                                  : QStringLiteral("A");
        EXPECT_EQ(guarda(c.accion, nueva(serie, *s_a), s), c.permitido) << int(c.accion) << mensajes(sink);
        if (!c.permitido) {
            ASSERT_EQ(sink.messages.size(), 1);
            EXPECT_EQ(sink.messages[0].text, QStringLiteral("PEPE no tiene permisos para este modulo"));
        }
        if (c.accion == AccionSerie::Eliminar && c.permitido) {
            // The allowed delete has just removed A, and the list's delete below needs it.
            ASSERT_TRUE(guarda(AccionSerie::Agregar, nueva(QStringLiteral("A"), *s_a)));
        }
    }

    // The list's own delete.
    for (bool conFlag : {false, true}) {
        sink.messages.clear();
        pepeCon({conFlag ? Permiso::p_eliminar_series : Permiso::p_visualizar_series});
        const SesionUsuario s{QStringLiteral("PEPE"),
                              {},
                              conFlag ? permisos({Permiso::p_eliminar_series})
                                      : permisos({Permiso::p_visualizar_series})};
        auto r = eliminaSerie(db(), sink, s, QStringLiteral("A"));
        // Lacking permission is not an error: the result is valid and holds false, and the row
        // stays.
        ASSERT_TRUE(r.ok());
        EXPECT_EQ(*r, conFlag);
        EXPECT_EQ(columna(QStringLiteral("SERIE"), QStringLiteral("A")).isEmpty(), conFlag);
    }
}

TEST_P(SeriesTest, unsafeNamesAndAMissingStoreAreRefusedBeforeAnythingIsWritten)
{
    EntradaSerie e = nueva(QStringLiteral("../X"), *s_a);
    EXPECT_FALSE(guarda(AccionSerie::Agregar, e));
    e = nueva(QStringLiteral("A"), *s_a);
    e.rutaLlave.clear();
    e.archivoLlave = QStringLiteral("../csd_a.key");
    EXPECT_FALSE(guarda(AccionSerie::Agregar, e));
    // Nothing was cleared in between, so this counts one message for the bad series name and one
    // for the bad file name.
    ASSERT_EQ(sink.messages.size(), 2) << mensajes(sink);
    EXPECT_TRUE(sink.messages.last().text.contains(QStringLiteral("botón \"...\"")))
        << "the operator is told how to choose the files: " << mensajes(sink);

    // With no store the password cannot be sealed, and the save must report an error instead of
    // refusing with a message. guarda would count that as a failure, hence the direct call.
    opciones.secretos = nullptr;
    auto r = guardaSerie(db(), sink, admin, AccionSerie::Agregar, nueva(QStringLiteral("A"), *s_a), opciones);
    EXPECT_FALSE(r.ok());
    // Zero rows covers the three attempts above at once.
    EXPECT_EQ(cuenta(QStringLiteral("CLAFIEL")), 0);
    EXPECT_FALSE(QFileInfo::exists(QDir(csd).filePath(QStringLiteral("csd_a.key"))));
}

TEST_P(SeriesTest, theEditorReadsRowsOfEarlierEditions)
{
    // CLAVE in Base64 without padding, a NULL certificate, a NULL folder, a NULL branch name.
    ejecuta(QStringLiteral("INSERT INTO SUCURSALES (SUCURSAL) VALUES (NULL)"));
    ejecuta(QStringLiteral(
                "INSERT INTO CLAFIEL (SUCURSAL, TIPO_DOCUMENTO, SERIE, ARCHIVO, ARCHIVOCER, CERTIFICADO, "
                "CLAVE, RUTA) VALUES ('1', 'Pagos', 'V', 'v.key', NULL, '300', ?, NULL)"),
            {platform::text::CodificaBase64(QStringLiteral("12345678a"))});
    // Nine bytes make exactly three groups of three, that is twelve Base64 characters, so no
    // padding arises for this password.
    EXPECT_EQ(platform::text::CodificaBase64(QStringLiteral("12345678a")), QStringLiteral("MTIzNDU2Nzhh"));

    EXPECT_EQ(setup::leeSucursales(db()).valueOr({}), (QStringList{QStringLiteral("1"), QString()}));
    auto primera = setup::leeCsdPrimeraSerie(db(), secretos.get());
    ASSERT_TRUE(primera.ok() && primera->has_value());
    EXPECT_EQ((*primera)->archivoLlave, QStringLiteral("v.key"));
    // The NULL certificate name arrives here as an empty string, while leeSerie below keeps it
    // apart as an optional without a value.
    EXPECT_EQ((*primera)->archivoCertificado, QString());
    EXPECT_EQ((*primera)->contrasena, QStringLiteral("12345678a"));

    auto serie = setup::leeSerie(db(), QStringLiteral(" v "), secretos.get());
    ASSERT_TRUE(serie.ok() && serie->has_value());
    EXPECT_EQ((*serie)->tipoDocumento, setup::kPagos);
    EXPECT_FALSE((*serie)->archivoCertificado.has_value());
    EXPECT_EQ((*serie)->certificado, std::optional<QString>(QStringLiteral("300")));
    EXPECT_FALSE((*serie)->ruta.has_value());
    // Plain Base64 needs no unsealing, so this reads without a store.
    EXPECT_EQ(ClaveLlaveSerie(db(), nullptr, QStringLiteral("V")).valueOr({}), QStringLiteral("12345678a"));
    // For an unknown series, asking for the password is an error, whereas leeSerie succeeds with
    // no value.
    EXPECT_FALSE(ClaveLlaveSerie(db(), nullptr, QStringLiteral("NO")).ok());
    EXPECT_FALSE(setup::leeSerie(db(), QStringLiteral("NO"), nullptr)->has_value());
}

TEST_P(SeriesTest, theListFindsTheWholeNameOrTheTrimmedKindOrderedBySeries)
{
    // The rows go in as AB, A, P, out of alphabetical order, so the sorted results below cannot
    // come from insertion order.
    for (const auto &[serie, tipo] : {std::pair{"AB", "Pagos"}, {"A", "Arrendamientos"}, {"P", "Pagos"}})
        ejecuta(QStringLiteral(
                    "INSERT INTO CLAFIEL (SUCURSAL, TIPO_DOCUMENTO, SERIE, RUTA) VALUES ('1', ?, ?, '/r/')"),
                {QString::fromLatin1(tipo), QString::fromLatin1(serie)});
    const auto series = [&](CriterioSeries c, const char *texto) {
        QStringList out;
        // A failed search turns into an empty list here, so it shows up as a mismatch wherever
        // rows are expected.
        for (const auto &r : buscaSeries(db(), c, QString::fromUtf8(texto)).valueOr({}))
            out << r.text(QStringLiteral("SERIE"));
        return out;
    };
    // The name must match whole: A does not bring AB along.
    EXPECT_EQ(series(CriterioSeries::Serie, "A"), QStringList{QStringLiteral("A")});
    // A blank name lists them all: the list never looks empty while there are series.
    EXPECT_EQ(series(CriterioSeries::Serie, " "),
              (QStringList{QStringLiteral("A"), QStringLiteral("AB"), QStringLiteral("P")}));
    // The quotes are part of the searched text. Spliced into the query they would turn the
    // condition into one that matches every row.
    EXPECT_EQ(series(CriterioSeries::Serie, "A' OR '1'='1"), QStringList());
    EXPECT_EQ(series(CriterioSeries::TipoDocumento, " Pagos "),
              (QStringList{QStringLiteral("AB"), QStringLiteral("P")}));
    EXPECT_EQ(setup::nombresSeries(db()).valueOr({}).size(), 3);
}

TELORINA_DB_TEST_SUITE(SeriesTest);

// Before the database has a company key, a series' password reads as earlier editions kept it:
// Base64, or sealed under the workstation's own key.
TEST_P(SeriesTest, aPasswordReadsAsEarlierEditionsKeptItWhileTheDatabaseHasNoKey)
{
    QTemporaryDir dir;
    // Two stores in separate folders stand for two workstations, each with its own key.
    auto propio = platform::settings::SecretStore::open(dir.filePath(QStringLiteral("a")));
    auto otro = platform::settings::SecretStore::open(dir.filePath(QStringLiteral("b")));
    ASSERT_TRUE(propio.ok() && otro.ok());
    const QString sellado = propio->encrypt(QStringLiteral("12345678a")).valueOr({});
    const QString serie = QStringLiteral("A");

    EXPECT_EQ(contrasenaDeClave(db(), QStringLiteral("MTIzNDU2Nzhh"), serie, &*propio).valueOr({}),
              QStringLiteral("12345678a"));
    // The ñ shows that the password passes through Base64 and back without losing characters
    // outside ASCII.
    EXPECT_EQ(
        contrasenaDeClave(db(), platform::text::CodificaBase64(QStringLiteral("contraseña")), serie, &*propio)
            .valueOr({}),
        QStringLiteral("contraseña"));
    EXPECT_EQ(contrasenaDeClave(db(), sellado, serie, &*propio).valueOr({}), QStringLiteral("12345678a"));
    // A sealed value opens with the store that sealed it. Another store, or none, must give an
    // error, so the sealed text is not passed on as if it were the password.
    EXPECT_FALSE(contrasenaDeClave(db(), sellado, serie, &*otro).ok());
    EXPECT_FALSE(contrasenaDeClave(db(), sellado, serie, nullptr).ok());
}

} // namespace
