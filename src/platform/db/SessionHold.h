#pragma once

#include "platform/db/Db.h"

namespace platform::db {

// Session state the server keeps for one connection and loses with it (a session-level lock).
// When the server ends a connection's session (a restart, an administrator's cut) the connection
// is opened again at its next statement outside a transaction; while a hold is taken it is not:
// the holder would go on as if it still had what the old session held. Its statements are then
// refused in plain words until every hold is let go.
void holdSession(Db &db);
void releaseSession(Db &db);

} // namespace platform::db
