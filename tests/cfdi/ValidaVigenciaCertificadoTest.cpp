/*
 * Checks the validity test of the certificate that belongs to a document series: which certificate
 * is judged, when a warning is due, and which message goes with each refusal. The fixture fills
 * CLAFIEL, APROBACION and VARSIS, then calls the function with a folder and a chosen moment. The
 * return value reads the opposite way from what one might expect: true means refused and false
 * means go on, with or without a warning. A last test, without a database, reads dates and keys
 * straight from certificate and key files.
 */
#include "cfdi/ValidaVigenciaCertificado.h"

#include "shell/TablasCertificado.h"
#include "support/CertificadosPrueba.h"

#include "platform/pki/Certificate.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <memory>

using platform::Icon;
using platform::RecordingSink;
using pruebapki::keyEku;

namespace {

// Formats with the system's locale and local time, so the expected text depends on the machine
// just as the message does; a fixed literal would fail under another locale or time zone.
QString fecha(const QDateTime &momento)
{
    return QLocale::system().toString(momento.toLocalTime(), QLocale::ShortFormat);
}

// The path must name a readable certificate, because the result is used without asking whether it
// succeeded.
QDateTime vencimiento(const QString &ruta)
{
    return platform::pki::Certificate::fromFile(ruta)->notAfter();
}

// The complete refusal text for an expired certificate, ending in that certificate's own expiry
// date, which also shows which certificate was judged.
QString caducado(const QString &ruta)
{
    return QStringLiteral("El Certificado ya ha caducado, Ingrese un Certificado y Archivo Llave Renovados; "
                          "Vigencia del Certificado Actual: ") +
           fecha(vencimiento(ruta));
}

// Starts with a blank because it is appended to a sentence that already ends in a full stop.
const QString kQueHacer = QStringLiteral(
    " Abra la serie en el catálogo de Series, elija el certificado y el archivo key y guárdela: "
    "quedarán en la base de datos para todas las estaciones de trabajo.");

// A series "A" whose CLAFIEL row names a certificate of the test's folder.
class VigenciaTest : public pruebapki::TablasCertificado {
protected:
    static void SetUpTestSuite()
    {
        s_dir = std::make_unique<QTemporaryDir>();
        // Both certificates must be in place for the flag to be true; when the first cannot be
        // made, the copy of the second is not even tried.
        s_vigente = pruebapki::creaCsd(s_dir->path(), QStringLiteral("vigente")).has_value() &&
                    QFile::copy(pruebapki::cerVencido(), s_dir->filePath(QStringLiteral("vencido.cer")));
        QFile texto(s_dir->filePath(QStringLiteral("texto.cer")));
        if (texto.open(QIODevice::WriteOnly))
            texto.write("no soy un certificado");
    }
    static void TearDownTestSuite() { s_dir.reset(); }
    void SetUp() override
    {
        // Comes before the base SetUp, so without certificates the test stops before that setup
        // runs.
        ASSERT_TRUE(s_vigente) << "openssl could not make the test certificate";
        TablasCertificado::SetUp();
    }

    static QString carpeta() { return s_dir->path(); }
    static QString vigente() { return s_dir->filePath(QStringLiteral("vigente.cer")); }
    // The published expired certificate, copied beside the other, so every row names a bare file.
    static QString vencido() { return s_dir->filePath(QStringLiteral("vencido.cer")); }

