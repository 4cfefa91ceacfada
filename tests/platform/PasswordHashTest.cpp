#include "platform/settings/PasswordHash.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using platform::settings::PasswordHash;
using platform::settings::ScryptParams;

namespace {

// Cheap costs keep the tables fast; one test uses the defaults.
const ScryptParams kCheap{10, 8, 1};

QString hashOf(const QString &password, const ScryptParams &params = kCheap)
{
    auto h = PasswordHash::hash(password, params);
    EXPECT_TRUE(h.ok());
    return h.valueOr(QString());
}

TEST(PasswordHash, acceptsOnlyTheSamePassword)
{
    const struct {
        QString stored, typed;
        bool accepted;
    } cases[] = {
        {u"ADMIN1"_s, u"ADMIN1"_s, true},
        {u"ADMIN1"_s, u"admin1"_s, false}, // letter case is the caller's business
        {u"ADMIN1"_s, u"ADMIN1 "_s, false},
        {u"ADMIN1"_s, u"ADMIN"_s, false},
        {u"ADMIN1"_s, u""_s, false},
        {u""_s, u""_s, true},
        {u"PEÑA"_s, u"PEÑA"_s, true},
        {u"PEÑA"_s, u"PENA"_s, false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(PasswordHash::verify(c.typed, hashOf(c.stored)), c.accepted)
            << c.stored.toStdString() << " / " << c.typed.toStdString();
    }
}

TEST(PasswordHash, everyHashHasItsOwnSaltAndDescribesItself)
{
    const QString a = hashOf(u"SECRETO"_s);
    const QString b = hashOf(u"SECRETO"_s);
    EXPECT_NE(a, b);
    EXPECT_TRUE(PasswordHash::verify(u"SECRETO"_s, a));
    EXPECT_TRUE(PasswordHash::verify(u"SECRETO"_s, b));
    EXPECT_TRUE(a.startsWith(u"$scrypt$ln=10,r=8,p=1$"_s)) << a.toStdString();
    EXPECT_FALSE(a.contains(u"SECRETO"_s));
    EXPECT_EQ(a.split(u'$').size(), 5);
}

TEST(PasswordHash, defaultCostsVerifyAndAskForRehashWhenCostsChange)
{
    const QString h = hashOf(u"CLAVE"_s, PasswordHash::defaultParams());
    EXPECT_TRUE(PasswordHash::verify(u"CLAVE"_s, h));
    EXPECT_FALSE(PasswordHash::needsRehash(h));
    EXPECT_TRUE(PasswordHash::needsRehash(h, ScryptParams{15, 8, 1}));
    EXPECT_TRUE(PasswordHash::needsRehash(hashOf(u"CLAVE"_s)));
    EXPECT_TRUE(PasswordHash::needsRehash(u"CLAVE"_s)); // a clear password left in the table
    EXPECT_TRUE(PasswordHash::needsRehash(QString()));
}

TEST(PasswordHash, refusesMalformedAndTamperedHashes)
{
    const QString good = hashOf(u"CLAVE"_s);
    const QStringList parts = good.split(u'$'); // "", "scrypt", params, salt, hash
    QString flipped = good;
    flipped[flipped.size() - 2] = flipped[flipped.size() - 2] == u'A' ? u'B' : u'A';
    const auto with = [&](int index, const QString &part) {
        QStringList p = parts;
        p[index] = part;
        return p.join(u'$');
    };
    const struct {
        QString encoded;
        const char *why;
    } cases[] = {
        {flipped, "hash altered"},
        {with(3, u"AAAAAAAAAAAAAAAAAAAAAA"_s), "salt replaced"},
        {with(2, u"ln=11,r=8,p=1"_s), "costs altered"},
        {with(2, u"ln=30,r=8,p=1"_s), "costs beyond reason"},
        {with(2, u"ln=14,r=8"_s), "a cost missing"},
        {with(2, u"n=14,r=8,p=1"_s), "unknown cost name"},
        {with(4, u"@@@@"_s), "hash not Base64"},
        {with(4, parts[4].left(20)), "hash too short"},
        {with(1, u"pbkdf2"_s), "unknown algorithm"},
        {good + u"$extra"_s, "extra part"},
        {u"CLAVE"_s, "clear password"},
        {QString(), "empty"},
    };
    for (const auto &c : cases)
        EXPECT_FALSE(PasswordHash::verify(u"CLAVE"_s, c.encoded)) << c.why;
    EXPECT_TRUE(PasswordHash::verify(u"CLAVE"_s, good));
    EXPECT_FALSE(PasswordHash::hash(u"x"_s, ScryptParams{40, 8, 1}).ok());
}

// Hashes and a key written by earlier versions of the program, kept as they were stored: every
// one must still open, whatever computes scrypt now. They were checked against Python's
// hashlib.scrypt when they were taken.
TEST(PasswordHash, hashesStoredByEarlierVersionsStillVerify)
{
    const struct {
        QString password, stored;
    } stored[] = {
        {u"ADMIN"_s,
         u"$scrypt$ln=14,r=8,p=1$/T2TknMdKRhdq70Tjswq2Q$YyhS7PxYhntT+XVxsgS2dw+aGeL7lnZmHZqtVZzac5E"_s},
        {u"PEÑA"_s,
         u"$scrypt$ln=14,r=8,p=1$2tisFtMlyCvjIzTGbZp1WA$FGEzTifcWWLUbOLKkJpxfVXwVaB8C2lao9tffl2clEI"_s},
        {QString(),
         u"$scrypt$ln=14,r=8,p=1$DZOubvdPwB6GM3TqnwboCQ$TFmht7Guf/WxfVbkWlInPm+avIgrI1AFV6L/5zd9U2o"_s},
        {u"CAJA"_s,
         u"$scrypt$ln=10,r=3,p=2$7vBWoIVyhqwVvqthPo/ihg$ZMxxxmE9HXt2F5nrobjlnFx3bDl5fQllbT2zJOCUY2o"_s},
    };
    for (const auto &h : stored) {
        EXPECT_TRUE(PasswordHash::verify(h.password, h.stored)) << h.stored.toStdString();
        EXPECT_FALSE(PasswordHash::verify(h.password + u'X', h.stored)) << h.stored.toStdString();
    }
    const auto clave =
        PasswordHash::deriveKey(u"SECRETA1"_s, u"$scrypt$ln=14,r=8,p=1$CwZ0p5AX/B2pEYDcHbuoGg"_s);
    ASSERT_TRUE(clave.ok());
    EXPECT_EQ(clave->toHex(), QByteArray("ce0dbea18a700e2ae5b706359cb397c23cf20444c217f308856691f48a5ba090"));
}

// The published test vector (RFC 7914, section 12) at the default costs, with a salt long enough
// for a stored text: a key is the first 32 bytes of the published 64.
TEST(PasswordHash, derivesThePublishedScryptVector)
{
    const QString settings =
        u"$scrypt$ln=14,r=8,p=1$"_s +
        QString::fromLatin1(QByteArray("SodiumChloride").toBase64(QByteArray::OmitTrailingEquals));
    const auto clave = PasswordHash::deriveKey(u"pleaseletmein"_s, settings);
    ASSERT_TRUE(clave.ok());
    EXPECT_EQ(clave->toHex(), QByteArray("7023bdcb3afd7348461c06cd81fd38ebfda8fbba904f8e3ea9b543f6545da1f2"));
}

} // namespace
