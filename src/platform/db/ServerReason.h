#pragma once

#include <QString>

namespace platform::db {

// The operator's words for a failure the database server reported: from its SQLSTATE when it
// gave one, else from the client library's text (a refused connection carries no code). Empty
// when the failure is none of the known kinds; the server's own text then stands alone.
QString serverReason(const QString &sqlState, const QString &serverText);

} // namespace platform::db
