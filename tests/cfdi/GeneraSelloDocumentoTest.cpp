/*
 * Runs GeneraSelloDocumento against a test database and compares the stored seal, the digest, the
 * returned status and the recorded message boxes with what each situation should give. The key and
 * certificate files are made once per suite, while the series and document rows are inserted again
 * for every test. A session then saves the series again, so that its password is sealed before the
 * test body starts. Each body changes CLAFIEL, DATOSELECTRONICA or the options, calls sella and
 * reads the row back. The last test body uses the same setup for ValidaVigenciaCertificado.
 */
#include "cfdi/Sello.h"

#include "CajasSello.h"
#include "cfdi/EsquemaPrueba.h"
#include "cfdi/ValidaVigenciaCertificado.h"
#include "companykey/LlaveEmpresa.h"
#include "platform/db/Db.h"
#include "platform/text/Base64.h"
#include "support/CertificadosPrueba.h"
#include "support/SesionGeneracion.h"

#include "platform/settings/SecretStore.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

using platform::Icon;
using platform::RecordingSink;
using pruebapki::kPasswordEku;

namespace {

// The ñ in the last field makes the encoding matter: the expected digest is taken over the UTF-8
// bytes, and another encoding would give a different one.
const QString kCadena =
    QStringLiteral("||4.0|A|1|2024-03-01T10:00:00|01|30001000000500003416|1500.00|MXN|"
                   "1740.00|I|01|PUE|06300|EKU9003173C9|ESCUELA KEMPER URGATE|Peña Año||");
// Stored in both SELLO and CERTIFICADO before each test, so finding it there after a call shows
// that the row was not written.
const QString kPrevio = QStringLiteral("previo");

const pruebacfdi::Caja kSinCadena{"Generador de Sellos", "Aun no se genera la Cadena Original del documento",
                                  Icon::Information};

// Series "A" with the published test key and certificate, by name, in the test's program folder;
// document A-1 with its original string and an earlier seal. The seal is made in the session the
// program seals in: an administrator has signed in (making the company key, kept in the session's
// store) and the series was saved by the series editor, its password sealed under that key.
class GeneraSelloTest : public pruebapki::BaseConEsquema {
protected:
    // The files are shared by the whole suite, so a test must change the rows that name them and
    // not the files.
    static void SetUpTestSuite()
    {
        s_dir = std::make_unique<QTemporaryDir>();
        // The result is only kept here; SetUp asserts it, so that each test fails with a clear
        // reason when the second certificate could not be made.
        s_otro = pruebapki::creaCsd(s_dir->path(), QStringLiteral("otro")).has_value();
        QFile::copy(pruebapki::keyEku(), s_dir->filePath(QStringLiteral("EKU9003173C9.key")));
        QFile::copy(pruebapki::cerEku(), s_dir->filePath(QStringLiteral("EKU9003173C9.cer")));
        // This file exists and can be read but holds no key, which separates the damaged case from
        // the missing one.
        QFile danada(s_dir->filePath(QStringLiteral("danada.key")));
        if (danada.open(QIODevice::WriteOnly))
            danada.write(QByteArray(1200, 'x'));
        QFile texto(s_dir->filePath(QStringLiteral("texto.cer")));
        if (texto.open(QIODevice::WriteOnly))
            texto.write("no soy un certificado");
    }
    static void TearDownTestSuite() { s_dir.reset(); }

    void SetUp() override
    {
        ASSERT_TRUE(s_otro) << "openssl could not make the test certificate";
        pruebapki::BaseConEsquema::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so it has to
        // be tested here before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // CLAVE starts as plain Base64 of the password. The fixture without a session keeps this
        // form until its test overwrites it.
        ejecuta(QStringLiteral("INSERT INTO CLAFIEL (SUCURSAL, TIPO_DOCUMENTO, SERIE, RUTA, ARCHIVO, CLAVE, "
                               "ARCHIVOCER) VALUES ('MATRIZ', 'Arrendamientos', 'A', ?, ?, ?, ?)"),
                {s_dir->path(), QStringLiteral("EKU9003173C9.key"),
                 platform::text::CodificaBase64(QString::fromLatin1(kPasswordEku)),
                 QStringLiteral("EKU9003173C9.cer")});
        ejecuta(QStringLiteral("INSERT INTO DATOSELECTRONICA (SERIE, FOLIO, CADENAORIG, SELLO, CERTIFICADO) "
                               "VALUES ('A', 1, ?, ?, ?)"),
                {kCadena, kPrevio, kPrevio});
        // Without a session, sesion and opciones.secretos stay null and claveSellada stays empty,
        // so sellaClave, which dereferences sesion, must not be called from such a fixture.
        if (!conSesion())
            return;
        // This comes after the inserts because the session saves a series that must already be in
        // CLAFIEL.
        sesion = std::make_unique<testsupport::SesionGeneracion>(sink, scratch(),
                                                                 testsupport::kAdministradorSesion);
        ASSERT_TRUE(sesion->abreYRegistraSeries());
        opciones.secretos = sesion->ctx->secretos;
        // Read only after the series was saved again, so tests that overwrite CLAVE can put the
        // sealed form back.
        claveSellada = valor(QStringLiteral("SELECT CLAVE FROM CLAFIEL WHERE SERIE = 'A'")).toString();
        // Boxes recorded during the setup would otherwise break the tests that expect none.
        sink.messages.clear();
    }

