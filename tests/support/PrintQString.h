#pragma once

#include <QString>

#include <ostream>

// GoogleTest prints a QString as a container of QChar, byte by byte; every test binary includes
// this first (cmake/Telorina.cmake) so a failing comparison shows the text itself.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
