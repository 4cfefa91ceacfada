#include "shell/Contexto.h"

#include <QSysInfo>

namespace shell {

QString LeeNombreEquipo()
{
    // The audit columns that receive it hold 15 characters; a longer name is left out rather
    // than cut, as it always was.
    const QString nombre = QSysInfo::machineHostName();
    return nombre.size() <= 15 ? nombre : QString();
}

} // namespace shell
