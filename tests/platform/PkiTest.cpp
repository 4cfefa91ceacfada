/*
 * Tests the pki classes with a fixed certificate and its encrypted key, plus a second pair that
 * openssl makes for the run. The fixture shares that second pair and a temporary directory, where
 * tests write cut, altered or generated files. Data goes from a file into Certificate or
 * PrivateKey, then through signing, verification and PFX containers, and openssl checks part of
 * the output independently. Most refusals are compared by error code, which makes those codes part
 * of the tested contract. The two tests at the end need neither pair and stay outside the fixture.
 */
#include "platform/pki/Certificate.h"
#include "platform/pki/Keys.h"
#include "platform/pki/Pfx.h"
#include "platform/pki/Secret.h"

#include "support/CertificadosPrueba.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using platform::pki::Certificate;
using platform::pki::PrivateKey;
using platform::pki::PublicKey;
using pruebapki::cerEku;
using pruebapki::keyEku;
using pruebapki::kPasswordEku;
using pruebapki::openssl;

namespace {

// An empty result stands for an empty file as well as for one that could not be opened.
QByteArray leeArchivo(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A short write counts as a failure. Empty data succeeds with 0 == 0 and leaves an empty file,
// which the certificate tests rely on. The file is closed on return, so openssl can read it whole.
bool escribeArchivo(const QString &path, const QByteArray &data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// The first entry of the type wins; a type that is absent gives an empty string, which fails the
// comparison in the caller.
QString valor(const QList<platform::pki::NameEntry> &entries, const QString &type)
{
    for (const auto &e : entries)
        if (e.type == type)
            return e.value;
    return {};
}

// One generated certificate and key per test binary: making RSA keys is slow.
class PkiTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The directory must exist first, because the second pair is made inside it.
        s_dir = new QTemporaryDir;
        auto otro = pruebapki::creaCsd(s_dir->path(), QStringLiteral("otro"));
        // On failure s_otro stays null, and SetUp turns that into a failure of each test in the
        // fixture.
        if (otro)
            s_otro = new pruebapki::Csd(*otro);
    }
    static void TearDownTestSuite()
    {
        // Deleting the QTemporaryDir also removes from disk the files that the tests wrote there.
        delete s_otro;
        delete s_dir;
        s_otro = nullptr;
        s_dir = nullptr;
    }
    // A fatal failure in SetUp makes gtest skip the test body, so the tests can dereference s_otro
    // without checking it.
    void SetUp() override { ASSERT_NE(s_otro, nullptr) << "openssl could not make the test certificate"; }

    static PrivateKey llaveEku()
    {
        // The check is an EXPECT because ASSERT cannot be used in a function that returns a value.
        // After a failure the caller goes on with an empty key, and its own checks fail too.
        auto key = PrivateKey::fromEncryptedPkcs8File(keyEku(), kPasswordEku);
        EXPECT_TRUE(key.ok()) << key.error().text().toStdString();
        return key ? *key : PrivateKey();
    }
    static Certificate certEku()
    {
        auto cert = Certificate::fromFile(cerEku());
        EXPECT_TRUE(cert.ok()) << cert.error().text().toStdString();
        return cert ? *cert : Certificate();
    }
    // The directory is shared by the whole suite, so a file name used by one test must not be
    // reused by another with different content.
    QString ruta(const char *nombre) const { return s_dir->filePath(QString::fromUtf8(nombre)); }

    static inline QTemporaryDir *s_dir = nullptr;
    static inline pruebapki::Csd *s_otro = nullptr;
};

} // namespace

TEST_F(PkiTest, readsTheTaxAuthorityTestCertificate)
{
    const Certificate cert = certEku();
    // The number is compared as text: its 20 digits exceed what a 64-bit integer can hold.
    EXPECT_EQ(cert.number(), QStringLiteral("30001000000500003416"));
    EXPECT_EQ(cert.notBefore(), QDateTime(QDate(2023, 5, 18), QTime(11, 43, 51), Qt::UTC));
    EXPECT_EQ(cert.notAfter(), QDateTime(QDate(2027, 5, 18), QTime(11, 43, 51), Qt::UTC));
    EXPECT_EQ(cert.keyUsage(), platform::pki::DigitalSignature | platform::pki::NonRepudiation);
    EXPECT_EQ(valor(cert.issuer(), QStringLiteral("O")),
              QStringLiteral("SERVICIO DE ADMINISTRACION TRIBUTARIA"));
    EXPECT_EQ(valor(cert.subject(), QStringLiteral("CN")), QStringLiteral("ESCUELA KEMPER URGATE SA DE CV"));
    EXPECT_EQ(valor(cert.subject(), QStringLiteral("x500UniqueIdentifier")),
              QStringLiteral("EKU9003173C9 / VADA800927DJ3"));
    // joinName needs no namespace here: the compiler finds it through the NameEntry type inside
    // its argument.
    EXPECT_TRUE(joinName(cert.subject(), QStringLiteral(";"))
                    .startsWith(QStringLiteral("CN=ESCUELA KEMPER URGATE SA DE CV;name=")));
    // The file is already DER, so loading must keep its bytes exactly as they were.
    EXPECT_EQ(cert.der(), leeArchivo(cerEku()));
    // The end of the validity period is inclusive: 11:43:51 on the last day is still valid and
    // 11:43:52 is not.
    EXPECT_TRUE(cert.validAt(cert.notAfter()));
    EXPECT_FALSE(cert.validAt(cert.notAfter().addSecs(1)));
    EXPECT_FALSE(cert.validAt(cert.notBefore().addSecs(-1)));
}

