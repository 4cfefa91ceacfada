#include "printing/DisenoCompuesto.h"
#include "printing/ui/EntornoImpresion.h"

#include <QFile>
#include <QJsonDocument>

// Resources of a static library are registered by hand, outside any namespace.
static void registraDisenos()
{
    Q_INIT_RESOURCE(reportes);
}

namespace printing::ui {

namespace {

const QString kCarpeta = QStringLiteral(":/reportes/");

platform::Result<QByteArray> leeRecurso(const QString &nombre)
{
    QFile f(kCarpeta + nombre + QStringLiteral(".json"));
    if (!f.open(QIODevice::ReadOnly))
        return platform::Error{platform::ErrorKind::Io, QStringLiteral("report.load"),
                               QStringLiteral("No se pudo abrir el diseño del reporte"),
                               f.fileName() + QStringLiteral(": ") + f.errorString()};
    return f.readAll();
}

} // namespace

platform::Result<std::unique_ptr<platform::report::Report>> CargaDiseno(const QString &nombre,
                                                                        const QString &modo)
{
    static const bool registrados = (registraDisenos(), true);
    Q_UNUSED(registrados);
    auto diseno = ComponeDiseno(nombre, modo, leeRecurso);
    if (!diseno)
        return diseno.error();
    // The origin lets the layout find its watermark beside it.
    return platform::report::Report::fromJson(QJsonDocument(*diseno).toJson(QJsonDocument::Compact),
                                              kCarpeta + nombre + QStringLiteral(".json"));
}

} // namespace printing::ui
