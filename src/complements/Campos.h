#pragma once

#include "platform/text/Decimal.h"
#include "shell/Aviso.h"

#include <QString>
#include <QVariantMap>

// What the complements' checks and statements share: the warning they give and how they read a
// field of a row handed over as a map.
namespace complements {

// A warning on the control named, under the program's title.
inline shell::Revision aviso(const QString &control, const QString &mensaje)
{
    return shell::Aviso{control, mensaje, QStringLiteral("TELORIN"), platform::Icon::Warning};
}

// A field as trimmed text.
inline QString txt(const QVariantMap &m, const char *c)
{
    return m.value(QString::fromLatin1(c)).toString().trimmed();
}

// A field as a number; 0 when it is empty or no number.
inline platform::Decimal dec(const QVariantMap &m, const char *c)
{
    return platform::Decimal::fromVariant(m.value(QString::fromLatin1(c))).valueOr(platform::Decimal());
}

} // namespace complements
