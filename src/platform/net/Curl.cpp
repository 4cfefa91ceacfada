/*
 * Fills the table of libcurl functions and runs curl_global_init inside a static's initializer, so
 * threads that arrive together wait for one attempt, and its outcome, success or Error, is kept
 * without a second try.
 */
#include "platform/net/Curl.h"

namespace platform::net {

const Result<Curl> &curl()
{
    static const Result<Curl> api = []() -> Result<Curl> {
        Result<Curl> t = PLATFORM_LAZY_LOAD(Curl, TELORINA_SONAME_CURL, PLATFORM_CURL_FUNCTIONS);
        if (!t)
            return t;
        if (const CURLcode rc = t->curl_global_init(CURL_GLOBAL_DEFAULT); rc != CURLE_OK)
            return Error{ErrorKind::Internal, QStringLiteral("curl-%1").arg(int(rc)),
                         QStringLiteral("No se pudo preparar la biblioteca %1")
                             .arg(QStringLiteral(TELORINA_SONAME_CURL)),
                         QString::fromUtf8(t->curl_easy_strerror(rc))};
        return t;
    }();
    return api;
}

} // namespace platform::net
