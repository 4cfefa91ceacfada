#pragma once

#include "platform/db/Db.h"

namespace platform::db {

// Whether the connection is inside a transaction now, as the engine itself tells (SQLite's
// autocommit state, PostgreSQL's transaction status): for work that must be part of the caller's
// transaction and is refused outside one.
bool inTransaction(Db &db);

} // namespace platform::db
