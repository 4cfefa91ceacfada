#include "printing/DisenoCompuesto.h"
#include "printing/ui/EntornoImpresion.h"

#include <QFile>
#include <QHash>
#include <QJsonObject>
#include <QMutex>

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
    // The layouts are the program's resources: each one is composed once, as it is loaded for every
    // document printed.
    static QMutex guarda;
    static QHash<QString, QJsonObject> compuestos;
    const QString clave = nombre + QLatin1Char('\n') + modo;
    QJsonObject diseno;
    {
        const QMutexLocker cerrado(&guarda);
        diseno = compuestos.value(clave);
    }
    if (diseno.isEmpty()) {
        auto compuesto = ComponeDiseno(nombre, modo, leeRecurso);
        if (!compuesto)
            return compuesto.error();
        diseno = *compuesto;
        const QMutexLocker cerrado(&guarda);
        compuestos.insert(clave, diseno);
    }
    // The origin lets the layout find its watermark beside it.
    return platform::report::Report::fromJson(diseno, kCarpeta + nombre + QStringLiteral(".json"));
}

} // namespace printing::ui
