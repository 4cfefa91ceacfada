#include "platform/ui/PrintModule.h"

#include "platform/sys/LazyLibrary.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace platform::ui {

QString printModulePath()
{
    const QString build = QStringLiteral(TELORINA_PRINT_MODULE_BUILD);
    const QString beside = QCoreApplication::applicationDirPath() + u'/' + QFileInfo(build).fileName();
    if (QFileInfo::exists(beside))
        return beside;
    return build;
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
