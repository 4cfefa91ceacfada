/*
 * Checks a settings store kept in an INI file, mostly by writing through one object and reading
 * through another. Tests also look at the file from outside, as raw bytes or through a plain
 * QSettings, to see what was stored and under which group. Secrets pass through a SecretStore
 * whose key lives in the same temporary folder. Changes are set first and sync() then reports
 * whether they could be written.
 */
#include "platform/settings/Settings.h"

#include "platform/settings/SecretStore.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using platform::settings::SecretStore;
using platform::settings::Settings;

namespace {

class SettingsTest : public ::testing::Test {
protected:
    QString iniPath() const { return m_dir.filePath(u"zev.ini"_s); }
    // The file as it is on disk, with no INI decoding. An unreadable file gives empty bytes, which
    // would pass a check that something is absent.
    QByteArray fileBytes() const
    {
        QFile f(iniPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir m_dir;
};

// Both ends are included: allCodes(1, 31) gives 31 characters. The upper end must stay below
// 0xFFFF, since the 16-bit counter would wrap to 0 and the loop would not end.
QString allCodes(char16_t from, char16_t to)
{
    QString s;
    for (char16_t c = from; c <= to; ++c)
        s += QChar(c);
    return s;
}

// The values are ones an INI file could change: outer blanks, commas, semicolons, quotes, text
// that looks like Qt's own @ByteArray notation, and control characters. "hex:41" is plain text
// that must come back as typed and not be taken for an encoded value.
TEST_F(SettingsTest, everyTextReadsBackAsWritten)
{
    const struct {
        const char *key;
        QString value;
    } cases[] = {
        {"Server", u"localhost"_s},      {"Empty", u""_s},
        {"Blanks", u"  around  "_s},     {"Comma", u"a,b"_s},
        {"Semicolon", u"a;b=c"_s},       {"Quote", u"say \"hi\" \\ back"_s},
        {"Accents", u"Ñandú Peña"_s},    {"At", u"@ByteArray(x)"_s},
        {"Marker", u"hex:41"_s},         {"Controls", allCodes(1, 31) + QChar(0x7F)},
        {"C1", allCodes(0x80, 0x9F)},    {"Nul", u"a"_s + QChar(0) + u"b"_s},
        {"Scrambled", allCodes(0, 255)},
    };
    {
        Settings s(iniPath());
        for (const auto &c : cases)
            s.setValue(QString::fromLatin1(c.key), c.value);
        ASSERT_TRUE(s.sync().ok());
    }
    Settings again(iniPath());
    for (const auto &c : cases) {
        EXPECT_TRUE(again.contains(QString::fromLatin1(c.key))) << c.key;
        // The fallback differs from every value in the table, so the empty text is seen to be
        // stored and not merely missing.
        EXPECT_EQ(again.value(QString::fromLatin1(c.key), u"missing"_s), c.value) << c.key;
    }
    // Control characters never reach the file; clear values stay readable there.
    const QByteArray bytes = fileBytes();
    // The newline is let through because it ends the file's lines. The cast matters where char is
    // signed: a byte such as 0xC3 would be negative and fail the comparison.
    for (const char b : bytes)
        EXPECT_TRUE(b == '\n' || static_cast<unsigned char>(b) >= 0x20) << int(b);
    EXPECT_TRUE(bytes.contains("Server=localhost"));
}

TEST_F(SettingsTest, keysLiveInTheTelorinaGroupAndRemovingItKeepsTheRest)
{
    {
        // Plain QSettings puts in a group that Settings does not own; it must survive
        // removeGroup() below. The inner scopes close each object, and so write its changes,
        // before the next one opens the file.
        QSettings raw(iniPath(), QSettings::IniFormat);
        raw.setValue(u"OTRO/Clave"_s, u"queda"_s);
    }
    {
        Settings s(iniPath());
        s.setValue(u"Server"_s, u"db.local"_s);
        s.setValue(u"Database"_s, u"VEDUDADIR"_s);
        s.setValue(u"UserName"_s, u"sa"_s);
        EXPECT_EQ(s.keys().size(), 3);
        s.remove(u"UserName"_s);
        EXPECT_FALSE(s.contains(u"UserName"_s));
        ASSERT_TRUE(s.sync().ok());
    }
    {
        // Read without Settings, to show the group the keys are stored in, which its own interface
        // leaves out.
        QSettings raw(iniPath(), QSettings::IniFormat);
        EXPECT_EQ(raw.value(u"TELORINA/Server"_s).toString(), u"db.local"_s);
        EXPECT_FALSE(raw.contains(u"TELORINA/UserName"_s));
    }
    {
        Settings s(iniPath());
        s.removeGroup();
        ASSERT_TRUE(s.sync().ok());
        EXPECT_TRUE(s.keys().isEmpty());
        EXPECT_EQ(s.value(u"Server"_s, u"none"_s), u"none"_s);
    }
    QSettings raw(iniPath(), QSettings::IniFormat);
    EXPECT_EQ(raw.value(u"OTRO/Clave"_s).toString(), u"queda"_s);
    EXPECT_TRUE(raw.childGroups().contains(u"OTRO"_s));
    EXPECT_FALSE(raw.childGroups().contains(u"TELORINA"_s));
}

// A fallback is for a value that is missing or cannot be read as the type asked for; a valid
// stored value wins over it, as false does over true.
TEST_F(SettingsTest, typedValuesFallBackWhenMissingOrMalformed)
{
    Settings s(iniPath());
    s.setInteger(u"Puerto"_s, 5432);
    s.setInteger(u"Negativo"_s, -7);
    s.setValue(u"Basura"_s, u"12abc"_s);
    s.setBoolean(u"Si"_s, true);
    s.setBoolean(u"No"_s, false);
    s.setValue(u"Uno"_s, u"1"_s);

    EXPECT_EQ(s.integer(u"Puerto"_s), 5432);
    EXPECT_EQ(s.integer(u"Negativo"_s), -7);
    // "12abc" counts as malformed as a whole: the result is the fallback 99, not the leading 12.
    EXPECT_EQ(s.integer(u"Basura"_s, 99), 99);
    EXPECT_EQ(s.integer(u"Falta"_s, 42), 42);
    EXPECT_TRUE(s.boolean(u"Si"_s));
    EXPECT_FALSE(s.boolean(u"No"_s, true));
    EXPECT_TRUE(s.boolean(u"Uno"_s));
    EXPECT_TRUE(s.boolean(u"Basura"_s, true));
    EXPECT_FALSE(s.boolean(u"Falta"_s));
}

TEST_F(SettingsTest, secretsAreStoredSealedAndReadBackClear)
{
    auto store = SecretStore::open(m_dir.filePath(u"llave"_s));
    ASSERT_TRUE(store.ok()) << store.error().text().toStdString();
    {
        Settings s(iniPath());
        ASSERT_TRUE(s.setSecret(u"Password"_s, u"Secreto#2024"_s, *store).ok());
        // A null string can be stored as a secret and reads back as empty.
        ASSERT_TRUE(s.setSecret(u"Vacio"_s, QString(), *store).ok());
        ASSERT_TRUE(s.sync().ok());
        EXPECT_TRUE(SecretStore::isSealed(s.value(u"Password"_s)));
    }
    // Complements isSealed above: the clear text must not be anywhere else in the file either.
    EXPECT_FALSE(fileBytes().contains("Secreto"));

    Settings s(iniPath());
    auto clear = s.secret(u"Password"_s, *store);
    ASSERT_TRUE(clear.ok());
    EXPECT_EQ(*clear, u"Secreto#2024"_s);
    // The fallback "x" separates the two outcomes: an error would give "x", while success gives
    // the empty text.
    EXPECT_EQ(s.secret(u"Vacio"_s, *store).valueOr(u"x"_s), QString());
    // A key that was never stored is an empty secret and not an error, so callers cannot tell it
    // from one stored empty.
    EXPECT_EQ(s.secret(u"Falta"_s, *store).valueOr(u"x"_s), QString());

    // A value someone typed into the file in clear is refused, not handed out as the secret.
    s.setValue(u"Password"_s, u"Secreto#2024"_s);
    EXPECT_FALSE(s.secret(u"Password"_s, *store).ok());
}

TEST_F(SettingsTest, aFileThatCannotBeWrittenIsAnError)
{
    // A regular file stands where the settings file's folder would have to be. This stops the
    // write even for root, which a read-only folder would not.
    QFile blocker(m_dir.filePath(u"archivo"_s));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Settings s(m_dir.filePath(u"archivo/zev.ini"_s));
    s.setValue(u"Server"_s, u"x"_s);
    // setValue reports nothing, so the failure first becomes visible here.
    const auto status = s.sync();
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error().kind, platform::ErrorKind::Io);
}

TEST(SettingsStore, theOperatorsStoreIsZevZev)
{
    // Only the location is read; nothing is written to the real store.
    const Settings s;
    // The front of the path depends on the user's configuration folder, so just the end is
    // compared.
    EXPECT_TRUE(s.fileName().endsWith(u"/ZEV/ZEV.conf"_s)) << s.fileName().toStdString();
}

} // namespace
