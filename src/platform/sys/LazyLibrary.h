#pragma once

#include "platform/Result.h"

#include <QString>

#include <mutex>
#include <optional>
#include <type_traits>

namespace platform::sys {

// A shared library opened by its SONAME (or a path) the first time one of its functions is asked
// for, not when the program starts. Every library linked into the program is mapped and relocated
// before main(), paid for at each start even when nothing uses it; those used only by one feature
// (web services, mail, a workbook, a signature, PostgreSQL's bulk load) are opened here instead.
// Opening happens once for the process, from any thread; the library is never closed. A missing
// library or function is an Error (kind Internal, code "biblioteca") whose message names the
// library, and the function when it is one, and whose detail is the loader's reason.
class LazyLibrary {
public:
    explicit LazyLibrary(const char *soname) : m_soname(soname) {}
    LazyLibrary(const LazyLibrary &) = delete;
    LazyLibrary &operator=(const LazyLibrary &) = delete;

    const char *soname() const { return m_soname; }

    // Opens the library the first time; later calls give the first call's answer.
    Status open();

    // The address of the function `name`, opening the library first.
    Result<void *> address(const char *name);

private:
    const char *m_soname;
    std::once_flag m_once;
    void *m_handle = nullptr;
    std::optional<Error> m_failure;
};

// Fills a table of a library's functions, keeping the first failure. A table lists each function
// as a member of the header's own type, named as in the header, so that a wrong name or type is a
// compile error rather than a crash; PLATFORM_LAZY_LOAD below fills one from such a list.
class Symbols {
public:
    explicit Symbols(LazyLibrary &library) : m_library(library) {}

    template <typename F> void resolve(F &f, const char *name)
    {
        static_assert(std::is_pointer_v<F> && std::is_function_v<std::remove_pointer_t<F>>,
                      "a table holds pointers to functions");
        if (m_failure)
            return;
        Result<void *> a = m_library.address(name);
        if (!a)
            m_failure = a.error();
        else
            f = reinterpret_cast<F>(*a);
    }

    // The table when every function was found, else the first failure.
    template <typename Table> Result<Table> table(const Table &t) const
    {
        if (m_failure)
            return *m_failure;
        return t;
    }

private:
    LazyLibrary &m_library;
    std::optional<Error> m_failure;
};

} // namespace platform::sys

// A table's member for the function `f` of a library's header: its type and its name.
#define PLATFORM_LAZY_MEMBER(f) decltype(&::f) f = nullptr;
#define PLATFORM_LAZY_RESOLVE(f) symbols.resolve(table.f, #f);

// A Result<Table> with every function of LIST resolved from the library `soname`, which is
// opened once for the process. With a list of the library's functions,
//   #define CURL_FUNCTIONS(X) X(curl_easy_init) X(curl_easy_cleanup)
//   struct Curl { CURL_FUNCTIONS(PLATFORM_LAZY_MEMBER) };
//   static const Result<Curl> api = PLATFORM_LAZY_LOAD(Curl, "libcurl.so.4", CURL_FUNCTIONS);
#define PLATFORM_LAZY_LOAD(Table, soname, LIST)                                                              \
    [] {                                                                                                     \
        static ::platform::sys::LazyLibrary library(soname);                                                 \
        ::platform::sys::Symbols symbols(library);                                                           \
        Table table;                                                                                         \
        LIST(PLATFORM_LAZY_RESOLVE)                                                                          \
        return symbols.table(table);                                                                         \
    }()
