/*
 * Keeps texts, numbers, booleans and encrypted secrets as text values in one QSettings group.
 * Typed setters end in setValue(), which hex-wraps what needs it, and typed getters start from
 * value(), which undoes that. The constructors enter the group and never leave it, so all keys are
 * relative to it. Secrets pass through a SecretStore given by the caller, and sync() reports
 * whether the changes reached the disk.
 */
#include "platform/settings/Settings.h"

#include "platform/settings/SecretStore.h"

#include <QSettings>

namespace platform::settings {

using Qt::Literals::StringLiterals::operator""_L1;
using Qt::Literals::StringLiterals::operator""_s;

namespace {

// Marks a value stored as the hex digits of its UTF-8 bytes.
constexpr auto kHexMark = "hex:"_L1;

// A text that itself begins with the mark must be wrapped too: "hex:41" is stored as
// "hex:6865783a3431", otherwise it would read back as "A". Surrogates count as well, so an emoji
// is wrapped.
bool needsWrapping(const QString &text)
{
    if (text.startsWith(kHexMark))
        return true;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7F && u <= 0x9F) || c.isSurrogate())
            return true;
    }
    return false;
}

QString wrap(const QString &text)
{
    return needsWrapping(text) ? kHexMark + QString::fromLatin1(text.toUtf8().toHex()) : text;
}

// A marked value that is not valid hex, such as "hex:4" or "hex:zz", comes back unchanged.
QString unwrap(const QString &stored)
{
    if (!stored.startsWith(kHexMark))
        return stored;
    const QByteArray hex = stored.mid(kHexMark.size()).toLatin1();
    const auto decoded = QByteArray::fromHex(hex);
    // fromHex skips what is not hex; only a clean, even run of digits is ours.
    if (hex.size() % 2 != 0 || decoded.toHex() != hex.toLower())
        return stored;
    return QString::fromUtf8(decoded);
}

} // namespace

Settings::Settings()
    : m_settings(
          std::make_unique<QSettings>(QString::fromLatin1(kOrganisation), QString::fromLatin1(kApplication)))
{
    m_settings->beginGroup(QString::fromLatin1(kGroup));
}

Settings::Settings(const QString &iniFile)
    : m_settings(std::make_unique<QSettings>(iniFile, QSettings::IniFormat))
{
    m_settings->beginGroup(QString::fromLatin1(kGroup));
}

Settings::~Settings() = default;

// The fallback is for a missing key only; a stored empty text reads as "".
QString Settings::value(const QString &key, const QString &fallback) const
{
    const QVariant v = m_settings->value(key);
    return v.isValid() ? unwrap(v.toString()) : fallback;
}

void Settings::setValue(const QString &key, const QString &value)
{
    m_settings->setValue(key, wrap(value));
}

bool Settings::contains(const QString &key) const
{
    return m_settings->contains(key);
}

// Only the keys directly in the group, not those of subgroups.
QStringList Settings::keys() const
{
    return m_settings->childKeys();
}

// QSettings also removes whatever lies below `key`, and an empty key clears the whole group.
void Settings::remove(const QString &key)
{
    m_settings->remove(key);
}

void Settings::removeGroup()
{
    // Inside a group, remove("") deletes the group's every key.
    m_settings->remove(QString());
}

// " 42 " reads as 42; "4.5", an empty text or a number too large for an int gives the fallback.
int Settings::integer(const QString &key, int fallback) const
{
    bool ok = false;
    const int v = value(key).trimmed().toInt(&ok);
    return ok ? v : fallback;
}

void Settings::setInteger(const QString &key, int value)
{
    setValue(key, QString::number(value));
}

// Takes "true" and "false" in any case, then integers: "0" is false, "1" or "-3" true. Anything
// else, such as "yes", gives the fallback.
bool Settings::boolean(const QString &key, bool fallback) const
{
    const QString v = value(key).trimmed();
    if (v.compare(u"true"_s, Qt::CaseInsensitive) == 0)
        return true;
    if (v.compare(u"false"_s, Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    const int n = v.toInt(&ok);
    return ok ? n != 0 : fallback;
}

void Settings::setBoolean(const QString &key, bool value)
{
    setValue(key, value ? u"true"_s : u"false"_s);
}

Result<QString> Settings::secret(const QString &key, const SecretStore &store) const
{
    const QString sealed = value(key);
    if (sealed.isEmpty())
        return QString();
    auto plain = store.decrypt(sealed);
    if (!plain) {
        // Adds the name of the setting to the detail, since the store does not know which one it
        // was opening.
        Error e = plain.error();
        e.detail = u"clave "_s + key + u": "_s + e.detail;
        return e;
    }
    return plain;
}

Status Settings::setSecret(const QString &key, const QString &plain, const SecretStore &store)
{
    // An empty secret is stored as empty text, which secret() returns without decrypting.
    if (plain.isEmpty()) {
        setValue(key, QString());
        return {};
    }
    auto sealed = store.encrypt(plain);
    if (!sealed)
        return sealed.error();
    // Reached only after sealing succeeded, so a failure keeps the earlier value.
    setValue(key, *sealed);
    return {};
}

Status Settings::sync()
{
    // Must precede status(), which then tells how this write went.
    m_settings->sync();
    switch (m_settings->status()) {
    case QSettings::NoError: return {};
    case QSettings::AccessError:
        return Error{ErrorKind::Io, u"settings.access"_s,
                     u"No se pudo guardar la configuración del usuario."_s, m_settings->fileName()};
    case QSettings::FormatError:
        return Error{ErrorKind::Io, u"settings.format"_s,
                     u"El archivo de configuración del usuario está dañado."_s, m_settings->fileName()};
    }
    return {};
}

QString Settings::fileName() const
{
    return m_settings->fileName();
}

} // namespace platform::settings
