#pragma once

// Whether the test server offers TLS: some cases need one that does not (a connection that
// requires it must be refused) and say so when they skip.

#include "platform/db/Db.h"

namespace testsupport {

// The server's own setting, read over `db` (any TLS mode): independent of how the program maps a
// connection's mode.
inline bool servidorOfreceTls(platform::db::Db &db)
{
    const auto ssl = db.scalar(QStringLiteral("SELECT current_setting('ssl')"));
    return ssl.ok() && ssl->toString() == QLatin1String("on");
}

inline constexpr const char *kNecesitaSinTls =
    "needs a PostgreSQL server without TLS (this one has ssl=on): a connection that requires TLS "
    "must be refused";

} // namespace testsupport
