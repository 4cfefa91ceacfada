/*
 * Sends web-service requests through net::post() and keeps the outcome as text for later reading.
 * call() adds the SOAP headers and hands over to Soap::post(), which copies the options into the
 * request and tells the notice, if there is one, before and after the exchange.
 */
#include "platform/net/Soap.h"

namespace platform::net {

Result<HttpResponse> Soap::call(const QString &url, const QByteArray &envelope, const QString &soapAction,
                                const Headers &extra)
{
    Headers headers{{QByteArrayLiteral("Content-Type"), QByteArrayLiteral("text/xml; charset=utf-8")},
                    {QByteArrayLiteral("SOAPAction"), soapAction.toUtf8()}};
    headers += extra;
    return post(url, envelope, headers);
}

Result<HttpResponse> Soap::post(const QString &url, const QByteArray &body, const Headers &headers)
{
    m_lastError.clear();
    m_lastStatus.clear();
    HttpRequest request;
    request.url = url;
    request.body = body;
    request.headers = headers;
    request.connectTimeoutMs = m_options.connectTimeoutMs;
    request.timeoutMs = m_options.timeoutMs;
    request.caFile = m_options.caFile;
    request.caPem = m_options.caPem;
    if (m_notice) {
        // The lambdas hold the bare pointer, so the notice must outlive the exchange.
        request.waiting = [notice = m_notice] { notice->waiting(); };
        request.stop = [notice = m_notice] { return notice->stopRequested(); };
    }

    if (m_notice)
        m_notice->started(m_caption);
    // The net:: prefix is needed: plain post would find the member function. finished() follows on
    // failure too.
    auto answer = net::post(request);
    if (m_notice)
        m_notice->finished();

    if (!answer)
        m_lastError = answer.error().text();
    else
        m_lastStatus = QString::number(answer->status);
    return answer;
}

} // namespace platform::net
