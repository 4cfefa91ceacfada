#include "platform/sys/LocalZone.h"

#include <QByteArray>
#include <QtGlobal>

#include <time.h>

namespace platform::sys {

void pinLocalTimeZone()
{
    if (qEnvironmentVariableIsSet("TZ"))
        return;
    // The C library's own default, spelt out; Qt reads this value as "the system's zone" too.
    qputenv("TZ", QByteArrayLiteral(":/etc/localtime"));
    tzset();
}

} // namespace platform::sys
