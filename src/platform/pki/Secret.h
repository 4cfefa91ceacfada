#pragma once

#include <QByteArray>
#include <QString>

namespace platform::pki {

// Overwrites the memory of a secret (password, decrypted key bytes) and empties it. A copy that
// shares the buffer is detached first, so only this object's memory is touched.
void wipe(QByteArray &secret);
void wipe(QString &secret);

// Holds a secret for one scope and wipes it on the way out, whatever path leaves the scope.
class WipeOnExit {
public:
    explicit WipeOnExit(QByteArray &secret) : m_bytes(&secret) {}
    explicit WipeOnExit(QString &secret) : m_text(&secret) {}
    ~WipeOnExit()
    {
        if (m_bytes)
            wipe(*m_bytes);
        if (m_text)
            wipe(*m_text);
    }
    WipeOnExit(const WipeOnExit &) = delete;
    WipeOnExit &operator=(const WipeOnExit &) = delete;

private:
    QByteArray *m_bytes = nullptr;
    QString *m_text = nullptr;
};

} // namespace platform::pki
