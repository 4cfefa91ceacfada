#pragma once

#include "platform/text/Decimal.h"

#include <QString>

namespace testsupport {

// A test's literal text: the sources are UTF-8.
inline QString t(const char *s)
{
    return QString::fromUtf8(s);
}

// A test's literal amount; one that does not read as a number is a fault in the test, and throws.
inline platform::Decimal d(const char *s)
{
    return platform::Decimal::parse(QString::fromLatin1(s)).value();
}

} // namespace testsupport
