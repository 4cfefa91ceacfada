#include "printing/ui/EntornoImpresion.h"

// Resources of a static library are registered by hand, outside any namespace.
static void registraDisenos()
{
    Q_INIT_RESOURCE(reportes);
}

namespace printing::ui {

platform::Result<std::unique_ptr<platform::report::Report>> CargaDiseno(const QString &nombre)
{
    static const bool registrados = (registraDisenos(), true);
    Q_UNUSED(registrados);
    return platform::report::Report::load(QStringLiteral(":/reportes/") + nombre + QStringLiteral(".json"));
}

} // namespace printing::ui
