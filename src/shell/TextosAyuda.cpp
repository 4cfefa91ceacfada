#include "shell/TextosAyuda.h"

#include <QFile>
#include <QHash>
#include <QStringList>

// The resources of a static library are registered by name, outside any namespace.
static void registraRecursosShell()
{
    Q_INIT_RESOURCE(shell);
}

namespace shell {

namespace {

const QHash<QString, QString> &tabla()
{
    static const QHash<QString, QString> textos = [] {
        registraRecursosShell();
        QHash<QString, QString> t;
        QFile f(QStringLiteral(":/ayuda/textos.txt"));
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
            qWarning("Textos de ayuda no disponibles");
            return t;
        }
        const QStringList lineas = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
        for (const QString &linea : lineas) {
            if (linea.isEmpty() || linea.startsWith(QLatin1Char('#')))
                continue;
            const qsizetype tab = linea.indexOf(QLatin1Char('\t'));
            if (tab <= 0)
                continue;
            const QString clave = linea.left(tab);
            // A repeated key keeps its first text.
            if (!t.contains(clave))
                t.insert(clave, linea.mid(tab + 1).replace(QStringLiteral("\\n"), QStringLiteral("\r\n")));
        }
        return t;
    }();
    return textos;
}

} // namespace

std::optional<QString> TextoAyuda(const QString &clave)
{
    static const QString pagos = QStringLiteral("FRMFACTURAR_PAGOS_");
    auto it = tabla().constFind(clave);
    // A control of the payment form without a text of its own shares the capture form's.
    if (it == tabla().constEnd() && clave.startsWith(pagos))
        it = tabla().constFind(QStringLiteral("FRMFACTURAR_") + clave.mid(pagos.size()));
    if (it == tabla().constEnd())
        return std::nullopt;
    return *it;
}

int numeroTextosAyuda()
{
    return int(tabla().size());
}

} // namespace shell