    // Whether the administrator signs in and the series is saved again; without it the database is
    // as an earlier edition left it, before it had a company key.
    virtual bool conSesion() const { return true; }

    // A password for series A sealed under the session's company key, as the series editor keeps it.
    QString sellaClave(const QString &claro)
    {
        // A failure is reported with EXPECT because ASSERT cannot be used in a function that
        // returns a value; the caller then gets an empty string and goes on.
        platform::db::Transaction tx(db());
        const auto sellada = companykey::SellaSecretoEmpresa(
            db(), *sesion->secretos, claro, companykey::LugarClaveSerie(QStringLiteral("A")));
        EXPECT_TRUE(sellada.ok()) << sellada.error().text().toStdString();
        EXPECT_TRUE(tx.commit());
        return sellada.valueOr(QString());
    }

    // An ok status does not prove that a seal was stored: a wrong password or a missing document
    // row also returns ok and is told through a message box. Tests must therefore check the column
    // or the boxes too. Folio 1 is the row SetUp inserts.
    platform::Status sella(int folio = 1)
    {
        return GeneraSelloDocumento(db(), sink, QStringLiteral("A"), folio, opciones);
    }
    // A column name cannot be a bound parameter, so it is spliced into the text; pass only fixed
    // names.
    QString columna(const char *nombre)
    {
        return valor(QStringLiteral("SELECT %1 FROM DATOSELECTRONICA WHERE SERIE = 'A' AND FOLIO = 1")
                         .arg(QString::fromLatin1(nombre)))
            .toString();
    }
    void esperaCajas(const std::vector<pruebacfdi::Caja> &cajas, const char *caso)
    {
        pruebacfdi::esperaCajas(sink, cajas, caso);
    }

    static inline std::unique_ptr<QTemporaryDir> s_dir;
    static inline bool s_otro = false;
    RecordingSink sink;
    std::unique_ptr<testsupport::SesionGeneracion> sesion;
    // Evaluated when each fixture object is built, which is after SetUpTestSuite has created the
    // directory.
    cfdi::OpcionesSello opciones{s_dir->path(), nullptr};
    QString claveSellada;
};

// A database of an earlier edition, before an administrator's sign-in made its company key.
class GeneraSelloSinLlaveTest : public GeneraSelloTest {
protected:
    bool conSesion() const override { return false; }
};

} // namespace

TEST_P(GeneraSelloTest, storesTheSealAndTheDigestItCarries)
{
    ASSERT_TRUE(sella().ok());
    EXPECT_TRUE(sink.messages.isEmpty());
    const QString sello = columna("SELLO");
    // The expected seal is signed straight from the key file, so the route through the series row
    // must give the very same text.
    EXPECT_EQ(sello, cfdi::FirmaCadenaArchivo(sink, kCadena, QString::fromLatin1(kPasswordEku),
                                              pruebapki::keyEku()));
    EXPECT_EQ(sello.size(), 344);
    // Despite its name, the column receives the SHA-256 of the original string as 64 uppercase
    // hexadecimal digits.
    EXPECT_EQ(columna("CERTIFICADO"),
              QString::fromLatin1(
                  QCryptographicHash::hash(kCadena.toUtf8(), QCryptographicHash::Sha256).toHex().toUpper()));

    // Overwriting the seal first keeps the comparison from passing on the value left by the first
    // call.
    ejecuta(QStringLiteral("UPDATE DATOSELECTRONICA SET SELLO = 'x'"));
    ASSERT_TRUE(sella().ok());
    EXPECT_EQ(columna("SELLO"), sello) << "sealing again gives the same seal";
}