    // Only the file name is stored, without its folder and without the certificate's contents, so
    // the function has to find the file in the folder given by valida.
    void serie(const QString &archivoCer)
    {
        ejecuta(QStringLiteral("INSERT INTO CLAFIEL (SERIE, ARCHIVOCER) VALUES ('A', ?)"), {archivoCer});
    }
    void aprobacion(const QString &archivoCer, int activo)
    {
        // The active flag also serves as NOAPROB, so an inactive and an active approval of the
        // same series get the different numbers "0" and "1".
        ejecuta(QStringLiteral("INSERT INTO APROBACION (SERIE, ANIOAPROB, NOAPROB, ARCHCERTIFCADO, ACTIVO) "
                               "VALUES ('A', 2024, ?, ?, ?)"),
                {QString::number(activo), archivoCer, activo});
    }
    // Deletes before inserting, so VARSIS holds a single row however often a test calls it. An
    // invalid QVariant is stored as NULL.
    void aviso(const QVariant &dias, const QVariant &mensaje)
    {
        ejecuta(QStringLiteral("DELETE FROM VARSIS"));
        ejecuta(QStringLiteral("INSERT INTO VARSIS (LIMITEDIAARCHIVO, MENSAJECERTIFICADO) VALUES (?, ?)"),
                {dias, mensaje});
    }
    // True means the certificate is refused. The folder and the moment go in as options; the
    // series is "A" unless a test asks for another spelling.
    bool valida(const QDateTime &ahora, const QString &cual = QStringLiteral("A"))
    {
        return cfdi::ValidaVigenciaCertificado(db(), sink, cual, {carpeta(), ahora});
    }

    static inline std::unique_ptr<QTemporaryDir> s_dir;
    static inline bool s_vigente = false;
    RecordingSink sink;
};

} // namespace

TEST_P(VigenciaTest, warnsDuringTheWindowAndRefusesAfterTheLastSecond)
{
    // A single certificate serves for all the rows; only the VARSIS settings and the moment
    // change, always measured from its expiry.
    serie(QStringLiteral("vigente.cer"));
    const QDateTime vence = vencimiento(vigente());
    const QVariant nulo;
    const QString porOmision = QStringLiteral("CERTIFICADO POR CADUCAR");
    // With 10 days the warning starts exactly 10 days before expiry and still shows at the expiry
    // itself; one second later it is a refusal. Zero and NULL both count as 5 days, so day 5 warns
    // and day 6 is silent. A setting of 1 gives no warning, neither the day before nor at the
    // expiry.
    const struct {
        const char *caso;
        QVariant dias;
        QVariant mensaje;
        QDateTime ahora;
        bool rechaza;
        QString texto; // empty: no message
    } kCasos[] = {
        {"10 days: first day of the window", 10, nulo, vence.addDays(-10), false, porOmision},
        {"10 days: the day before", 10, nulo, vence.addDays(-11), false, {}},
        {"10 days: the expiry itself", 10, nulo, vence, false, porOmision},
        {"10 days: one second later", 10, nulo, vence.addSecs(1), true, caducado(vigente())},
        {"0 days means 5: first day", 0, nulo, vence.addDays(-5), false, porOmision},
        {"0 days means 5: the day before", 0, nulo, vence.addDays(-6), false, {}},
        {"NULL means 5: first day", nulo, nulo, vence.addDays(-5), false, porOmision},
        {"NULL means 5: the day before", nulo, nulo, vence.addDays(-6), false, {}},
        {"1 day never warns: the day before", 1, nulo, vence.addDays(-1), false, {}},
        {"1 day never warns: the expiry", 1, nulo, vence, false, {}},
        {"own warning text", 10, QStringLiteral("AVISO:"), vence.addDays(-3), false,
         QStringLiteral("AVISO:")},
    };
    for (const auto &c : kCasos) {
        aviso(c.dias, c.mensaje);
        // The sink belongs to the fixture and would otherwise carry the last row's message into
        // this count.
        sink.messages.clear();
        EXPECT_EQ(valida(c.ahora), c.rechaza) << c.caso;
        // An empty text stands for silence, and the loop moves on before first() is called on an
        // empty list.
        if (c.texto.isEmpty()) {
            EXPECT_TRUE(sink.messages.isEmpty()) << c.caso;
            continue;
        }
        ASSERT_EQ(sink.messages.size(), 1) << c.caso;
        const auto &m = sink.messages.first();
        // A refusal is compared with the text as it stands, while a warning has the configured
        // text followed by a fixed sentence and the expiry date.
        const QString esperado =
            c.rechaza ? c.texto
                      : c.texto + QStringLiteral(" Certificado de Sellos por Caducar; Válido hasta: ") +
                            fecha(vence);
        EXPECT_EQ(m.text, esperado) << c.caso;
        EXPECT_EQ(m.title, QStringLiteral("TELORINA")) << c.caso;
        EXPECT_EQ(m.icon, Icon::None) << c.caso;
    }
}