TEST_F(PkiTest, decodesAccentedNamesAndReadsPem)
{
    // Loading does not judge dates: a certificate that ended in 2021 is still read without error.
    auto vencido = Certificate::fromFile(pruebapki::cerVencido());
    ASSERT_TRUE(vencido.ok());
    EXPECT_EQ(valor(vencido->issuer(), QStringLiteral("O")),
              QStringLiteral("Servicio de Administración Tributaria"));
    EXPECT_EQ(vencido->notAfter(), QDateTime(QDate(2021, 5, 18), QTime(3, 54, 54), Qt::UTC));

    // The same certificate is converted to PEM, so fromData must tell the two encodings apart and
    // give the same number.
    const auto pem =
        openssl({QStringLiteral("x509"), QStringLiteral("-inform"), QStringLiteral("DER"),
                 QStringLiteral("-in"), cerEku(), QStringLiteral("-outform"), QStringLiteral("PEM")});
    ASSERT_EQ(pem.codigo, 0);
    auto cert = Certificate::fromData(pem.texto);
    ASSERT_TRUE(cert.ok()) << cert.error().text().toStdString();
    EXPECT_EQ(cert->number(), QStringLiteral("30001000000500003416"));
}

TEST_F(PkiTest, refusesWhatIsNotACertificate)
{
    QByteArray cortado = leeArchivo(cerEku());
    // Without its last 40 bytes the outer DER length promises more data than the file holds.
    cortado.chop(40);
    ASSERT_TRUE(escribeArchivo(ruta("cortado.cer"), cortado));
    ASSERT_TRUE(escribeArchivo(ruta("texto.cer"), "esto no es un certificado"));
    ASSERT_TRUE(escribeArchivo(ruta("vacio.cer"), {}));
    // Content that cannot be parsed, an empty file included, is a format error; a file that cannot
    // be read at all is pki.io. The key file is there because it is well formed, yet not a
    // certificate.
    const struct {
        QString path;
        const char *code;
    } kCases[] = {
        {keyEku(), "pki.cert.format"},          {ruta("cortado.cer"), "pki.cert.format"},
        {ruta("texto.cer"), "pki.cert.format"}, {ruta("vacio.cer"), "pki.cert.format"},
        {ruta("no-existe.cer"), "pki.io"},
    };
    for (const auto &c : kCases) {
        auto cert = Certificate::fromFile(c.path);
        ASSERT_FALSE(cert.ok()) << c.path.toStdString();
        EXPECT_EQ(cert.error().code, QString::fromLatin1(c.code)) << c.path.toStdString();
        EXPECT_FALSE(cert.error().message.isEmpty());
    }
}

TEST_F(PkiTest, readsEncryptedKeysAndTellsWhetherTheyBelongToACertificate)
{
    const PrivateKey key = llaveEku();
    // 256 bytes is a 2048-bit RSA modulus, and also the length of each signature made with this
    // key.
    EXPECT_EQ(key.sizeBytes(), 256);
    EXPECT_TRUE(key.belongsTo(certEku()));
    EXPECT_TRUE(key.publicKey().sameAs(*certEku().publicKey()));

    // The second key is loaded once from its key file and once from its PEM form, both through the
    // same function, so the loader has to recognise the encoding by itself.
    auto otra = PrivateKey::fromEncryptedPkcs8File(s_otro->key, s_otro->password);
    ASSERT_TRUE(otra.ok()) << otra.error().text().toStdString();
    EXPECT_FALSE(otra->belongsTo(certEku()));
    EXPECT_FALSE(otra->publicKey().sameAs(key.publicKey()));
    auto otraPem = PrivateKey::fromEncryptedPkcs8File(s_otro->keyPem, s_otro->password);
    ASSERT_TRUE(otraPem.ok()) << otraPem.error().text().toStdString();
    EXPECT_TRUE(otraPem->belongsTo(*Certificate::fromFile(s_otro->cer)));
}