TEST_P(GeneraSelloTest, keepsTheRowWhenTheSealCannotBeMadeOrVerified)
{
    // Each case replaces one column of a good series row and lists the boxes expected, in order.
    // The wrong password is itself properly sealed, so it can be opened and fails only against the
    // key. With the other taxpayer's certificate the key does open, and only the verification box
    // appears.
    const struct {
        const char *caso;
        const char *columna;
        QVariant valor;
        std::vector<pruebacfdi::Caja> cajas;
    } kCasos[] = {
        {"wrong password",
         "CLAVE",
         sellaClave(QStringLiteral("12345678b")),
         {pruebacfdi::kPassword, pruebacfdi::kSelloVacio}},
        {"damaged key file",
         "ARCHIVO",
         QStringLiteral("danada.key"),
         {pruebacfdi::kPassword, pruebacfdi::kSelloVacio}},
        {"certificate of another taxpayer",
         "ARCHIVOCER",
         QStringLiteral("otro.cer"),
         {pruebacfdi::kNoVerifica}},
        {"a file that is not a certificate",
         "ARCHIVOCER",
         QStringLiteral("texto.cer"),
         {pruebacfdi::kCertificado}},
    };
    for (const auto &c : kCasos) {
        // Restores the whole row so that no case inherits the change of the one before. The stored
        // file contents are cleared as well, because otherwise they could be used in place of the
        // file named by the case.
        ejecuta(QStringLiteral(
                    "UPDATE CLAFIEL SET ARCHIVO = 'EKU9003173C9.key', ARCHIVOCER = 'EKU9003173C9.cer', "
                    "DATOSLLAVE = NULL, DATOSCER = NULL, CLAVE = ?"),
                {claveSellada});
        ejecuta(QStringLiteral("UPDATE CLAFIEL SET %1 = ?").arg(QString::fromLatin1(c.columna)), {c.valor});
        sink.messages.clear();
        EXPECT_TRUE(sella().ok()) << c.caso;
        esperaCajas(c.cajas, c.caso);
        EXPECT_EQ(columna("SELLO"), kPrevio) << c.caso;
        EXPECT_EQ(columna("CERTIFICADO"), kPrevio) << c.caso;
    }
}

TEST_P(GeneraSelloTest, sealsFromTheDatabaseWhereTheProgramFolderHasNoFiles)
{
    // With the stored contents gone, the first call has to find the files by name and store them;
    // the second call then works with an empty folder.
    ejecuta(QStringLiteral("UPDATE CLAFIEL SET DATOSLLAVE = NULL, DATOSCER = NULL"));
    ASSERT_TRUE(sella().ok()) << "the series registered by name is moved into the database";
    const QString sello = columna("SELLO");
    ASSERT_EQ(sello.size(), 344);

    QTemporaryDir vacia;
    ejecuta(QStringLiteral("UPDATE DATOSELECTRONICA SET SELLO = 'x'"));
    opciones.carpeta = vacia.path();
    ASSERT_TRUE(sella().ok());
    EXPECT_TRUE(sink.messages.isEmpty());
    EXPECT_EQ(columna("SELLO"), sello);
    EXPECT_TRUE(QDir(vacia.path()).isEmpty()) << "nothing is written into the program folder";
}

TEST_P(GeneraSelloTest, aKeyFoundNowhereStopsTheSealWithAPlainMessage)
{
    ejecuta(QStringLiteral("UPDATE CLAFIEL SET DATOSLLAVE = NULL, DATOSCER = NULL"));
    QTemporaryDir vacia;
    opciones.carpeta = vacia.path();
    // A missing key comes back as an error status, unlike an unreadable one, which returns ok and
    // shows boxes.
    const auto hecho = sella();
    ASSERT_FALSE(hecho.ok());
    EXPECT_TRUE(hecho.error().message.startsWith(
        QStringLiteral("No se encontró el archivo key \"EKU9003173C9.key\" de la serie A")))
        << hecho.error().text().toStdString();
    EXPECT_TRUE(hecho.error().message.contains(QStringLiteral("elija el certificado y el archivo key")));
    EXPECT_EQ(columna("SELLO"), kPrevio);
}

TEST_P(GeneraSelloTest, documentWithoutOriginalString)
{
    EXPECT_TRUE(sella(2).ok());
    esperaCajas({kSinCadena}, "no electronic row");

    // A row whose original string is empty or null gives ok with no box, whereas folio 2, which
    // has no row, gives ok with the box.
    for (const QVariant &cadena : {QVariant(QString()), QVariant()}) {
        ejecuta(QStringLiteral("UPDATE DATOSELECTRONICA SET CADENAORIG = ?"), {cadena});
        sink.messages.clear();
        EXPECT_TRUE(sella().ok());
        EXPECT_TRUE(sink.messages.isEmpty()) << "an empty original string is left alone";
        EXPECT_EQ(columna("SELLO"), kPrevio);
    }
}