TEST_P(VigenciaTest, refusesMissingUnreadableExpiredAndNotYetValidCertificates)
{
    aviso(10, {});
    const QDateTime hoy = QDateTime::currentDateTime();
    // Two families of message: a certificate that was read and is outside its dates gives title
    // TELORINA without an icon, and one that could not be found gives VARNEL with the critical
    // icon and the advice in kQueHacer.
    const struct {
        const char *caso;
        QString archivo;
        QDateTime ahora;
        const char *titulo;
        Icon icono;
        QString texto;
    } kCasos[] = {
        {"expired published certificate", QStringLiteral("vencido.cer"), hoy, "TELORINA", Icon::None,
         caducado(vencido())},
        {"missing file", QStringLiteral("noexiste.cer"), hoy, "VARNEL", Icon::Critical,
         QStringLiteral(
             "No se encontró el certificado \"noexiste.cer\" de la serie A: no está guardado en la "
             "base de datos ni en ") +
             s_dir->filePath(QStringLiteral("noexiste.cer")) + QStringLiteral(".") + kQueHacer},
        {"no file named", QString(), hoy, "VARNEL", Icon::Critical,
         QStringLiteral("La serie A no tiene certificado registrado.") + kQueHacer},
        {"not yet valid", QStringLiteral("vigente.cer"),
         platform::pki::Certificate::fromFile(vigente())->notBefore().addSecs(-60), "TELORINA", Icon::None,
         QStringLiteral("El Certificado aún no es vigente, Ingrese un Certificado vigente; Válido desde: ") +
             fecha(platform::pki::Certificate::fromFile(vigente())->notBefore())},
    };
    for (const auto &c : kCasos) {
        // Replaces the series row each time; with two rows for "A" it would be open which file is
        // judged.
        ejecuta(QStringLiteral("DELETE FROM CLAFIEL"));
        serie(c.archivo);
        sink.messages.clear();
        EXPECT_TRUE(valida(c.ahora)) << c.caso;
        ASSERT_EQ(sink.messages.size(), 1) << c.caso;
        EXPECT_EQ(sink.messages.first().text, c.texto) << c.caso;
        EXPECT_EQ(sink.messages.first().title, QString::fromLatin1(c.titulo)) << c.caso;
        EXPECT_EQ(sink.messages.first().icon, c.icono) << c.caso;
    }

    // Stands outside the table because only the start of this text is fixed: what follows the
    // error code is not compared.
    ejecuta(QStringLiteral("DELETE FROM CLAFIEL"));
    serie(QStringLiteral("texto.cer"));
    sink.messages.clear();
    EXPECT_TRUE(valida(hoy)) << "a file that is not a certificate";
    ASSERT_EQ(sink.messages.size(), 1);
    EXPECT_TRUE(sink.messages.first().text.startsWith(
        QStringLiteral("Ocurrio el Siguiente Error: pki.cert.format ")));
    EXPECT_EQ(sink.messages.first().title, QStringLiteral("VARNEL"));
}

TEST_P(VigenciaTest, activeApprovalComesFirstThenTheSeriesOwnCertificate)
{
    aviso(10, {});
    // Thirty days before expiry lies well outside the 10-day window, so a good certificate gives
    // neither a warning nor a refusal, and a message can only come from the expired one.
    const QDateTime lejos = vencimiento(vigente()).addDays(-30);

    EXPECT_FALSE(valida(lejos)) << "a series with no certificate row has nothing to judge";
    EXPECT_TRUE(sink.messages.isEmpty());

    serie(QStringLiteral("vigente.cer"));
    // An inactive approval names the expired file while the series names the good one, so silence
    // proves the approval was passed over.
    aprobacion(QStringLiteral("vencido.cer"), 0);
    EXPECT_FALSE(valida(lejos)) << "an inactive approval is not the certificate";
    EXPECT_TRUE(sink.messages.isEmpty());

    // The same file, now in an active approval, wins over the series' own good certificate.
    aprobacion(QStringLiteral("vencido.cer"), 1);
    EXPECT_TRUE(valida(lejos)) << "the active approval's certificate is judged";
    ASSERT_EQ(sink.messages.size(), 1);
    EXPECT_EQ(sink.messages.first().text, caducado(vencido()));

    ejecuta(QStringLiteral("DELETE FROM APROBACION"));
    // Clears the stored contents together with the name, so the row has nothing but the expired
    // file left to point to. With the approvals deleted, the refusal must come from this row.
    ejecuta(QStringLiteral("UPDATE CLAFIEL SET ARCHIVOCER = 'vencido.cer', DATOSCER = NULL"));
    sink.messages.clear();
    EXPECT_TRUE(valida(lejos, QStringLiteral("a"))) << "the series' own certificate, letter case aside";
    ASSERT_EQ(sink.messages.size(), 1);
    EXPECT_EQ(sink.messages.first().text, caducado(vencido()));
}

