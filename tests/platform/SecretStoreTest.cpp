/*
 * Checks how a secret store seals texts and guards its keys. A store has its own 32-byte key in a
 * file in its folder, which seals "v1:" texts, and may also hold a company key, which seals "c2:"
 * texts bound to a table, column and row. Opening stores under different folder names gives them
 * different own keys, so one test can play several workstations. The company key has to be
 * created, unwrapped with a password or opened from a sealed copy before shared texts can be used.
 * The remaining tests tamper with the texts, the places and the key file, and expect a specific
 * error code in most cases.
 */
#include "platform/settings/SecretStore.h"
#include "companykey/PaseLlave.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <type_traits>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;
using platform::settings::SecretStore;

namespace {

class SecretStoreTest : public ::testing::Test {
protected:
    // The same name leads back to the same key file, while another name gives a store with an
    // unrelated key. Tests rely on both to reopen a store or to act as a different workstation.
    QString folder(const QString &name = u"datos"_s) const { return m_dir.filePath(name); }
    QString keyPath(const QString &name = u"datos"_s) const
    {
        return folder(name) + u"/"_s + QString::fromLatin1(SecretStore::kKeyFileName);
    }
    // Creates the folder and key on first use and reads the existing key afterwards. The store is
    // moved out of the result.
    SecretStore openStore(const QString &name = u"datos"_s)
    {
        auto s = SecretStore::open(folder(name));
        EXPECT_TRUE(s.ok()) << s.error().text().toStdString();
        return std::move(s).value();
    }

    QTemporaryDir m_dir;
};

// Flips bits in one byte of a sealed text: it drops the three-character mark, decodes the Base64,
// applies the XOR and encodes again. The result is still well formed, so a refusal must come from
// authentication and not from the format check. The index must lie within the decoded bytes, and
// flip must not be zero or nothing changes.
QString sealedText(const QString &sealed, int byte, char flip)
{
    QByteArray raw = QByteArray::fromBase64(sealed.mid(3).toLatin1());
    raw[byte] = char(raw[byte] ^ flip);
    return u"v1:"_s + QString::fromLatin1(raw.toBase64());
}

TEST_F(SecretStoreTest, sealsAndOpensEveryText)
{
    SecretStore store = openStore();
    QString controls;
    // Codes 0 to 31, including NUL, so a store that stopped at a terminator would return a shorter
    // text.
    for (char16_t c = 0; c < 32; ++c)
        controls += QChar(c);
    const QString texts[] = {u""_s, u"a"_s, u"contraseña Ñandú"_s, QString(1000, u'x'), controls};
    for (const QString &text : texts) {
        const auto sealed = store.encrypt(text);
        ASSERT_TRUE(sealed.ok());
        EXPECT_TRUE(SecretStore::isSealed(*sealed));
        // Long enough that random bytes cannot hold it by chance.
        if (text.size() >= 8) {
            // Looks at the decoded bytes, since clear text inside Base64 would not show in the
            // string itself.
            EXPECT_FALSE(QByteArray::fromBase64(sealed->mid(3).toLatin1()).contains(text.toUtf8()));
        }
        const auto opened = store.decrypt(*sealed);
        ASSERT_TRUE(opened.ok()) << opened.error().text().toStdString();
        EXPECT_EQ(*opened, text);
    }
    // A fresh nonce each time: one text never seals to the same string twice.
    EXPECT_NE(*store.encrypt(u"misma"_s), *store.encrypt(u"misma"_s));
}

TEST_F(SecretStoreTest, theKeyIsCreatedOnceOwnerOnlyAndReused)
{
    // The store is a temporary and is gone after this statement, so the one opened below has to
    // find the key in the file.
    const QString sealed = *openStore().encrypt(u"PAC-pass"_s);
    const QFileInfo info(keyPath());
    ASSERT_TRUE(info.exists());
    EXPECT_EQ(info.size(), 32);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(keyPath()).constData(), &st), 0);
    // The mask drops the file type bits and leaves the permissions: read and write for the owner,
    // nothing for group or others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    SecretStore again = openStore();
    // A failed decrypt becomes an empty string here, which differs from the expected text and
    // fails the check.
    EXPECT_EQ(again.decrypt(sealed).valueOr(QString()), u"PAC-pass"_s);
}

