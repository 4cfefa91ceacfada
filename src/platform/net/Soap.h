#pragma once

#include "platform/Result.h"
#include "platform/net/Http.h"

#include <QByteArray>
#include <QString>

namespace platform::net {

// Told when a request starts and ends, so a window can say that the program is waiting. The
// program implements it with a small topmost window; logic and tests may leave it out.
class WaitNotice {
public:
    virtual ~WaitNotice() = default;
    virtual void started(const QString &caption) = 0;
    virtual void finished() = 0;
    // Called repeatedly while the request is under way.
    virtual void waiting() {}
    // True once the operator chose to stop waiting, from then until the next request starts: the
    // request under way ends, and a caller that makes several reads it to make no more.
    virtual bool stopRequested() const { return false; }
};

struct SoapOptions {
    int connectTimeoutMs = 15000;
    int timeoutMs = 60000;
    QString caFile;   // an extra trust anchor; verification itself is always on
    QByteArray caPem; // the same as PEM text, used when no file is given
};

// SOAP 1.1 over HTTP(S): a synchronous POST of an envelope with its SOAPAction. Keeps the last
// transport error and the last HTTP status as the texts that the web-service clients hand on:
// lastStatus() is the status code as text ("200", "500") or "" when no answer came; lastError()
// is "" when an answer came, whatever its status, and the error's text when none came.
class Soap {
public:
    explicit Soap(SoapOptions options = {}) : m_options(std::move(options)) {}

    void setWaitNotice(WaitNotice *notice, const QString &caption)
    {
        m_notice = notice;
        m_caption = caption;
    }

    // Content-Type "text/xml; charset=utf-8" and the SOAPAction header exactly as given (some
    // services want it quoted, some bare: the caller decides). `extra` headers go last.
    Result<HttpResponse> call(const QString &url, const QByteArray &envelope, const QString &soapAction,
                              const Headers &extra = {});
    // The same transport for services that take a plain POST.
    Result<HttpResponse> post(const QString &url, const QByteArray &body, const Headers &headers);

    const QString &lastError() const { return m_lastError; }
    const QString &lastStatus() const { return m_lastStatus; }
    const SoapOptions &options() const { return m_options; }

private:
    SoapOptions m_options;
    WaitNotice *m_notice = nullptr;
    QString m_caption;
    QString m_lastError;
    QString m_lastStatus;
};

} // namespace platform::net
