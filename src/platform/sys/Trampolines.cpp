#include "platform/sys/Trampolines.h"

#include "platform/sys/LazyLibrary.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace platform::sys {

namespace {

LazyLibrary &library(const char *soname)
{
    static std::mutex mutex;
    // Never destroyed: a trampoline's first call may come from a destructor while the program ends.
    static auto *libraries = new std::map<std::string, std::unique_ptr<LazyLibrary>>;
    const std::lock_guard<std::mutex> lock(mutex);
    auto &l = (*libraries)[soname];
    if (!l)
        l = std::make_unique<LazyLibrary>(soname); // the soname outlives it: a literal of the program
    return *l;
}

} // namespace

Status openTrampolineLibrary(const char *soname)
{
    return library(soname).open();
}

void *requiredTrampolineSymbol(const char *soname, const char *name)
{
    const Result<void *> a = library(soname).address(name);
    if (!a) {
        // Nothing can be returned to a caller that expects the function's own result.
        std::fprintf(stderr, "%s\n", qUtf8Printable(a.error().text()));
        std::abort();
    }
    return *a;
}

Status openCryptoLibrary()
{
#ifdef TELORINA_TRAMPOLINES
    return openTrampolineLibrary(TELORINA_SONAME_CRYPTO);
#else
    return {};
#endif
}

} // namespace platform::sys

// What the generated assembly hands over: its library and the slots its functions jump through.
struct TelorinaTrampolineTable {
    const char *soname;
    const char *const *names;
    void **targets; // the addresses the functions jump through
    std::size_t count;
};

// Called by a trampoline's first call (with every argument register saved): the function's real
// address, also left where the trampoline jumps through for the calls after. Two threads may both get here
// for one function; they store the same address.
extern "C" void *telorina_trampoline_resolve(const TelorinaTrampolineTable *table, std::size_t index)
{
    void *const a = platform::sys::requiredTrampolineSymbol(table->soname, table->names[index]);
    __atomic_store_n(&table->targets[index], a, __ATOMIC_RELEASE);
    return a;
}