// Two codes are told apart: secret.format for text that does not have the shape of a sealed one,
// and secret.auth for text that has it but does not verify under this key.
TEST_F(SecretStoreTest, alteredOrForeignTextIsAnErrorNeverGarbage)
{
    SecretStore store = openStore();
    SecretStore other = openStore(u"otra"_s);
    const QString sealed = *store.encrypt(u"clave del certificado"_s);
    // Length of the decoded payload, nonce and tag included, so size - 1 is the last byte of the
    // tag.
    const int size = int(QByteArray::fromBase64(sealed.mid(3).toLatin1()).size());

    const struct {
        QString text;
        const char *code;
        const char *why;
    } cases[] = {
        {sealedText(sealed, 0, 0x01), "secret.auth", "nonce altered"},
        {sealedText(sealed, 14, 0x40), "secret.auth", "ciphertext altered"},
        {sealedText(sealed, size - 1, char(0x80)), "secret.auth", "tag altered"},
        {sealed.left(sealed.size() - 8) + u"AAAAAAA="_s, "secret.auth", "tail replaced"},
        {u"v1:"_s + QString::fromLatin1(QByteArray(40, 'A').toBase64()), "secret.auth", "made-up bytes"},
        {u"clave del certificado"_s, "secret.format", "clear text"},
        {u""_s, "secret.format", "empty"},
        {u"v1:"_s, "secret.format", "no payload"},
        {u"v1:@@@@"_s, "secret.format", "not Base64"},
        {u"v1:QUJD"_s, "secret.format", "shorter than nonce and tag"},
        {u"v2:"_s + sealed.mid(3), "secret.format", "unknown version"},
    };
    // The same store that sealed the text opens it, so a secret.auth here comes from the
    // alteration and not from a different key.
    for (const auto &c : cases) {
        const auto opened = store.decrypt(c.text);
        ASSERT_FALSE(opened.ok()) << c.why;
        EXPECT_EQ(opened.error().code.toStdString(), c.code) << c.why;
        EXPECT_EQ(opened.error().kind, platform::ErrorKind::Crypto) << c.why;
    }
    // An intact text under another store's key gives the same code as an altered one; the caller
    // cannot tell the two apart.
    const auto foreign = other.decrypt(sealed);
    ASSERT_FALSE(foreign.ok());
    EXPECT_EQ(foreign.error().code, u"secret.auth"_s);
}

// Nothing but the pass's maker makes a pass: a room cannot call the company-key seals by
// writing one itself.
static_assert(!std::is_default_constructible_v<platform::settings::SharedKeyPass>);

// Follows the company key from its creation on one workstation to a second one, by way of a
// password-wrapped copy, and then through closing and reopening the second. The steps build on
// each other, so their order matters.
TEST_F(SecretStoreTest, companyKeyTravelsWrappedAndSealsItsOwnTexts)
{
    using platform::settings::SecretPlace;
    SecretStore primera = openStore();
    SecretStore segunda = openStore(u"segunda"_s);
    const QString propio = *primera.encrypt(u"clave de la base"_s);
    const SecretPlace clave{u"CLAFIEL"_s, u"CLAVE"_s, u"A"_s};

    // Without a company key, sealing is an error; the store neither makes one up nor falls back to
    // its own key.
    const auto sinLlave = primera.encryptShared(companykey::PaseLlave(), u"x"_s, clave);
    ASSERT_FALSE(sinLlave.ok());
    EXPECT_EQ(sinLlave.error().code, u"secret.nocompanykey"_s);

    ASSERT_TRUE(primera.newCompanyKey(companykey::PaseLlave()).ok());
    const QString compartido =
        *primera.encryptShared(companykey::PaseLlave(), u"contraseña del CSD"_s, clave);
    EXPECT_TRUE(compartido.startsWith(u"c2:"_s));
    EXPECT_TRUE(SecretStore::isSealed(compartido));
    EXPECT_TRUE(SecretStore::isShared(compartido));
    EXPECT_TRUE(SecretStore::isBound(compartido));
    // The workstation's own text is sealed but not shared, so isSealed alone does not tell which
    // key opens it.
    EXPECT_FALSE(SecretStore::isShared(propio));
    EXPECT_EQ(primera.decryptShared(companykey::PaseLlave(), compartido, clave).valueOr(QString()),
              u"contraseña del CSD"_s);
    EXPECT_EQ(primera.decrypt(propio).valueOr(QString()), u"clave de la base"_s) << "own texts still open";
    EXPECT_FALSE(primera.decrypt(compartido).ok()) << "a company text is no workstation's own";

    // The second workstation: nothing before the key, then the key from the wrapped copy.
    const auto antes = segunda.decryptShared(companykey::PaseLlave(), compartido, clave);
    ASSERT_FALSE(antes.ok());
    EXPECT_EQ(antes.error().code, u"secret.nocompanykey"_s);
    const QString envuelta = *primera.wrapCompanyKey(companykey::PaseLlave(), u"ADMIN1"_s);
    EXPECT_TRUE(envuelta.startsWith(u"$scrypt$"_s));
    // Tried before the right password, while the second store still has no company key, so the
    // check on hasCompanyKey shows that the failure left nothing behind.
    const auto errada = segunda.unwrapCompanyKey(companykey::PaseLlave(), envuelta, u"ADMIN2"_s);
    ASSERT_FALSE(errada.ok());
    EXPECT_EQ(errada.error().code, u"secret.auth"_s);
    EXPECT_FALSE(segunda.hasCompanyKey()) << "a wrong password leaves the store as it was";
    ASSERT_TRUE(segunda.unwrapCompanyKey(companykey::PaseLlave(), envuelta, u"ADMIN1"_s).ok());
    EXPECT_EQ(segunda.decryptShared(companykey::PaseLlave(), compartido, clave).valueOr(QString()),
              u"contraseña del CSD"_s);
    EXPECT_FALSE(segunda.decrypt(propio).ok()) << "the first workstation's own key stays its own";

    // The workstation's copy opens with that workstation's key only.
    const QString copia = *segunda.sealedCompanyKey(companykey::PaseLlave());
    // Same folder, so the same own key as segunda, which is what sealed the copy. The third store
    // below has another key and must fail with the same copy.
    SecretStore reabierta = openStore(u"segunda"_s);
    ASSERT_TRUE(reabierta.openCompanyKey(companykey::PaseLlave(), copia).ok());
    EXPECT_EQ(reabierta.decryptShared(companykey::PaseLlave(), compartido, clave).valueOr(QString()),
              u"contraseña del CSD"_s);
    SecretStore tercera = openStore(u"tercera"_s);
    EXPECT_FALSE(tercera.openCompanyKey(companykey::PaseLlave(), copia).ok());
    EXPECT_FALSE(tercera.hasCompanyKey());

    // The mark decides the key: a text relabelled opens under neither.
    EXPECT_FALSE(primera.decrypt(u"v1:"_s + compartido.mid(3)).ok());
    // The reverse of the line above: a workstation text given the company mark. Each is tried on
    // the store that holds both keys, so a missing key cannot be the reason for the refusal.
    EXPECT_FALSE(primera.decryptShared(companykey::PaseLlave(), u"c2:"_s + propio.mid(3), clave).ok());
}

