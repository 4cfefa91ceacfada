/*
 * Exercises sealing a text with a private key file, checking a seal against a certificate, and
 * checking that a key belongs to a certificate. The fixture prepares one temporary folder for the
 * whole suite, with a second key pair and damaged files, and the first test also writes its
 * scratch files there. Outcomes are read twice: from the returned value, empty or false on
 * refusal, and from the message boxes collected in a RecordingSink. The good seal is also verified
 * with the openssl tool, so signer and checker are not measured only against each other.
 */
#include "cfdi/Sello.h"
#include "cfdi/ValidaCertificados.h"

#include "CajasSello.h"

#include "support/ArchivosPrueba.h"
#include "support/CertificadosPrueba.h"

#include <QCryptographicHash>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using cfdi::FirmaCadenaArchivo;
using platform::Icon;
using platform::RecordingSink;
using pruebacfdi::kNoVerifica;
using pruebapki::cerEku;
using pruebapki::keyEku;
using pruebapki::kPasswordEku;
using testsupport::escribeArchivo;
using testsupport::leeArchivo;

namespace {

// The box for a seal whose decoded size differs from the key's, as opposed to kNoVerifica, where
// the size fits but the signature does not.
const pruebacfdi::Caja kLongitud{"TELORINA", "Key length does not match length of signature block",
                                 Icon::Critical};

// The published test key and certificate, one generated pair of another taxpayer, and a few
// broken files beside them.
class SelloTest : public ::testing::Test {
protected:
    // Runs once, before the first test. The folder has to exist before the pair is generated into
    // it; if that generation fails, s_otro stays null and SetUp reports it.
    static void SetUpTestSuite()
    {
        s_dir = std::make_unique<QTemporaryDir>();
        if (auto otro = pruebapki::creaCsd(s_dir->path(), QStringLiteral("otro")))
            s_otro = std::make_unique<pruebapki::Csd>(*otro);
        QByteArray danada = leeArchivo(keyEku());
        // XOR with a value other than zero changes the byte whatever it was, and the file keeps
        // its length, so the key is damaged in content only.
        danada[40] = char(danada[40] ^ 0x5a);
        escribeArchivo(s_dir->filePath(QStringLiteral("danada.key")), danada);
        escribeArchivo(s_dir->filePath(QStringLiteral("texto.cer")), "no soy un certificado");
    }
    static void TearDownTestSuite()
    {
        // Released here rather than at static destruction; dropping s_dir removes the folder with
        // the files s_otro refers to.
        s_otro.reset();
        s_dir.reset();
    }
    // A fatal failure in SetUp keeps the test body from running, so the tests may dereference
    // s_otro without checking it.
    void SetUp() override { ASSERT_TRUE(s_otro) << "openssl could not make the test certificate"; }
    // Only builds the path; the file need not exist, which the missing-file cases rely on.
    static QString ruta(const char *nombre) { return s_dir->filePath(QString::fromUtf8(nombre)); }

    static inline std::unique_ptr<QTemporaryDir> s_dir;
    static inline std::unique_ptr<pruebapki::Csd> s_otro;
    // A new fixture object is made for each test, so this starts empty. The table loops use a sink
    // of their own per row instead.
    RecordingSink sink;
};

} // namespace

TEST_F(SelloTest, sealOfTheTestKeyIsAcceptedByOpenssl)
{
    const QString cadena =
        QStringLiteral("||4.0|A|25|2024-03-01T10:00:00|01|30001000000500003416|1500.00|MXN|"
                       "1740.00|I|01|PUE|06300|EKU9003173C9|ESCUELA KEMPER URGATE|Año Señor José||");
    const QString sello = FirmaCadenaArchivo(sink, cadena, QString::fromLatin1(kPasswordEku), keyEku());
    // 2048 bits are 256 bytes; Base64 writes 4 characters for each started group of 3, so 86
    // groups give 344.
    ASSERT_EQ(sello.size(), 344) << "Base64 of a 2048-bit signature";
    // The same text and key must give the same seal again, which a signature with a random part
    // would not.
    EXPECT_EQ(FirmaCadenaArchivo(sink, cadena, QString::fromLatin1(kPasswordEku), keyEku()), sello);

    // The seal covers the UTF-8 bytes, as the XML file carries them.
    ASSERT_TRUE(escribeArchivo(ruta("cadena.txt"), cadena.toUtf8()));
    // openssl expects the raw signature bytes, so the Base64 is undone first.
    ASSERT_TRUE(escribeArchivo(ruta("sello.bin"), QByteArray::fromBase64(sello.toLatin1())));
    // dgst verifies with a public key, not a certificate, so the key is first extracted from the
    // DER file as PEM.
    const auto pub = pruebapki::openssl({QStringLiteral("x509"), QStringLiteral("-inform"),
                                         QStringLiteral("DER"), QStringLiteral("-in"), cerEku(),
                                         QStringLiteral("-pubkey"), QStringLiteral("-noout")});
    ASSERT_TRUE(escribeArchivo(ruta("pub.pem"), pub.texto));
    const auto check = pruebapki::openssl(
        {QStringLiteral("dgst"), QStringLiteral("-sha256"), QStringLiteral("-verify"), ruta("pub.pem"),
         QStringLiteral("-signature"), ruta("sello.bin"), ruta("cadena.txt")});
    EXPECT_EQ(check.codigo, 0) << check.texto.toStdString();

    // A seal that verifies returns the SHA-256 of the UTF-8 text in upper-case hex; an empty
    // string means refusal.
    const QString digest = cfdi::VerificaFirmaArchivo(sink, sello, cadena, cerEku());
    EXPECT_EQ(digest,
              QString::fromLatin1(
                  QCryptographicHash::hash(cadena.toUtf8(), QCryptographicHash::Sha256).toHex().toUpper()));
    EXPECT_TRUE(sink.messages.isEmpty());
}

