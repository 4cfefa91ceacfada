#pragma once

#include "platform/Result.h"
#include "platform/ui/print/PrintJob.h"

#include <QString>

namespace platform::ui {

// Printing with a dialog lives in a module of its own (ui/print/), so that Qt Print Support is
// mapped only when the operator first prints, not at every start of the program.
struct PrintModule {
    decltype(&::telorina_print) telorina_print = nullptr;
};

// Among the program's helpers (platform/sys/Helpers.h).
QString printModulePath();

// The module at `path`, which then stays open for the rest of the process. A module that cannot be
// opened, or that lacks the entry point, is an Error (kind Internal, code "biblioteca") naming the
// module or the entry point, whose detail is the loader's reason.
Result<PrintModule> openPrintModule(const QString &path);

// The program's module, opened the first time; later calls give the first call's answer.
Result<PrintModule> printModule();

} // namespace platform::ui
