#pragma once

#include "platform/Result.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>

namespace platform::net {

using Headers = QList<QPair<QByteArray, QByteArray>>;

// One synchronous HTTP(S) request. Certificates and host names are always verified; `caFile`
// (a PEM file) or `caPem` (PEM text, used when no file is given) only names the trust anchors (a
// private CA), it never turns the check off.
struct HttpRequest {
    QString url;
    QByteArray body;
    Headers headers;
    int connectTimeoutMs = 15000;
    int timeoutMs = 60000; // whole exchange, connect included
    QString caFile;
    QByteArray caPem;
    // Real answers (a stamped document, a provider list) take a few hundred KB at most.
    qsizetype maxAnswerBytes = 8 * 1024 * 1024;
    // Called now and then (at least about once a second) while the exchange lasts, from the
    // calling thread: a window waiting on it can repaint.
    std::function<void()> waiting;
    // Asked as often as `waiting`: true when the operator stopped waiting; the exchange then ends
    // at once with an Error.
    std::function<bool()> stop;
};

struct HttpResponse {
    int status = 0;
    QByteArray body;
    QByteArray contentType;
};

// POST the request and wait for the answer. Any HTTP status is an answer; only a failure of the
// transport (no connection, unknown host, time-out, TLS refused, answer too large) is an Error of
// kind Network whose code is "curl-<n>".
Result<HttpResponse> post(const HttpRequest &request);
// GET the address (the request's body and method headers unused); the same rules as post().
Result<HttpResponse> get(const HttpRequest &request);

// The address with any user:password part removed, for messages and logs.
QString redactedUrl(const QString &url);

} // namespace platform::net
