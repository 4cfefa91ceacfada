#include "platform/ui/PrintModule.h"

#include "platform/sys/Helpers.h"
#include "platform/sys/LazyLibrary.h"

#include <QFile>

namespace platform::ui {

QString printModulePath()
{
    return sys::helperPath(QStringLiteral("telorina-print.so"));
}

Result<PrintModule> openPrintModule(const QString &path)
{
    const QByteArray file = QFile::encodeName(path);
    // The module stays open when `module` goes, since its entry point is called later.
    sys::LazyLibrary module(file.constData());
    sys::Symbols symbols(module);
    PrintModule table;
    symbols.resolve(table.telorina_print, "telorina_print");
    return symbols.table(table);
}

Result<PrintModule> printModule()
{
    static const Result<PrintModule> module = openPrintModule(printModulePath());
    return module;
}

} // namespace platform::ui