TEST_F(SelloTest, keyAndCertificateNamesAreLookedUpInTheProgramFolder)
{
    const QString carpeta = pruebapki::certs();
    // A bare file name, found through the list of folders passed last.
    const QString sello = FirmaCadenaArchivo(sink, QStringLiteral("||x||"), QString::fromLatin1(kPasswordEku),
                                             QStringLiteral("EKU9003173C9.key"), {carpeta});
    EXPECT_FALSE(sello.isEmpty());
    EXPECT_EQ(cfdi::VerificaFirmaArchivo(sink, sello, QStringLiteral("||x||"),
                                         QStringLiteral("EKU9003173C9.cer"), {carpeta})
                  .size(),
              64);
    EXPECT_TRUE(sink.messages.isEmpty());
}

// Whatever keeps the key from opening, the caller sees the same single password box and an empty
// seal.
TEST_F(SelloTest, keyThatDoesNotOpenGivesThePasswordBoxAndNoSeal)
{
    const struct {
        const char *caso;
        QString llave;
        QString password;
    } kCasos[] = {
        {"wrong password", keyEku(), QStringLiteral("12345678b")},
        {"damaged key file", ruta("danada.key"), QString::fromLatin1(kPasswordEku)},
        {"missing key file", ruta("no-existe.key"), QString::fromLatin1(kPasswordEku)},
        {"a certificate instead of a key", cerEku(), QString::fromLatin1(kPasswordEku)},
    };
    for (const auto &c : kCasos) {
        RecordingSink s;
        EXPECT_TRUE(FirmaCadenaArchivo(s, QStringLiteral("||x||"), c.password, c.llave).isEmpty()) << c.caso;
        pruebacfdi::esperaCajas(s, {pruebacfdi::kPassword}, c.caso);
    }
}

TEST_F(SelloTest, checkRefusesSealsThatDoNotVerify)
{
    const QString texto = QStringLiteral("||4.0|A|1||");
    const QString sello = FirmaCadenaArchivo(sink, texto, QString::fromLatin1(kPasswordEku), keyEku());
    const QString selloOtro =
        FirmaCadenaArchivo(sink, texto, QString::fromUtf8(s_otro->password), s_otro->key);
    ASSERT_FALSE(sello.isEmpty());
    ASSERT_FALSE(selloOtro.isEmpty());
    // 128 bytes, half of the 256 the key needs: valid Base64, so it gets as far as the length
    // check.
    const QString corto = QString::fromLatin1(QByteArray(128, 'x').toBase64());
    const struct {
        const char *caso;
        QString sello;
        QString texto;
        QString certificado;
        pruebacfdi::Caja caja;
    } kCasos[] = {
        {"empty seal", {}, texto, cerEku(), pruebacfdi::kSelloVacio},
        {"file that is not a certificate", sello, texto, ruta("texto.cer"), pruebacfdi::kCertificado},
        {"missing certificate", sello, texto, ruta("no-existe.cer"), pruebacfdi::kCertificado},
        {"seal shorter than the key", corto, texto, cerEku(), kLongitud},
        {"seal of another text", sello, QStringLiteral("||4.0|A|2||"), cerEku(), kNoVerifica},
        {"seal of another taxpayer's key", selloOtro, texto, cerEku(), kNoVerifica},
        {"certificate of another taxpayer", sello, texto, s_otro->cer, kNoVerifica},
    };
    for (const auto &c : kCasos) {
        RecordingSink s;
        EXPECT_TRUE(cfdi::VerificaFirmaArchivo(s, c.sello, c.texto, c.certificado).isEmpty()) << c.caso;
        pruebacfdi::esperaCajas(s, {c.caja}, c.caso);
    }
}

// A key that does not open gives two boxes in order: the password box from signing, then the
// empty-seal box, as there is no seal to check. With a bad certificate the key opens, so only the
// certificate box appears.
TEST_F(SelloTest, keyCheckPassesOnlyForTheCertificatesOwnKey)
{
    const struct {
        const char *caso;
        QString certificado;
        QString llave;
        QString password;
        bool valida;
        std::vector<pruebacfdi::Caja> cajas;
    } kCasos[] = {
        {"the certificate's own key", cerEku(), keyEku(), QString::fromLatin1(kPasswordEku), true, {}},
        {"wrong password",
         cerEku(),
         keyEku(),
         QStringLiteral("otra"),
         false,
         {pruebacfdi::kPassword, pruebacfdi::kSelloVacio}},
        {"damaged key file",
         cerEku(),
         ruta("danada.key"),
         QString::fromLatin1(kPasswordEku),
         false,
         {pruebacfdi::kPassword, pruebacfdi::kSelloVacio}},
        {"key of another certificate",
         cerEku(),
         s_otro->key,
         QString::fromUtf8(s_otro->password),
         false,
         {kNoVerifica}},
        {"file that is not a certificate",
         ruta("texto.cer"),
         keyEku(),
         QString::fromLatin1(kPasswordEku),
         false,
         {pruebacfdi::kCertificado}},
    };
    for (const auto &c : kCasos) {
        RecordingSink s;
        EXPECT_EQ(cfdi::ValidaLlaveCertificado(s, c.certificado, c.llave, c.password), c.valida) << c.caso;
        // Found without its namespace by argument-dependent lookup, through the Caja type in the
        // vector.
        esperaCajas(s, c.cajas, c.caso);
    }
}
