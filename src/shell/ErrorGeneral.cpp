/*
 * Words what the operator reads after a step fails or a save succeeds. The reporter shows one of
 * two warnings through the caller's sink, while the wording of a finished save is only returned,
 * for the caller to show.
 */
#include "shell/ErrorGeneral.h"

namespace shell {

void MuestraErrorGeneral(platform::MessageSink &sink, const QString &texto, const platform::Error &error,
                         QString &ErrorInsercion)
{
    if (texto.trimmed().compare(QLatin1String(kErrorInsercion), Qt::CaseInsensitive) == 0) {
        sink.show({QStringLiteral("Insertando Partidas"),
                   QStringLiteral(
                       "Hay mas columnas INSERT que columnas VALUES, ó Cambie en su Sistema Operativo la "
                       "Configuracion de Idioma Regional a Mexico, e intentelo nuevamente"),
                   platform::Icon::Warning, platform::Buttons::Ok});
        // Set on this branch only: after any other error the variable keeps what it held before
        // the call, so a caller that tests it has to clear it first.
        ErrorInsercion = QLatin1String(kErrorInsercion);
        return;
    }
    sink.show({QStringLiteral("TELORINA"),
               QStringLiteral("Ha ocurrido un error, intentelo nuevamente ") + error.code +
                   QStringLiteral(": ") + error.text(),
               platform::Icon::Warning, platform::Buttons::Ok});
}

QString MensajeGuardado(Guardado que)
{
    switch (que) {
    case Guardado::Alta: return QStringLiteral("Datos Almacenados Correctamente.");
    case Guardado::Cambio: return QStringLiteral("Datos Modificados Correctamente.");
    case Guardado::Baja: return QStringLiteral("Datos Eliminados Correctamente.");
    }
    // Reached only by a value outside the three enumerators, which gives an empty text.
    return {};
}

} // namespace shell
