#pragma once

#include "platform/Result.h"

namespace platform::sys {

// Opens the library that trampolines (cmake: telorina_trampolines) call into, by its SONAME, once
// for the process. The trampolines open it themselves at the first call and stop the program
// when they cannot, as the loader would have at the start; asking first gives the reason to
// whoever can show it.
Status openTrampolineLibrary(const char *soname);

// The address of `name` (a variable too) in that library, opening it first. For callers that
// cannot hand a failure back (a trampoline's first call, a variable read in place), a failure
// stops the program with the loader's reason on stderr.
void *requiredTrampolineSymbol(const char *soname, const char *name);

// libcrypto: opened through its trampolines where the build uses them (x86-64), else linked and
// already there.
Status openCryptoLibrary();

} // namespace platform::sys