TEST_F(PkiTest, refusesWrongPasswordAndDamagedKeys)
{
    QByteArray sal = leeArchivo(keyEku());
    // With another salt the right password derives another key, so decryption fails just as it
    // does with a wrong password and the code is the same.
    sal[40] = char(sal[40] ^ 0x5a); // the key-derivation salt
    ASSERT_TRUE(escribeArchivo(ruta("sal.key"), sal));
    QByteArray cola = leeArchivo(keyEku());
    cola[cola.size() - 1] = char(cola[cola.size() - 1] ^ 0x5a); // the last encrypted block
    ASSERT_TRUE(escribeArchivo(ruta("cola.key"), cola));
    ASSERT_TRUE(escribeArchivo(ruta("corta.key"), leeArchivo(keyEku()).left(100)));
    // Damage inside the encrypted part cannot be told from a wrong password, hence
    // pki.key.password. A cut file or a certificate breaks the expected structure, hence
    // pki.key.format.
    const struct {
        QString path;
        QByteArray password;
        const char *code;
    } kCases[] = {
        {keyEku(), "12345678b", "pki.key.password"},
        {keyEku(), "", "pki.key.password"},
        {ruta("sal.key"), kPasswordEku, "pki.key.password"},
        {ruta("cola.key"), kPasswordEku, "pki.key.password"},
        {ruta("corta.key"), kPasswordEku, "pki.key.format"},
        {cerEku(), kPasswordEku, "pki.key.format"},
        {ruta("no-existe.key"), kPasswordEku, "pki.io"},
    };
    for (const auto &c : kCases) {
        auto key = PrivateKey::fromEncryptedPkcs8File(c.path, c.password);
        ASSERT_FALSE(key.ok()) << c.path.toStdString();
        EXPECT_EQ(key.error().code, QString::fromLatin1(c.code)) << c.path.toStdString();
        // The error text must not reveal the password. The isEmpty term is needed because
        // contains() is true for an empty string, which would fail the case with no password.
        EXPECT_FALSE(key.error().text().contains(QString::fromLatin1(c.password)) && !c.password.isEmpty());
    }
}

TEST_F(PkiTest, sealAcceptedByOpensslAndCarriesTheDigest)
{
    const PrivateKey key = llaveEku();
    const QByteArray message =
        platform::pki::messageBytes(QStringLiteral("||4.0|A|1|Señor Pérez|1500.00|MXN||"));
    // The message is UTF-8, with two bytes for each accented letter. The hex escapes end where
    // they should because the next letters, o and r, are not hex digits.
    EXPECT_TRUE(message.contains("Se\xc3\xb1or P\xc3\xa9rez"));
    auto signature = key.sign(message);
    ASSERT_TRUE(signature.ok());
    EXPECT_EQ(signature->size(), 256);
    EXPECT_EQ(*key.sign(message), *signature) << "PKCS#1 v1.5 signatures are deterministic";

    const PublicKey pub = *certEku().publicKey();
    EXPECT_TRUE(pub.verify(message, *signature).ok());
    // The digest recovered from the signature is the bare SHA-256 of the message, without the
    // padding around it.
    EXPECT_EQ(*pub.recoverDigest(*signature), QCryptographicHash::hash(message, QCryptographicHash::Sha256));

    // The file holds the message bytes alone; a line end added here would change the digest that
    // openssl computes.
    ASSERT_TRUE(escribeArchivo(ruta("mensaje.txt"), message));
    ASSERT_TRUE(escribeArchivo(ruta("firma.bin"), *signature));
    // The public key comes from the certificate rather than from the private key, so the check
    // also proves that the two match.
    const auto pubPem =
        openssl({QStringLiteral("x509"), QStringLiteral("-inform"), QStringLiteral("DER"),
                 QStringLiteral("-in"), cerEku(), QStringLiteral("-pubkey"), QStringLiteral("-noout")});
    ASSERT_EQ(pubPem.codigo, 0);
    ASSERT_TRUE(escribeArchivo(ruta("pub.pem"), pubPem.texto));
    const auto check =
        openssl({QStringLiteral("dgst"), QStringLiteral("-sha256"), QStringLiteral("-verify"),
                 ruta("pub.pem"), QStringLiteral("-signature"), ruta("firma.bin"), ruta("mensaje.txt")});
    EXPECT_EQ(check.codigo, 0) << check.texto.toStdString();
    EXPECT_TRUE(check.texto.contains("Verified OK"));
}

