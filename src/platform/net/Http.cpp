/*
 * Runs one blocking HTTP exchange per call on a fresh curl handle. post() and get() both go
 * through perform(), which checks the address, obtains the function table, sets the options and
 * turns the outcome into an HttpResponse or an Error. While curl works, its callbacks reach back
 * through raw pointers to the request and to locals of perform(), so these must stay in place
 * until curl_easy_perform returns. The texts for the operator and the technical detail are kept
 * apart, and addresses pass through redactedUrl() before they enter an Error.
 */
#include "platform/net/Http.h"

#include "platform/net/Curl.h"

#include <QUrl>

#include <memory>

namespace platform::net {

namespace {

// Where writeAnswer() collects the answer. The overflow flag tells a refusal for size from any
// other write error, since curl reports both with the same code.
struct Sink {
    QByteArray *body;
    qsizetype limit;
    bool overflow = false;
};

// curl calls this for each piece of the body. The limit is tested before appending, so the body
// never grows past it: with a limit of 1000 and 900 bytes held, a piece of 100 fits and one of 101
// is refused whole.
size_t writeAnswer(char *data, size_t size, size_t count, void *user)
{
    auto *sink = static_cast<Sink *>(user);
    const size_t n = size * count;
    if (sink->body->size() + qsizetype(n) > sink->limit) {
        sink->overflow = true;
        return 0; // makes curl stop with CURLE_WRITE_ERROR
    }
    sink->body->append(data, qsizetype(n));
    return n;
}

// A result other than 0 makes curl end the transfer with CURLE_ABORTED_BY_CALLBACK. waiting() runs
// first, so stop() already sees whatever the window handled in that turn.
int reportProgress(void *user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const auto *request = static_cast<const HttpRequest *>(user);
    if (request->waiting)
        request->waiting();
    return request->stop && request->stop() ? 1 : 0;
}

QString operatorMessage(CURLcode code)
{
    switch (code) {
    case CURLE_ABORTED_BY_CALLBACK: return QStringLiteral("Se dejó de esperar la respuesta del servicio web");
    case CURLE_OPERATION_TIMEDOUT:
        return QStringLiteral("Se agotó el tiempo de espera de la respuesta del servicio web");
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: return QStringLiteral("No se encontró el servidor del servicio web");
    case CURLE_COULDNT_CONNECT: return QStringLiteral("No se pudo conectar con el servicio web");
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CACERT_BADFILE:
        return QStringLiteral("No se pudo verificar la conexión segura con el servicio web");
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT: return QStringLiteral("La dirección del servicio web no es válida");
    default: return QStringLiteral("Error de comunicación con el servicio web");
    }
}

// Loopback is never sent through a proxy, whatever the environment says; the user's own
// no_proxy list is kept.
QByteArray noProxyList()
{
    QByteArray list = qgetenv("no_proxy");
    if (list.isEmpty())
        list = qgetenv("NO_PROXY");
    if (!list.isEmpty())
        list += ',';
    return list + "localhost,127.0.0.1,::1";
}

} // namespace

// An address that cannot be parsed is not echoed at all, because its password part could not be
// located and removed.
QString redactedUrl(const QString &url)
{
    QUrl u(url);
    if (!u.isValid())
        return QStringLiteral("(dirección no válida)");
    return u.toString(QUrl::RemoveUserInfo);
}

namespace {

Result<HttpResponse> perform(const HttpRequest &request, bool isPost)
{
    const QUrl url(request.url, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"http" && scheme != u"https")) {
        return Error{ErrorKind::Network, QStringLiteral("url"),
                     QStringLiteral("La dirección del servicio web no es válida"), redactedUrl(request.url)};
    }

    const Result<Curl> &loaded = platform::net::curl();
    if (!loaded)
        return loaded.error();
    const Curl &api = *loaded;
    // decltype lends only the pointer type; the function that cleans up is the one from the loaded
    // table.
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(api.curl_easy_init(), api.curl_easy_cleanup);
    if (!curl)
        return Error{ErrorKind::Internal, QStringLiteral("curl-init"),
                     QStringLiteral("Error de comunicación con el servicio web"),
                     QStringLiteral("curl_easy_init")};

