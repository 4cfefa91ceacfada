/*
 * Drives cancellation::CreaXMLCancelacion against a test database and checks the signed XML that
 * it leaves in solicitudFirmada. The fixture clears that file, crea() runs the code with a fixed
 * clock, and the tests then read the bytes and verify the signature. One test alters the signed
 * text to prove that verification notices, and another compares the certificate's issuer and
 * serial. The last one spoils one input at a time and expects a failure that writes no file.
 */
#include "cancellation/SolicitudCancelacion.h"
#include "pac/CancelacionPrueba.h"

namespace {

using pruebapac::kSerie;

const QString kSustituto = QStringLiteral("0A1B2C3D-4E5F-4061-8273-94A5B6C7D8E9");

class SolicitudCancelacion : public pruebapac::BaseCancelacion {
protected:
    void SetUp() override
    {
        BaseCancelacion::SetUp();
        // A skip or fatal failure inside the base's SetUp only leaves that function, so it has to
        // be checked here before anything the base prepares is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // A file left by an earlier test would pass for this one's output, and would break the
        // check that a failure writes nothing.
        QFile::remove(solicitudFirmada);
    }
    bool crea()
    {
        return cancellation::CreaXMLCancelacion(*entorno, opciones, kSerie, pruebapac::kFolio, kAhora);
    }
    // The hour, minute and second include single digits on purpose: 1:45:07 must come out
    // zero-padded as 2026-12-14T01:45:07.
    const QDateTime kAhora = QDateTime(QDate(2026, 12, 14), QTime(1, 45, 7));
};

TEST_P(SolicitudCancelacion, SignedRequestCarriesMotiveAndVerifies)
{
    struct Caso {
        QString motivo;
        QString sustituye;
        QByteArray folioEsperado;
    };
    // The first case stores a substitute UUID together with motive 02. Its expected text closes
    // right after the motive, so the substitute must be left out; under 01 the same UUID must
    // appear as FolioSustitucion.
    const QList<Caso> casos{
        {QStringLiteral("02"), kSustituto,
         "<Folio UUID=\"5FB2822E-396D-4725-8521-CDC4BDD20CCF\" Motivo=\"02\"/>"},
        {QStringLiteral("01"), kSustituto,
         "<Folio UUID=\"5FB2822E-396D-4725-8521-CDC4BDD20CCF\" Motivo=\"01\" "
         "FolioSustitucion=\"0A1B2C3D-4E5F-4061-8273-94A5B6C7D8E9\"/>"},
        {QStringLiteral("03"), QString(), "Motivo=\"03\"/>"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.motivo.toStdString());
        // The cases share one request row, so both columns are rewritten on each pass and no
        // substitute is carried over from the previous case.
        ejecuta(QStringLiteral(
                    "UPDATE CANCELACION SET MOTIVO = ?, UUIDSUSTITUYE = ? WHERE SERIE = ? AND FOLIO = ?"),
                {c.motivo, c.sustituye, kSerie, pruebapac::kFolio});
        ASSERT_TRUE(crea()) << estado.MensajeErrorPAC.toStdString();
        const QByteArray firmado = pruebapac::LeeArchivo(solicitudFirmada);
        EXPECT_TRUE(firmado.contains(c.folioEsperado)) << firmado.constData();
        EXPECT_TRUE(firmado.contains("Fecha=\"2026-12-14T01:45:07\" RfcEmisor=\"EKU9003173C9\""));
        EXPECT_TRUE(firmado.contains("xmlns=\"http://cancelacfd.sat.gob.mx\""));
        EXPECT_TRUE(firmado.contains("<X509Certificate>"));
        EXPECT_TRUE(pruebapac::VerificaFirma(solicitudFirmada));

        // Any change to the signed content breaks the signature.
        QByteArray alterado = firmado;
        alterado.replace(QByteArray("Motivo=\"" + c.motivo.toLatin1() + "\""), QByteArray("Motivo=\"04\""));
        // If the replacement had matched nothing, the copy would still verify and the last check
        // would fail for a misleading reason.
        ASSERT_NE(alterado, firmado);
        const QString otro = carpeta.filePath(QStringLiteral("alterado.xml"));
        QFile f(otro);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(alterado);
        // Closing flushes the altered bytes to disk before the verifier opens the file by its
        // path.
        f.close();
        EXPECT_FALSE(pruebapac::VerificaFirma(otro));
    }
}

// XML-DSig's X509IssuerSerial names the signing certificate by its issuer and serial number; the
// expected values are what `openssl x509 -issuer -serial -nameopt RFC2253` reads from the test
// certificate (the serial's hexadecimal digits as a decimal integer).
TEST_P(SolicitudCancelacion, SignedRequestNamesItsCertificateByIssuerAndSerial)
{
    ASSERT_TRUE(crea()) << estado.MensajeErrorPAC.toStdString();
    const QByteArray firmado = pruebapac::LeeArchivo(solicitudFirmada);
    const QByteArray emisor =
        "unstructuredName=responsable: ACDMA-SAT,x500UniqueIdentifier=2.5.4.45,L=COYOACAN,"
        "ST=CIUDAD DE MEXICO,C=MX,postalCode=06370,street=3ra cerrada de caliz,"
        "emailAddress=oscar.martinez@sat.gob.mx,OU=SAT-IES Authority,O=SERVICIO DE ADMINISTRACION TRIBUTARIA,"
        "CN=AC UAT";
    // The template lays the signature's elements out one per line.
    const QByteArray esperado = "<X509IssuerSerial>\n<X509IssuerName>" + emisor +
                                "</X509IssuerName>\n<X509SerialNumber>"
                                "292233162870206001759766198462772978647764840758"
                                "</X509SerialNumber>\n</X509IssuerSerial>";
    EXPECT_TRUE(firmado.contains(esperado)) << firmado.constData();
    EXPECT_FALSE(firmado.contains("<X509IssuerSerial/>"));
    EXPECT_TRUE(pruebapac::VerificaFirma(solicitudFirmada));
    EXPECT_TRUE(pruebapac::VerificaFirmaConX509(solicitudFirmada))
        << "the certificate's data as xmlsec1 reads it";
}

TEST_P(SolicitudCancelacion, MissingMaterialWritesNothing)
{
    struct Caso {
        const char *nombre;
        QString sql;
        QVariantList params;
    };
    // Each entry spoils a single input and leaves the others valid, so the failure can be put down
    // to that input.
    const QList<Caso> casos{
        {"wrong password",
         QStringLiteral("UPDATE CLAFIEL SET CLAVE = ? WHERE SERIE = ?"),
         {QString::fromLatin1(QByteArray("otra").toBase64()), kSerie}},
        {"missing key file",
         QStringLiteral("UPDATE CLAFIEL SET ARCHIVO = ? WHERE SERIE = ?"),
         {QStringLiteral("noexiste.key"), kSerie}},
        {"certificate of another key",
         QStringLiteral("UPDATE CLAFIEL SET ARCHIVOCER = ?, DATOSCER = NULL WHERE SERIE = ?"),
         {QStringLiteral("otro.cer"), kSerie}},
        {"no series row", QStringLiteral("DELETE FROM CLAFIEL WHERE SERIE = ?"), {kSerie}},
        {"no request row", QStringLiteral("DELETE FROM CANCELACION WHERE SERIE = ?"), {kSerie}},
    };
    // The certificate case points ARCHIVOCER at this name, so the file must exist: the failure
    // then comes from a mismatched key, not from a file that can't be found.
    ASSERT_TRUE(QFile::copy(pruebapki::certs() + QStringLiteral("/CSD09_AAA010101AAA.cer"),
                            carpeta.filePath(QStringLiteral("otro.cer"))));
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nombre);
        platform::db::Transaction deshace(db()); // rolled back at the end of the case
        ASSERT_TRUE(deshace.begun().ok());
        ejecuta(c.sql, c.params);
        estado.MensajeErrorPAC.clear();
        const auto mensajes = sink.messages.size();
        EXPECT_FALSE(crea());
        EXPECT_FALSE(QFile::exists(solicitudFirmada));
        EXPECT_FALSE(estado.MensajeErrorPAC.isEmpty());
        // Exactly one message more than before: the operator is told about the failure, and told
        // once.
        EXPECT_EQ(sink.messages.size(), mensajes + 1);
    }
}

// TEST_P only defines the cases; they run once the fixture is instantiated with its parameters.
TELORINA_DB_TEST_SUITE(SolicitudCancelacion);

} // namespace