TEST_F(PkiTest, verificationFailsForAnotherTextKeyOrDamagedSeal)
{
    const QByteArray message = "||4.0|A|1||";
    const QByteArray signature = *llaveEku().sign(message);
    const PublicKey pub = *certEku().publicKey();
    const PublicKey otra = *Certificate::fromFile(s_otro->cer)->publicKey();
    QByteArray danada = signature;
    // Flipping a single bit is enough: the RSA result changes as a whole and its padding no longer
    // fits.
    danada[10] = char(danada[10] ^ 1);

    EXPECT_FALSE(pub.verify("||4.0|A|2||", signature).ok()) << "another text";
    EXPECT_FALSE(otra.verify(message, signature).ok()) << "another certificate";
    EXPECT_FALSE(otra.recoverDigest(signature).ok()) << "another certificate opens no block";
    EXPECT_FALSE(pub.verify(message, danada).ok()) << "damaged seal";
    EXPECT_FALSE(pub.recoverDigest(danada).ok());
    EXPECT_FALSE(pub.verify(message, signature.left(128)).ok()) << "short seal";
    EXPECT_FALSE(pub.verify(message, {}).ok()) << "empty seal";
    // A default-made PublicKey answers with an error instead of failing in some harder way.
    EXPECT_FALSE(PublicKey().verify(message, signature).ok()) << "no key";
}

TEST_F(PkiTest, pfxRoundTripInMemoryAndOwnerOnlyFile)
{
    const PrivateKey key = llaveEku();
    const Certificate cert = certEku();
    auto pfx = makePfx(key, cert, "secreto", QStringLiteral("EKU9003173C9"));
    ASSERT_TRUE(pfx.ok()) << pfx.error().text().toStdString();
    EXPECT_TRUE(platform::pki::verifyPfx(*pfx, "secreto").ok());
    EXPECT_EQ(platform::pki::verifyPfx(*pfx, "otro").error().code, QStringLiteral("pki.pfx.password"));
    // Bytes that are not a PFX are a format error even when a password is given, so the user is
    // not told to retype it.
    EXPECT_EQ(platform::pki::verifyPfx("no es pfx", "secreto").error().code,
              QStringLiteral("pki.pfx.format"));
    EXPECT_EQ(platform::pki::readPfx(*pfx, "otro").error().code, QStringLiteral("pki.pfx.password"));

    auto contents = platform::pki::readPfx(*pfx, "secreto");
    ASSERT_TRUE(contents.ok());
    EXPECT_EQ(contents->certificate.der(), cert.der());
    EXPECT_TRUE(contents->key.belongsTo(cert));

    const QString path = ruta("eku.pfx");
    ASSERT_TRUE(writePfxFile(path, key, cert, "secreto").ok());
    const auto perms = QFileInfo(path).permissions();
    EXPECT_TRUE(perms.testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    // Group and others get no read or write access, since the file carries the private key.
    EXPECT_FALSE(perms & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther |
                          QFileDevice::WriteOther | QFileDevice::ExeOwner));
    // Opening the container with openssl shows that another implementation accepts it with the
    // same password.
    const auto info =
        openssl({QStringLiteral("pkcs12"), QStringLiteral("-in"), path, QStringLiteral("-passin"),
                 QStringLiteral("pass:secreto"), QStringLiteral("-nokeys"), QStringLiteral("-noout")});
    EXPECT_EQ(info.codigo, 0) << info.texto.toStdString();
    EXPECT_TRUE(platform::pki::readPfxFile(path, "secreto").ok());

    auto otra = PrivateKey::fromEncryptedPkcs8File(s_otro->key, s_otro->password);
    ASSERT_TRUE(otra.ok());
    // A key that does not belong to the certificate is refused when the PFX is made, before there
    // is anything to write.
    EXPECT_EQ(makePfx(*otra, cert, "secreto").error().code, QStringLiteral("pki.pfx.mismatch"));
}

TEST(PkiSecret, wipeEmptiesTheSecretWithoutTouchingSharedCopies)
{
    QByteArray password = "12345678a";
    // Qt strings share their buffer until one of them changes, so this copy would lose its content
    // if the wipe overwrote the shared bytes.
    const QByteArray copia = password;
    QString texto = QStringLiteral("12345678a");
    {
        // The inner block matters: both secrets are wiped when it closes, before the checks below.
        platform::pki::WipeOnExit a(password);
        platform::pki::WipeOnExit b(texto);
    }
    EXPECT_TRUE(password.isEmpty());
    EXPECT_TRUE(texto.isEmpty());
    EXPECT_EQ(copia, QByteArray("12345678a"));
}

TEST(PkiText, utf8OfLatin1Bytes)
{
    // Byte F1 is ñ in Latin-1 and becomes C3 B1. The euro sign does not exist in Latin-1, so
    // messageBytes must encode from the QString directly.
    EXPECT_EQ(platform::pki::utf8FromLatin1("\xf1"), QByteArray("\xc3\xb1"));
    EXPECT_EQ(platform::pki::utf8FromLatin1("abc"), QByteArray("abc"));
    EXPECT_EQ(platform::pki::messageBytes(QStringLiteral("€")), QByteArray("\xe2\x82\xac"));
}