TEST_P(GeneraSelloTest, seriesWithoutKeyRowIsAnError)
{
    ejecuta(QStringLiteral("DELETE FROM CLAFIEL"));
    // A missing series row is reported only through the status; no box is shown.
    const auto hecho = sella();
    EXPECT_FALSE(hecho.ok());
    EXPECT_TRUE(sink.messages.isEmpty());
    EXPECT_EQ(columna("SELLO"), kPrevio);
}

TEST_P(GeneraSelloSinLlaveTest, opensAPasswordSealedByTheSecretStore)
{
    QTemporaryDir llaves;
    auto secretos = platform::settings::SecretStore::open(llaves.path());
    ASSERT_TRUE(secretos.ok()) << secretos.error().text().toStdString();
    const auto cifrada = secretos->encrypt(QString::fromLatin1(kPasswordEku));
    ASSERT_TRUE(cifrada.ok());
    // A sealed password is longer than the 50 characters CLAFIEL.CLAVE was made for.
    const auto ancha = db().alterColumnType(QStringLiteral("CLAFIEL"), QStringLiteral("CLAVE"),
                                            platform::db::ColumnType::varchar(200));
    ASSERT_TRUE(ancha.ok()) << ancha.error().text().toStdString();
    ejecuta(QStringLiteral("UPDATE CLAFIEL SET CLAVE = ?"), {*cifrada});
    // The option is a plain pointer to the local store, which must stay alive through the call to
    // sella.
    opciones.secretos = &*secretos;
    ASSERT_TRUE(sella().ok());
    EXPECT_TRUE(sink.messages.isEmpty());
    EXPECT_EQ(columna("SELLO").size(), 344);

    // Puts the marker back after the successful seal, so the failing call below can be shown to
    // leave the row alone.
    ejecuta(QStringLiteral("UPDATE DATOSELECTRONICA SET SELLO = ?"), {kPrevio});
    QTemporaryDir otras;
    // A store opened in a different folder has a different key, so it stands for a password sealed
    // elsewhere.
    auto ajenos = platform::settings::SecretStore::open(otras.path());
    ASSERT_TRUE(ajenos.ok());
    opciones.secretos = &*ajenos;
    EXPECT_FALSE(sella().ok()) << "a password sealed under another key cannot be opened";
    EXPECT_EQ(columna("SELLO"), kPrevio);
}

// The validity check before the save reads the same series on the program's own tables.
TEST_P(GeneraSelloTest, validityCheckReadsTheSchemasTables)
{
    ejecuta(QStringLiteral("DELETE FROM VARSIS"));
    ejecuta(QStringLiteral("INSERT INTO VARSIS (LIMITEDIAARCHIVO) VALUES (10)"));
    // The current time is passed in, so the results do not depend on the day the test runs.
    const auto valida = [&](const QDateTime &ahora) {
        return cfdi::ValidaVigenciaCertificado(db(), sink, QStringLiteral("A"), {s_dir->path(), ahora});
    };
    // With a limit of 10 days, 30 days before this moment gives no warning and 2 days before gives
    // one. Both return false, so a warning alone does not make the check return true.
    const QDateTime vence(QDate(2027, 5, 18), QTime(11, 43, 51), Qt::UTC);
    EXPECT_FALSE(valida(vence.addDays(-30)));
    EXPECT_TRUE(sink.messages.isEmpty());
    EXPECT_FALSE(valida(vence.addDays(-2)));
    ASSERT_EQ(sink.messages.size(), 1);
    EXPECT_TRUE(sink.messages.first().text.startsWith(
        QStringLiteral("CERTIFICADO POR CADUCAR Certificado de Sellos por Caducar; Válido hasta: ")));

    // The date used below is again 30 days early, which was silent before, so the box and the true
    // result come from the approval's missing file.
    ejecuta(QStringLiteral("INSERT INTO APROBACION (SERIE, ANIOAPROB, NOAPROB, ARCHCERTIFCADO, ACTIVO) "
                           "VALUES ('A', 2024, '1', 'no-existe.cer', 1)"));
    sink.messages.clear();
    EXPECT_TRUE(valida(vence.addDays(-30))) << "the active approval's certificate is missing";
    ASSERT_EQ(sink.messages.size(), 1);
    EXPECT_EQ(sink.messages.first().title, QStringLiteral("VARNEL"));
}

// Parameterized tests run only for suites that are instantiated, so each fixture needs its own
// line here.
TELORINA_DB_TEST_SUITE(GeneraSelloTest);
TELORINA_DB_TEST_SUITE(GeneraSelloSinLlaveTest);
