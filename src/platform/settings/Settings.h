#pragma once

#include "platform/Result.h"

#include <QString>
#include <QStringList>

#include <memory>

class QSettings;

namespace platform::settings {

class SecretStore;

// The per-user settings store of the program: organisation "ZEV", application "ZEV", every key
// inside the group "TELORINA". Values are texts; a text holding control characters (the
// scrambled values) is kept hex-wrapped, so any text reads back exactly as it was written.
class Settings {
public:
    static constexpr const char *kOrganisation = "ZEV";
    static constexpr const char *kApplication = "ZEV";
    static constexpr const char *kGroup = "TELORINA";

    // The operator's own store.
    Settings();
    // A store in an INI file of its own, so tests never touch the operator's settings.
    explicit Settings(const QString &iniFile);
    ~Settings();
    Settings(const Settings &) = delete;
    Settings &operator=(const Settings &) = delete;

    QString value(const QString &key, const QString &fallback = {}) const;
    void setValue(const QString &key, const QString &value);
    bool contains(const QString &key) const;
    QStringList keys() const;
    void remove(const QString &key);
    // Deletes every key of the group "TELORINA".
    void removeGroup();

    // A number written as text; the fallback when the key is missing or holds no integer.
    int integer(const QString &key, int fallback = 0) const;
    void setInteger(const QString &key, int value);
    bool boolean(const QString &key, bool fallback = false) const;
    void setBoolean(const QString &key, bool value);

    // A secret kept encrypted by `store`. A missing key reads as ""; a value that does not
    // decrypt is an Error, never a garbled text.
    Result<QString> secret(const QString &key, const SecretStore &store) const;
    Status setSecret(const QString &key, const QString &plain, const SecretStore &store);

    // Writes pending changes to disk; an Error when the file cannot be written.
    Status sync();
    QString fileName() const;

private:
    std::unique_ptr<QSettings> m_settings;
};

} // namespace platform::settings