// A company text opens only where it was sealed for: the same table, column and row.
TEST_F(SecretStoreTest, aCompanyTextOpensOnlyInItsPlace)
{
    using platform::settings::SecretPlace;
    SecretStore store = openStore();
    ASSERT_TRUE(store.newCompanyKey(companykey::PaseLlave()).ok());
    const SecretPlace csd{u"CLAFIEL"_s, u"CLAVE"_s, u"A"_s};
    const QString sellado = *store.encryptShared(companykey::PaseLlave(), u"12345678a"_s, csd);
    // The fifth row moves the row key into the column name. Simply joined, CLAVE with row A and
    // CLAVEA with no row both read CLAVEA, so the place has to keep its parts separate to refuse
    // it.
    const struct {
        SecretPlace place;
        bool opens;
        const char *why;
    } cases[] = {
        {csd, true, "its own place"},
        {{u"clafiel"_s, u"clave"_s, u"a"_s}, true, "names compare without letter case, as the database does"},
        {{u"VARSIS"_s, u"PASSWORDCORREO"_s, {}}, false, "moved to the mail password"},
        {{u"CLAFIEL"_s, u"CLAVE"_s, u"B"_s}, false, "moved to another series"},
        {{u"CLAFIEL"_s, u"CLAVEA"_s, {}}, false, "the parts may not run into each other"},
        {{u"CLAFIEL"_s, u"CLAVE"_s, {}}, false, "a row key left out"},
    };
    for (const auto &c : cases) {
        const auto abierto = store.decryptShared(companykey::PaseLlave(), sellado, c.place);
        // The row's reason is printed on failure, since a bare true or false would not say which
        // place went wrong.
        EXPECT_EQ(abierto.ok(), c.opens) << c.why;
        if (!c.opens) {
            EXPECT_EQ(abierto.error().code, u"secret.auth"_s) << c.why;
        }
    }
    // Earlier editions' unbound texts and the workstation's own never pass for a bound one.
    const QString propio = *store.encrypt(u"12345678a"_s);
    // Three texts decryptShared must refuse even in the right place: one sealed with the
    // workstation's key, one in clear, and the bound text relabelled with the older c1: mark.
    for (const QString &otro : QStringList{propio, u"12345678a"_s, u"c1:"_s + sellado.mid(3)})
        EXPECT_FALSE(store.decryptShared(companykey::PaseLlave(), otro, csd).ok())
            << otro.left(3).toStdString();
}

