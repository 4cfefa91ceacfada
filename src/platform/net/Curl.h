#pragma once

#include "platform/Result.h"
#include "platform/sys/LazyLibrary.h"

#include <curl/curl.h>

namespace platform::net {

#define PLATFORM_CURL_FUNCTIONS(X)                                                                           \
    X(curl_global_init)                                                                                      \
    X(curl_easy_init)                                                                                        \
    X(curl_easy_cleanup)                                                                                     \
    X(curl_easy_setopt)                                                                                      \
    X(curl_easy_perform)                                                                                     \
    X(curl_easy_getinfo)                                                                                     \
    X(curl_easy_strerror)                                                                                    \
    X(curl_slist_append)                                                                                     \
    X(curl_slist_free_all)

// libcurl's functions that web services and mail call, opened the first time either is used and
// set up for the whole process then (curl_global_init, once, before any thread uses a handle).
struct Curl {
    PLATFORM_CURL_FUNCTIONS(PLATFORM_LAZY_MEMBER)
};

// The table, or the Error that names the library or function that could not be loaded (or the
// library's failed set-up); the same answer for the rest of the process.
const Result<Curl> &curl();

} // namespace platform::net