    // curl_slist_append copies the text, so the temporary QByteArray may go at the end of each
    // statement. The list itself is not copied by curl and must last through the transfer.
    curl_slist *list = nullptr;
    for (const auto &h : request.headers)
        list = api.curl_slist_append(list, QByteArray(h.first + ": " + h.second).constData());
    // No "Expect: 100-continue" round trip before the body.
    list = api.curl_slist_append(list, "Expect:");
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(list, api.curl_slist_free_all);

    const QByteArray target = url.toEncoded();
    const QByteArray noProxy = noProxyList();
    const QByteArray caFile = request.caFile.toLocal8Bit();
    // Starts zeroed so that its first byte tells, after a failure, whether curl left a specific
    // text in it.
    char errbuf[CURL_ERROR_SIZE] = {};
    HttpResponse response;
    Sink sink{&response.body, request.maxAnswerBytes};

    CURL *h = curl.get();
    api.curl_easy_setopt(h, CURLOPT_URL, target.constData());
    api.curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are not followed: a 302 comes back to the caller as an answer with that status.
    // Numeric options are passed as long because curl_easy_setopt is variadic and would misread an
    // int where long is wider.
    api.curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps curl from using signals for its time-outs, which do not mix with several threads.
    api.curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    if (isPost) {
        api.curl_easy_setopt(h, CURLOPT_POST, 1L);
        // curl keeps this pointer without copying the body. The explicit size lets a body with NUL
        // bytes go out whole.
        api.curl_easy_setopt(h, CURLOPT_POSTFIELDS, request.body.constData());
        api.curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
    } else {
        api.curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    }
    api.curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
    api.curl_easy_setopt(h, CURLOPT_USERAGENT, "TELORINA");
    api.curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, long(request.connectTimeoutMs));
    api.curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, long(request.timeoutMs));
    api.curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    api.curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.isEmpty()) {
        api.curl_easy_setopt(h, CURLOPT_CAINFO, caFile.constData());
    } else if (!request.caPem.isEmpty()) {
        // CURL_BLOB_COPY makes curl duplicate the PEM text during the call, so the blob structure
        // may end with this block.
        curl_blob anclas{const_cast<char *>(request.caPem.constData()), size_t(request.caPem.size()),
                         CURL_BLOB_COPY};
        api.curl_easy_setopt(h, CURLOPT_CAINFO_BLOB, &anclas);
    }
    api.curl_easy_setopt(h, CURLOPT_NOPROXY, noProxy.constData());
    api.curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &writeAnswer);
    api.curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink);
    api.curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errbuf);
    // Progress calls are off by default in curl and are turned on only when someone listens.
    if (request.waiting || request.stop) {
        api.curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
        api.curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &reportProgress);
        api.curl_easy_setopt(h, CURLOPT_XFERINFODATA, &request);
    }

    const CURLcode rc = api.curl_easy_perform(h);
    if (rc != CURLE_OK) {
        QString detail = QString::fromUtf8(errbuf[0] ? errbuf : api.curl_easy_strerror(rc));
        // curl's own text would speak only of a failed write, so the size limit is reported
        // instead. The part of the body already received is dropped.
        if (sink.overflow)
            detail = QStringLiteral("respuesta mayor a %1 bytes").arg(request.maxAnswerBytes);
        return Error{ErrorKind::Network, QStringLiteral("curl-%1").arg(int(rc)),
                     sink.overflow ? QStringLiteral("La respuesta del servicio web es demasiado grande")
                                   : operatorMessage(rc),
                     detail + QStringLiteral(" (") + redactedUrl(request.url) + QLatin1Char(')')};
    }
    long status = 0;
    api.curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    // The type's text belongs to the handle and is null when the server sent none; it is copied
    // before the handle is cleaned up.
    const char *type = nullptr;
    api.curl_easy_getinfo(h, CURLINFO_CONTENT_TYPE, &type);
    response.status = int(status);
    response.contentType = type ? QByteArray(type) : QByteArray();
    return response;
}

} // namespace

Result<HttpResponse> post(const HttpRequest &request)
{
    return perform(request, true);
}

Result<HttpResponse> get(const HttpRequest &request)
{
    return perform(request, false);
}

} // namespace platform::net