TEST_P(VigenciaTest, databaseFailuresRefuseUnlessTheCertificateWasAlreadyJudged)
{
    // The tables are dropped one after the other, and the order matters: VARSIS goes while the
    // certificate can still be looked up, so only the warning's settings are missing and the
    // answer is to go on.
    serie(QStringLiteral("vigente.cer"));
    const QDateTime lejos = vencimiento(vigente()).addDays(-30);

    ejecuta(QStringLiteral("DROP TABLE VARSIS"));
    EXPECT_FALSE(valida(lejos)) << "a valid certificate goes on without its warning";
    ASSERT_EQ(sink.messages.size(), 1);
    EXPECT_TRUE(sink.messages.first().text.startsWith(QStringLiteral("Ocurrio el Siguiente Error: ")));

    // Without approvals the certificate cannot be determined, and the answer changes to refusal.
    // There is one message although VARSIS is missing too.
    ejecuta(QStringLiteral("DROP TABLE APROBACION"));
    sink.messages.clear();
    EXPECT_TRUE(valida(lejos)) << "a certificate that cannot be looked up is not taken as valid";
    ASSERT_EQ(sink.messages.size(), 1);
    EXPECT_TRUE(sink.messages.first().text.startsWith(QStringLiteral("Ocurrio el Siguiente Error: ")));
    EXPECT_EQ(sink.messages.first().title, QStringLiteral("VARNEL"));
    EXPECT_EQ(sink.messages.first().icon, Icon::Information);
}

TELORINA_DB_TEST_SUITE(VigenciaTest);

TEST(VigenciaCertificado, readsDatesAndKeysOfCertificateFiles)
{
    // The expiry is compared as a UTC moment, not just as a date.
    EXPECT_EQ(*cfdi::FechaVencimientoCertificado(pruebapki::cerEku()),
              QDateTime(QDate(2027, 5, 18), QTime(11, 43, 51), Qt::UTC));
    // A key file is a real file but not a certificate, so it exercises the parse failure and not a
    // missing path.
    EXPECT_FALSE(cfdi::FechaVencimientoCertificado(keyEku()).ok());
    // Blanks in front are ignored and the time is dropped; the day-first form in the next check
    // gives an invalid date and is not guessed at.
    EXPECT_EQ(cfdi::ConvierteFechaCertificado(QStringLiteral("  2027-05-18T11:43:51Z")), QDate(2027, 5, 18));
    EXPECT_FALSE(cfdi::ConvierteFechaCertificado(QStringLiteral("18/05/2027")).isValid());

    auto llave = cfdi::RsaLeeLlavePrivada(keyEku(), QString::fromLatin1(pruebapki::kPasswordEku));
    ASSERT_TRUE(llave.ok());
    // Proves that the key and the certificate are a pair: the public half derived from the private
    // key equals the one in the certificate.
    EXPECT_TRUE(llave->publicKey().sameAs(*cfdi::RsaLlavePublicaCertificado(pruebapki::cerEku())));
    EXPECT_FALSE(cfdi::RsaLeeLlavePrivada(keyEku(), QStringLiteral("12345678A")).ok());
    EXPECT_FALSE(cfdi::RsaLlavePublicaCertificado(keyEku()).ok());
}