TEST_F(SecretStoreTest, theDataFolderIsMadePrivateWhateverTheUmask)
{
    // With a umask of 0 the system removes no permission bits, so the 0700 checked below can come
    // only from the store. The umask belongs to the whole process, so it is put back before the
    // ASSERT, which could otherwise return with it still at 0.
    const mode_t antes = ::umask(0);
    const auto store = SecretStore::open(folder(u"nueva/datos"_s));
    ::umask(antes);
    ASSERT_TRUE(store.ok()) << store.error().text().toStdString();
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(folder(u"nueva/datos"_s)).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// A company key wrapped by an earlier version of the program, as a database keeps it, with an
// earlier edition's text sealed under it: the administrator's password still opens the key.
TEST_F(SecretStoreTest, aCompanyKeyWrappedByAnEarlierVersionStillOpens)
{
    const QString envuelta =
        u"$scrypt$ln=14,r=8,p=1$+5/4McDW7htvG1+VWvs9Iw$G1hkcDLMd3KiHc1Oqjh9vhuzuA1YgIL5NpuLuP/"
        u"zwTXJ7lM0HTs6uqs327RBJLsT3iQRDJm1uP/nUJ78"_s;
    const QString compartido =
        u"c1:5mAAVMmgD0Y6B6aZCrkjLRImp35nKx6Q22+c6+XOkK0sN7lQsadTrcPDxC6RsU0fm/Z35ljE3Q=="_s;
    SecretStore estacion = openStore();
    // A wrong password first, on the same store: the failed attempt must not prevent the right one
    // from working next.
    EXPECT_FALSE(estacion.unwrapCompanyKey(companykey::PaseLlave(), envuelta, u"SECRETA2"_s).ok());
    ASSERT_TRUE(estacion.unwrapCompanyKey(companykey::PaseLlave(), envuelta, u"SECRETA1"_s).ok());
    // This call takes no place, unlike decryptShared, because c1: texts were not bound to one.
    EXPECT_EQ(estacion.openEarlierShared(companykey::PaseLlave(), compartido).valueOr(QString()),
              u"Contraseña del certificado"_s);
}

// Read or write permission for group or others is enough to refuse the key. The owner's own bits
// may be 0600 or just 0400.
TEST_F(SecretStoreTest, refusesAKeyFileOthersCanReach)
{
    // Called for its effect: it creates the key file that the loop then changes.
    openStore();
    // A null code means the store must open with that mode.
    const struct {
        mode_t mode;
        const char *code;
    } cases[] = {
        {0644, "secret.keyperm"}, {0640, "secret.keyperm"}, {0604, "secret.keyperm"},
        {0620, "secret.keyperm"}, {0602, "secret.keyperm"}, {0600, nullptr},
        {0400, nullptr},
    };
    const QByteArray path = QFile::encodeName(keyPath());
    for (const auto &c : cases) {
        // The mode is set anew on the same file in each round, so the rows do not depend on one
        // another.
        ASSERT_EQ(::chmod(path.constData(), c.mode), 0);
        const auto store = SecretStore::open(folder());
        if (c.code) {
            ASSERT_FALSE(store.ok()) << std::oct << c.mode;
            EXPECT_EQ(store.error().code.toStdString(), c.code);
            // The detail must name the file, so whoever reads the error knows which permissions to
            // change.
            EXPECT_TRUE(store.error().detail.contains(keyPath()));
        } else {
            EXPECT_TRUE(store.ok()) << std::oct << c.mode;
        }
    }
}

TEST_F(SecretStoreTest, refusesAKeyFileOfTheWrongSize)
{
    openStore();
    // Empty, one byte short and one byte over the 32 the key takes.
    for (const int size : {0, 31, 33}) {
        QFile f(keyPath());
        // Rewriting the existing file keeps its owner and its 0600 mode, so the size is the one
        // thing wrong with it.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray(size, 'k'));
        // Closing flushes the bytes; the store opened next would otherwise find a file of another
        // size.
        f.close();
        const auto store = SecretStore::open(folder());
        ASSERT_FALSE(store.ok()) << size;
        EXPECT_EQ(store.error().code, u"secret.keysize"_s);
    }
}

TEST_F(SecretStoreTest, refusesAKeyFileOwnedBySomeoneElse)
{
    // Changing a file's owner takes privileges, so an ordinary run skips this test and does not
    // report a failure.
    if (::geteuid() != 0)
        GTEST_SKIP() << "handing the key file to another user needs root";
    openStore();
    // The mode remains 0600, so the permission check has nothing to object to and the owner
    // decides.
    ASSERT_EQ(::chown(QFile::encodeName(keyPath()).constData(), 65534, 65534), 0);
    const auto store = SecretStore::open(folder());
    ASSERT_FALSE(store.ok());
    EXPECT_EQ(store.error().code, u"secret.keyowner"_s);
}

} // namespace
